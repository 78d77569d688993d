// Data changes through the Database: INSERT with its column lists, defaults, rowids,
// conflict algorithms, upserts and RETURNING; UPDATE; DELETE; AUTOINCREMENT; CREATE
// TABLE, CREATE VIEW, CREATE INDEX and DROP.
#include <gtest/gtest.h>

#include "database_support.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/file.hpp"

namespace {

using namespace hv::sql;
using sqltest::exec;
using sqltest::show;

// One scenario, run by run_cases against a new database. Expected text is in the form show gives:
// columns joined by a bar, rows by a newline, text in single quotes, an empty string for no rows,
// and a failure as "error: " plus its message.
struct Case {
    const char* name;
    // May hold several statements, or be empty when the scenario starts from an empty database.
    const char* setup;  // must succeed
    // May hold several statements as well. If a later one fails, the work of the earlier ones
    // stays: in "ipk conversions" the key is 3 after the third UPDATE is refused.
    const char* sql;    // its rows or its error
    const char* result;
    // Runs on the same Database as sql, even after an expected error, so it can show what a failed
    // statement left behind, and changes() still reports on the last data change.
    const char* check;  // a query afterwards, or null
    // Read when check is set, so the two are null together.
    const char* after;
};

// Runs the table of cases in order. A case may rely on rowids starting at 1 and on total_changes()
// counting nothing but its own setup and sql, because no state carries over from the case before
// it.
void run_cases(std::span<const Case> cases)
{
    for (const Case& c : cases) {
        // The expectations below share the same source lines for all cases, so the trace is what
        // tells which case failed.
        SCOPED_TRACE(c.name);
        Database db;
        exec(db, c.setup);
        // EXPECT rather than ASSERT lets the check query and the remaining cases run after a
        // mismatch.
        EXPECT_EQ(show(db, c.sql), c.result);
        if (c.check)
            EXPECT_EQ(show(db, c.check), c.after);
    }
}

// Row values are settled before constraints are tested. For an INTEGER PRIMARY KEY, '12' becomes
// 12, 3.0 becomes 3 and NULL becomes the largest key plus one, 13, while 3.5 is a datatype
// mismatch. An omitted column takes its default, but an explicit NULL stays NULL unless REPLACE
// meets a NOT NULL column that has a default. The rowid is chosen before CHECK runs: with keys 1
// and 2 stored, a NULL key becomes 3 and fails id < 3.
TEST(Insert, Statements)
{
    // Several cases break two rules at once to fix which is reported. (1, 9) violates both b < 5
    // and UNIQUE on a, and CHECK is named; (1, 'b') collides on id and on u, and the id is named.
    // REPLACE deletes both colliding rows yet changes() is 1, since removed rows are not counted.
    // OR IGNORE over 1, 2, 3 with 2 present stores two rows, so changes() is 2 and total_changes()
    // is 3 with the one from setup. In "checks", NULL passes and '5abc' counts as 5, while 'abc'
    // counts as 0 and fails.
    const Case cases[] = {
        { "too few values", "CREATE TABLE t(a, b, c)", "INSERT INTO t VALUES (1, 2)",
            "error: table t has 3 columns but 2 values were supplied", nullptr, nullptr },
        { "list wider than values", "CREATE TABLE t(a, b, c)", "INSERT INTO t(a, b) VALUES (1)",
            "error: 1 values for 2 columns", nullptr, nullptr },
        { "empty select is not measured", "CREATE TABLE t(a, b); CREATE TABLE u(x)",
            "INSERT INTO t(a, b) SELECT x FROM u WHERE 0", "", "SELECT changes()", "0" },
        { "unknown column", "CREATE TABLE t(a)", "INSERT INTO t(nosuch) VALUES (1)",
            "error: table t has no column named nosuch", nullptr, nullptr },
        { "same column twice", "CREATE TABLE t(a)", "INSERT INTO t(a, a) VALUES (1, 2)", "", "SELECT a FROM t", "2" },
        { "defaults", "CREATE TABLE t(a DEFAULT 7, b DEFAULT (1 + 1), c)", "INSERT INTO t DEFAULT VALUES; "
            "INSERT INTO t(a) VALUES (NULL)", "", "SELECT rowid, a, b, c FROM t", "1|7|2|NULL\n2|NULL|2|NULL" },
        { "rowid columns", "CREATE TABLE t(a); CREATE TABLE p(id INTEGER PRIMARY KEY, v)",
            "INSERT INTO t(rowid, a) VALUES (10, 'x'); INSERT INTO p(rowid, v) VALUES (10, 'x'); "
            "INSERT INTO p(id, rowid) VALUES (5, 7)",
            "", "SELECT (SELECT rowid FROM t), group_concat(id) FROM p", "10|'5,10'" },
        { "integer primary key conversions", "CREATE TABLE p(id INTEGER PRIMARY KEY)",
            "INSERT INTO p VALUES ('12'), (3.0), (NULL)", "", "SELECT id FROM p", "3\n12\n13" },
        { "not an integer key", "CREATE TABLE p(id INTEGER PRIMARY KEY)", "INSERT INTO p VALUES (3.5)",
            "error: datatype mismatch", nullptr, nullptr },
        { "values see no rows of their own statement", "CREATE TABLE t(a)",
            "INSERT INTO t VALUES ((SELECT count(*) FROM t)), ((SELECT count(*) FROM t)); INSERT INTO t SELECT * FROM t",
            "", "SELECT count(*), sum(a) FROM t", "4|0" },
        { "or ignore counts what it stored", "CREATE TABLE t(a UNIQUE); INSERT INTO t VALUES (2)",
            "INSERT OR IGNORE INTO t VALUES (1), (2), (3)", "", "SELECT changes(), total_changes()", "2|3" },
        { "ignore NOT NULL and CHECK", "CREATE TABLE t(a NOT NULL, b CHECK (b > 0))",
            "INSERT OR IGNORE INTO t VALUES (NULL, 1), (1, 0), (2, 2)", "", "SELECT a, b FROM t", "2|2" },
        { "replace with a default", "CREATE TABLE t(a NOT NULL DEFAULT 5, b NOT NULL)",
            "INSERT OR REPLACE INTO t VALUES (NULL, 1); INSERT OR REPLACE INTO t VALUES (1, NULL)",
            "error: NOT NULL constraint failed: t.b", "SELECT a, b FROM t", "5|1" },
        { "NOT NULL before CHECK before UNIQUE", "CREATE TABLE t(a NOT NULL CHECK (a > 0) UNIQUE, b CHECK (b < 5)); "
            "INSERT INTO t VALUES (1, 1)",
            "INSERT INTO t VALUES (1, 9)", "error: CHECK constraint failed: b < 5", nullptr, nullptr },
        { "rowid conflict wins", "CREATE TABLE t(id INTEGER PRIMARY KEY, u UNIQUE); INSERT INTO t VALUES (1, 'a'), (2, 'b')",
            "INSERT INTO t VALUES (1, 'b')", "error: UNIQUE constraint failed: t.id", nullptr, nullptr },
        { "replace removes both, rowid moves", "CREATE TABLE t(id INTEGER PRIMARY KEY, u UNIQUE); "
            "INSERT INTO t VALUES (1, 'a'), (2, 'b')",
            "REPLACE INTO t VALUES (1, 'b')", "", "SELECT id, u, changes() FROM t", "1|'b'|1" },
        { "two unique indexes: the older is named", "CREATE TABLE t(a, b, c UNIQUE); CREATE UNIQUE INDEX ab ON t(a, b); "
            "INSERT INTO t VALUES (1, 2, 3)",
            "INSERT INTO t VALUES (1, 2, 3)", "error: UNIQUE constraint failed: t.c", nullptr, nullptr },
        { "composite unique", "CREATE TABLE t(a, b); CREATE UNIQUE INDEX ab ON t(a, b); INSERT INTO t VALUES (1, 2)",
            "INSERT INTO t VALUES (1, 2)", "error: UNIQUE constraint failed: t.a, t.b", nullptr, nullptr },
        { "nocase unique", "CREATE TABLE t(a UNIQUE COLLATE NOCASE, b UNIQUE); INSERT INTO t VALUES ('A', NULL)",
            "INSERT INTO t VALUES (NULL, NULL); INSERT INTO t VALUES ('a', NULL)", "error: UNIQUE constraint failed: t.a",
            "SELECT count(*) FROM t", "2" },
        { "checks", "CREATE TABLE t(x CHECK (x))",
            "INSERT INTO t VALUES (NULL), (3), (-0.5), ('5abc'); INSERT OR IGNORE INTO t VALUES (0), (0.0), ('abc')", "",
            "SELECT count(*) FROM t", "4" },
        { "check sees the rowid", "CREATE TABLE t(id INTEGER PRIMARY KEY, CHECK (id < 3)); INSERT INTO t VALUES (NULL), (NULL)",
            "INSERT INTO t VALUES (NULL)", "error: CHECK constraint failed: id < 3", nullptr, nullptr },
        { "schema table", "CREATE TABLE t(a)", "INSERT INTO SQLITE_SCHEMA VALUES (1, 2, 3, 4, 5)",
            "error: table SQLITE_SCHEMA may not be modified", nullptr, nullptr },
        { "view", "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t", "INSERT INTO v VALUES (1)",
            "error: cannot modify v because it is a view", nullptr, nullptr },
        { "sqlite_sequence may be written", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT)",
            "INSERT INTO sqlite_sequence VALUES ('t', 41); INSERT INTO t VALUES (NULL)", "", "SELECT id FROM t", "42" },
    };
    run_cases(cases);
}

