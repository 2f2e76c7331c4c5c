#pragma once
// The console's spelling of a number: a blank or "-", at most 7 significant
// digits, fixed or E notation, and a trailing blank.
#include <string>

namespace lumavorn {

std::string numberText(float value);

}  // namespace lumavorn
