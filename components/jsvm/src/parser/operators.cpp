// Operator expressions, loosest first: comma sequences, assignment (with arrows and
// yield), the conditional operator, binary and logical operators by precedence
// climbing, and the prefix and postfix operators.
#include "parser.hpp"

#include <array>

#include "hv/base/try.hpp"
#include "hv/jsvm/lexer.hpp"

namespace hv::jsvm::parser {

using namespace ast;

namespace {

constexpr const char* invalid_lhs = "Invalid left-hand side in assignment";


struct alignas(4) BinaryOperator {
    std::uint8_t prec;
    bool logical;
    std::uint8_t op;
};

// The assignment operator of each punctuator, read with one load.
struct alignas(4) AssignEntry {
    bool is_assign = false;
    AssignOp op;
};

constexpr auto assign_ops = [] {
    std::array<AssignEntry, 256> table {};
    auto set = [&](Punct p, AssignOp::Kind kind, std::uint8_t op) {
        table[static_cast<std::size_t>(p)] = AssignEntry { true, AssignOp { kind, op } };
    };
    auto compound = [&](Punct p, BinOp op) { set(p, AssignOp::Kind::Compound, static_cast<std::uint8_t>(op)); };
    auto logical = [&](Punct p, LogicalOp op) { set(p, AssignOp::Kind::LogicalCompound, static_cast<std::uint8_t>(op)); };
    set(Punct::Assign, AssignOp::Kind::Plain, 0);
    compound(Punct::AddAssign, BinOp::Add);
    compound(Punct::SubAssign, BinOp::Sub);
    compound(Punct::MulAssign, BinOp::Mul);
    compound(Punct::DivAssign, BinOp::Div);
    compound(Punct::ModAssign, BinOp::Mod);
    compound(Punct::BitAndAssign, BinOp::BitAnd);
    compound(Punct::BitOrAssign, BinOp::BitOr);
    compound(Punct::BitXorAssign, BinOp::BitXor);
    compound(Punct::ExpAssign, BinOp::Exp);
    compound(Punct::ShlAssign, BinOp::Shl);
    compound(Punct::ShrAssign, BinOp::Shr);
    compound(Punct::UShrAssign, BinOp::UShr);
    logical(Punct::AndAssign, LogicalOp::And);
    logical(Punct::OrAssign, LogicalOp::Or);
    logical(Punct::NullishAssign, LogicalOp::Nullish);
    return table;
}();

// The binary operator of each punctuator; precedence 0 for the others. A table read is
// one load: building the optional record field by field and reading it back whole
// stalled on every operand.
constexpr auto punct_operators = [] {
    std::array<BinaryOperator, 256> table {};
    auto bin = [&](Punct p, std::uint8_t prec, BinOp op) {
        table[static_cast<std::size_t>(p)] = BinaryOperator { prec, false, static_cast<std::uint8_t>(op) };
    };
    auto logical = [&](Punct p, std::uint8_t prec, LogicalOp op) {
        table[static_cast<std::size_t>(p)] = BinaryOperator { prec, true, static_cast<std::uint8_t>(op) };
    };
    logical(Punct::Nullish, 1, LogicalOp::Nullish);
    logical(Punct::OrOr, 2, LogicalOp::Or);
    logical(Punct::AndAnd, 3, LogicalOp::And);
    bin(Punct::Pipe, 4, BinOp::BitOr);
    bin(Punct::Caret, 5, BinOp::BitXor);
    bin(Punct::Amp, 6, BinOp::BitAnd);
    bin(Punct::Eq, 7, BinOp::Eq);
    bin(Punct::Ne, 7, BinOp::Ne);
    bin(Punct::StrictEq, 7, BinOp::StrictEq);
    bin(Punct::StrictNe, 7, BinOp::StrictNe);
    bin(Punct::Lt, 8, BinOp::Lt);
    bin(Punct::Gt, 8, BinOp::Gt);
    bin(Punct::Le, 8, BinOp::Le);
    bin(Punct::Ge, 8, BinOp::Ge);
    bin(Punct::Shl, 9, BinOp::Shl);
    bin(Punct::Shr, 9, BinOp::Shr);
    bin(Punct::UShr, 9, BinOp::UShr);
    bin(Punct::Plus, 10, BinOp::Add);
    bin(Punct::Minus, 10, BinOp::Sub);
    bin(Punct::Star, 11, BinOp::Mul);
    bin(Punct::Slash, 11, BinOp::Div);
    bin(Punct::Percent, 11, BinOp::Mod);
    bin(Punct::Exp, 12, BinOp::Exp);
    return table;
}();

// The binary operator a token stands for; precedence 0 when it is none.
[[gnu::always_inline]] inline BinaryOperator binary_operator(const Token& token, bool no_in)
{
    if (auto* punct = token.tok.as<Tok::Punct>())
        return punct_operators[static_cast<std::size_t>(punct->id)];
    if (auto* ident = token.tok.as<Tok::Ident>(); ident && ident->reserved) {
        if (is_word(ident->name.text(), "instanceof"))
            return BinaryOperator { 8, false, static_cast<std::uint8_t>(BinOp::InstanceOf) };
        if (is_word(ident->name.text(), "in") && !no_in)
            return BinaryOperator { 8, false, static_cast<std::uint8_t>(BinOp::In) };
    }
    return BinaryOperator { 0, false, 0 };
}

std::optional<UnaryOp> prefix_operator(const Token& token)
{
    if (auto* ident = token.tok.as<Tok::Ident>()) {
        if (!ident->reserved)
            return std::nullopt;
        std::string_view word = ident->name.text();
        if (is_word(word, "void"))
            return UnaryOp::Void;
        if (is_word(word, "typeof"))
            return UnaryOp::Typeof;
        if (is_word(word, "delete"))
            return UnaryOp::Delete;
        return std::nullopt;
    }
    auto* punct = token.tok.as<Tok::Punct>();
    if (!punct)
        return std::nullopt;
    switch (punct->id) {
    case Punct::Bang: return UnaryOp::Not;
    case Punct::Plus: return UnaryOp::Plus;
    case Punct::Minus: return UnaryOp::Neg;
    case Punct::Tilde: return UnaryOp::BitNot;
    default: return std::nullopt;
    }
}

// Whether a token begins a prefixed operand: a prefix operator, await (an operator or
// a name: prefixed decides) or ++ and --. One switch on the kind, since every operand
// asks.
bool begins_prefixed(const Token& token)
{
    switch (token.tok.kind()) {
    case TokKind::Ident: {
        const Tok::Ident& ident = *token.tok.as<Tok::Ident>();
        std::string_view word = ident.name.text();
        if (!ident.reserved)
            return is_word(word, "await");
        return is_word(word, "void") || is_word(word, "typeof") || is_word(word, "delete");
    }
    case TokKind::Punct:
        switch (token.tok.as<Tok::Punct>()->id) {
        case Punct::Bang:
        case Punct::Plus:
        case Punct::Minus:
        case Punct::Tilde:
        case Punct::Inc:
        case Punct::Dec: return true;
        default: return false;
        }
    default: return false;
    }
}

} // namespace

// The routines on the path of nested expressions keep their frames small: each holds
// its result in the caller's slot and hands every other case to a helper of its own.

PResult<Expr> Parser::expression(bool no_in)
{
    // 1. The first item.
    Pos start = pos();
    PResult<Expr> result = assign(no_in);

    // 2. A comma list becomes one sequence.
    if (result && is_punct(Punct::Comma))
        sequence(result, start, no_in);
    return result;
}

void Parser::sequence(PResult<Expr>& result, Pos start, bool no_in)
{
    std::vector<Expr> items;
    items.push_back(std::move(*result));
    while (eat(Punct::Comma)) {
        auto item = assign(no_in);
        if (!item) {
            result = std::unexpected(std::move(item).error());
            return;
        }
        items.push_back(std::move(*item));
    }
    result.emplace(ExprKind::Seq { std::move(items) }, start);
}

PResult<Expr> Parser::assign(bool no_in, bool in_literal)
{
    // 1. Arrow functions, found by looking ahead over the tokens, and 2. yield inside
    //    generators.
    if (ArrowHead head = arrow_ahead(); head != ArrowHead::None)
        return arrow(head == ArrowHead::Async, no_in);
    if (m_in_generator && is_kw("yield"))
        return yield_expr(no_in);
    return conditional_assignment(no_in, in_literal);
}

PResult<Expr> Parser::conditional_assignment(bool no_in, bool in_literal)
{
    // 3. The left side, then an assignment operator or the cover check. (One named
    //    result returned on every path, so it is built in the caller's slot.)
    std::size_t first = m_cursor;
    PResult<Expr> result = conditional(no_in);
    if (result)
        assignment(result, first, no_in, in_literal);
    return result;
}

void Parser::assignment(PResult<Expr>& result, std::size_t first, bool no_in, bool in_literal)
{
    auto fail = [&](ParseError error) { result = std::unexpected(std::move(error)); };
    Expr& left = *result;
    auto* punct = cur().tok.as<Tok::Punct>();
    AssignEntry entry = punct ? assign_ops[static_cast<std::size_t>(punct->id)] : AssignEntry {};
    AssignOp op = entry.op;

    // Without an operator, no shorthand initialiser may remain in a literal (inside a
    // literal, the enclosing assignment looks).
    if (!entry.is_assign) {
        if (in_literal)
            return;
        if (left.is<ExprKind::CoverInit>())
            return fail(err_pos(left.pos, "Invalid shorthand property initializer", 1));
        if (auto cover = check_no_cover(left))
            return fail(err_pos(*cover, "Invalid shorthand property initializer", 1));
        return;
    }

    // The target: any pattern for "=", a name or a member for the others.
    const Token& first_token = m_tokens[first];
    Pos op_pos = pos();
    // (Built where it is returned: a default Pattern would allocate an empty name.)
    PResult<Pattern> target = [&]() -> PResult<Pattern> {
        if (op.kind == AssignOp::Kind::Plain)
            return to_pattern(std::move(left), first);
        if (auto* ident = left.as<ExprKind::Ident>()) {
            if (m_strict && (is_word(ident->name.text(), "eval") || is_word(ident->name.text(), "arguments")))
                return std::unexpected(err_at(first_token, "Unexpected eval or arguments in strict mode"));
            return Pattern { Pattern::Ident { ident->name, op_pos } };
        }
        if (left.is<ExprKind::Member>() || left.is<ExprKind::SuperMember>())
            return Pattern { Pattern::Expr { std::move(left) } };
        return std::unexpected(span_err(first_token.pos, invalid_lhs));
    }();
    if (!target)
        return fail(std::move(target).error());

    // The value, right-associatively.
    advance();
    if (auto entered = enter(); !entered)
        return fail(std::move(entered).error());
    Level level(*this);
    auto value = assign(no_in);
    if (!value)
        return fail(std::move(value).error());
    result.emplace(ExprKind::Assign { box(std::move(*target)), box(std::move(*value)), op }, op_pos);
}

PResult<Expr> Parser::yield_expr(bool no_in)
{
    Pos at = pos();
    advance();
    HV_TRY(enter());
    Level level(*this);

    // No argument after a line break or before a closing token.
    if (cur().nl_before)
        return make_expr(ExprKind::Yield { nullptr, false }, at);
    if (eat(Punct::Star)) {
        HV_PARSE_BIND(arg, assign(no_in));
        return make_expr(ExprKind::Yield { box(std::move(*arg)), true }, at);
    }
    for (Punct closer : { Punct::RParen, Punct::Comma, Punct::Semicolon, Punct::RBracket, Punct::RBrace, Punct::Colon }) {
        if (is_punct(closer))
            return make_expr(ExprKind::Yield { nullptr, false }, at);
    }
    if (no_in && is_kw("in"))
        return make_expr(ExprKind::Yield { nullptr, false }, at);
    HV_PARSE_BIND(arg, assign(no_in));
    return make_expr(ExprKind::Yield { box(std::move(*arg)), false }, at);
}

PResult<Expr> Parser::conditional(bool no_in)
{
    // 1. The test.
    PResult<Expr> result = binary(0, no_in);
    if (result && is_punct(Punct::Question))
        conditional_branches(result, no_in);
    return result;
}

void Parser::conditional_branches(PResult<Expr>& result, bool no_in)
{
    auto fail = [&](ParseError error) { result = std::unexpected(std::move(error)); };

    // 2. The branches; "in" is always an operator in the first.
    advance();
    if (auto entered = enter(); !entered)
        return fail(std::move(entered).error());
    Level level(*this);
    auto cons = assign(false);
    if (!cons)
        return fail(std::move(cons).error());
    if (!eat(Punct::Colon))
        return fail(unexpected());
    auto alt = assign(no_in);
    if (!alt)
        return fail(std::move(alt).error());
    Pos at = result->pos;
    result.emplace(ExprKind::Conditional { box(std::move(*result)), box(std::move(*cons)), box(std::move(*alt)) }, at);
}

PResult<Expr> Parser::binary(std::uint8_t min_prec, bool no_in)
{
    // 1. #name in object, or 2. a unary operand; 3. then operators.
    PResult<Expr> result = cur().tok.is<Tok::PrivateName>() ? private_in(no_in) : unary();
    if (result && binary_operator(cur(), no_in).prec != 0)
        binary_operators(result, min_prec, no_in);
    return result;
}

PResult<Expr> Parser::private_in(bool no_in)
{
    if (!is_kw_at(1, "in") || no_in)
        return std::unexpected(unexpected());
    const Token& name = advance();
    advance();
    HV_PARSE_BIND(right, binary(9, false));
    return make_expr(ExprKind::PrivateIn { name.tok.as<Tok::PrivateName>()->name, box(std::move(*right)) }, name.pos);
}

void Parser::binary_operators(PResult<Expr>& result, std::uint8_t min_prec, bool no_in)
{
    // Operators of at least `min_prec`, left-associative but for "**".
    while (true) {
        BinaryOperator op = binary_operator(cur(), no_in);
        if (op.prec == 0 || op.prec < min_prec)
            return;
        Pos op_pos = advance().pos;
        PResult<Expr> right = [&]() -> PResult<Expr> {
            if (op.prec != 12)
                return binary(op.prec + 1, no_in);
            HV_TRY(enter());
            Level level(*this);
            return binary(12, no_in);
        }();
        if (!right) {
            result = std::unexpected(std::move(right).error());
            return;
        }
        Expr& left = *result;
        if (op.logical) {
            Pos at = left.pos;
            result.emplace(ExprKind::Logical { box(std::move(left)), box(std::move(*right)), static_cast<LogicalOp>(op.op) },
                           at);
        } else {
            result.emplace(ExprKind::Binary { box(std::move(left)), box(std::move(*right)), static_cast<BinOp>(op.op) },
                           op_pos);
        }
    }
}

bool Parser::is_update_target(const Expr& expr)
{
    if (expr.is<ExprKind::Ident>() || expr.is<ExprKind::SuperMember>())
        return true;
    auto* member = expr.as<ExprKind::Member>();
    return member && !member->optional;
}

PResult<Expr> Parser::unary()
{
    // Steps 2 to 4 begin with a prefix operator, await or ++/--; step 5 does not.
    const Token& first = cur();
    if (begins_prefixed(first))
        return prefixed();
    return postfix();
}

PResult<Expr> Parser::prefixed()
{
    // 1. The first token.
    const Token& first = cur();

    // 2. Prefix operators.
    if (auto op = prefix_operator(first)) {
        const Token& op_token = advance();
        HV_TRY(enter());
        Level level(*this);
        HV_PARSE_BIND(arg, unary());
        if (*op == UnaryOp::Delete && m_strict && arg->is<ExprKind::Ident>())
            return std::unexpected(err_at(op_token, "Delete of an unqualified identifier in strict mode."));
        if (is_punct(Punct::Exp))
            return std::unexpected(err_here(
                "Unary operator used immediately before exponentiation expression. Parenthesis must be used to "
                "disambiguate operator precedence"));
        return make_expr(ExprKind::Unary { *op, box(std::move(*arg)) }, op_token.pos);
    }

    // 3. await, where it is an operator.
    if (is_kw("await")) {
        if (m_in_function && !m_in_async)
            return postfix();
        if (!m_in_function && !m_module_await) {
            // At the top of a script the next token decides.
            const Token& next = peek_at(1);
            bool identifier = next.nl_before || next.tok.is<Tok::Eof>();
            if (auto punct = next.tok.punct()) {
                switch (*punct) {
                case Punct::OptChain:
                case Punct::Arrow:
                case Punct::RParen:
                case Punct::Comma:
                case Punct::Dot:
                case Punct::Colon:
                case Punct::Semicolon:
                case Punct::Assign:
                case Punct::RBracket:
                case Punct::RBrace:
                    identifier = true;
                    break;
                default:
                    break;
                }
            }
            if (identifier)
                return postfix();
            m_needs_module = true;
        }
        const Token& await_token = advance();
        HV_TRY(enter());
        Level level(*this);
        HV_PARSE_BIND(arg, unary());
        return make_expr(ExprKind::Await { box(std::move(*arg)) }, await_token.pos);
    }

    // 4. Prefix ++ and --.
    const Token& op_token = advance();
    bool increment = is_punct_tok(op_token, Punct::Inc);
    const Token& operand = cur();
    HV_TRY(enter());
    Level level(*this);
    HV_PARSE_BIND(arg, unary());
    if (!is_update_target(*arg))
        return std::unexpected(err_at(operand, "Invalid left-hand side expression in prefix operation"));
    return make_expr(ExprKind::Update { box(std::move(*arg)), increment, true }, op_token.pos);
}

PResult<Expr> Parser::postfix()
{
    // 5. A left-hand-side expression and postfix ++ or -- on the same line.
    const Token& first = cur();
    PResult<Expr> result = lhs_expression();
    if (result && (is_punct(Punct::Inc) || is_punct(Punct::Dec)) && !cur().nl_before)
        postfix_update(result, first);
    return result;
}

void Parser::postfix_update(PResult<Expr>& result, const Token& first)
{
    if (!is_update_target(*result)) {
        result = std::unexpected(err_at(first, "Invalid left-hand side expression in postfix operation"));
        return;
    }
    bool increment = is_punct(Punct::Inc);
    advance();
    Pos at = result->pos;
    result.emplace(ExprKind::Update { box(std::move(*result)), increment, false }, at);
}

} // namespace hv::jsvm::parser
