// ALTER TABLE: the stored texts each action writes, its errors in their order, and
// the same scripts run through Python's sqlite3: both sides must give the same
// outcome and the same rows afterwards, with views and triggers still working. The
// written file opens there with a clean integrity check and reads back here to the
// same schema and rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "database_support.hpp"
#include "hv/sql/database.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/schema_listing.hpp"
#include "hv/sql/trigger.hpp"
#include "peer.hpp"

namespace {

using namespace hv::sql;

// The stored texts of the schema, by name: "name: sql" lines.
std::string texts(Database& db)
{
    // An entry without a text, such as the automatic index of a UNIQUE column, is listed with a
    // dash, so its name is checked too: sqlite_autoindex_u_1: - after t becomes u.
    std::vector<std::string> lines;
    for (const SchemaEntry& e : db.schema())
        lines.push_back(e.name + ": " + e.sql.value_or("-") + "\n");
    // Whole lines are sorted, so an expected string does not depend on the order in which
    // db.schema() lists objects. New expectations must follow byte order, in which
    // sqlite_autoindex_u_1 comes between i and t.
    std::ranges::sort(lines);
    std::string out;
    for (const std::string& line : lines)
        out += line;
    return out;
}

// One row runs setup and then alter on an empty database and names either the complete dump made
// by texts() or the error message. Because the dump covers every object, an object that a rename
// should have left alone is checked along with the changed one, and each expectation must list it.
struct TextCase {
    const char* name;
    const char* setup;
    const char* alter;
    const char* texts; // "E:<message>" for a failure
};

// The expected texts show how a new name is written. The table's own CREATE TABLE and its triggers
// get it in double quotes even when it is plain, as in "u", while indexes, views and foreign keys
// get the bare u, and quotes only where the name needs them, as in "my t". A new column name is
// bare too, unless it needs quotes or was written as a string: 'z' becomes "z". Rows that succeed
// are also written to files and read by Python in a later test, so their views must be readable
// there.
const TextCase text_cases[] = {
    { "rename keeps the text around the name", "create table if not exists t(a /* x */, b)",
        "ALTER TABLE t RENAME TO u", "u: CREATE TABLE \"u\"(a /* x */, b)\n" },
    { "rename: indexes, views, references and triggers",
        "CREATE TABLE t(a PRIMARY KEY, b UNIQUE, c); CREATE INDEX i ON t(c); CREATE TABLE ch(x REFERENCES T(a), "
        "y REFERENCES \"t\"(a)); CREATE VIEW v AS SELECT t.a, w.c AS t FROM t JOIN t AS w ON t.a = w.b; "
        "CREATE TRIGGER t AFTER INSERT ON t BEGIN UPDATE t SET c = new.a WHERE t.a = new.a; END",
        "ALTER TABLE t RENAME TO u",
        "ch: CREATE TABLE ch(x REFERENCES u(a), y REFERENCES u(a))\n"
        "i: CREATE INDEX i ON u(c)\n"
        "sqlite_autoindex_u_1: -\n"
        "sqlite_autoindex_u_2: -\n"
        "t: CREATE TRIGGER t AFTER INSERT ON \"u\" BEGIN UPDATE \"u\" SET c = new.a WHERE \"u\".a = new.a; END\n"
        "u: CREATE TABLE \"u\"(a PRIMARY KEY, b UNIQUE, c)\n"
        "v: CREATE VIEW v AS SELECT u.a, w.c AS t FROM u JOIN u AS w ON u.a = w.b\n" },
    { "rename to a name with a blank", "CREATE TABLE t(a); CREATE INDEX i ON t(a); CREATE VIEW v AS SELECT a FROM t",
        "ALTER TABLE t RENAME TO \"my t\"",
        "i: CREATE INDEX i ON \"my t\"(a)\nmy t: CREATE TABLE \"my t\"(a)\nv: CREATE VIEW v AS SELECT a FROM \"my t\"\n" },
    { "rename: a column and an alias named like the table stay",
        "CREATE TABLE t(t, a); CREATE VIEW v AS SELECT t.t, t.a AS t2, x.t FROM t, t AS x",
        "ALTER TABLE t RENAME TO u",
        "u: CREATE TABLE \"u\"(t, a)\nv: CREATE VIEW v AS SELECT u.t, u.a AS t2, x.t FROM u, u AS x\n" },
    { "rename: function names, types and collations stay", "CREATE TABLE max(a, count); "
        "CREATE VIEW v AS SELECT max(a), CAST(a AS max), count(count) AS count FROM max ORDER BY count",
        "ALTER TABLE max RENAME TO m; ALTER TABLE m RENAME COLUMN count TO n",
        "m: CREATE TABLE \"m\"(a, n)\nv: CREATE VIEW v AS SELECT max(a), CAST(a AS max), count(n) AS count FROM m ORDER BY count\n" },
    { "rename onto a WITH name that would take the reference", "CREATE TABLE t(a); "
        "CREATE VIEW w AS WITH u(z) AS (SELECT a FROM t) SELECT z FROM u", "ALTER TABLE t RENAME TO u",
        "E:error in view w after rename: circular reference: u" },
    { "rename column onto a name a subquery's table holds", "CREATE TABLE t(a); CREATE TABLE u(b); "
        "CREATE VIEW v AS SELECT (SELECT a FROM u) FROM t", "ALTER TABLE t RENAME COLUMN a TO b",
        "E:error in view v after rename: ambiguous column name: b" },
    { "rename: x IN table follows, excluded. stays", "CREATE TABLE t(k UNIQUE, v); CREATE TABLE log(s); "
        "CREATE TRIGGER tr AFTER INSERT ON log WHEN new.s IN t BEGIN INSERT INTO t VALUES (new.s, 1) "
        "ON CONFLICT(k) DO UPDATE SET v = excluded.v + t.v; END",
        "ALTER TABLE t RENAME TO u",
        "log: CREATE TABLE log(s)\nsqlite_autoindex_u_1: -\ntr: CREATE TRIGGER tr AFTER INSERT ON log WHEN new.s IN \"u\" BEGIN "
        "INSERT INTO \"u\" VALUES (new.s, 1) ON CONFLICT(k) DO UPDATE SET v = excluded.v + \"u\".v; END\n"
        "u: CREATE TABLE \"u\"(k UNIQUE, v)\n" },
    { "rename to a taken name", "CREATE TABLE t(a); CREATE VIEW V AS SELECT 1", "ALTER TABLE t RENAME TO v",
        "E:there is already another view with this name: v" },
    { "rename to itself", "CREATE TABLE t(a)", "ALTER TABLE t RENAME TO T",
        "E:there is already another table with this name: T" },
    { "a broken trigger stops every rename", "CREATE TABLE t(a); CREATE TABLE gone(x); CREATE TABLE other(y); "
        "CREATE TRIGGER tr AFTER INSERT ON t BEGIN DELETE FROM gone; END; DROP TABLE gone",
        "ALTER TABLE other RENAME TO o2", "E:error in trigger tr: no such table: main.gone" },
    { "rename to a reserved name", "CREATE TABLE t(a)", "ALTER TABLE t RENAME TO SQLITE_x",
        "E:object name reserved for internal use: SQLITE_x" },
    { "the AUTOINCREMENT counters stay as they are", "CREATE TABLE t(a INTEGER PRIMARY KEY AUTOINCREMENT)",
        "ALTER TABLE sqlite_sequence DROP COLUMN seq", "E:table sqlite_sequence may not be altered" },
    { "rename a view", "CREATE VIEW v AS SELECT 1", "ALTER TABLE v RENAME TO w", "E:cannot modify v because it is a view" },
    { "rename column: keywords, types and the table's name stay",
        "CREATE TABLE key(key INTEGER PRIMARY KEY, text TEXT NOT NULL CHECK (text <> ''), action, "
        "FOREIGN KEY (action) REFERENCES key(key) ON DELETE NO ACTION)",
        "ALTER TABLE key RENAME COLUMN key TO k; ALTER TABLE key RENAME text TO body; "
        "ALTER TABLE key RENAME COLUMN action TO act",
        "key: CREATE TABLE key(k INTEGER PRIMARY KEY, body TEXT NOT NULL CHECK (body <> ''), act, "
        "FOREIGN KEY (act) REFERENCES key(k) ON DELETE NO ACTION)\n" },
    { "rename column: indexes, views, triggers and other tables' references",
        "CREATE TABLE p(x UNIQUE, y); CREATE TABLE c(x REFERENCES p(x)); CREATE INDEX py ON p(y, x DESC); "
        "CREATE VIEW v AS SELECT x, p.x AS px, (SELECT x FROM c) AS cx FROM p; "
        "CREATE TRIGGER tr AFTER UPDATE OF x ON p BEGIN UPDATE c SET x = new.x WHERE x = old.x; "
        "INSERT INTO p(x) SELECT x FROM c WHERE x > 10; END",
        "ALTER TABLE p RENAME COLUMN x TO \"new x\"",
        "c: CREATE TABLE c(x REFERENCES p(\"new x\"))\n"
        "p: CREATE TABLE p(\"new x\" UNIQUE, y)\n"
        "py: CREATE INDEX py ON p(y, \"new x\" DESC)\n"
        "sqlite_autoindex_p_1: -\n"
        "tr: CREATE TRIGGER tr AFTER UPDATE OF \"new x\" ON p BEGIN UPDATE c SET x = new.\"new x\" WHERE x = "
        "old.\"new x\"; INSERT INTO p(\"new x\") SELECT x FROM c WHERE x > 10; END\n"
        "v: CREATE VIEW v AS SELECT \"new x\", p.\"new x\" AS px, (SELECT x FROM c) AS cx FROM p\n" },
    { "rename column named like its table", "CREATE TABLE t(t, b CHECK (t > b)); CREATE INDEX i ON t(t); "
        "CREATE VIEW v AS SELECT t.t FROM t",
        "ALTER TABLE t RENAME COLUMN t TO c",
        "i: CREATE INDEX i ON t(c)\nt: CREATE TABLE t(c, b CHECK (c > b))\nv: CREATE VIEW v AS SELECT t.c FROM t\n" },
    { "rename column: other tables' columns and a CTE stay", "CREATE TABLE t(a); CREATE TABLE o(a); "
        "CREATE VIEW v AS WITH w(a) AS (SELECT a FROM o) SELECT t.a, o.a, w.a, (SELECT a FROM o) FROM t, o, w",
        "ALTER TABLE t RENAME a TO z",
        "o: CREATE TABLE o(a)\nt: CREATE TABLE t(z)\n"
        "v: CREATE VIEW v AS WITH w(a) AS (SELECT a FROM o) SELECT t.z, o.a, w.a, (SELECT a FROM o) FROM t, o, w\n" },
    { "rename column: a view whose name would turn ambiguous", "CREATE TABLE t(a); CREATE TABLE u(b); "
        "CREATE VIEW v AS SELECT a FROM t, u",
        "ALTER TABLE t RENAME COLUMN a TO b", "E:error in view v after rename: ambiguous column name: b" },
    { "rename column written as a string is quoted", "CREATE TABLE t(a, b)", "ALTER TABLE t RENAME a TO 'z'",
        "t: CREATE TABLE t(\"z\", b)\n" },
    { "rename column: missing and duplicate", "CREATE TABLE t(a, b)", "ALTER TABLE t RENAME COLUMN c TO d",
        "E:no such column: \"c\"" },
    { "rename column to itself in other case", "CREATE TABLE t(a, b)", "ALTER TABLE t RENAME COLUMN a TO A",
        "E:duplicate column name: A" },
    { "add column keeps what follows the last parenthesis", "CREATE TABLE t(a INT )",
        "ALTER TABLE t ADD b TEXT DEFAULT 'x'", "t: CREATE TABLE t(a INT, b TEXT DEFAULT 'x')\n" },
    { "add column goes before table constraints", "CREATE TABLE t(a INT, b, PRIMARY KEY (a, b), CHECK (a > 0))",
        "ALTER TABLE t ADD COLUMN c DEFAULT 3 CHECK (c > 0)",
        "sqlite_autoindex_t_1: -\nt: CREATE TABLE t(a INT, b, c DEFAULT 3 CHECK (c > 0), PRIMARY KEY (a, b), CHECK (a > 0))\n" },
    { "add column with comments", "CREATE TABLE t(a)", "ALTER TABLE t ADD COLUMN b /* x */ INT -- tail",
        "t: CREATE TABLE t(a, b /* x */ INT)\n" },
    { "add column: a CHECK naming another column", "CREATE TABLE t(a)", "ALTER TABLE t ADD COLUMN b CHECK (c > 0)",
        "E:error in table t after add column: no such column: c" },
    { "add column: a CHECK naming the table's columns", "CREATE TABLE t(a)",
        "ALTER TABLE t ADD COLUMN b DEFAULT 1 CHECK (t.a IS NULL OR rowid > 0 AND b > 0)",
        "t: CREATE TABLE t(a, b DEFAULT 1 CHECK (t.a IS NULL OR rowid > 0 AND b > 0))\n" },
    { "add column: errors in order", "CREATE TABLE t(a)", "ALTER TABLE t ADD COLUMN A PRIMARY KEY",
        "E:duplicate column name: A" },
    { "add column: primary key", "CREATE TABLE t(a)", "ALTER TABLE t ADD COLUMN b PRIMARY KEY UNIQUE",
        "E:Cannot add a PRIMARY KEY column" },
    { "add column: unique", "CREATE TABLE t(a)", "ALTER TABLE t ADD COLUMN b UNIQUE",
        "E:Cannot add a UNIQUE column" },
    { "add column: random default", "CREATE TABLE t(a)", "ALTER TABLE t ADD COLUMN d DEFAULT (random())",
        "E:Cannot add a column with non-constant default" },
    { "add column: current time", "CREATE TABLE t(a)", "ALTER TABLE t ADD COLUMN d DEFAULT CURRENT_TIMESTAMP",
        "E:Cannot add a column with non-constant default" },
    { "add column: NOT NULL without default", "CREATE TABLE t(a)", "ALTER TABLE t ADD COLUMN e NOT NULL",
        "E:Cannot add a NOT NULL column with default value NULL" },
    { "drop column", "CREATE TABLE t(a INT, b TEXT CHECK (b <> ''), c)", "ALTER TABLE t DROP COLUMN b",
        "t: CREATE TABLE t(a INT, c)\n" },
    { "drop the first column", "CREATE TABLE t(a INT, b TEXT, d DECIMAL(10,2))",
        "ALTER TABLE t DROP COLUMN a; ALTER TABLE t DROP d", "t: CREATE TABLE t(b TEXT)\n" },
    { "drop a primary key column", "CREATE TABLE t(a PRIMARY KEY)", "ALTER TABLE t DROP COLUMN a",
        "E:error in table t after drop column: cannot drop PRIMARY KEY column: \"a\"" },
    { "drop a unique column", "CREATE TABLE t(a, b UNIQUE); CREATE INDEX i ON t(b)", "ALTER TABLE t DROP COLUMN B",
        "E:error in table t after drop column: cannot drop UNIQUE column: \"B\"" },
    { "drop an indexed column", "CREATE TABLE t(a, b); CREATE INDEX i ON t(b)", "ALTER TABLE t DROP COLUMN b",
        "E:error in index after drop column: no such column: b" },
    { "drop a foreign key column", "CREATE TABLE t(a, b REFERENCES t(a))", "ALTER TABLE t DROP COLUMN b",
        "E:error in table t after drop column: cannot drop foreign key column: \"b\"" },
    { "drop the only column", "CREATE TABLE t(a)", "ALTER TABLE t DROP COLUMN a",
        "E:cannot drop column \"a\": no other columns exist" },
    { "drop a column a table CHECK names", "CREATE TABLE t(a, b, CHECK (b > a))", "ALTER TABLE t DROP COLUMN b",
        "E:error in table t after drop column: no such column: b" },
    { "drop a column a view names", "CREATE TABLE t(a, b); CREATE VIEW v AS SELECT b FROM t",
        "ALTER TABLE t DROP COLUMN b", "E:error in view v after drop column: no such column: b" },
    { "drop a column a trigger names", "CREATE TABLE t(a, b); CREATE TABLE log(x); "
        "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.b); END",
        "ALTER TABLE t DROP COLUMN b", "E:error in trigger tr after drop column: no such column: b" },
    { "every action on objects created with main. names",
        "CREATE TABLE main.t(a, b, c); CREATE INDEX main.i ON t(c); CREATE TABLE main.ch(x REFERENCES t(a)); "
        "CREATE VIEW main.v AS SELECT t.a FROM main.t; "
        "CREATE TRIGGER main.tr AFTER INSERT ON main.t BEGIN UPDATE t SET c = new.a; END",
        "ALTER TABLE main.t RENAME TO u; ALTER TABLE main.u RENAME COLUMN a TO z; ALTER TABLE main.u ADD d; "
        "ALTER TABLE main.u DROP COLUMN b",
        "ch: CREATE TABLE ch(x REFERENCES u(z))\ni: CREATE INDEX i ON u(c)\n"
        "tr: CREATE TRIGGER tr AFTER INSERT ON main.\"u\" BEGIN UPDATE \"u\" SET c = new.z; END\n"
        "u: CREATE TABLE \"u\"(z, c, d)\nv: CREATE VIEW v AS SELECT u.z FROM main.u\n" },
    { "a column of another table with the same name does not stop a drop",
        "CREATE TABLE t(a, b); CREATE TABLE o(b); CREATE VIEW v AS SELECT b FROM o",
        "ALTER TABLE t DROP COLUMN b", "o: CREATE TABLE o(b)\nt: CREATE TABLE t(a)\nv: CREATE VIEW v AS SELECT b FROM o\n" },
};

TEST(Alter, StoredTexts)
{
    for (const TextCase& c : text_cases) {
        SCOPED_TRACE(c.name);
        Database db;
        sqltest::exec(db, c.setup);
        // The result is taken from execute itself because a failure is a valid outcome here. The
        // prefix E: keeps the two kinds of expectation apart within one field: a row that expects
        // a dump fails with the message shown, and a row that expects an error fails with the dump
        // shown.
        auto done = db.execute(c.alter);
        if (!done)
            EXPECT_EQ("E:" + done.error().message, c.texts);
        else
            EXPECT_EQ(texts(db), c.texts);
    }
}

// A stored text as another engine may have written it (lower case, TEMP, IF NOT
// EXISTS): the name after TABLE IF NOT EXISTS is the table's own.
TEST(Alter, RenameFindsTheOwnNameAfterIfNotExists)
{
    Database db;
    sqltest::exec(db, "CREATE TABLE t(a)");
    // The text is put into the table record by hand, through make_mut(), while the columns taken
    // from the CREATE statement stay as they are. Only the name token may change in the rename
    // that follows, so the lower case words, temp and if not exists must come out untouched.
    db.state.tables.at("t").make_mut().sql = "create temp table if not exists t(a)";
    sqltest::exec(db, "ALTER TABLE t RENAME TO u");
    EXPECT_EQ(db.state.tables.at("u")->sql, "create temp table if not exists \"u\"(a)");

    // A text stored with a schema prefix: the name follows it.
    sqltest::exec(db, "CREATE TABLE main.p(a); CREATE TABLE c(x REFERENCES p)");
    // The engine drops the main. prefix when it stores a new table, so the prefixed text can only
    // get into this test by writing it into the record afterwards.
    EXPECT_EQ(db.state.tables.at("p")->sql, "CREATE TABLE p(a)");
    db.state.tables.at("p").make_mut().sql = "CREATE TABLE main.p(a)";
    sqltest::exec(db, "ALTER TABLE main.p RENAME TO q");
    // The prefix stays and the name after it is replaced, quoted as a table's own name is. A
    // search that took the first word after TABLE for the name would have hit main.
    EXPECT_EQ(db.state.tables.at("q")->sql, "CREATE TABLE main.\"q\"(a)");
    EXPECT_EQ(db.state.tables.at("c")->sql, "CREATE TABLE c(x REFERENCES q)");
}

TEST(Alter, FailureChangesNothing)
{
    Database db;
    sqltest::exec(db, "CREATE TABLE t(a, b); CREATE VIEW v AS SELECT b FROM t; INSERT INTO t VALUES (1, 2)");
    // The JSON text of the state serves as the snapshot, so a half-done change in any part that
    // to_json writes shows up in one string comparison.
    std::string before = to_json(db.state);
    // Each statement is refused for another reason: view v reads b, the name v is taken, a NOT
    // NULL column has no default, and the table does not exist. All four run on one Database,
    // which works only because each must leave the state as it was.
    for (const char* sql : { "ALTER TABLE t DROP COLUMN b", "ALTER TABLE t RENAME TO v",
             "ALTER TABLE t ADD COLUMN c NOT NULL", "ALTER TABLE nope RENAME TO x" }) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(db.execute(sql).has_value());
        EXPECT_EQ(to_json(db.state), before);
    }
    EXPECT_EQ(sqltest::show(db, "ALTER TABLE sqlite_master RENAME TO x"), "error: table sqlite_master may not be modified");

