// PRAGMA: fixed answers that ignore assignments, the user_version and foreign_keys
// settings, the schema listings, and unknown names answered with nothing.
#include <gtest/gtest.h>

#include <span>

#include "database_support.hpp"
#include "hv/sql/database.hpp"
#include "hv/sql/dml.hpp"

namespace {

using namespace hv::sql;
using sqltest::exec;
using sqltest::show;

struct Case {
    const char* name;
    const char* setup;
    const char* sql; // its last statement's rows
    const char* result;
};

void run_cases(std::span<const Case> cases)
{
    // The case name labels a mismatch, and EXPECT lets the later cases run.
    for (const Case& c : cases)
        EXPECT_EQ(sqltest::show_after(c.setup, c.sql), c.result) << c.name;
}

// For user_version the two forms differ: with an equals sign it sets the value and returns no
// rows, while the call form only reads, so user_version(9) after setting 7 still answers 7. A real
// loses its fraction and a word becomes 0. The value rolls back with a transaction, whereas
// foreign_keys ignores a change made inside one.
TEST(Pragma, Answers)
{
    // In table_info the last number is the column's place in the primary key, so PRIMARY KEY (d,
    // a) gives d 1 and a 2. The type int is shown as INT, but Int8 keeps its spelling. In
    // index_info the second number is the column's position in the table, so an index on (c, a)
    // lists 2 then 0. Indexes and foreign keys are listed with the newest first.
    const Case cases[] = {
        { "journal_mode ignores WAL", "", "PRAGMA journal_mode = WAL", "'delete'" },
        { "page_size ignores 1024", "", "PRAGMA page_size = 1024; PRAGMA page_size", "4096" },
        { "fixed values", "", "SELECT * FROM (SELECT 1) WHERE 0; PRAGMA encoding", "'UTF-8'" },
        { "cache_size", "", "PRAGMA main.cache_size(100)", "-2000" },
        { "user_version set", "", "PRAGMA user_version = 7; PRAGMA user_version(9); PRAGMA user_version", "7" },
        { "user_version set answers nothing", "", "PRAGMA user_version = 7", "" },
        { "user_version call answers", "PRAGMA user_version = 7", "PRAGMA user_version(9)", "7" },
        { "user_version from a real", "", "PRAGMA user_version = 2.9; PRAGMA user_version", "2" },
        { "user_version from a word", "PRAGMA user_version = 4", "PRAGMA user_version = 'abc'; PRAGMA user_version", "0" },
        { "user_version negative", "", "PRAGMA user_version = -3; PRAGMA user_version", "-3" },
        { "user_version undone by rollback", "PRAGMA user_version = 1",
            "BEGIN; PRAGMA user_version = 5; ROLLBACK; PRAGMA user_version", "1" },
        { "foreign_keys off by default", "", "PRAGMA foreign_keys", "0" },
        { "foreign_keys unchanged in a transaction", "",
            "BEGIN; PRAGMA foreign_keys = ON; COMMIT; PRAGMA foreign_keys", "0" },
        { "unknown name", "", "PRAGMA compile_options", "" },
        { "table_info without argument", "CREATE TABLE t(a)", "PRAGMA table_info", "" },
        { "table_info of nothing", "", "PRAGMA table_info(nosuch)", "" },
        { "table_info", "CREATE TABLE t(a int NOT NULL, b Int8 DEFAULT (1 + 2), c, d integer, PRIMARY KEY (d, a))",
            "PRAGMA table_info(T)",
            "0|'a'|'INT'|1|NULL|2\n1|'b'|'Int8'|0|'1 + 2'|0\n2|'c'|''|0|NULL|0\n3|'d'|'INTEGER'|0|NULL|1" },
        { "index_list newest first", "CREATE TABLE t(a UNIQUE, b, c PRIMARY KEY); CREATE INDEX ia ON t(a); "
            "CREATE UNIQUE INDEX ib ON t(b)",
            "PRAGMA index_list('t')",
            "0|'ib'|1|'c'|0\n1|'ia'|0|'c'|0\n2|'sqlite_autoindex_t_2'|1|'pk'|0\n3|'sqlite_autoindex_t_1'|1|'u'|0" },
        { "index_info", "CREATE TABLE t(a, b, c); CREATE INDEX i ON t(c, a)", "PRAGMA index_info(I)",
            "0|2|'c'\n1|0|'a'" },
        { "table_list", "CREATE TABLE t(a, b); CREATE INDEX i ON t(a); CREATE VIEW v AS SELECT a, b, 1 FROM t; "
            "CREATE TABLE w(k PRIMARY KEY) WITHOUT ROWID",
            "PRAGMA table_list",
            "'main'|'t'|'table'|2|0|0\n'main'|'v'|'view'|3|0|0\n'main'|'w'|'table'|1|1|0\n"
            "'main'|'sqlite_schema'|'table'|5|0|0" },
        { "database_list", "", "PRAGMA database_list", "0|'main'|''" },
        { "foreign_key_list last first", "CREATE TABLE p(x PRIMARY KEY, y, UNIQUE (x, y)); "
            "CREATE TABLE c(a REFERENCES p ON DELETE CASCADE, b, d, FOREIGN KEY (b, d) REFERENCES P(x, y) ON UPDATE SET NULL)",
            "PRAGMA foreign_key_list(c)",
            "0|0|'P'|'b'|'x'|'SET NULL'|'NO ACTION'|'NONE'\n0|1|'P'|'d'|'y'|'SET NULL'|'NO ACTION'|'NONE'\n"
            "1|0|'p'|'a'|NULL|'NO ACTION'|'CASCADE'|'NONE'" },
    };
    run_cases(cases);
}

// Each reported row holds the child table, its rowid, the parent's name as spelled in REFERENCES
// and the key's number. The bad rows can be inserted because enforcement is off by default. A NULL
// reference is never reported.
TEST(Pragma, ForeignKeyCheck)
{
    // The argument x names no table, yet the row from c is still reported. With untyped columns no
    // conversion takes place, so 1 matches 1.0 while text '1' is reported, and 'a' does not match
    // 'A' despite NOCASE on the parent column. A parent without a key accepts any value once it
    // has a row, but an empty one accepts none.
    const Case cases[] = {
        { "missing parent row", "CREATE TABLE p(id INTEGER PRIMARY KEY); CREATE TABLE c(a, pid REFERENCES P); "
            "INSERT INTO c VALUES (1, 5), (2, NULL)",
            "PRAGMA foreign_key_check(x)", "'c'|1|'P'|0" },
        { "fkid counts in declared order", "CREATE TABLE p(k UNIQUE); INSERT INTO p VALUES (1); "
            "CREATE TABLE c(a REFERENCES p(k), b REFERENCES p(k)); INSERT INTO c VALUES (1, 2)",
            "PRAGMA foreign_key_check", "'c'|1|'p'|1" },
        { "missing parent table reports nothing", "CREATE TABLE c(a REFERENCES nosuch); INSERT INTO c VALUES (1)",
            "PRAGMA foreign_key_check", "" },
        { "1 matches 1.0; '1' does not match 1", "CREATE TABLE p(k UNIQUE); INSERT INTO p VALUES (1.0), ('x'); "
            "CREATE TABLE c(a REFERENCES p(k)); INSERT INTO c VALUES (1), ('1'), ('x')",
            "PRAGMA foreign_key_check", "'c'|2|'p'|0" },
        { "no collation", "CREATE TABLE p(k TEXT COLLATE NOCASE UNIQUE); INSERT INTO p VALUES ('A'); "
            "CREATE TABLE c(a REFERENCES p(k)); INSERT INTO c VALUES ('a')",
            "PRAGMA foreign_key_check", "'c'|1|'p'|0" },
        { "parent without key: any row", "CREATE TABLE p(x); CREATE TABLE c(a REFERENCES p); "
            "INSERT INTO c VALUES (1), (NULL)",
            "PRAGMA foreign_key_check; INSERT INTO p VALUES (9); PRAGMA foreign_key_check", "" },
        { "parent without key, empty", "CREATE TABLE p(x); CREATE TABLE c(a REFERENCES p); INSERT INTO c VALUES (1)",
            "PRAGMA foreign_key_check", "'c'|1|'p'|0" },
    };
    run_cases(cases);
}

// Faults a statement can never leave behind, made directly in the State: a NULL in a
// NOT NULL column and an index missing an entry.
TEST(Pragma, IntegrityCheck)
{
    Database db;
    exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY NOT NULL, b, c NOT NULL); CREATE INDEX tb ON t(b); "
             "INSERT INTO t VALUES (1, 1, 1), (2, 2, 2)");
    // Both checks must pass before the damage, so that the messages expected later can come only
    // from the two changes below.
    EXPECT_EQ(show(db, "PRAGMA integrity_check"), "'ok'");
    EXPECT_EQ(show(db, "PRAGMA quick_check"), "'ok'");
    // Row 3 breaks only the NOT NULL on c. The first value is null as well, but id is the INTEGER
    // PRIMARY KEY and the rowid 3 stands for it, so no message about id is expected.
    hv::sql::dml::raw_insert(db.state, "t", 3, { Value::null(), Value::integer(3), Value::null() });
    // This empties the whole index, so tb has no entries for the three rows of t. The index
    // message is expected ahead of the NULL one.
    db.state.indexes.at("tb").make_mut().entries = {};
    EXPECT_EQ(show(db, "PRAGMA integrity_check"), "'wrong # of entries in index tb'\n'NULL value in t.c (rowid 3)'");
    auto out = db.query("PRAGMA quick_check");
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->columns, std::vector<std::string> { "quick_check" });
}

