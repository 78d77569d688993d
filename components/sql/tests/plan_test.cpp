// The index planner: which rows each access path visits and in what order, the plan
// lines it files, the order flags it hands the select core, and the width estimates
// behind its choices.
#include <gtest/gtest.h>

#include "exec_support.hpp"
#include "hv/sql/parser.hpp"

namespace {

using sqltest::Db;
using namespace hv::sql;

// Statements run against small databases, and both their rows and their plan lines are compared as
// exact text. Few cases have an ORDER BY, so the expected rows also record the order in which the
// chosen path visits them. A changed choice of index, visiting order or plan wording therefore
// fails a case. Statements that cannot be run or planned appear as error text in both columns. A
// few checks call the planner's estimate and order functions directly, without SQL.
struct PlanCase {
    const char* sql;
    const char* rows;
    const char* plan;
};

void expect_plans(const Db& db, std::initializer_list<PlanCase> cases)
{
    for (const PlanCase& c : cases) {
        // The trace names the statement in a failure message, and the EXPECT checks let the
        // remaining cases run after one fails.
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db.rows(c.sql), c.rows);
        EXPECT_EQ(db.plan(c.sql), c.plan);
    }
}

Db five(std::string_view indexes)
{
    // Rowids follow insertion order: 3 is row 1, the two 1s are rows 2 and 5, NULL is row 3 and 7
    // is row 4. The expected rowids in the tests below depend on this order.
    Db db("CREATE TABLE t(a INTEGER, b TEXT)");
    db.insert("t", "(3, 'x'), (1, 'y'), (NULL, 'x'), (7, 'Z'), (1, 'x')");
    // Indexes are created after the rows are in, so they have to pick up existing rows.
    db.create(indexes);
    return db;
}

// A usable rowid term gives a SEARCH even when it can match nothing, as with 3.5 or an empty IN
// list. A term under OR is not used, so that case scans and filters.
TEST(Plan, RowidPaths)
{
    // IN keys are visited once each in ascending order, so (4, 2, 4, 99) gives 2 then 4. A bound
    // written as 5 > rowid is turned round to rowid<?. Every number sorts before text, so rowid <
    // 'abc' keeps all five rows, while a NULL bound keeps none.
    expect_plans(five(""), {
        { "SELECT rowid FROM t WHERE rowid = 3", "3", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid=?)" },
        { "SELECT rowid FROM t WHERE rowid = 9", "", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid=?)" },
        { "SELECT rowid FROM t WHERE rowid = '3' OR 0", "3", "0:SCAN t" },
        { "SELECT rowid FROM t WHERE rowid = 3.0", "3", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid=?)" },
        { "SELECT rowid FROM t WHERE rowid = 3.5", "", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid=?)" },
        { "SELECT rowid FROM t WHERE rowid IN (4, 2, 4, 99)", "2\n4", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid=?)" },
        { "SELECT rowid FROM t WHERE rowid IN ()", "", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid=?)" },
        { "SELECT rowid FROM t WHERE rowid > 2 AND rowid <= 4", "3\n4", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid>? AND rowid<=?)" },
        { "SELECT rowid FROM t WHERE rowid BETWEEN 2 AND 4", "2\n3\n4", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid>=? AND rowid<=?)" },
        { "SELECT rowid FROM t WHERE 5 > rowid AND rowid > NULL", "", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)" },
        { "SELECT rowid FROM t WHERE rowid < 'abc'", "1\n2\n3\n4\n5", "0:SEARCH t USING INTEGER PRIMARY KEY (rowid<?)" },
        { "SELECT * FROM t ORDER BY rowid", "3|'x'\n1|'y'\nNULL|'x'\n7|'Z'\n1|'x'", "0:SCAN t" },
    });
}