    // A default copied into every row may not pass the largest file of this world.
    sqltest::exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                      "INSERT INTO t SELECT i, i FROM n");
    before = to_json(db.state);
    // Table t now has 301 rows, the first one and 300 from the recursive query, and each would
    // receive a blob of 1,000,000 bytes: about 301 MB in all. The default is constant, so the
    // statement passes the check on defaults and is stopped by the size alone.
    auto full = db.execute("ALTER TABLE t ADD COLUMN big DEFAULT (zeroblob(1000000))");
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error().message, "database or disk is full");
    EXPECT_EQ(full.error().code, SqlError::full);
    EXPECT_EQ(to_json(db.state), before);
}

// A constant expression in parentheses is evaluated once (the peer refuses any
// parenthesised default).
TEST(Alter, AddColumnEvaluatesAConstantDefault)
{
    Database db;
    sqltest::exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1)");
    // The row exists before the column does, so its value must come from the default: 1 + 2 gives
    // the integer 3, and the REAL affinity of d turns it into 3.0, as typeof confirms.
    sqltest::exec(db, "ALTER TABLE t ADD d REAL DEFAULT (1 + 2)");
    EXPECT_EQ(sqltest::show(db, "SELECT a, d, typeof(d) FROM t"), "1|3.0|'real'");
}