// A conflict clause acts when the collision is on its own target. In the first case excluded.v is
// the rejected 'x' and plain v the stored 'a', giving 'xa'; last_insert_rowid() stays 9 because
// the update branch inserts nothing. A WHERE that is false, here 3 > 5, leaves the row alone and
// counts no change. RETURNING yields a row for the updated and for the inserted record alike.
TEST(Insert, UpsertAndReturning)
{
    // Target columns form a set, so (B, A) matches the index on (a, b) without regard to order or
    // case. A target with no unique index behind it is not an error in itself: the clause does not
    // apply, and the collision on t.a is reported as usual. OR IGNORE covers collisions outside
    // the target, but not one caused by DO UPDATE: setting b = 2 on row (1, 1) hits row (2, 2) and
    // fails in spite of it.
    const Case cases[] = {
        { "do update with excluded", "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'a'), (9, 'z')",
            "INSERT INTO t(id, v) VALUES (1, 'x') ON CONFLICT(id) DO UPDATE SET v = excluded.v || v",
            "", "SELECT id, v, changes(), last_insert_rowid() FROM t WHERE id = 1", "1|'xa'|1|9" },
        { "do nothing", "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'a')",
            "INSERT INTO t VALUES (1, 'x') ON CONFLICT DO NOTHING", "", "SELECT v, changes() FROM t", "'a'|0" },
        { "target as a set of columns", "CREATE TABLE t(a, b, n); CREATE UNIQUE INDEX ab ON t(a, b); INSERT INTO t VALUES (1, 2, 0)",
            "INSERT INTO t VALUES (1, 2, 5) ON CONFLICT(B, A) DO UPDATE SET n = n + excluded.n", "", "SELECT n FROM t", "5" },
        { "target without an index", "CREATE TABLE t(a UNIQUE, c); INSERT INTO t VALUES (1, 1)",
            "INSERT INTO t VALUES (1, 2) ON CONFLICT(c) DO NOTHING", "error: UNIQUE constraint failed: t.a", nullptr, nullptr },
        { "conflict on another index", "CREATE TABLE t(a UNIQUE, b UNIQUE); INSERT INTO t VALUES (1, 1)",
            "INSERT INTO t VALUES (1, 2) ON CONFLICT(b) DO NOTHING", "error: UNIQUE constraint failed: t.a", nullptr, nullptr },
        { "conflict on another index, ignored", "CREATE TABLE t(a UNIQUE, b UNIQUE); INSERT INTO t VALUES (1, 1)",
            "INSERT OR IGNORE INTO t VALUES (1, 2) ON CONFLICT(b) DO NOTHING", "", "SELECT count(*) FROM t", "1" },
        { "rowid target names no index", "CREATE TABLE t(a); INSERT INTO t(rowid, a) VALUES (1, 1)",
            "INSERT INTO t(rowid, a) VALUES (1, 2) ON CONFLICT(rowid) DO NOTHING", "error: UNIQUE constraint failed: t.rowid",
            nullptr, nullptr },
        { "do update into a third row", "CREATE TABLE t(a UNIQUE, b UNIQUE); INSERT INTO t VALUES (1, 1), (2, 2)",
            "INSERT OR IGNORE INTO t VALUES (1, 5) ON CONFLICT(a) DO UPDATE SET b = 2", "error: UNIQUE constraint failed: t.b",
            nullptr, nullptr },
        { "do update where false", "CREATE TABLE t(k PRIMARY KEY, v); INSERT INTO t VALUES (1, 5)",
            "INSERT INTO t VALUES (1, 3) ON CONFLICT(k) DO UPDATE SET v = excluded.v WHERE excluded.v > v", "",
            "SELECT v, changes() FROM t", "5|0" },
        { "returning names", "CREATE TABLE t(a, b)", "INSERT INTO t VALUES (1, 2) RETURNING *, a AS x, t.a, a+1, rowid",
            "1|2|1|1|2|1", nullptr, nullptr },
        { "returning a do update", "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'a')",
            "INSERT INTO t VALUES (1, 'b'), (2, 'c') ON CONFLICT(id) DO UPDATE SET v = 'u' RETURNING *", "1|'u'\n2|'c'",
            nullptr, nullptr },
        { "returning a table wildcard", "CREATE TABLE t(a)", "INSERT INTO t VALUES (1) RETURNING t.*",
            "error: RETURNING may not use \"TABLE.*\" wildcards", "SELECT count(*) FROM t", "0" },
    };
    run_cases(cases);

    // The text from show holds values without column names, so these checks read the query result
    // directly.
    Database db;
    exec(db, "CREATE TABLE t(a, b)");
    auto out = db.query("INSERT INTO t VALUES (1, 2) RETURNING *, a AS x, t.a, a+1");
    // ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(out.has_value());
    // An alias names its column, t.a is reported without the table, and an expression keeps its
    // source text.
    EXPECT_EQ(out->columns, (std::vector<std::string> { "a", "b", "x", "a", "a+1" }));
    auto none = db.query("INSERT INTO t SELECT 1, 2 WHERE 0 RETURNING *");
    ASSERT_TRUE(none.has_value());
    // A RETURNING clause that produced no row leaves the column list empty too, so callers can't
    // rely on names being there.
    EXPECT_TRUE(none->columns.empty());
}

