/*
 * Checks what the parser makes of statement texts: the tree for accepted ones, the message and
 * offset for refused ones. Single statements go through one(), and show() turns expressions and
 * FROM trees into short strings that can be compared. The small helpers reach into a SELECT and
 * hand out references into the Stmt, so that Stmt must outlive their use. Tables of cases carry
 * the refusals and the many small variants, and the last tests call view_select_text and parse_int
 * directly.
 */
#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"
#include "support.hpp"

using namespace hv::sql;
using namespace sqltest;

namespace {




// as<Select>() gives a null pointer for another kind of statement, so call this only on a SELECT
// or VALUES statement.
const Select& query(const Stmt& s) { return *s.as<Select>(); }
// Throws when the core is a VALUES list, which is the other alternative of the variant.
const SelectCore::Select& core(const Stmt& s) { return std::get<SelectCore::Select>(query(s).core.value); }
// Throws for * and t.*, which are held as other alternatives than an expression.
const ResultCol::Expr& column(const Stmt& s, std::size_t i) { return std::get<ResultCol::Expr>(core(s).columns[i].value); }

TEST(Select, Shapes)
{
    Stmt s = one("SELECT 1");
    EXPECT_EQ(column(s, 0).text, "1");
    EXPECT_FALSE(core(s).from.has_value());
    EXPECT_TRUE(query(s).compounds.empty() && query(s).order_by.empty());
    EXPECT_FALSE(query(s).with || query(s).limit || query(s).offset);

    s = one("SELECT a  +  1 AS x FROM t");
    // The text of a column is the source as written, inner spacing included, but without the
    // alias.
    EXPECT_EQ(column(s, 0).text, "a  +  1");
    EXPECT_EQ(column(s, 0).alias, "x");

    // The alias may be bare, a string or a quoted name, with or without AS, and it is stored
    // without its quotes.
    for (const char* text : { "SELECT a b", "SELECT a 'b'", "SELECT a AS b", "SELECT a AS \"b\"" })
        EXPECT_EQ(column(one(text), 0).alias, "b") << text;
    // After AS even a keyword can be the alias. Without AS, as on the next line, FROM starts the
    // clause and no alias is set.
    EXPECT_EQ(column(one("SELECT a AS from"), 0).alias, "from");
    EXPECT_EQ(column(one("SELECT a FROM t"), 0).alias, std::nullopt);
    // A comment between two tokens of the expression stays in the text, while one after the last
    // token is cut off.
    EXPECT_EQ(column(one("SELECT a /* c */ + b -- x\n FROM t"), 0).text, "a /* c */ + b");

    s = one("SELECT *, t.*, \"u\".* FROM t");
    EXPECT_TRUE(std::holds_alternative<ResultCol::Star>(core(s).columns[0].value));
    EXPECT_EQ(std::get<ResultCol::TableStar>(core(s).columns[1].value).table, "t");
    EXPECT_EQ(std::get<ResultCol::TableStar>(core(s).columns[2].value).table, "u");

    s = one("SELECT 1 UNION ALL SELECT 2 ORDER BY 1 LIMIT 1");
    ASSERT_EQ(query(s).compounds.size(), 1u);
    EXPECT_EQ(query(s).compounds[0].first, CompoundOp::UnionAll);
    // ORDER BY and LIMIT after a compound are kept on the whole query, not on its last SELECT.
    EXPECT_EQ(query(s).order_by.size(), 1u);
    EXPECT_TRUE(query(s).limit.has_value());
    // The operators are kept as a flat list in written order, with none binding tighter than
    // another, and a VALUES list can stand as an operand.
    s = one("SELECT 1 UNION SELECT 2 INTERSECT SELECT 3 EXCEPT VALUES (4)");
    EXPECT_EQ(query(s).compounds[0].first, CompoundOp::Union);
    EXPECT_EQ(query(s).compounds[1].first, CompoundOp::Intersect);
    EXPECT_EQ(query(s).compounds[2].first, CompoundOp::Except);

    s = one("SELECT 1 LIMIT 10 OFFSET 20");
    EXPECT_EQ(show(*query(s).limit), "10");
    EXPECT_EQ(show(*query(s).offset), "20");
    // In the comma form the offset comes first, so 10 is the offset and 20 the limit, the reverse
    // of the OFFSET form above.
    s = one("SELECT 1 LIMIT 10, 20");
    EXPECT_EQ(show(*query(s).offset), "10");
    EXPECT_EQ(show(*query(s).limit), "20");

    s = one("SELECT a FROM t ORDER BY a DESC NULLS FIRST, b ASC NULLS LAST, c");
    const auto& order = query(s).order_by;
    // nulls_first has three states: true, false, and empty when the query says nothing. Comparing
    // with true or false therefore also proves that it is set.
    EXPECT_TRUE(order[0].desc && order[0].nulls_first == true);
    EXPECT_TRUE(!order[1].desc && order[1].nulls_first == false);
    EXPECT_EQ(order[2].nulls_first, std::nullopt);

    s = one("VALUES (1, 2), (3, 4)");
    EXPECT_EQ(std::get<SelectCore::Values>(query(s).core.value).rows.size(), 2u);

    s = one("SELECT DISTINCT a FROM t WHERE a > 1 GROUP BY a, b HAVING count(*) > 1");
    EXPECT_TRUE(core(s).distinct);
    EXPECT_EQ(core(s).group_by.size(), 2u);
    EXPECT_TRUE(core(s).having.has_value());
    // HAVING is accepted by the parser without a GROUP BY.
    EXPECT_TRUE(one("SELECT a FROM t HAVING a").as<Select>() != nullptr);
    // ALL only spells out the default, so it leaves distinct off.
    EXPECT_FALSE(core(one("SELECT ALL a")).distinct);

    s = one("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c LIMIT 5) SELECT n FROM c");
    ASSERT_TRUE(query(s).with.has_value());
    EXPECT_TRUE(query(s).with->recursive);
    EXPECT_EQ(query(s).with->ctes[0].name, "c");
    EXPECT_EQ(query(s).with->ctes[0].columns, std::vector<std::string> { "n" });
    Stmt plain = one("WITH c AS (SELECT 1) SELECT * FROM c");
    // The MATERIALIZED hints are read and dropped, so the tree equals the one without them.
    EXPECT_TRUE(query(one("WITH c AS MATERIALIZED (SELECT 1) SELECT * FROM c")) == query(plain));
    EXPECT_TRUE(query(one("WITH c AS NOT MATERIALIZED (SELECT 1) SELECT * FROM c")) == query(plain));
    s = one("SELECT (WITH d AS (SELECT 2) SELECT * FROM d)");
    // The WITH stands inside the subquery and belongs to it, so the outer query has none.
    EXPECT_FALSE(query(s).with.has_value());
}

TEST(Select, From)
{
    struct Case {
        const char* text;
        const char* from;
    };
    // Joins nest to the left, so a, b, c becomes Cross(Cross(a, b), c), and a comma counts as a
    // cross join. The condition is shown with the right operand, and USING (x) shows as 1 and not
    // as the column name. Neither the main prefix nor an index hint appears in the string. The
    // word indexed directly after a table name is read as an alias.
    const Case cases[] = {
        { "SELECT * FROM a, b, c", "Cross(Cross(a, b), c)" },
        { "SELECT * FROM a, b ON a.x = b.x", "Cross(a, b ON Eq(a.x, b.x))" },
        { "SELECT * FROM a CROSS JOIN b USING (x)", "Cross(a, b USING 1)" },
        { "SELECT * FROM a NATURAL LEFT OUTER JOIN b", "Left(a, b NATURAL)" },
        { "SELECT * FROM a JOIN b JOIN c", "Inner(Inner(a, b), c)" },
        { "SELECT * FROM a INNER JOIN b ON 1 RIGHT JOIN c FULL OUTER JOIN d", "Full(Right(Inner(a, b ON 1), c), d)" },
        { "SELECT * FROM (a JOIN b ON a.x = b.x) JOIN c", "Inner(Inner(a, b ON Eq(a.x, b.x)), c)" },
        { "SELECT * FROM (SELECT 1) s", "(SELECT 1) AS s" },
        { "SELECT * FROM (VALUES (1)) AS v", "(VALUES 1) AS v" },
        { "SELECT * FROM main.t AS x INDEXED BY i", "t AS x" },
        { "SELECT * FROM t NOT INDEXED", "t" },
        { "SELECT * FROM t indexed", "t AS indexed" },
        { "SELECT * FROM t \"x\"", "t AS x" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(show(*core(one(c.text)).from), c.from);
    }
}

TEST(Select, Errors)
{
    // Offsets count from 0 to the token that could not be used: UNION stands at 20 in the first
    // case. Input that ends too early reports the length of the text, 6 for "SELECT". Errors about
    // meaning rather than a token, such as an unknown database, carry no offset. INDEXED BY right
    // after t fails at BY, since INDEXED has already been taken as the alias.
    const Failure cases[] = {
        { "SELECT 1 ORDER BY 1 UNION SELECT 2", "near \"UNION\": syntax error", 20 },
        { "SELECT 1 OFFSET 2", "near \"OFFSET\": syntax error", 9 },
        { "SELECT a ORDER BY a NULLS x", "near \"x\": syntax error", 26 },
        { "VALUES (1, 2), (3)", "all VALUES must have the same number of terms", std::nullopt },
        { "SELECT a FROM t GROUP a", "near \"a\": syntax error", 22 },
        { "SELECT a FROM t WINDOW w AS (ORDER BY a)", "window functions are not supported", std::nullopt },
        { "SELECT * FROM a NATURAL JOIN b USING (x)", "near \"USING\": syntax error", 31 },
        { "SELECT * FROM a NATURAL b", "near \"b\": syntax error", 24 },
        { "SELECT * FROM a NATURAL CROSS JOIN b", "near \"CROSS\": syntax error", 24 },
        { "SELECT * FROM a LEFT b", "near \"b\": syntax error", 21 },
        { "SELECT * FROM (a JOIN b) AS j", "near \"AS\": syntax error", 25 },
        { "SELECT * FROM json_each(x)", "no such table-valued function: json_each", std::nullopt },
        { "SELECT * FROM t INDEXED BY i", "near \"BY\": syntax error", 24 },
        { "SELECT * FROM other.t", "unknown database other", std::nullopt },
        { "WITH c AS NOT (SELECT 1) SELECT 1", "near \"(\": syntax error", 14 },
        { "WITH select AS (SELECT 1) SELECT 1", "near \"select\": syntax error", 5 },
        { "SELECT", "incomplete input", 6 },
        { "SELECT 1,", "incomplete input", 9 },
    };
    expect_failures(cases);
}

TEST(DataChange, Insert)
{
    Stmt s = one("INSERT INTO t VALUES (1), (2)");
    // Points into s, so it must not be used after s is assigned again further down.
    const Insert* i = s.as<Insert>();
    // Abort is what an INSERT without an OR clause gets.
    EXPECT_EQ(i->conflict, ConflictAction::Abort);
    EXPECT_EQ(i->table, "t");
    EXPECT_TRUE(i->columns.empty());
    EXPECT_EQ(std::get<InsertSource::Values>(i->source.value).rows.size(), 2u);
    EXPECT_FALSE(i->upsert.has_value());
    EXPECT_TRUE(i->returning.empty());

    // REPLACE INTO has no form of its own: it is an Insert with the Replace action.
    EXPECT_EQ(one("REPLACE INTO t VALUES (1)").as<Insert>()->conflict, ConflictAction::Replace);
    EXPECT_EQ(one("INSERT OR IGNORE INTO t VALUES (1)").as<Insert>()->conflict, ConflictAction::Ignore);
    EXPECT_EQ(one("insert or rollback into t values (1)").as<Insert>()->conflict, ConflictAction::Rollback);
    s = one("INSERT INTO main.t AS x (a) VALUES (1)");
    // The prefix main is checked and dropped, so the table name is stored bare.
    EXPECT_EQ(s.as<Insert>()->table, "t");
    EXPECT_EQ(s.as<Insert>()->columns, std::vector<std::string> { "a" });
    EXPECT_TRUE(std::holds_alternative<InsertSource::DefaultValues>(one("INSERT INTO t DEFAULT VALUES").as<Insert>()->source.value));
    EXPECT_TRUE(std::holds_alternative<InsertSource::Select>(one("INSERT INTO t SELECT * FROM u").as<Insert>()->source.value));
    s = one("INSERT INTO t WITH c AS (SELECT 1) SELECT * FROM c");
    // A WITH after the table name is part of the source SELECT. The insert's own with is only set
    // when WITH comes before INSERT.
    EXPECT_TRUE(std::get<InsertSource::Select>(s.as<Insert>()->source.value).select->with.has_value());
    EXPECT_FALSE(s.as<Insert>()->with.has_value());

    s = one("INSERT INTO t (a) VALUES (1) ON CONFLICT (a) DO UPDATE SET a = a + 1 WHERE a > 0");
    // This reference and the action below point into s and are valid only until the next
    // assignment to it.
    const Upsert& upsert = *s.as<Insert>()->upsert;
    EXPECT_EQ(upsert.target, std::vector<std::string> { "a" });
    const auto& action = std::get<UpsertAction::Update>(upsert.action.value);
    EXPECT_EQ(action.assignments.size(), 1u);
    EXPECT_EQ(show(action.assignments[0].second), "Add(a, 1)");
    EXPECT_TRUE(action.where.has_value());
    s = one("INSERT INTO t VALUES (1) ON CONFLICT DO NOTHING");
    // Without a column list the target is empty, which is how a conflict on no particular key is
    // told apart.
    EXPECT_TRUE(s.as<Insert>()->upsert->target.empty());
    EXPECT_TRUE(std::holds_alternative<UpsertAction::Nothing>(s.as<Insert>()->upsert->action.value));
    s = one("INSERT INTO t VALUES (1) ON CONFLICT (a COLLATE NOCASE DESC) WHERE a > 1 DO NOTHING");
    // The collation and the DESC of the conflict target are accepted, but only the column name is
    // kept in target.
    EXPECT_EQ(s.as<Insert>()->upsert->target, std::vector<std::string> { "a" });
    EXPECT_EQ(one("INSERT INTO t VALUES (1) RETURNING *, a").as<Insert>()->returning.size(), 2u);
}

TEST(DataChange, UpdateAndDelete)
{
    Stmt s = one("UPDATE OR REPLACE t AS x SET (a, b) = (1, 2), c = 3 FROM u WHERE x.a = u.a RETURNING a");
    const Update* u = s.as<Update>();
    EXPECT_EQ(u->conflict, ConflictAction::Replace);
    EXPECT_EQ(u->alias, "x");
    // (a, b) = (1, 2) is a single assignment with two names, so with c = 3 there are two
    // assignments and not three.
    ASSERT_EQ(u->assignments.size(), 2u);
    EXPECT_EQ(u->assignments[0].first, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(u->assignments[1].first, std::vector<std::string> { "c" });
    EXPECT_TRUE(u->from.has_value() && u->where.has_value());
    EXPECT_EQ(u->returning.size(), 1u);

    EXPECT_FALSE(one("DELETE FROM t").as<Delete>()->where.has_value());
    s = one("DELETE FROM t AS x WHERE x.a = 1 RETURNING a");
    EXPECT_EQ(s.as<Delete>()->alias, "x");
    EXPECT_TRUE(s.as<Delete>()->where.has_value());
    EXPECT_EQ(s.as<Delete>()->returning.size(), 1u);

    // A WITH in front of the statement is stored on the DELETE, UPDATE or INSERT itself.
    s = one("WITH c AS (SELECT 1) DELETE FROM t");
    ASSERT_TRUE(s.as<Delete>()->with.has_value());
    EXPECT_EQ(s.as<Delete>()->with->ctes[0].name, "c");
    EXPECT_TRUE(one("WITH c AS (SELECT 1) UPDATE t SET a = 1").as<Update>()->with.has_value());
    EXPECT_TRUE(one("WITH c AS (SELECT 1) REPLACE INTO t VALUES (1)").as<Insert>()->with.has_value());
}

TEST(DataChange, Pragma)
{
    struct Case {
        const char* text;
        const char* name;
        std::optional<PragmaArg> arg;
    };
    auto set = [](Value v) { return PragmaArg { PragmaArg::Set { std::move(v) } }; };
    auto call = [](std::string t) { return PragmaArg { PragmaArg::Call { std::move(t) } }; };
    // Names are lowered and the main prefix is dropped. The = form keeps a typed value: 0x10
    // becomes the integer 16, a bare word becomes text, and a minus before a string is ignored. An
    // integer too large for 64 bits becomes 0. The bracket form keeps its argument as text, so 1.5
    // stays "1.5".
    const Case cases[] = {
        { "PRAGMA user_version = -5", "user_version", set(Value::integer(-5)) },
        { "PRAGMA Foreign_Keys = on", "foreign_keys", set(Value::text("on")) },
        { "PRAGMA cache_size = -2.5", "cache_size", set(Value::real(-2.5)) },
        { "PRAGMA x = -'a'", "x", set(Value::text("a")) },
        { "PRAGMA x = \"WAL\"", "x", set(Value::text("WAL")) },
        { "PRAGMA x = 0x10", "x", set(Value::integer(16)) },
        { "PRAGMA main.Table_Info(t)", "table_info", call("t") },
        { "PRAGMA table_info('t')", "table_info", call("t") },
        { "PRAGMA x(1.5)", "x", call("1.5") },
        { "PRAGMA x(-3)", "x", call("-3") },
        { "PRAGMA page_count", "page_count", std::nullopt },
        { "PRAGMA x = 99999999999999999999", "x", set(Value::integer(0)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Stmt s = one(c.text);
        const auto* pragma = s.as<Stmt::Pragma>();
        // Has to stop the test, as the checks below read through the pointer.
        ASSERT_NE(pragma, nullptr);
        EXPECT_EQ(pragma->name, c.name);
        EXPECT_EQ(pragma->arg, c.arg);
    }
}

TEST(DataChange, Errors)
{
    const Failure cases[] = {
        { "REPLACE OR IGNORE INTO t VALUES (1)", "near \"OR\": syntax error", 8 },
        { "INSERT OR \"IGNORE\" INTO t VALUES (1)", "near \"OR\": syntax error", 10 },
        { "INSERT OR", "near \"OR\": syntax error", 9 },
        { "INSERT t VALUES (1)", "near \"t\": syntax error", 7 },
        { "INSERT INTO aux.t VALUES (1)", "unknown database aux", std::nullopt },
        { "INSERT INTO t DEFAULT", "incomplete input", 21 },
        { "INSERT INTO t VALUES (1) ON CONFLICT (a)", "incomplete input", 40 },
        { "INSERT INTO t VALUES (1) ON CONFLICT () DO NOTHING", "near \")\": syntax error", 38 },
        { "INSERT INTO t VALUES (1) ON CONFLICT DO NOTHING ON CONFLICT DO NOTHING", "near \"ON\": syntax error", 48 },
        { "UPDATE t x SET a = 1", "near \"x\": syntax error", 9 },
        { "UPDATE t SET a = 1 ORDER BY a", "near \"ORDER\": syntax error", 19 },
        { "UPDATE t SET a", "incomplete input", 14 },
        { "DELETE t", "near \"t\": syntax error", 7 },
        { "DELETE FROM t LIMIT 1", "near \"LIMIT\": syntax error", 14 },
        { "PRAGMA x = ?", "near pragma value: syntax error", 11 },
        { "PRAGMA x = +1", "near pragma value: syntax error", 11 },
        { "PRAGMA x = X'00'", "near pragma value: syntax error", 11 },
        { "PRAGMA x(1", "incomplete input", 10 },
        { "PRAGMA x =", "near pragma value: syntax error", 10 },
    };
    expect_failures(cases);
}

TEST(Dispatch, Statements)
{
    // Text with nothing to run is a success with an empty list, not an error.
    EXPECT_TRUE(parse("")->empty());
    EXPECT_TRUE(parse("  -- c\n/* d */")->empty());
    EXPECT_TRUE(parse(";;;")->empty());
    // The empty statement between the two semicolons is skipped and does not count.
    EXPECT_EQ(parse("SELECT 1;;SELECT 2")->size(), 2u);
    EXPECT_EQ(parse("SELECT 1;")->size(), 1u);

    struct Case {
        const char* text;
        Stmt::Kind kind;
    };
    // END is another spelling of COMMIT. EXPLAIN can wrap another EXPLAIN, and the kind reported
    // is that of the outermost statement.
    const Case cases[] = {
        { "BEGIN", Stmt::Kind::Begin },
        { "BEGIN DEFERRED", Stmt::Kind::Begin },
        { "BEGIN IMMEDIATE TRANSACTION", Stmt::Kind::Begin },
        { "begin exclusive", Stmt::Kind::Begin },
        { "END", Stmt::Kind::Commit },
        { "COMMIT TRANSACTION", Stmt::Kind::Commit },
        { "ROLLBACK", Stmt::Kind::Rollback },
        { "SAVEPOINT \"a b\"", Stmt::Kind::Savepoint },
        { "RELEASE sp", Stmt::Kind::Release },
        { "VACUUM", Stmt::Kind::Vacuum },
        { "ANALYZE", Stmt::Kind::Analyze },
        { "ANALYZE main.t", Stmt::Kind::Analyze },
        { "REINDEX t;", Stmt::Kind::Reindex },
        { "EXPLAIN EXPLAIN SELECT 1", Stmt::Kind::Explain },
        { "DROP TABLE t", Stmt::Kind::Drop },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(one(c.text).kind(), c.kind);
    }
    // An empty savepoint means that the whole transaction is rolled back, while TO names the
    // savepoint to return to.
    EXPECT_EQ(one("ROLLBACK").as<Stmt::Rollback>()->savepoint, std::nullopt);
    EXPECT_EQ(one("ROLLBACK TRANSACTION TO SAVEPOINT sp").as<Stmt::Rollback>()->savepoint, "sp");
    EXPECT_EQ(one("ROLLBACK TO sp").as<Stmt::Rollback>()->savepoint, "sp");
    EXPECT_EQ(one("SAVEPOINT 'x'").as<Stmt::Savepoint>()->name, "x");
    EXPECT_EQ(one("RELEASE SAVEPOINT sp").as<Stmt::Release>()->name, "sp");
    // Kept in a variable because the checks below read through pointers into it.
    Stmt explain = one("EXPLAIN QUERY PLAN SELECT 1");
    EXPECT_TRUE(explain.as<Stmt::Explain>()->query_plan);
    // The explained statement is parsed in full and held inside the Explain.
    EXPECT_EQ(explain.as<Stmt::Explain>()->stmt->kind(), Stmt::Kind::Select);
    EXPECT_FALSE(one("EXPLAIN SELECT 1").as<Stmt::Explain>()->query_plan);
}

TEST(Dispatch, Errors)
{
    // A quoted keyword is only a name, so "SELECT" in quotes cannot start a statement. The
    // transaction mode must come before the word TRANSACTION. The literal x'0A1' has an odd number
    // of hex digits and fails as a token at 10, although the statement before it is complete.
    // Where DROP is not followed by a known object kind, the offset is that of the next word, or
    // 4, the end of the text, when there is none.
    const Failure cases[] = {
        { "SELECT 1 SELECT 2", "near \"SELECT\": syntax error", 9 },
        { "ROLLBACK TO", "incomplete input", 11 },
        { "\"SELECT\" 1", "near \"\"SELECT\"\": syntax error", 0 },
        { "1", "near \"1\": syntax error", 0 },
        { "? x", "near \"?\": syntax error", 0 },
        { "(SELECT 1)", "near \"(\": syntax error", 0 },
        { "BEGIN TRANSACTION IMMEDIATE", "near \"IMMEDIATE\": syntax error", 18 },
        { "SAVEPOINT select", "near \"select\": syntax error", 10 },
        { "EXPLAIN QUERY SELECT 1", "near \"SELECT\": syntax error", 14 },
        { "VACUUM INTO 'f'", "near \"INTO\": syntax error", 7 },
        { "ANALYZE other.t", "unknown database other", std::nullopt },
        { "ATTACH 'x' AS y", "ATTACH and DETACH are not supported: this engine opens one database file", std::nullopt },
        { "detach", "ATTACH and DETACH are not supported: this engine opens one database file", std::nullopt },
        { "SELEC 1", "near \"SELEC\": syntax error", 0 },
        { "SELECT 1; x'0A1'", "unrecognized token: \"x'0A1'\"", 10 },
        { "DROP TABLE t CASCADE", "near \"CASCADE\": syntax error", 13 },
        { "DROP \"TABLE\" t", "near DROP: syntax error", 5 },
        { "DROP SCHEMA x", "near DROP: syntax error", 5 },
        { "DROP", "near DROP: syntax error", 4 },
        { "DROP TABLE IF t", "near \"t\": syntax error", 14 },
        { "ALTER TABLE t MODIFY c", "near \"MODIFY\": syntax error", 14 },
        { "ALTER t RENAME TO u", "near \"t\": syntax error", 6 },
    };
    expect_failures(cases);
}

TEST(Dispatch, DropAndAlter)
{
    Stmt statement = one("DROP TABLE IF EXISTS main.t");
    const auto* drop = statement.as<Stmt::Drop>();
    EXPECT_EQ(drop->kind, DropKind::Table);
    EXPECT_TRUE(drop->if_exists);
    EXPECT_EQ(drop->name, "t");
    EXPECT_EQ(one("drop index i").as<Stmt::Drop>()->kind, DropKind::Index);
    EXPECT_EQ(one("DROP VIEW v").as<Stmt::Drop>()->kind, DropKind::View);
    EXPECT_EQ(one("DROP TRIGGER tr").as<Stmt::Drop>()->kind, DropKind::Trigger);

    // Returns a copy, since the parsed statement is gone when the lambda ends. The text must be an
    // ALTER TABLE, or the pointer is null.
    auto alter = [](const char* text) { return *one(text).as<AlterTable>(); };
    EXPECT_EQ(alter("ALTER TABLE t RENAME TO u"), (AlterTable { AlterTable::RenameTable { "t", "u" } }));
    // The last field tells whether the new name was quoted. It is true for "B" and for 'b' and
    // false for the bare b, and the word COLUMN makes no difference.
    EXPECT_EQ(alter("ALTER TABLE t RENAME COLUMN a TO \"B\""), (AlterTable { AlterTable::RenameColumn { "t", "a", "B", true } }));
    EXPECT_EQ(alter("ALTER TABLE t RENAME a TO b"), (AlterTable { AlterTable::RenameColumn { "t", "a", "b", false } }));
    EXPECT_EQ(alter("ALTER TABLE t RENAME a TO 'b'"), (AlterTable { AlterTable::RenameColumn { "t", "a", "b", true } }));
    for (const char* text : { "ALTER TABLE t ADD c INT DEFAULT 0", "ALTER TABLE main.t ADD COLUMN c INT DEFAULT 0" }) {
        SCOPED_TRACE(text);
        AlterTable a = alter(text);
        // Refers into the local copy a, so a cannot be replaced by a direct call in this line.
        const auto& add = std::get<AlterTable::AddColumn>(a.value);
        EXPECT_EQ(add.table, "t");
        // The text starts at the column name, after the optional word COLUMN, so both spellings
        // give the same definition.
        EXPECT_EQ(add.text, "c INT DEFAULT 0");
        EXPECT_EQ(add.column.decl_type, "INT");
        // The default is kept as source text, not as a number.
        EXPECT_EQ(add.column.default_value, "0");
    }
    EXPECT_EQ(alter("ALTER TABLE t DROP COLUMN c"), (AlterTable { AlterTable::DropColumn { "t", "c" } }));
    EXPECT_EQ(alter("ALTER TABLE t DROP c").table(), "t");
}

TEST(View, SelectText)
{
    struct Case {
        const char* text;
        std::optional<std::string> select;
    };
    // The SELECT begins after the first AS that is a word of its own: a view named "as" does not
    // count, and the AS within CAST comes later. The text is kept as written, including a closing
    // semicolon. Nothing is returned when AS is missing, nothing follows it, or a string is left
    // open. The bytes E3 80 80 are the UTF-8 form of the ideographic space, which is trimmed at
    // both ends like other white space.
    const Case cases[] = {
        { "CREATE VIEW v AS SELECT 1", "SELECT 1" },
        { "CREATE VIEW v(a, b) AS SELECT 1, 2", "SELECT 1, 2" },
        { "create view v as\n    select 1", "select 1" },
        { "CREATE VIEW \"as\" AS SELECT 2", "SELECT 2" },
        { "CREATE VIEW v AS SELECT CAST(x AS TEXT) FROM t", "SELECT CAST(x AS TEXT) FROM t" },
        { "CREATE VIEW v AS   ", std::nullopt },
        { "CREATE VIEW v AS SELECT 'open", std::nullopt },
        { "CREATE VIEW v", std::nullopt },
        { "CREATE VIEW v AS SELECT 1;", "SELECT 1;" },
        { "CREATE VIEW v AS\n\xE3\x80\x80SELECT 3 \xE3\x80\x80", "SELECT 3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(view_select_text(c.text), c.select);
    }
}

TEST(ParseInt, Texts)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // A sign may follow the hex prefix, so 0x+1F is 16 + 15 = 31. Leading zeros do not count
    // towards the limit of 16 hex digits, but a seventeenth significant digit is refused. Sixteen
    // digits are taken as the 64-bit pattern, which makes 0xFFFFFFFFFFFFFFFF equal to -1. Decimal
    // text must fit the signed range: the smallest value is accepted, and one above the largest is
    // refused. Spaces, underscores, trailing letters and a sign without digits give no value.
    const Case cases[] = {
        { "0x10", 16 },
        { "0X10", 16 },
        { "0x+1F", 31 },
        { "0x", std::nullopt },
        { "0x+", std::nullopt },
        { "0x10000000000000000", std::nullopt },
        { "0x00000000000000000001", 1 },
        { "0x7FFFFFFFFFFFFFFF", 9223372036854775807 },
        { "0xFFFFFFFFFFFFFFFF", -1 },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { "9223372036854775808", std::nullopt },
        { "9223372036854775807", 9223372036854775807 },
        { "+7", 7 },
        { "-", std::nullopt },
        { "", std::nullopt },
        { "12a", std::nullopt },
        { "1_0", std::nullopt },
        { " 1", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_int(c.text), c.value);
    }
}

} // namespace
