// Trimming of the Unicode White_Space characters at the ends of a UTF-8 text, the
// white space that addresses, cookies, refresh values and content types are read with.
#pragma once

#include <string_view>

namespace hv::browser {

std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space(std::string_view text);

} // namespace hv::browser