// A plain table gives a new row the largest rowid present plus one: after row 5 of five is
// deleted, 5 is handed out again. AUTOINCREMENT also looks at the table's record in
// sqlite_sequence, so after key 100 is inserted and deleted the next key is 101. A new rowid
// starts at 1 even when the largest present is -5.
TEST(Insert, RowidsAndAutoincrement)
{
    // The record can be edited by hand, and the larger of it and the biggest key counts. With seq
    // at 1000 the next key is 1001; with seq set to 'abc' it gives no usable number, so key 1001
    // in the table leads to 1002. With both table and record emptied, numbering starts again at 1
    // and the record is written anew. 9223372036854775807 is the largest signed 64-bit value, so
    // no automatic rowid can follow it, but an explicit free one such as 5 is still accepted.
    const Case cases[] = {
        { "plain reuses the last rowid", "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2), (3), (4), (5); DELETE FROM t WHERE rowid = 5",
            "INSERT INTO t VALUES (6)", "", "SELECT max(rowid) FROM t", "5" },
        { "autoincrement does not", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v); INSERT INTO t(v) VALUES (1); "
            "INSERT INTO t VALUES (100, 2); DELETE FROM t WHERE id = 100",
            "INSERT INTO t(v) VALUES (3)", "", "SELECT id FROM t ORDER BY id", "1\n101" },
        { "sequence record", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v); INSERT INTO t(v) VALUES (1)",
            "SELECT * FROM sqlite_sequence", "'t'|1", nullptr, nullptr },
        { "sequence set by hand", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v); INSERT INTO t(v) VALUES (1); "
            "UPDATE sqlite_sequence SET seq = 1000",
            "INSERT INTO t(v) VALUES (2); UPDATE sqlite_sequence SET seq = 'abc'; INSERT INTO t(v) VALUES (3)", "",
            "SELECT id FROM t ORDER BY id", "1\n1001\n1002" },
        { "sequence row deleted", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v); INSERT INTO t VALUES (7, 1); "
            "DELETE FROM t; DELETE FROM sqlite_sequence",
            "INSERT INTO t(v) VALUES (2)", "", "SELECT id FROM t UNION ALL SELECT seq FROM sqlite_sequence", "1\n1" },
        { "update moving up raises the record", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v); INSERT INTO t(v) VALUES (1)",
            "UPDATE t SET id = 50", "", "SELECT seq FROM sqlite_sequence", "50" },
        { "no rowid left", "CREATE TABLE t(a); INSERT INTO t(rowid, a) VALUES (9223372036854775807, 1), (1, 2)",
            "INSERT INTO t VALUES (3)", "error: database or disk is full", "SELECT count(*) FROM t", "2" },
        { "explicit rowid still works", "CREATE TABLE t(a); INSERT INTO t(rowid, a) VALUES (9223372036854775807, 1)",
            "INSERT INTO t(rowid, a) VALUES (5, 3)", "", "SELECT count(*) FROM t", "2" },
        { "negative rowids continue at 1", "CREATE TABLE t(a); INSERT INTO t(rowid, a) VALUES (-5, 1)",
            "INSERT INTO t VALUES (2)", "", "SELECT rowid FROM t ORDER BY rowid", "-5\n1" },
    };
    run_cases(cases);

    Database db;
    exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1); INSERT INTO t(rowid, a) VALUES (10, 2)");
    EXPECT_EQ(db.last_insert_rowid, 10);
    // Moving a row to a new rowid is not an insert, so last_insert_rowid must still be 10
    // afterwards, not 20.
    exec(db, "UPDATE t SET rowid = 20 WHERE rowid = 10");
    EXPECT_EQ(db.last_insert_rowid, 10);
}