TEST(Pragma, ForeignKeysSwitch)
{
    // Numbers lose their fraction and are then tested against zero, so 0.5 is off while -1.5
    // becomes -1 and is on. Of the words, on, yes and true switch it on in either case, and others
    // such as 'ja' switch it off.
    const std::pair<const char*, bool> cases[] = {
        { "ON", true }, { "'yes'", true }, { "'TRUE'", true }, { "(1)", true }, { "5", true }, { "0.5", false },
        { "-1.5", true }, { "'off'", false }, { "no", false }, { "0", false }, { "'ja'", false }, { "''", false },
    };
    for (const auto& [arg, on] : cases) {
        SCOPED_TRACE(arg);
        Database db;
        db.state.foreign_keys = !on;
        // An argument that begins with a parenthesis is sent in the call form, giving
        // foreign_keys(1). That form sets this switch, unlike user_version, where it only reads.
        std::string sql = std::string("PRAGMA foreign_keys") + (arg[0] == '(' ? "" : " = ") + arg;
        EXPECT_EQ(show(db, sql), "");
        EXPECT_EQ(db.state.foreign_keys, on);
    }
}

TEST(Pragma, ForeignKeysEnforced)
{
    Database db;
    // The switch comes first and outside any transaction, where it takes effect. Table p stays
    // empty, so the insert below has no parent row to refer to.
    exec(db, "PRAGMA foreign_keys = ON; CREATE TABLE p(id INTEGER PRIMARY KEY); CREATE TABLE c(pid REFERENCES p)");
    EXPECT_EQ(show(db, "INSERT INTO c VALUES (1)"), "error: FOREIGN KEY constraint failed");
}

