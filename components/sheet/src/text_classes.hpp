// Character classes of the formula language: the letters and digits of every script
// (Unicode Alphabetic and the numeric general categories, from ICU) that names, sheet
// names and identifiers are made of.
#pragma once

#include <cstddef>
#include <string_view>

namespace hv::sheet {

bool is_letter(char32_t c);
bool is_letter_or_digit(char32_t c);

// The length of the run of letters, digits, "." and "_" at the start of the text
// (the characters of an unquoted sheet name).
std::size_t sheet_word_length(std::string_view text);

} // namespace hv::sheet
