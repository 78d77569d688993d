// Trigger texts read back, row images, and the replacement of OLD and NEW references:
// substituted statements are run, so that each case shows the values, affinities and
// collations the program would see.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database_support.hpp"
#include "exec_support.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/trigger.hpp"
#include "peer.hpp"
#include "support.hpp"

namespace {

using namespace hv::sql;
using sqltest::I;
using sqltest::T;

// Covers reading a trigger back from its stored text: the first statement alone decides the
// result.
TEST(Trigger, ParseReadsTheFirstStatementBack)
{
    // The trailing SELECT 2 must neither cause an error nor end up in the body, which is why the
    // body's size is checked to be 1.
    auto parsed = trigger::parse("CREATE TRIGGER r AFTER UPDATE OF a ON t WHEN new.a > 0 BEGIN SELECT 1; END; SELECT 2");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(parsed->name, "r");
    EXPECT_EQ(parsed->timing, TriggerTiming::After);
    EXPECT_EQ(parsed->body.size(), 1u);

    struct Case {
        const char* sql;
        const char* message;
    };
    // An empty text, another kind of statement, and a trigger that comes second all get the same
    // message. The last case shows that later statements aren't searched for a trigger.
    for (const Case& c : std::vector<Case> {
             { "", "malformed database schema: a trigger is not a trigger" },
             { "CREATE TABLE t(a)", "malformed database schema: a trigger is not a trigger" },
             { "SELECT 1; CREATE TRIGGER r AFTER INSERT ON t BEGIN SELECT 1; END",
                 "malformed database schema: a trigger is not a trigger" },
         }) {
        auto result = trigger::parse(c.sql);
        ASSERT_FALSE(result.has_value()) << c.sql;
        EXPECT_EQ(result.error().message, c.message) << c.sql;
    }

    // A parse error comes back as the parser gave it.
    const char* broken = "CREATE TRIGGER r AFTER INSERT ON t BEGIN DROP TABLE t; END";
    // The same text goes through the plain parser as well, and the two errors are compared with
    // each other. The test thus holds whatever the parser's wording is, but fails if
    // trigger::parse wraps the message or loses the offset.
    auto direct = parse(broken);
    auto result = trigger::parse(broken);
    ASSERT_FALSE(direct.has_value());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, direct.error().message);
    EXPECT_EQ(result.error().offset, direct.error().offset);
}

// Checks the lookup of triggers by table, then what a row image takes from a table definition and
// from a view's column metadata.
TEST(Trigger, AnyAndImages)
{
    // t has three columns with differing affinity and collation, so that a mix-up shows; w has no
    // rowid, for the check that its image has none either.
    sqltest::Db db("CREATE TABLE t(a INTEGER, b TEXT COLLATE NOCASE, c); CREATE TABLE w(k PRIMARY KEY, v) WITHOUT ROWID");
    EXPECT_FALSE(trigger::any(db.state, "t"));
    auto parsed = parse("CREATE TRIGGER r AFTER INSERT ON t BEGIN SELECT 1; END");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_TRUE(trigger::create(db.state, *parsed->front().as<CreateTrigger>()).has_value());
    // The trigger was created on "t" and is found as "T", so the lookup ignores case; w, which has
    // no trigger, stays unaffected.
    EXPECT_TRUE(trigger::any(db.state, "T"));
    EXPECT_FALSE(trigger::any(db.state, "w"));

    // A longer stored row is cut to the table's width; a shorter one stays short.
    trigger::Image image = trigger::Image::of_table(*db.state.tables.at("t"), { I(1), T("x"), I(3), I(4) }, 7);
    EXPECT_EQ(image.rowid, 7);
    // Four values were given for three columns. Both lists must come out at three, or a value
    // would stand without a column to describe it.
    ASSERT_EQ(image.columns.size(), 3u);
    EXPECT_EQ(image.columns[1].name, "b");
    EXPECT_EQ(image.columns[1].collation, Collation::NoCase);
    EXPECT_EQ(image.columns[0].affinity, Affinity::Integer);
    EXPECT_EQ(image.values.size(), 3u);
    // One value for three columns stays one value: the image isn't padded, so code that reads it
    // has to allow for values being fewer than columns.
    EXPECT_EQ(trigger::Image::of_table(*db.state.tables.at("t"), { I(1) }, 7).values.size(), 1u);
    // A rowid of 1 is passed in, yet the image of a WITHOUT ROWID table must leave it empty.
    EXPECT_FALSE(trigger::Image::of_table(*db.state.tables.at("w"), { I(1), I(2) }, 1).rowid);

    eval::ColMeta meta;
    meta.name = "x";
    meta.collation = Collation::RTrim;
    // A view's image is built from column metadata instead of a table. The collation has to
    // survive the conversion, and there is no rowid to carry.
    trigger::Image view_row = trigger::view_image(std::vector<eval::ColMeta> { meta }, { T("y") });
    EXPECT_FALSE(view_row.rowid);
    EXPECT_EQ(view_row.columns[0].collation, Collation::RTrim);
    EXPECT_EQ(view_row.values, (Row { T("y") }));
}

