/*
 * Checks the values and errors that SQL expressions evaluate to, and the LIKE and GLOB matchers
 * behind two of the operators. Most tests are tables of expression texts that the shared helpers
 * parse and evaluate, comparing the outcome with the expected value or message. Tests that need
 * more build it by hand: a row scope with column metadata, a list of running triggers, or a map of
 * finished aggregates. The matchers are also called directly, without the parser. No state passes
 * from one test to another.
 */
#include "hv/sql/eval.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "eval_support.hpp"

using namespace hv::sql;
using namespace hv::sql::eval;
using namespace sqltest;


// Covers the edges of number handling: overflow, division by zero, text operands and shift counts
// outside 0 to 63.
TEST(Eval, Arithmetic)
{
    // Integer results that do not fit become reals, and dividing by zero gives NULL instead of an
    // error. % cuts its operands to integers first, so 5 % 0.4 divides by 0 and 5.5 % 2 is 5 % 2.
    // A negative shift count shifts the other way: 8 >> -1 is 16. The smallest integer is tested
    // as a count because it has no positive counterpart to negate to. & and | bind equally from
    // the left: (6 & 3) | 8 is 10, while 6 & (3 | 8) would be 2.
    expect_values({
        { "9223372036854775807 + 1", R(9223372036854775808.0) },
        { "-(-9223372036854775808)", R(9223372036854775808.0) },
        { "-9223372036854775808 / -1", R(9223372036854775808.0) },
        { "-9223372036854775808 % -1", I(0) },
        { "1 / 0", null },
        { "1 % 0", null },
        { "1.0 / 0", null },
        { "5 % 0.4", null },
        { "7 / 2", I(3) },
        { "7.0 / 2", R(3.5) },
        { "-7 % 3", I(-1) },
        { "5.5 % 2", R(1.0) },
        { "'abc' + 1", I(1) },
        { "'3x' * 2", I(6) },
        { "NULL || 'a'", null },
        { "1 || 2", T("12") },
        { "1 << 64", I(0) },
        { "1 << -1", I(0) },
        { "-8 >> 1", I(-4) },
        { "-8 >> 64", I(-1) },
        { "8 >> -1", I(16) },
        { "-1 << -64", I(-1) },
        { "1 << -9223372036854775808", I(0) },
        { "1 >> -9223372036854775808", I(0) },
        { "~5", I(-6) },
        { "+ 'abc'", T("abc") },
        { "NOT 0", I(1) },
        { "NOT NULL", null },
        { "6 & 3 | 8", I(10) },
        { "1e308 * 10", R(std::numeric_limits<double>::infinity()) },
    });
}

