// The Database interface and its statement driver: splitting and parsing, settlement
// of failed statements, counters, transactions and savepoints, EXPLAIN QUERY PLAN and
// the JSON form.
#include <gtest/gtest.h>

#include "database_support.hpp"
#include "hv/sql/database.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/schema_change.hpp"

namespace {

using namespace hv::sql;
using sqltest::exec;
using sqltest::show;

// Each case inserts the same three rows and collides on the second, so the cases differ in the
// conflict clause and in whether a transaction is open. A new database per case keeps the counters
// of one from leaking into the next.
TEST(Driver, SettlesAFailedMultiRowInsertByItsConflictClause)
{
    struct Case {
        const char* name;
        bool in_transaction;
        const char* clause;
        const char* rows;
        // ABORT and ROLLBACK take row 2 out again and leave changes at the 1 of the earlier
        // INSERT. FAIL keeps row 2, so its 1 is the failing statement's own count.
        std::int64_t changes;
        // FAIL adds one for the row it keeps: 1 becomes 2 outside a transaction, 2 becomes 3
        // inside. ROLLBACK inside removes row 5 from the table, yet the total of 2 still counts
        // it.
        std::int64_t total_changes;
        // Whether the transaction outlives the error. ABORT and FAIL leave it open; ROLLBACK
        // closes it along with undoing row 5.
        bool open_after;
    };
    // Before the statement: row 1 stored in autocommit (changes 1, total 1); inside a
    // transaction also row 5 (changes 1, total 2). The statement inserts 2, 1, 3.
    const Case cases[] = {
        { "abort outside", false, "", "1", 1, 1, false },
        { "fail outside", false, "OR FAIL", "1\n2", 1, 2, false },
        { "rollback outside", false, "OR ROLLBACK", "1", 1, 1, false },
        { "abort inside", true, "OR ABORT", "1\n5", 1, 2, true },
        { "fail inside", true, "OR FAIL", "1\n2\n5", 1, 3, true },
        { "rollback inside", true, "OR ROLLBACK", "1", 1, 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db;
        exec(db, "CREATE TABLE t(a UNIQUE); INSERT INTO t VALUES (1)");
        if (c.in_transaction)
            exec(db, "BEGIN; INSERT INTO t VALUES (5)");
        // An empty clause just leaves two spaces in the SQL. Row 3 stands after the collision and
        // is in none of the expected results, even with FAIL, because the statement stops at the
        // duplicate.
        EXPECT_EQ(show(db, std::string("INSERT ") + c.clause + " INTO t VALUES (2), (1), (3)"),
            "error: UNIQUE constraint failed: t.a");
        // This query runs before the counters are read, so the checks below also require that a
        // SELECT leaves changes and total_changes alone.
        EXPECT_EQ(show(db, "SELECT a FROM t ORDER BY a"), c.rows);
        EXPECT_EQ(db.changes, c.changes);
        EXPECT_EQ(db.total_changes, c.total_changes);
        EXPECT_EQ(!db.savepoints.empty(), c.open_after);
    }
}

// Undoing a failed statement restores the tables, but the random generator and the last rowid stay
// where the statement moved them.
TEST(Driver, AFailedStatementKeepsWhatItMovedInTheEnvironment)
{
    Database db;
    db.rng = 42;
    exec(db, "CREATE TABLE t(a UNIQUE); INSERT INTO t VALUES (1)");
    std::int64_t before = db.last_insert_rowid;
    // The first row calls random() and is stored; the second repeats the 1 already in the table,
    // and the default ABORT handling then removes the first row too.
    EXPECT_EQ(show(db, "INSERT INTO t VALUES (random()), (1)"), "error: UNIQUE constraint failed: t.a");
    EXPECT_NE(db.rng, 42u);
    // The undone row had taken the next rowid, and that number remains here although no such row
    // exists any more, as the count of 1 below shows.
    EXPECT_EQ(db.last_insert_rowid, before + 1);
    EXPECT_EQ(show(db, "SELECT count(*) FROM t"), "1");
}

// The steps share one database and build on each other, so a step inserted or moved shifts the
// counters expected after it.
TEST(Driver, RaisesTheChangeCounterForAutocommitChangesOnly)
{
    struct Step {
        const char* sql;
        std::uint32_t counter;
    };
    // A SELECT, a failed INSERT and a DELETE that matches no row leave the counter at 2. So does a
    // transaction that inserts and commits. Rolling back after an insert raises it to 3, while
    // rolling back an empty transaction does not.
    const Step steps[] = {
        { "CREATE TABLE t(a UNIQUE)", 1 },
        { "INSERT INTO t VALUES (1)", 2 },
        { "SELECT * FROM t", 2 },
        { "INSERT INTO t VALUES (1)", 2 },
        { "DELETE FROM t WHERE a = 99", 2 },
        { "BEGIN", 2 },
        { "INSERT INTO t VALUES (2)", 2 },
        { "COMMIT", 2 },
        { "BEGIN", 2 },
        { "INSERT INTO t VALUES (3)", 2 },
        { "ROLLBACK", 3 },
        { "BEGIN", 3 },
        { "ROLLBACK", 3 },
    };
    Database db;
    // The result of each query is dropped, since the repeated INSERT of 1 is meant to fail on the
    // UNIQUE column and the counter alone is compared.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sql);
        (void)db.query(s.sql);
        EXPECT_EQ(db.state.change_counter, s.counter);
    }
}

// Plan rows read id, parent, notused, detail. Ids count up from 2 in listing order, and an entry
// at depth 0 has parent 0.
TEST(Driver, ExplainQueryPlan)
{
    Database db;
    exec(db, "CREATE TABLE a(x); CREATE TABLE b(x)");
    struct Case {
        const char* sql;
        const char* rows;
    };
    // In the second case the entry at depth 1 gets id 4 and parent 3, because id 3 is the closest
    // earlier entry at a lower depth. The entry after it is back at depth 0 and so has parent 0
    // again.
    const Case cases[] = {
        { "EXPLAIN QUERY PLAN SELECT * FROM a", "2|0|0|'SCAN a'" },
        // Entries at depths 0, 0, 1, 0.
        { "EXPLAIN QUERY PLAN SELECT * FROM a, b, (SELECT x FROM b)",
            "2|0|0|'SCAN a'\n3|0|0|'SCAN b'\n4|3|0|'SCAN b'\n5|0|0|'SCAN (subquery)'" },
        // Depths 0, 1, 0: the deeper entry's parent is the last one above it.
        { "EXPLAIN QUERY PLAN SELECT x FROM a UNION ALL SELECT x FROM (SELECT x FROM b)",
            "2|0|0|'SCAN a'\n3|2|0|'SCAN b'\n4|0|0|'SCAN (subquery)'" },
        // The same entry twice gives one row.
        { "EXPLAIN QUERY PLAN SELECT x FROM a UNION ALL SELECT x FROM a", "2|0|0|'SCAN a'" },
        { "EXPLAIN QUERY PLAN INSERT INTO a VALUES (1)", "2|0|0|'SCAN (write)'" },
        { "EXPLAIN SELECT 1", "error: EXPLAIN bytecode listings are not supported; use EXPLAIN QUERY PLAN" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(show(db, c.sql), c.rows);
    }
    auto plan = db.query("EXPLAIN QUERY PLAN SELECT * FROM a");
    ASSERT_TRUE(plan.has_value());
    // The flag marks the output as a plan, which tells it apart from an ordinary query that
    // happens to return four columns.
    EXPECT_TRUE(plan->query_plan);
    EXPECT_EQ(plan->columns, (std::vector<std::string> { "id", "parent", "notused", "detail" }));
    // The cases above explained an INSERT into a. The table is still empty, so explaining a
    // statement does not run it.
    EXPECT_EQ(show(db, "SELECT count(*) FROM a"), "0");
}

TEST(Driver, TransactionsAndSavepoints)
{
    struct Case {
        const char* name;
        const char* script; // run statement by statement; each result on its own line
        // One result per statement, joined by newlines; a statement without rows gives an empty
        // string. "BEGIN; BEGIN" therefore prints an empty first line and then the error.
        const char* printed;
        // Entries left in db.savepoints at the end. BEGIN takes one entry itself, so "BEGIN;
        // SAVEPOINT s; RELEASE s" ends with 1.
        std::size_t stack;
    };
    // ROLLBACK TO keeps the savepoint it names, which is why a second ROLLBACK TO a and a RELEASE
    // a still work. Names match without regard to case, and the innermost match wins: with s
    // opened twice, ROLLBACK TO s undoes row 2 but keeps row 1, and RELEASE s then leaves the
    // outer entry. Releasing an outermost savepoint ends the transaction and keeps its rows, so a
    // following ROLLBACK finds nothing open.
    const Case cases[] = {
        { "nested BEGIN", "BEGIN; BEGIN", "\nerror: cannot start a transaction within a transaction", 1 },
        { "BEGIN after SAVEPOINT", "SAVEPOINT a; BEGIN", "\nerror: cannot start a transaction within a transaction", 1 },
        { "COMMIT without", "COMMIT", "error: cannot commit - no transaction is active", 0 },
        { "END without", "END", "error: cannot commit - no transaction is active", 0 },
        { "ROLLBACK without", "ROLLBACK", "error: cannot rollback - no transaction is active", 0 },
        { "ROLLBACK TO without", "ROLLBACK TO x", "error: no such savepoint: x", 0 },
        { "RELEASE without", "RELEASE x", "error: no such savepoint: x", 0 },
        { "VACUUM in a transaction", "BEGIN; VACUUM", "\nerror: cannot VACUUM from within a transaction", 1 },
        { "VACUUM, ANALYZE, REINDEX", "VACUUM; ANALYZE; REINDEX nosuch", "\n\n", 0 },
        { "rollback to an outer savepoint",
            "SAVEPOINT a; INSERT INTO t VALUES (1); SAVEPOINT b; INSERT INTO t VALUES (2); ROLLBACK TO A; "
            "SELECT count(*) FROM t; ROLLBACK TO a; RELEASE a; ROLLBACK",
            "\n\n\n\n\n0\n\n\nerror: cannot rollback - no transaction is active", 0 },
        { "release keeps", "SAVEPOINT a; INSERT INTO t VALUES (1); RELEASE a; ROLLBACK; SELECT * FROM t",
            "\n\n\nerror: cannot rollback - no transaction is active\n1", 0 },
        { "release inside BEGIN", "BEGIN; SAVEPOINT s; RELEASE s", "\n\n", 1 },
        { "commit drops savepoints", "BEGIN; SAVEPOINT s; INSERT INTO t VALUES (1); COMMIT; SELECT * FROM t", "\n\n\n\n1", 0 },
        { "same name twice", "SAVEPOINT s; INSERT INTO t VALUES (1); SAVEPOINT S; INSERT INTO t VALUES (2); "
            "ROLLBACK TO s; SELECT * FROM t; RELEASE s",
            "\n\n\n\n\n1\n", 1 },
        { "rollback transaction to savepoint", "SAVEPOINT s; INSERT INTO t VALUES (1); ROLLBACK TRANSACTION TO SAVEPOINT s; "
            "SELECT count(*) FROM t",
            "\n\n\n0", 1 },
        { "failed statement keeps the transaction", "BEGIN; INSERT INTO t VALUES (1); INSERT INTO nosuch VALUES (1); "
            "SELECT * FROM t",
            "\n\nerror: no such table: nosuch\n1", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db;
        exec(db, "CREATE TABLE t(a)");
        std::string printed;
        std::string script = c.script;
        // Cuts the script at each semicolon so that a failing statement does not stop the ones
        // after it. For "BEGIN; BEGIN" start goes 0, 6, 13 and the loop ends past the length of
        // 12. The plain search works because no script here has a semicolon inside a string or a
        // trigger body.
        for (std::size_t start = 0; start <= script.size();) {
            std::size_t end = script.find(';', start);
            if (end == std::string::npos)
                end = script.size();
            // start is 0 for the first piece alone, so the newline goes between results and not in
            // front of the first.
            printed += (start ? "\n" : "") + show(db, script.substr(start, end - start));
            start = end + 1;
        }
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(db.savepoints.size(), c.stack);
    }
}

// Rolling back restores the rows but not last_insert_rowid, changes or total_changes, which keep
// counting work that was undone.
TEST(Driver, RollbackKeepsTheCounters)
{
    Database db;
    exec(db, "CREATE TABLE t(a); BEGIN; INSERT INTO t VALUES (1), (2)");
    EXPECT_EQ(db.last_insert_rowid, 2);
    EXPECT_EQ(db.total_changes, 2);
    // Called directly instead of through a ROLLBACK statement; it empties the whole savepoint
    // stack.
    db.rollback_all();
    EXPECT_EQ(show(db, "SELECT count(*) FROM t"), "0");
    EXPECT_EQ(db.last_insert_rowid, 2);
    EXPECT_EQ(db.total_changes, 2);
    EXPECT_TRUE(db.savepoints.empty());
    EXPECT_EQ(db.changes, 2);
}

TEST(Interface, SplitsParsesAndRuns)
{
    Database db;
    // execute gives one output per statement, whereas show on the same text prints the result of
    // the last one.
    auto two = db.execute("SELECT 1; SELECT 2");
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->size(), 2u);
    EXPECT_EQ(show(db, "SELECT 1; SELECT 2"), "2");
    // Empty pieces and comments produce no statement at all: execute returns an empty list and
    // query a default Output, neither of them an error.
    for (const char* blank : { "", ";;", "-- only a comment" }) {
        SCOPED_TRACE(blank);
        EXPECT_EQ(db.execute(blank)->size(), 0u);
        EXPECT_EQ(*db.query(blank), Output {});
    }
    EXPECT_EQ(*db.execute_one(";"), Output {});

    // The second piece fails at its own offset 1, which is 10 in the whole text.
    auto bad = db.execute("SELECT 1; SELEC 2");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, "near \"SELEC\": syntax error");
    EXPECT_EQ(bad.error().offset, 10u);
    // Statements ahead of the failing one have already run in autocommit and stay in effect, so t
    // exists and holds row 1 although the call as a whole returns an error.
    auto partial = db.execute("CREATE TABLE t(a); INSERT INTO t VALUES(1); INSERT INTO nosuch VALUES(1)");
    ASSERT_FALSE(partial.has_value());
    EXPECT_EQ(show(db, "SELECT * FROM t"), "1");

    // execute_one parses everything first and runs one statement only.
    auto many = db.execute_one("CREATE TABLE a(x); CREATE TABLE b(x)");
    ASSERT_FALSE(many.has_value());
    EXPECT_EQ(many.error().message, "only one statement may be prepared at a time");
    EXPECT_FALSE(many.error().offset.has_value());
    // The missing table shows that the first statement was not run before the second one was
    // refused.
    EXPECT_FALSE(db.is_table("a"));
    // Without a semicolon the second SELECT is a syntax error instead of a second statement.
    // "SELECT 1 " is 9 characters long, hence offset 9.
    auto glued = db.execute_one("SELECT 1 SELECT 2");
    ASSERT_FALSE(glued.has_value());
    EXPECT_EQ(glued.error().message, "near \"SELECT\": syntax error");
    EXPECT_EQ(glued.error().offset, 9u);

    // Parameters.
    std::vector<Value> params { Value::integer(7), Value::text("x") };
    // ?1 is the first parameter, so 7 + 1 stores 8. The second parameter is not used by the
    // statement, and that is accepted.
    EXPECT_EQ(db.execute_one("INSERT INTO t VALUES (?1 + 1)", params)->changes, 1u);
    EXPECT_EQ(show(db, "SELECT * FROM t ORDER BY a"), "1\n8");
}

TEST(Interface, NamesAndListings)
{
    Database db;
    exec(db, "CREATE TABLE t(a INTEGER NOT NULL DEFAULT 3, b, c TEXT, PRIMARY KEY (b, a)); "
             "CREATE TABLE w(k PRIMARY KEY) WITHOUT ROWID; CREATE VIEW v AS SELECT a AS x, c FROM t; "
             "CREATE VIEW gone AS SELECT * FROM w; CREATE INDEX i ON t(c)");
    EXPECT_TRUE(db.is_table("T"));
    EXPECT_FALSE(db.is_table("v"));
    // An unknown name answers false here, the same as a table WITHOUT ROWID, so false alone does
    // not prove that the table exists.
    EXPECT_FALSE(db.has_rowid("nosuch"));
    EXPECT_FALSE(db.has_rowid("w"));
    EXPECT_TRUE(db.has_rowid("t"));

    auto info = db.table_info("T");
    ASSERT_TRUE(info.has_value());
    // The number is the column's place in the primary key, counted from 1, with 0 for columns
    // outside it. PRIMARY KEY (b, a) gives b 1 and a 2, whatever the order of declaration. The
    // default is kept as text.
    std::vector<ColumnInfo> expected {
        { "a", "INTEGER", "3", 2, true },
        { "b", "", std::nullopt, 1, false },
        { "c", "TEXT", std::nullopt, 0, false },
    };
    EXPECT_EQ(*info, expected);
    auto view = db.table_info("v");
    ASSERT_TRUE(view.has_value());
    // View columns take their names from the SELECT, alias included, and carry no type, even c,
    // which is TEXT in the table below it.
    EXPECT_EQ(*view, (std::vector<ColumnInfo> { { "x", "", std::nullopt, 0, false }, { "c", "", std::nullopt, 0, false } }));
    EXPECT_FALSE(db.table_info("i").has_value());
    // The view stays in the schema after its table is dropped, but its columns can no longer be
    // worked out, so asking for them fails.
    exec(db, "DROP TABLE w");
    EXPECT_FALSE(db.table_info("gone").has_value());

    std::vector<std::string> kinds;
    for (const SchemaEntry& e : db.schema())
        kinds.push_back(e.kind + ":" + e.name);
    // Entries come in creation order, with the automatic index of the primary key right after its
    // table. Nothing of w remains.
    EXPECT_EQ(kinds, (std::vector<std::string> { "table:t", "index:sqlite_autoindex_t_1", "view:v", "view:gone", "index:i" }));
    EXPECT_TRUE(db.triggers_of("t").empty());

    // Triggers are listed per table in creation order, and fire on the statements
    // that change their table.
    exec(db, "CREATE TABLE log(x); CREATE TRIGGER zz AFTER INSERT ON T BEGIN INSERT INTO log VALUES (new.b); END; "
             "CREATE TRIGGER aa BEFORE DELETE ON t BEGIN SELECT 2; END");
    auto triggers = db.triggers_of("T");
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[0].first, "zz");
    EXPECT_EQ(triggers[1].first, "aa");
    // Leaving out a passes its NOT NULL check through the default of 3. The insert fires zz, which
    // copies b into log; the next query finds that 1 there.
    EXPECT_EQ(show(db, "INSERT INTO t(b) VALUES (1)"), "");
    EXPECT_EQ(show(db, "SELECT count(*), (SELECT x FROM log) FROM t"), "1|1");
}