// OLD is (a, b, c) = (5, 'Abc', NULL-by-shortness) at rowid 9; NEW is (6, 'xyz', 'c')
// at rowid 10. The table s holds (1), (5), (6).
struct Fixture {
    // Has to be ready before the constructor's body runs, as the images are built from the
    // definition of t found in it. Only s receives rows; t stays empty and lends its columns
    // alone.
    sqltest::Db db { "CREATE TABLE t(a INTEGER, b TEXT COLLATE NOCASE, c); CREATE TABLE s(x)" };
    trigger::Image old_row;
    trigger::Image new_row;
    Fixture()
    {
        db.insert("s", "(1), (5), (6)");
        // Two values for three columns: old.c has no stored value and must read as NULL, as for a
        // row written before a column was added.
        old_row = trigger::Image::of_table(*db.state.tables.at("t"), { I(5), T("Abc") }, 9);
        new_row = trigger::Image::of_table(*db.state.tables.at("t"), { I(6), T("xyz"), T("c") }, 10);
    }

    // The query's rows after replacement with the given images.
    std::string rows(const std::string& sql, bool with_old = true, bool with_new = true)
    {
        // Parses the text, replaces OLD and NEW in the tree, then runs the changed tree. Errors
        // come back as text too, so a case in a table can expect either rows or a message.
        auto parsed = parse(sql);
        if (!parsed)
            return "parse error: " + parsed.error().message;
        // Works on a copy of the parsed statement, because select_mut changes the tree in place.
        Select select = *parsed->front().as<Select>();
        // A null image stands for a side the trigger doesn't have; its references are left in the
        // tree.
        trigger::select_mut(select, with_old ? &old_row : nullptr, with_new ? &new_row : nullptr);
        // The environment is left empty, so a reference to OLD or NEW that wasn't replaced can't
        // resolve and shows up as a "no such column" error.
        eval::Env env;
        eval::Ctx ctx;
        ctx.state = &db.state;
        ctx.env = &env;
        auto result = exec::select(ctx, select, nullptr);
        if (!result)
            return "error: " + result.error().message;
        return sqltest::show_rows(result->rows);
    }
};

