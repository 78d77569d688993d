// Primary expressions: literals, parameters, column references, calls, parentheses,
// row values, subqueries, EXISTS, CASE, CAST and RAISE. `primary` only dispatches; each
// form has its own small function, so that the frames on the nesting paths stay small.
#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql {

namespace {

// The error text in parameter() spells this bound out as ?32766, so the two must change together.
constexpr std::int64_t max_parameter = 32766;

} // namespace

Result<Expr> Parser::primary()
{
    const Token& t = peek();
    // A form without operands leaves the height at 0. The nesting forms read m_height after
    // parsing each operand and hand the tallest plus one to set_height().
    m_height = 0;
    if (auto* w = t.word()) {
        // A quoted word skips the keyword tests, so "null" in double quotes goes to name_primary()
        // and becomes a column.
        if (!w->quoted) {
            // 2. Keywords that start a primary of their own.
            if (t.is_keyword("NOT") && is_kw_at("EXISTS"))
                return not_exists();
            // TRUE or FALSE followed by "(" is not a literal: it drops down to name_primary() and
            // is parsed as a call.
            if (t.is_keyword("NULL") || ((t.is_keyword("TRUE") || t.is_keyword("FALSE")) && !is_op_at("("))
                || t.is_keyword("CURRENT_DATE") || t.is_keyword("CURRENT_TIME") || t.is_keyword("CURRENT_TIMESTAMP"))
                return keyword_literal();
            if (t.is_keyword("CASE"))
                return case_expr();
            if (t.is_keyword("CAST"))
                return cast();
            if (t.is_keyword("RAISE") && is_op_at("("))
                return raise();
            if (t.is_keyword("EXISTS"))
                return exists();
            // A reserved word is still accepted as a function name when "(" follows; anywhere else
            // it starts no expression.
            if (is_reserved(w->text) && !is_op_at("("))
                return std::unexpected(error_here());
        }
        return name_primary();
    }
    if (t.is_op("("))
        return parenthesised();
    return literal_primary();
}

// NULL, TRUE, FALSE, and CURRENT_DATE, CURRENT_TIME and CURRENT_TIMESTAMP as calls
// without arguments.
[[gnu::noinline]] Result<Expr> Parser::keyword_literal()
{
    Token t = next();
    if (t.is_keyword("NULL"))
        return Expr::Literal { Value() };
    if (t.is_keyword("TRUE"))
        return Expr::Literal { Value::integer(1) };
    if (t.is_keyword("FALSE"))
        return Expr::Literal { Value::integer(0) };
    return Expr::Function { ascii::to_lower(t.word()->text), {}, false, false, std::nullopt, false };
}

// Recurses into primary(), which finds EXISTS as the next token. If the query has height 3,
// exists() records 4 and the NOT above it 5.
[[gnu::noinline]] Result<Expr> Parser::not_exists()
{
    auto level = HV_TRY(enter());
    std::size_t offset = next().start;
    Expr operand = HV_TRY(primary());
    HV_TRY(set_height(m_height + 1, offset));
    return Expr::Unary { UnaryOp::Not, std::move(operand) };
}

[[gnu::noinline]] Result<Expr> Parser::cast()
{
    std::size_t offset = next().start;
    auto level = HV_TRY(open_paren());
    Expr operand = HV_TRY(expr());
    // Saved before the type name and the closing tokens are parsed, so that the cast's height
    // rests on its operand alone.
    std::size_t height = m_height;
    HV_TRY(expect_kw("AS"));
    std::string type = HV_TRY(type_name());
    HV_TRY(expect_op(")"));
    HV_TRY(set_height(height + 1, offset));
    return Expr::Cast { std::move(operand), std::move(type) };
}

[[gnu::noinline]] Result<Expr> Parser::raise()
{
    // Skips RAISE and "(". primary() has already tested both, and another caller would have to do
    // the same.
    next();
    next();
    Token kind_token = next();
    auto kind = keyword_value<RaiseKind>(kind_token, { { "IGNORE", RaiseKind::Ignore },
        { "ROLLBACK", RaiseKind::Rollback }, { "ABORT", RaiseKind::Abort }, { "FAIL", RaiseKind::Fail } });
    if (!kind) {
        // The message quotes the source text of the token, so the user sees it as typed.
        std::string text(m_src.substr(kind_token.start, kind_token.end - kind_token.start));
        return std::unexpected(SqlError::at(kind_token.start, "near \"" + text + "\": syntax error"));
    }
    std::optional<std::string> message;
    // IGNORE stands alone; the other three kinds need a comma and a message.
    if (*kind != RaiseKind::Ignore) {
        HV_TRY(expect_op(","));
        message = HV_TRY(any_name());
    }
    HV_TRY(expect_op(")"));
    return Expr::Raise { *kind, std::move(message) };
}

[[gnu::noinline]] Result<Expr> Parser::exists()
{
    std::size_t offset = next().start;
    auto level = HV_TRY(open_paren());
    Box<Select> q = HV_TRY(query());
    HV_TRY(expect_op(")"));
    // Relies on query() having left the height of the query in m_height.
    HV_TRY(set_height(m_height + 1, offset));
    return Expr::Exists { std::move(q) };
}

