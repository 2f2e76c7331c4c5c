#pragma once
// The one way a float held by the game becomes a whole number: nearest,
// ties to even; outside the 16-bit signed range it is an "Overflow".
#include "console/failure_sites.h"

namespace lumavorn {

int wholeNumber(double value, const FailureSite& where);

}  // namespace lumavorn
