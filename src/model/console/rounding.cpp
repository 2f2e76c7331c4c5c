#include "console/rounding.h"

#include <cmath>

#include "console/messages.h"

namespace lumavorn {

int wholeNumber(double value, const FailureSite& where) {
    // nearbyint rounds ties to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) raiseFatal(messages::Overflow, where);
    return static_cast<int>(rounded);
}

}  // namespace lumavorn
