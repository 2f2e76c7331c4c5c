#pragma once
// The page's one session and the clock its games are seeded from: kept by
// the exports (web_main.cpp), and reached from there by a test build's hooks
// too, which compare the screen and fix the clock.
#include <functional>

#include "state/time_of_day.h"
#include "web/web_session.h"

namespace lumavorn::page {

// The page's session, made once by lv_start (null before).
WebSession* session();

// What each game's question draw is seeded from: the local time of day
// unless another clock is set.
void setClock(std::function<TimeOfDay()> clock);

}  // namespace lumavorn::page
