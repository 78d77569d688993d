// Letter case and character classes of the text tools, from ICU: the full case
// mappings (one character may become several: "ß" becomes "SS") and the letters and
// digits of every script.
#pragma once

#include <string>
#include <string_view>

namespace hv::commands::textutils {

// The text mapped to upper case with the full, locale-independent Unicode mapping.
// The text must be valid UTF-8 (every text tool's input is, once read).
std::string upper_case(std::string_view text);
// The same for lower case.
std::string lower_case(std::string_view text);

// Whether the character is a letter or a digit: ASCII letters and digits, and from
// U+00AA on the characters with the Unicode Alphabetic property or a Number category.
bool is_alphanumeric(char32_t c);

} // namespace hv::commands::textutils
