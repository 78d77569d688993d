// Base64 of the standard alphabet (A-Z, a-z, 0-9, "+", "/"). Decoding comes in two
// modes. SkipBlanks, as initial binary files of a computer are given: lenient about
// layout (white space between characters is skipped, padding is optional and the
// length need not be a multiple of four), strict about content (a byte outside the
// alphabet fails, and so does data after the padding, so a damaged text never decodes
// silently into a shorter file). StopAtPadding, as packed pixel data travels: no blanks
// at all, and the first "=" ends the text whatever follows it.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "hv/base/bytes.hpp"

namespace hv {

enum class Base64Mode : std::uint8_t {
    // Tab, line feed, carriage return and space are skipped anywhere. The first "="
    // ends the data: after it only further "=" and those blanks may follow (anything
    // else fails with "invalid base64 character 'x' after padding"). A byte outside the
    // alphabet fails with "invalid base64 character 'x'", the byte quoted.
    SkipBlanks,
    // Every byte before the first "=" must be in the alphabet, else the bare failure
    // "invalid base64 character"; everything from the first "=" on is ignored.
    StopAtPadding,
};

// The decoded bytes, or a failure text as the mode says. Padding is optional and
// trailing bits that do not fill a byte are dropped.
[[nodiscard]] std::expected<Bytes, std::string> decode_base64(std::string_view text,
    Base64Mode mode = Base64Mode::SkipBlanks);

// The base64 text of the bytes, padded with "=" to a multiple of four characters,
// without line breaks; no bytes give the empty text. append_base64 writes it after
// what out holds.
std::string encode_base64(std::span<const std::uint8_t> bytes);
void append_base64(std::string& out, std::span<const std::uint8_t> bytes);

// A byte as a quoted character literal for messages: printable bytes as themselves
// (bytes from 0xA1 taken as the Latin-1 letter of that value, written in UTF-8), a
// backslash before a quote or backslash, '\0' for the zero byte and '\u{hex}' for
// every other byte.
std::string quoted_byte(unsigned char byte);

} // namespace hv
