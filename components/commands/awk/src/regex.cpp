/*
 * Translates awk's regular expressions into the engine's syntax and decodes the backslash escapes
 * of awk strings. regex_source only rewrites text; judging whether the result is valid is left to
 * the later compile. string_escape decodes one escape per call and reports how many characters it
 * used, so its caller can move on.
 */
#include "hv/commands/awk/regex.hpp"

#include "hv/base/utf8.hpp"
#include "hv/command/regex.hpp"

namespace hv::commands::awk {

namespace {

// Escapes the engine reads the same way awk means them.
constexpr std::u32string_view engine_escapes = U"ABDPSWbdfnprstwxz";

bool is_octal(char32_t c) { return c >= U'0' && c <= U'7'; }

} // namespace

std::string regex_source(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool in_set = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t c = text[at];
        if (in_set) {
            // Copied as a pair, so an escaped bracket does not close the set.
            if (c == U'\\' && at + 1 < text.size()) {
                out += '\\';
                utf8::append(out, text[++at]);
                continue;
            }
            if (c == U']')
                in_set = false;
            utf8::append(out, c);
            continue;
        }
        if (c == U'[') {
            out += '[';
            if (at + 1 < text.size() && text[at + 1] == U'^') {
                out += '^';
                ++at;
            }
            // A closing bracket in first place is a member of the set, so []a] becomes [\]a].
            if (at + 1 < text.size() && text[at + 1] == U']') {
                out += "\\]";
                ++at;
            }
            in_set = true;
            continue;
        }
        if (c == U'\\') {
            // A lone backslash at the end matches itself.
            if (at + 1 == text.size()) {
                out += "\\\\";
                continue;
            }
            char32_t e = text[++at];
            if (engine_escapes.find(e) != std::u32string_view::npos || (e >= U'0' && e <= U'9')) {
                out += '\\';
                utf8::append(out, e);
            } else if (e == U'a') {
                out += "\\x07";
            } else if (e == U'v') {
                out += "\\x0B";
            } else if (e == U'y') {
                out += "\\b";
            } else {
                // Any other escaped character stands for itself, so \/ matches a slash.
                std::string literal;
                utf8::append(literal, e);
                out += command::Regex::quote(literal);
            }
            continue;
        }
        utf8::append(out, c);
    }
    return out;
}

std::string regex_source(std::string_view text) { return regex_source(utf8::to_u32(text)); }

// The position is that of the character after the backslash; past the end, the result is a
// backslash with nothing consumed.
Escape string_escape(std::u32string_view characters, std::size_t at)
{
    if (at >= characters.size())
        return { "\\", 0 };
    char32_t c = characters[at];
    switch (c) {
    case U'"': return { "\"", 1 };
    case U'/': return { "/", 1 };
    case U'\\': return { "\\", 1 };
    case U'a': return { "\a", 1 };
    case U'b': return { "\b", 1 };
    case U'f': return { "\f", 1 };
    case U'n': return { "\n", 1 };
    case U'r': return { "\r", 1 };
    case U't': return { "\t", 1 };
    case U'v': return { "\v", 1 };
    default: break;
    }
    Escape escape;
    if (is_octal(c)) {
        char32_t code = 0;
        // Takes at most three digits: 1012 runs through 1, 8 and 65, giving A and leaving the 2.
        while (escape.consumed < 3 && at + escape.consumed < characters.size()
            && is_octal(characters[at + escape.consumed]))
            code = code * 8 + (characters[at + escape.consumed++] - U'0');
        utf8::append(escape.text, code);
        return escape;
    }
    // An unknown escape keeps its backslash, so \q stays \q.
    escape.text = "\\";
    utf8::append(escape.text, c);
    escape.consumed = 1;
    return escape;
}

} // namespace hv::commands::awk
