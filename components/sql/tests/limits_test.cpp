// Work bounds of a statement: row steps and bytes of intermediate results, views that
// read each other, and nesting depth, each failing with its message in bounded time.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "exec_support.hpp"

namespace {

using sqltest::Db;

// Builds a list of one-column rows for an insert: 3 gives "(1), (2), (3)".
std::string numbers(int n)
{
    std::string values;
    for (int i = 1; i <= n; ++i)
        values += fmt::format("{}({})", i > 1 ? ", " : "", i);
    return values;
}

// The triple join would visit 1000^3 = 10^9 combinations, and the recursive query has no end
// condition, so only the budget stops it. The blob query has just 30 rows but 300000000 bytes.
TEST(Limits, CrossJoinAndRecursionRunOutOfBudget)
{
    Db db("CREATE TABLE t(x INTEGER); CREATE TABLE big(x INTEGER)");
    db.insert("t", numbers(1000));
    db.insert("big", numbers(10000));
    EXPECT_EQ(db.rows("SELECT count(*) FROM t a, t b, t c"), "error: statement too large for this world");
    EXPECT_EQ(db.rows("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT r.n + big.x FROM r, big) SELECT count(*) FROM r"),
        "error: statement too large for this world");
    // Bytes count as well as rows: a few rows of long texts.
    EXPECT_EQ(db.rows("SELECT count(*) FROM (SELECT zeroblob(10000000) FROM t LIMIT 30)"), "error: statement too large for this world");
    // A million row pairs still fit, and they run after three failures on the same database, so a
    // failed statement must not use up the budget of the next.
    EXPECT_EQ(db.rows("SELECT count(*) FROM t a, t b"), "1000000");
}

TEST(Limits, ViewsThatReadEachOther)
{
    // v1 names v2 before v2 exists, so the cycle can only be found when a view is read. The third
    // view reaches itself through an IN subquery instead of FROM.
    Db db("CREATE TABLE t(x INTEGER); CREATE VIEW v1 AS SELECT * FROM v2; CREATE VIEW v2 AS SELECT * FROM v1; "
          "CREATE VIEW self AS SELECT 1 FROM t WHERE x IN (SELECT * FROM self)");
    db.insert("t", "(1)");
    EXPECT_EQ(db.rows("SELECT * FROM v1"), "error: view v1 is circularly defined");
    EXPECT_EQ(db.rows("SELECT * FROM self"), "error: view self is circularly defined");
}

TEST(Limits, ChainOfViews)
{
    Db db("CREATE TABLE t(x INTEGER); CREATE VIEW v0 AS SELECT x FROM t");
    db.insert("t", "(7)");
    std::string schema;
    // No view here is circular; the chain is merely long, so it has to hit the depth limit and not
    // the cycle check.
    for (int i = 1; i <= 3000; ++i)
        schema += fmt::format("CREATE VIEW v{} AS SELECT x FROM v{};", i, i - 1);
    db.create(schema);
    EXPECT_EQ(db.rows("SELECT x FROM v100"), "7");
    EXPECT_EQ(db.rows("SELECT x FROM v3000"), "error: statement nests too deeply for this world");
}

TEST(Limits, NestedSubqueries)
{
    Db db;
    std::string sql = "SELECT 1";
    for (int i = 0; i < 900; ++i)
        sql = "SELECT (" + sql + ")";
    EXPECT_EQ(db.rows(sql), "error: statement nests too deeply for this world");
    std::string shallow = "SELECT 1";
    // Each of the 100 levels adds 1 to the innermost 1, so the result 101 shows that every level
    // was evaluated.
    for (int i = 0; i < 100; ++i)
        shallow = "SELECT (" + shallow + ") + 1";
    EXPECT_EQ(db.rows(shallow), "101");
}

} // namespace