TEST(Eval, LogicComparisonAndMembership)
{
    // NULL stands for unknown, and a result is NULL unless the known operands settle it. 5 BETWEEN
    // NULL AND 3 is 0 because 5 <= 3 already fails, and (1, NULL) = (2, 2) is 0 because the first
    // columns differ. 2 IN (NULL, 1) stays NULL, since the NULL could be a match, but an empty
    // list gives 0 even for NULL. CASE compares with = and not IS, so WHEN NULL does not match
    // NULL. An escape character at the end of a LIKE pattern stands for itself.
    expect_values({
        { "NULL OR 1", I(1) },
        { "NULL OR 0", null },
        { "NULL AND 0", I(0) },
        { "NULL AND 1", null },
        { "1 AND 2", I(1) },
        { "0 OR 0", I(0) },
        { "0 AND (SELECT 1)", I(0) },
        { "1 OR (SELECT 1)", I(1) },
        { "NULL IS NULL", I(1) },
        { "1 IS '1'", I(0) },
        { "NULL IS NOT 1", I(1) },
        { "1 IS NOT DISTINCT FROM 1.0", I(1) },
        { "NULL = NULL", null },
        { "NULL <> 1", null },
        { "5 = '5'", I(0) },
        { "'a' = 'A'", I(0) },
        { "'a' = 'A' COLLATE NOCASE", I(1) },
        { "'a ' COLLATE RTRIM = 'a'", I(1) },
        { "2 BETWEEN 1 AND 3", I(1) },
        { "2 NOT BETWEEN 1 AND 3", I(0) },
        { "NULL BETWEEN 1 AND 3", null },
        { "5 BETWEEN NULL AND 3", I(0) },
        { "NULL IN ()", I(0) },
        { "NULL NOT IN ()", I(1) },
        { "NULL IN (1, 2)", null },
        { "1 IN (NULL, 1)", I(1) },
        { "2 IN (NULL, 1)", null },
        { "2 NOT IN (NULL, 1)", null },
        { "3 NOT IN (1, 2)", I(1) },
        { "(1, 2) = (1, 2)", I(1) },
        { "(1, NULL) = (1, 2)", null },
        { "(1, NULL) = (2, 2)", I(0) },
        { "(1, NULL) <> (2, 2)", I(1) },
        { "(1, 2) < (1, 3)", I(1) },
        { "(1, 2) <= (1, 2)", I(1) },
        { "(1, 2) > (1, 2)", I(0) },
        { "(NULL, 1) < (2, 1)", null },
        { "CASE NULL WHEN NULL THEN 1 ELSE 2 END", I(2) },
        { "CASE WHEN 'abc' THEN 1 ELSE 2 END", I(2) },
        { "CASE 2 WHEN 1 THEN 'a' WHEN 2 THEN 'b' END", T("b") },
        { "CASE 3 WHEN 1 THEN 'a' END", null },
        { "coalesce(NULL, 2, 1/0)", I(2) },
        { "coalesce(NULL, 2, (SELECT 1))", I(2) },
        { "ifnull(NULL, NULL)", null },
        { "iif(NULL, 1, 2)", I(2) },
        { "iif(1, 1, (SELECT 1))", I(1) },
        { "'abc' LIKE 'ABC'", I(1) },
        { "'abc' NOT LIKE 'ABC'", I(0) },
        { "'a%c' LIKE 'a\\%c' ESCAPE '\\'", I(1) },
        { "'abc' LIKE 'a\\%c' ESCAPE '\\'", I(0) },
        { "'ab\\' LIKE 'ab\\' ESCAPE '\\'", I(1) },
        { "'abc' LIKE 'a%' ESCAPE NULL", null },
        { "NULL LIKE 'a'", null },
        { "'abc' GLOB 'a*'", I(1) },
        { "'ABC' NOT GLOB 'a*'", I(1) },
    });
}

TEST(Eval, CastAndParameters)
{
    // A cast from text to INTEGER reads the longest numeric start, exponent included, then drops
    // the fraction: '1e3' gives 1000, '1.9' gives 1 and 'abc' gives 0. Values too large stop at
    // 9223372036854775807. NUMERIC turns the text '3.0' into the integer 3 but leaves the real 3.0
    // a real, and '1e19' stays real because it does not fit an integer.
    expect_values({
        { "CAST('  -12abc' AS INTEGER)", I(-12) },
        { "CAST('12abc' AS INTEGER)", I(12) },
        { "CAST('1e3' AS INTEGER)", I(1000) },
        { "CAST('1.9' AS INTEGER)", I(1) },
        { "CAST('9223372036854775808' AS INTEGER)", I(9223372036854775807) },
        { "CAST('.5' AS INTEGER)", I(0) },
        { "CAST('abc' AS INTEGER)", I(0) },
        { "CAST(1e30 AS INTEGER)", I(9223372036854775807) },
        { "CAST('3.0' AS NUMERIC)", I(3) },
        { "CAST(3.0 AS NUMERIC)", R(3.0) },
        { "CAST('1e19' AS NUMERIC)", R(1e19) },
        { "CAST(x'41' AS TEXT)", T("A") },
        { "CAST(12 AS BLOB)", B("12") },
        { "CAST(5 AS REAL)", R(5.0) },
        { "CAST(NULL AS TEXT)", null },
        { "?5", null },
    });
    Harness h;
    // run passes params to the context anew on each call, so they can be set after the Harness is
    // built. Numbering starts at 1.
    h.params = { I(7), T("x") };
    EXPECT_EQ(*h.run("?2 || ?1"), T("x7"));
    // A parameter number past the end of the list reads as NULL and is not an error.
    EXPECT_EQ(*h.run("?3"), null);
}

