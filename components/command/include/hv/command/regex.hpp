// Regex: the compiled regular expression of the shell tools (grep, sed, nl, awk).
// Matching runs in linear time (RE2), so no pattern or text an agent types can hang a
// world. An expression is compiled once and copied by sharing its compiled form.
//
// Syntax read by `compile`: literal characters and characters quoted with a
// backslash; `.` (any character but a newline); sets `[...]` and `[^...]` with ranges,
// backslash escapes and the class names `[:alpha:]` and the rest (`[=c=]` and `[.c.]`
// stand for the character c); the greedy repetitions `*`, `+`, `?`, `{m}`, `{m,}`,
// `{m,n}` (counts up to 1000; an operator after another repeats the repetition);
// capturing groups `(...)`, non-capturing `(?:...)` and `|`; the anchors `^` and `$`
// (line-wise with the multi-line flag), `\A` and `\z`; `\b` and `\B`; the classes
// `\w` `\W` `\s` `\S` `\d` `\D` and `\p{..}` `\P{..}`; the escapes `\n` `\t` `\r`
// `\f` `\v` `\a` and `\x..`. Word characters, digits, white space and the class
// names are ASCII. Among the matches that start leftmost, the one found by trying
// alternatives in written order with greedy repetition wins (not the longest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/utf8.hpp"

namespace re2 {
class RE2;
}

namespace hv::command {

// The largest compiled program an expression may take, in bytes.
inline constexpr std::int64_t regex_size_limit = 10'485'760;
// How deeply groups (and repetitions of repetitions) may nest.
inline constexpr std::size_t regex_nesting_limit = 250;

struct RegexFlags {
    bool ignore_case = false; // letters match either case (simple Unicode case folding)
    bool multi_line = false;  // `^` and `$` also match just after and before each newline
};

// A byte range [begin, end) of the searched text.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - begin; }
    bool empty() const { return begin == end; }
    friend bool operator==(const Span&, const Span&) = default;
};

// A match and its capture groups: groups[0] is the whole match; a group that took no
// part in the match is absent.
using Groups = std::vector<std::optional<Span>>;

class Regex {
public:
    // Compiles `pattern`; fails with the engine's description of the fault ("missing
    // )", "Compiled regex exceeds size limit of 10485760 bytes.", ...).
    [[nodiscard]] static std::expected<Regex, std::string> compile(std::string_view pattern, RegexFlags flags = {});

    // `text` with every character the syntax reads as an operator quoted, so that the
    // compiled result matches exactly `text`.
    static std::string quote(std::string_view text);

    // Whether the expression matches anywhere in `text`.
    bool matches(std::string_view text) const;

    // The leftmost match that starts at or after byte `from` (a character boundary);
    // `^`, `$`, `\A`, `\z` and word boundaries still see the whole text.
    std::optional<Span> find(std::string_view text, std::size_t from = 0) const;

    // As `find`, with the spans of the capture groups (see Groups); nothing when there
    // is no match.
    std::optional<Groups> search(std::string_view text, std::size_t from = 0) const;

    // Calls `visit(span)` for the successive non-overlapping matches from left to
    // right, empty ones included, except an empty match right at the end of the match
    // before it; stops early when `visit` answers false.
    template<typename Visit>
    void for_each_match(std::string_view text, Visit&& visit) const
    {
        std::size_t from = 0;
        std::optional<std::size_t> previous_end;
        while (from <= text.size()) {
            auto found = find(text, from);
            if (!found)
                return;
            if (found->empty()) {
                // One character on, so that the search moves; an empty match that
                // touches the previous match is no match of its own.
                from = found->end < text.size() ? found->end + utf8::decode(text, found->end).length : text.size() + 1;
                if (previous_end == found->end)
                    continue;
            } else {
                from = found->end;
            }
            previous_end = found->end;
            if (!visit(*found))
                return;
        }
    }

    // The number of capturing groups (the whole match not counted).
    std::size_t group_count() const;

private:
    explicit Regex(std::shared_ptr<const re2::RE2> engine)
        : m_engine(std::move(engine))
    {
    }

    std::shared_ptr<const re2::RE2> m_engine;
};

} // namespace hv::command
