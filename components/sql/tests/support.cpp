/*
 * Turns syntax trees into short text that tests can compare, and wraps the parser for tests that
 * want one statement or a known failure. The three show overloads call one another: an expression
 * reaches a Select through its subqueries, a Select reaches its FROM item, and a join gets back to
 * expressions through ON. Each call builds its own string, so no state is shared. The text is
 * abridged on purpose-built lines: of a Select it gives the presence of WITH, the result columns,
 * FROM, WHERE and the compounds, so trees that differ elsewhere print alike.
 */
#include "support.hpp"

#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"

namespace sqltest {

using namespace hv::sql;

namespace {

// The enumerator's value is the index, so the table must keep the order of BinaryOp: value 8 gives
// "Add". An operator put in the middle of the enum shifts the later names, and one added at its
// end reads past the table until a name is added here.
const char* binary_name(BinaryOp op)
{
    static const char* names[] = { "Or", "And", "Eq", "NotEq", "Lt", "Le", "Gt", "Ge", "Add", "Sub", "Mul", "Div",
        "Rem", "Concat", "BitAnd", "BitOr", "ShiftLeft", "ShiftRight" };
    return names[static_cast<int>(op)];
}

// The separator depends on whether anything has been written yet, so an empty vector gives an
// empty string and two columns give "a, b".
std::string list(const std::vector<Expr>& items)
{
    std::string out;
    for (const Expr& e : items)
        out += (out.empty() ? "" : ", ") + show(e);
    return out;
}

// neg(true, "Like") gives "NotLike"; the prefix lets a negated test print as one node rather than
// as a Not(...) around it, which is a different tree.
std::string neg(bool negated, const char* name) { return std::string(negated ? "Not" : "") + name; }

} // namespace

// Picks the branch by node type at compile time and recurses through the children, so nesting in
// the text mirrors nesting in the tree. Precedence therefore shows without extra parentheses.
std::string show(const Expr& e)
{
    return std::visit(
        [](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            // Quoting keeps a text literal 'a' distinct from a column a.
            if constexpr (std::is_same_v<T, Expr::Literal>) {
                return n.value.quoted();
            } else if constexpr (std::is_same_v<T, Expr::Column>) {
                return n.table ? *n.table + "." + n.name : n.name;
            } else if constexpr (std::is_same_v<T, Expr::Param>) {
                return n.text;
            } else if constexpr (std::is_same_v<T, Expr::Unary>) {
                // Indexed by the enumerator's value, so the order must follow the unary operator
                // enum.
                static const char* names[] = { "Neg", "Pos", "Not", "BitNot" };
                return std::string(names[static_cast<int>(n.op)]) + "(" + show(*n.expr) + ")";
            } else if constexpr (std::is_same_v<T, Expr::Binary>) {
                return std::string(binary_name(n.op)) + "(" + show(*n.left) + ", " + show(*n.right) + ")";
            } else if constexpr (std::is_same_v<T, Expr::Is>) {
                return std::string(n.negated ? "IsNot" : "Is") + "(" + show(*n.left) + ", " + show(*n.right) + ")";
            } else if constexpr (std::is_same_v<T, Expr::Like>) {
                // The optional ESCAPE operand becomes a third argument; the double dereference
                // goes first through the optional, then through the pointer it holds.
                return neg(n.negated, n.glob ? "Glob" : "Like") + "(" + show(*n.expr) + ", " + show(*n.pattern)
                    + (n.escape ? ", " + show(**n.escape) : "") + ")";
            } else if constexpr (std::is_same_v<T, Expr::Between>) {
                return neg(n.negated, "Between") + "(" + show(*n.expr) + ", " + show(*n.low) + ", " + show(*n.high) + ")";
            } else if constexpr (std::is_same_v<T, Expr::InList>) {
                // The brackets part the tested expression from the items, so an empty list still
                // shows, as InList(a, []).
                return neg(n.negated, "InList") + "(" + show(*n.expr) + ", [" + list(n.list) + "])";
            } else if constexpr (std::is_same_v<T, Expr::InSelect>) {
                return neg(n.negated, "InSelect") + "(" + show(*n.expr) + ", " + show(*n.select) + ")";
            } else if constexpr (std::is_same_v<T, Expr::InTable>) {
                return neg(n.negated, "InTable") + "(" + show(*n.expr) + ", " + n.table + ")";
            } else if constexpr (std::is_same_v<T, Expr::Exists>) {
                return "Exists(" + show(*n.select) + ")";
            } else if constexpr (std::is_same_v<T, Expr::Subquery>) {
                return "Subquery(" + show(*n.select) + ")";
            } else if constexpr (std::is_same_v<T, Expr::Case>) {
                // Gives "Case(x; a -> b; else c)". Each arm ends in "; ", so without an ELSE the
                // text ends in "; )".
                std::string out = "Case(";
                if (n.operand)
                    out += show(**n.operand) + "; ";
                for (const auto& [c, r] : n.whens)
                    out += show(c) + " -> " + show(r) + "; ";
                if (n.else_expr)
                    out += "else " + show(**n.else_expr);
                return out + ")";
            } else if constexpr (std::is_same_v<T, Expr::Cast>) {
                return "Cast(" + show(*n.expr) + " AS " + n.type_name + ")";
            } else if constexpr (std::is_same_v<T, Expr::Collate>) {
                return "Collate(" + show(*n.expr) + ", " + n.collation + ")";
            } else if constexpr (std::is_same_v<T, Expr::Function>) {
                // A star replaces the argument list, which keeps count(*) apart from count().
                std::string out = n.name + "(" + (n.distinct ? "DISTINCT " : "") + (n.star ? "*" : list(n.args)) + ")";
                if (n.filter)
                    out += " FILTER " + show(**n.filter);
                // Only the presence of a window is shown, not its definition.
                if (n.over)
                    out += " OVER";
                return out;
            } else if constexpr (std::is_same_v<T, Expr::Row>) {
                return "Row(" + list(n.items) + ")";
            } else if constexpr (std::is_same_v<T, Expr::Raise>) {
                static const char* kinds[] = { "IGNORE", "ROLLBACK", "ABORT", "FAIL" };
                return std::string("Raise(") + kinds[static_cast<int>(n.kind)] + (n.message ? ", " + *n.message : "") + ")";
            } else {
                // The last branch takes whatever type is left, so a new node type without a
                // quotable value fails to compile here instead of printing wrongly.
                return "Bound(" + n.value.quoted() + ")";
            }
        },
        e.node);
}

std::string show(const FromItem& f)
{
    return std::visit(
        [](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, FromItem::Table>) {
                return n.name + (n.alias ? " AS " + *n.alias : "");
            } else if constexpr (std::is_same_v<T, FromItem::Subquery>) {
                return "(" + show(*n.select) + ")" + (n.alias ? " AS " + *n.alias : "");
            } else {
                static const char* kinds[] = { "Inner", "Left", "Right", "Full", "Cross" };
                std::string c;
                // The constraint follows the right operand, as in "Inner(t, u ON Eq(a, b))". USING
                // prints only how many columns it names, and a join without a constraint adds
                // nothing.
                if (auto* on = std::get_if<JoinConstraint::On>(&n.constraint.value))
                    c = " ON " + show(on->expr);
                else if (auto* u = std::get_if<JoinConstraint::Using>(&n.constraint.value))
                    c = " USING " + std::to_string(u->columns.size());
                else if (std::holds_alternative<JoinConstraint::Natural>(n.constraint.value))
                    c = " NATURAL";
                return std::string(kinds[static_cast<int>(n.kind)]) + "(" + show(*n.left) + ", " + show(*n.right) + c + ")";
            }
        },
        f.value);
}

