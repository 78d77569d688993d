// Query execution: joins and their row order, the select core, aggregates, compounds,
// ORDER BY and LIMIT, recursive common table expressions and subqueries, each as a
// table of queries and the rows (or the error) they give.
#include <gtest/gtest.h>

#include "exec_support.hpp"
#include "hv/sql/parser.hpp"

namespace {

using sqltest::Db;

// One query with the exact text Db::rows must return: rows joined by newlines, "" when there are
// none, or "error: " and the message.
struct Case {
    const char* sql;
    const char* rows;
};

// The trace puts the query text into a failure report, and EXPECT lets the remaining cases run
// after a mismatch.
void expect_rows(const Db& db, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db.rows(c.sql), c.rows);
    }
}

// The keys cover each join outcome: 1 is only in a, 4 only in b, 2 matches once and 3 matches two
// b rows. The tables are built anew on each call.
Db joins()
{
    Db db("CREATE TABLE a(x INTEGER, y TEXT); CREATE TABLE b(x INTEGER, z TEXT)");
    db.insert("a", "(1, 'a1'), (2, 'a2'), (3, 'a3')");
    db.insert("b", "(2, 'b2'), (3, 'b3'), (3, 'b3x'), (4, 'b4')");
    return db;
}

TEST(Exec, JoinRowOrder)
{
    // Matches follow the left table's order and, within one left row, b's insertion order, so 3
    // gives 'b3' and then 'b3x'. An unmatched left row appears in its own place, while unmatched
    // right rows come after all others. The cross join counts 3 * 4 = 12. WHERE acts after NULL
    // padding, which is why "b.z IS NULL" finds 'a1'. NATURAL and USING show the shared column
    // once under a plain star.
    expect_rows(joins(), {
        { "SELECT y, z FROM a JOIN b ON a.x = b.x", "'a2'|'b2'\n'a3'|'b3'\n'a3'|'b3x'" },
        { "SELECT y, z FROM a LEFT JOIN b ON a.x = b.x", "'a1'|NULL\n'a2'|'b2'\n'a3'|'b3'\n'a3'|'b3x'" },
        { "SELECT y, z FROM a RIGHT JOIN b ON a.x = b.x", "'a2'|'b2'\n'a3'|'b3'\n'a3'|'b3x'\nNULL|'b4'" },
        { "SELECT y, z FROM a FULL JOIN b ON a.x = b.x", "'a1'|NULL\n'a2'|'b2'\n'a3'|'b3'\n'a3'|'b3x'\nNULL|'b4'" },
        { "SELECT * FROM a NATURAL JOIN b", "2|'a2'|'b2'\n3|'a3'|'b3'\n3|'a3'|'b3x'" },
        { "SELECT x, b.x, z FROM a JOIN b USING (x) WHERE z > 'b2'", "3|3|'b3'\n3|3|'b3x'" },
        { "SELECT count(*) FROM a, b", "12" },
        { "SELECT y, z FROM a, b ON a.x = b.x AND z LIKE '%x'", "'a3'|'b3x'" },
        { "SELECT y FROM a LEFT JOIN b ON b.x = a.x WHERE b.z IS NULL", "'a1'" },
        { "SELECT a.rowid, b.rowid FROM a RIGHT JOIN b USING (x)", "2|1\n3|2\n3|3\nNULL|4" },
        { "SELECT * FROM a JOIN b USING (nope)", "error: cannot join using column nope - column not present in both tables" },
        { "SELECT * FROM nope", "error: no such table: nope" },
        { "SELECT * FROM (SELECT 1) WHERE \"(subquery)\".\"1\" = 1", "1" },
        { "SELECT t2.* FROM a JOIN b AS t2 USING (x) WHERE x = 2", "2|'b2'" },
    });
}

