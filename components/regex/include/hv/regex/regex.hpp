// hv_regex: the program's own backtracking regular-expression engine, behind the
// JavaScript RegExp objects and the Python `re` module. A pattern is compiled once,
// in the ECMAScript or the Python syntax, into an immutable `Regex` that is cheap to
// copy and share; each execution runs under a fixed step budget, so the same pattern,
// input and options always give the same result and no pattern can run away.
//
// Positions are code-point indices: a pattern error's position indexes the pattern's
// code points, spans index the input slice. Callers working in UTF-16 convert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/regex/forward.hpp"

namespace hv::regex {

// Instructions emitted over all programs of one pattern, the final Match included.
inline constexpr std::size_t MAX_INSTRUCTIONS = 200'000;
// Matcher steps allowed in one `exec_opts` call over all start positions.
inline constexpr std::size_t STEP_BUDGET = 20'000'000;
// Backtracking entries (8 bytes each) one execution may hold at once.
inline constexpr std::size_t MAX_BACKTRACK_ENTRIES = 8'388'608;
// Groups of any kind open at once; the next `(` is refused.
inline constexpr std::size_t MAX_NESTED_GROUPS = 1'000;
// Capture groups one pattern may define.
inline constexpr std::size_t MAX_GROUPS = 4'194'303;
// Syntax-tree nodes and class members one pattern may parse into, which bound the
// memory a pattern takes before its instructions are counted.
inline constexpr std::size_t MAX_NODES = 1'000'000;
inline constexpr std::size_t MAX_CLASS_MEMBERS = 2'000'000;

enum class Syntax : std::uint8_t {
    Python = 0,
    JavaScript = 1,
};

struct Flags {
    bool ignore_case = false; // JavaScript i, Python IGNORECASE
    bool multiline = false;   // JavaScript m, Python MULTILINE
    bool dot_all = false;     // JavaScript s, Python DOTALL
    bool verbose = false;     // Python VERBOSE
    bool ascii = false;       // Python ASCII
    bool unicode = false;     // JavaScript u or v

    friend bool operator==(const Flags&, const Flags&) = default;
};

// A failed compilation or template expansion: the message as the language shows it
// and the code-point position it refers to.
struct RegexError {
    std::string message;
    std::size_t position = 0;

    friend bool operator==(const RegexError&, const RegexError&) = default;
};

struct GroupName {
    std::string name;
    std::size_t group = 0; // counted from 1

    friend bool operator==(const GroupName&, const GroupName&) = default;
};

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

struct ExecResult {
    enum class Kind : std::uint8_t {
        NoMatch,
        BudgetExceeded,
        Match,
    };
    Kind kind = Kind::NoMatch;
    // With Match: group_count + 1 entries, entry 0 the whole match, entry n group n,
    // absent for a group that took no part.
    std::vector<std::optional<Span>> spans;

    bool matched() const { return kind == Kind::Match; }
};

struct ExecOptions {
    std::size_t start = 0;                       // first position a match may begin at
    bool sticky = false;                         // try `start` only
    bool full = false;                           // a match must end at the end of the input
    std::optional<std::size_t> forbid_empty_at;  // an empty match beginning here is rejected
};

class Regex {
public:
    // Compiles `pattern` (UTF-8). Fails with the language's message and position.
    static std::expected<Regex, RegexError> create(std::string_view pattern, Syntax syntax, Flags flags);

    // Searches `input` from `options.start`. Never fails: a run past the step budget or
    // the backtracking allowance is `BudgetExceeded`.
    ExecResult exec_opts(std::u32string_view input, const ExecOptions& options = {}) const;

    std::size_t group_count() const;
    // Named groups in the order of their definition.
    const std::vector<GroupName>& names() const;
    // The flags after parsing: those given, changed by Python global inline flags.
    Flags flags() const;
    Syntax syntax() const;
    bool anchored() const;
    std::optional<char32_t> first_char() const;
    std::size_t counter_slots() const;

private:
    explicit Regex(std::shared_ptr<const Program> program) : m_program(std::move(program)) { }

    std::shared_ptr<const Program> m_program;
};

} // namespace hv::regex
