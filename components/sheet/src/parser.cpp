// The grammar of formulas: recursive descent with precedence climbing for the binary
// operators, over the tokens of the whole text. Each step knows the level of the node
// it builds (the root is level 1) and the height of what it returns, so a tree that
// would pass max_depth is refused when the parser first reaches that depth, before
// the recursion can go further.
#include "hv/sheet/parser.hpp"

#include <algorithm>

#include "tokenizer.hpp"

namespace hv::sheet::parser {

namespace {

constexpr std::string_view too_deep = "the formula is nested too deeply";

// Operator tokens with no binary meaning, such as a comma, a percent sign or a closing
// parenthesis, give nullopt, which ends the loop in binary and leaves the token for the caller.
std::optional<BinOp> binary_op(Op op)
{
    switch (op) {
    case Op::Plus: return BinOp::Add;
    case Op::Minus: return BinOp::Sub;
    case Op::Star: return BinOp::Mul;
    case Op::Slash: return BinOp::Div;
    case Op::Caret: return BinOp::Pow;
    case Op::Amp: return BinOp::Concat;
    case Op::Eq: return BinOp::Eq;
    case Op::Ne: return BinOp::Ne;
    case Op::Lt: return BinOp::Lt;
    case Op::Le: return BinOp::Le;
    case Op::Gt: return BinOp::Gt;
    case Op::Ge: return BinOp::Ge;
    default: return std::nullopt;
    }
}

// One pass over the tokens with a single position, m_pos, that moves forward and does not go back.
// Operands and function names are moved out of m_tokens as their tokens are consumed, so a Parser
// can run just once.
class Parser {
public:
    explicit Parser(Tokens tokens) : m_tokens(std::move(tokens)) { }

    std::expected<Formula, std::string> run()
    {
        auto root = expression(1);
        if (!root)
            return std::unexpected(std::move(root.error()));
        // A complete expression may still leave tokens behind, as in "1)", where the loop in
        // binary stops at the parenthesis.
        if (current().kind != Tok::Kind::End)
            return std::unexpected("there is a problem with this formula");
        return Formula { std::move(root->expr) };
    }

private:
    // A subtree and its height (a leaf is 1).
    struct Built {
        Expr expr;
        std::size_t height = 1;
    };
    using Step = std::expected<Built, std::string>;

    // The deepest node of a subtree sits at level + height - 1: a subtree of height 2 placed at
    // level 3 reaches level 4.
    static bool fits(std::size_t level, std::size_t height) { return level + height - 1 <= max_depth; }

    const Tok& current() const { return m_tokens.toks[m_pos]; }
    Tok next()
    {
        Tok tok = current();
        // The End token is not stepped over, here or in eat, so current stays valid after the
        // input runs out and can be asked again.
        if (tok.kind != Tok::Kind::End)
            ++m_pos;
        return tok;
    }
    bool at(Op op) const { return current().kind == Tok::Kind::Op && current().op == op; }
    bool eat(Op op)
    {
        if (!at(op))
            return false;
        ++m_pos;
        return true;
    }

    Step expression(std::size_t level) { return binary(0, level); }

    // Parses operators of at least min_precedence. The right operand must bind tighter than the
    // operator before it, which makes operators of equal precedence group to the left: "1-2-3"
    // becomes (1-2)-3, and "2^3^2" becomes (2^3)^2.
    Step binary(int min_precedence, std::size_t level)
    {
        auto left = unary(level);
        if (!left)
            return left;
        while (current().kind == Tok::Kind::Op) {
            auto op = binary_op(current().op);
            if (!op || binop_precedence(*op) < min_precedence)
                break;
            ++m_pos;
            auto right = binary(binop_precedence(*op) + 1, level + 1);
            if (!right)
                return right;
            // Wrapping pushes the finished left side one level down without any recursion, so the
            // level checks in unary do not notice it. A chain such as "1+1+1" has height 3, and a
            // long one is stopped by this test.
            std::size_t height = std::max(left->height, right->height) + 1;
            if (!fits(level, height))
                return std::unexpected(std::string(too_deep));
            left->expr = Expr::Binary { *op, std::move(left->expr), std::move(right->expr) };
            left->height = height;
        }
        return left;
    }

    // Signs are taken here, below binary, so they bind tighter than any binary operator: "-2^2" is
    // the power of Neg 2. A percent sign binds tighter still, so "-5%" is Neg of Percent of 5.
    Step unary(std::size_t level)
    {
        // Checked before descending, so a long run of signs ends in an error and not in unbounded
        // recursion.
        if (level > max_depth)
            return std::unexpected(std::string(too_deep));
        bool negate = eat(Op::Minus);
        if (negate || eat(Op::Plus)) {
            auto child = unary(level + 1);
            if (!child)
                return child;
            Expr node = negate ? Expr(Expr::Neg { std::move(child->expr) }) : Expr(Expr::Plus { std::move(child->expr) });
            return Built { std::move(node), child->height + 1 };
        }
        auto operand = primary(level);
        if (!operand)
            return operand;
        // Repeated percent signs nest in a loop, each adding a level above the operand, so the
        // height needs testing each time round.
        while (eat(Op::Percent)) {
            if (!fits(level, operand->height + 1))
                return std::unexpected(std::string(too_deep));
            operand->expr = Expr::Percent { std::move(operand->expr) };
            ++operand->height;
        }
        return operand;
    }

