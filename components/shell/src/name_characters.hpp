// The characters of variable names: Unicode letters and numbers, and "_".
#pragma once

namespace hv::shell {

// "_", or a Unicode alphabetic or numeric character (categories L*, Nd, Nl and No,
// and Other_Alphabetic).
bool is_name_character(char32_t c);

} // namespace hv::shell