TEST(Pragma, PageCountGrows)
{
    Database db;
    // Must be read before the table is filled, as it is the count for an empty database.
    std::string empty = show(db, "PRAGMA page_count");
    // Each of the 3000 rows holds a number padded to 50 characters, about 150,000 bytes of text,
    // or some 36 pages of 4096 bytes.
    exec(db, "CREATE TABLE t(a); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO t SELECT printf('%050d', i) FROM n");
    EXPECT_EQ(empty, "1");
    // A loose lower bound, so the exact count may shift with the row overhead assumed.
    EXPECT_GT(std::stoi(show(db, "PRAGMA page_count")), 10);
}

} // namespace

namespace {

// Pragma listings against Python's sqlite3, on one schema with keys, indexes, foreign
// keys and bad data.
constexpr const char* listed_schema = "CREATE TABLE p(id INTEGER PRIMARY KEY, code TEXT UNIQUE COLLATE NOCASE, "
    "n NOT NULL DEFAULT 'x', UNIQUE (code, n)); CREATE TABLE c(a, b REFERENCES p(id) ON DELETE CASCADE, "
    "FOREIGN KEY (a, b) REFERENCES p(code, n) ON UPDATE SET NULL); CREATE INDEX cab ON c(b DESC, a); "
    "CREATE TABLE w(k TEXT PRIMARY KEY, v) WITHOUT ROWID; "
    "INSERT INTO p VALUES (1, 'a', 'n'); INSERT INTO c VALUES ('a', 1), ('z', 7), (NULL, 1)";

// One child table with one foreign key: with several keys foreign_key_check numbers
// them in declared order and lists a table's rows key by key, where the peer numbers
// them as foreign_key_list does (the last declared is 0) and lists row by row; tables
// come here in name order. A text '1' refers to rowid 1 here as it does when keys are
// enforced.
constexpr const char* checked_schema = "CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1); "
    "CREATE TABLE c(b REFERENCES p); INSERT INTO c VALUES (1), (7), (NULL), ('1'), (8), (1.0), ('x')";

const sqltest::ScriptCase listings[] = {
    { "table_info", listed_schema, "", "PRAGMA table_info(p)" },
    { "table_info of a WITHOUT ROWID table", listed_schema, "", "PRAGMA table_info('w')" },
    { "table_info of nothing", listed_schema, "", "PRAGMA table_info(nope)" },
    { "index_list", listed_schema, "", "PRAGMA index_list(p)" },
    { "index_list with a created index", listed_schema, "", "PRAGMA index_list(c)" },
    { "index_info", listed_schema, "", "PRAGMA index_info(cab)" },
    { "index_info of a constraint index", listed_schema, "", "PRAGMA index_info(sqlite_autoindex_p_1)" },
    { "foreign_key_list", listed_schema, "", "PRAGMA foreign_key_list(c)" },
    { "foreign_key_check", checked_schema, "", "PRAGMA foreign_key_check" },
    { "integrity_check", listed_schema, "", "PRAGMA integrity_check" },
    { "quick_check", listed_schema, "", "PRAGMA quick_check" },
    { "user_version", listed_schema, "PRAGMA user_version = 7", "PRAGMA user_version" },
    { "unknown pragma", listed_schema, "", "PRAGMA no_such_pragma" },
};

TEST(Pragma, ListingsMatchPythonsSqlite3)
{
    // No expected rows are written here, so a changed listing passes only if the peer gives the
    // same rows.
    sqltest::expect_peer_agrees(listings);
}

} // namespace
