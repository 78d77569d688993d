// Foreign keys with enforcement on: the child check of written rows, key equality
// under affinity and collation, parent resolution and its mismatch errors, the five
// actions on DELETE and UPDATE, the cascade depth limit and DROP TABLE. Each case also
// runs through Python's sqlite3 (foreign keys switched on there) unless it marks a
// difference kept on purpose; both sides must print the same error and rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database_support.hpp"
#include "hv/sql/database.hpp"
#include "peer.hpp"

namespace {

using namespace hv::sql;

// One row of the table test, filled by position, so the order of the fields must match every
// initializer. The flag comes last with a default, so only the cases that differ from the peer
// have to write it.
struct Case {
    const char* name;
    // Run before ours() sets the foreign key switch, so it can store rows that enforcement would
    // refuse. "cascade onto a taken child rowid" relies on this: it stores child 7 while the
    // parents are only 1 and 2.
    const char* setup; // must succeed
    // The statements under test, one or several separated by semicolons. Work done by an earlier
    // statement survives the failure of a later one: in "1.0 equals 1, 1.5 does not" the first
    // INSERT keeps its row although the second fails.
    const char* sql;   // "ok" or "E:<message>"
    // The expected outcome, "ok" or "E:" and the error message. It is compared as text, so a
    // change in the wording of a message breaks the case just as a wrong outcome does.
    const char* result;
    // Run even when the statements failed, which is how a case shows that a refused statement left
    // parent and child rows as they were.
    const char* probe; // its rows afterwards, in the peer's encoding
    const char* rows;
    // False leaves the case out of the comparison with Python only; the stored expectation is
    // still checked.
    bool peer = true;
};

// Each case gets its own database, so their order is free. SET DEFAULT on an update is judged
// against the parent's new key: with default 1, changing parent 3 to 1 succeeds, while changing
// parent 1 to 4 fails because key 1 is gone. A conflict clause on the parent's UPDATE does not
// reach the child: under UPDATE OR REPLACE, a cascade to child key 3, which another row holds,
// still fails with a UNIQUE error and keeps both child rows.
const Case cases[] = {
    { "insert without parent", "CREATE TABLE p(id INTEGER PRIMARY KEY); CREATE TABLE c(pid REFERENCES p)",
        "INSERT INTO c VALUES (3)", "E:FOREIGN KEY constraint failed", "SELECT count(*) FROM c", ";I:0" },
    { "NULL children need no parent", "CREATE TABLE p(a, b, PRIMARY KEY (a, b)); "
        "CREATE TABLE c(x, y, FOREIGN KEY (x, y) REFERENCES p)",
        "INSERT INTO c VALUES (NULL, NULL), (1, NULL)", "ok", "SELECT count(*) FROM c", ";I:2" },
    { "text '5' finds integer primary key 5",
        "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (5); CREATE TABLE c(pid TEXT REFERENCES p)",
        "INSERT INTO c VALUES ('5')", "ok", "SELECT pid FROM c", ";T:35" },
    { "text 'abc' finds no rowid",
        "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (5); CREATE TABLE c(pid REFERENCES p)",
        "INSERT INTO c VALUES ('abc')", "E:FOREIGN KEY constraint failed", "SELECT count(*) FROM c", ";I:0" },
    { "NOCASE parent", "CREATE TABLE p(k TEXT COLLATE NOCASE UNIQUE); INSERT INTO p VALUES ('abc'); "
        "CREATE TABLE c(k REFERENCES p(k) ON DELETE CASCADE)",
        "INSERT INTO c VALUES ('ABC'); DELETE FROM p", "ok", "SELECT count(*) FROM c", ";I:0" },
    { "1.0 equals 1, 1.5 does not", "CREATE TABLE p(k UNIQUE); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(k REFERENCES p(k))",
        "INSERT INTO c VALUES (1.0); INSERT INTO c VALUES (1.5)", "E:FOREIGN KEY constraint failed",
        "SELECT k FROM c", ";R:3ff0000000000000" },
    { "parent column not unique", "CREATE TABLE p(x); INSERT INTO p VALUES (1); CREATE TABLE c(x REFERENCES p(x))",
        "INSERT INTO c VALUES (1)", "E:foreign key mismatch - \"c\" referencing \"p\"", "SELECT count(*) FROM c", ";I:0" },
    { "mismatch named by any parent delete", "CREATE TABLE p(x); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(x REFERENCES p(x))",
        "DELETE FROM p", "E:foreign key mismatch - \"c\" referencing \"p\"", "SELECT count(*) FROM p", ";I:1" },
    { "parent without primary key", "CREATE TABLE p(x UNIQUE); CREATE TABLE c(x REFERENCES p)",
        "INSERT INTO c VALUES (1)", "E:foreign key mismatch - \"c\" referencing \"p\"", "SELECT 1", ";I:1" },
    { "composite key needs as many columns", "CREATE TABLE p(a, b, PRIMARY KEY (a, b)); CREATE TABLE c(x REFERENCES p)",
        "INSERT INTO c VALUES (1)", "E:foreign key mismatch - \"c\" referencing \"p\"", "SELECT 1", ";I:1" },
    { "unique set in any order", "CREATE TABLE p(a, b, UNIQUE (b, a)); INSERT INTO p VALUES (1, 2); "
        "CREATE TABLE c(x, y, FOREIGN KEY (x, y) REFERENCES p(a, b))",
        "INSERT INTO c VALUES (1, 2); INSERT INTO c VALUES (2, 1)", "E:FOREIGN KEY constraint failed",
        "SELECT x, y FROM c", ";I:1,I:2" },
    { "missing parent table", "CREATE TABLE c(x REFERENCES Nosuch)", "INSERT INTO c VALUES (1)",
        "E:no such table: main.Nosuch", "SELECT count(*) FROM c", ";I:0" },
    { "restrict and no action keep the parent", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1), (2); "
        "CREATE TABLE c(a REFERENCES p ON DELETE RESTRICT, b REFERENCES p); INSERT INTO c VALUES (1, NULL), (NULL, 2)",
        "DELETE FROM p WHERE id = 2", "E:FOREIGN KEY constraint failed", "SELECT id FROM p", ";I:1;I:2" },
    { "a row referring to itself goes", "CREATE TABLE t(id INTEGER PRIMARY KEY, up REFERENCES t); "
        "INSERT INTO t VALUES (1, NULL); UPDATE t SET up = 1",
        "DELETE FROM t", "ok", "SELECT count(*) FROM t", ";I:0" },
    { "self reference by column on insert", "CREATE TABLE t(k UNIQUE, up REFERENCES t(k))",
        "INSERT INTO t VALUES (7, 7)", "ok", "SELECT k, up FROM t", ";I:7,I:7" },
    // The peer finds the row it is inserting; here a rowid key is looked up among the
    // rows stored before the write.
    { "self reference to a new rowid", "CREATE TABLE t(id INTEGER PRIMARY KEY, up REFERENCES t)",
        "INSERT INTO t VALUES (1, 1)", "E:FOREIGN KEY constraint failed", "SELECT count(*) FROM t", ";I:0", false },
    { "update that keeps the key", "CREATE TABLE p(k UNIQUE); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(k REFERENCES p(k)); INSERT INTO c VALUES (1)",
        "UPDATE p SET k = 1.0", "ok", "SELECT typeof(k) FROM p", ";T:7265616c" },
    { "on delete set null", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(a, b, FOREIGN KEY (a) REFERENCES p ON DELETE SET NULL); INSERT INTO c VALUES (1, 'x')",
        "DELETE FROM p", "ok", "SELECT a, b FROM c", ";N,T:78" },
    { "set null on a NOT NULL child", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid NOT NULL REFERENCES p ON DELETE SET NULL); INSERT INTO c VALUES (1)",
        "DELETE FROM p", "E:NOT NULL constraint failed: c.pid", "SELECT (SELECT count(*) FROM p), pid FROM c",
        ";I:1,I:1" },
    // The peer gives the row a fresh rowid; here the rowid alias cannot become NULL.
    { "set null on a rowid alias", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(id INTEGER PRIMARY KEY REFERENCES p ON DELETE SET NULL); INSERT INTO c VALUES (1)",
        "DELETE FROM p", "E:datatype mismatch", "SELECT id FROM c", ";I:1", false },
    { "set default without parent", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1), (2); "
        "CREATE TABLE c(pid DEFAULT 9 REFERENCES p ON DELETE SET DEFAULT); INSERT INTO c VALUES (1)",
        "DELETE FROM p WHERE id = 1", "E:FOREIGN KEY constraint failed", "SELECT pid FROM c", ";I:1" },
    { "set default with parent", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1), (2); "
        "CREATE TABLE c(pid DEFAULT (1 + 1) REFERENCES p ON DELETE SET DEFAULT); INSERT INTO c VALUES (1)",
        "DELETE FROM p WHERE id = 1", "ok", "SELECT pid FROM c", ";I:2" },
    { "set default to the removed row", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1), (2); "
        "CREATE TABLE c(pid DEFAULT 1 REFERENCES p ON DELETE SET DEFAULT); INSERT INTO c VALUES (1)",
        "DELETE FROM p WHERE id = 1", "E:FOREIGN KEY constraint failed", "SELECT (SELECT count(*) FROM p), pid FROM c",
        ";I:2,I:1" },
    { "set default to the key given up", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid DEFAULT 1 REFERENCES p ON UPDATE SET DEFAULT); INSERT INTO c VALUES (1)",
        "UPDATE p SET id = 4", "E:FOREIGN KEY constraint failed", "SELECT (SELECT id FROM p), pid FROM c", ";I:1,I:1" },
    { "set default to the key taken", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (3); "
        "CREATE TABLE c(pid DEFAULT 1 REFERENCES p ON UPDATE SET DEFAULT); INSERT INTO c VALUES (3)",
        "UPDATE p SET id = 1", "ok", "SELECT (SELECT id FROM p), pid FROM c", ";I:1,I:1" },
    { "set default breaking a CHECK", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1), (2); "
        "CREATE TABLE c(pid DEFAULT 2 REFERENCES p ON DELETE SET DEFAULT CHECK (pid < 2)); INSERT INTO c VALUES (1)",
        "DELETE FROM p WHERE id = 1", "E:CHECK constraint failed: pid < 2", "SELECT (SELECT count(*) FROM p), pid FROM c",
        ";I:2,I:1" },
    { "cascade through three tables", "CREATE TABLE a(id INTEGER PRIMARY KEY); "
        "CREATE TABLE b(id INTEGER PRIMARY KEY REFERENCES a ON UPDATE CASCADE); "
        "CREATE TABLE c(x REFERENCES b ON UPDATE CASCADE); CREATE INDEX cx ON c(x); "
        "INSERT INTO a VALUES (1); INSERT INTO b VALUES (1); INSERT INTO c VALUES (1)",
        "UPDATE a SET id = 9", "ok", "SELECT (SELECT id FROM b), x, (SELECT count(*) FROM c WHERE x = 9) FROM c",
        ";I:9,I:9,I:1" },
    { "cascade onto a taken child rowid", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1), (2); "
        "CREATE TABLE c(id INTEGER PRIMARY KEY REFERENCES p ON UPDATE CASCADE, v); "
        "INSERT INTO c VALUES (1, 'x'); INSERT INTO c(id, v) SELECT 7, 'y'",
        "UPDATE OR FAIL p SET id = 7 WHERE id = 1", "E:UNIQUE constraint failed: c.id",
        "SELECT (SELECT group_concat(id) FROM p), id, v FROM c", ";T:312c32,I:1,T:78;T:312c32,I:7,T:79" },
    { "cascade onto a unique child key", "CREATE TABLE p(k UNIQUE); INSERT INTO p VALUES (1), (2); "
        "CREATE TABLE c(k UNIQUE REFERENCES p(k) ON UPDATE CASCADE, v); INSERT INTO c VALUES (1, 'x'), (NULL, 'z'); "
        "UPDATE c SET k = 3 WHERE v = 'z'; ",
        "UPDATE OR REPLACE p SET k = 3 WHERE k = 1", "E:UNIQUE constraint failed: c.k", "SELECT k, v FROM c",
        ";I:1,T:78;I:3,T:7a" },
    { "set null fires the child's UPDATE OF triggers", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE SET NULL, v); INSERT INTO c VALUES (1, 'x'); CREATE TABLE log(s); "
        "CREATE TRIGGER b BEFORE UPDATE OF pid ON c BEGIN INSERT INTO log VALUES ('b ' || old.pid || '>' || quote(new.pid)); END; "
        "CREATE TRIGGER a AFTER UPDATE ON c BEGIN INSERT INTO log VALUES ('a ' || new.rowid || quote(new.pid)); END; "
        "CREATE TRIGGER other AFTER UPDATE OF v ON c BEGIN INSERT INTO log VALUES ('v'); END",
        "DELETE FROM p", "ok", "SELECT (SELECT group_concat(s, ';') FROM log), quote(pid), changes() FROM c",
        ";T:6220313e4e554c4c3b6120314e554c4c,T:4e554c4c,I:1" },
    // The peer checks the kept reference again at the statement's end; here a row its
    // triggers keep stays as it is and the parent goes all the same.
    { "a BEFORE UPDATE trigger keeps a row from SET NULL", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE SET NULL); INSERT INTO c VALUES (1); "
        "CREATE TRIGGER keep BEFORE UPDATE ON c BEGIN SELECT RAISE(IGNORE); END",
        "DELETE FROM p", "ok", "SELECT (SELECT count(*) FROM p), pid FROM c", ";I:0,I:1", false },
    { "cascade fires the child's DELETE triggers", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1), (2); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE CASCADE, v); INSERT INTO c VALUES (1, 'x'), (1, 'y'), (2, 'z'); "
        "CREATE TABLE log(s); "
        "CREATE TRIGGER b BEFORE DELETE ON c BEGIN INSERT INTO log VALUES ('b ' || old.v); END; "
        "CREATE TRIGGER a AFTER DELETE ON c BEGIN INSERT INTO log VALUES ('a ' || old.v); END",
        "DELETE FROM p WHERE id = 1", "ok",
        "SELECT (SELECT group_concat(s, ';') FROM log), (SELECT group_concat(v) FROM c), changes()",
        ";T:6220783b6120783b6220793b612079,T:7a,I:1" },
    { "a BEFORE DELETE program removing the child itself", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE CASCADE, v); INSERT INTO c VALUES (1, 'x'), (1, 'y'); CREATE TABLE log(s); "
        "CREATE TRIGGER b BEFORE DELETE ON c BEGIN DELETE FROM c WHERE rowid = old.rowid OR v = 'y'; END; "
        "CREATE TRIGGER a AFTER DELETE ON c BEGIN INSERT INTO log VALUES (old.v); END",
        "DELETE FROM p", "ok", "SELECT (SELECT count(*) FROM c), group_concat(s) FROM log", ";I:0,T:782c79" },
    // As above: the peer refuses the statement over the kept child row.
    { "RAISE(IGNORE) keeps a child row during a cascade", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE CASCADE, v); INSERT INTO c VALUES (1, 'keep'), (1, 'go'); "
        "CREATE TRIGGER k BEFORE DELETE ON c WHEN old.v = 'keep' BEGIN SELECT RAISE(IGNORE); END",
        "DELETE FROM p", "ok", "SELECT (SELECT count(*) FROM p), v FROM c", ";I:0,T:6b656570", false },
    { "RAISE(ABORT) in a cascade undoes the statement", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE CASCADE); INSERT INTO c VALUES (1); "
        "CREATE TRIGGER no AFTER DELETE ON c BEGIN SELECT RAISE(ABORT, 'kept'); END",
        "DELETE FROM p", "E:kept", "SELECT (SELECT count(*) FROM p), count(*) FROM c", ";I:1,I:1" },
    { "drop cascades", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE CASCADE); INSERT INTO c VALUES (1), (NULL)",
        "DROP TABLE p", "ok", "SELECT count(*) FROM c", ";I:1" },
    { "drop refused", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE RESTRICT); INSERT INTO c VALUES (1)",
        "DROP TABLE p", "E:FOREIGN KEY constraint failed", "SELECT count(*) FROM p", ";I:1" },
};