// 7. A call, or a column reference of one to three parts.
[[gnu::noinline]] Result<Expr> Parser::name_primary()
{
    // w refers into the current token, so its text and quoting are copied out before next() moves
    // on.
    const Tok::Word& w = *peek().word();
    bool quoted = w.quoted;
    std::string first = w.text;
    next();
    // A quoted name is not read as a call. It becomes a column and the "(" is left for the caller
    // to deal with.
    if (!quoted && is_op("("))
        return function_call(std::move(first));
    if (!eat_op("."))
        return Expr::Column { std::nullopt, std::move(first) };
    std::string second = HV_TRY(any_name());
    if (!eat_op("."))
        return Expr::Column { std::move(first), std::move(second) };
    std::string third = HV_TRY(any_name());
    // The first of three parts is parsed but not kept: main.t.x gives the same column node as t.x.
    return Expr::Column { std::move(second), std::move(third) };
}

// 3-6, 8, 10. Literals and parameters; any other token starts no primary.
[[gnu::noinline]] Result<Expr> Parser::literal_primary()
{
    const Token& t = peek();
    if (auto* s = std::get_if<Tok::Str>(&t.tok.value)) {
        // The value is built before next(), because s points into the token being left; the blob
        // branch does the same.
        Expr e = Expr::Literal { Value::text(s->text) };
        next();
        return e;
    }
    if (auto* b = std::get_if<Tok::Blob>(&t.tok.value)) {
        Expr e = Expr::Literal { Value::blob(b->bytes) };
        next();
        return e;
    }
    if (auto* integer = std::get_if<Tok::Integer>(&t.tok.value)) {
        std::string text = integer->text;
        next();
        // A number that does not fit an integer is refused if it is hexadecimal and otherwise
        // becomes a real: 9223372036854775808, one past the 64-bit maximum, is read as a real.
        if (auto v = parse_int(text))
            return Expr::Literal { Value::integer(*v) };
        if (text.size() >= 2 && (text[1] == 'x' || text[1] == 'X'))
            return std::unexpected(SqlError("hex literal too big: " + text));
        return Expr::Literal { Value::real(*decimal_to_double(text)) };
    }
    if (auto* real = std::get_if<Tok::Real>(&t.tok.value)) {
        double v = decimal_to_double(real->text).value_or(0.0);
        next();
        return Expr::Literal { Value::real(v) };
    }

    // 8. Parameters.
    if (auto* param = std::get_if<Tok::Param>(&t.tok.value)) {
        std::string text = param->text;
        next();
        return Expr::Param { HV_TRY(parameter(text)) };
    }
    return std::unexpected(error_here());
}

// 9. Parentheses: a subquery, a row value or a grouped expression.
[[gnu::noinline]] Result<Expr> Parser::parenthesised()
{
    // The "(" is only peeked at here, since both subquery() and the branch below consume it
    // through open_paren().
    std::size_t offset = peek().start;
    if (is_kw_at("SELECT") || is_kw_at("VALUES") || is_kw_at("WITH"))
        return subquery(offset);
    auto level = HV_TRY(open_paren());
    // Kept as a Result instead of being unwrapped: a failure skips the three tests below and is
    // returned as it is.
    Result<Expr> first = expr();
    if (first && is_op(","))
        return row(std::move(*first), offset);
    if (first && !is_op(")"))
        return std::unexpected(error_here());
    // Consumes the ")". A grouped expression gets no node of its own, so (a) returns a itself and
    // m_height stays as expr() left it.
    if (first)
        next();
    return first;
}

// The rest of a row value after its first expression.
[[gnu::noinline]] Result<Expr> Parser::row(Expr first, std::size_t offset)
{
    std::vector<Expr> items;
    // m_height still belongs to the first expression here, as the caller has only looked ahead
    // since. Items of heights 0, 2 and 1 make a row of height 3.
    std::size_t tallest = m_height;
    items.push_back(std::move(first));
    while (eat_op(",")) {
        items.push_back(HV_TRY(expr()));
        tallest = std::max(tallest, m_height);
    }
    HV_TRY(expect_op(")"));
    HV_TRY(set_height(tallest + 1, offset));
    return Expr::Row { std::move(items) };
}

[[gnu::noinline]] Result<Expr> Parser::subquery(std::size_t offset)
{
    // The current token must still be the "(" whose position the caller passed as offset.
    auto level = HV_TRY(open_paren());
    Box<Select> q = HV_TRY(query());
    HV_TRY(expect_op(")"));
    HV_TRY(set_height(m_height + 1, offset));
    return Expr::Subquery { std::move(q) };
}