TEST(Plan, IndexSearches)
{
    // Equal keys come out in rowid order, so a IN (3, NULL, 1, 3) gives rows 2 and 5 for key 1,
    // then row 1 for key 3. Only one lower bound reaches the plan; the other still filters. A
    // value from random(), a subquery, another collation or a column of the same row is not used
    // as a search key. Descending order needs no sort, since the index can be read backwards.
    expect_plans(five("CREATE INDEX ia ON t(a)"), {
        { "SELECT * FROM t WHERE a = 1", "1|'y'\n1|'x'", "0:SEARCH t USING INDEX ia (a=?)" },
        { "SELECT a FROM t WHERE a = 1", "1\n1", "0:SEARCH t USING COVERING INDEX ia (a=?)" },
        { "SELECT a FROM t WHERE a = NULL", "", "0:SEARCH t USING COVERING INDEX ia (a=?)" },
        { "SELECT rowid FROM t WHERE a IN (3, NULL, 1, 3)", "2\n5\n1", "0:SEARCH t USING COVERING INDEX ia (a=?)" },
        { "SELECT a FROM t WHERE a > 1 AND a > 5", "7", "0:SEARCH t USING COVERING INDEX ia (a>?)" },
        { "SELECT a FROM t WHERE a < 5", "1\n1\n3", "0:SEARCH t USING COVERING INDEX ia (a<?)" },
        { "SELECT a FROM t WHERE a = '1'", "1\n1", "0:SEARCH t USING COVERING INDEX ia (a=?)" },
        { "SELECT a FROM t WHERE a = random()", "", "0:SCAN t USING COVERING INDEX ia" },
        { "SELECT b FROM t WHERE a = (SELECT 1)", "'y'\n'x'", "0:SCAN t" },
        { "SELECT b FROM t WHERE a = 1 COLLATE NOCASE", "'y'\n'x'", "0:SCAN t" },
        { "SELECT rowid FROM t WHERE a = b", "", "0:SCAN t" },
        { "SELECT * FROM t ORDER BY a", "NULL|'x'\n1|'y'\n1|'x'\n3|'x'\n7|'Z'", "0:SCAN t USING INDEX ia" },
        { "SELECT a FROM t ORDER BY a DESC", "7\n3\n1\n1\nNULL", "0:SCAN t USING COVERING INDEX ia" },
        { "SELECT a, count(*) FROM t GROUP BY a", "NULL|1\n1|2\n3|1\n7|1", "0:SCAN t USING COVERING INDEX ia" },
        { "SELECT count(*) FROM t", "5", "0:SCAN t USING COVERING INDEX ia" },
        { "SELECT DISTINCT a FROM t ORDER BY a", "NULL\n1\n3\n7", "0:SCAN t USING COVERING INDEX ia\n0:USE TEMP B-TREE FOR DISTINCT\n0:USE TEMP B-TREE FOR ORDER BY" },
        { "SELECT a, count(*) FROM t GROUP BY a ORDER BY a NULLS LAST", "1|2\n3|1\n7|1\nNULL|1", "0:SCAN t USING COVERING INDEX ia\n0:USE TEMP B-TREE FOR ORDER BY" },
        { "SELECT b FROM t ORDER BY b", "'Z'\n'x'\n'x'\n'x'\n'y'", "0:SCAN t\n0:USE TEMP B-TREE FOR ORDER BY" },
    });
    // Within a = 1 the index orders by b, so 'x' (row 5) comes before 'y' (row 2), and the IN case
    // gives 5, 2, 1. Fixing a by equality also lets ORDER BY b and GROUP BY b, a go without a
    // sort. Mixed directions on a and b cannot come from this index either way.
    expect_plans(five("CREATE INDEX iab ON t(a, b)"), {
        { "SELECT rowid FROM t WHERE a IN (1, 3) AND b IN ('y', 'x')", "5\n2\n1", "0:SEARCH t USING COVERING INDEX iab (a=? AND b=?)" },
        { "SELECT b FROM t WHERE a = 1 ORDER BY b", "'x'\n'y'", "0:SEARCH t USING COVERING INDEX iab (a=?)" },
        { "SELECT b, count(*) FROM t WHERE a = 1 GROUP BY b, a", "'x'|1\n'y'|1", "0:SEARCH t USING COVERING INDEX iab (a=?)" },
        { "SELECT a FROM t WHERE a = 1 AND b > 'a' AND b <= 'x'", "1", "0:SEARCH t USING COVERING INDEX iab (a=? AND b>? AND b<=?)" },
        { "SELECT a, b FROM t ORDER BY a, b DESC", "NULL|'x'\n1|'y'\n1|'x'\n3|'x'\n7|'Z'", "0:SCAN t\n0:USE TEMP B-TREE FOR ORDER BY" },
    });
    // The index that matches both equality terms wins over the one that matches only a.
    expect_plans(five("CREATE INDEX ia ON t(a); CREATE INDEX iab ON t(a, b)"), {
        { "SELECT rowid FROM t WHERE a = 1 AND b = 'x'", "5", "0:SEARCH t USING COVERING INDEX iab (a=? AND b=?)" },
    });
    expect_plans(five("CREATE UNIQUE INDEX ub ON t(b, a); CREATE INDEX ib ON t(b)"), {
        { "SELECT rowid FROM t WHERE b = 'x' AND a = 3", "1", "0:SEARCH t USING COVERING INDEX ub (b=? AND a=?)" },
    });
    // Between two identical indexes the later one is chosen.
    expect_plans(five("CREATE INDEX i1 ON t(a); CREATE INDEX i2 ON t(a)"), {
        { "SELECT * FROM t WHERE a = 7", "7|'Z'", "0:SEARCH t USING INDEX i2 (a=?)" },
    });
}

