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
#include "support.hpp"

namespace {

using namespace hv::sql;
using sqltest::I;
using sqltest::T;

TEST(Trigger, ParseReadsTheFirstStatementBack)
{
    auto parsed = trigger::parse("CREATE TRIGGER r AFTER UPDATE OF a ON t WHEN new.a > 0 BEGIN SELECT 1; END; SELECT 2");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(parsed->name, "r");
    EXPECT_EQ(parsed->timing, TriggerTiming::After);
    EXPECT_EQ(parsed->body.size(), 1u);

    struct Case {
        const char* sql;
        const char* message;
    };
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
    auto direct = parse(broken);
    auto result = trigger::parse(broken);
    ASSERT_FALSE(direct.has_value());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, direct.error().message);
    EXPECT_EQ(result.error().offset, direct.error().offset);
}

TEST(Trigger, AnyAndImages)
{
    sqltest::Db db("CREATE TABLE t(a INTEGER, b TEXT COLLATE NOCASE, c); CREATE TABLE w(k PRIMARY KEY, v) WITHOUT ROWID");
    EXPECT_FALSE(trigger::any(db.state, "t"));
    auto parsed = parse("CREATE TRIGGER r AFTER INSERT ON t BEGIN SELECT 1; END");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_TRUE(trigger::create(db.state, *parsed->front().as<CreateTrigger>()).has_value());
    EXPECT_TRUE(trigger::any(db.state, "T"));
    EXPECT_FALSE(trigger::any(db.state, "w"));

    // A longer stored row is cut to the table's width; a shorter one stays short.
    trigger::Image image = trigger::Image::of_table(*db.state.tables.at("t"), { I(1), T("x"), I(3), I(4) }, 7);
    EXPECT_EQ(image.rowid, 7);
    ASSERT_EQ(image.columns.size(), 3u);
    EXPECT_EQ(image.columns[1].name, "b");
    EXPECT_EQ(image.columns[1].collation, Collation::NoCase);
    EXPECT_EQ(image.columns[0].affinity, Affinity::Integer);
    EXPECT_EQ(image.values.size(), 3u);
    EXPECT_EQ(trigger::Image::of_table(*db.state.tables.at("t"), { I(1) }, 7).values.size(), 1u);
    EXPECT_FALSE(trigger::Image::of_table(*db.state.tables.at("w"), { I(1), I(2) }, 1).rowid);

    eval::ColMeta meta;
    meta.name = "x";
    meta.collation = Collation::RTrim;
    trigger::Image view_row = trigger::view_image(std::vector<eval::ColMeta> { meta }, { T("y") });
    EXPECT_FALSE(view_row.rowid);
    EXPECT_EQ(view_row.columns[0].collation, Collation::RTrim);
    EXPECT_EQ(view_row.values, (Row { T("y") }));
}

// OLD is (a, b, c) = (5, 'Abc', NULL-by-shortness) at rowid 9; NEW is (6, 'xyz', 'c')
// at rowid 10. The table s holds (1), (5), (6).
struct Fixture {
    sqltest::Db db { "CREATE TABLE t(a INTEGER, b TEXT COLLATE NOCASE, c); CREATE TABLE s(x)" };
    trigger::Image old_row;
    trigger::Image new_row;
    Fixture()
    {
        db.insert("s", "(1), (5), (6)");
        old_row = trigger::Image::of_table(*db.state.tables.at("t"), { I(5), T("Abc") }, 9);
        new_row = trigger::Image::of_table(*db.state.tables.at("t"), { I(6), T("xyz"), T("c") }, 10);
    }

    // The query's rows after replacement with the given images.
    std::string rows(const std::string& sql, bool with_old = true, bool with_new = true)
    {
        auto parsed = parse(sql);
        if (!parsed)
            return "parse error: " + parsed.error().message;
        Select select = *parsed->front().as<Select>();
        trigger::select_mut(select, with_old ? &old_row : nullptr, with_new ? &new_row : nullptr);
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

TEST(Trigger, ReplacesOldAndNewEverywhere)
{
    Fixture f;
    struct Case {
        const char* sql;
        const char* rows;
    };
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
    EXPECT_EQ(f.rows("SELECT new.a", true, false), "error: no such column: new.a");
    sqltest::Db plain("CREATE TABLE w(k PRIMARY KEY, v) WITHOUT ROWID");
    f.old_row = trigger::Image::of_table(*plain.state.tables.at("w"), { I(1), I(2) }, 1);
    EXPECT_EQ(f.rows("SELECT old.k, old.v"), "1|2");
    EXPECT_EQ(f.rows("SELECT old.rowid"), "error: no such column: old.rowid");
}

TEST(Trigger, ReplacesOldAndNewInDataChanges)
{
    Database db = sqltest::empty_database();
    sqltest::exec(db, "CREATE TABLE t(a, b); CREATE TABLE log(k UNIQUE, v); INSERT INTO log VALUES (1, 'one')");
    trigger::Image old_row;
    old_row.rowid = 4;
    old_row.columns = { { "a", std::nullopt, Collation::Binary }, { "b", std::nullopt, Collation::Binary } };
    old_row.values = { I(1), T("was") };
    trigger::Image new_row = old_row;
    new_row.values = { I(2), T("now") };

    eval::Env env;
    dml::ExecScope scope { {}, &env, nullptr };
    auto run = [&](const std::string& sql) -> std::string {
        auto parsed = parse(sql);
        if (!parsed)
            return "parse error: " + parsed.error().message;
        Stmt statement = parsed->front();
        trigger::body_mut(statement, &old_row, &new_row);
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

    EXPECT_EQ(run("INSERT INTO log VALUES (new.a, new.b), (old.rowid, (SELECT old.b)) RETURNING new.a"), "2\n2");
    EXPECT_EQ(run("INSERT INTO log SELECT old.a + 10, new.b ON CONFLICT(k) DO NOTHING"), "");
    EXPECT_EQ(run("INSERT INTO log VALUES (old.a, 'x') ON CONFLICT(k) DO UPDATE SET v = old.b || new.b "
                  "WHERE excluded.k = new.a - 1"),
        "");
    EXPECT_EQ(run("UPDATE log SET v = v || new.a FROM (SELECT old.a AS z) AS q WHERE k = q.z + 10 RETURNING old.b"),
        "'was'");
    EXPECT_EQ(run("DELETE FROM log WHERE k = new.a + 2 RETURNING v || old.a"), "'was1'");
    EXPECT_EQ(sqltest::show(db, "SELECT * FROM log ORDER BY k"), "1|'wasnow'\n2|'now'\n11|'now2'");
}

} // namespace
