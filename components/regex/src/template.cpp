/*
 * Expands replacement templates against one match's captures, in the JavaScript `$` syntax and the
 * Python backslash syntax, and escapes literal text for Python patterns. Both expanders decode the
 * template to code points, walk it once from left to right and append UTF-8 to the result. The
 * JavaScript one copies a `$` that starts no valid reference as plain text, while the Python one
 * returns an error with a position. Captures are indexed by group number, with slot 0 ahead of the
 * numbered groups.
 */
#include "hv/regex/template.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/unicode/unicode.hpp"

namespace hv::regex {

namespace {

// ASCII digits only, so callers can subtract '0' to get the value.
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_octal(char32_t c) { return c >= '0' && c <= '7'; }

void append(std::string& out, std::u32string_view text)
{
    for (char32_t c : text)
        utf8::append(out, c);
}

// A group that is out of range or took no part in the match adds nothing.
void append_capture(std::string& out, Captures captures, std::size_t n)
{
    if (n < captures.size() && captures[n])
        out += *captures[n];
}

} // namespace

std::string expand_js_replacement(std::string_view replacement, std::string_view matched, std::string_view before,
    std::string_view after, Captures captures, std::span<const GroupName> names)
{
    std::u32string t = utf8::to_u32(replacement);
    // Slot 0 isn't a numbered group; the test for empty keeps the unsigned subtraction from
    // wrapping.
    std::size_t groups = captures.empty() ? 0 : captures.size() - 1;
    std::string out;
    std::size_t i = 0;
    while (i < t.size()) {
        char32_t c = t[i];
        // A `$` at the very end is literal, and catching it here makes the read of t[i + 1] valid.
        if (c != '$' || i + 1 == t.size()) {
            utf8::append(out, c);
            ++i;
            continue;
        }
        char32_t x = t[i + 1];
        if (x == '$') {
            out += '$';
            i += 2;
        } else if (x == '&') {
            out += matched;
            i += 2;
        } else if (x == '`') {
            out += before;
            i += 2;
        } else if (x == '\'') {
            out += after;
            i += 2;
        } else if (x == '<') {
            std::size_t close = t.find('>', i + 2);
            // With no named groups or no closing `>`, just the `$` is output; the next rounds copy
            // `<` and the rest as ordinary text.
            if (names.empty() || i + 2 >= t.size() || close == std::u32string::npos) {
                out += '$';
                ++i;
                continue;
            }
            std::string name;
            append(name, std::u32string_view(t).substr(i + 2, close - i - 2));
            // An unknown name expands to nothing, but the whole `$<name>` is still consumed.
            auto found = std::ranges::find(names, name, &GroupName::name);
            if (found != names.end())
                append_capture(out, captures, found->group);
            i = close + 1;
        } else if (is_digit(x)) {
            std::size_t d = x - '0';
            // Two digits win if they name an existing group. With 12 groups `$12` is group 12;
            // with 3 it is group 1 followed by a literal `2`. `$01` is group 1, while `$00` and
            // `$0` fall through to a literal `$`.
            if (i + 2 < t.size() && is_digit(t[i + 2]) && 10 * d + (t[i + 2] - '0') >= 1
                && 10 * d + (t[i + 2] - '0') <= groups) {
                append_capture(out, captures, 10 * d + (t[i + 2] - '0'));
                i += 3;
            } else if (d >= 1 && d <= groups) {
                append_capture(out, captures, d);
                i += 2;
            } else {
                out += '$';
                ++i;
            }
        } else {
            out += '$';
            ++i;
        }
    }
    return out;
}

std::expected<std::string, RegexError> expand_python_template(
    std::string_view replacement, Captures captures, std::span<const GroupName> names)
{
    std::u32string t = utf8::to_u32(replacement);
    // Positions count code points of the template, not bytes, and go into both the text and the
    // error's field.
    auto fail = [](std::string message, std::size_t position) {
        return std::unexpected(RegexError { fmt::format("{} at position {}", message, position), position });
    };
    std::string out;
    std::size_t i = 0;
    while (i < t.size()) {
        if (t[i] != '\\') {
            utf8::append(out, t[i++]);
            continue;
        }
        std::size_t p = i;
        if (p + 1 == t.size())
            return fail("bad escape (end of pattern)", p);
        char32_t e = t[p + 1];
        switch (e) {
        case '0': {
            char32_t value = 0;
            i = p + 2;
            // At most two more octal digits belong to the escape: `\0123` is code point 10
            // followed by a literal `3`.
            for (int k = 0; k < 2 && i < t.size() && is_octal(t[i]); ++k)
                value = value * 8 + (t[i++] - '0');
            utf8::append(out, value);
            continue;
        }
        case '\\':
            out += '\\';
            i = p + 2;
            continue;
        case 'a':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
        case 'v': {
            // The two strings run in parallel: `n` is at index 3 in both. The case labels
            // guarantee that the letter is found, so a new label needs an entry in each.
            constexpr std::u32string_view letters = U"abfnrtv", values = U"\a\b\f\n\r\t\v";
            utf8::append(out, values[letters.find(e)]);
            i = p + 2;
            continue;
        }
        case 'g': {
            // 1. `<`, a name, `>`.
            if (p + 2 >= t.size() || t[p + 2] != '<')
                return fail("missing <", p + 2);
            std::size_t close = t.find('>', p + 3);
            if (close == std::u32string::npos)
                return fail("missing >, unterminated name", p + 3);
            if (close == p + 3)
                return fail("missing group name", p + 3);
            std::u32string_view name32 = std::u32string_view(t).substr(p + 3, close - p - 3);
            std::string name;
            append(name, name32);

            // 2. A number (after an optional `+`) or a known name.
            std::optional<std::size_t> number;
            std::u32string_view digits = name32.starts_with(U"+") ? name32.substr(1) : name32;
            if (!digits.empty() && std::ranges::all_of(digits, is_digit)) {
                std::size_t value = 0;
                bool fits = true;
                for (char32_t d : digits) {
                    // Tests before multiplying, so value * 10 + digit can't overflow. A number too
                    // large leaves `number` unset and is then looked up as a name.
                    if (value > (SIZE_MAX - (d - '0')) / 10)
                        fits = false;
                    else
                        value = value * 10 + (d - '0');
                }
                if (fits)
                    number = value;
            }
            if (!number) {
                auto found = std::ranges::find(names, name, &GroupName::name);
                if (found != names.end())
                    number = found->group;
            }
            // Covers numbers and looked-up names alike, so the capture index below is in range.
            // Group 0 is accepted here.
            if (number && *number >= captures.size())
                return fail(fmt::format("invalid group reference {}", *number), p + 3);
            if (!number) {
                // Only chooses the message: a well-formed but unknown name is reported as unknown,
                // without a position in its text, and anything else as a bad character.
                bool word = std::ranges::all_of(name32, [](char32_t c) {
                    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c)
                        || (c >= 0xAA && (unicode::is_alphabetic(c) || unicode::is_number(c)));
                });
                if (word)
                    return std::unexpected(RegexError { fmt::format("unknown group name '{}'", name), p + 3 });
                return fail(fmt::format("bad character in group name '{}'", name), p + 3);
            }
            append_capture(out, captures, *number);
            i = close + 1;
            continue;
        }
        default:
            break;
        }
        if (e >= '1' && e <= '9') {
            // An octal escape of three digits, or a group number of one or two.
            std::size_t d = e - '0';
            // Three octal digits take priority over a group number: `\101` is 64 + 0 + 1 = 65, the
            // letter `A`.
            if (p + 3 < t.size() && is_digit(t[p + 2]) && is_octal(t[p + 3]) && is_octal(e) && is_octal(t[p + 2])) {
                utf8::append(out, static_cast<char32_t>(d * 64 + (t[p + 2] - '0') * 8 + (t[p + 3] - '0')));
                i = p + 4;
                continue;
            }
            std::size_t number = d;
            i = p + 2;
            // A second digit is always taken, with no fallback to one digit as in the JavaScript
            // syntax: with 3 groups `\12` is an error. A third digit stays literal, so `\118` is
            // group 11 and then `8`.
            if (p + 2 < t.size() && is_digit(t[p + 2])) {
                number = 10 * d + (t[p + 2] - '0');
                i = p + 3;
            }
            if (number >= captures.size())
                return fail(fmt::format("invalid group reference {}", number), p + 1);
            append_capture(out, captures, number);
            continue;
        }
        // Letters without a meaning are errors. Other characters keep their backslash, so `\.`
        // comes out as `\.`; the cast is lossless because the letter is ASCII.
        if ((e >= 'A' && e <= 'Z') || (e >= 'a' && e <= 'z'))
            return fail(fmt::format("bad escape \\{}", static_cast<char>(e)), p);
        out += '\\';
        utf8::append(out, e);
        i = p + 2;
    }
    return out;
}

std::string escape_python(std::string_view text)
{
    constexpr std::u32string_view special = U"()[]{}?*+-|^$\\.&~# \t\n\r\v\f";
    std::string out;
    utf8::for_each(text, [&](char32_t c, std::size_t) {
        if (special.find(c) != std::u32string_view::npos)
            out += '\\';
        utf8::append(out, c);
    });
    return out;
}

} // namespace hv::regex