TEST(Exec, Aggregates)
{
    // Table e stays empty to test aggregates over no rows. In r, ten values of 0.1 test the
    // accuracy of sums, and the mixed-case names test grouping under the column's NOCASE
    // collation.
    Db db("CREATE TABLE t(a INTEGER, b TEXT); CREATE TABLE e(a INTEGER); CREATE TABLE r(v REAL, n TEXT COLLATE NOCASE)");
    db.insert("t", "(1, 'x'), (3, 'y'), (2, 'z'), (3, 'w')");
    db.insert("r", "(0.1, 'a'), (0.1, 'A'), (0.1, 'b'), (0.1, NULL), (0.1, 'B'), (0.1, 'a'), (0.1, 'c'), (0.1, 'C'), (0.1, 'c'), (0.1, 'd')");
    // Adding 0.1 ten times in plain doubles gives 0.9999999999999999, so the expected 1.0 needs
    // error-compensated summing. With no input rows, an aggregate without GROUP BY still gives one
    // row, but with GROUP BY it gives none. A bare column beside max() comes from the first row
    // holding the maximum, 'y', and beside sum() from the last row, 'w'. Likewise a group shows
    // its last spelling, 'B', while DISTINCT keeps the first, 'b'.
    expect_rows(db, {
        { "SELECT total(v) FROM r", "1.0" },
        { "SELECT sum(v) = 1.0, avg(v) FROM r", "1|0.1" },
        { "SELECT count(*), max(a) FROM e", "0|NULL" },
        { "SELECT count(*), max(a) FROM e GROUP BY a", "" },
        { "SELECT count(*), count(a), sum(a), min(b), max(b) FROM t", "4|4|9|'w'|'z'" },
        { "SELECT b, max(a) FROM t", "'y'|3" },
        { "SELECT b, sum(a) FROM t", "'w'|9" },
        { "SELECT a, count(*) FROM t GROUP BY a", "1|1\n2|1\n3|2" },
        { "SELECT a, count(*) FROM t GROUP BY 1 HAVING count(*) > 1", "3|2" },
        { "SELECT count(DISTINCT n), group_concat(DISTINCT n) FROM r", "4|'a,b,c,d'" },
        { "SELECT n, count(*) FROM r GROUP BY n", "NULL|1\n'a'|3\n'B'|2\n'c'|3\n'd'|1" },
        { "SELECT group_concat(b, '-'), string_agg(a, ''), group_concat(b, NULL) FROM t", "'x-y-z-w'|'1323'|'xyzw'" },
        { "SELECT sum(x) FROM (SELECT 9223372036854775807 AS x UNION ALL SELECT 1)", "error: integer overflow" },
        { "SELECT total(x) FROM (SELECT 9223372036854775807 AS x UNION ALL SELECT 1)", "9.2233720368547758e+18" },
        { "SELECT count(*) FILTER (WHERE a > 1) FROM t", "3" },
        { "SELECT a FROM t HAVING a > 1", "error: HAVING clause on a non-aggregate query" },
        { "SELECT count(*) AS c FROM t GROUP BY c", "error: aggregate functions are not allowed in the GROUP BY clause" },
        { "SELECT sum(max(a)) FROM t", "error: misuse of aggregate function sum()" },
        { "SELECT a FROM t WHERE count(*) > 0", "error: misuse of aggregate function count()" },
        { "SELECT a FROM e WHERE count(*) > 0", "error: misuse of aggregate function" },
        { "SELECT count() FROM t", "error: wrong number of arguments to function count()" },
        { "SELECT count(DISTINCT a, b) FROM t", "error: DISTINCT aggregates must have exactly one argument" },
        { "SELECT string_agg(a) FROM t", "error: wrong number of arguments to function string_agg()" },
        { "SELECT a FROM t ORDER BY count(*)", "3" },
        { "SELECT 1 GROUP BY 1", "1" },
        { "SELECT min(a) FROM t WHERE 0", "NULL" },
    });
}

