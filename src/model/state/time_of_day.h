#pragma once
// The local time of day to the hundredth of a second: what the question draw
// is seeded from; and the date. Reading the real clock is the front end's job.

namespace lumavorn {

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// The local date: what a game's result is dated with.
struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

}  // namespace lumavorn
