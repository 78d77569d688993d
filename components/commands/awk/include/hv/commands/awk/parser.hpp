// awk's grammar: the token list read into a Program by recursive descent, with the
// messages of every syntax error. Two bounds keep every later walk of the tree
// shallow: constructs may nest at most 256 levels (parentheses, operators applied to
// operators, statements inside statements), and no expression may grow taller than
// 4096 nodes (long chains such as `a b c ...` or `x + y + ...`). Past either, parsing
// fails with a syntax error instead of exhausting the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/commands/awk/lexer.hpp"
#include "hv/commands/awk/tree.hpp"
#include "hv/commands/awk/tree_children.hpp"

namespace hv::commands::awk {

using command::Fail;

inline constexpr std::size_t max_nesting = 256;
inline constexpr std::uint32_t max_expression_height = 4096;

class Parser {
public:
    explicit Parser(std::vector<Tok> tokens) : tokens(std::move(tokens)) { }

    // The whole program; the first syntax error fails it (status 2).
    [[nodiscard]] std::expected<Program, Fail> program();

    [[nodiscard]] std::expected<std::vector<Stmt>, Fail> block();
    [[nodiscard]] std::expected<Stmt, Fail> statement();
    [[nodiscard]] std::expected<Stmt, Fail> simple_statement();
    // The assignment level, the loosest; `print_context` keeps a lone ">" for print's
    // redirection.
    [[nodiscard]] std::expected<Expr, Fail> expr(bool print_context);

    std::vector<Tok> tokens;
    std::size_t pos = 0;

private:
    class Nesting;

    [[nodiscard]] std::expected<Nesting, Fail> descend();
    [[nodiscard]] std::expected<Expr, Fail> build(Expr::Node node);

    const Tok* current() const { return pos < tokens.size() ? &tokens[pos] : nullptr; }
    const Tok* peek(std::size_t ahead) const { return pos + ahead < tokens.size() ? &tokens[pos + ahead] : nullptr; }
    bool at_end() const { return pos >= tokens.size(); }
    bool at_op(std::string_view text) const;
    bool at_keyword(std::string_view text) const;
    bool at_kind(Tok::Kind kind) const;

    void skip_newlines(); // newlines and ";"
    void skip_line_ends(); // newlines only
    bool ends_statement() const;
    bool eat_word(std::string_view text);
    bool eat_op(std::string_view text);
    [[nodiscard]] std::expected<void, Fail> expect_op(char op);
    std::string describe() const;
    Fail syntax_error() const;

    [[nodiscard]] std::expected<void, Fail> function_definition(Program& program);
    [[nodiscard]] std::expected<Stmt, Fail> for_statement();
    [[nodiscard]] std::expected<std::vector<Expr>, Fail> subscripts(std::string_view close);
    [[nodiscard]] std::expected<std::vector<Expr>, Fail> arguments();

    [[nodiscard]] std::expected<Expr, Fail> ternary(bool print_context);
    [[nodiscard]] std::expected<Expr, Fail> and_(bool print_context);
    [[nodiscard]] std::expected<Expr, Fail> in_expr(bool print_context);
    [[nodiscard]] std::expected<Expr, Fail> relational(bool print_context);
    [[nodiscard]] std::expected<Expr, Fail> pipe_getline();
    [[nodiscard]] std::expected<Expr, Fail> concat();
    [[nodiscard]] std::expected<Expr, Fail> additive();
    [[nodiscard]] std::expected<Expr, Fail> multiplicative();
    [[nodiscard]] std::expected<Expr, Fail> unary();
    [[nodiscard]] std::expected<Expr, Fail> postfix();
    [[nodiscard]] std::expected<Expr, Fail> primary();
    [[nodiscard]] std::expected<std::optional<Expr>, Fail> optional_lvalue();

    std::size_t m_depth = 0;
};

// Marks, for every user function, the parameters the program uses as arrays
// (elements, membership, for-in, delete, split's second argument, and arguments
// passed on to array parameters of other functions), repeating until nothing changes.
void mark_array_params(Program& program);

} // namespace hv::commands::awk