// The case's outcome as both sides print it: "ok" or "E:<message>", "|", the probe's rows.
std::string ours(const Case& c, bool foreign_keys = true)
{
    // A new database for each call keeps tables, triggers and the switch of one case out of the
    // next.
    Database db;
    sqltest::exec(db, c.setup);
    // Must come after the setup, since some setups store child rows whose parent does not exist;
    // with enforcement already on they would be refused and the case would never reach its
    // statement.
    db.state.foreign_keys = foreign_keys;
    std::string out;
    // Empty statement text is not executed and counts as "ok", so the probe then reports the state
    // the setup left.
    if (*c.sql) {
        auto done = db.execute(c.sql);
        out = done ? "ok" : "E:" + done.error().message;
    } else {
        out = "ok";
    }
    // The outcome was copied into out before this second call, so the probe cannot change what is
    // reported for the statements.
    auto rows = db.query(c.probe);
    // A failing probe puts its own error after the bar instead of stopping the test, so it shows
    // up as an ordinary text difference. A refused insert into an empty child table gives
    // "E:FOREIGN KEY constraint failed|;I:0".
    return out + "|" + (rows ? peer::encode_rows(rows->rows) : "E:" + rows.error().message);
}

// Checks the engine against the outcomes written in the table. It does not start Python, and it is
// the only test that covers the cases marked as differing from the peer.
TEST(ForeignKeys, Cases)
{
    for (const Case& c : cases) {
        // Adds the case name to a failure message, since every case fails at the same EXPECT_EQ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ours(c), std::string(c.result) + "|" + c.rows);
    }
}