// Each case puts references in another part of a query, from result columns to LIMIT and OFFSET,
// so a part that the replacement fails to walk shows as an error or a wrong row.
TEST(Trigger, ReplacesOldAndNewEverywhere)
{
    Fixture f;
    struct Case {
        const char* sql;
        const char* rows;
    };
    // The expected rows follow from old.a = 5, new.a = 6 and s holding 1, 5 and 6. The FILTER case
    // counts 5 and 6, giving 2, and sums 7 + 11 + 12 = 30. In the VALUES case the rows are 5, 6
    // and 9, with LIMIT 6 - 4 = 2 and OFFSET 5 - 5 = 0, so 5 and 6 remain. old.b = 'ABC' is true
    // only if the NOCASE collation of b comes along with the value 'Abc'.
    for (const Case& c : std::vector<Case> {
             { "SELECT old.a, NEW.b, Old.c, new.C, old.rowid, new.OID, old._rowid_", "5|'xyz'|NULL|'c'|9|10|9" },
             // The column's affinity and collation come along.
             { "SELECT old.b = 'ABC', new.a = '6', old.a < '10', old.b", "1|1|1|'Abc'" },
             { "SELECT x FROM s WHERE x IN (old.a, new.a) ORDER BY x", "5\n6" },
             { "SELECT x FROM s WHERE x IN (SELECT old.a) OR EXISTS (SELECT 1 WHERE x = new.a - 5) ORDER BY x",
                 "1\n5" },
             { "SELECT (SELECT max(x) FROM s WHERE x < new.a)", "5" },
             { "SELECT CASE old.a WHEN 5 THEN new.b ELSE old.b END, CASE WHEN new.a > 5 THEN 'y' END", "'xyz'|'y'" },
             { "SELECT count(*) FILTER (WHERE x >= old.a), sum(x + new.a) FROM s", "2|30" },
             { "SELECT q.v FROM (SELECT old.a + 1 AS v) AS q", "6" },
             { "SELECT s.x FROM s JOIN s AS s2 ON s2.x = new.a AND s.x = old.a", "5" },
             { "WITH c(v) AS (SELECT new.a) SELECT v FROM c", "6" },
             { "VALUES (old.a), (new.a) UNION ALL SELECT old.rowid ORDER BY 1 LIMIT new.a - 4 OFFSET old.a - 5",
                 "5\n6" },
             { "SELECT x FROM s GROUP BY x HAVING x > old.a", "6" },
             { "SELECT old.a BETWEEN 1 AND new.a, new.b LIKE 'x%', (old.a, new.a) = (5, 6), CAST(old.a AS TEXT)",
                 "1|1|1|'5'" },
             // A name the image lacks, and the other qualifiers, stay references.
             { "SELECT old.zz", "error: no such column: old.zz" },
             { "SELECT s.x FROM s WHERE s.x = 1", "1" },
         }) {
        EXPECT_EQ(f.rows(c.sql), c.rows) << c.sql;
    }

    // Without an image (OLD in an INSERT trigger, NEW in a DELETE trigger) nothing is
    // replaced; a WITHOUT ROWID row has no rowid to give.
    EXPECT_EQ(f.rows("SELECT old.a", false, true), "error: no such column: old.a");
    // The mirror of the case above: with only OLD given, NEW stays a plain reference and fails to
    // resolve.
    EXPECT_EQ(f.rows("SELECT new.a", true, false), "error: no such column: new.a");
    // w lives in a database of its own, while the queries run against the fixture's. That works
    // because an image carries its columns and values itself and the replaced query no longer
    // needs the table.
    sqltest::Db plain("CREATE TABLE w(k PRIMARY KEY, v) WITHOUT ROWID");
    // Overwrites the fixture's OLD row, so checks that need the row (5, 'Abc') have to come before
    // this line.
    f.old_row = trigger::Image::of_table(*plain.state.tables.at("w"), { I(1), I(2) }, 1);
    EXPECT_EQ(f.rows("SELECT old.k, old.v"), "1|2");
    // With no rowid in the image the reference is left alone and then fails, rather than giving
    // the 1 passed in above.
    EXPECT_EQ(f.rows("SELECT old.rowid"), "error: no such column: old.rowid");
}