TEST(Eval, Errors)
{
    // All of these carry the generic error code and run without a row, which is why even a plain x
    // is an unknown column. The number of arguments matters for min: with one it is an aggregate
    // and is misused here, with two or more it is an ordinary function.
    expect_errors({
        { "(1, 2) = (1, 2, 3)", "row value misused" },
        { "(1, 2) IN ((1, 2))", "row value misused" },
        { "(1, 2) = 1", "row value misused" },
        { "(1, 2)", "row value misused" },
        { "1 COLLATE bogus", "no such collation sequence: bogus" },
        { "RAISE(ABORT, 'no')", "RAISE() may only be used within a trigger-program" },
        { "abs(1) OVER ()", "window functions are not supported: abs()" },
        { "upper(DISTINCT 'a')", "DISTINCT or FILTER used with non-aggregate function upper()" },
        { "upper('a') FILTER (WHERE 1)", "DISTINCT or FILTER used with non-aggregate function upper()" },
        { "count(*)", "misuse of aggregate function count()" },
        { "min(1)", "misuse of aggregate function min()" },
        { "'a' LIKE 'a%' ESCAPE ''", "ESCAPE expression must be a single character" },
        { "'a' LIKE 'a%' ESCAPE 'ab'", "ESCAPE expression must be a single character" },
        { "coalesce(1)", "wrong number of arguments to function coalesce()" },
        { "ifnull(1, 2, 3)", "wrong number of arguments to function ifnull()" },
        { "iif(1, 2)", "wrong number of arguments to function iif()" },
        { "nosuch(1)", "no such function: nosuch" },
        { "x", "no such column: x" },
        { "t.x", "no such column: t.x" },
    });
    // Subqueries run through the query executor; a context without a schema has no tables.
    Harness h;
    // A subquery in parentheses acts as a single value, so 1 + 1 gives 2.
    EXPECT_EQ(*h.run("(SELECT 1) + 1"), I(2));
    EXPECT_EQ(h.run("(SELECT x FROM t)").error().message, "no such table: t");
}

