#pragma once
// The local time of day to the hundredth of a second: what the question draw
// is seeded from. Reading the real clock is the front end's job.

namespace lumavorn {

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

}  // namespace lumavorn
