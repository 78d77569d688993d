// The find expression: comparisons, tests, actions and the tree the parser builds
// from the words after the start paths, with the small argument languages of
// -perm, -newermt and -printf. Shared by the parser and the walk.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::files::find {

using command::Fail;
using computer::Computer;

// A signed comparison against N: "N", "+N" (more) or "-N" (less).
struct Cmp {
    enum class Kind : std::uint8_t { Exact, More, Less };
    Kind kind = Kind::Exact;
    std::uint64_t n = 0;

    // Fails with "find: `{name}' expects a number, got `{text}'".
    [[nodiscard]] static std::expected<Cmp, Fail> parse(std::string_view text, std::string_view name);
    bool holds(std::uint64_t value) const;
};

// One piece of a -printf format: literal text, or a directive letter (with the
// time letter A, C or T and its field for the time directives).
struct Piece {
    char directive = 0; // 0 for literal text
    std::string text;
    char field = 0; // '@', 'H', 'M', 'S', 'Y', 'd' or 'm' after A, C or T
};

struct Test {
    enum class Kind : std::uint8_t { Name, Path, Regex, Type, Size, Perm, Time, Newer, Empty, User, Group, NoUser, NoGroup };
    enum class PermMatch : std::uint8_t { Exact, All, Any };
    enum class Which : std::uint8_t { Modified, Accessed, Changed };
    Kind kind = Kind::Empty;
    std::string text; // pattern, owner or group name
    bool case_insensitive = false;
    std::shared_ptr<RE2> regex;
    char type = 0;          // 'd', 'f' or 'l'
    std::uint64_t unit = 1; // bytes for Size, microseconds for Time
    Cmp cmp;
    std::uint16_t bits = 0;
    PermMatch match = PermMatch::Exact;
    Which which = Which::Modified;
    __int128 threshold = 0; // microseconds since 1970 for Newer
};

struct Action {
    enum class Kind : std::uint8_t { Exec, ExecBatch, Print, Printf, Ls, Delete, Quit, Prune };
    Kind kind = Kind::Print;
    std::vector<std::string> words; // Exec and ExecBatch
    bool execdir = false;
    std::size_t batch = 0;
    char terminator = '\n';
    std::vector<Piece> pieces;
};

struct Expr {
    enum class Kind : std::uint8_t { True, Not, And, Or, Test, Action };
    Kind kind = Kind::True;
    std::unique_ptr<Expr> left; // Not's only child
    std::unique_ptr<Expr> right;
    Test test;
    Action action;
};

// A batch of -exec/-execdir ... {} +: entry arguments waiting to run together.
struct Batch {
    std::vector<std::string> words;
    std::vector<std::string> pending;
    std::string directory; // empty when none
    bool execdir = false;
};

// The most nested groups and negations an expression may hold.
inline constexpr std::size_t max_expression_nesting = 256;

struct Parser {
    std::vector<Batch> batches;
    std::span<const std::string> tokens;
    std::size_t position = 0;
    const Computer* computer = nullptr;
    std::uint32_t nesting = 0;
    std::uint64_t mindepth = 0;
    std::uint64_t maxdepth = UINT64_MAX;
    bool has_action = false;
    bool depth_first = false;
    std::size_t level = 0; // groups and negations being parsed

    [[nodiscard]] std::expected<std::unique_ptr<Expr>, Fail> disjunction();
    [[nodiscard]] std::expected<std::unique_ptr<Expr>, Fail> conjunction();
    [[nodiscard]] std::expected<std::unique_ptr<Expr>, Fail> unary();
    [[nodiscard]] std::expected<std::unique_ptr<Expr>, Fail> primary();
    [[nodiscard]] std::expected<std::string, Fail> need(std::string_view name);
    [[nodiscard]] std::expected<std::uint64_t, Fail> count(std::string_view name);
};

// -perm modes, -newermt dates (microseconds since 1970) and -printf formats.
[[nodiscard]] std::expected<std::uint16_t, Fail> parse_mode(std::string_view text);
[[nodiscard]] std::expected<__int128, Fail> parse_date(std::string_view text);
[[nodiscard]] std::expected<std::vector<Piece>, Fail> parse_format(std::string_view text);

// The last component of a display path, and the text before its last "/".
std::string base_of(std::string_view path);
std::string parent_of(std::string_view path);

} // namespace hv::commands::files::find
