/*
 * Compiles patterns and runs them through the RE2 library. A pattern is first rewritten in one
 * pass that copies it item by item into RE2's dialect, and the result is then compiled under a
 * memory limit. Errors from either stage come back as plain message strings, and a Regex is built
 * only from an engine that compiled. The query methods then run that engine over the caller's text
 * and turn the pieces RE2 points at into byte offsets counted from the start of that text.
 */
#include "hv/command/regex.hpp"

#include <array>

#include <fmt/format.h>
#include <re2/re2.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::command {

namespace {

// The escapes a pattern may use, by the letter after the backslash.
bool known_escape(char c)
{
    return std::string_view("AzbBwWsSdDntrfvaxpP").find(c) != std::string_view::npos;
}

// ASCII characters that are neither letters, digits nor `_`: quoted, they stand
// for themselves.
bool quotable(char c)
{
    return static_cast<unsigned char>(c) < 0x80 && !ascii::is_alnum(c) && c != '_';
}

// The length of an interval `{m}`, `{m,}` or `{m,n}` starting at `at` (digits only),
// or 0 when the brace starts none.
std::size_t interval_length(std::string_view pattern, std::size_t at)
{
    // For `{2,5}` at index 0 the scan stops on the closing brace at index 4 and returns 5. `{,5}`
    // has no leading digits, so it returns 0 and the brace is later written as a literal.
    std::size_t i = at + 1;
    auto digits = [&] {
        std::size_t start = i;
        while (i < pattern.size() && ascii::is_digit(pattern[i]))
            ++i;
        return i > start;
    };
    if (!digits())
        return 0;
    if (i < pattern.size() && pattern[i] == ',') {
        ++i;
        digits();
    }
    if (i < pattern.size() && pattern[i] == '}')
        return i + 1 - at;
    return 0;
}

// The length of the escape starting with the backslash at `at`: two bytes, or the
// whole of `\p{..}`, `\x{..}`, `\xHH` and `\pL`.
std::size_t escape_length(std::string_view pattern, std::size_t at)
{
    // A lone backslash at the end has length 1. The caller copies it unchecked, and RE2 then
    // refuses the pattern.
    if (at + 1 >= pattern.size())
        return 1;
    char letter = pattern[at + 1];
    std::size_t i = at + 2;
    if ((letter == 'p' || letter == 'P' || letter == 'x') && i < pattern.size() && pattern[i] == '{') {
        auto close = pattern.find('}', i);
        // An unclosed brace takes the rest of the pattern; a closed one such as `\x{41}` gives 6.
        return (close == std::string_view::npos ? pattern.size() : close + 1) - at;
    }
    if (letter == 'p' || letter == 'P')
        return i < pattern.size() ? 3 : 2;
    if (letter == 'x') {
        // At most two hex digits belong to the escape, so in `\x414` the final 4 is an ordinary
        // character.
        while (i < pattern.size() && i < at + 4 && ascii::is_hex_digit(pattern[i]))
            ++i;
        return i - at;
    }
    return utf8::decode(pattern, at + 1).length + 1;
}

// Brings a pattern into the engine's own syntax: a repetition of a repetition is
// wrapped in a non-capturing group (the engine refuses `a**` and reads `a+?` as a
// lazy repetition), an unmatched brace is quoted, `[=c=]` and `[.c.]` become c, and
// escapes outside the syntax are refused. Also checks the nesting limit.
std::expected<std::string, std::string> lower(std::string_view pattern)
{
    constexpr std::size_t none = std::string::npos;
    std::string out;
    out.reserve(pattern.size() + 8);
    std::size_t item = none;   // where the last item that a repetition may follow begins in `out`
    bool repeated = false;     // the last thing written was a repetition of that item
    std::size_t wraps = 0;     // non-capturing groups wrapped around that item
    // Offsets in `out` of the groups still open, innermost last; the size is the current nesting
    // depth.
    std::vector<std::size_t> groups;
    std::size_t i = 0;

    auto too_deep = [] {
        return std::unexpected(fmt::format("expression nested more than {} levels deep", regex_nesting_limit));
    };
    // Call this before the item's text is appended, since the item starts at the current end of
    // `out`.
    auto begin_item = [&] {
        item = out.size();
        repeated = false;
        wraps = 0;
    };

    while (i < pattern.size()) {
        char c = pattern[i];
        switch (c) {
        case '\\': {
            std::size_t length = escape_length(pattern, i);
            if (length >= 2) {
                char letter = pattern[i + 1];
                bool allowed = known_escape(letter) || quotable(letter) || static_cast<unsigned char>(letter) >= 0x80;
                if (!allowed)
                    return std::unexpected(fmt::format("invalid escape sequence: \\{}", letter));
            }
            begin_item();
            // The backslash is dropped here, so `\é` is written as é.
            if (length >= 2 && static_cast<unsigned char>(pattern[i + 1]) >= 0x80)
                out.append(pattern.substr(i + 1, length - 1)); // a quoted non-ASCII character is itself
            else
                out.append(pattern.substr(i, length));
            i += length;
            break;
        }
        case '[': {
            begin_item();
            out += '[';
            ++i;
            if (i < pattern.size() && pattern[i] == '^')
                out += pattern[i++];
            // A "]" in first position is a member, so it must be copied before the loop that stops
            // at the next "]"; `[]a]` holds "]" and "a".
            if (i < pattern.size() && pattern[i] == ']')
                out += pattern[i++];
            while (i < pattern.size() && pattern[i] != ']') {
                char m = pattern[i];
                if (m == '\\') {
                    // Copying the whole escape keeps the "]" of `\]` from ending the class.
                    // Escapes inside a class skip the check made outside, leaving RE2 to judge
                    // them.
                    std::size_t length = escape_length(pattern, i);
                    out.append(pattern.substr(i, length));
                    i += length;
                } else if (m == '[' && i + 1 < pattern.size()
                    && (pattern[i + 1] == ':' || pattern[i + 1] == '=' || pattern[i + 1] == '.')) {
                    char kind = pattern[i + 1];
                    std::size_t close = pattern.find(std::string { kind, ']' }, i + 2);
                    // With no matching close the inner bracket becomes a quoted member, and the
                    // loop goes on with the character after it.
                    if (close == std::string_view::npos) {
                        out += "\\[";
                        ++i;
                        continue;
                    }
                    // In `[[=a=]b]` the inner bracket is at 1 and `close` is 4, so the name is the
                    // single byte at 3 and scanning resumes at 6, on "b".
                    std::string_view name = pattern.substr(i + 2, close - i - 2);
                    if (kind == ':') {
                        out.append(pattern.substr(i, close + 2 - i));
                    } else {
                        // One character stands for itself.
                        if (name.empty() || utf8::decode(name, 0).length != name.size())
                            return std::unexpected(fmt::format(
                                "unsupported collating element or equivalence class: [{}{}{}]", kind, name, kind));
                        // These characters have a meaning of their own inside a class, so
                        // `[[.-.]]` must become `[\-]`.
                        if (std::string_view("\\]^-[").find(name[0]) != std::string_view::npos)
                            out += '\\';
                        out.append(name);
                    }
                    i = close + 2;
                } else {
                    out += m;
                    ++i;
                }
            }
            // When the pattern ends first, no "]" is added and RE2 reports the missing bracket.
            if (i < pattern.size())
                out += pattern[i++];
            break;
        }
        case '(': {
            groups.push_back(out.size());
            // `(?:` is copied whole, because its "?" would otherwise reach the repetition case
            // with no item before it and be refused. Other groups opening with `(?` do end that
            // way.
            std::size_t length = pattern.substr(i).starts_with("(?:") ? 3 : 1;
            out.append(pattern.substr(i, length));
            i += length;
            if (groups.size() > regex_nesting_limit)
                return too_deep();
            item = none;
            repeated = false;
            break;
        }
        case ')':
            out += ')';
            ++i;
            // The closed group as a whole becomes the item, starting at its opening parenthesis.
            // An unmatched ")" is copied for RE2 to report, unless a repetition follows and is
            // refused first.
            if (!groups.empty()) {
                item = groups.back();
                groups.pop_back();
            } else {
                item = none;
            }
            repeated = false;
            wraps = 0;
            break;
        case '|':
            out += '|';
            ++i;
            item = none;
            repeated = false;
            break;
        case '*':
        case '+':
        case '?':
        case '{': {
            std::size_t length = c == '{' ? interval_length(pattern, i) : 1;
            if (length == 0) {
                // A brace that starts no interval is a literal brace.
                begin_item();
                out += "\\{";
                ++i;
                break;
            }
            std::string_view op = pattern.substr(i, length);
            // No item exists at the start of the pattern, after "(" or after "|", so `*a`, `(*a)`
            // and `a|*` are refused here.
            if (item == none)
                return std::unexpected(fmt::format("missing argument to repetition operator: {}", op));
            if (repeated) {
                // `a**` has `a*` written when the second star arrives, becomes `(?:a*)` and ends
                // as `(?:a*)*`; `a+?` ends as `(?:a+)?`. The insertion shifts only text from
                // `item` onwards, so the offsets in `groups`, which all lie before it, stay valid.
                out.insert(item, "(?:");
                out += ')';
                ++wraps;
                if (groups.size() + wraps + 1 > regex_nesting_limit)
                    return too_deep();
            }
            out.append(op);
            repeated = true;
            i += length;
            break;
        }
        case '}':
            // An interval's closing brace was consumed together with its operator, so one met here
            // is a literal.
            begin_item();
            out += "\\}";
            ++i;
            break;
        default: {
            begin_item();
            // A multi-byte character is copied whole, so a following repetition applies to the
            // character and not to its last byte.
            std::size_t length = static_cast<unsigned char>(c) < 0x80 ? 1 : utf8::decode(pattern, i).length;
            out.append(pattern.substr(i, length));
            i += length;
            break;
        }
        }
    }
    return out;
}

// The engine's description of a compile error.
std::string describe(const re2::RE2& engine)
{
    using Code = re2::RE2::ErrorCode;
    const std::string& arg = engine.error_arg();
    switch (engine.error_code()) {
    case Code::ErrorPatternTooLarge:
        return fmt::format("Compiled regex exceeds size limit of {} bytes.", regex_size_limit);
    case Code::ErrorBadEscape:
        return "invalid escape sequence: " + arg;
    case Code::ErrorBadCharClass:
        return "invalid character class: " + arg;
    case Code::ErrorBadCharRange:
        return "invalid character class range: " + arg;
    case Code::ErrorMissingBracket:
        return "missing ]";
    case Code::ErrorMissingParen:
        return "missing )";
    case Code::ErrorUnexpectedParen:
        return "unexpected )";
    case Code::ErrorTrailingBackslash:
        return "trailing backslash";
    case Code::ErrorRepeatArgument:
        return "missing argument to repetition operator: " + arg;
    case Code::ErrorRepeatSize:
        return "repetition count above 1000 (nested counts multiply): " + arg;
    case Code::ErrorRepeatOp:
        return "bad repetition operator: " + arg;
    case Code::ErrorBadPerlOp:
        return "bad group syntax";
    case Code::ErrorBadUTF8:
        return "invalid UTF-8";
    case Code::ErrorBadNamedCapture:
        return "bad named capture group";
    default:
        return engine.error();
    }
}

} // namespace