std::string show(const Select& s)
{
    std::string out = s.with ? "WITH " : "";
    auto core = [](const SelectCore& c) -> std::string {
        // A VALUES core prints only its row count: three rows give "VALUES 3".
        if (auto* v = std::get_if<SelectCore::Values>(&c.value))
            return "VALUES " + std::to_string(v->rows.size());
        const auto& sel = std::get<SelectCore::Select>(c.value);
        std::string o = "SELECT ";
        for (std::size_t i = 0; i < sel.columns.size(); ++i) {
            if (i)
                o += ", ";
            const ResultCol& rc = sel.columns[i];
            if (std::holds_alternative<ResultCol::Star>(rc.value))
                o += "*";
            else if (auto* ts = std::get_if<ResultCol::TableStar>(&rc.value))
                o += ts->table + ".*";
            else {
                auto& ec = std::get<ResultCol::Expr>(rc.value);
                o += show(ec.expr) + (ec.alias ? " AS " + *ec.alias : "");
            }
        }
        if (sel.from)
            o += " FROM " + show(*sel.from);
        if (sel.where)
            o += " WHERE " + show(*sel.where);
        return o;
    };
    out += core(s.core);
    // The compound operator appears as its enumerator's number, so reordering that enum changes
    // the expected texts.
    for (const auto& [op, c] : s.compounds)
        out += " " + std::to_string(static_cast<int>(op)) + " " + core(c);
    return out;
}

// Uses ADD_FAILURE because the fatal assertions of GoogleTest return without a value and so can't
// be used in a function that returns one. The test goes on with the placeholder statement.
Stmt one(const std::string& text)
{
    auto statements = parse(text);
    if (!statements || statements->size() != 1) {
        ADD_FAILURE() << text << ": " << (statements ? "not one statement" : statements.error().message);
        return Stmt { Stmt::Vacuum {} };
    }
    return std::move(statements->front());
}

// A text that parses ends the whole run at the ASSERT, since there is no error to read then; a
// wrong message, offset or code is reported and the next case still runs.
void expect_failures(std::span<const Failure> cases)
{
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.text);
        auto statements = parse(c.text);
        ASSERT_FALSE(statements.has_value());
        EXPECT_EQ(statements.error().message, c.message);
        EXPECT_EQ(statements.error().offset, c.offset);
        EXPECT_EQ(statements.error().code, 1);
    }
}

} // namespace sqltest