TEST(Eval, RaiseInsideTrigger)
{
    Harness h;
    // A non-empty trigger list is what permits RAISE. With an empty list the same call gives the
    // generic error checked in the Errors test.
    h.env.triggers.push_back("t1");
    struct {
        const char* text;
        RaiseKind kind;
        const char* message;
    } cases[] = {
        { "RAISE(IGNORE)", RaiseKind::Ignore, "" },
        { "RAISE(ROLLBACK, 'r')", RaiseKind::Rollback, "r" },
        { "RAISE(ABORT, 'a')", RaiseKind::Abort, "a" },
        { "RAISE(FAIL, 'f')", RaiseKind::Fail, "f" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = h.run(c.text);
        ASSERT_FALSE(v);
        EXPECT_EQ(v.error().code, SqlError::constraint);
        // The kind travels in the error itself, so whoever receives it can tell ROLLBACK, ABORT,
        // FAIL and IGNORE apart, although all four share the constraint code.
        EXPECT_EQ(v.error().raise, c.kind);
        EXPECT_EQ(v.error().message, c.message);
    }
    // While a trigger is listed, count_direct adds nothing. Once the list is cleared the same call
    // counts 1, so changes made by triggers stay out of the statement's own count.
    h.env.count_direct();
    EXPECT_EQ(h.env.statement_changes, 0);
    h.env.triggers.clear();
    h.env.count_direct();
    EXPECT_EQ(h.env.statement_changes, 1);
}

TEST(Eval, ColumnsAffinityAndCollation)
{
    // Columns and row values are matched by position, so this list and the row below must keep the
    // same length and order.
    std::vector<ColMeta> cols = {
        { .name = "i", .table = "t", .affinity = Affinity::Integer },
        { .name = "s", .table = "t", .affinity = Affinity::Text },
        { .name = "b", .table = "t", .affinity = Affinity::Blob },
        { .name = "n", .table = "t", .collation = Collation::NoCase, .affinity = Affinity::Text },
        { .name = "c", .table = "t", .affinity = Affinity::Numeric },
        { .name = "rowid", .table = "t", .hidden = true, .affinity = Affinity::Integer },
        { .name = "u", .table = "u", .qualified_only = true },
    };
    std::vector<Value> row = { I(5), T("5"), T("5"), T("abc"), T("12abc"), I(99), I(3) };
    Scope scope { cols, row };
    // A column's affinity converts the other side: i turns '5' into 5 and s turns 5 into '5',
    // while b converts nothing and so is unequal to 5. c holds '12abc', which is not a number and
    // stays text, and text sorts above every number. A written COLLATE beats the column's own
    // collation. max follows collation as well: under NOCASE 'ABD' is above 'abc', and in plain
    // byte order 'a' is above 'B'.
    expect_values(
        {
            { "i = '5'", I(1) },
            { "s = 5", I(1) },
            { "b = 5", I(0) },
            { "n = 'ABC'", I(1) },
            { "'ABC' = n", I(1) },
            { "n = 'ABC' COLLATE BINARY", I(0) },
            { "n COLLATE RTRIM = 'ABC'", I(0) },
            { "c > 1000000", I(1) },
            { "i IS '5'", I(1) },
            { "i IN ('5')", I(1) },
            { "rowid", I(99) },
            { "t.rowid", I(99) },
            { "u.u", I(3) },
            { "max(n, 'ABD')", T("ABD") },
            { "max('a', 'B')", T("a") },
            { "max('a' COLLATE NOCASE, 'B')", T("B") },
        },
        &scope);
    Harness h;
    // The column is marked qualified_only: u.u finds it in the table above, and the bare name does
    // not.
    auto hidden = h.run("u", &scope);
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().message, "no such column: u");

    // A real column named rowid wins over the hidden one; two ordinary ones clash.
    std::vector<ColMeta> both = { { .name = "rowid", .hidden = true }, { .name = "rowid" }, { .name = "x", .table = "a" },
        { .name = "x", .table = "b" } };
    std::vector<Value> values = { I(1), I(2), I(3), I(4) };
    Scope inner { both, values };
    // The hidden rowid comes first in the list and holds 1, so getting 2 shows that the choice
    // does not rest on position.
    EXPECT_EQ(*h.run("rowid", &inner), I(2));
    EXPECT_EQ(*h.run("b.x", &inner), I(4));
    auto ambiguous = h.run("x", &inner);
    ASSERT_FALSE(ambiguous);
    EXPECT_EQ(ambiguous.error().message, "ambiguous column name: x");

    // The current scope wins over the outer one; the outer one is reached otherwise.
    std::vector<ColMeta> outer_cols = { { .name = "x" }, { .name = "y" } };
    std::vector<Value> outer_row = { I(10), I(20) };
    Scope outer { outer_cols, outer_row };
    // Linked only now, so the lookups above ran with no outer scope to fall back on.
    inner.outer = &outer;
    // y is missing from the inner scope and comes from the outer one: 20 + 3 is 23. With rowid, 20
    // + 2 is 22.
    EXPECT_EQ(*h.run("y + a.x", &inner), I(23));
    EXPECT_EQ(*h.run("y + rowid", &inner), I(22));
}

// Finished aggregates are looked up by the address of their call node in the parsed tree, not by
// name.
TEST(Eval, AggregatesComeFromTheGroupedScope)
{
    auto expr = parse_expr("count(*) + max(1, 2)");
    ASSERT_TRUE(expr);
    // Points into the tree owned by expr, so expr has to stay alive and unchanged for as long as
    // the map is used.
    const Expr* call = expr->as<Expr::Binary>()->left.get();
    std::map<const Expr*, Value> aggregates = { { call, I(41) } };
    Scope grouped { {}, {}, nullptr, &aggregates };
    // The row scope has no aggregates of its own; the value is found by following its outer link
    // to the grouped scope.
    Scope row { {}, {}, &grouped };
    Env env;
    Ctx ctx;
    ctx.env = &env;
    // count(*) takes 41 from the map and max(1, 2), with two arguments, is worked out as an
    // ordinary function: 41 + 2 is 43.
    EXPECT_EQ(*eval::eval(ctx, &row, *expr), I(43));
    EXPECT_TRUE(is_aggregate("min", 1, false));
    EXPECT_FALSE(is_aggregate("min", 2, false));
    EXPECT_TRUE(is_aggregate("string_agg", 2, false));
    EXPECT_FALSE(is_aggregate("upper", 1, false));
}