// All right-hand sides read the row as it was before the statement, which is why a = b, b = a
// swaps 1 and 2. Names are resolved before rows are visited, so an unknown column fails on an
// empty table too. When FROM joins one target row to several source rows, the row is updated once,
// from the first match: k = 1 meets 'x' and 'y', gets 'x', and changes() is 1; k = 2 has no match
// and keeps 0.
TEST(Update, Statements)
{
    // Setting rowid, oid or the INTEGER PRIMARY KEY moves the row and can collide with another.
    // REPLACE deletes the row in the way and counts one change. IGNORE skips just the colliding
    // row: with id = id + 1 over 1, 2, 3, row 1 is blocked by 2 and row 2 by 3, then 3 moves to 4,
    // leaving 1, 2 and 4. An empty sub-select assigns NULL to all its columns, while one of the
    // wrong width is an error.
    const Case cases[] = {
        { "swap", "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 2)", "UPDATE t SET a = b, b = a", "",
            "SELECT a, b, changes() FROM t", "2|1|1" },
        { "later assignment wins", "CREATE TABLE t(a); INSERT INTO t VALUES (1)", "UPDATE t SET a = 2, A = 3", "",
            "SELECT a FROM t", "3" },
        { "no row matches", "CREATE TABLE t(a); INSERT INTO t VALUES (1)", "UPDATE t SET a = 2 WHERE a = 5", "",
            "SELECT changes()", "0" },
        { "unknown column fails even without rows", "CREATE TABLE t(a)", "UPDATE t SET b = 1",
            "error: no such column: b", nullptr, nullptr },
        { "rowid move", "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'a')",
            "UPDATE t SET oid = 10", "", "SELECT id, v FROM t", "10|'a'" },
        { "a column named rowid", "CREATE TABLE t(rowid, v); INSERT INTO t VALUES (1, 'a')",
            "UPDATE t SET rowid = 10", "", "SELECT rowid, v FROM t", "10|'a'" },
        { "without rowid has no rowid names", "CREATE TABLE w(k PRIMARY KEY, v) WITHOUT ROWID", "UPDATE w SET rowid = 1",
            "error: no such column: rowid", nullptr, nullptr },
        { "ipk conversions", "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'a')",
            "UPDATE t SET id = '12'; UPDATE t SET id = 3.0; UPDATE t SET id = 3.5", "error: datatype mismatch",
            "SELECT id FROM t", "3" },
        { "rowid conflict", "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'a'), (2, 'b')",
            "UPDATE t SET id = 2 WHERE id = 1", "error: UNIQUE constraint failed: t.id", nullptr, nullptr },
        { "rowid move under REPLACE", "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'a'), (2, 'b')",
            "UPDATE OR REPLACE t SET id = 2 WHERE id = 1", "", "SELECT id, v, changes() FROM t", "2|'a'|1" },
        { "rowid move under IGNORE", "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')",
            "UPDATE OR IGNORE t SET id = id + 1", "", "SELECT id, v, changes() FROM t", "1|'a'|1\n2|'b'|1\n4|'c'|1" },
        { "row values", "CREATE TABLE t(a, b, c); INSERT INTO t VALUES (1, 2, 3)",
            "UPDATE t SET (a, b) = (b, a), (c) = 9", "", "SELECT a, b, c FROM t", "2|1|9" },
        { "row value of the wrong width", "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 2)",
            "UPDATE t SET (a, b) = (1, 2, 3)", "error: 2 columns assigned 1 values", nullptr, nullptr },
        { "sub-select of the wrong width", "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 2)",
            "UPDATE t SET (a, b) = (SELECT a FROM t)", "error: 2 columns assigned 1 values", nullptr, nullptr },
        { "empty sub-select", "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 2)",
            "UPDATE t SET (a, b) = (SELECT a, b FROM t WHERE 0)", "", "SELECT a, b FROM t", "NULL|NULL" },
        { "from", "CREATE TABLE t(k, v); CREATE TABLE u(k, w); INSERT INTO t VALUES (1, 0), (2, 0); "
            "INSERT INTO u VALUES (1, 'x'), (1, 'y'), (3, 'z')",
            "UPDATE t SET v = u.w FROM u WHERE u.k = t.k", "", "SELECT k, v, changes() FROM t", "1|'x'|1\n2|0|1" },
        { "returning", "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2)", "UPDATE t SET a = a * 10 RETURNING a, rowid",
            "10|1\n20|2", nullptr, nullptr },
        { "not null under update", "CREATE TABLE t(a NOT NULL); INSERT INTO t VALUES (1)", "UPDATE t SET a = NULL",
            "error: NOT NULL constraint failed: t.a", nullptr, nullptr },
        { "affinity", "CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (1, 1)", "UPDATE t SET a = '7', b = 7", "",
            "SELECT typeof(a), typeof(b) FROM t", "'integer'|'text'" },
        { "view", "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t", "UPDATE v SET a = 1",
            "error: cannot modify v because it is a view", nullptr, nullptr },
        { "with", "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2)", "WITH c(x) AS (SELECT 2) UPDATE t SET a = 0 WHERE a IN c",
            "", "SELECT a FROM t", "1\n0" },
    };
    run_cases(cases);
}