// Covers the statements a trigger body may use to change data. The calls to run share one database
// and build on each other's rows, so their order matters.
TEST(Trigger, ReplacesOldAndNewInDataChanges)
{
    Database db = sqltest::empty_database();
    // The UNIQUE column k is what the upserts below conflict on; the row (1, 'one') is there to be
    // hit by one of them.
    sqltest::exec(db, "CREATE TABLE t(a, b); CREATE TABLE log(k UNIQUE, v); INSERT INTO log VALUES (1, 'one')");
    trigger::Image old_row;
    // Images put together by hand, with no affinity and binary collation, so the results depend on
    // the values alone.
    old_row.rowid = 4;
    old_row.columns = { { "a", std::nullopt, Collation::Binary }, { "b", std::nullopt, Collation::Binary } };
    old_row.values = { I(1), T("was") };
    // Copying OLD gives NEW the same columns and the same rowid, 4; only the values differ.
    trigger::Image new_row = old_row;
    new_row.values = { I(2), T("now") };

    eval::Env env;
    dml::ExecScope scope { {}, &env, nullptr };
    auto run = [&](const std::string& sql) -> std::string {
        auto parsed = parse(sql);
        if (!parsed)
            return "parse error: " + parsed.error().message;
        // body_mut rewrites the statement in place, so a copy is taken before it is handed over.
        Stmt statement = parsed->front();
        trigger::body_mut(statement, &old_row, &new_row);
        // Starts as an error, so a statement that is none of the three kinds reports "not run"
        // instead of passing as an empty result.
        Result<Output> out = std::unexpected(SqlError("not run"));
        if (auto* insert = statement.as<Insert>())
            out = dml::insert(db.state, scope, *insert);
        else if (auto* update = statement.as<Update>())
            out = dml::update(db.state, scope, *update);
        else if (auto* remove = statement.as<Delete>())
            out = dml::delete_from(db.state, scope, *remove);
        if (!out)
            return "error: " + out.error().message;
        return sqltest::show_rows(out->rows);
    };

    // Adds (2, 'now') and (4, 'was'). RETURNING new.a gives the image's value 2 for both rows, not
    // a column of the row inserted.
    EXPECT_EQ(run("INSERT INTO log VALUES (new.a, new.b), (old.rowid, (SELECT old.b)) RETURNING new.a"), "2\n2");
    // Adds (11, 'now'): 1 + 10 = 11 meets no conflict, and without RETURNING the output is empty.
    EXPECT_EQ(run("INSERT INTO log SELECT old.a + 10, new.b ON CONFLICT(k) DO NOTHING"), "");
    // Key 1 conflicts with the starting row, and excluded.k = 1 equals 2 - 1, so v becomes 'was'
    // || 'now' = 'wasnow'. excluded must stay a reference, though it is a qualifier much like OLD
    // and NEW.
    EXPECT_EQ(run("INSERT INTO log VALUES (old.a, 'x') ON CONFLICT(k) DO UPDATE SET v = old.b || new.b "
                  "WHERE excluded.k = new.a - 1"),
        "");
    // The subquery in FROM yields z = 1, so the row with k = 11 is updated from 'now' to 'now2'.
    // This reaches SET, FROM and RETURNING in one statement.
    EXPECT_EQ(run("UPDATE log SET v = v || new.a FROM (SELECT old.a AS z) AS q WHERE k = q.z + 10 RETURNING old.b"),
        "'was'");
    // 2 + 2 = 4 picks the row (4, 'was'), and RETURNING joins its own v with the replaced old.a to
    // give 'was1'.
    EXPECT_EQ(run("DELETE FROM log WHERE k = new.a + 2 RETURNING v || old.a"), "'was1'");
    // Reads back the sum of all the steps: the upserted row 1, row 2 from the first insert, and
    // the updated row 11. Row 4 is gone.
    EXPECT_EQ(sqltest::show(db, "SELECT * FROM log ORDER BY k"), "1|'wasnow'\n2|'now'\n11|'now2'");
}

} // namespace

