// ASCII character classes, case and hexadecimal digits, and trimming by a named class
// of white space. Bytes outside ASCII belong to no class and keep their case, so these
// are safe on UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace hv::ascii {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_alpha(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
constexpr bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// White space classes.
// The C locale's: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Space and tab.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The web's ASCII white space: tab, line feed, form feed, carriage return, space.
constexpr bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - ('a' - 'A')) : c; }
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (to_lower(a[i]) != to_lower(b[i]))
            return false;
    }
    return true;
}

constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// The value of a hexadecimal digit, or -1 for any other character.
constexpr int hex_value(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

enum class Case {
    lower,
    upper,
};

// The hexadecimal digit for `value` (below 16).
constexpr char hex_digit(unsigned value, Case letter_case)
{
    constexpr const char* lower = "0123456789abcdef";
    constexpr const char* upper = "0123456789ABCDEF";
    return (letter_case == Case::upper ? upper : lower)[value & 0xF];
}

using CharClass = bool (*)(char);

constexpr std::string_view trim_start(std::string_view text, CharClass is_white = is_space)
{
    std::size_t begin = 0;
    while (begin < text.size() && is_white(text[begin]))
        ++begin;
    return text.substr(begin);
}

constexpr std::string_view trim_end(std::string_view text, CharClass is_white = is_space)
{
    std::size_t end = text.size();
    while (end > 0 && is_white(text[end - 1]))
        --end;
    return text.substr(0, end);
}

constexpr std::string_view trim(std::string_view text, CharClass is_white = is_space)
{
    return trim_end(trim_start(text, is_white), is_white);
}

} // namespace hv::ascii
