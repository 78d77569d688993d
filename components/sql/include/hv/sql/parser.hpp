// The SQL parser: recursive descent over the token list of one text, with one token
// of look-ahead and no back-tracking. Every rule consumes what it recognises and
// returns its record or the first SqlError; the first error ends the parse. Positions
// in errors are byte offsets into the parsed text.
//
// Nesting is bounded: more than `max_depth` open levels (parentheses, prefix
// operators, CASE, subqueries, nested joins, EXPLAIN, trigger bodies), or a tree more
// than `max_depth` levels deep (a chain 1+1+...+1 included), fails with "Expression
// tree is too large (maximum depth 1000)" at the token where the limit is passed, so
// no input can exhaust the stack of the parser or of the code that walks its trees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/sql/ast.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/lexer.hpp"

namespace hv::sql {

class Parser {
public:
    static constexpr std::size_t max_depth = 1000;

    // A parser over the tokens of `src` (borrowed for the parser's lifetime).
    Parser(std::string_view src, std::vector<Token> tokens);

    // ---- cursor and matching ----
    const Token& peek() const;
    // A copy of the current token; the cursor advances unless it is on Eof.
    Token next();
    bool at_eof() const { return peek().is_eof(); }
    bool is_kw(std::string_view upper) const { return peek().is_keyword(upper); }
    bool is_op(std::string_view op) const { return peek().is_op(op); }
    bool is_kw_at(std::string_view upper) const { return ahead().is_keyword(upper); }
    bool is_op_at(std::string_view op) const { return ahead().is_op(op); }
    bool eat_kw(std::string_view upper);
    bool eat_op(std::string_view op);
    Result<void> expect_kw(std::string_view upper);
    Result<void> expect_op(std::string_view op);
    bool eat_semi();
    // 'near "<token as written>": syntax error' at the current token, or "incomplete
    // input" at the end of the text.
    SqlError error_here() const;
    // The source from `start` to the end of the last consumed token ("" when that end
    // does not lie beyond `start`).
    std::string text_from(std::size_t start) const;
    // The offset of the last consumed token (after `qualified_name`, of the object's own
    // name, past any schema prefix).
    std::size_t consumed_start() const;

    // Parameter names by number: entry i names parameter i + 1 ("" when unnamed). Shared
    // by all statements of the text.
    const std::vector<std::string>& params() const { return m_params; }

    // ---- names and shared clauses ----
    Result<std::string> name();
    Result<std::string> any_name();
    // A name with an optional main. or temp. prefix, which is dropped.
    Result<std::string> qualified_name();
    // Names separated by "," and the ")" after them (the "(" already consumed).
    Result<std::vector<std::string>> name_list();
    // An optional ON CONFLICT clause of a constraint; nothing of it is kept.
    Result<void> on_conflict();
    // An optional declared type: "VARCHAR(255)", "DOUBLE PRECISION", "" when none.
    Result<std::string> type_name();

    // ---- expressions ----
    Result<Expr> expr();
    Result<Expr> and_expr();
    Result<Expr> not_expr();
    Result<Expr> equality();
    Result<Expr> comparison();
    Result<Expr> bitwise();
    Result<Expr> additive();
    Result<Expr> multiplicative();
    Result<Expr> concat();
    Result<Expr> unary();
    Result<Expr> primary();
    Result<Expr> case_expr();
    // A call whose name token is consumed; the cursor is on its "(".
    Result<Expr> function_call(std::string name);

    // ---- queries ----
    Result<Select> select();
    Result<Select> select_body();
    Result<SelectCore> select_core();
    Result<With> with_clause();
    Result<ResultCol> result_col();
    Result<std::optional<std::string>> alias();
    // A FROM list with its joins (FROM consumed), folded into one item.
    Result<FromItem> parse_from();
    Result<FromItem> table_or_subquery();
    Result<JoinConstraint> join_constraint();
    // VALUES rows (VALUES consumed).
    Result<std::vector<std::vector<Expr>>> values_rows();

    // ---- data changes and PRAGMA ----
    Result<Insert> insert();
    Result<Update> update();
    Result<Delete> delete_stmt();
    Result<ConflictAction> conflict_clause();
    Result<std::vector<Assignment>> set_list();
    Result<std::vector<ResultCol>> returning();
    Result<Stmt> pragma();
    Result<Value> pragma_value();