TEST(Exec, CompoundsOrderingAndLimits)
{
    Db db("CREATE TABLE t(a INTEGER, b TEXT)");
    // The NULL, the repeated 2 and the pair 'b' and 'B' are what the ordering and duplicate cases
    // turn on.
    db.insert("t", "(2, 'b'), (NULL, 'n'), (1, 'a'), (2, 'B')");
    // UNION returns sorted, distinct rows and UNION ALL keeps them as they come. Set operations
    // treat two NULLs as equal, and 1 as equal to 1.0. NULL sorts lowest, so it is last under DESC
    // unless NULLS FIRST is given. In ORDER BY a result alias wins over a column of the same name:
    // "b AS a" sorts by the text. A LIMIT must convert to an integer without loss, so ' 2 ' works
    // and 2.5 does not. A negative LIMIT means no limit, and a negative OFFSET skips nothing.
    expect_rows(db, {
        { "SELECT 2 UNION SELECT 1", "1\n2" },
        { "SELECT 2 UNION ALL SELECT 1", "2\n1" },
        { "SELECT 1 UNION SELECT 1.0", "1" },
        { "SELECT NULL INTERSECT SELECT NULL", "NULL" },
        { "SELECT 1 EXCEPT SELECT NULL", "1" },
        { "SELECT 1, 2 UNION SELECT 3", "error: SELECTs to the left and right of UNION do not have the same number of result columns" },
        { "SELECT 1 AS a UNION SELECT 2 ORDER BY 2", "error: 1st ORDER BY term out of range - should be between 1 and 1" },
        { "SELECT 1 AS a UNION SELECT 2 ORDER BY a, b", "error: 2nd ORDER BY term does not match any column in the result set" },
        { "SELECT b FROM t UNION SELECT 'A' ORDER BY b COLLATE NOCASE DESC", "'n'\n'B'\n'b'\n'A'\n'a'" },
        { "SELECT a FROM t ORDER BY a DESC NULLS FIRST", "NULL\n2\n2\n1" },
        { "SELECT a FROM t ORDER BY a", "NULL\n1\n2\n2" },
        { "SELECT b FROM t ORDER BY a DESC, b", "'B'\n'b'\n'a'\n'n'" },
        { "SELECT a FROM t LIMIT 2.5", "error: datatype mismatch in LIMIT" },
        { "SELECT a FROM t LIMIT ' 2 ' OFFSET 1", "NULL\n1" },
        { "SELECT a FROM t LIMIT -1 OFFSET -5", "2\nNULL\n1\n2" },
        { "SELECT a FROM t LIMIT 1 OFFSET 'x'", "error: datatype mismatch in OFFSET" },
        { "SELECT a FROM t LIMIT a", "error: no such column: a" },
        { "SELECT DISTINCT b COLLATE NOCASE FROM t", "'b'\n'n'\n'a'\n'B'" },
        { "VALUES (2), (1) ORDER BY 1", "1\n2" },
        { "SELECT b AS a FROM t ORDER BY a", "'B'\n'a'\n'b'\n'n'" },
        { "SELECT a AS x FROM t WHERE x > 1", "2\n2" },
        { "SELECT * FROM t ORDER BY 3", "error: 1st ORDER BY term out of range - should be between 1 and 2" },
        { "SELECT * FROM t ORDER BY 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0", "error: 11th ORDER BY term out of range - should be between 1 and 2" },
        { "SELECT x.*", "error: no such table: x" },
        { "SELECT *", "error: no tables specified" },
    });
    // Db::rows keeps only an error's message, so the numeric code has to be read from the query
    // result itself.
    auto limit = db.query("SELECT 1 LIMIT 2.5");
    ASSERT_FALSE(limit.has_value());
    EXPECT_EQ(limit.error().code, 20);
}

TEST(Exec, Ordinals)
{
    // The suffix depends on the last two digits: 11, 12, 13 and 111 take "th", though 21, 22 and
    // 101 follow their last digit.
    for (auto [n, text] : std::initializer_list<std::pair<std::size_t, const char*>> {
             { 1, "1st" }, { 2, "2nd" }, { 3, "3rd" }, { 4, "4th" }, { 11, "11th" }, { 12, "12th" }, { 13, "13th" },
             { 21, "21st" }, { 22, "22nd" }, { 101, "101st" }, { 111, "111th" } })
        EXPECT_EQ(hv::sql::exec::ordinal(n), text);
}