TEST(Like, Patterns)
{
    struct {
        const char* pattern;
        const char* text;
        bool expected;
    } cases[] = {
        { "ABC", "abc", true },
        { "äbc", "ÄBC", false },
        { "a_c", "abc", true },
        { "a_c", "ac", false },
        { "%", "abc", true },
        { "%", "", true },
        { "_", "", false },
        { "%iss%ppi", "mississippi", true },
        { "%a%b", "aaaaab", true },
        { "%a%b", "aaaaac", false },
        { "%é_", "xéy", true },
        { "a%", "b", false },
        { "%c", "abcbc", true },
        { "%_c", "c", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(like(c.pattern, c.text, std::nullopt), c.expected);
    }
    // The escape makes the % after it literal, so the pattern fits "a%" but not "ab". In the last
    // check nothing follows the escape, and it matches itself.
    EXPECT_TRUE(like("a!%", "a%", U'!'));
    EXPECT_FALSE(like("a!%", "ab", U'!'));
    EXPECT_TRUE(like("a!", "a!", U'!'));
}

TEST(Glob, Patterns)
{
    struct {
        const char* pattern;
        const char* text;
        bool expected;
    } cases[] = {
        { "a*", "abc", true },
        { "a*", "ABC", false },
        { "a?c", "abc", true },
        { "[a-c]bc", "abc", true },
        { "[^a-c]bc", "dbc", true },
        { "[^a-c]bc", "abc", false },
        { "[]]x", "]x", true },
        { "[^]]x", "]x", false },
        { "[a-]", "-", true },
        { "[a", "a", false },
        { "*[0-9]", "abc7", true },
        { "*x*", "abc", false },
        { "?", "é", true },
        { "", "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(glob(c.pattern, c.text), c.expected);
    }
}

TEST(Like, ManyWildcardsOnLongTextStayBounded)
{
    // Each wildcard only moves one backtrack point forward, so these finish quickly.
    std::string text(200'000, 'a');
    std::string like_pattern;
    std::string glob_pattern;
    for (int i = 0; i < 30; ++i) {
        like_pattern += "%a";
        glob_pattern += "*a";
    }
    // The text has no b, so the matcher must exhaust its options before it can answer false.
    // Trying every split among thirty wildcards over 200,000 characters would not finish; there is
    // no time limit here, so such a slowdown shows as a hanging test.
    EXPECT_FALSE(like(like_pattern + "%b", text, std::nullopt));
    EXPECT_FALSE(glob(glob_pattern + "*b", text));
    EXPECT_TRUE(like(like_pattern + "%", text, std::nullopt));
    EXPECT_TRUE(glob(glob_pattern, text));
}

TEST(Eval, DeepestParsedTreesEvaluate)
{
    // The parser stops trees at 1,000 levels; evaluation walks the deepest it accepts.
    std::string sum = "1";
    std::string calls = "1";
    // Additions group from the left, so each one adds a level: 990 of them make a tree 991 deep
    // with the value 991.
    for (int i = 0; i < 990; ++i)
        sum += " + 1";
    // 490 rounds give about 980 levels, just under the limit. Each round negates 1 and takes abs
    // of it, so the value stays 1.
    for (int i = 0; i < 490; ++i) // a call and a minus: two levels each
        calls = "abs(-" + calls + ")";
    Harness h;
    EXPECT_EQ(*h.run(sum), I(991));
    EXPECT_EQ(*h.run(calls), I(1));
}