TEST(Plan, CollationsAndAffinitiesNeverLoseRows)
{
    Db db("CREATE TABLE t1(d TEXT COLLATE NOCASE, n INTEGER); CREATE TABLE t2(c TEXT, k TEXT); CREATE INDEX ic ON t2(c); CREATE INDEX ik ON t2(k)");
    db.insert("t1", "('abc', 5), ('ABC', 7)");
    db.insert("t2", "('ABC', '05'), ('abc', '7'), ('x', '5')");
    // The left operand's collation governs the comparison. With t1.d on the left it is NOCASE,
    // which the BINARY index ic cannot search, so both spellings match for each outer row. With
    // t2.c on the left it is BINARY and each outer row finds one. Comparing text k with an integer
    // is numeric, so 5 matches both '05' and '5', which an index in text order keeps apart.
    expect_plans(db, {
        { "SELECT t2.rowid FROM t1, t2 WHERE t1.d = t2.c", "1\n2\n1\n2", "0:SCAN t1\n0:SCAN t2 USING COVERING INDEX ic" },
        { "SELECT t2.rowid FROM t1, t2 WHERE t2.c = t1.d", "2\n1", "0:SCAN t1\n0:SEARCH t2 USING COVERING INDEX ic (c=?)" },
        { "SELECT c FROM t2 WHERE k = CAST('5' AS INTEGER)", "'ABC'\n'x'", "0:SCAN t2" },
        { "SELECT t2.c FROM t1, t2 WHERE t2.k = t1.n", "'ABC'\n'x'\n'abc'", "0:SCAN t1\n0:SCAN t2" },
        { "SELECT t2.c FROM t1 JOIN t2 ON t2.k = t1.n", "'ABC'\n'x'\n'abc'", "0:SCAN t1\n0:SCAN t2" },
    });
    Db nocase("CREATE TABLE t(c TEXT COLLATE NOCASE); CREATE INDEX ic ON t(c); CREATE INDEX ib ON t(c COLLATE BINARY)");
    nocase.insert("t", "('abc'), ('Abc'), ('x')");
    // Index ic takes NOCASE from its column and finds both spellings of 'ABC'. The BINARY index ib
    // would find neither, so it must not be chosen.
    expect_plans(nocase, {
        { "SELECT c FROM t WHERE c = 'ABC'", "'abc'\n'Abc'", "0:SEARCH t USING COVERING INDEX ic (c=?)" },
    });
    // A name the outer query has but a later FROM item may hold is read from the later item.
    Db later("CREATE TABLE o(x INTEGER); CREATE TABLE p(a INTEGER); CREATE TABLE q(x INTEGER); CREATE INDEX ia ON p(a)");
    later.insert("o", "(1)");
    later.insert("p", "(1), (2)");
    later.insert("q", "(2)");
    // Here x is q.x, which is 2. In the next query there is no q, so x falls back to o.x, which is
    // 1.
    EXPECT_EQ(later.rows("SELECT (SELECT p.a FROM p, q WHERE p.a = x) FROM o"), "2");
    EXPECT_EQ(later.rows("SELECT (SELECT p.a FROM p WHERE p.a = x) FROM o"), "1");
}