namespace {

using Case = sqltest::ScriptCase;

// Shared by cases that look at the counters: a program's changes must not leak into changes() or
// last_insert_rowid(), while total_changes() does include them.
constexpr const char* counters = "SELECT changes(), total_changes(), last_insert_rowid()";

// Each entry has a title, a setup script, the statements under test and a query that reads the
// state left behind. No expected rows are written down, since the peer supplies them. Where the
// statements under test fail, the last query shows what survived: the transaction, the earlier
// rows or nothing. Creation order matters in the setups. The newest trigger fires first, so the
// RAISE(IGNORE) cases create the raising trigger last; for DELETE that leaves 'late 1' and 'late
// 3' in the log, as row 2 is kept before the older trigger gets its turn.
const Case cases[] = {
    { "newest first, rowids seen before and after", "CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE TABLE log(s); "
        "CREATE TRIGGER b1 BEFORE INSERT ON t BEGIN INSERT INTO log VALUES ('b1 ' || new.id || ' ' || new.rowid); END; "
        "CREATE TRIGGER a1 AFTER INSERT ON t BEGIN INSERT INTO log VALUES ('a1 ' || new.id || ' ' || new.a); END; "
        "CREATE TRIGGER a2 AFTER INSERT ON t BEGIN INSERT INTO log VALUES ('a2 ' || new.rowid); END",
        "INSERT INTO t(a) VALUES ('x'), ('y'); INSERT INTO t VALUES (7, 'z')", "SELECT rowid, s FROM log" },
    { "trigger rows reach total_changes only; last_insert_rowid restored",
        "CREATE TABLE t(a); CREATE TABLE log(s); INSERT INTO log VALUES (0), (0), (0); "
        "CREATE TRIGGER r AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.a); INSERT INTO log VALUES (2); END",
        "INSERT INTO t VALUES (1), (5)", counters },
    { "UPDATE OF and WHEN choose", "CREATE TABLE t(a, b); CREATE TABLE log(s); INSERT INTO t VALUES (1, 1), (2, 2); "
        "CREATE TRIGGER ofb AFTER UPDATE OF B ON t BEGIN INSERT INTO log VALUES ('b ' || old.b || '>' || new.b); END; "
        "CREATE TRIGGER w BEFORE UPDATE ON t WHEN new.a > 10 BEGIN INSERT INTO log VALUES ('w ' || new.a); END",
        "UPDATE t SET a = a + 10 WHERE a = 1; UPDATE t SET (a, b) = (a, b * 3)", "SELECT s FROM log" },
    { "RAISE(IGNORE) keeps the row and stops the triggers after",
        "CREATE TABLE t(a); CREATE TABLE log(s); INSERT INTO t VALUES (1), (2), (3); "
        "CREATE TRIGGER late BEFORE DELETE ON t BEGIN INSERT INTO log VALUES ('late ' || old.a); END; "
        "CREATE TRIGGER keep BEFORE DELETE ON t WHEN old.a = 2 BEGIN SELECT RAISE(IGNORE); END",
        "DELETE FROM t", "SELECT (SELECT group_concat(a) FROM t), (SELECT group_concat(s) FROM log), changes()" },
    { "RAISE(ABORT) undoes the statement", "CREATE TABLE t(a); CREATE TABLE log(s); "
        "CREATE TRIGGER r BEFORE INSERT ON t WHEN new.a > 1 BEGIN INSERT INTO log VALUES (1); "
        "SELECT RAISE(ABORT, 'too big'); END",
        "INSERT INTO t VALUES (1), (2)", "SELECT (SELECT count(*) FROM t), (SELECT count(*) FROM log)" },
    { "RAISE(FAIL) keeps the rows before", "CREATE TABLE t(a); "
        "CREATE TRIGGER r AFTER INSERT ON t WHEN new.a > 1 BEGIN SELECT RAISE(FAIL, 'stop'); END",
        "INSERT INTO t VALUES (1), (2), (3)", "SELECT a FROM t" },
    { "RAISE(ROLLBACK) ends the transaction", "CREATE TABLE t(a); "
        "CREATE TRIGGER r AFTER INSERT ON t WHEN new.a > 1 BEGIN SELECT RAISE(ROLLBACK, 'back'); END",
        "BEGIN; INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)", "SELECT count(*) FROM t" },
    { "a program never re-enters itself", "CREATE TABLE t(a); "
        "CREATE TRIGGER r AFTER INSERT ON t BEGIN INSERT INTO t VALUES (new.a + 1); END",
        "INSERT INTO t VALUES (1)", "SELECT a FROM t" },
    { "triggers on two tables chain", "CREATE TABLE t(a); CREATE TABLE u(b); "
        "CREATE TRIGGER tu AFTER INSERT ON t WHEN new.a < 5 BEGIN INSERT INTO u VALUES (new.a + 1); END; "
        "CREATE TRIGGER ut AFTER INSERT ON u BEGIN INSERT INTO t VALUES (new.b + 1); END",
        "INSERT INTO t VALUES (1)", "SELECT (SELECT group_concat(a) FROM t), (SELECT group_concat(b) FROM u)" },
    { "a BEFORE UPDATE trigger that deletes its row skips it",
        "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2); "
        "CREATE TRIGGER r BEFORE UPDATE ON t WHEN old.a = 1 BEGIN DELETE FROM t WHERE a = 1; END",
        "UPDATE t SET a = a * 10", "SELECT (SELECT group_concat(a) FROM t), changes()" },
    { "AFTER DELETE sees the row as read", "CREATE TABLE t(a); CREATE TABLE log(s); INSERT INTO t VALUES (1); "
        "CREATE TRIGGER b BEFORE DELETE ON t BEGIN UPDATE t SET a = 99; END; "
        "CREATE TRIGGER a AFTER DELETE ON t BEGIN INSERT INTO log VALUES (old.a); END",
        "DELETE FROM t RETURNING a", "SELECT (SELECT count(*) FROM t), (SELECT s FROM log)" },
    { "an upsert fires UPDATE triggers", "CREATE TABLE t(k UNIQUE, v); CREATE TABLE log(s); INSERT INTO t VALUES (1, 'a'); "
        "CREATE TRIGGER u AFTER UPDATE OF v ON t BEGIN INSERT INTO log VALUES (old.v || '>' || new.v); END; "
        "CREATE TRIGGER i AFTER INSERT ON t BEGIN INSERT INTO log VALUES ('ins ' || new.k); END",
        "INSERT INTO t VALUES (1, 'b'), (2, 'c') ON CONFLICT(k) DO UPDATE SET v = excluded.v", "SELECT s FROM log" },
    { "a missing table is named as main's", "CREATE TABLE t(a); "
        "CREATE TRIGGER r AFTER INSERT ON t BEGIN INSERT INTO nope VALUES (1); END",
        "INSERT INTO t VALUES (1)", "SELECT count(*) FROM t" },
    { "RAISE(IGNORE) in an AFTER trigger ends the firing only", "CREATE TABLE t(a); CREATE TABLE log(s); "
        "CREATE TRIGGER late AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.a); END; "
        "CREATE TRIGGER stop AFTER INSERT ON t WHEN new.a = 1 BEGIN SELECT RAISE(IGNORE); END",
        "INSERT INTO t VALUES (1), (2)", "SELECT (SELECT group_concat(a) FROM t), (SELECT group_concat(s) FROM log)" },
    { "a program changing the rows a statement still has to visit", "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2), (3); "
        "CREATE TRIGGER r BEFORE DELETE ON t WHEN old.a = 1 BEGIN DELETE FROM t WHERE a = 3; UPDATE t SET a = 20 WHERE a = 2; END",
        "DELETE FROM t WHERE a < 3", "SELECT (SELECT group_concat(a) FROM t), changes(), total_changes()" },
    { "DELETE on a view runs its INSTEAD OF triggers per selected row",
        "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'x'), (2, 'y'), (3, 'z'); CREATE TABLE log(s); "
        "CREATE VIEW v(k, n) AS SELECT a, b || '!' FROM t; "
        "CREATE TRIGGER d INSTEAD OF DELETE ON v BEGIN DELETE FROM t WHERE a = old.k; "
        "INSERT INTO log VALUES (old.n || old.k); END",
        "DELETE FROM v WHERE k >= 2", "SELECT (SELECT group_concat(a) FROM t), (SELECT group_concat(s) FROM log), "
        "changes(), total_changes()" },
    { "a view without an INSTEAD OF DELETE trigger", "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t; "
        "CREATE TRIGGER u INSTEAD OF UPDATE ON v BEGIN SELECT 1; END",
        "DELETE FROM v", "SELECT count(*) FROM t" },
    { "UPDATE on a view pairs every row first, then fires", "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'x'), (2, 'y'); "
        "CREATE TABLE log(s); CREATE VIEW v(k, n) AS SELECT a, b FROM t; "
        "CREATE TRIGGER u INSTEAD OF UPDATE OF n ON v BEGIN UPDATE t SET a = a + 10; "
        "INSERT INTO log VALUES (old.k || old.n || '>' || new.k || new.n); END",
        "UPDATE v SET (N, k) = (n || '!', k * 2) WHERE k > 0", "SELECT (SELECT group_concat(a) FROM t), "
        "(SELECT group_concat(s, ' ') FROM log), changes(), total_changes()" },
    { "UPDATE on a view: errors", "CREATE TABLE t(a); INSERT INTO t VALUES (1); CREATE VIEW v(k) AS SELECT a FROM t; "
        "CREATE TRIGGER u INSTEAD OF UPDATE ON v BEGIN SELECT 1; END",
        "UPDATE v SET nope = 1", "SELECT count(*) FROM t" },
    { "a view without an INSTEAD OF UPDATE trigger", "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t",
        "UPDATE v SET a = 1", "SELECT count(*) FROM t" },
    { "INSERT into a view runs its INSTEAD OF triggers per row", "CREATE TABLE t(a, b); CREATE TABLE log(s); "
        "CREATE VIEW v(k, n) AS SELECT a, b FROM t; "
        "CREATE TRIGGER i INSTEAD OF INSERT ON v BEGIN INSERT INTO t VALUES (new.k, new.n); END",
        "INSERT INTO v(N) VALUES ('x'), ('y'); INSERT INTO v SELECT 3, 'z'",
        "SELECT (SELECT group_concat(quote(a) || b) FROM t), changes(), total_changes()" },
    { "INSERT into a view: errors", "CREATE TABLE t(a); CREATE VIEW v(k) AS SELECT a FROM t; "
        "CREATE TRIGGER i INSTEAD OF INSERT ON v BEGIN INSERT INTO t VALUES (new.k); END",
        "INSERT INTO v VALUES (1); INSERT INTO v(nope) VALUES (1)", "SELECT count(*) FROM t" },
    { "INSERT into a view: width", "CREATE TABLE t(a); CREATE VIEW v(k) AS SELECT a FROM t; "
        "CREATE TRIGGER i INSTEAD OF INSERT ON v BEGIN INSERT INTO t VALUES (new.k); END",
        "INSERT INTO v(k) VALUES (1, 2)", "SELECT count(*) FROM t" },
    { "INSERT into a view without a trigger", "CREATE TABLE t(a); CREATE VIEW v(k) AS SELECT a FROM t",
        "INSERT INTO v VALUES (1)", "SELECT count(*) FROM t" },
    { "RAISE outside a program", "CREATE TABLE t(a)", "SELECT RAISE(ABORT, 'x')", "SELECT count(*) FROM t" },
};

// Agreement with the peer is the whole check, so behaviour that differs from it on purpose needs a
// test of its own with written results, like the one for view aliases further down.
TEST(Trigger, FiringMatchesPythonsSqlite3)
{
    sqltest::expect_peer_agrees(cases);
}

// A chain of triggers, each inserting into the next table: `programs` nested programs;
// the innermost program then runs a query `deep` subqueries deep.
std::string chain(std::size_t programs, std::size_t deep = 0)
{
    // Builds the schema as text, fires the first trigger with one insert, and returns either the
    // last table's row or the error marked "E:". With two programs, r0 copies from t0 to t1 and r1
    // from t1 to t2, giving "2|3".
    Database db;
    std::string setup;
    // Runs one past the number of triggers, because the last trigger needs a table to insert into
    // as well.
    for (std::size_t i = 0; i <= programs; ++i)
        setup += "CREATE TABLE t" + std::to_string(i) + "(a);";
    for (std::size_t i = 0; i < programs; ++i) {
        setup += "CREATE TRIGGER r" + std::to_string(i) + " AFTER INSERT ON t" + std::to_string(i)
            + " BEGIN INSERT INTO t" + std::to_string(i + 1) + " VALUES (new.a + 1); END;";
    }
    // The extra trigger sits on the same table as the last link, so it runs at the innermost
    // level, `programs` deep. This needs at least one program: with none, the unsigned subtraction
    // below would wrap around.
    if (deep) {
        // Wraps the text from the inside out: a depth of 2 gives (SELECT (SELECT 1)).
        std::string query = "1";
        for (std::size_t i = 0; i < deep; ++i)
            query = "(SELECT " + query + ")";
        setup += "CREATE TRIGGER deep AFTER INSERT ON t" + std::to_string(programs - 1) + " BEGIN SELECT " + query
            + "; END;";
    }
    sqltest::exec(db, setup);
    // Called directly rather than through the helper used for the setup, since here a failure is a
    // result to return.
    auto done = db.execute("INSERT INTO t0 VALUES (0)");
    if (!done)
        return "E:" + done.error().message;
    return sqltest::show(db, "SELECT a, total_changes() FROM t" + std::to_string(programs));
}

// Pins the limit from both sides, so that moving it by one in either direction fails.
TEST(Trigger, AtMostAThousandProgramsNest)
{
    // The value 0 grows by one per program to 1000, and the changes are those 1000 inserts plus
    // the outer one.
    EXPECT_EQ(chain(1000), "1000|1001");
    // One more program turns the whole statement into an error.
    EXPECT_EQ(chain(1001), "E:too many levels of trigger recursion");
    // A thousand nested programs, the innermost running a query as deep as a
    // statement may nest, fit the stack.
    EXPECT_EQ(chain(1000, 666), "1000|1001");
}

} // namespace

