/*
 * Checks how CREATE statements become tables, indexes, views and triggers in a State, and what
 * that State then answers. The tests build a state from SQL text, add rows with put_row where
 * entries or conflicts matter, and read the result through the lookups, the index entries or the
 * schema listing. put_row makes no uniqueness check, so tests can store duplicates on purpose.
 * Refusals run on copies or fresh states, which keeps one case from changing the next.
 */
#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"
#include "hv/sql/schema_change.hpp"
#include "hv/sql/schema_listing.hpp"
#include "hv/sql/table_definition.hpp"
#include "schema_support.hpp"
#include "support.hpp"

namespace {

using namespace hv::sql;
using sqltest::I;
using sqltest::R;
using sqltest::T;

// The first star unwraps the lookup result and the second the shared table, so the name must
// exist. Case does not matter here, while index() below needs the exact map key.
const Table& table(const State& s, const char* name) { return **s.table(name); }
const Index& index(const State& s, const char* name) { return *s.indexes.at(name); }

// Gives the rowids of the entries whose leading key values equal the prefix. The values are
// compared as given, so the caller folds them first for a NOCASE index.
std::vector<std::int64_t> ids(const Index& i, std::vector<Value> prefix) { return i.lookup_prefix(prefix); }

// Each statement, run on a copy of the state, fails with its message and offset.
void expect_refused(const State& base, std::span<const sqltest::Failure> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A statement may change the state before it fails, and the copy keeps that out of the
        // next case.
        State copy = base;
        auto done = sqltest::run(copy, c.text);
        // Stops here on an unexpected success, because the lines below read the error, which would
        // not exist.
        ASSERT_FALSE(done.has_value());
        EXPECT_EQ(done.error().message, c.message);
        // An empty offset in a case is also checked: the error must then carry no position at all.
        EXPECT_EQ(done.error().offset, c.offset);
    }
}

// ---- lookups and rows ---------------------------------------------------------------

TEST(Schema, LookupsByAsciiCaseOnly)
{
    State s = sqltest::state_of("CREATE TABLE Users(a); CREATE TABLE \"Ä\"(a); CREATE INDEX ix ON users(a);"
                                "CREATE VIEW v AS SELECT 1; CREATE TRIGGER tr AFTER INSERT ON users BEGIN SELECT 1; END;");
    // The lookup ignores case, but the table keeps its name as written in the CREATE statement.
    EXPECT_EQ(table(s, "USERS").name, "Users");
    EXPECT_EQ(s.table("nope").error().message, "no such table: nope");
    // Only ASCII letters are folded, so the table made as a capital Ä is not found under the small
    // letter.
    EXPECT_FALSE(s.table("ä").has_value());
    EXPECT_EQ(s.name_taken("uSeRs"), "table");
    EXPECT_EQ(s.name_taken("IX"), "index");
    EXPECT_EQ(s.name_taken("V"), "view");
    // Triggers do not count as taking a name, so a table, index or view could still be called tr.
    EXPECT_EQ(s.name_taken("tr"), std::nullopt);
}

TEST(Schema, RowidNamesAndFullRows)
{
    State s = sqltest::state_of("CREATE TABLE t(id INTEGER PRIMARY KEY, b, c); CREATE TABLE w(a PRIMARY KEY) WITHOUT ROWID;"
                                "CREATE TABLE r(rowid, x)");
    EXPECT_TRUE(table(s, "t").is_rowid_name("ROWID"));
    EXPECT_TRUE(table(s, "t").is_rowid_name("_rowid_"));
    // A WITHOUT ROWID table has no rowid to name.
    EXPECT_FALSE(table(s, "w").is_rowid_name("rowid"));
    // A real column called rowid hides that alias, while the alias oid still works on the same
    // table.
    EXPECT_FALSE(table(s, "r").is_rowid_name("rowid"));
    EXPECT_TRUE(table(s, "r").is_rowid_name("oid"));

    // The rowid 7 replaces whatever the row holds in the INTEGER PRIMARY KEY column, here 99, and
    // the missing third column is filled with NULL.
    EXPECT_EQ(table(s, "t").full_row(7, { I(99), T("x") }), (Row { I(7), T("x"), Value() }));
    // A row that is too long is cut to the table's three columns, so the final 2 is dropped.
    EXPECT_EQ(table(s, "t").full_row(7, { Value(), T("x"), I(1), I(2) }), (Row { I(7), T("x"), I(1) }));
}

