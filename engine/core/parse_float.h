// Strict decimal numbers from text: the whole text must be one number, written the same in every
// locale ("-12", "0.5", "1e3", "inf", "nan"), with no blanks, no '+', no hex and no trailing
// characters. These stand in for floating-point std::from_chars, which the browser build's C++
// library lacks; the checks are ours, the conversion is strtod's (correctly rounded).
#pragma once

#include <string_view>

namespace engine {

// False for anything but one whole number, and for a value too large for the type.
bool ParseDouble(std::string_view text, double& out);
bool ParseFloat(std::string_view text, float& out);

}  // namespace engine