std::expected<Regex, std::string> Regex::compile(std::string_view pattern, RegexFlags flags)
{
    // 1. The engine's own syntax, within the nesting limit.
    auto lowered = lower(pattern);
    if (!lowered)
        return std::unexpected(std::move(lowered.error()));
    // The flag must be added after lowering, which would refuse the "?" in `(?m)` as a repetition
    // without an argument.
    if (flags.multi_line)
        lowered->insert(0, "(?m)");

    // 2. Compiled within the size limit; the engine logs nothing.
    re2::RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(regex_size_limit);
    options.set_case_sensitive(!flags.ignore_case);
    auto engine = std::make_shared<const re2::RE2>(*lowered, options);
    if (!engine->ok())
        return std::unexpected(describe(*engine));
    return Regex(std::move(engine));
}

// The result can itself be part of a pattern given to `compile`, since lowering accepts quoted
// punctuation: `a.b` gives `a\.b`.
std::string Regex::quote(std::string_view text) { return re2::RE2::QuoteMeta(text); }

bool Regex::matches(std::string_view text) const
{
    // Asking for no submatches spares RE2 the work of locating the match.
    return m_engine->Match(text, 0, text.size(), re2::RE2::UNANCHORED, nullptr, 0);
}

std::optional<Span> Regex::find(std::string_view text, std::size_t from) const
{
    re2::StringPiece whole;
    // `from` is passed as a start position and the text is not cut, so `^` and `\b` still see what
    // comes before it: `^a` is not found in "aa" from 1. A `from` equal to the size is allowed and
    // can give an empty match.
    if (from > text.size() || !m_engine->Match(text, from, text.size(), re2::RE2::UNANCHORED, &whole, 1))
        return std::nullopt;
    // Offsets count from the start of `text`, not from `from`: "b" sought in "abcb" from 2 gives 3
    // to 4.
    auto begin = static_cast<std::size_t>(whole.data() - text.data());
    return Span { begin, begin + whole.size() };
}