TEST(Schema, WithoutRowidScanFollowsItsKey)
{
    State s = sqltest::state_of("CREATE TABLE w(a, b COLLATE NOCASE, c, PRIMARY KEY(a DESC, b)) WITHOUT ROWID");
    sqltest::put_row(s, "w", 1, { I(1), T("b"), I(0) });
    sqltest::put_row(s, "w", 2, { I(2), T("B"), I(0) });
    sqltest::put_row(s, "w", 3, { I(1), T("A"), I(0) });
    sqltest::put_row(s, "w", 4, { I(1), T("a"), I(0) });
    // Column a descends, so row 2 comes first. Among the rows with a = 1, "A" and "a" are equal
    // under NOCASE and keep the order of their ids, 3 then 4, and "b" in row 1 comes last.
    EXPECT_EQ(table(s, "w").scan_ids(), (std::vector<std::int64_t> { 2, 3, 4, 1 }));
    EXPECT_EQ(table(s, "w").record_columns(), (std::vector<std::size_t> { 0, 1, 2 }));
}

TEST(Schema, IndexAndTriggerOrders)
{
    State s = sqltest::state_of("CREATE TABLE t(a UNIQUE, b); CREATE INDEX i ON t(b);"
                                "CREATE TRIGGER one AFTER INSERT ON t BEGIN SELECT 1; END;"
                                "CREATE TRIGGER two BEFORE DELETE ON T BEGIN SELECT 1; END;");
    auto indexes = s.indexes_of("T");
    ASSERT_EQ(indexes.size(), 2u);
    // The index implied by UNIQUE is made together with the table, so it comes before the one from
    // CREATE INDEX.
    EXPECT_EQ(indexes[0]->name, "sqlite_autoindex_t_1");
    EXPECT_EQ(indexes[1]->name, "i");
    auto triggers = s.triggers_on("t");
    ASSERT_EQ(triggers.size(), 2u);
    // Triggers come back newest first: two was created after one. Its ON T also shows that the
    // table is matched without regard to case.
    EXPECT_EQ(triggers[0]->name, "two");
    EXPECT_TRUE(s.indexes_of("missing").empty());
}

// ---- table definitions --------------------------------------------------------------

struct Definition {
    const char* sql;
    // Position of the column that stands for the rowid, or empty when the table has none.
    std::optional<std::size_t> ipk;
    // Column positions in the order of the key, not in the order of declaration.
    std::vector<std::size_t> primary_key;
    std::vector<std::string> index_names; // with their origins: "name:Unique" or "name:PrimaryKey"
};

// Turns the origin into the suffix used in Definition::index_names. An index from a CREATE INDEX
// statement gives "Created", which no case here expects.
std::string origin_name(IndexOrigin o) { return o == IndexOrigin::Unique ? "Unique" : o == IndexOrigin::PrimaryKey ? "PrimaryKey" : "Created"; }

