// The expression ladder: ten precedence levels from OR down to the prefix operators
// and COLLATE, read by precedence climbing so that a chain of any length is a loop and
// only parentheses and prefix operators nest the parser's own calls.
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql {

namespace {

struct Infix {
    int level;
    BinaryOp op;
};

// The plain binary operator at a token, with its level.
std::optional<Infix> plain_infix(const Token& t)
{
    if (auto* op = std::get_if<Tok::Op>(&t.tok.value)) {
        std::string_view s = op->text;
        if (s == "||") return Infix { 8, BinaryOp::Concat };
        if (s == "*") return Infix { 7, BinaryOp::Mul };
        if (s == "/") return Infix { 7, BinaryOp::Div };
        if (s == "%") return Infix { 7, BinaryOp::Rem };
        if (s == "+") return Infix { 6, BinaryOp::Add };
        if (s == "-") return Infix { 6, BinaryOp::Sub };
        if (s == "&") return Infix { 5, BinaryOp::BitAnd };
        if (s == "|") return Infix { 5, BinaryOp::BitOr };
        if (s == "<<") return Infix { 5, BinaryOp::ShiftLeft };
        if (s == ">>") return Infix { 5, BinaryOp::ShiftRight };
        if (s == "<") return Infix { 4, BinaryOp::Lt };
        if (s == "<=") return Infix { 4, BinaryOp::Le };
        if (s == ">") return Infix { 4, BinaryOp::Gt };
        if (s == ">=") return Infix { 4, BinaryOp::Ge };
        if (s == "=" || s == "==") return Infix { 3, BinaryOp::Eq };
        if (s == "!=" || s == "<>") return Infix { 3, BinaryOp::NotEq };
        return std::nullopt;
    }
    if (t.is_keyword("AND"))
        return Infix { 1, BinaryOp::And };
    if (t.is_keyword("OR"))
        return Infix { 0, BinaryOp::Or };
    return std::nullopt;
}

Expr null_literal() { return Expr::Literal { Value() }; }

} // namespace

Result<Expr> Parser::expr()
{
    Result<Expr> e = binary(OrLevel);
    m_query_height = std::max(m_query_height, m_height);
    return e;
}

Result<Expr> Parser::and_expr() { return binary(AndLevel); }
Result<Expr> Parser::not_expr() { return binary(NotLevel); }
Result<Expr> Parser::equality() { return binary(EqualityLevel); }
Result<Expr> Parser::comparison() { return binary(ComparisonLevel); }
Result<Expr> Parser::bitwise() { return binary(BitwiseLevel); }
Result<Expr> Parser::additive() { return binary(AdditiveLevel); }
Result<Expr> Parser::multiplicative() { return binary(MultiplicativeLevel); }
Result<Expr> Parser::concat() { return binary(ConcatLevel); }

// Reads an operand at `min_level` and every operator of that level or tighter after
// it, building left-deep chains. The work of each operator is done by infix(), so
// that this frame, which every nesting passes through, stays small.
Result<Expr> Parser::binary(int min_level)
{
    // The operand: a prefix NOT where the NOT level is open, else a unary expression.
    Result<Expr> left = (min_level <= NotLevel && is_kw("NOT")) ? not_prefix() : unary();
    if (!left)
        return left;
    std::size_t height = m_height;
    for (;;) {
        auto step = infix(*left, height, min_level);
        if (!step)
            return std::unexpected(std::move(step.error()));
        if (!*step)
            break;
    }
    m_height = height;
    return left;
}

[[gnu::noinline]] Result<Expr> Parser::not_prefix()
{
    auto level = HV_TRY(enter());
    std::size_t offset = next().start;
    Expr operand = HV_TRY(binary(NotLevel));
    HV_TRY(set_height(m_height + 1, offset));
    return Expr::Unary { UnaryOp::Not, std::move(operand) };
}

// One operator of `min_level` or tighter after `left`, folded into it; false when the
// current token is no such operator.
[[gnu::noinline]] Result<bool> Parser::infix(Expr& left, std::size_t& height, int min_level)
{
    const Token& t = peek();
    if (min_level <= ConcatLevel && (t.is_op("->") || t.is_op("->>")))
        return std::unexpected(SqlError("JSON operators are not supported"));
    if (auto op = plain_infix(t)) {
        if (op->level < min_level)
            return false;
        std::size_t offset = next().start;
        Expr right = HV_TRY(binary(op->level + 1));
        HV_TRY(set_height(std::max(height, m_height) + 1, offset));
        height = m_height;
        left = Expr::Binary { op->op, std::move(left), std::move(right) };
        return true;
    }
    if (min_level > EqualityLevel)
        return false;
    // IS, ISNULL, NOTNULL, NOT NULL, [NOT] IN, LIKE, GLOB, BETWEEN, MATCH, REGEXP.
    bool special = t.is_keyword("IS") || t.is_keyword("ISNULL") || t.is_keyword("NOTNULL") || t.is_keyword("IN")
        || t.is_keyword("LIKE") || t.is_keyword("GLOB") || t.is_keyword("BETWEEN") || t.is_keyword("MATCH")
        || t.is_keyword("REGEXP");
    if (!special && t.is_keyword("NOT")) {
        for (std::string_view word : { "NULL", "IN", "LIKE", "GLOB", "BETWEEN", "MATCH", "REGEXP" })
            special = special || is_kw_at(word);
    }
    if (!special)
        return false;
    left = HV_TRY(equality_form(std::move(left), height));
    height = m_height;
    return true;
}

// One of the keyword forms of the equality level after `left`.
[[gnu::noinline]] Result<Expr> Parser::equality_form(Expr left, std::size_t left_height)
{
    std::size_t offset = peek().start;
    auto done = [&](Expr e, std::size_t child_height) -> Result<Expr> {
        HV_TRY(set_height(std::max(left_height, child_height) + 1, offset));
        return e;
    };

    // IS [NOT] [DISTINCT FROM]
    if (eat_kw("IS")) {
        bool negated = eat_kw("NOT");
        if (eat_kw("DISTINCT")) {
            HV_TRY(expect_kw("FROM"));
            negated = !negated;
        }
        Expr right = HV_TRY(comparison());
        return done(Expr::Is { std::move(left), std::move(right), negated }, m_height);
    }
    if (eat_kw("ISNULL"))
        return done(Expr::Is { std::move(left), null_literal(), false }, 0);
    if (eat_kw("NOTNULL"))
        return done(Expr::Is { std::move(left), null_literal(), true }, 0);
    if (is_kw("NOT") && is_kw_at("NULL")) {
        next();
        next();
        return done(Expr::Is { std::move(left), null_literal(), true }, 0);
    }

    bool negated = false;
    if (is_kw("NOT")) {
        next();
        negated = true;
    }

    if (eat_kw("IN"))
        return in_form(std::move(left), left_height, negated, offset);

    if (is_kw("LIKE") || is_kw("GLOB")) {
        bool glob = is_kw("GLOB");
        next();
        Expr pattern = HV_TRY(comparison());
        std::size_t tallest = m_height;
        std::optional<Box<Expr>> escape;
        if (eat_kw("ESCAPE")) {
            escape.emplace(HV_TRY(comparison()));
            tallest = std::max(tallest, m_height);
        }
        return done(Expr::Like { std::move(left), std::move(pattern), std::move(escape), glob, negated }, tallest);
    }

    if (eat_kw("BETWEEN")) {
        Expr low = HV_TRY(comparison());
        std::size_t tallest = m_height;
        HV_TRY(expect_kw("AND"));
        Expr high = HV_TRY(comparison());
        tallest = std::max(tallest, m_height);
        return done(Expr::Between { std::move(left), std::move(low), std::move(high), negated }, tallest);
    }

    // MATCH and REGEXP are refused.
    std::string word = *peek().keyword();
    return std::unexpected(SqlError("no such function: " + word));
}

// [NOT] IN (query), IN (list) or IN table, after the IN.
[[gnu::noinline]] Result<Expr> Parser::in_form(Expr left, std::size_t left_height, bool negated, std::size_t offset)
{
    auto done = [&](Expr e, std::size_t child_height) -> Result<Expr> {
        HV_TRY(set_height(std::max(left_height, child_height) + 1, offset));
        return e;
    };
    if (!is_op("(")) {
        std::string table = HV_TRY(qualified_name());
        return done(Expr::InTable { std::move(left), std::move(table), negated }, 0);
    }
    auto level = HV_TRY(open_paren());
    if (is_kw("SELECT") || is_kw("VALUES") || is_kw("WITH")) {
        Box<Select> q = HV_TRY(query());
        std::size_t query_height = m_height;
        HV_TRY(expect_op(")"));
        return done(Expr::InSelect { std::move(left), std::move(q), negated }, query_height);
    }
    std::vector<Expr> list;
    std::size_t tallest = 0;
    if (!is_op(")")) {
        do {
            list.push_back(HV_TRY(expr()));
            tallest = std::max(tallest, m_height);
        } while (eat_op(","));
    }
    HV_TRY(expect_op(")"));
    return done(Expr::InList { std::move(left), std::move(list), negated }, tallest);
}

Result<Expr> Parser::unary()
{
    const Token& t = peek();
    if (t.is_op("-") || t.is_op("+") || t.is_op("~"))
        return prefix();
    Result<Expr> e = primary();
    if (e && is_kw("COLLATE"))
        return collate(std::move(*e));
    return e;
}

// 1-3. Prefix minus (folded into a number literal), plus and bitwise not.
[[gnu::noinline]] Result<Expr> Parser::prefix()
{
    const Token& t = peek();
    auto level = HV_TRY(enter());
    std::size_t offset = t.start;
    if (t.is_op("-")) {
        next();
        if (auto* integer = std::get_if<Tok::Integer>(&peek().tok.value);
            integer && integer->text == "9223372036854775808") {
            next();
            m_height = 0;
            return Expr::Literal { Value::integer(std::numeric_limits<std::int64_t>::min()) };
        }
        Expr operand = HV_TRY(unary());
        if (auto* literal = operand.as<Expr::Literal>()) {
            if (auto* i = literal->value.if_integer()) {
                // The negation of the smallest integer is only representable as a real.
                if (*i == std::numeric_limits<std::int64_t>::min())
                    return Expr::Literal { Value::real(9223372036854775808.0) };
                return Expr::Literal { Value::integer(-*i) };
            }
            if (auto* r = literal->value.if_real())
                return Expr::Literal { Value::real(-*r) };
        }
        HV_TRY(set_height(m_height + 1, offset));
        return Expr::Unary { UnaryOp::Neg, std::move(operand) };
    }
    UnaryOp op = t.is_op("+") ? UnaryOp::Pos : UnaryOp::BitNot;
    next();
    Expr operand = HV_TRY(unary());
    HV_TRY(set_height(m_height + 1, offset));
    return Expr::Unary { op, std::move(operand) };
}

// 4. COLLATE suffixes, applied left to right.
[[gnu::noinline]] Result<Expr> Parser::collate(Expr e)
{
    while (is_kw("COLLATE")) {
        std::size_t offset = next().start;
        std::string collation = HV_TRY(any_name());
        HV_TRY(set_height(m_height + 1, offset));
        e = Expr::Collate { std::move(e), std::move(collation) };
    }
    return e;
}

} // namespace hv::sql