std::optional<Groups> Regex::search(std::string_view text, std::size_t from) const
{
    // Entry 0 is the whole match and entry g is capturing group g. Up to nine groups fit the fixed
    // array, which avoids a heap allocation for the pieces.
    std::size_t count = group_count() + 1;
    std::array<re2::StringPiece, 10> small;
    std::vector<re2::StringPiece> large;
    re2::StringPiece* pieces = small.data();
    if (count > small.size()) {
        large.resize(count);
        pieces = large.data();
    }
    if (from > text.size()
        || !m_engine->Match(text, from, text.size(), re2::RE2::UNANCHORED, pieces, static_cast<int>(count)))
        return std::nullopt;
    Groups groups(count);
    for (std::size_t g = 0; g < count; ++g) {
        // A null pointer marks a group that took no part, such as group 1 of `(a)|b` on "b", and
        // its entry stays unset. A group that matched the empty string has a pointer and gets a
        // span with equal ends.
        if (pieces[g].data() == nullptr)
            continue;
        auto begin = static_cast<std::size_t>(pieces[g].data() - text.data());
        groups[g] = Span { begin, begin + pieces[g].size() };
    }
    return groups;
}

// Non-capturing groups are not counted, so the wrapping done while lowering leaves the pattern's
// group numbers unchanged.
std::size_t Regex::group_count() const { return static_cast<std::size_t>(m_engine->NumberOfCapturingGroups()); }

} // namespace hv::command