    Step primary(std::size_t level)
    {
        if (level > max_depth)
            return std::unexpected(std::string(too_deep));
        Tok tok = next();
        switch (tok.kind) {
        case Tok::Kind::Operand: return Built { std::move(m_tokens.operands[tok.index]), 1 };
        case Tok::Kind::Func: return call(std::move(m_tokens.names[tok.index]), level);
        case Tok::Kind::End: return std::unexpected("the formula ends too soon");
        case Tok::Kind::Op: break;
        }
        if (tok.op == Op::LParen) {
            // Parentheses become a node of their own and cost a level. The printer relies on that
            // node to restore the grouping.
            auto inner = expression(level + 1);
            if (!inner)
                return inner;
            if (!eat(Op::RParen))
                return std::unexpected("missing )");
            return Built { Expr::Paren { std::move(inner->expr) }, inner->height + 1 };
        }
        if (tok.op == Op::LBrace)
            return array(level);
        return std::unexpected("unexpected " + std::string(op_text(tok.op)));
    }

    // A function call; the tokenizer made the name a function only before "(".
    Step call(std::string name, std::size_t level)
    {
        // Steps over the opening parenthesis.
        next();
        Expr::Call call { std::move(name), {} };
        std::size_t height = 1;
        // Adds an empty argument. It is a leaf one level below the call, and since no expression
        // is parsed for it, the depth has to be tested here.
        auto missing = [&]() -> bool {
            if (!fits(level, 2))
                return false;
            call.args.push_back(Expr::Missing {});
            height = std::max<std::size_t>(height, 2);
            return true;
        };
        // "F()" has no arguments at all, while commas create empty ones: "F(1,,)" gives 1,
        // Missing, Missing, the last of them added by the test after the comma.
        if (!at(Op::RParen)) {
            while (true) {
                if (at(Op::Comma) || at(Op::RParen)) {
                    if (!missing())
                        return std::unexpected(std::string(too_deep));
                } else {
                    auto arg = expression(level + 1);
                    if (!arg)
                        return arg;
                    height = std::max(height, arg->height + 1);
                    call.args.push_back(std::move(arg->expr));
                }
                if (!eat(Op::Comma))
                    break;
                if (at(Op::RParen)) {
                    if (!missing())
                        return std::unexpected(std::string(too_deep));
                    break;
                }
            }
        }
        if (!eat(Op::RParen))
            return std::unexpected("missing ) after arguments to " + call.name);
        return Built { std::move(call), height };
    }

    // An array constant of literals, "," between elements and ";" between rows.
    Step array(std::size_t level)
    {
        // Elements are leaves one level below the array, so its height is 2 whatever its size, and
        // one test up front is enough.
        if (!fits(level, 2))
            return std::unexpected(std::string(too_deep));
        std::vector<std::vector<Expr>> rows(1);
        while (true) {
            // A minus is folded into the number, so "{-1}" holds the Number -1 and no Neg node. It
            // is refused before text, booleans and errors, and a plus sign is refused everywhere
            // in an array.
            bool negate = eat(Op::Minus);
            Tok tok = next();
            const Expr* literal = tok.kind == Tok::Kind::Operand ? &m_tokens.operands[tok.index] : nullptr;
            bool number = literal && literal->as<Expr::Number>();
            bool other = literal && (literal->as<Expr::Text>() || literal->as<Expr::Bool>() || literal->as<Expr::Error>());
            if (!(number || (!negate && other)))
                return std::unexpected("array constants hold numbers, text, booleans or errors");
            // The operand is moved out after its kind has been checked, because literal points
            // into the same table.
            Expr element = std::move(m_tokens.operands[tok.index]);
            if (negate)
                element.as<Expr::Number>()->value = -element.as<Expr::Number>()->value;
            rows.back().push_back(std::move(element));

            if (eat(Op::Comma))
                continue;
            if (eat(Op::Semicolon)) {
                rows.emplace_back();
                continue;
            }
            if (eat(Op::RBrace))
                break;
            return std::unexpected("malformed array constant");
        }
        for (auto& row : rows) {
            // Rows are compared with the first: "{1,2;3}" has lengths 2 and 1 and is an error.
            if (row.size() != rows.front().size())
                return std::unexpected("array constant rows differ in length");
        }
        return Built { Expr::Array { std::move(rows) }, 2 };
    }

    Tokens m_tokens;
    std::size_t m_pos = 0;
};

} // namespace

std::expected<Formula, std::string> parse(std::string_view text)
{
    // One leading "=" is optional, so the text of a cell and a bare expression parse alike.
    if (!text.empty() && text[0] == '=')
        text.remove_prefix(1);
    auto tokens = tokenize(text);
    if (!tokens)
        return std::unexpected(std::move(tokens.error()));
    return Parser(std::move(*tokens)).run();
}

} // namespace hv::sheet::parser