// A deletion must also remove the row's index entries; if the entry for 1 stayed behind, inserting
// 1 again would fail as a duplicate. A RETURNING list that can't be resolved fails the statement
// with the row still in place.
TEST(Delete, Statements)
{
    // Error messages repeat the table name as the statement wrote it, here sqlite_master and in
    // the INSERT cases SQLITE_SCHEMA.
    const Case cases[] = {
        { "all rows", "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2), (3)", "DELETE FROM t", "",
            "SELECT count(*), changes() FROM t", "0|3" },
        { "where and returning", "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'x'), (2, 'y')",
            "DELETE FROM t AS q WHERE q.a = 2 RETURNING *", "2|'y'", "SELECT a FROM t", "1" },
        { "returning error keeps the row", "CREATE TABLE t(a); INSERT INTO t VALUES (1)",
            "DELETE FROM t RETURNING nosuch", "error: no such column: nosuch", "SELECT a FROM t", "1" },
        { "index entries go", "CREATE TABLE t(a UNIQUE); INSERT INTO t VALUES (1), (2); DELETE FROM t WHERE a = 1",
            "INSERT INTO t VALUES (1)", "", "SELECT a FROM t WHERE a = 1", "1" },
        { "view", "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t", "DELETE FROM v",
            "error: cannot modify v because it is a view", nullptr, nullptr },
        { "schema", "CREATE TABLE t(a)", "DELETE FROM sqlite_master", "error: table sqlite_master may not be modified",
            nullptr, nullptr },
        { "missing", "CREATE TABLE t(a)", "DELETE FROM nosuch", "error: no such table: nosuch", nullptr, nullptr },
    };
    run_cases(cases);
}

