// awk's dialect of regular expressions turned into the shell tools' engine syntax,
// and the escapes of awk string literals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hv::commands::awk {

// The engine's spelling of an awk regular expression: brackets copied as sets (a
// first "]" is a member, a backslash in a set escapes the next character), awk's
// escapes mapped (\y a word boundary, \a and \v their characters, other escapes
// literal), a final backslash literal. Never fails: what the engine refuses fails
// when it is compiled.
std::string regex_source(std::u32string_view text);
std::string regex_source(std::string_view text);

// The escape after a backslash at `at` in a string literal's characters: its text and
// the characters it took (octal codes to 511 become characters; unknown escapes keep
// their backslash; a backslash at the very end is itself).
struct Escape {
    std::string text;
    std::size_t consumed = 0;
};
Escape string_escape(std::u32string_view characters, std::size_t at);

} // namespace hv::commands::awk
