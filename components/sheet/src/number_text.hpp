// Decimal number texts of formulas ("12", "1.5", ".5", "1.", "2.5E-3"): the nearest
// double, or none when the text is no decimal number or lies beyond the largest
// double. A number too small for a double reads as zero.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hv::sheet {

std::optional<double> read_decimal(std::string_view text);

// A number literal as a formula prints it: the General format when that reads back (as
// read_decimal reads it) to the same double, else the fewest significant digits from
// General's count up to 17 that do, in General's layout.
std::string number_by_rule(double x);

} // namespace hv::sheet