// Compares the engine with live answers from Python, not with the table. Together with the test
// above this also catches a stored expectation that both the table and the engine get wrong.
TEST(ForeignKeys, CasesMatchPythonsSqlite3)
{
    std::string program = peer::script_cases("PRAGMA foreign_keys = ON");
    // Holds the cases actually sent, in sending order, so that answer i belongs to chosen[i] even
    // though skipped cases leave gaps in the table. The pointers stay valid because the table is a
    // constant array that outlives the test.
    std::vector<const Case*> chosen;
    std::string input;
    for (const Case& c : cases) {
        if (!c.peer)
            continue;
        chosen.push_back(&c);
        // Each case is sent as exactly three lines: setup, statements, probe. None of these texts
        // may contain a line break, or every later case would be read out of step. Long entries in
        // the table are adjacent string literals, which join without one.
        input += std::string(c.setup) + "\n" + c.sql + "\n" + c.probe + "\n";
    }
    std::vector<std::string> theirs = peer::lines(peer::python(program, input));
    // This has to be an assertion that ends the test, because the loop below indexes theirs by the
    // position in chosen and would read past the end if answers were missing.
    ASSERT_EQ(theirs.size(), chosen.size()) << "Python's sqlite3 did not answer every case";
    for (std::size_t i = 0; i < chosen.size(); ++i)
        EXPECT_EQ(ours(*chosen[i]), theirs[i]) << chosen[i]->name;
}

