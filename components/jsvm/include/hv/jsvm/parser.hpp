// The JavaScript parser: source text to a `Program` of syntax-tree statements, or the
// first syntax error with its message and marked span, as scripts see it.
//
// `parse` lexes the whole text, then runs a recursive-descent parser over the tokens.
// Recursion is bounded: constructs that nest (brackets, braces, parentheses, template
// substitutions, prefix operators, new, await, yield, spread, arrows, conditional
// branches, right-associative operators, pattern levels, nested statements) may nest
// `MAX_NESTING` levels; the token that opens one more fails with "Maximum call stack
// size exceeded" (`ErrorKind::Range`). Chains read without nesting (left-associative
// operators, member and call chains, comma lists) have no limit and are built in loops.
// Costs are linear in the source apart from BigInt literals (see lexer.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/jsvm/ast.hpp"
#include "hv/jsvm/token.hpp"

namespace hv::jsvm::parser {

inline constexpr std::uint32_t MAX_NESTING = 1'000;

enum class Goal : std::uint8_t {
    Script,
    Module,
};

struct Program {
    std::vector<ast::Stmt> body;
    bool is_module = false;
    // Module code, or a "use strict" directive prologue.
    bool strict = false;
    // A script met import, export or a top-level await: its callers may parse the
    // text again as a module.
    bool needs_module = false;
};

// Parses a whole source (UTF-8; ill-formed bytes read as U+FFFD).
std::expected<Program, ParseError> parse(std::string_view source, Goal goal);

// The position of the first ExprKind::CoverInit ({a = 1}) left inside an object or array
// literal at the top of `expr` (searched through key-value values, spread entries and
// elements); none for any other expression.
std::optional<Pos> check_no_cover(const ast::Expr& expr);

// The tree of a program as ast::dump writes it, under a first line that names the
// program's flags.
std::string dump(const Program& program);

} // namespace hv::jsvm::parser