TEST(TableDefinition, KeysAndImplicitIndexes)
{
    // Only the type INTEGER, in either case, makes the key column the rowid, and INT does not.
    // DESC written on the column prevents it, but DESC inside a table-level PRIMARY KEY does not.
    // A key that is the rowid needs no index of its own. Otherwise the primary key index is number
    // 1, even where UNIQUE is written before PRIMARY KEY.
    const Definition cases[] = {
        { "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE)", 0, { 0 }, { "sqlite_autoindex_t_1:Unique" } },
        { "CREATE TABLE t(id integer primary key)", 0, { 0 }, {} },
        { "CREATE TABLE t(id INT PRIMARY KEY)", std::nullopt, { 0 }, { "sqlite_autoindex_t_1:PrimaryKey" } },
        { "CREATE TABLE t(id INTEGER PRIMARY KEY DESC)", std::nullopt, { 0 }, { "sqlite_autoindex_t_1:PrimaryKey" } },
        { "CREATE TABLE t(id INTEGER, PRIMARY KEY(id DESC))", 0, { 0 }, {} },
        { "CREATE TABLE t(a, b, PRIMARY KEY(a, b))", std::nullopt, { 0, 1 }, { "sqlite_autoindex_t_1:PrimaryKey" } },
        { "CREATE TABLE Users(id INTEGER PRIMARY KEY, e UNIQUE)", 0, { 0 }, { "sqlite_autoindex_Users_1:Unique" } },
        { "CREATE TABLE t(a UNIQUE PRIMARY KEY, b, UNIQUE(b, a))", std::nullopt, { 0 },
            { "sqlite_autoindex_t_1:PrimaryKey", "sqlite_autoindex_t_2:Unique", "sqlite_autoindex_t_3:Unique" } },
        { "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT)", 0, { 0 }, {} },
    };
    for (const Definition& c : cases) {
        SCOPED_TRACE(c.sql);
        State s = sqltest::state_of(c.sql);
        // Each case creates exactly one table, so the first map entry is the one to check.
        const Table& t = *s.tables.begin()->second;
        EXPECT_EQ(t.ipk, c.ipk);
        EXPECT_EQ(t.primary_key, c.primary_key);
        std::vector<std::string> names;
        for (auto& i : s.indexes_of(t.name))
            names.push_back(i->name + ":" + origin_name(i->origin));
        EXPECT_EQ(names, c.index_names);
    }
}

TEST(TableDefinition, WithoutRowidKeyOrderAndNotNull)
{
    State s = sqltest::state_of("CREATE TABLE w(a, b, PRIMARY KEY(b DESC, a)) WITHOUT ROWID");
    const Table& w = table(s, "w");
    // The key is declared as (b, a), so it lists column 1 before column 0.
    EXPECT_EQ(w.primary_key, (std::vector<std::size_t> { 1, 0 }));
    // Each pair is the collation and the descending flag of one key column, in key order: b
    // descends, a does not.
    EXPECT_EQ(w.pk_order, (std::vector<std::pair<Collation, bool>> { { Collation::Binary, true }, { Collation::Binary, false } }));
    // Key columns of a WITHOUT ROWID table become NOT NULL without being declared so. In the rowid
    // table below the same kind of key leaves them nullable.
    EXPECT_TRUE(w.columns[0].not_null && w.columns[1].not_null);
    // The primary key index is still kept in the state here, although the schema listing leaves it
    // out.
    EXPECT_EQ(s.indexes_of("w").size(), 1u);

    State plain = sqltest::state_of("CREATE TABLE t(a, b, PRIMARY KEY(a, b))");
    EXPECT_FALSE(table(plain, "t").columns[0].not_null);
    EXPECT_TRUE(table(plain, "t").columns[0].primary_key);
}