// With the switch off, neither the child check nor the parent's actions may run, although the
// tables still declare the key.
TEST(ForeignKeys, OffChecksNothing)
{
    // Each of the three statements would behave differently under enforcement: the insert of 2 has
    // no parent, the DELETE would cascade to child 1, and the DROP removes a table that is still
    // referred to. Both child rows must remain.
    const Case c { "off", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE c(pid REFERENCES p ON DELETE CASCADE); INSERT INTO c VALUES (1)",
        "INSERT INTO c VALUES (2); DELETE FROM p; DROP TABLE p", "ok", "SELECT pid FROM c", ";I:1;I:2" };
    // The case is not part of the table, so the peer test, which turns enforcement on, does not
    // run it.
    EXPECT_EQ(ours(c, false), "ok|;I:1;I:2");
}

// A chain whose every row refers to the row before it: deleting the first row of
// 1,001 rows cascades 1,000 levels deep; one row more is one level too many.
TEST(ForeignKeys, CascadeDepthLimit)
{
    // The two sizes sit on either side of the limit, so an error of one in the level count fails
    // one of the rounds.
    for (int rows : { 1001, 1002 }) {
        Database db;
        // The recursive query yields 1 up to the wanted number of rows. Row i refers to i - 1, and
        // nullif turns the 0 of the first row into NULL, so the chain starts at a row without a
        // parent.
        sqltest::exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, up REFERENCES t ON DELETE CASCADE); "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows)
                + ") INSERT INTO t SELECT i, nullif(i - 1, 0) FROM n");
        db.state.foreign_keys = true;
        // A DELETE that succeeds shows as empty text, hence nothing before the bar. In the failing
        // round the count is the full 1002: the levels already processed are undone along with the
        // statement.
        std::string expected = rows == 1001 ? "|0" : "error: too many levels of foreign key cascade|1002";
        std::string shown = sqltest::show(db, "DELETE FROM t WHERE id = 1");
        EXPECT_EQ(shown + "|" + sqltest::show(db, "SELECT count(*) FROM t"), expected) << rows;
    }
}

} // namespace