TEST(Plan, WithoutRowidAndJoins)
{
    Db db("CREATE TABLE kv(k TEXT PRIMARY KEY, val) WITHOUT ROWID; CREATE TABLE t1(x INTEGER); CREATE TABLE t2(a INTEGER); CREATE INDEX ia ON t2(a)");
    db.insert("kv", "('b', 1), ('a', 2), ('c', 3)");
    db.insert("t1", "(1), (2)");
    db.insert("t2", "(2), (1), (2)");
    // Rows of kv come out in key order, not insertion order. In the join, x = 1 finds row 2 of t2,
    // then x = 2 finds rows 1 and 3.
    expect_plans(db, {
        { "SELECT val FROM kv WHERE k = 'b'", "1", "0:SEARCH kv USING PRIMARY KEY (k=?)" },
        { "SELECT k FROM kv", "'a'\n'b'\n'c'", "0:SCAN kv" },
        { "SELECT t2.rowid FROM t1 JOIN t2 ON t2.a = t1.x", "2\n1\n3", "0:SCAN t1\n0:SEARCH t2 USING COVERING INDEX ia (a=?)" },
        { "SELECT t2.rowid FROM t1 JOIN t2 ON t2.a = nosuch", "error: no such column: nosuch", "error: no such column: nosuch" },
        { "SELECT * FROM t1 WHERE 0 = 1 JOIN t2", "error: near \"JOIN\": syntax error", "error: near \"JOIN\": syntax error" },
    });
    Db empty("CREATE TABLE e(x INTEGER); CREATE TABLE t2(a INTEGER); CREATE INDEX ia ON t2(a)");
    // Table e has no rows, yet the search on t2 must still be in the plan.
    EXPECT_EQ(empty.plan("SELECT * FROM e JOIN t2 ON t2.a = e.x"), "0:SCAN e\n0:SEARCH t2 USING INDEX ia (a=?)");
}

TEST(Plan, Widths)
{
    // The estimate is ten times the base-2 logarithm, rounded: 8 gives 30, 12 gives 36 and 400
    // gives 86. Zero has no logarithm and is expected to give 0, like 1.
    for (auto [x, e] : std::initializer_list<std::pair<std::uint64_t, std::int32_t>> {
             { 4, 20 }, { 8, 30 }, { 12, 36 }, { 16, 40 }, { 20, 43 }, { 32, 50 }, { 48, 56 }, { 64, 60 }, { 400, 86 }, { 0, 0 }, { 1, 0 } })
        EXPECT_EQ(exec::log_est(x), e) << x;
    // An entry of ub holds less than a row of u with its text and blob, so the index is scanned.
    // An entry of vy holds y and the rowid, just as a row of v does, so nothing is gained and the
    // table is scanned.
    Db db("CREATE TABLE u(a TEXT, b INTEGER, c BLOB); CREATE INDEX ub ON u(b); CREATE TABLE v(id INTEGER PRIMARY KEY, y INTEGER); CREATE INDEX vy ON v(y)");
    EXPECT_EQ(db.plan("SELECT b FROM u"), "0:SCAN u USING COVERING INDEX ub");
    EXPECT_EQ(db.plan("SELECT y FROM v"), "0:SCAN v");
}