TEST(TableDefinition, Refusals)
{
    const sqltest::Failure cases[] = {
        { "CREATE TABLE t(a, A)", "duplicate column name: A", {} },
        { "CREATE TABLE t(a AS (1))", "generated columns are not supported by this engine", {} },
        { "CREATE TABLE t(name COLLATE french)", "no such collation sequence: french", {} },
        { "CREATE TABLE t(a PRIMARY KEY, b PRIMARY KEY)", "table \"t\" has more than one primary key", {} },
        { "CREATE TABLE t(a PRIMARY KEY, PRIMARY KEY(a))", "table \"t\" has more than one primary key", {} },
        { "CREATE TABLE t(a, PRIMARY KEY(zz))", "no such column: zz", {} },
        { "CREATE TABLE t(a, UNIQUE(zz))", "no such column: zz", {} },
        { "CREATE TABLE t(a, FOREIGN KEY(zz) REFERENCES p)", "no such column: zz", {} },
        { "CREATE TABLE t(a, FOREIGN KEY(a) REFERENCES p(x, y))",
            "number of columns in foreign key does not match the number of columns in the referenced table", {} },
        { "CREATE TABLE t(a) WITHOUT ROWID", "PRIMARY KEY missing on table t", {} },
        { "CREATE TABLE t(a INTEGER PRIMARY KEY AUTOINCREMENT) WITHOUT ROWID", "AUTOINCREMENT not allowed on WITHOUT ROWID tables", {} },
        { "CREATE TABLE t(x TEXT PRIMARY KEY AUTOINCREMENT)", "AUTOINCREMENT is only allowed on an INTEGER PRIMARY KEY", {} },
        { "CREATE TABLE t(a, PRIMARY KEY(a COLLATE nope))", "no such collation sequence: nope", {} },
    };
    // An empty state is enough, since these statements fail on their own text and not on a clash
    // with other objects. The parent table p does not exist either, yet the errors are about the
    // column lists.
    expect_refused(State {}, cases);
    for (const auto& c : cases) {
        // expect_refused only changes copies, so the counter is checked on a fresh state. These
        // faults are found before an ordinal is taken.
        State s;
        (void)sqltest::run(s, c.text);
        EXPECT_EQ(s.next_ordinal, 0u) << c.text;
    }

    // A table needs a column (the parser never gives one without, so ask directly).
    State s;
    EXPECT_EQ(build_table(s, CreateTable { .name = "t" }, "").error().message, "a table needs at least one column");

    // REFERENCES with two parent columns is taken as written.
    EXPECT_TRUE(sqltest::run(s, "CREATE TABLE c(a REFERENCES p(x, y))").has_value());
}

TEST(TableDefinition, OrdinalsFollowTheCounter)
{
    State s;
    // The counter holds the last ordinal given out, not the next free one. From 4 the table gets 5
    // and its two indexes 6 and 7, and the counter stays at 7.
    s.next_ordinal = 4;
    sqltest::create(s, "CREATE TABLE t(a UNIQUE, b, UNIQUE(b))");
    EXPECT_EQ(table(s, "t").ordinal, 5u);
    EXPECT_EQ(index(s, "sqlite_autoindex_t_1").ordinal, 6u);
    EXPECT_EQ(index(s, "sqlite_autoindex_t_2").ordinal, 7u);
    EXPECT_EQ(s.next_ordinal, 7u);

    // A bad collation in a UNIQUE entry fails after the ordinals were taken.
    auto done = sqltest::run(s, "CREATE TABLE u(a UNIQUE, b, UNIQUE(b COLLATE bad))");
    EXPECT_EQ(done.error().message, "no such collation sequence: bad");
    EXPECT_EQ(s.next_ordinal, 9u); // the table and the index made before the fault
}

TEST(TableDefinition, SizeEstimates)
{
    // Text and blob types with a length n give n / 4 + 1, capped at 255: 10 gives 3, 55 gives 14,
    // and 2000 would give 501 but stops at 255. TEXT, CLOB and BLOB without a length give 5, and
    // CHAR gives 1. A length too large to read counts as none, so VARCHAR(99999999999) gives 1.
    // Numeric types give 1 even with digits in brackets.
    const std::pair<const char*, int> cases[] = {
        { "INTEGER", 1 }, { "REAL", 1 }, { "NUMERIC", 1 }, { "", 1 }, { "  ", 1 }, { "TEXT", 5 }, { "CLOB", 5 }, { "BLOB", 5 },
        { "VARCHAR(10)", 3 }, { "NCHAR(55)", 14 }, { "CHARACTER(20)", 6 }, { "BLOB(100)", 26 }, { "CHAR", 1 },
        { "VARCHAR(2000)", 255 }, { "VARCHAR(99999999999)", 1 }, { "blob x(8)", 5 }, { "blob (8)", 3 }, { "DECIMAL(10,2)", 1 },
    };
    for (auto [type, expected] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(size_estimate(type), expected);
    }
}

// ---- index keys ---------------------------------------------------------------------