namespace {

using namespace hv::sql;

// A table `name` of `rows` rows, each referring to the row before it under ON DELETE
// CASCADE: deleting its first row cascades rows - 1 levels deep.
std::string chain_table(const std::string& name, int rows)
{
    // The text ends with a semicolon because callers append further statements straight after it.
    return "CREATE TABLE " + name + "(id INTEGER PRIMARY KEY, up REFERENCES " + name + " ON DELETE CASCADE); "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows)
        + ") INSERT INTO " + name + " SELECT i, nullif(i - 1, 0) FROM n;";
}

// Cascade levels and running trigger programs count against one limit of 1,000: the
// deepest row of a cascade starts a chain of `programs` nested trigger programs, or
// a second cascade.
std::string nested(int cascade, int programs, int second_cascade)
{
    Database db;
    std::string setup = chain_table("a", cascade);
    // A second cascade takes precedence and programs is then not read; the 1 passed in those calls
    // only records the single trigger program that starts it.
    if (second_cascade) {
        // The trigger belongs to every row of a, but its WHEN condition holds only for the highest
        // id, which is the last level of the cascade. Without it, the program would also run at
        // shallower levels and the depth would no longer be the sum the test computes.
        setup += chain_table("b", second_cascade) + "CREATE TRIGGER start AFTER DELETE ON a WHEN old.id = "
            + std::to_string(cascade) + " BEGIN DELETE FROM b WHERE id = 1; END;";
    } else {
        // Makes one table for each program, t0 onwards, before any trigger that inserts into them.
        // At least one is needed, as the starting trigger writes to t0.
        for (int i = 0; i < programs; ++i)
            setup += "CREATE TABLE t" + std::to_string(i) + "(x);";
        // This trigger is itself the first of the counted programs.
        setup += "CREATE TRIGGER start AFTER DELETE ON a WHEN old.id = " + std::to_string(cascade)
            + " BEGIN INSERT INTO t0 VALUES (1); END;";
        // Trigger i passes the insert from table i to table i + 1, so there is one fewer than
        // there are tables. For 400 programs these are r0 to r398, which with the starting trigger
        // makes 400. The last table gets no trigger, which ends the chain.
        for (int i = 0; i + 1 < programs; ++i) {
            setup += "CREATE TRIGGER r" + std::to_string(i) + " AFTER INSERT ON t" + std::to_string(i)
                + " BEGIN INSERT INTO t" + std::to_string(i + 1) + " VALUES (new.x + 1); END;";
        }
    }
    sqltest::exec(db, setup);
    // Turned on once the chains are filled, so only the DELETE below runs under enforcement.
    db.state.foreign_keys = true;
    std::string shown = sqltest::show(db, "DELETE FROM a WHERE id = 1");
    // Gives the error, or nothing on success, then the rows left in a: "|0" when the whole chain
    // went, the full row count when the statement was undone.
    return shown + "|" + sqltest::show(db, "SELECT count(*) FROM a");
}

