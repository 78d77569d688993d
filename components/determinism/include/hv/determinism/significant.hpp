// Number formatting to a chosen count of significant digits. The text is
// derived from the exact binary value, never through the platform's printf,
// so every number printed through it reads the same on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace hv::math {

// The shortest plain text showing x rounded to `digits` significant digits
// (0 counts as 1, more than 17 as 17), ties to even on the exact value:
// "1234.5", "0.000123456", "1e+06", "-1e-07". Exponent form is used when the
// decimal exponent is at least the digit count or below -5. Zero of either sign
// is "0"; NaN and the infinities are "NaN", "Inf" and "-Inf". Never fails.
std::string format_significant(std::uint32_t digits, double x);

} // namespace hv::math