// NULLs don't count as duplicates of each other, so the two NULLs are fine for a unique index and
// the two 1s are not; the failed CREATE leaves just the table in the schema. IF EXISTS silences a
// missing object but not one of the wrong kind: DROP TABLE IF EXISTS on a view is still an error.
TEST(Schema, CreateIndexAndDrop)
{
    // Tables and indexes share one set of names, compared without regard to case, so index i
    // collides with table I. Dropping a table takes along its automatic index, its named indexes
    // and its sqlite_sequence record, while the record of u and sqlite_sequence itself remain.
    const Case cases[] = {
        { "unique index over duplicates", "CREATE TABLE t(a); INSERT INTO t VALUES (1), (NULL), (NULL), (1)",
            "CREATE UNIQUE INDEX u ON t(a)", "error: UNIQUE constraint failed: t.a", "SELECT count(*) FROM sqlite_schema",
            "1" },
        { "unique index over NULLs", "CREATE TABLE t(a); INSERT INTO t VALUES (1), (NULL), (NULL)",
            "CREATE UNIQUE INDEX u ON t(a)", "", "SELECT count(*) FROM sqlite_schema", "2" },
        { "drop table view", "CREATE TABLE t(a); CREATE VIEW v AS SELECT 1", "DROP TABLE IF EXISTS v",
            "error: use DROP VIEW to delete view v", nullptr, nullptr },
        { "drop view table", "CREATE TABLE t(a)", "DROP VIEW t", "error: use DROP TABLE to delete table t", nullptr, nullptr },
        { "drop missing", "CREATE TABLE t(a)", "DROP TABLE x; ", "error: no such table: x", nullptr, nullptr },
        { "drop missing kinds", "CREATE TABLE t(a)", "DROP INDEX IF EXISTS i; DROP VIEW IF EXISTS v; DROP TRIGGER r",
            "error: no such trigger: r", nullptr, nullptr },
        { "drop sequence", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT)", "DROP TABLE sqlite_sequence",
            "error: table sqlite_sequence may not be dropped", nullptr, nullptr },
        { "drop schema table", "CREATE TABLE t(a)", "DROP TABLE sqlite_schemax", "error: no such table: sqlite_schemax",
            nullptr, nullptr },
        { "drop an automatic index", "CREATE TABLE t(a UNIQUE)", "DROP INDEX sqlite_autoindex_t_1",
            "error: index associated with UNIQUE or PRIMARY KEY constraint cannot be dropped", nullptr, nullptr },
        { "drop table takes its indexes and sequence", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, a UNIQUE); "
            "CREATE INDEX i ON t(a); INSERT INTO t VALUES (NULL, 1); CREATE TABLE u(id INTEGER PRIMARY KEY AUTOINCREMENT); "
            "INSERT INTO u VALUES (NULL)",
            "DROP TABLE T", "", "SELECT group_concat(name) FROM sqlite_schema UNION ALL SELECT group_concat(name) FROM sqlite_sequence",
            "'sqlite_sequence,u'\n'u'" },
        { "drop index", "CREATE TABLE t(a); CREATE INDEX i ON t(a)", "DROP INDEX I", "",
            "SELECT count(*) FROM sqlite_schema", "1" },
        { "drop view", "CREATE VIEW v AS SELECT 1", "DROP VIEW V", "", "SELECT count(*) FROM sqlite_schema", "0" },
        { "index name taken", "CREATE TABLE I(a); CREATE TABLE t(a)", "CREATE INDEX i ON t(a)",
            "error: table i already exists", nullptr, nullptr },
    };
    run_cases(cases);

    // Each drop raises the schema cookie once; a drop that finds nothing does not.
    Database db;
    exec(db, "CREATE TABLE t(a); CREATE INDEX i ON t(a)");
    // Taken after the setup, whose own CREATE statements raise the cookie as well, so that the
    // drops alone are measured.
    std::uint32_t cookie = db.state.schema_cookie;
    exec(db, "DROP INDEX IF EXISTS nosuch; DROP INDEX i");
    EXPECT_EQ(db.state.schema_cookie, cookie + 1);
}