// Calls on both sides of the limit fix the exact sum, and the error text shows which kind of
// nesting took the step too far.
TEST(ForeignKeys, CascadesAndTriggerProgramsShareOneLimit)
{

    // 600 cascade levels and 400 programs reach the limit; one program more passes it.
    EXPECT_EQ(nested(601, 400, 0), "|0");
    // 601 rows give 600 levels, and 401 programs make 1,001. The step over the limit is a trigger
    // program, so the message speaks of trigger recursion, and all 601 rows are back.
    EXPECT_EQ(nested(601, 401, 0), "error: too many levels of trigger recursion|601");
    // A trigger program's DELETE starts a cascade of its own, which counts on from the
    // levels and programs around it: 499 + 1 + 500 reach the limit.
    EXPECT_EQ(nested(500, 1, 501), "|0");
    // 499 levels, one program and 501 more levels make 1,001. This time the step over the limit is
    // a cascade level, so the message names the cascade.
    EXPECT_EQ(nested(500, 1, 502), "error: too many levels of foreign key cascade|500");
    // Here 999 levels and the program use up the limit, so the very first level of the second
    // cascade is refused. If that cascade counted from zero, both chains would fit.
    EXPECT_EQ(nested(1000, 1, 1000), "error: too many levels of foreign key cascade|1000");

    // Every row of a cascade fires its table's DELETE triggers: 999 levels and the
    // program of the deepest row reach the limit.
    for (int rows : { 1000, 1001 }) {
        Database db;
        // Both triggers fire for each row, but a row's BEFORE and AFTER programs run one after the
        // other, so together they add only one to the depth.
        sqltest::exec(db, chain_table("a", rows) + "CREATE TABLE log(s); "
            "CREATE TRIGGER b BEFORE DELETE ON a BEGIN INSERT INTO log VALUES (old.id); END; "
            "CREATE TRIGGER f AFTER DELETE ON a BEGIN INSERT INTO log VALUES (-old.id); END");
        db.state.foreign_keys = true;
        std::string shown = sqltest::show(db, "DELETE FROM a WHERE id = 1");
        // With 1,000 rows the log holds two entries for each, 2,000 in all. With 1,001 rows the
        // last row is already at level 1,000 and its program is one too many; the log is then
        // empty, since entries written by the triggers are undone with the deletes.
        EXPECT_EQ(shown + "|" + sqltest::show(db, "SELECT count(*), (SELECT count(*) FROM a) FROM log"),
            rows == 1000 ? "|2000|0" : "error: too many levels of trigger recursion|0|1001");
    }

    // The deepest row's program starts one more, which runs a query as deeply nested
    // as a statement may be: 998 levels and two programs fit the stack.
    std::string query = "1";
    // Wraps the constant in 666 scalar subqueries, each returning the value of the one inside it,
    // so the result is still 1 however deep the nesting.
    for (int i = 0; i < 666; ++i)
        query = "(SELECT " + query + ")";
    Database db;
    // 999 rows give 998 levels. The first trigger waits for the last row and inserts into deep,
    // whose own trigger runs the nested query: two programs at the bottom, 1,000 in all. The query
    // is thus evaluated where the call stack is already at its deepest.
    sqltest::exec(db, chain_table("a", 999) + "CREATE TABLE log(s); CREATE TABLE deep(d); "
        "CREATE TRIGGER f AFTER DELETE ON a WHEN old.id = 999 BEGIN INSERT INTO deep VALUES (1); END; "
        "CREATE TRIGGER g AFTER INSERT ON deep BEGIN INSERT INTO log SELECT " + query + "; END");
    db.state.foreign_keys = true;
    // Empty text means the DELETE succeeded; a limit error would be shown here.
    EXPECT_EQ(sqltest::show(db, "DELETE FROM a WHERE id = 1"), "");
    // Shows that the innermost program really ran and its query was evaluated; a trigger that
    // never fired would leave the log empty while the DELETE still succeeded.
    EXPECT_EQ(sqltest::show(db, "SELECT s FROM log"), "1");
}
} // namespace
