#include "console/rounding.h"

#include <cmath>

#include "console/messages.h"

namespace lumavorn {

int wholeNumber(double value, FailureModule module, std::uint16_t site) {
    // nearbyint rounds ties to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) raiseFatal(messages::Overflow, module, site);
    return static_cast<int>(rounded);
}

}  // namespace lumavorn