// CREATE TABLE AS derives the new columns from the query: a repeated x becomes x:1, which needs
// quotes, INTEGER is written as INT, and the integer 2 from a REAL column reads back as 2.0. Its
// copied rows don't touch the counters: changes() still says 1 and total_changes() 3, from the
// inserts in setup.
TEST(Schema, CreateTableAndView)
{
    // IF NOT EXISTS is satisfied by an index of that name as well as by a table. The prefix
    // sqlite_ is reserved in any case, but plain sqlite is free. A view's query is resolved when
    // the view is created, so a missing table or a wrong column count is reported then and no
    // schema entry is left.
    const Case cases[] = {
        { "name taken by an index", "CREATE TABLE x(a); CREATE INDEX T ON x(a)", "CREATE TABLE t(a)",
            "error: index t already exists", nullptr, nullptr },
        { "if not exists", "CREATE TABLE x(a); CREATE INDEX T ON x(a)", "CREATE TABLE IF NOT EXISTS t(a)", "",
            "SELECT count(*) FROM sqlite_schema", "2" },
        { "reserved", "", "CREATE TABLE SQLITE_X(x)", "error: object name reserved for internal use: SQLITE_X", nullptr,
            nullptr },
        { "sqlite alone is free", "", "CREATE TABLE sqlite(x)", "", "SELECT name FROM sqlite_schema", "'sqlite'" },
        { "sequence made once", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v)",
            "CREATE TABLE u(id INTEGER PRIMARY KEY AUTOINCREMENT, v)", "",
            "SELECT group_concat(name) FROM sqlite_schema", "'t,sqlite_sequence,u'" },
        { "as select", "CREATE TABLE t(x INTEGER, y REAL); INSERT INTO t VALUES (1, 2), (3, 4)",
            "CREATE TABLE c AS SELECT x, x, y FROM t", "", "SELECT sql FROM sqlite_schema WHERE name = 'c' UNION ALL "
            "SELECT group_concat(rowid || ':' || x || ':' || \"x:1\" || ':' || y) FROM c",
            "'CREATE TABLE c(x INT,\"x:1\" INT,y REAL)'\n'1:1:1:2.0,2:3:3:4.0'" },
        { "as select of nothing", "CREATE TABLE t(x INTEGER)", "CREATE TABLE e AS SELECT * FROM t WHERE 0", "",
            "SELECT count(*), (SELECT sql FROM sqlite_schema WHERE name = 'e') FROM e", "0|'CREATE TABLE e(x INT)'" },
        { "as select counts nothing", "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2); INSERT INTO t VALUES (3)",
            "CREATE TABLE c AS SELECT * FROM t", "", "SELECT changes(), total_changes()", "1|3" },
        { "view column count", "", "CREATE VIEW v(x, y) AS SELECT 1", "error: expected 2 columns for 'v' but got 1",
            nullptr, nullptr },
        { "view of nothing", "", "CREATE VIEW v AS SELECT * FROM missing", "error: no such table: missing",
            "SELECT count(*) FROM sqlite_schema", "0" },
        { "view", "CREATE TABLE t(a); INSERT INTO t VALUES (1)", "CREATE VIEW v(x) AS SELECT a FROM t", "",
            "SELECT x FROM v", "1" },
    };
    run_cases(cases);

    // Every successful CREATE raises the schema cookie by exactly one.
    Database db;
    exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT)");
    // AUTOINCREMENT makes sqlite_sequence along with t, yet the statement counts once.
    EXPECT_EQ(db.state.schema_cookie, 1u);
    // The second statement finds t already there and does nothing, so the view alone accounts for
    // the step to 2.
    exec(db, "CREATE VIEW v AS SELECT 1; CREATE TABLE IF NOT EXISTS t(a)");
    EXPECT_EQ(db.state.schema_cookie, 2u);
}

// CREATE TABLE AS composes its own CREATE text from the column names. If a keyword such as order
// or select, or a name with a space, stood in it without quotes, the text could not be parsed
// again as SQL.
TEST(Schema, NamesThatNeedQuotesSurviveAFileWrite)
{
    Database db;
    // The second x has no spelling of its own in the query; it is stored as x:1, whose colon makes
    // quotes necessary.
    exec(db, "CREATE TABLE t2 AS SELECT 1 AS \"order\", 2 AS \"a b\", 3 AS x, 4 AS x; "
             "CREATE TABLE \"select\" AS SELECT 'v' AS \"Where\"");
    EXPECT_EQ(show(db, "SELECT sql FROM sqlite_schema ORDER BY name"),
        "'CREATE TABLE \"select\"(\"Where\")'\n'CREATE TABLE t2(\"order\",\"a b\",x,\"x:1\")'");
    // The round trip goes through the byte image in memory, with no file on disk. Both steps can
    // fail, and the ASSERTs guard the dereferences that follow.
    auto image = file::write(db.state);
    ASSERT_TRUE(image.has_value()) << image.error().message;
    auto state = file::read(*image);
    ASSERT_TRUE(state.has_value()) << state.error().message;
    Database back;
    // Replaces the whole state of a fresh Database, so the queries below see nothing but what the
    // image carried.
    back.state = std::move(*state);
    EXPECT_EQ(show(back, "SELECT \"order\", \"a b\", x, \"x:1\" FROM t2"), "1|2|3|4");
    EXPECT_EQ(show(back, "SELECT \"Where\" FROM \"select\""), "'v'");
}