TEST(Exec, CommonTableExpressions)
{
    Db db("CREATE TABLE t(a INTEGER); CREATE TABLE edge(src INTEGER, dst INTEGER)");
    db.insert("t", "(10), (20)");
    // The edges form a cycle, 1 to 2 to 3 and back to 1, so a walk over them ends only if repeated
    // rows are dropped.
    db.insert("edge", "(1, 2), (2, 3), (3, 1)");
    // A recursion without its own end must stop once the outer query has enough rows: LIMIT 3
    // OFFSET 2 needs five. UNION ends the walk round the cycle because the second 1 is already
    // known. A table expression hides a real table of the same name, so t gives 5 and not 10 and
    // 20. It sees only the expressions written before it, and an inner u hides the outer one,
    // giving 2 + 1 = 3. In the last case LIMIT plus OFFSET exceeds 64 bits, and the row cap must
    // still end the query.
    expect_rows(db, {
        { "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c LIMIT 5", "1\n2\n3\n4\n5" },
        { "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c LIMIT 3 OFFSET 2", "3\n4\n5" },
        { "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5) SELECT x FROM c", "1\n2\n3\n4\n5" },
        { "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 2 OFFSET 3) SELECT x FROM c", "4\n5" },
        { "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 4 ORDER BY x DESC) SELECT x FROM c", "error: near \"ORDER\": syntax error" },
        { "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4 ORDER BY x DESC) SELECT x FROM c", "4\n3\n2\n1" },
        { "WITH RECURSIVE r(n) AS (SELECT 1 UNION SELECT dst FROM edge, r WHERE src = n) SELECT n FROM r", "1\n2\n3" },
        { "WITH RECURSIVE c(x) AS (SELECT x FROM c UNION ALL SELECT 1) SELECT x FROM c", "error: circular reference: c" },
        { "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1, 2 FROM c) SELECT x FROM c LIMIT 3", "error: SELECTs to the left and right of UNION ALL do not have the same number of result columns" },
        { "WITH t(a, b) AS (SELECT 1) SELECT * FROM t", "error: table t has 1 values for 2 columns" },
        { "WITH t AS (SELECT 5 AS a) SELECT a FROM t", "5" },
        { "WITH a AS (SELECT 1 AS x), b AS (SELECT x + 1 AS y FROM a) SELECT y FROM b", "2" },
        { "WITH b AS (SELECT y FROM a), a AS (SELECT 1 AS y) SELECT y FROM b", "error: no such table: a" },
        { "WITH u AS (SELECT 1 AS v) SELECT (WITH u AS (SELECT 2 AS v) SELECT v FROM u) + v FROM u", "3" },
        { "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c LIMIT 9223372036854775807 OFFSET 9223372036854775807", "error: recursive query c produced more than 1000000 rows" },
    });
}

TEST(Exec, Subqueries)
{
    Db db("CREATE TABLE t(a INTEGER, b TEXT); CREATE TABLE u(a INTEGER)");
    db.insert("t", "(1, 'x'), (2, 'y'), (3, NULL)");
    // The NULL in u makes a failed IN search unknown instead of false.
    db.insert("u", "(2), (3), (NULL)");
    // For a = 1, NOT IN over 2, 3 and NULL is NULL, so WHERE drops the row. With the NULL filtered
    // out, 1 is returned. The correlated count runs again for each outer row: u has 0, 1 and 2
    // values up to 1, 2 and 3. A scalar subquery with no rows yields NULL, but one with two
    // columns is an error.
    expect_rows(db, {
        { "SELECT a FROM t WHERE a IN (SELECT a FROM u)", "2\n3" },
        { "SELECT a FROM t WHERE a NOT IN (SELECT a FROM u)", "" },
        { "SELECT a FROM t WHERE a NOT IN (SELECT a FROM u WHERE a IS NOT NULL)", "1" },
        { "SELECT a, (SELECT count(*) FROM u WHERE u.a <= t.a) FROM t", "1|0\n2|1\n3|2" },
        { "SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.a = t.a + 1)", "1\n2" },
        { "SELECT (SELECT 1, 2)", "error: sub-select returns 2 columns - expected 1" },
        { "SELECT (1, 2) IN (SELECT 1, 2)", "1" },
        { "SELECT 2 IN u, 5 IN u", "1|NULL" },
        { "SELECT (SELECT a FROM u WHERE 0)", "NULL" },
        { "SELECT '2' IN (SELECT a FROM u)", "NULL" },
    });
}