// Scripts whose outcome and rows afterwards both sides compare; the script's later
// statements use the renamed objects (views read, triggers fire). Kept apart: the
// peer drops foreign-key columns, adds NOT NULL columns to empty tables, refuses
// parenthesised defaults and words its key-column refusals without the table.
using Case = sqltest::ScriptCase;

// Each row holds a label, the setup, the script under test and a query whose rows are compared. In
// the first one the trigger fires once before the rename and once after it, so v gives 11 and 21,
// ch holds 1 and 2, and four schema entries carry tbl_name u: the table, the index of the UNIQUE
// b, ti and tr. Some scripts end in a statement that must fail, such as INSERT INTO t VALUES (3,
// 2), whose 2 has no parent row in p; that shows the constraint is enforced after the change.
const Case cases[] = {
    { "rename with index, view, trigger and children",
        "CREATE TABLE t(a INTEGER PRIMARY KEY, b UNIQUE, c); CREATE INDEX ti ON t(c); "
        "CREATE TABLE ch(p REFERENCES t(a)); CREATE VIEW v AS SELECT t.a, x.c FROM t JOIN t AS x ON t.a = x.a; "
        "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO ch VALUES (new.a); UPDATE t SET c = 1 WHERE t.a = new.a; END; "
        "INSERT INTO t VALUES (1, 'x', NULL)",
        "ALTER TABLE t RENAME TO u; INSERT INTO u VALUES (2, 'y', NULL)",
        "SELECT (SELECT group_concat(a || c) FROM v), (SELECT group_concat(p) FROM ch), "
        "(SELECT count(*) FROM sqlite_schema WHERE tbl_name = 'u')" },
    { "rename an AUTOINCREMENT table", "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v); "
        "INSERT INTO t(v) VALUES (1), (2); DELETE FROM t",
        "ALTER TABLE t RENAME TO u; INSERT INTO u(v) VALUES (3)", "SELECT name, seq FROM sqlite_sequence" },
    { "rename: columns and aliases named like the table", "CREATE TABLE t(t, a); INSERT INTO t VALUES (1, 2); "
        "CREATE VIEW v AS SELECT t.t, t.a AS t2, x.t AS t3 FROM t, t AS x",
        "ALTER TABLE t RENAME TO u", "SELECT * FROM v" },
    { "names shared with functions, types and aliases", "CREATE TABLE max(a, count); INSERT INTO max VALUES (1, 2), (3, 4); "
        "CREATE VIEW v AS SELECT max(a) AS mx, CAST(a AS max) AS c, count(count) AS count FROM max GROUP BY count ORDER BY count",
        "ALTER TABLE max RENAME TO m; ALTER TABLE m RENAME COLUMN count TO n; INSERT INTO m VALUES (5, 2)", "SELECT * FROM v" },
    { "rename column: key, text and action", "CREATE TABLE key(key INTEGER PRIMARY KEY, text TEXT NOT NULL "
        "CHECK (text <> ''), action, FOREIGN KEY (action) REFERENCES key(key) ON DELETE NO ACTION); "
        "INSERT INTO key VALUES (1, 'a', NULL)",
        "ALTER TABLE key RENAME COLUMN key TO k; ALTER TABLE key RENAME text TO body; "
        "ALTER TABLE key RENAME COLUMN action TO act; INSERT INTO key VALUES (2, 'b', 1); INSERT INTO key VALUES (3, '', 1)",
        "SELECT k, body, act FROM key" },
    { "rename column: dependants", "CREATE TABLE p(x UNIQUE, y); CREATE TABLE c(x REFERENCES p(x)); "
        "CREATE INDEX py ON p(y, x DESC); CREATE VIEW v AS SELECT x, p.x AS px, (SELECT max(x) FROM c) AS cx FROM p; "
        "CREATE TABLE log(s); CREATE TRIGGER tr AFTER UPDATE OF x ON p BEGIN INSERT INTO log VALUES (old.x || '>' || new.x); END; "
        "INSERT INTO p VALUES (1, 2); INSERT INTO c VALUES (1)",
        "ALTER TABLE p RENAME COLUMN x TO z; UPDATE p SET z = 5; PRAGMA foreign_keys = ON; INSERT INTO c VALUES (5)",
        "SELECT *, (SELECT group_concat(s) FROM log), (SELECT group_concat(x) FROM c) FROM v" },
    { "add column with affinity", "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2)",
        "ALTER TABLE t ADD COLUMN c INT DEFAULT '7'; ALTER TABLE t ADD d DEFAULT -3; INSERT INTO t(a) VALUES (3)",
        "SELECT a, c, typeof(c), d FROM t" },
    { "add a column with a foreign key and a check", "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
        "CREATE TABLE t(a); INSERT INTO t VALUES (1)",
        "PRAGMA foreign_keys = ON; ALTER TABLE t ADD COLUMN r REFERENCES p CHECK (r > 0); INSERT INTO t VALUES (2, 1); "
        "INSERT INTO t VALUES (3, 2)",
        "SELECT a, r FROM t" },
    { "add column errors", "CREATE TABLE t(a); INSERT INTO t VALUES (1)", "ALTER TABLE t ADD COLUMN e NOT NULL",
        "SELECT * FROM t" },
    { "add column: stored rows must meet its CHECK", "CREATE TABLE t(a); INSERT INTO t VALUES (1)",
        "ALTER TABLE t ADD COLUMN e DEFAULT 7 CHECK (e > a + 10)", "SELECT * FROM t" },
    { "add column: a CHECK naming a missing column", "CREATE TABLE t(a); INSERT INTO t VALUES (1)",
        "ALTER TABLE t ADD COLUMN e DEFAULT 7 CHECK (z > 0)", "SELECT * FROM t" },
    { "drop column keeps rows and indexes", "CREATE TABLE t(a, b, c); CREATE INDEX ic ON t(c); "
        "INSERT INTO t VALUES (1, 2, 3), (4, 5, 6)",
        "ALTER TABLE t DROP COLUMN b", "SELECT * FROM t WHERE c = 6" },
    { "drop a column the table CHECK names", "CREATE TABLE t(a, b, CHECK (b > a))", "ALTER TABLE t DROP COLUMN b",
        "SELECT * FROM t" },
    { "drop a column its own CHECK names", "CREATE TABLE t(a, b CHECK (b > 0)); INSERT INTO t VALUES (-1, 1)",
        "ALTER TABLE t DROP COLUMN b; INSERT INTO t VALUES (-5)", "SELECT * FROM t" },
    { "drop a column a view names", "CREATE TABLE t(a, b); CREATE VIEW v AS SELECT b FROM t",
        "ALTER TABLE t DROP COLUMN b", "SELECT * FROM v" },
    { "drop a missing column", "CREATE TABLE t(a, b)", "ALTER TABLE t DROP COLUMN z", "SELECT * FROM t" },
    { "engine names refused", "CREATE TABLE t(a INTEGER PRIMARY KEY AUTOINCREMENT); INSERT INTO t VALUES (NULL)",
        "ALTER TABLE t RENAME TO sqlite_x; ALTER TABLE sqlite_sequence ADD COLUMN z",
        "SELECT (SELECT group_concat(name) FROM sqlite_schema), (SELECT count(*) FROM sqlite_sequence)" },
    { "the AUTOINCREMENT table stays", "CREATE TABLE t(a INTEGER PRIMARY KEY AUTOINCREMENT); INSERT INTO t VALUES (NULL)",
        "ALTER TABLE sqlite_sequence RENAME TO q", "SELECT * FROM sqlite_sequence" },
    { "rename to select", "CREATE TABLE t(a); INSERT INTO t VALUES (1)",
        "ALTER TABLE t RENAME TO \"select\"; INSERT INTO \"select\" VALUES (2)", "SELECT * FROM \"select\"" },
};