TEST(IndexKeys, EntriesAndPrefixLookups)
{
    State s = sqltest::state_of("CREATE TABLE t(x TEXT, n); CREATE INDEX i ON t(x); CREATE INDEX ni ON t(n);"
                                "CREATE INDEX di ON t(x DESC)");
    sqltest::put_row(s, "t", 1, { T("b"), I(2) });
    sqltest::put_row(s, "t", 2, { T("a"), R(2.5) });
    sqltest::put_row(s, "t", 3, { T("b"), Value() });
    std::vector<std::string> entries;
    // An entry holds the indexed value followed by the rowid, so "b1" is the value b in row 1. The
    // rowid keeps equal values apart and puts them in order.
    index(s, "i").entries.for_each([&](const Key& k, NoValue) { entries.push_back(k.values[0].to_text() + k.values[1].to_text()); });
    EXPECT_EQ(entries, (std::vector<std::string> { "a2", "b1", "b3" }));
    EXPECT_EQ(ids(index(s, "i"), { T("b") }), (std::vector<std::int64_t> { 1, 3 }));
    EXPECT_EQ(ids(index(s, "di"), { T("b") }), (std::vector<std::int64_t> { 1, 3 })); // DESC keeps ascending entries
    // The stored integer 2 is found by the real 2.0, as numbers compare by value and not by type.
    EXPECT_EQ(ids(index(s, "ni"), { R(2.0) }), (std::vector<std::int64_t> { 1 }));
    // A lookup for NULL does find NULL entries, unlike an equality test in SQL.
    EXPECT_EQ(ids(index(s, "ni"), { Value() }), (std::vector<std::int64_t> { 3 }));
    EXPECT_TRUE(ids(index(s, "i"), { T("c") }).empty());
}

TEST(IndexKeys, NoCaseFoldsAndConflicts)
{
    State s = sqltest::state_of("CREATE TABLE t(x COLLATE NOCASE UNIQUE, r COLLATE RTRIM UNIQUE, n UNIQUE, m); CREATE INDEX plain ON t(m)");
    const char* nocase = "sqlite_autoindex_t_1";
    sqltest::put_row(s, "t", 7, { T("Ab"), T("x"), I(1), I(5) });
    sqltest::put_row(s, "t", 9, { T("aB"), T("y"), Value(), I(5) });
    // NOCASE entries are stored folded, so both "Ab" and "aB" sit under "ab". The lookup does not
    // fold its argument, which is why "Ab" finds nothing on the next line.
    EXPECT_EQ(ids(index(s, nocase), { T("ab") }), (std::vector<std::int64_t> { 7, 9 }));
    EXPECT_TRUE(ids(index(s, nocase), { T("Ab") }).empty());

    const Table& t = table(s, "t");
    // full_row fills the columns left out with NULL, and the rowid is passed again so that a row
    // never conflicts with itself.
    auto conflict = [&](const char* name, Row row, std::int64_t rowid) { return index(s, name).conflict(t.full_row(rowid, row), rowid); };
    // Unlike the plain lookup, conflict folds the value. "AB" matches rows 7 and 9, and leaving
    // out the row's own id decides which of them is returned.
    EXPECT_EQ(conflict(nocase, { T("AB") }, 9), 7);
    EXPECT_EQ(conflict(nocase, { T("AB") }, 7), 9);
    EXPECT_EQ(conflict(nocase, { T("zz") }, 3), std::nullopt);
    // RTRIM ignores the trailing spaces, so "x  " meets the "x" of row 7.
    EXPECT_EQ(conflict("sqlite_autoindex_t_2", { Value(), T("x  ") }, 3), 7);
    EXPECT_EQ(conflict("sqlite_autoindex_t_3", { Value(), Value(), R(1.0) }, 3), 7);
    // Row 9 holds NULL in this column as well, but NULLs do not conflict with each other.
    EXPECT_EQ(conflict("sqlite_autoindex_t_3", { Value(), Value(), Value() }, 3), std::nullopt);
    // Both rows hold 5 in this column, yet an index that is not unique reports no conflict.
    EXPECT_EQ(conflict("plain", { Value(), Value(), Value(), I(5) }, 3), std::nullopt);

    // Works on a copy that already has entries, so this shows that rebuild discards the old ones
    // and does not just add to them.
    Index empty = index(s, "plain");
    Table none;
    none.columns = t.columns;
    empty.rebuild(none);
    EXPECT_TRUE(empty.entries.empty());
}