namespace {

// The peer does not let a DELETE's alias name a view's columns; here the view's rows are
// seen under the alias, as a table's would be.
TEST(Trigger, ViewRowsUnderAnAlias)
{
    // A fresh database with expected results written out, since the peer can't be asked about
    // these cases.
    hv::sql::Database db;
    sqltest::exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2), (3); CREATE VIEW v(k) AS SELECT a FROM t; "
                      "CREATE TRIGGER d INSTEAD OF DELETE ON v BEGIN DELETE FROM t WHERE a = old.k; END");
    // The view's rows 2 and 3 match through the alias, and the trigger deletes each from t by its
    // key, leaving 1.
    EXPECT_EQ(sqltest::show(db, "DELETE FROM v AS w WHERE w.k >= 2"), "");
    EXPECT_EQ(sqltest::show(db, "SELECT a FROM t"), "1");
    // Once an alias is given, the view's own name no longer qualifies its columns, as with an
    // aliased table.
    EXPECT_EQ(sqltest::show(db, "DELETE FROM v AS w WHERE v.k = 1"), "error: no such column: v.k");

    // Any INSTEAD OF UPDATE trigger lets a view be updated; UPDATE OF then decides
    // whether it fires (the peer refuses the statement instead).
    sqltest::exec(db, "CREATE TRIGGER u INSTEAD OF UPDATE OF zz ON v BEGIN DELETE FROM t; END");
    // The statement sets k while the trigger names zz, so the update is accepted but nothing
    // fires. Had the trigger run, its DELETE would have emptied t; the next line finds the row
    // still there.
    EXPECT_EQ(sqltest::show(db, "UPDATE v AS w SET k = w.k + 1"), "");
    EXPECT_EQ(sqltest::show(db, "SELECT a FROM t"), "1");
}

} // namespace