TEST(Alter, CasesMatchPythonsSqlite3)
{
    // The AUTOINCREMENT row shows why the query looks beyond the table: two inserts leave the
    // counter at 2, deleting the rows does not lower it, and the insert after the rename must
    // continue with 3, so sqlite_sequence has to read u and 3. A counter left under the old name
    // would start again at 1.
    sqltest::expect_peer_agrees(cases);
}

// The file each case leaves opens in Python's sqlite3, passes its integrity check and
// lets it read every table and view; read back here it lists the same schema and
// rows.
TEST(Alter, WrittenFilesOpenInPythonsSqlite3)
{
    // The program takes one database per line as hex and gives one result line for each, all
    // written at its end. It uses sys, os, tempfile and sqlite3 without importing them, so it
    // depends on the text put in front. Reading each view makes sqlite3 resolve its stored text, a
    // step beyond the integrity check; names are quoted with inner quotes doubled, because a table
    // here may be called select.
    std::string program = std::string(peer::python_encode) + R"py(
out = []
for line in sys.stdin.read().split('\n'):
    if not line:
        continue
    fd, path = tempfile.mkstemp(suffix='.db')
    os.write(fd, bytes.fromhex(line))
    os.close(fd)
    db = sqlite3.connect(path)
    result = db.execute('PRAGMA integrity_check').fetchone()[0]
    for (name,) in db.execute("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view')").fetchall():
        db.execute('SELECT * FROM "%s"' % name.replace('"', '""')).fetchall()
    db.close()
    os.remove(path)
    out.append(result)
sys.stdout.write('\n'.join(out) + '\n')
)py";
    // names[i] labels databases[i], and later result line i, so both vectors must grow together
    // and keep their order up to the end of the test.
    std::vector<std::string> names;
    std::vector<Database> databases;
    // These databases are kept whether or not their script succeeded, since a refused statement
    // has to leave a state that can still be written. The outcome itself is ignored here;
    // CasesMatchPythonsSqlite3 compares it.
    for (const Case& c : cases) {
        Database db;
        sqltest::script_outcome(db, c);
        names.push_back(c.name);
        databases.push_back(std::move(db));
    }
    for (const TextCase& c : text_cases) {
        Database db;
        sqltest::exec(db, c.setup);
        if (db.execute(c.alter)) {
            names.push_back(c.name);
            databases.push_back(std::move(db));
        }
    }
    std::string input;
    for (std::size_t i = 0; i < databases.size(); ++i) {
        const Database& db = databases[i];
        const std::string& name = names[i];
        auto image = file::write(db.state);
        ASSERT_TRUE(image.has_value()) << name;
        // A file image may contain any byte, line breaks included; as hex it fits on one line of
        // the program's input.
        input += peer::hex_of(std::string(image->begin(), image->end())) + "\n";
        auto back = file::read(*image);
        ASSERT_TRUE(back.has_value()) << name << ": " << back.error().message;
        // Equal schemas show that names and texts survived; the loop then compares what was
        // derived from the texts. Reading has only the text to go by for columns, checks and
        // foreign keys, so a rename that changed the record but not the text, or the other way
        // round, shows up as a difference.
        EXPECT_EQ(schema(*back), schema(db.state)) << name;
        for (const auto& [key, table] : db.state.tables) {
            ASSERT_TRUE(back->tables.contains(key)) << name;
            const Table& read = *back->tables.at(key);
            EXPECT_EQ(read.columns, table->columns) << name << " " << key;
            EXPECT_EQ(read.checks, table->checks) << name << " " << key;
            EXPECT_EQ(read.foreign_keys, table->foreign_keys) << name << " " << key;
            EXPECT_EQ(read.rows, table->rows) << name << " " << key;
        }
    }
    std::vector<std::string> theirs = peer::lines(peer::python(program, input));
    // An exception in the program ends it before its only write, which leaves too few lines; the
    // count is therefore checked before theirs is indexed by i.
    ASSERT_EQ(theirs.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(theirs[i], "ok") << names[i];
}

} // namespace