TEST(Exec, SchemaTablesAndViews)
{
    // View w names two columns for three values. Creating it succeeds, and the mismatch is
    // reported only when it is queried.
    Db db("CREATE TABLE t(a INTEGER); CREATE VIEW v(x) AS SELECT a * 2 FROM t; CREATE VIEW w(p, q) AS SELECT 1, 2, 3");
    db.insert("t", "(1), (2)");
    // A view resolves its tables apart from the query that uses it. The expression t holding 9
    // therefore does not reach v, which still gives 2 and 4 and not 18. The schema table returns
    // each statement's text as it was written.
    expect_rows(db, {
        { "SELECT x FROM v", "2\n4" },
        { "SELECT * FROM w", "error: table w has 3 values for 2 columns" },
        { "SELECT type, name, tbl_name, sql FROM sqlite_master", "'table'|'t'|'t'|'CREATE TABLE t(a INTEGER)'\n'view'|'v'|'v'|'CREATE VIEW v(x) AS SELECT a * 2 FROM t'\n'view'|'w'|'w'|'CREATE VIEW w(p, q) AS SELECT 1, 2, 3'" },
        { "SELECT count(*) FROM sqlite_temp_master", "0" },
        { "WITH t AS (SELECT 9 AS a) SELECT x FROM v", "2\n4" },
    });
}

} // namespace

namespace {

TEST(Exec, StatementLevelCommonTableExpressions)
{
    using namespace hv::sql;
    Db db("CREATE TABLE t(a INTEGER)");
    db.insert("t", "(1), (2)");
    // Binds the WITH clause of a DELETE without running the DELETE. The parse tree and the Env are
    // gone when the lambda returns, so the result must keep its names and rows alive by itself.
    // EXPECT is used because a fatal assertion cannot return from a lambda that yields a value.
    auto bind = [&](const char* sql) {
        auto parsed = parse(sql);
        EXPECT_TRUE(parsed.has_value());
        eval::Env env;
        return exec::with_ctes(db.state, env, {}, parsed->at(0).as<Delete>()->with);
    };
    // A statement without WITH gives an empty list, not a null one or an error.
    auto none = bind("DELETE FROM t");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE((*none)->empty());

    // Entries keep their written order and their names are folded to lower case, so A is found as
    // a. The second reads the first: 1 + 1 = 2.
    auto two = bind("WITH A AS (SELECT 1 AS x), b AS (SELECT x + 1 AS y FROM a) DELETE FROM t");
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ((*two)->size(), 2u);
    EXPECT_EQ((**two)[0].first, "a");
    EXPECT_EQ((**two)[1].first, "b");
    EXPECT_EQ(sqltest::show_rows((**two)[1].second->rows), "2");

    // The rows are already computed here, so the recursion has run to its end at n = 3.
    auto recursive = bind("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3) DELETE FROM t");
    ASSERT_TRUE(recursive.has_value());
    EXPECT_EQ(sqltest::show_rows((**recursive)[0].second->rows), "1\n2\n3");

    EXPECT_EQ(bind("WITH b AS (SELECT * FROM a), a AS (SELECT 1) DELETE FROM t").error().message, "no such table: a");
    // The DELETE never uses u, yet its error is still reported. It names the missing column and
    // not the division by zero.
    EXPECT_EQ(bind("WITH u AS (SELECT 1 / 0, nosuch) DELETE FROM t").error().message, "no such column: nosuch");
}

} // namespace