TEST(Plan, ExplainSequences)
{
    Db db("CREATE TABLE a(x INTEGER, y TEXT); CREATE TABLE b(x INTEGER PRIMARY KEY, z TEXT)");
    // ORDER BY 2 sorts by the count, which grouping does not order, so a second temporary tree
    // follows the one for GROUP BY.
    EXPECT_EQ(db.plan("SELECT a.y, count(*) FROM a JOIN b ON b.x = a.x GROUP BY a.y ORDER BY 2"),
        "0:SCAN a\n0:SEARCH b USING INTEGER PRIMARY KEY (rowid=?)\n0:USE TEMP B-TREE FOR GROUP BY\n0:USE TEMP B-TREE FOR ORDER BY");
    // The scan inside the subquery is listed under 1 and before the scan of the subquery itself;
    // the compound line follows both arms.
    EXPECT_EQ(db.plan("SELECT x FROM a UNION SELECT x FROM (SELECT x FROM b) ORDER BY 1"),
        "0:SCAN a\n1:SCAN b\n0:SCAN (subquery)\n0:COMPOUND QUERY\n0:USE TEMP B-TREE FOR ORDER BY");
}

} // namespace

namespace {

TEST(Plan, OrderAndGroupFlags)
{
    using exec::Target;
    Target a { 0 };
    Target b { 1 };
    Target rowid {};
    // Stands for the order an index on (a, b) delivers: a, then b, then the rowid to separate
    // equal keys, all ascending. The number passed with it below counts the leading columns fixed
    // by equality.
    exec::Delivered ab_rowid = { { a, false }, { b, false }, { rowid, false } };
    EXPECT_TRUE(exec::in_order(ab_rowid, 0, { { a, false }, { b, false } }));
    EXPECT_TRUE(exec::in_order(ab_rowid, 0, { { a, true }, { b, true } }));   // read backwards
    EXPECT_FALSE(exec::in_order(ab_rowid, 0, { { a, false }, { b, true } })); // mixed directions
    EXPECT_TRUE(exec::in_order(ab_rowid, 1, { { b, true } }));                // a fixed by equality
    EXPECT_TRUE(exec::in_order(ab_rowid, 1, { { a, false }, { b, false }, { rowid, false } }));
    EXPECT_FALSE(exec::in_order(ab_rowid, 0, { { b, false } }));
    // Grouping ignores the order in which the columns are named, but they must cover a leading run
    // of the delivered order. With a free, equal values of b can lie apart, so grouping by b alone
    // fails. With all three fixed, a column outside the delivered list still fails.
    EXPECT_TRUE(exec::in_groups(ab_rowid, 0, { b, a }));
    EXPECT_TRUE(exec::in_groups(ab_rowid, 1, { b, a }));
    EXPECT_FALSE(exec::in_groups(ab_rowid, 0, { b }));
    EXPECT_FALSE(exec::in_groups(ab_rowid, 3, { rowid, b, Target { 2 } }));

    // The shape flags the planner sets, read through the select core's plan lines.
    Db db("CREATE TABLE t(a INTEGER, b TEXT); CREATE INDEX iab ON t(a, b DESC)");
    // This order is the index's exact reverse, so a backward scan serves it.
    EXPECT_EQ(db.plan("SELECT a, b FROM t ORDER BY a DESC, b"), "0:SCAN t USING COVERING INDEX iab");
    EXPECT_EQ(db.plan("SELECT b, count(*) FROM t WHERE a = 3 GROUP BY b"), "0:SEARCH t USING COVERING INDEX iab (a=?)");
    // A range on a leaves b ordered only within each value of a, so a sort is needed, unlike under
    // the equality above.
    EXPECT_EQ(db.plan("SELECT b FROM t WHERE a > 3 ORDER BY b"), "0:SEARCH t USING COVERING INDEX iab (a>?)\n0:USE TEMP B-TREE FOR ORDER BY");
}

} // namespace