namespace {

// Seeded random ALTER statements over a schema whose names collide on purpose (columns
// named like tables, keywords and quoted names as columns, aliases equal to names):
// after each, every stored text parses again, and the written file reads back to the
// same schema and table records.
struct Random {
    // This number is the generator's whole memory, so a seed fixes the sequence of draws. Only
    // unsigned 64-bit arithmetic is used, where overflow wraps by definition.
    std::uint64_t state;
    std::uint64_t next()
    {
        // This is the splitmix64 step. The constant is odd, so the state runs through all 64-bit
        // values before it repeats, and a seed of zero works like any other.
        state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    template <std::size_t N>
    const char* pick(const char* const (&items)[N]) { return items[next() % N]; }
};

// The name t stands for a table, a column, a trigger and, in view v, an alias of both a column and
// a table; view w binds u in its WITH clause although a table u exists. The inserts come last, so
// both rows of t pass through the trigger, which leaves 'ax' and 'bp' in log, and every table has
// rows that an added or dropped column must carry along.
constexpr const char* random_schema = "CREATE TABLE t(key INTEGER PRIMARY KEY, text TEXT UNIQUE, t, \"a b\" CHECK (\"a b\" <> t)); "
    "CREATE TABLE u(x REFERENCES t(key) ON DELETE CASCADE, action, FOREIGN KEY (action) REFERENCES t(text) ON UPDATE NO ACTION); "
    "CREATE INDEX ti ON t(t, \"a b\" DESC); CREATE INDEX ua ON u(action); "
    "CREATE VIEW v AS SELECT t.t, u.x AS t, (SELECT count(*) FROM u AS t WHERE t.x = key) AS n FROM t JOIN u ON u.x = t.key; "
    "CREATE VIEW w AS WITH u(z) AS (SELECT text FROM t) SELECT z FROM u; "
    "CREATE TABLE log(s); "
    "CREATE TRIGGER t AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.text || new.t); "
    "UPDATE u SET action = new.text WHERE x = new.key; DELETE FROM log WHERE s IN (SELECT t FROM t); END; "
    "CREATE TRIGGER uu AFTER UPDATE OF action ON u WHEN old.action <> new.action BEGIN "
    "INSERT INTO log SELECT t.t FROM t WHERE t.text = new.action; END; "
    "INSERT INTO t VALUES (1, 'a', 'x', 'y'), (2, 'b', 'p', 'q'); INSERT INTO u VALUES (1, 'a'), (2, 'b')";

TEST(Alter, RandomStatementsKeepTextsAndFilesInStep)
{
    // Some entries name the same table in another spelling (T and a quoted t), v is a view, nope
    // is never created, and t2, u2 and "a b" exist only after a rename has made them.
    const char* tables[] = { "t", "u", "log", "T", "\"t\"", "v", "nope", "t2", "u2", "\"a b\"" };
    const char* names[] = { "t", "u", "key", "text", "action", "t2", "u2", "\"a b\"", "x", "\"select\"", "z", "[q]",
        "n", "s", "\"we\"\"ird\"", "_rowid_" };
    // Both accepted and refused definitions are listed: UNIQUE cannot be added, key already exists
    // in t but not in u, and (2 * 3) is a constant expression.
    const char* definitions[] = { "c", "c INT DEFAULT 3", "c NOT NULL DEFAULT 'x'", "c REFERENCES t(key)",
        "c CHECK (c > 0) DEFAULT 1", "key", "c DEFAULT (2 * 3)", "c UNIQUE" };
    Random r { 58 };
    int succeeded = 0;
    // 120 rounds of 12 statements make 1440, of which more than 200 must succeed for the test to
    // pass.
    for (int round = 0; round < 120; ++round) {
        Database db;
        sqltest::exec(db, random_schema);
        std::string history;
        for (int step = 0; step < 12; ++step) {
            std::string table = r.pick(tables);
            std::string sql;
            // All four actions are equally likely, and table and column names are drawn without
            // regard to what exists, so refusals are part of the run and are checked as well.
            switch (r.next() % 4) {
            case 0: sql = "ALTER TABLE " + table + " RENAME TO " + r.pick(names); break;
            case 1: sql = "ALTER TABLE " + table + " RENAME COLUMN " + r.pick(names) + " TO " + r.pick(names); break;
            case 2: sql = "ALTER TABLE " + table + " ADD COLUMN " + r.pick(definitions); break;
            default: sql = "ALTER TABLE " + table + " DROP COLUMN " + r.pick(names); break;
            }
            history += sql + "\n";
            std::string before = to_json(db.state);
            auto done = db.execute(sql);
            if (!done) {
                // Only refusals the statement's own checks make: no rewritten text
                // may fail to read back.
                ASSERT_EQ(done.error().message.find("after add column"), std::string::npos) << history;
                // A message with these words reports that a dependent object could not be used
                // after the change. Refusals with "after drop column" are allowed, since dropping
                // a column that a view or trigger names is an ordinary error.
                ASSERT_EQ(done.error().message.find("after rename"), std::string::npos) << history;
                ASSERT_EQ(to_json(db.state), before) << history;
                continue;
            }
            ++succeeded;
            // Every stored text is parsed, not just the altered table's, because a rename also
            // rewrites indexes, views, triggers and references elsewhere. Entries without a text
            // are skipped.
            for (const SchemaEntry& e : db.schema()) {
                if (e.sql)
                    ASSERT_TRUE(parse(*e.sql).has_value()) << history << *e.sql;
            }
            for (const auto& [key, trigger] : db.state.triggers)
                ASSERT_TRUE(trigger::parse(trigger.sql).has_value()) << history << trigger.sql;
            // The round trip is made after each success and not once per round, so the last
            // statement in history is the one that broke it.
            auto image = file::write(db.state);
            ASSERT_TRUE(image.has_value()) << history;
            auto back = file::read(*image);
            ASSERT_TRUE(back.has_value()) << history << back.error().message;
            ASSERT_EQ(schema(*back), schema(db.state)) << history;
            // The lookup with at() relies on the schema comparison above, which has already shown
            // that both sides have the same objects.
            for (const auto& [key, table_record] : db.state.tables) {
                const Table& read = *back->tables.at(key);
                ASSERT_EQ(read.columns, table_record->columns) << history << key;
                ASSERT_EQ(read.checks, table_record->checks) << history << key;
                ASSERT_EQ(read.foreign_keys, table_record->foreign_keys) << history << key;
                ASSERT_EQ(read.rows, table_record->rows) << history << key;
            }
        }
    }
    // The statements must reach the rewriting often, not only their refusals.
    EXPECT_GT(succeeded, 200);
}

// Nesting as deep as a statement may hold, and texts where the renamed name is a
// keyword many times over, are handled without running out of stack or time.
TEST(Alter, DeepAndRepetitiveTexts)
{
    Database db;
    std::string query = "a";
    // The first turn gives (SELECT a FROM t), the second (SELECT (SELECT a FROM t) FROM t). After
    // 300 turns there is one use of column a at the bottom and 300 uses of table t, and reaching a
    // means going down the full depth.
    for (int i = 0; i < 300; ++i)
        query = "(SELECT " + query + " FROM t)";
    sqltest::exec(db, "CREATE TABLE t(a, key); CREATE VIEW v AS SELECT " + query);
    // Table k has its own column key next to the keyword KEY, while each of the 200 references
    // names the column key of t. Only the latter may change when t's key is renamed.
    std::string keys = "CREATE TABLE k(key PRIMARY KEY";
    for (int i = 0; i < 200; ++i)
        keys += ", c" + std::to_string(i) + " REFERENCES t(key) ON DELETE NO ACTION";
    sqltest::exec(db, keys + ")");
    EXPECT_EQ(sqltest::show(db, "ALTER TABLE t RENAME COLUMN a TO b"), "");
    EXPECT_NE(db.state.views.at("v").sql.find("SELECT b FROM t)"), std::string::npos);
    EXPECT_EQ(sqltest::show(db, "ALTER TABLE t RENAME TO t2"), "");
    EXPECT_EQ(sqltest::show(db, "ALTER TABLE t2 RENAME COLUMN key TO k2"), "");
    // The text shows three things at once: k's own key and PRIMARY KEY are kept, the reference has
    // the new table name, and its column is now k2.
    EXPECT_TRUE(db.state.tables.at("k")->sql.starts_with("CREATE TABLE k(key PRIMARY KEY, c0 REFERENCES t2(k2) ON DELETE"));

    // A column named action among 300 NO ACTION clauses and 300 KEYs.
    std::string actions = "CREATE TABLE a(action, k0 PRIMARY KEY";
    // Each clause holds the word action twice as a keyword and once as a column. Of 901
    // occurrences, counting the definition, 301 must change and 600 must stay, and the string
    // 'key' is no name at all.
    for (int i = 0; i < 300; ++i)
        actions += ", a" + std::to_string(i) + " REFERENCES a(k0) ON UPDATE NO ACTION ON DELETE NO ACTION CHECK (action <> 'key')";
    sqltest::exec(db, actions + ")");
    EXPECT_EQ(sqltest::show(db, "ALTER TABLE a RENAME COLUMN action TO act"), "");
    const std::string& text = db.state.tables.at("a")->sql;
    EXPECT_EQ(text.substr(0, 20), "CREATE TABLE a(act, ");
    EXPECT_NE(text.find("NO ACTION CHECK (act <> 'key')"), std::string::npos);
}

} // namespace

namespace {

// The stored texts after renames and added and dropped columns, compared with Python's
// sqlite3 token by token: the
// peer quotes every new table name and this engine only where it must, so both sides
// drop the double quotes around plain names before comparing. Statements that fail
// on either side are compared by failing alone (the peer words some messages
// differently). Not compared: a main.x inside a query whose WITH binds x, which the
// peer reads as the table and this engine, dropping the prefix, as the WITH query;
// `x IN table`, whose table the peer does not rename (and then refuses the rename);
// and the excluded. qualifier of an upsert, which the peer renames with the table.
std::string unquoted_plain_names(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            std::size_t end = text.find('"', i + 1);
            // Plain means a letter or underscore followed by letters, digits and underscores, the
            // same rule as the pattern in the Python program's plain(); both must change together,
            // or equal texts compare as different. "u" becomes u, while "a b" keeps its quotes
            // because of the blank, and an empty pair because end is not past i + 1. The casts are
            // needed because isalpha and isalnum are undefined for negative char values.
            bool plain = end != std::string::npos && end > i + 1
                && (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_');
            for (std::size_t j = i + 1; plain && j < end; ++j)
                plain = std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_';
            // A quote directly after the closing one is an escaped quote inside a longer name, so
            // the name is not taken as plain; the pattern's (?!") does the same.
            if (plain && !(end + 1 < text.size() && text[end + 1] == '"')) {
                out += text.substr(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
        }
        // When a quoted name is not plain, just its opening quote is copied and the scan goes on
        // inside it, as the Python pattern does after a failed match.
        out += text[i++];
    }
    return out;
}

TEST(Alter, RenamedTokensMatchPythonsSqlite3)
{
    // The schema travels as the first line of the program's input, so it must not contain a line
    // break. View j and trigger lg, which random_schema does not have, put names into CASE, CAST,
    // COLLATE, EXISTS, UNION ALL, FILTER, HAVING, UPDATE FROM and an upsert. It inserts no rows,
    // so an added CHECK never meets stored ones.
    constexpr const char* schema = "CREATE TABLE t(key INTEGER PRIMARY KEY, text TEXT UNIQUE, t, \"a b\" CHECK (\"a b\" <> t)); "
        "CREATE TABLE u(x REFERENCES t(key) ON DELETE CASCADE, action, FOREIGN KEY (action) REFERENCES t(text) ON UPDATE NO ACTION); "
        "CREATE INDEX ti ON t(t, \"a b\" DESC); CREATE INDEX ua ON u(action); "
        "CREATE VIEW v AS SELECT t.t, u.x AS t, (SELECT count(*) FROM u AS t WHERE t.x = key) AS n FROM t JOIN u ON u.x = t.key; "
        "CREATE VIEW w AS WITH u(z) AS (SELECT text FROM t) SELECT z FROM u ORDER BY z; "
        "CREATE TABLE log(s); "
        "CREATE TRIGGER t AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.text || new.t); "
        "UPDATE u SET action = new.text WHERE x = new.key; DELETE FROM log WHERE s IN (SELECT t FROM t); END; "
        "CREATE TRIGGER uu AFTER UPDATE OF action ON u WHEN old.action <> new.action BEGIN "
        "INSERT INTO log SELECT t.t FROM t WHERE t.text = new.action; END; "
        "CREATE VIEW j AS SELECT x, t, CASE WHEN text IN (SELECT action FROM u) THEN CAST(key AS TEXT) COLLATE NOCASE END AS c "
        "FROM u JOIN t ON t.key = u.x WHERE EXISTS (SELECT 1 FROM log WHERE s = u.action) "
        "UNION ALL SELECT count(*) FILTER (WHERE t > 0), max(\"a b\"), NULL FROM t GROUP BY text HAVING min(key) > 0; "
        "CREATE TRIGGER lg BEFORE INSERT ON log BEGIN "
        "UPDATE u SET action = t.text FROM t WHERE t.key = u.x AND new.s IS NOT NULL; "
        "INSERT INTO t(key, text) VALUES (new.rowid, new.s) ON CONFLICT(text) DO UPDATE SET t = t.t || t "
        "WHERE t.key > 0; DELETE FROM u WHERE x IN (SELECT key FROM t WHERE text = new.s); END";
    const char* tables[] = { "t", "u", "log", "t2", "u2", "w2" };
    const char* columns[] = { "key", "text", "t", "x", "action", "s", "k", "body", "tt", "u", "log", "z", "c1" };
    // Added columns take fresh names: one that a view already reads unqualified from
    // another table makes it ambiguous, which the peer lets pass until a later rename.
    const char* added[] = { "c1", "c2" };
    Random r { 5858 };
    // All scripts are made before any runs, because Python gets them as one input and both sides
    // must see the same statements.
    std::vector<std::vector<std::string>> scripts;
    // 250 scripts of 8 statements give 2000; the fixed 8 is used again below to find a statement's
    // answer.
    for (int s = 0; s < 250; ++s) {
        std::vector<std::string> script;
        for (int i = 0; i < 8; ++i) {
            // Of the six values, 4 adds a column, 5 drops one, 1 and 3 rename a table, 0 and 2
            // rename a column. 4 and 5 must be tested first, since the parity test would otherwise
            // take them as renames.
            std::uint64_t kind = r.next() % 6;
            // The CHECK names a random column, so the statement is refused when the table has no
            // such column; c1 can name the new column itself.
            if (kind == 4)
                script.push_back(std::string("ALTER TABLE ") + r.pick(tables) + " ADD COLUMN " + r.pick(added)
                    + " DEFAULT 7 CHECK (" + r.pick(columns) + " > 0)");
            else if (kind == 5)
                script.push_back(std::string("ALTER TABLE ") + r.pick(tables) + " DROP COLUMN " + r.pick(columns));
            else if (kind % 2)
                script.push_back(std::string("ALTER TABLE ") + r.pick(tables) + " RENAME TO " + r.pick(tables));
            else {
                // A column renamed to its own name is refused here and passes there.
                std::string from = r.pick(columns);
                std::string to = r.pick(columns);
                if (from == to)
                    to += "2";
                script.push_back(std::string("ALTER TABLE ") + r.pick(tables) + " RENAME COLUMN " + from + " TO " + to);
            }
        }
        scripts.push_back(std::move(script));
    }

    // The first input line is the schema, # starts a fresh in-memory database, and each other line
    // is one statement answered by exactly one line, either E or ok with all texts.
    // isolation_level=None keeps the module from opening transactions on its own. A statement that
    // fails does not end the script, so later answers stay in step.
    std::string program = R"py(
import re, sqlite3, sys
lines = sys.stdin.read().split('\n')
schema = lines[0]
out = []
def plain(text):
    return re.sub(r'"([A-Za-z_][A-Za-z0-9_]*)"(?!")', r'\1', text)
for line in lines[1:]:
    if line == '#':
        db = sqlite3.connect(':memory:', isolation_level=None)
        db.executescript(schema)
        continue
    if not line:
        continue
    try:
        db.execute(line)
        rows = db.execute('SELECT name, sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY name').fetchall()
        out.append('ok ' + ' | '.join(name + ': ' + plain(sql) for name, sql in rows))
    except sqlite3.Error:
        out.append('E')
sys.stdout.write('\n'.join(out) + '\n')
)py";
    std::string input = std::string(schema) + "\n";
    for (const auto& script : scripts) {
        input += "#\n";
        for (const std::string& sql : script)
            input += sql + "\n";
    }
    std::vector<std::string> theirs = peer::lines(peer::python(program, input));
    ASSERT_EQ(theirs.size(), scripts.size() * 8);
    int differing = 0;
    int compared = 0;
    for (std::size_t s = 0; s < scripts.size() && differing < 5; ++s) {
        Database db;
        sqltest::exec(db, schema);
        std::string history;
        for (std::size_t i = 0; i < scripts[s].size(); ++i) {
            const std::string& sql = scripts[s][i];
            history += "  " + sql + "\n";
            auto done = db.execute(sql);
            std::string ours = "E";
            // A rename that would let another table's column take a reference over is
            // refused here; the peer lets the reference change its meaning.
            if (!done && done.error().message.find("after rename: ambiguous column name") != std::string::npos)
                break;
            // Foreign-key columns are not dropped here; the peer drops them.
            if (!done && done.error().message.find("cannot drop foreign key column") != std::string::npos)
                break;
            // The two exits above leave the script before comparing, because from then on one side
            // may have changed its schema while the other has not, and later answers could no
            // longer be compared.
            if (done) {
                std::vector<std::pair<std::string, std::string>> rows;
                for (const SchemaEntry& e : db.schema()) {
                    if (e.sql)
                        rows.emplace_back(e.name, unquoted_plain_names(*e.sql));
                }
                // Pairs sort by name and then by text, so the table t, whose text starts with
                // CREATE TABLE, comes before the trigger t.
                std::ranges::sort(rows);
                ours = "ok ";
                for (std::size_t k = 0; k < rows.size(); ++k)
                    ours += (k ? " | " : "") + rows[k].first + ": " + rows[k].second;
                // Counts only statements that succeeded here, so refusals that agree do not help
                // to pass the limit of 150.
                ++compared;
            }
            // Answers lie in one flat list, so script 3, statement 2 (both counted from zero) is
            // at 3 * 8 + 2 = 26.
            const std::string& expected = theirs[s * 8 + i];
            if (ours != expected) {
                ADD_FAILURE() << "sequence " << s << " differs after:\n" << history << "  ours:   " << ours
                              << "\n  theirs: " << expected;
                ++differing;
                break;
            }
        }
    }
    EXPECT_GT(compared, 150);
}

} // namespace