TEST(Interface, JsonTextIsItsFingerprint)
{
    Database db;
    // A negative time and the largest unsigned 64-bit number check that both are written in full
    // as integers, with no loss of digits or sign.
    db.now_us = -5;
    db.rng = 18446744073709551615u;
    exec(db, "SAVEPOINT s");
    std::string state = to_json(db.state);
    std::string text = to_json(db);
    // The savepoint holds a copy of the state from when it was opened. Nothing has changed since,
    // so the same text appears twice.
    EXPECT_EQ(text, "{\"state\":" + state + ",\"savepoints\":[[\"s\"," + state
            + "]],\"now_us\":-5,\"rng\":18446744073709551615,\"last_insert_rowid\":0,\"changes\":0,\"total_changes\":0}");
    exec(db, "ROLLBACK");
    EXPECT_NE(to_json(db).find("\"savepoints\":[],"), std::string::npos);
    hv::Digest expected, streamed;
    expected.write_all(std::string_view(to_json(db)));
    // The streamed form must produce the same bytes as to_json. A change to the layout of one
    // needs the same change in the other, or the digests differ.
    write_fingerprint(streamed, db);
    EXPECT_EQ(streamed.finish(), expected.finish());
}

TEST(Interface, JsonFormRoundTripsAndChecks)
{
    Database db;
    db.now_us = 1'700'000'000'000'000;
    db.rng = 99;
    // BEGIN and SAVEPOINT s put two entries on the stack, the second one named, and each holds a
    // different state from the live one.
    exec(db, "CREATE TABLE t(a UNIQUE, b); INSERT INTO t VALUES (1, 'x'); BEGIN; INSERT INTO t VALUES (2, NULL); "
             "SAVEPOINT s; DELETE FROM t WHERE a = 1");
    std::string text = to_json(db);
    EXPECT_TRUE(text.starts_with("{\"state\":"));
    auto back = database_from_json(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, db);
    EXPECT_EQ(back->savepoints.size(), 2u);
    EXPECT_EQ(back->savepoints[1].first, std::optional<std::string>("s"));
    EXPECT_EQ(to_json(*back), text);

    // The seven values as an array; an unknown key ignored; a missing key refused.
    std::string state = hv::sql::to_json(db.state);
    // The array has no keys, so position decides: after the state and savepoints come now_us, rng,
    // last_insert_rowid, changes and total_changes. That makes 6 the rng and 9 the total.
    std::string array = "[" + state + ",[],5,6,7,8,9]";
    auto from_array = database_from_json(array);
    ASSERT_TRUE(from_array.has_value()) << from_array.error();
    EXPECT_EQ(from_array->rng, 6u);
    EXPECT_EQ(from_array->total_changes, 9);
    std::string object = "{\"state\":" + state
        + ",\"savepoints\":[],\"now_us\":1,\"rng\":2,\"last_insert_rowid\":3,\"changes\":4,\"total_changes\":5,\"extra\":[1]}";
    EXPECT_TRUE(database_from_json(object).has_value());
    std::string no_rng = "{\"state\":" + state
        + ",\"savepoints\":[],\"now_us\":1,\"last_insert_rowid\":3,\"changes\":4,\"total_changes\":5}";
    auto missing = database_from_json(no_rng);
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().find("missing field `rng`"), std::string::npos) << missing.error();

    // A savepoint's State is checked as the live one is.
    std::string bad_state = state;
    // The length 10 covers exactly the text "ipk":null, so the JSON stays well formed and the
    // refusal comes from the value 7.
    bad_state.replace(bad_state.find("\"ipk\":null"), 10, "\"ipk\":7");
    // The live state is good here and the bad one sits in the savepoint; the next line swaps this
    // round, so each place is checked by itself.
    EXPECT_FALSE(database_from_json("[" + state + ",[[null," + bad_state + "]],0,0,0,0,0]").has_value());
    EXPECT_FALSE(database_from_json("[" + bad_state + ",[],0,0,0,0,0]").has_value());

    // A changed copy leaves its source as it was.
    Database copy = db;
    // The copy has lost row 1 and holds rows 2 and 3, so it counts 2. The source still has row 2
    // alone and both of its stack entries, which shows that the two share no state.
    exec(copy, "INSERT INTO t VALUES (3, 'y'); COMMIT");
    EXPECT_EQ(show(db, "SELECT count(*) FROM t"), "1");
    EXPECT_EQ(db.savepoints.size(), 2u);
    EXPECT_EQ(show(copy, "SELECT count(*) FROM t"), "2");
}

} // namespace
