/*
 * Checks the expression parser by turning source text into a tree and comparing the tree's printed
 * form with the expected one. Failing text is compared by message, offset and code. Parameter
 * cases drive a Parser directly because the numbering is kept there. The last tests work on parsed
 * trees: equality, walking, deep copies and the matching of ORDER BY terms against expressions.
 */
#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"
#include "support.hpp"

using namespace hv::sql;
using namespace sqltest;

namespace {

// Source text and its tree in prefix form, so "a OR b AND c" reads "Or(a, And(b, c))" and the
// grouping is visible.
struct Shape {
    const char* text;
    const char* tree;
};

// Text that does not parse ends the loop, since there is no tree to print. A wrong tree is
// recorded and the next case still runs.
void expect_shapes(std::span<const Shape> cases)
{
    for (const Shape& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = parse_expr(c.text);
        ASSERT_TRUE(e.has_value()) << e.error().message;
        EXPECT_EQ(show(*e), c.tree);
    }
}

TEST(Expression, Precedence)
{
    // Operators of one level group from the left. The bit operators and shifts share a level, so
    // "a | b & c" is BitAnd(BitOr(a, b), c). "||" binds tighter than "*", "<" tighter than "=",
    // and NOT looser than "=". A minus before a number folds into the literal, but before a string
    // it stays a Neg node. 9223372036854775808 is one past the largest 64-bit integer and becomes
    // a real, yet with a minus in front it is the smallest integer. Negating that once more gives
    // a real again.
    const Shape cases[] = {
        { "a OR b AND c", "Or(a, And(b, c))" },
        { "NOT a OR b", "Or(Not(a), b)" },
        { "NOT NOT a", "Not(Not(a))" },
        { "NOT a = b", "Not(Eq(a, b))" },
        { "a AND NOT b", "And(a, Not(b))" },
        { "a = b = c", "Eq(Eq(a, b), c)" },
        { "a < b = c", "Eq(Lt(a, b), c)" },
        { "a = b IS NULL", "Is(Eq(a, b), NULL)" },
        { "1 + 2 * 3", "Add(1, Mul(2, 3))" },
        { "a || b * c", "Mul(Concat(a, b), c)" },
        { "1 & 2 + 3", "BitAnd(1, Add(2, 3))" },
        { "1 < 2 & 3", "Lt(1, BitAnd(2, 3))" },
        { "a | b & c", "BitAnd(BitOr(a, b), c)" },
        { "a << b >> c", "ShiftRight(ShiftLeft(a, b), c)" },
        { "7 - 2 - 1", "Sub(Sub(7, 2), 1)" },
        { "a / b % c", "Rem(Div(a, b), c)" },
        { "a <> b != c == d", "Eq(NotEq(NotEq(a, b), c), d)" },
        { "a <= b >= c > d", "Gt(Ge(Le(a, b), c), d)" },
        { "x BETWEEN 1 AND 2 AND y", "And(Between(x, 1, 2), y)" },
        { "x NOT BETWEEN 1 + 1 AND 5", "NotBetween(x, Add(1, 1), 5)" },
        { "x IN ()", "InList(x, [])" },
        { "x IN (SELECT 1)", "InSelect(x, SELECT 1)" },
        { "x IN t", "InTable(x, t)" },
        { "x IN main.t", "InTable(x, t)" },
        { "x NOT IN (1, 2)", "NotInList(x, [1, 2])" },
        { "x ISNULL", "Is(x, NULL)" },
        { "x IS NULL", "Is(x, NULL)" },
        { "x NOTNULL", "IsNot(x, NULL)" },
        { "x NOT NULL", "IsNot(x, NULL)" },
        { "x IS NOT NULL", "IsNot(x, NULL)" },
        { "x IS DISTINCT FROM y", "IsNot(x, y)" },
        { "x IS NOT DISTINCT FROM y", "Is(x, y)" },
        { "x LIKE 'a%' ESCAPE '!'", "Like(x, 'a%', '!')" },
        { "x NOT GLOB 'a*'", "NotGlob(x, 'a*')" },
        { "x LIKE y = z", "Eq(Like(x, y), z)" },
        { "-5", "-5" },
        { "-5.5", "-5.5" },
        { "-(5)", "-5" },
        { "- -5", "5" },
        { "-'5'", "Neg('5')" },
        { "-NULL", "Neg(NULL)" },
        { "+5", "Pos(5)" },
        { "~5", "BitNot(5)" },
        { "-9223372036854775808", "-9223372036854775808" },
        { "9223372036854775808", "9.2233720368547758e+18" },
        { "- -9223372036854775808", "9.2233720368547758e+18" },
        { "-x COLLATE NOCASE", "Neg(Collate(x, NOCASE))" },
        { "x COLLATE NOCASE COLLATE BINARY", "Collate(Collate(x, NOCASE), BINARY)" },
        { "a COLLATE \"select\" || b", "Concat(Collate(a, select), b)" },
        { "1 + 1", "Add(1, 1)" },
    };
    expect_shapes(cases);
}

TEST(Expression, Primaries)
{
    // TRUE is the literal 1 unless a parenthesis follows, which makes it a function call. Quoting
    // turns a keyword into a column name. Hexadecimal literals fill 64 bits in two's complement,
    // so sixteen F digits give -1. One expression in parentheses is unwrapped, while two form a
    // Row. Function names print in lower case, and CURRENT_TIMESTAMP becomes a call without
    // arguments.
    const Shape cases[] = {
        { "NULL", "NULL" },
        { "TRUE", "1" },
        { "false", "0" },
        { "TRUE(1)", "true(1)" },
        { "\"NULL\"", "NULL" },
        { "12", "12" },
        { "0x1F", "31" },
        { "0xFFFFFFFFFFFFFFFF", "-1" },
        { "0x7FFFFFFFFFFFFFFF", "9223372036854775807" },
        { "9223372036854775807", "9223372036854775807" },
        { "1e999", "1e999" },
        { "1.5", "1.5" },
        { "1.", "1.0" },
        { ".5", "0.5" },
        { "'it''s'", "'it''s'" },
        { "X'00FF'", "X'00FF'" },
        { "a", "a" },
        { "t.a", "t.a" },
        { "main.t.a", "t.a" },
        { "x.t.a", "t.a" },
        { "t.select", "t.select" },
        { "\"select\"", "select" },
        { "count(*)", "count(*)" },
        { "count()", "count()" },
        { "count(DISTINCT a)", "count(DISTINCT a)" },
        { "sum(ALL a)", "sum(a)" },
        { "Upper(x)", "upper(x)" },
        { "like(a, b)", "like(a, b)" },
        { "sum(a) FILTER (WHERE a > 0)", "sum(a) FILTER Gt(a, 0)" },
        { "sum(a) OVER (PARTITION BY b ORDER BY c)", "sum(a) OVER" },
        { "sum(a) OVER w", "sum(a) OVER" },
        { "sum(a) OVER (x (y)", "sum(a) OVER" },
        { "CURRENT_TIMESTAMP", "current_timestamp()" },
        { "current_date", "current_date()" },
        { "(1)", "1" },
        { "(1, 2)", "Row(1, 2)" },
        { "(SELECT 1)", "Subquery(SELECT 1)" },
        { "(VALUES (1))", "Subquery(VALUES 1)" },
        { "(WITH c AS (SELECT 1) SELECT * FROM c)", "Subquery(WITH SELECT * FROM c)" },
        { "1 = NOT EXISTS (SELECT 1)", "Eq(1, Not(Exists(SELECT 1)))" },
        { "CASE WHEN a THEN 1 END", "Case(a -> 1; )" },
        { "CASE a WHEN 1 THEN 'x' ELSE 'y' END", "Case(a; 1 -> 'x'; else 'y')" },
        { "CAST(a AS INTEGER)", "Cast(a AS INTEGER)" },
        { "CAST(a AS VARCHAR (10))", "Cast(a AS VARCHAR(10))" },
        { "RAISE(IGNORE)", "Raise(IGNORE)" },
        { "RAISE(ABORT, 'bad')", "Raise(ABORT, bad)" },
        { "raise(fail, oops)", "Raise(FAIL, oops)" },
        { "RAISE", "RAISE" },
    };
    expect_shapes(cases);
}

TEST(Expression, Parameters)
{
    // The list has one entry for each number up to the highest used, with "" for numbers that have
    // no name.
    struct Case {
        const char* text;
        const char* tree;
        std::vector<std::string> params;
    };
    // A bare "?" takes one more than the highest number so far: after ?1 and ?5 it is ?6, and the
    // list has six entries. A repeated name reuses its number. The prefix is part of the name, so
    // :a, @a and $a are three parameters.
    const Case cases[] = {
        { "(?, ?5, ?)", "Row(?1, ?5, ?6)", { "", "", "", "", "", "" } },
        { "(:a, ?, :a)", "Row(?1, ?2, ?1)", { ":a", "" } },
        { "(?, ?, ?)", "Row(?1, ?2, ?3)", { "", "", "" } },
        { "(?3, ?)", "Row(?3, ?4)", { "", "", "", "" } },
        { "(:x, :y, :x)", "Row(?1, ?2, ?1)", { ":x", ":y" } },
        { "(:a, @a, $a)", "Row(?1, ?2, ?3)", { ":a", "@a", "$a" } },
        { "(?1, :a)", "Row(?1, ?2)", { "", ":a" } },
        { "?32766", "?32766", std::vector<std::string>(32766) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parser p(c.text, *tokenize(c.text));
        auto e = p.expr();
        ASSERT_TRUE(e.has_value()) << e.error().message;
        EXPECT_EQ(show(*e), c.tree);
        EXPECT_EQ(p.params(), c.params);
    }
    // Numbering runs on across the statements of one text.
    Parser p("SELECT ?; SELECT :n, ?", *tokenize("SELECT ?; SELECT :n, ?"));
    // All steps advance the same parser, and && runs them in written order. The first statement
    // uses number 1, and the second continues with 2 for :n and 3 for "?".
    ASSERT_TRUE(p.statement() && p.eat_semi() && p.statement());
    EXPECT_EQ(p.params(), (std::vector<std::string> { "", ":n", "" }));
}


// Each error must have code 1. The offset is compared even when it is nullopt, so an error without
// a position must not report one.
void expect_expr_failures(std::span<const Failure> cases)
{
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = parse_expr(c.text);
        ASSERT_FALSE(e.has_value()) << show(*e);
        EXPECT_EQ(e.error().message, c.message);
        EXPECT_EQ(e.error().offset, c.offset);
        EXPECT_EQ(e.error().code, 1);
    }
}

TEST(Expression, Errors)
{
    // A syntax error points at the first character of the token that cannot follow: "1 2" fails at
    // 2. Input that ends too early reports the length of the text, 11 for "x BETWEEN 1". NOT is
    // refused after "=" here, though "NOT EXISTS" is accepted there. Parameter numbers run from 1
    // to 32766, and one too long for an integer gets the same range error.
    const Failure cases[] = {
        { "x IS DISTINCT y", "near \"y\": syntax error", 15 - 1 },
        { "x MATCH y", "no such function: MATCH", std::nullopt },
        { "x match y", "no such function: MATCH", std::nullopt },
        { "x NOT REGEXP y", "no such function: REGEXP", std::nullopt },
        { "a -> b", "JSON operators are not supported", std::nullopt },
        { "a || b ->> c", "JSON operators are not supported", std::nullopt },
        { "-a -> b", "JSON operators are not supported", std::nullopt },
        { "1;", "near \";\": syntax error", 1 },
        { "1 2", "near \"2\": syntax error", 2 },
        { "", "incomplete input", 0 },
        { "x BETWEEN 1", "incomplete input", 11 },
        { "x IN (1, 2", "incomplete input", 10 },
        { "x IN (SELECT 1", "incomplete input", 14 },
        { "x NOT y", "near \"NOT\": syntax error", 2 },
        { "a = NOT b", "near \"NOT\": syntax error", 4 },
        { "-9223372036854775808 COLLATE NOCASE", "near \"COLLATE\": syntax error", 21 },
        { "0x10000000000000000", "hex literal too big: 0x10000000000000000", std::nullopt },
        { "0x", "hex literal too big: 0x", std::nullopt },
        { "select", "near \"select\": syntax error", 0 },
        { "count(DISTINCT *)", "near \"*\": syntax error", 15 },
        { "group_concat(a ORDER BY b)", "ORDER BY inside an aggregate is not supported", std::nullopt },
        { "sum(a) FILTER (a > 0)", "near \"a\": syntax error", 15 },
        { "EXISTS 1", "near \"1\": syntax error", 7 },
        { "CASE END", "near \"END\": syntax error", 5 },
        { "CASE a END", "near \"END\": syntax error", 7 },
        { "CASE WHEN 1 2", "near \"2\": syntax error", 12 },
        { "CAST", "incomplete input", 4 },
        { "CAST(a)", "near \")\": syntax error", 6 },
        { "RAISE(STOP, 'x')", "near \"STOP\": syntax error", 6 },
        { "RAISE(", "near \"\": syntax error", 6 },
        { "RAISE(ABORT)", "near \")\": syntax error", 11 },
        { "?0", "variable number must be between ?1 and ?32766", std::nullopt },
        { "?32767", "variable number must be between ?1 and ?32766", std::nullopt },
        { "?99999999999999999999", "variable number must be between ?1 and ?32766", std::nullopt },
        { "x IN other.t", "unknown database other", std::nullopt },
        { "(1, 2", "incomplete input", 5 },
        { "f(1", "incomplete input", 3 },
        { "\"f\"(1)", "near \"(\": syntax error", 3 },
        { "a.", "incomplete input", 2 },
        { "+", "incomplete input", 1 },
        { ")", "near \")\": syntax error", 0 },
    };
    expect_expr_failures(cases);
}

TEST(Expression, TreeOperations)
{
    // Reals compare by bit pattern.
    EXPECT_FALSE(*parse_expr("0.0") == *parse_expr("-0.0"));
    // NaN is unequal to itself as a number, so the copy can be equal only if the bits are
    // compared.
    Expr nan1 = Expr::Literal { Value::real(std::numeric_limits<double>::quiet_NaN()) };
    Expr nan2 = nan1;
    EXPECT_TRUE(nan1 == nan2);
    EXPECT_FALSE(*parse_expr("1") == *parse_expr("1.0"));
    // Column names compare with their case, while function names do not: f and F match below.
    // Spacing plays no part, and the contents of subqueries do.
    EXPECT_FALSE(*parse_expr("a") == *parse_expr("A"));
    EXPECT_TRUE(*parse_expr("f(a, b) + (SELECT x FROM t)") == *parse_expr("F(a,b)+(SELECT x FROM t)"));
    EXPECT_FALSE(*parse_expr("(SELECT x FROM t)") == *parse_expr("(SELECT x FROM u)"));

    // The walk visits parents before children and never enters a query.
    std::vector<std::string> seen;
    auto collect = [&](const Expr& e) { seen.push_back(show(e)); };
    parse_expr("x IN (SELECT y FROM t WHERE z = 1)")->walk(collect);
    // Only the IN node and its left operand are visited. The query appears in the parent's text,
    // but y and z get no visit of their own.
    EXPECT_EQ(seen, (std::vector<std::string> { "InSelect(x, SELECT y FROM t WHERE Eq(z, 1))", "x" }));
    seen.clear();
    parse_expr("CASE a WHEN b THEN c ELSE d END + f(e) FILTER (WHERE g) - h LIKE i ESCAPE j")->walk(collect);
    std::vector<std::string> leaves;
    for (const auto& s : seen) {
        // The column names in this expression have one letter, so length 1 picks out the leaves
        // from the longer printed nodes.
        if (s.size() == 1)
            leaves.push_back(s);
    }
    EXPECT_EQ(leaves, (std::vector<std::string> { "a", "b", "c", "d", "e", "g", "h", "i", "j" }));
    // Nine leaves and five inner nodes: Like, Sub, Add, Case and the call to f.
    EXPECT_EQ(seen.size(), 14u);

    // A deep copy is equal and shares no node.
    Expr original = *parse_expr("a + (b * c) - f(d, (SELECT e FROM t))");
    Expr copy = original;
    EXPECT_TRUE(copy == original);
    const auto* a = original.as<Expr::Binary>();
    const auto* b = copy.as<Expr::Binary>();
    // The root is the subtraction, with the sum on its left and the call on its right. Both
    // children must be separate objects in the copy.
    EXPECT_NE(a->left.get(), b->left.get());
    EXPECT_NE(a->right.get(), b->right.get());
    auto* call = copy.as<Expr::Binary>()->right->as<Expr::Function>();
    // Replacing d with z in the copy must leave the original as it was. If the call were shared,
    // both trees would change and still be equal.
    call->args[0] = Expr::Column { std::nullopt, "z" };
    EXPECT_FALSE(copy == original);
}

TEST(Expression, OrderingTest)
{
    // Returns the ORDER BY terms by value, so they outlive the parser and the statement.
    auto terms = [](const char* text) {
        Parser p(text, *tokenize(text));
        return p.select()->order_by;
    };
    auto exprs = [](std::vector<const char*> texts) {
        std::vector<Expr> out;
        for (auto* t : texts)
            out.push_back(*parse_expr(t));
        return out;
    };
    // Terms and expressions are compared by position, up to the end of the shorter list. The
    // unused c does no harm here, and an empty expression list matches below. DESC does not
    // prevent a match, but an explicit NULLS placement does. COLLATE nocase is refused even
    // against the same text, while COLLATE mine matches.
    EXPECT_TRUE(order_matches(terms("SELECT 1 ORDER BY a, b DESC"), exprs({ "a", "b", "c" })));
    EXPECT_FALSE(order_matches(terms("SELECT 1 ORDER BY a NULLS FIRST"), exprs({ "a" })));
    EXPECT_FALSE(order_matches(terms("SELECT 1 ORDER BY a COLLATE nocase"), exprs({ "a COLLATE nocase" })));
    EXPECT_TRUE(order_matches(terms("SELECT 1 ORDER BY a COLLATE mine"), exprs({ "a COLLATE mine" })));
    EXPECT_FALSE(order_matches(terms("SELECT 1 ORDER BY a, c"), exprs({ "a", "b" })));
    EXPECT_TRUE(order_matches(terms("SELECT 1 ORDER BY a"), exprs({})));
}

} // namespace
