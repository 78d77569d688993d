// Base64 decoding of the standard alphabet (A-Z, a-z, 0-9, "+", "/"), as initial
// binary files of a computer are given. Lenient about layout: white space between
// characters is skipped, padding is optional and the length need not be a multiple of
// four. Strict about content: a byte outside the alphabet fails, and so does data
// after the padding, so a damaged text never decodes silently into a shorter file.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "hv/base/bytes.hpp"

namespace hv {

// The decoded bytes, or a failure text such as "invalid base64 character '-'".
// Tab, line feed, carriage return and space are skipped anywhere. The first "="
// ends the data: after it only further "=" and those blanks may follow (anything else
// fails with "invalid base64 character 'x' after padding"). Trailing bits that do
// not fill a byte are dropped.
[[nodiscard]] std::expected<Bytes, std::string> decode_base64(std::string_view text);

// A byte as a quoted character literal for messages: printable bytes as themselves
// (bytes from 0xA1 taken as the Latin-1 letter of that value, written in UTF-8), a
// backslash before a quote or backslash, '\0' for the zero byte and '\u{hex}' for
// every other byte.
std::string quoted_byte(unsigned char byte);

} // namespace hv