namespace {

// The tables a query reads, in the order met: FROM items and joins, subqueries in
// expressions and in FROM, x IN name, WITH queries; not the names WITH binds, not
// ORDER BY or LIMIT.
TEST(Trigger, TablesAQueryReads)
{
    // Joins the collected names with commas, so one comparison checks the order, the spelling and
    // any repeats together.
    auto tables = [](std::string_view sql) {
        auto parsed = hv::sql::parse(sql);
        EXPECT_TRUE(parsed.has_value()) << sql;
        std::vector<std::string> names;
        // Names are added to the caller's vector, which starts empty here for each query.
        hv::sql::trigger::select_tables(*parsed->front().as<hv::sql::Select>(), names);
        std::string out;
        for (const std::string& n : names)
            out += (out.empty() ? "" : ",") + n;
        return out;
    };
    // Each table is named after the place it is read from, so a missing name points at the part
    // not walked. U keeps its spelling from the query, while o1 and l1 must be absent.
    EXPECT_EQ(tables("SELECT a FROM t JOIN U ON (SELECT 1 FROM v) WHERE x IN w AND EXISTS (SELECT 1 FROM e) "
                     "GROUP BY (SELECT g FROM g1) HAVING (SELECT h FROM h1) ORDER BY (SELECT o FROM o1) LIMIT (SELECT 1 FROM l1)"),
        "t,U,v,w,e,g1,h1");
    // The name C is bound by the WITH query c despite its case, so neither use is listed. base
    // comes first because the WITH query is walked before the main one, and k shows that the arms
    // of a compound are walked too.
    EXPECT_EQ(tables("WITH c AS (SELECT * FROM base) SELECT (SELECT 1 FROM C), x FROM c, (SELECT * FROM sub) UNION SELECT 1 FROM k"),
        "base,sub,k");
    // The rows of a VALUES core aren't searched, so the table read by the subquery inside isn't
    // listed.
    EXPECT_EQ(tables("VALUES ((SELECT 1 FROM t))"), "");
}

} // namespace