// A name stays bare when it starts with a letter or underscore, goes on with letters, digits or
// underscores, and is not a keyword that needs quoting. The empty name, a leading digit, a space,
// a colon and a non-ASCII letter all force quotes, and an inner quote is doubled: a"b becomes
// "a""b". Keywords are matched in any case, as Select shows, but key and rowid stay bare.
TEST(Schema, QuoteIdent)
{
    // Hides the file-level Case inside this test; these pairs need no database.
    struct Case {
        const char* name;
        const char* quoted;
    };
    const Case cases[] = {
        { "a", "a" }, { "_x1", "_x1" }, { "", "\"\"" }, { "1a", "\"1a\"" }, { "a b", "\"a b\"" }, { "x:1", "\"x:1\"" },
        { "order", "\"order\"" }, { "Select", "\"Select\"" }, { "a\"b", "\"a\"\"b\"" }, { "é", "\"é\"" },
        { "rowid", "rowid" }, { "key", "key" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dml::quote_ident(c.name), c.quoted);
    }
}

// The limit is on the data held, and hitting it must leave the database usable. Sixteen blobs take
// 256,000,000 bytes, under the 268,435,456 of 256 MiB; a seventeenth would bring them to
// 272,000,000.
TEST(Limits, TheDatabaseHoldsAtMostItsLargestFile)
{
    // Rows of 16,000,000-byte blobs: the seventeenth would pass 256 MiB of encoded rows.
    Database db;
    exec(db, "CREATE TABLE t(b, c)");
    int stored = 0;
    // The bound of 20 ends the loop even if no insert is refused; stored would then be 20 and fail
    // the check for 16.
    for (; stored < 20; ++stored) {
        auto done = db.query("INSERT INTO t(b) VALUES (zeroblob(16000000))");
        // Breaking before the increment keeps stored equal to the number of inserts that
        // succeeded.
        if (!done) {
            EXPECT_EQ(done.error().message, "database or disk is full");
            EXPECT_EQ(done.error().code, SqlError::full);
            break;
        }
    }
    EXPECT_EQ(stored, 16);
    // The refused insert must leave no row behind.
    EXPECT_EQ(show(db, "SELECT count(*) FROM t"), "16");

    // Removing a row makes room again; an update that grows past the limit is undone.
    exec(db, "DELETE FROM t WHERE rowid = 1; INSERT INTO t(b) VALUES (zeroblob(16000000))");
    // A single byte fits in the roughly 12 million that remain, so the update itself is not what
    // is refused next.
    EXPECT_EQ(show(db, "UPDATE t SET c = x'00' WHERE rowid = 2"), "");
    EXPECT_EQ(show(db, "UPDATE t SET c = zeroblob(16000000) WHERE rowid = 3"), "error: database or disk is full");
    // count(c) skips NULLs, so 1 means row 2 kept its byte and row 3 got its old NULL back.
    EXPECT_EQ(show(db, "SELECT count(c) FROM t"), "1");
}

// rowid, oid and _rowid_ name the row's rowid wherever no real column takes the name:
// a table with a real rowid column still reaches its rowid as oid and _rowid_.
const sqltest::ScriptCase rowid_names[] = {
    { "plain table", "CREATE TABLE t(a); INSERT INTO t VALUES (5)", "",
        "SELECT rowid, oid, _rowid_, t.oid, t._ROWID_ FROM t" },
    { "a real rowid column", "CREATE TABLE t(rowid TEXT, a); INSERT INTO t VALUES ('x', 1); "
        "INSERT INTO t(_rowid_, rowid, a) VALUES (7, 'y', 2)", "UPDATE t SET oid = 9 WHERE _rowid_ = 7",
        "SELECT _rowid_, oid, rowid, a, t._rowid_ FROM t WHERE oid > 0 ORDER BY _rowid_ DESC" },
    { "a real oid column", "CREATE TABLE t(oid, a); INSERT INTO t VALUES (10, 1)", "",
        "SELECT rowid, oid, _rowid_, max(_rowid_) FROM t" },
};

// The cases above list no expected output, so the answers to compare with must come from the peer.
// In the second case the row inserted at rowid 7 is moved to 9 through oid, while its real rowid
// column keeps 'y'; in the third, oid reads the column's 10 and rowid still gives 1.
TEST(Dml, RowidNamesMatchPythonsSqlite3)
{
    sqltest::expect_peer_agrees(rowid_names);
}

} // namespace