// ---- CREATE INDEX and CREATE TRIGGER ------------------------------------------------

TEST(SchemaChange, CreateIndex)
{
    State s = sqltest::state_of("CREATE TABLE t(a, b); CREATE TABLE I(x); CREATE VIEW v AS SELECT 1");
    // The first case clashes with the table made as I, since names differing only in case count as
    // the same.
    const sqltest::Failure cases[] = {
        { "CREATE INDEX i ON t(a)", "table i already exists", {} },
        { "CREATE INDEX j ON t(a) WHERE a > 0", "partial indexes are not supported by this engine", {} },
        { "CREATE INDEX j ON v(a)", "views may not be indexed", {} },
        { "CREATE INDEX j ON nope(a)", "no such table: main.nope", {} },
        { "CREATE INDEX j ON t(c)", "no such column: c", {} },
        { "CREATE INDEX j ON t(a COLLATE french)", "no such collation sequence: french", {} },
    };
    expect_refused(s, cases);
    // The name is taken by table I, so IF NOT EXISTS ends the statement in success before the
    // missing table is looked up.
    EXPECT_TRUE(sqltest::run(s, "CREATE INDEX IF NOT EXISTS i ON missing(x)").has_value());

    std::uint32_t cookie = s.schema_cookie;
    sqltest::create(s, "CREATE INDEX j ON T(A COLLATE nocase DESC)");
    const Index& j = index(s, "j");
    // The statement says T, but the index stores the table's key, which put_row relies on to find
    // the indexes to rebuild.
    EXPECT_EQ(j.table, "t");
    EXPECT_EQ(j.sql, "CREATE INDEX j ON T(A COLLATE nocase DESC)");
    EXPECT_EQ(j.columns[0].collation, Collation::NoCase);
    EXPECT_TRUE(j.columns[0].desc);
    // A successful CREATE INDEX raises the cookie by exactly one.
    EXPECT_EQ(s.schema_cookie, cookie + 1);

    // UNIQUE over existing rows: NULLs never collide, a repeated 1 does.
    sqltest::put_row(s, "t", 1, { I(1), Value() });
    sqltest::put_row(s, "t", 2, { Value(), Value() });
    sqltest::put_row(s, "t", 3, { Value(), Value() });
    EXPECT_TRUE(sqltest::run(s, "CREATE UNIQUE INDEX u1 ON t(a)").has_value());
    // Gets past the unique index u1 because put_row only rebuilds. The real 1.0 equals the integer
    // 1 of row 1, and this is the repeat that u3 must run into.
    sqltest::put_row(s, "t", 4, { R(1.0), Value() });
    cookie = s.schema_cookie;
    auto done = sqltest::run(s, "CREATE UNIQUE INDEX u2 ON t(a, b)");
    EXPECT_TRUE(done.has_value()); // b is NULL everywhere
    done = sqltest::run(s, "CREATE UNIQUE INDEX u3 ON t(a)");
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message, "UNIQUE constraint failed: t.a");
    EXPECT_EQ(done.error().code, 19);
    EXPECT_FALSE(s.indexes.contains("u3"));
    // Two statements ran since the cookie was read, but only u2 succeeded. The failed u3 leaves
    // neither an index nor a cookie change behind.
    EXPECT_EQ(s.schema_cookie, cookie + 1);
}