    // ---- schema statements ----
    Result<Stmt> create();
    // One column definition and its source text.
    Result<std::pair<ColumnDef, std::string>> column_def();
    Result<ForeignKeySpec> foreign_key_clause();
    // Indexed columns after "(", through the closing ")"; the flag tells whether
    // AUTOINCREMENT was read (allowed only when `allow_autoincrement`).
    Result<std::pair<std::vector<IndexedColumn>, bool>> indexed_list(bool allow_autoincrement);
    Result<Stmt> drop();
    Result<Stmt> alter();

    // ---- statements ----
    // One statement at the cursor; the ";" after it is left unconsumed.
    Result<Stmt> statement();

private:
    // One open nesting level, closed when the guard goes.
    class Level {
    public:
        explicit Level(Parser& parser) : m_parser(&parser) { }
        Level(Level&& other) noexcept : m_parser(std::exchange(other.m_parser, nullptr)) { }
        Level& operator=(Level&&) = delete;
        ~Level()
        {
            if (m_parser)
                --m_parser->m_open;
        }

    private:
        Parser* m_parser;
    };

    enum Precedence : int {
        OrLevel,
        AndLevel,
        NotLevel,
        EqualityLevel,
        ComparisonLevel,
        BitwiseLevel,
        AdditiveLevel,
        MultiplicativeLevel,
        ConcatLevel,
        UnaryLevel,
    };

    const Token& ahead() const;
    // Whether the current token can be taken by `name`.
    bool at_name() const;
    Result<Level> enter();
    // Requires "(" at the cursor, opens a level there and consumes it.
    Result<Level> open_paren();
    // Records the height of the tree just built, failing past the limit at `offset`.
    Result<void> set_height(std::size_t height, std::size_t offset);
    Result<Expr> binary(int min_level);
    Result<Expr> not_prefix();
    Result<bool> infix(Expr& left, std::size_t& height, int min_level);
    Result<Expr> prefix();
    Result<Expr> collate(Expr e);
    Result<Expr> equality_form(Expr left, std::size_t left_height);
    Result<Expr> in_form(Expr left, std::size_t left_height, bool negated, std::size_t offset);
    // Parts of `primary`, kept apart so that the frames on the recursive paths stay small.
    Result<Expr> not_exists();
    Result<Expr> cast();
    Result<Expr> raise();
    Result<Expr> exists();
    Result<Expr> name_primary();
    Result<Expr> literal_primary();
    Result<Expr> parenthesised();
    Result<Expr> row(Expr first, std::size_t offset);
    Result<Expr> keyword_literal();
    Result<ResultCol> expression_column(std::size_t start, Expr e);
    Result<void> compounds(Select& out);
    Result<void> core_clauses(SelectCore::Select& core);
    Result<Expr> subquery(std::size_t offset);
    // Queries are built in place on the heap, for the same reason.
    Result<Box<Select>> query();
    Result<void> query_body(Select& out);
    Result<void> core_into(SelectCore& out);
    Result<void> select_columns(SelectCore::Select& core);
    Result<void> order_and_limit(Select& out);
    Result<FromItem> from_subquery();
    Result<FromItem> from_group();
    Result<FromItem> from_table();
    Result<Stmt> explain();
    Result<Stmt> transaction_statement();
    Result<std::string> parameter(const std::string& text);
    Result<Stmt> create_table(bool temp, bool if_not_exists, std::size_t name_start);
    Result<Stmt> create_index(bool unique, bool if_not_exists, std::size_t name_start);
    Result<Stmt> create_view(bool if_not_exists, std::size_t name_start);
    Result<Stmt> create_trigger(bool temp, bool if_not_exists, std::size_t name_start);
    Result<TableConstraint> table_constraint();
    Result<Stmt> with_statement();

    std::vector<Token> m_tokens;
    std::vector<std::string> m_params;
    std::string_view m_src;
    std::size_t m_pos = 0;
    std::size_t m_open = 0;         // nesting levels open now
    std::size_t m_height = 0;       // height of the expression or query returned last
    std::size_t m_query_height = 0; // tallest expression or join of the query being read
};

// Every statement of a text, in order (none for blanks, comments and semicolons).
Result<std::vector<Stmt>> parse(std::string_view text);

// The one expression a text holds; nothing may follow it, not even ";".
Result<Expr> parse_expr(std::string_view text);

// An integer literal's text: decimal with an optional sign, or 0x hexadecimal (an
// optional "+" after the prefix) taken as a 64-bit two's-complement pattern. None when
// it is not such a literal or does not fit.
std::optional<std::int64_t> parse_int(std::string_view text);

// The SELECT text of a CREATE VIEW statement: what follows the first bare AS outside
// parentheses, white space trimmed; none when there is no such AS or nothing after it.
std::optional<std::string> view_select_text(std::string_view text);

} // namespace hv::sql