namespace {

TEST(Exec, ColumnNames)
{
    Db db("CREATE TABLE t(a INTEGER, b TEXT); CREATE VIEW v(x, y) AS SELECT a, b FROM t");
    struct NameCase {
        const char* sql;
        const char* names;
    };
    // An alias comes first. A plain column takes its declared spelling, so A becomes a, while
    // ROWID keeps the query's spelling. Other expressions use their source text with its inner
    // spaces, as in "max( a )". USING merges a under a plain star, but "u.*" still lists both
    // columns of u. A compound takes its names from the left SELECT.
    for (const NameCase& c : std::initializer_list<NameCase> {
             { "SELECT A, ROWID, rowid, a+1, a  +  1 AS s, t.b FROM t", "a|ROWID|rowid|a+1|s|b" },
             { "SELECT * FROM t JOIN t AS u USING (a)", "a|b|b" },
             { "SELECT u.* FROM t JOIN t AS u USING (a)", "a|b" },
             { "VALUES (1, 2)", "column1|column2" },
             { "SELECT * FROM v", "x|y" },
             { "SELECT 1 AS p UNION SELECT 2 AS q", "p" },
             { "WITH c(n) AS (SELECT 1) SELECT * FROM c", "n" },
             { "SELECT count(*), max( a ) FROM t", "count(*)|max( a )" },
         }) {
        SCOPED_TRACE(c.sql);
        auto rel = db.query(c.sql);
        // The columns can be read only from a successful result, so a failing query ends the test
        // here.
        ASSERT_TRUE(rel.has_value()) << rel.error().message;
        std::string names;
        for (const auto& col : rel->cols)
            names += (names.empty() ? "" : "|") + col.name;
        EXPECT_EQ(names, c.names);
    }
    // A subquery without an alias gets this fixed table name, which the join test uses to qualify
    // a column.
    auto sub = db.query("SELECT * FROM (SELECT 1)");
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(sub->cols.at(0).table, "(subquery)");
}

} // namespace

namespace {

// Odd but valid shapes and hostile inputs: each gives its rows or a clean error.
TEST(Exec, OddShapes)
{
    // The schema brings together a table without a rowid, an indexed column and a view over an
    // indexed table.
    Db db("CREATE TABLE t(a INTEGER, b TEXT); CREATE TABLE kv(k TEXT PRIMARY KEY, v) WITHOUT ROWID; "
          "CREATE INDEX ia ON t(a); CREATE VIEW v AS SELECT * FROM t");
    // In t the value of a equals the rowid, 1 and 2, so lookups by either one must give the same
    // rows.
    db.insert("t", "(1, 'x'), (2, 'y')");
    db.insert("kv", "('a', 1)");
    // Several cases sit at number limits: 1e400 is infinite, so no rowid equals it, yet a range
    // between both infinities holds every a. LIMIT 1 with the largest OFFSET must not wrap round
    // and return a row. The recursive table named twice in one step supplies the same single row
    // to both names, so the result is 1, 2, 3 without repeats. A column repeated in USING is
    // merged once.
    expect_rows(db, {
        { "SELECT * FROM t, t WHERE a = 1", "error: ambiguous column name: a" },
        { "SELECT a FROM t GROUP BY 9223372036854775807", "2" },
        { "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT (SELECT n FROM c)) SELECT * FROM c", "error: no such table: c" },
        { "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT c.n + 1 FROM c, c AS d WHERE c.n < 3) SELECT * FROM c", "1\n2\n3" },
        { "SELECT rowid FROM kv", "error: no such column: rowid" },
        { "SELECT a FROM t ORDER BY (SELECT 1, 2)", "error: sub-select returns 2 columns - expected 1" },
        { "SELECT a, count(*) FROM t GROUP BY a ORDER BY count(*) DESC, 1 LIMIT 1 OFFSET 9223372036854775807", "" },
        { "SELECT * FROM t LEFT JOIN kv ON k = b RIGHT JOIN t AS u ON u.a = t.a FULL JOIN v USING (a)",
            "1|'x'|NULL|NULL|1|'x'|'x'\n2|'y'|NULL|NULL|2|'y'|'y'" },
        { "SELECT max(a) OVER () FROM t", "error: window functions are not supported: max()" },
        { "SELECT (a, b) IN (SELECT a, b FROM t) FROM t", "1\n1" },
        { "SELECT a FROM t WHERE rowid = 1e400", "" },
        { "SELECT a FROM t WHERE a BETWEEN -1e400 AND 1e400", "1\n2" },
        { "SELECT t.a FROM t JOIN t AS u ON u.a = t.a AND u.rowid IN (t.rowid, NULL, 99999999999999999999)", "1\n2" },
        { "SELECT * FROM v JOIN v USING (a, a, b)", "1|'x'\n2|'y'" },
        { "VALUES (1), (2) UNION VALUES (3) ORDER BY 1 DESC", "3\n2\n1" },
        { "SELECT 1 LIMIT 1 OFFSET -9223372036854775808", "1" },
        { "SELECT type, name FROM sqlite_master AS m JOIN t ON m.rootpage = t.a", "'table'|'t'" },
    });
}

} // namespace
