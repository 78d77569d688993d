// Decimal number texts of formulas ("12", "1.5", ".5", "1.", "2.5E-3"): the nearest
// double, or none when the text is no decimal number or lies beyond the largest
// double. A number too small for a double reads as zero.
#pragma once

#include <optional>
#include <string_view>

namespace hv::sheet {

std::optional<double> read_decimal(std::string_view text);

} // namespace hv::sheet
