#pragma once
// The system clock, for the front ends.
#include "state/time_of_day.h"

namespace lumavorn {

// The local time of day from the system clock.
TimeOfDay readLocalTimeOfDay();

// Today's local date from the system clock.
CalendarDate readLocalDate();

}  // namespace lumavorn
