/*
 * Checks how the parser turns CREATE TABLE, INDEX, VIEW and TRIGGER into records, including the
 * statement text that a record keeps. The first tests parse fixed statements and compare fields,
 * kept texts and errors with their offsets. The round-trip tests parse a statement, feed its kept
 * text back to the parser and require an equal record, apart from the few fields the text drops.
 * Their input is a list of examples plus 400 statements from a generator with a fixed seed.
 */
#include <random>

#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"
#include "support.hpp"

using namespace hv::sql;
using namespace sqltest;

namespace {


// The text must be a CREATE TABLE, since the result of as is dereferenced directly. The record is
// returned by value because the parsed statement is a temporary.
CreateTable table(const std::string& text) { return *one(text).as<CreateTable>(); }
// Wraps a single column definition in a table so that column tests can leave out the surrounding
// statement. Commas at the top level would start further columns, which are ignored here.
ColumnDef column(const std::string& definition) { return table("CREATE TABLE t (" + definition + ")").columns.at(0); }

TEST(Create, Table)
{
    CreateTable t = table("CREATE TEMP TABLE IF NOT EXISTS main.t (a INT)");
    EXPECT_EQ(t.name, "t");
    EXPECT_TRUE(t.temp && t.if_not_exists);
    // The kept text is a fixed upper-case head followed by the source from the object name on.
    // TEMP, IF NOT EXISTS and the main. prefix therefore vanish, while a trailing comment is cut
    // off because the text ends with the last token.
    EXPECT_EQ(t.sql, "CREATE TABLE t (a INT)");
    EXPECT_EQ(table("create table t(a)").sql, "CREATE TABLE t(a)");
    EXPECT_EQ(table("CREATE TEMPORARY TABLE t(a) -- note").sql, "CREATE TABLE t(a)");

    t = table("CREATE TABLE t AS SELECT 1");
    // With AS SELECT the query is the whole definition, so columns, constraints and the kept text
    // all stay empty.
    EXPECT_TRUE(t.columns.empty() && t.constraints.empty() && t.sql.empty());
    ASSERT_TRUE(t.as_select.has_value());
    EXPECT_EQ(show(**t.as_select), "SELECT 1");

    t = table("CREATE TABLE t (a) WITHOUT rowid, STRICT");
    EXPECT_TRUE(t.without_rowid && t.strict);
    EXPECT_EQ(t.sql, "CREATE TABLE t (a) WITHOUT rowid, STRICT");

    t = table("CREATE TABLE t (a, b, CONSTRAINT pk PRIMARY KEY (a DESC, b COLLATE nocase) ON CONFLICT IGNORE, "
              "UNIQUE (b), CHECK (a > b), FOREIGN KEY (a, b) REFERENCES p (x, y) ON UPDATE SET DEFAULT)");
    ASSERT_EQ(t.constraints.size(), 4u);
    const auto& pk = std::get<TableConstraint::PrimaryKey>(t.constraints[0].value);
    // The fields are name, collation and descending flag. A missing COLLATE gives nullopt rather
    // than a default name, and the collation keeps the case it was written in.
    EXPECT_EQ(pk.columns, (std::vector<IndexedColumn> { { "a", std::nullopt, true }, { "b", "nocase", false } }));
    EXPECT_FALSE(pk.autoincrement);
    // The constraint keeps the source between the parentheses, not a text rebuilt from the
    // expression tree.
    EXPECT_EQ(std::get<TableConstraint::Check>(t.constraints[2].value).text, "a > b");
    const auto& fk = std::get<TableConstraint::ForeignKey>(t.constraints[3].value);
    EXPECT_EQ(fk.columns, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(fk.references.on_update, FkAction::SetDefault);
    // In a table constraint AUTOINCREMENT stands inside the parentheses, after the column, unlike
    // in a column constraint.
    EXPECT_TRUE(std::get<TableConstraint::PrimaryKey>(table("CREATE TABLE t (a, PRIMARY KEY (a AUTOINCREMENT))").constraints[0].value).autoincrement);
}

TEST(Create, Columns)
{
    ColumnDef c = column("id INTEGER PRIMARY KEY DESC ON CONFLICT REPLACE AUTOINCREMENT");
    // primary_key has three states: nullopt means no key, false an ascending key (written or
    // implied), true a DESC key. Testing only for a value therefore does not tell the direction.
    EXPECT_EQ(c.primary_key, true);
    EXPECT_TRUE(c.autoincrement);
    EXPECT_EQ(column("id PRIMARY KEY ASC").primary_key, false);
    EXPECT_EQ(column("id PRIMARY KEY").primary_key, false);
    EXPECT_EQ(column("id").primary_key, std::nullopt);

    struct Case {
        const char* definition;
        const char* type;
        std::optional<std::string> default_value;
    };
    // Type words are joined with single spaces and the blanks next to the parentheses go, but the
    // text between the arguments stays: "DECIMAL( 10 , 2 )" becomes "DECIMAL(10 , 2)". A default
    // keeps its source with its sign, loses its outer parentheses, and is replaced by a later
    // DEFAULT on the same column.
    const Case cases[] = {
        { "a VARCHAR (255)", "VARCHAR(255)", std::nullopt },
        { "a DOUBLE   PRECISION", "DOUBLE PRECISION", std::nullopt },
        { "a DECIMAL( 10 , 2 )", "DECIMAL(10 , 2)", std::nullopt },
        { "a", "", std::nullopt },
        { "a INT8", "INT8", std::nullopt },
        { "a UNSIGNED BIG INT", "UNSIGNED BIG INT", std::nullopt },
        { "a INT DEFAULT -1", "INT", "-1" },
        { "a DEFAULT ( 1 + 2 )", "", "1 + 2" },
        { "a DEFAULT 'x'", "", "'x'" },
        { "a DEFAULT CURRENT_TIMESTAMP", "", "CURRENT_TIMESTAMP" },
        { "a DEFAULT NULL", "", "NULL" },
        { "a DEFAULT +1.5", "", "+1.5" },
        { "a DEFAULT x'00'", "", "x'00'" },
        { "a DEFAULT 1 DEFAULT 2", "", "2" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.definition);
        ColumnDef d = column(k.definition);
        EXPECT_EQ(d.decl_type, k.type);
        EXPECT_EQ(d.default_value, k.default_value);
    }

    c = column("x INT CHECK (x > 0) CHECK (x < 9)");
    // Repeated CHECK clauses add up in source order, whereas a repeated DEFAULT or COLLATE
    // replaces the earlier one.
    EXPECT_EQ(c.checks, (std::vector<std::string> { "x > 0", "x < 9" }));
    // Only the expression is kept in generated, so the STORED and VIRTUAL forms give the same text
    // here.
    EXPECT_EQ(column("y INT AS (x * 2) STORED").generated, "x * 2");
    EXPECT_EQ(column("y INT GENERATED ALWAYS AS (x * 2) VIRTUAL").generated, "x * 2");
    c = column("a CONSTRAINT n NOT NULL ON CONFLICT FAIL NULL UNIQUE COLLATE nocase COLLATE rtrim");
    // The bare NULL after NOT NULL is accepted and does not clear not_null.
    EXPECT_TRUE(c.not_null && c.unique);
    EXPECT_EQ(c.collation, "rtrim");

    c = column("a REFERENCES p(id) ON DELETE SET NULL ON UPDATE CASCADE DEFERRABLE INITIALLY DEFERRED");
    // The actions are listed as delete first, then update, whatever their order in the source.
    EXPECT_EQ(c.references, (ForeignKeySpec { "p", { "id" }, FkAction::SetNull, FkAction::Cascade }));
    c = column("a REFERENCES p");
    // An omitted parent column list stays empty and is not filled in with a key, and both actions
    // default to NoAction.
    EXPECT_EQ(c.references, (ForeignKeySpec { "p", {}, FkAction::NoAction, FkAction::NoAction }));
    c = column("a REFERENCES p MATCH simple NOT DEFERRABLE ON DELETE RESTRICT ON DELETE NO ACTION");
    // The second ON DELETE wins over RESTRICT. MATCH and NOT DEFERRABLE may stand before the ON
    // clauses.
    EXPECT_EQ(c.references->on_delete, FkAction::NoAction);

    // ALTER TABLE keeps the definition's text.
    Parser p("c INT NOT NULL DEFAULT 0 , d", *tokenize("c INT NOT NULL DEFAULT 0 , d"));
    // The text stops at the last token of the definition, so the blank and the comma before d are
    // not part of it.
    EXPECT_EQ(p.column_def()->second, "c INT NOT NULL DEFAULT 0");
}

TEST(Create, IndexViewTrigger)
{
    Stmt s = one("CREATE INDEX i ON t (a COLLATE NOCASE DESC, b)");
    const CreateIndex* index = s.as<CreateIndex>();
    EXPECT_EQ(index->columns, (std::vector<IndexedColumn> { { "a", "NOCASE", true }, { "b", std::nullopt, false } }));
    EXPECT_EQ(index->sql, "CREATE INDEX i ON t (a COLLATE NOCASE DESC, b)");
    s = one("CREATE UNIQUE INDEX IF NOT EXISTS i ON t(a) WHERE a > 0");
    // Assigning to s replaced the statement that index pointed into, so the pointer has to be
    // fetched again. The same holds for trigger below.
    index = s.as<CreateIndex>();
    EXPECT_TRUE(index->unique && index->if_not_exists);
    // The WHERE of a partial index is parsed into an expression, in addition to being part of the
    // kept text.
    EXPECT_EQ(show(*index->where), "Gt(a, 0)");
    EXPECT_EQ(index->sql, "CREATE UNIQUE INDEX i ON t(a) WHERE a > 0");
    EXPECT_EQ(one("CREATE TEMP INDEX i ON t(a)").as<CreateIndex>()->sql, "CREATE INDEX i ON t(a)");

    s = one("CREATE TEMP VIEW IF NOT EXISTS v (x, y) AS SELECT 1, 2");
    const CreateView* view = s.as<CreateView>();
    EXPECT_EQ(view->columns, (std::vector<std::string> { "x", "y" }));
    EXPECT_TRUE(view->if_not_exists);
    EXPECT_EQ(view->sql, "CREATE VIEW v (x, y) AS SELECT 1, 2");

    std::string text = "CREATE TRIGGER tr AFTER UPDATE OF a, b ON t FOR EACH ROW WHEN new.a > 0 BEGIN UPDATE u SET x = 1; END";
    s = one(text);
    const CreateTrigger* trigger = s.as<CreateTrigger>();
    EXPECT_EQ(trigger->timing, TriggerTiming::After);
    EXPECT_EQ(std::get<TriggerEvent::Update>(trigger->event.value).columns, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(show(*trigger->when), "Gt(new.a, 0)");
    EXPECT_EQ(trigger->body.size(), 1u);
    EXPECT_EQ(trigger->sql, text);
    // name_pos is a zero-based offset into the source, and "CREATE TRIGGER " takes up 15
    // characters.
    EXPECT_EQ(trigger->name_pos, 15u);

    s = one("create temp trigger if not exists main.tr insert on t begin select 1; delete from x; end");
    trigger = s.as<CreateTrigger>();
    // BEFORE is the default when no timing is written.
    EXPECT_EQ(trigger->timing, TriggerTiming::Before);
    EXPECT_TRUE(trigger->temp && trigger->if_not_exists);
    // With a schema prefix the offset points at the prefix: "create temp trigger if not exists "
    // is 34 characters long, and main starts there, five characters ahead of tr.
    EXPECT_EQ(trigger->name_pos, 34u);
    EXPECT_EQ(trigger->body.size(), 2u);
    // Only the head is put in upper case; everything after the name keeps the case of the source.
    EXPECT_EQ(trigger->sql, "CREATE TRIGGER tr insert on t begin select 1; delete from x; end");
    EXPECT_EQ(one("CREATE TRIGGER tr INSTEAD OF DELETE ON v BEGIN SELECT RAISE(IGNORE); END").as<CreateTrigger>()->timing,
        TriggerTiming::InsteadOf);
}


// A main. or temp. prefix is left out of the statement text, whatever its case and
// whatever stands between it and the name; a prefix on a trigger's table stays. The
// expected texts are those the peer engine stores for the same statements.
TEST(Create, SchemaPrefixLeftOutOfText)
{
    // The name is copied with its quoting as written, so "q""x" keeps its doubled quote. A comment
    // between the prefix and the name goes away together with the prefix.
    const std::pair<const char*, const char*> cases[] = {
        { "CREATE TABLE main.t(a, b)", "CREATE TABLE t(a, b)" },
        { "create table MAIN.\"u\" (x)", "CREATE TABLE \"u\" (x)" },
        { "CREATE TABLE main . /*c*/ k(a)", "CREATE TABLE k(a)" },
        { "CREATE TABLE main.[br](a)", "CREATE TABLE [br](a)" },
        { "CREATE TABLE main.\"q\"\"x\"(a)", "CREATE TABLE \"q\"\"x\"(a)" },
        { "CREATE TABLE IF NOT EXISTS temp.w(a)", "CREATE TABLE w(a)" },
        { "CREATE INDEX main.i ON t(a)", "CREATE INDEX i ON t(a)" },
        { "CREATE UNIQUE INDEX IF NOT EXISTS Main.j ON t(b) WHERE b>0", "CREATE UNIQUE INDEX j ON t(b) WHERE b>0" },
        { "CREATE VIEW main.v AS SELECT a FROM t", "CREATE VIEW v AS SELECT a FROM t" },
        { "CREATE VIEW IF NOT EXISTS main.v2(c) AS SELECT a FROM t", "CREATE VIEW v2(c) AS SELECT a FROM t" },
        { "CREATE TRIGGER main.tr AFTER INSERT ON t BEGIN SELECT 1; END",
            "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END" },
        { "CREATE TRIGGER IF NOT EXISTS main.tr2 BEFORE DELETE ON main.t BEGIN SELECT 1; END",
            "CREATE TRIGGER tr2 BEFORE DELETE ON main.t BEGIN SELECT 1; END" },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        Stmt s = one(text);
        std::string sql;
        // Each record type has its own sql member, so the kind selects which one to read. FAIL
        // leaves the test at once, and the comparison below never sees an empty text from an
        // unexpected kind.
        switch (s.kind()) {
        case Stmt::Kind::CreateTable: sql = s.as<CreateTable>()->sql; break;
        case Stmt::Kind::CreateIndex: sql = s.as<CreateIndex>()->sql; break;
        case Stmt::Kind::CreateView: sql = s.as<CreateView>()->sql; break;
        case Stmt::Kind::CreateTrigger: sql = s.as<CreateTrigger>()->sql; break;
        default: FAIL() << "not a CREATE";
        }
        EXPECT_EQ(sql, expected);
    }
}

TEST(Create, Errors)
{
    const Failure cases[] = {
        { "CREATE TABLE t (a, PRIMARY KEY (a), b)", "near \"b\": syntax error", 36 },
        { "CREATE TABLE t (a PRIMARY KEY (a))", "near \"(\": syntax error", 30 },
        { "CREATE TABLE t (a) WITHOUT ROWIDS", "unknown table option", 27 },
        { "CREATE TABLE t (a) WITHOUT", "unknown table option", 26 },
        { "CREATE TABLE t (a DEFAULT ?)", "near DEFAULT: syntax error", 26 },
        { "CREATE TABLE t (a DEFAULT - - 1)", "near DEFAULT: syntax error", 28 },
        { "CREATE TABLE t (a DEFAULT", "near DEFAULT: syntax error", 25 },
        { "CREATE TABLE t (a NUMERIC(10", "incomplete input", 28 },
        { "CREATE TABLE t (a, UNIQUE (a + 1))", "indexes on expressions are not supported", std::nullopt },
        { "CREATE INDEX i ON t (lower(a))", "indexes on expressions are not supported", std::nullopt },
        { "CREATE TABLE t (a, UNIQUE (a * 1))", "near \"*\": syntax error", 29 },
        { "CREATE TABLE t (a, UNIQUE (a AUTOINCREMENT))", "near \"AUTOINCREMENT\": syntax error", 29 },
        { "CREATE INDEX i ON main.t (a)", "near \".\": syntax error", 22 },
        { "CREATE UNIQUE TABLE t (a)", "near \"TABLE\": syntax error", 14 },
        { "CREATE UNIQUE VIEW v AS SELECT 1", "near \"VIEW\": syntax error", 14 },
        { "CREATE VIRTUAL TABLE v USING m(a)", "virtual tables are not supported by this engine", std::nullopt },
        { "CREATE TEMP VIRTUAL TABLE v USING m(a)", "virtual tables are not supported by this engine", std::nullopt },
        { "CREATE TABLE t (a \"INT\")", "near \"\"INT\"\": syntax error", 18 },
        { "CREATE THING x", "near \"THING\": syntax error", 7 },
        { "CREATE TABLE t (a NOT NULL ON CONFLICT MERGE)", "near ON CONFLICT: syntax error", 39 },
        { "CREATE TABLE t (a NOT NULL ON REPLACE)", "near \"REPLACE\": syntax error", 30 },
        { "CREATE TABLE t (a REFERENCES p ON DELETE SET x)", "near \"x\": syntax error", 45 },
        { "CREATE TABLE t (a REFERENCES p ON INSERT)", "near \"INSERT\": syntax error", 34 },
        { "CREATE TABLE t (a, CONSTRAINT c)", "near \")\": syntax error", 31 },
        { "CREATE TABLE select (a)", "near \"select\": syntax error", 13 },
        { "CREATE TABLE other.t (a)", "unknown database other", std::nullopt },
        { "CREATE TRIGGER tr INSTEAD DELETE ON t BEGIN SELECT 1; END", "near \"DELETE\": syntax error", 26 },
        { "CREATE TRIGGER tr ON t BEGIN SELECT 1; END", "near \"ON\": syntax error", 18 },
        { "CREATE TRIGGER tr INSERT ON t BEGIN END;", "near \";\": syntax error", 39 },
        { "CREATE TRIGGER tr INSERT ON t BEGIN END", "incomplete input", 39 },
        { "CREATE TRIGGER tr INSERT ON t BEGIN INSERT INTO u VALUES (1) END", "near \"END\": syntax error", 61 },
        { "CREATE TRIGGER tr INSERT ON t BEGIN CREATE TABLE x(a); END", "near \"CREATE\": syntax error", 36 },
        { "CREATE TRIGGER tr INSERT ON t BEGIN\n  PRAGMA\tx; END", "near \"PRAGMA\": syntax error", 38 },
        { "CREATE TRIGGER tr INSERT ON t BEGIN WITH c AS (SELECT 1) INSERT INTO u SELECT * FROM c; END",
            "near \"WITH\": cannot use WITH clause in a trigger program", 36 },
        { "CREATE TRIGGER tr INSERT ON t WHEN BEGIN SELECT 1; END", "near \"SELECT\": syntax error", 41 },
    };
    expect_failures(cases);
}

// ---- rebuilt texts parse back to the same record --------------------------------------

// The record a rebuilt text gives back, with what the text does not carry (TEMP, IF
// NOT EXISTS and the name's offset) taken from the original.
void expect_round_trip(const std::string& text)
{
    SCOPED_TRACE(text);
    // The ASSERT checks return from this helper only, so a caller's loop goes on with its next
    // statement after a failure.
    auto first = parse(text);
    ASSERT_TRUE(first.has_value()) << first.error().message;
    ASSERT_EQ(first->size(), 1u);
    const Stmt& original = first->front();
    std::string sql;
    if (auto* t = original.as<CreateTable>())
        sql = t->sql;
    else if (auto* i = original.as<CreateIndex>())
        sql = i->sql;
    else if (auto* v = original.as<CreateView>())
        sql = v->sql;
    else if (auto* tr = original.as<CreateTrigger>())
        sql = tr->sql;
    // The text stays empty for a statement of another kind and for CREATE TABLE with AS SELECT, so
    // neither can be used with this helper.
    ASSERT_FALSE(sql.empty());
    auto second = parse(sql);
    ASSERT_TRUE(second.has_value()) << sql << ": " << second.error().message;
    ASSERT_EQ(second->size(), 1u);
    Stmt again = second->front();
    // The lambda is instantiated for each alternative of the variant, so if constexpr is needed to
    // drop assignments to members that a node type lacks. If the second parse gives another kind
    // of statement, std::get throws and the test fails.
    std::visit(
        [&](auto& node) {
            using T = std::decay_t<decltype(node)>;
            // temp is carried over only for tables and triggers. A TEMP view, such as the one in
            // the examples, has to compare equal without this help.
            if constexpr (std::is_same_v<T, Box<CreateTable>> || std::is_same_v<T, Box<CreateTrigger>>)
                node->temp = std::get<T>(original.node)->temp;
            if constexpr (std::is_same_v<T, Box<CreateTable>> || std::is_same_v<T, Box<CreateTrigger>>
                || std::is_same_v<T, Box<CreateIndex>> || std::is_same_v<T, Box<CreateView>>)
                node->if_not_exists = std::get<T>(original.node)->if_not_exists;
            // Dropping words moves the name: in CREATE TEMP TRIGGER IF NOT EXISTS "t r" it starts
            // at 34, in the kept text at 15.
            if constexpr (std::is_same_v<T, Box<CreateTrigger>>)
                node->name_pos = std::get<T>(original.node)->name_pos;
        },
        again.node);
    EXPECT_TRUE(again == original) << sql;
}

TEST(Create, ExamplesRoundTrip)
{
    // The examples cover what the kept text changes or must preserve: dropped head words, uneven
    // spacing in types, quoted names, a compound query and a parameter inside a trigger body.
    const char* examples[] = {
        "CREATE TEMP TABLE IF NOT EXISTS main.t (a INT)",
        "create table t(a)",
        "CREATE TABLE t (a) WITHOUT rowid, STRICT",
        "CREATE TABLE t (a DECIMAL( 10 , 2 ), b VARCHAR (255) NOT NULL DEFAULT 'x', c DOUBLE   PRECISION)",
        "CREATE TABLE t (id INTEGER PRIMARY KEY DESC ON CONFLICT REPLACE AUTOINCREMENT, x INT CHECK (x > 0) CHECK (x < 9))",
        "CREATE TABLE t (y INT GENERATED ALWAYS AS (x * 2) VIRTUAL, z REFERENCES p(id) ON DELETE SET NULL ON UPDATE "
        "CASCADE DEFERRABLE INITIALLY DEFERRED, CONSTRAINT k UNIQUE (y COLLATE nocase DESC))",
        "CREATE UNIQUE INDEX IF NOT EXISTS i ON t(a) WHERE a > 0",
        "CREATE INDEX i ON t (a COLLATE NOCASE DESC, b)",
        "CREATE TEMP VIEW v(a, b) AS SELECT 1, 2 UNION SELECT x, y FROM t WHERE x IN (SELECT 1) ORDER BY 1",
        "CREATE TRIGGER tr AFTER UPDATE OF a, b ON t FOR EACH ROW WHEN new.a > 0 BEGIN UPDATE u SET x = 1; END",
        "CREATE TEMP TRIGGER IF NOT EXISTS \"t r\" BEFORE DELETE ON [t] BEGIN SELECT RAISE(ABORT, 'no'); "
        "INSERT INTO log VALUES (old.a, :p); END",
    };
    for (const char* text : examples)
        expect_round_trip(text);
}

// Random CREATE statements: names in every quoting, types, constraints in any order,
// comments and odd spacing between tokens, keywords in any case.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : m_rng(seed) { }

    // Each of the four kinds is equally likely. Whatever comes out must parse, because
    // expect_round_trip treats a parse error as a failure.
    std::string statement()
    {
        switch (pick(4)) {
        case 0: return create_table();
        case 1: return create_index();
        case 2: return create_view();
        default: return create_trigger();
        }
    }

private:
    // Gives a number from 0 to n - 1; n must not be zero. The other helpers make their choices
    // through it.
    std::size_t pick(std::size_t n) { return m_rng() % n; }
    // True for the draws below percent, so chance(30) holds for 0 to 29 out of 100.
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
    std::string one_of(std::initializer_list<const char*> items) { return items.begin()[pick(items.size())]; }

    // Each letter is lowered on its own with a chance of 30 percent, which gives mixed forms such
    // as CrEATe. Blanks pass through unchanged, so whole phrases can be given. The cast to
    // unsigned char keeps the argument of tolower in its valid range.
    std::string kw(std::string word)
    {
        for (char& c : word) {
            if (chance(30))
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return word;
    }

    // The result is never empty, so it can separate two words. The line comment carries its own
    // newline; without it the rest of the statement would be commented out. Half of the draws give
    // a single blank.
    std::string gap()
    {
        switch (pick(8)) {
        case 0: return "  ";
        case 1: return " /* c */ ";
        case 2: return " -- note\n";
        case 3: return "\n\t";
        default: return " ";
        }
    }

    // The base names include words with a meaning in SQL (key, temp, begin) and one with non-ASCII
    // bytes. Two draws in six leave the name bare, so those words also have to work as names
    // without quotes. The double-quoted form adds a blank inside the name.
    std::string ident()
    {
        std::string base = one_of({ "a", "b", "col", "Total", "x_1", "caf\xC3\xA9", "key", "temp", "begin" });
        switch (pick(6)) {
        case 0: return "\"" + base + " q\"";
        case 1: return "[" + base + "]";
        case 2: return "`" + base + "`";
        case 3: return "'" + base + "'";
        default: return base;
        }
    }

    // The column names need not match the generated table, since the statements are parsed and
    // never run.
    std::string expr()
    {
        return one_of({ "a > 0", "a + 1 * 2", "lower(b) = 'x'", "a BETWEEN 1 AND 2", "b IS NOT NULL",
            "CASE WHEN a THEN 1 ELSE 2 END", "a IN (1, 2, 3)", "length(b) < 10", "-a", "CAST(a AS TEXT)",
            "a COLLATE nocase = 'A'", "NOT (a OR b)" });
    }

    // Each type brings its own leading blank, so the empty choice leaves no stray space behind the
    // column name.
    std::string type()
    {
        return one_of({ "", " INT", " integer", " VARCHAR (10)", " DOUBLE   PRECISION", " DECIMAL( 10 , 2 )",
            " TEXT", " unsigned big int", " BLOB", " NUMERIC(10)" });
    }

    // Up to two ON clauses are drawn independently, so the same event can occur twice; the parser
    // then keeps the later action.
    std::string fk()
    {
        std::string out = kw("REFERENCES") + " " + ident();
        if (chance(50))
            out += "(" + ident() + ")";
        for (std::size_t i = pick(3); i > 0; --i) {
            out += " " + kw("ON") + " " + kw(one_of({ "DELETE", "UPDATE" })) + " "
                + kw(one_of({ "CASCADE", "RESTRICT", "SET NULL", "SET DEFAULT", "NO ACTION" }));
        }
        if (chance(20))
            out += " " + kw("DEFERRABLE INITIALLY DEFERRED");
        return out;
    }

    // Draws do not know about each other, so one column can get both NOT NULL and NULL, or several
    // defaults. The grammar has to accept such combinations in any order.
    std::string column_constraint()
    {
        switch (pick(11)) {
        case 0: return kw("PRIMARY KEY") + one_of({ "", " ASC", " DESC" }) + (chance(30) ? " " + kw("AUTOINCREMENT") : "");
        case 1: return kw("NOT NULL") + (chance(30) ? " " + kw("ON CONFLICT ") + kw(one_of({ "FAIL", "IGNORE" })) : "");
        case 2: return kw("UNIQUE");
        case 3: return kw("CHECK") + " (" + expr() + ")";
        case 4: return kw("DEFAULT") + " " + one_of({ "0", "-1", "+2.5", "'x''y'", "NULL", "CURRENT_TIMESTAMP", "(1 + 2)", "x'00'" });
        case 5: return kw("COLLATE") + " " + one_of({ "NOCASE", "rtrim", "binary" });
        case 6: return fk();
        case 7: return kw("GENERATED ALWAYS AS") + " (" + expr() + ")" + one_of({ "", " STORED", " VIRTUAL" });
        case 8: return kw("CONSTRAINT") + " " + ident() + " " + kw("NULL");
        case 9: return kw("AS") + " (" + expr() + ")";
        default: return kw("NULL");
        }
    }

    // Gives one to three entries. The comma is written before each entry but the first, so the
    // list never ends with one.
    std::string indexed_list()
    {
        std::string out;
        for (std::size_t i = 1 + pick(3); i > 0; --i) {
            if (!out.empty())
                out += "," + gap();
            out += ident();
            if (chance(30))
                out += " " + kw("COLLATE") + " " + one_of({ "NOCASE", "rtrim" });
            if (chance(40))
                out += " " + kw(one_of({ "ASC", "DESC" }));
        }
        return out;
    }

    // Writes everything up to and including the name. The optional words are those the kept text
    // leaves out, and TEMP can meet a main. prefix because the two are drawn separately.
    std::string head(const char* kind, bool temp_allowed)
    {
        std::string out = kw("CREATE") + gap();
        if (temp_allowed && chance(30))
            out += kw(one_of({ "TEMP", "TEMPORARY" })) + " ";
        out += kw(kind) + gap();
        if (chance(30))
            out += kw("IF NOT EXISTS") + " ";
        if (chance(20))
            out += kw(one_of({ "main", "temp" })) + ".";
        return out + ident();
    }

    // Gives one to four columns with up to three constraints each, then up to two table
    // constraints. The columns must come first, because a column after a table constraint is a
    // syntax error.
    std::string create_table()
    {
        std::string out = head("TABLE", true) + gap() + "(";
        for (std::size_t i = 1 + pick(4); i > 0; --i) {
            out += ident() + type();
            for (std::size_t k = pick(4); k > 0; --k)
                out += gap() + column_constraint();
            // i counts down to 1, so the last column gets no comma; each table constraint below
            // starts with its own.
            if (i > 1)
                out += "," + gap();
        }
        for (std::size_t i = pick(3); i > 0; --i) {
            out += ", ";
            if (chance(30))
                out += kw("CONSTRAINT") + " " + ident() + " ";
            switch (pick(4)) {
            // AUTOINCREMENT is tried only here, since the parser rejects it in a UNIQUE list.
            case 0: out += kw("PRIMARY KEY") + " (" + indexed_list() + (chance(20) ? " AUTOINCREMENT" : "") + ")"; break;
            case 1: out += kw("UNIQUE") + " (" + indexed_list() + ")"; break;
            case 2: out += kw("CHECK") + " (" + expr() + ")"; break;
            default: out += kw("FOREIGN KEY") + " (" + ident() + ") " + fk(); break;
            }
        }
        out += ")";
        bool option = chance(20);
        if (option)
            out += " " + kw("WITHOUT ROWID");
        // The separator depends on the first option: STRICT follows a comma after WITHOUT ROWID,
        // but only a blank when it stands alone.
        if (chance(20))
            out += (option ? ", " : " ") + kw("STRICT");
        return out;
    }

    // Builds its own head because UNIQUE goes between CREATE and INDEX. It adds neither TEMP nor a
    // schema prefix; fixed cases above cover those.
    std::string create_index()
    {
        std::string out = kw("CREATE") + " " + (chance(40) ? kw("UNIQUE") + " " : "") + kw("INDEX") + " ";
        if (chance(30))
            out += kw("IF NOT EXISTS") + " ";
        out += ident() + gap() + kw("ON") + " " + ident() + " (" + indexed_list() + ")";
        if (chance(40))
            out += " " + kw("WHERE") + " " + expr();
        return out;
    }

    std::string create_view()
    {
        std::string out = head("VIEW", true);
        // The optional list has two names to match the two result columns of the SELECT below.
        if (chance(40))
            out += " (" + ident() + ", " + ident() + ")";
        return out + gap() + kw("AS") + gap() + kw("SELECT") + " " + expr() + " AS x, b " + kw("FROM") + " " + ident()
            + (chance(50) ? " " + kw("WHERE") + " " + expr() : "");
    }

    std::string create_trigger()
    {
        // Each timing ends with its own blank, so the empty choice leads straight to the event.
        std::string out = head("TRIGGER", true) + " " + kw(one_of({ "", "BEFORE ", "AFTER ", "INSTEAD OF " }))
            + kw(one_of({ "INSERT", "DELETE", "UPDATE", "UPDATE OF a, b" })) + " " + kw("ON") + " " + ident();
        if (chance(40))
            out += " " + kw("FOR EACH ROW");
        if (chance(40))
            out += " " + kw("WHEN") + " " + expr();
        out += gap() + kw("BEGIN") + gap();
        // The body gets one to three statements, each closed by a semicolon, because an END right
        // after an unfinished statement is a syntax error.
        for (std::size_t i = 1 + pick(3); i > 0; --i) {
            out += one_of({ "SELECT RAISE(ABORT, 'x')", "INSERT INTO u VALUES (new.a, ?)", "UPDATE u SET a = a + 1 WHERE b",
                       "DELETE FROM u WHERE a = old.a" })
                + ";" + gap();
        }
        return out + kw("END");
    }

    // One engine feeds every helper, so adding or removing a single draw changes all statements
    // generated after it.
    std::mt19937_64 m_rng;
};

TEST(Create, GeneratedStatementsRoundTrip)
{
    // The fixed seed keeps the input the same from run to run, and the trace in expect_round_trip
    // prints the statement that failed.
    Generator g(53);
    for (int i = 0; i < 400; ++i)
        expect_round_trip(g.statement());
}

} // namespace
