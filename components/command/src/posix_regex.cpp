#include "hv/command/posix_regex.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::command {

namespace {

Fail refuse(std::string message) { return Fail::usage("sed: " + std::move(message)); }

void quote(std::string& out, char32_t c)
{
    std::string text;
    utf8::append(text, c);
    out += Regex::quote(text);
}

// The group, alternation and repetition characters.
bool is_special(char32_t c) { return std::u32string_view(U"(|)+?{}").find(c) != std::u32string_view::npos; }

// A group, alternation or repetition character: the operator, or else a literal.
// Answers whether it starts the start context (an opening group or a bar).
bool special(std::string& out, char32_t c, bool as_operator)
{
    if (!as_operator) {
        quote(out, c);
        return false;
    }
    utf8::append(out, c);
    return c == U'(' || c == U'|';
}

// A bracket expression starting at `chars[at]` (`[`), appended to `out`; answers the
// index after its closing `]`.
std::expected<std::size_t, Fail> bracket(std::u32string_view chars, std::size_t at, std::string& out)
{
    // 1-3. The opening, a complement and a leading `]`.
    std::string text = "[";
    std::size_t i = at + 1;
    if (i < chars.size() && chars[i] == U'^') {
        text += '^';
        ++i;
    }
    if (i < chars.size() && chars[i] == U']') {
        text += "\\]";
        ++i;
    }

    // 4. The members, up to the closing `]`.
    while (i < chars.size()) {
        char32_t c = chars[i];
        if (c == U'[' && i + 1 < chars.size() && (chars[i + 1] == U':' || chars[i + 1] == U'=' || chars[i + 1] == U'.')) {
            char32_t kind = chars[i + 1];
            std::size_t close = i + 2;
            while (close + 1 < chars.size() && !(chars[close] == kind && chars[close + 1] == U']'))
                ++close;
            if (close + 1 >= chars.size())
                return std::unexpected(refuse("unterminated character class"));
            text += utf8::from_u32(chars.substr(i, close + 2 - i));
            i = close + 2;
        } else if (c == U'[') {
            text += "\\[";
            ++i;
        } else if (c == U'\\') {
            text += '\\';
            if (i + 1 < chars.size())
                utf8::append(text, chars[i + 1]);
            i += 2;
        } else if (c == U']') {
            out += text + "]";
            return i + 1;
        } else {
            utf8::append(text, c);
            ++i;
        }
    }

    // 5. No closing `]`.
    return std::unexpected(refuse("unterminated address regex"));
}

} // namespace

std::expected<std::string, Fail> translate(std::string_view pattern, Syntax syntax)
{
    std::u32string chars = utf8::to_u32(pattern, utf8::Replace::each_byte);
    bool extended = syntax == Syntax::extended;
    std::string out;
    out.reserve(pattern.size() + 8);
    bool start = true; // `^` anchors and `*` is a literal here
    std::size_t i = 0;

    while (i < chars.size()) {
        char32_t c = chars[i];
        bool keep_start = false;
        switch (c) {
        // 1. `^` anchors at the start; elsewhere it is a literal.
        case U'^':
            out += start ? "^" : "\\^";
            keep_start = start;
            ++i;
            break;

        // 2. `$` anchors at the end of the expression, of a group or of an alternative.
        case U'$': {
            bool anchor = i + 1 == chars.size();
            if (!anchor && extended)
                anchor = chars[i + 1] == U')' || chars[i + 1] == U'|';
            if (!anchor && !extended)
                anchor = chars[i + 1] == U'\\' && i + 2 < chars.size() && (chars[i + 2] == U')' || chars[i + 2] == U'|');
            out += anchor ? "$" : "\\$";
            ++i;
            break;
        }

        // 3. `*` at the start is a literal.
        case U'*':
            out += start ? "\\*" : "*";
            ++i;
            break;

        // 6. A bracket expression.
        case U'[':
            i = HV_TRY(bracket(chars, i, out));
            break;

        // 7. An escape: the backslash and the character after it.
        case U'\\': {
            if (i + 1 == chars.size())
                return std::unexpected(refuse("trailing backslash in regular expression"));
            char32_t e = chars[i + 1];
            i += 2;
            if (e >= U'1' && e <= U'9') {
                return std::unexpected(refuse(fmt::format("backreference `\\{}` inside a pattern is not supported by "
                                                          "this world's regex engine; rewrite the expression without it",
                    static_cast<char>(e))));
            }
            switch (e) {
            case U'<':
            case U'>':
                out += "\\b";
                break;
            case U'b':
            case U'B':
            case U'w':
            case U'W':
            case U's':
            case U'S':
            case U'd':
            case U'D':
            case U'n':
            case U't':
            case U'r':
                out += '\\';
                utf8::append(out, e);
                break;
            case U'`':
                out += "\\A";
                break;
            case U'\'':
                out += "\\z";
                break;
            default:
                // 3-4. Backslashed group and repetition characters are operators in
                // basic syntax and literals in extended syntax; 9. any other
                // character is a literal.
                if (is_special(e))
                    keep_start = special(out, e, !extended);
                else
                    quote(out, e);
                break;
            }
            break;
        }

        default:
            // 4-5. Group and repetition characters are operators in extended syntax
            // and literals in basic syntax; 8. any other character, `.` included,
            // stands as it is.
            if (is_special(c))
                keep_start = special(out, c, extended);
            else
                utf8::append(out, c);
            ++i;
            break;
        }
        start = keep_start;
    }
    return out;
}

std::expected<Regex, Fail> build(std::string_view pattern, Syntax syntax, RegexFlags flags)
{
    // 1. Translate.
    std::string translated = HV_TRY(translate(pattern, syntax));

    // 2-4. Compile with the flags; a refusal names the pattern as written.
    auto compiled = Regex::compile(translated, flags);
    if (!compiled)
        return std::unexpected(Fail::usage(fmt::format("sed: bad regular expression /{}/: {}", pattern, compiled.error())));
    return std::move(*compiled);
}

} // namespace hv::command