// Numbers a parameter: "?" takes the next number, "?N" its own, a named one the number
// of its first use.
Result<std::string> Parser::parameter(const std::string& text)
{
    std::size_t n = 0;
    if (text == "?") {
        // m_params has one slot per number up to the highest in use, so its size is that number.
        // After ?5 a plain "?" is number 6.
        n = m_params.size() + 1;
    } else if (text[0] == '?') {
        auto value = parse_int(text.substr(1));
        if (!value || *value < 1 || *value > max_parameter)
            return std::unexpected(SqlError("variable number must be between ?1 and ?32766"));
        n = static_cast<std::size_t>(*value);
    } else {
        auto found = std::find(m_params.begin(), m_params.end(), text);
        // For an unknown name found is end(), which makes n the size plus one, the next new
        // number. With :a as 1 and ?7 used, :a gives 1 again and :b gives 8.
        n = static_cast<std::size_t>(found - m_params.begin()) + 1;
    }
    // Jumping ahead with ?N leaves empty slots for the numbers between, which keeps later
    // numbering past them.
    if (m_params.size() < n)
        m_params.resize(n);
    // Only named parameters fill their slot. Those written with "?" leave it empty, so the search
    // above cannot match them.
    if (text[0] != '?' && m_params[n - 1].empty())
        m_params[n - 1] = text;
    // Every spelling ends up as "?N", so two uses of one name yield the same text.
    return "?" + std::to_string(n);
}

// Each expr() call overwrites m_height, so tallest is brought up to date after every operand,
// condition, result and ELSE; the node is one higher than the tallest of them.
Result<Expr> Parser::case_expr()
{
    std::size_t offset = peek().start;
    if (!is_kw("CASE"))
        return std::unexpected(error_here());
    auto level = HV_TRY(enter());
    next();

    std::size_t tallest = 0;
    std::optional<Box<Expr>> operand;
    // With WHEN directly after CASE there is no operand, and it stays unset.
    if (!is_kw("WHEN")) {
        operand.emplace(HV_TRY(expr()));
        tallest = m_height;
    }
    std::vector<std::pair<Expr, Expr>> whens;
    while (eat_kw("WHEN")) {
        Expr condition = HV_TRY(expr());
        tallest = std::max(tallest, m_height);
        HV_TRY(expect_kw("THEN"));
        Expr result = HV_TRY(expr());
        tallest = std::max(tallest, m_height);
        whens.emplace_back(std::move(condition), std::move(result));
    }
    // At least one WHEN is required, so "CASE x END" is an error.
    if (whens.empty())
        return std::unexpected(error_here());
    std::optional<Box<Expr>> else_expr;
    if (eat_kw("ELSE")) {
        else_expr.emplace(HV_TRY(expr()));
        tallest = std::max(tallest, m_height);
    }
    HV_TRY(expect_kw("END"));
    HV_TRY(set_height(tallest + 1, offset));
    return Expr::Case { std::move(operand), std::move(whens), std::move(else_expr) };
}

// Expects the name to be consumed and "(" to be the current token; errors about height point at
// that parenthesis.
Result<Expr> Parser::function_call(std::string name)
{
    std::size_t offset = peek().start;
    auto level = HV_TRY(open_paren());

    // 2. Arguments: *, none, or [DISTINCT | ALL] expressions.
    Expr::Function call { ascii::to_lower(name), {}, false, false, std::nullopt, false };
    std::size_t tallest = 0;
    if (eat_op("*")) {
        call.star = true;
    } else if (!is_op(")")) {
        call.distinct = eat_kw("DISTINCT");
        // ALL is what happens anyway, so the word is consumed and leaves no mark on the call.
        if (!call.distinct)
            eat_kw("ALL");
        do {
            call.args.push_back(HV_TRY(expr()));
            tallest = std::max(tallest, m_height);
        } while (eat_op(","));
        // Tested before the closing parenthesis is demanded, so that the user gets this message
        // and not a plain syntax error.
        if (eat_kw("ORDER"))
            return std::unexpected(SqlError("ORDER BY inside an aggregate is not supported"));
    }
    HV_TRY(expect_op(")"));

    // 4. FILTER (WHERE condition).
    if (eat_kw("FILTER")) {
        auto filter_level = HV_TRY(open_paren());
        HV_TRY(expect_kw("WHERE"));
        call.filter.emplace(HV_TRY(expr()));
        tallest = std::max(tallest, m_height);
        HV_TRY(expect_op(")"));
    }

    // 5. OVER: the window is skipped and only marked.
    if (eat_kw("OVER")) {
        call.over = true;
        if (eat_op("(")) {
            // Counts parentheses to find the matching one: in OVER (ORDER BY f(a)) the depth goes
            // 1, 2, 1, 0. Nothing in the window adds to the height.
            std::size_t depth = 1;
            while (depth > 0 && !at_eof()) {
                Token t = next();
                if (t.is_op("("))
                    ++depth;
                else if (t.is_op(")"))
                    --depth;
            }
        } else {
            // Qualified because the parameter called name hides the member function.
            HV_TRY(Parser::name());
        }
    }
    HV_TRY(set_height(tallest + 1, offset));
    return call;
}

} // namespace hv::sql