TEST(SchemaChange, CreateTrigger)
{
    State s = sqltest::state_of("CREATE TABLE t(a); CREATE TEMP TABLE tt(a); CREATE VIEW v AS SELECT 1;"
                                "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END");
    // Offset 15 in the first case is where the trigger name starts, right after "CREATE TRIGGER ".
    // The other errors carry no position.
    const sqltest::Failure cases[] = {
        { "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END", "trigger tr already exists", 15 },
        { "CREATE TRIGGER sqlite_x AFTER INSERT ON t BEGIN SELECT 1; END", "object name reserved for internal use: sqlite_x", {} },
        { "CREATE TRIGGER x AFTER INSERT ON sqlite_master BEGIN SELECT 1; END", "cannot create trigger on system table", {} },
        { "CREATE TRIGGER x INSTEAD OF INSERT ON T BEGIN SELECT 1; END", "cannot create INSTEAD OF trigger on table: t", {} },
        { "CREATE TRIGGER x BEFORE DELETE ON v BEGIN SELECT 1; END", "cannot create BEFORE trigger on view: v", {} },
        { "CREATE TRIGGER x AFTER DELETE ON nope BEGIN SELECT 1; END", "no such table: main.nope", {} },
    };
    expect_refused(s, cases);
    // The last statement names a missing table, but x already exists by then, so IF NOT EXISTS
    // skips it without an error.
    sqltest::create(s, "CREATE TRIGGER x INSTEAD OF INSERT ON v BEGIN SELECT 1; END; CREATE TRIGGER y AFTER INSERT ON tt BEGIN SELECT 1; END;"
                       "CREATE TRIGGER IF NOT EXISTS x AFTER INSERT ON nope BEGIN SELECT 1; END");
    EXPECT_EQ(s.triggers.at("x").table, "v");
    EXPECT_FALSE(s.triggers.at("x").temp);
    // The statement for y does not say TEMP. The trigger becomes temporary because its table tt
    // is.
    EXPECT_TRUE(s.triggers.at("y").temp);
    // y holds the latest ordinal, so the skipped statement after it took none.
    EXPECT_EQ(s.triggers.at("y").ordinal, s.next_ordinal);
}

// ---- the schema listing -------------------------------------------------------------

TEST(SchemaListing, CreationOrderAndLeftOuts)
{
    State s = sqltest::state_of("CREATE TABLE a(x UNIQUE); CREATE INDEX i ON a(x); CREATE VIEW v AS SELECT x FROM a;"
                                "CREATE TRIGGER tr AFTER INSERT ON A BEGIN SELECT 1; END;"
                                "CREATE TEMP TABLE t(y UNIQUE); CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 1; END;"
                                "CREATE TABLE w(k PRIMARY KEY, z UNIQUE) WITHOUT ROWID");
    // The temporary table t is left out together with its index and its trigger. The primary key
    // index of w is left out too, but it still used up number 1, so the UNIQUE index is listed as
    // number 2. Implicit indexes have no SQL text.
    std::vector<SchemaEntry> expected {
        { "table", "a", "a", "CREATE TABLE a(x UNIQUE)" },
        { "index", "sqlite_autoindex_a_1", "a", std::nullopt },
        { "index", "i", "a", "CREATE INDEX i ON a(x)" },
        { "view", "v", "v", "CREATE VIEW v AS SELECT x FROM a" },
        { "trigger", "tr", "a", "CREATE TRIGGER tr AFTER INSERT ON A BEGIN SELECT 1; END" },
        { "table", "w", "w", "CREATE TABLE w(k PRIMARY KEY, z UNIQUE) WITHOUT ROWID" },
        { "index", "sqlite_autoindex_w_2", "w", std::nullopt },
    };
    EXPECT_EQ(schema(s), expected);

    auto rows = schema_rows(s);
    ASSERT_EQ(rows.size(), expected.size());
    // Column 3 counts up from 2 for the entries that are tables or indexes, while the view and the
    // trigger hold 0.
    EXPECT_EQ(rows[0][3], I(2));
    EXPECT_EQ(rows[1][3], I(3));
    EXPECT_EQ(rows[3][3], I(0));
    EXPECT_EQ(rows[4][3], I(0));
    // An implicit index has no statement of its own, so the missing text becomes NULL in the row.
    EXPECT_EQ(rows[1][4], Value());
}

} // namespace
