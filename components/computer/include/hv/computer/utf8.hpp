// UTF-8 to Unicode characters and back, for the parts of the shell that count
// characters rather than bytes. Invalid sequences decode to U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "hv/base/utf8.hpp"

namespace hv::computer {

std::u32string decode_utf8(std::string_view text);
using hv::append_utf8;
std::string encode_utf8(std::u32string_view characters);
// Whether the bytes are well-formed UTF-8.
bool is_utf8(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// Unicode alphabetic or numeric (categories L*, Nd, Nl, No, plus Other_Alphabetic).
bool is_alphanumeric(char32_t c);
// Unicode White_Space.
bool is_white_space(char32_t c);

} // namespace hv::computer
