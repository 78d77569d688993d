/*
 * Fixes the JSON form of SQL values and of the whole schema state, in both directions. The value
 * tests check the written text and then read it back by two routes, straight from text and through
 * a parsed tree, which must agree. The state tests build a State from SQL, add rows with put_row,
 * write it with to_json and read it again, often after replacing one piece of the text to provoke
 * a particular refusal. Equality, sharing between copies and fingerprints are checked on the same
 * states.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hv/json/codec.hpp"
#include "hv/sql/schema.hpp"
#include "hv/sql/value_json.hpp"
#include "schema_support.hpp"
#include "support.hpp"

namespace {

using namespace hv::sql;
using sqltest::B;
using sqltest::I;
using sqltest::R;
using sqltest::T;

// ---- values ---------------------------------------------------------------------------

TEST(ValueJson, WrittenForms)
{
    // The text must keep the kind of a value: 3 is an integer and 3.0 a real. Reals change to
    // exponent form at 1e16 and at 0.000001, while 1e15 and 0.00001 are still written out. JSON
    // has no infinity and no bytes, so these become one-key objects. The blob with a zero byte is
    // built with an explicit length, since the literal would otherwise end at its first byte.
    const std::pair<Value, const char*> cases[] = {
        { Value(), "null" },
        { I(-5), "-5" },
        { I(3), "3" },
        { R(3.0), "3.0" },
        { R(2.5), "2.5" },
        { R(-0.0), "-0.0" },
        { R(1e16), "1e+16" },
        { R(1e15), "1000000000000000.0" },
        { R(0.00001), "0.00001" },
        { R(0.000001), "1e-6" },
        { R(2.5e-7), "2.5e-7" },
        { R(1.5e300), "1.5e+300" },
        { R(std::numeric_limits<double>::infinity()), "{\"real\":\"inf\"}" },
        { R(-std::numeric_limits<double>::infinity()), "{\"real\":\"-inf\"}" },
        { T("x\"\\\t\x01é"), "\"x\\\"\\\\\\t\\u0001é\"" },
        { B(std::string("\x00\xFF", 2)), "{\"blob\":\"00FF\"}" },
        { B(""), "{\"blob\":\"\"}" },
        { I(std::numeric_limits<std::int64_t>::max()), "9223372036854775807" },
        { I(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808" },
    };
    for (auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        // Values are written as lists, so a single value is wrapped in a list of one and the
        // brackets are added to the expected text.
        EXPECT_EQ(values_to_json({ value }), std::string("[") + text + "]");
        // Text and value trees both read it back as the same kind and content.
        auto from_text = hv::json::from_text<std::vector<Value>>(values_to_json({ value }));
        ASSERT_TRUE(from_text.has_value()) << from_text.error().display();
        EXPECT_EQ(from_text->at(0), value);
        auto tree = hv::json::parse(values_to_json({ value }));
        EXPECT_EQ(values_from_json(*tree).value().at(0), value);
    }
    EXPECT_EQ(values_to_json({}), "[]");
    EXPECT_EQ(rows_to_json({}), "[]");
}

TEST(ValueJson, ReadingRules)
{
    // Each text is valid JSON, so the refusal comes from the value reader and not from the JSON
    // parser. An object must have exactly one key, and that key must be blob or real.
    const std::pair<const char*, const char*> failures[] = {
        { "[9223372036854775808]", "integer out of range" },
        { "[{\"blob\":\"0\"}]", "invalid blob" },
        { "[{\"blob\":\"zz\"}]", "invalid blob" },
        { "[{\"real\":\"Infinity\"}]", "unknown value encoding" },
        { "[{\"text\":\"x\"}]", "unknown value encoding" },
        { "[{}]", "empty value" },
        { "[{\"blob\":5}]", "invalid type: integer `5`, expected a string" },
        { "[[1]]", "invalid type: sequence, expected an SQL value" },
        { "[{\"blob\":\"00\",\"real\":\"inf\"}]", "invalid length 2, expected 1 element in map" },
    };
    for (auto [text, message] : failures) {
        SCOPED_TRACE(text);
        auto tree = hv::json::parse(text);
        ASSERT_TRUE(tree.has_value());
        // The tree route returns the bare message as its error, the text route an error object
        // holding it; the wording must be the same in both.
        EXPECT_EQ(values_from_json(*tree).error(), message);
        auto direct = hv::json::from_text<std::vector<Value>>(text);
        ASSERT_FALSE(direct.has_value());
        EXPECT_EQ(direct.error().message, message);
    }
    // Reading accepts more than writing produces: booleans become 1 and 0, and lower-case hex is
    // allowed. 18446744073709551616 (2^64) no longer fits an unsigned 64-bit integer and becomes a
    // real, whereas 9223372036854775808 in the list above is refused.
    auto tree = hv::json::parse("[true,false,{\"blob\":\"00ff\"},18446744073709551616,-3]");
    ASSERT_TRUE(tree.has_value()) << tree.error().display();
    auto read = values_from_json(*tree);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, (std::vector<Value> { I(1), I(0), B(std::string("\x00\xFF", 2)), R(18446744073709551616.0), I(-3) }));
    // An empty row must stay a row of its own and not vanish from the list.
    auto rows = rows_from_json(*hv::json::parse("[[1,\"a\"],[]]"));
    EXPECT_EQ(*rows, (std::vector<Row> { { I(1), T("a") }, {} }));
}

// ---- records --------------------------------------------------------------------------

TEST(StateJson, ExactTexts)
{
    State empty;
    const char* empty_text
        = R"x({"tables":{},"indexes":{},"views":{},"triggers":{},"next_ordinal":0,"user_version":0,"foreign_keys":false,"schema_cookie":0,"change_counter":0})x";
    EXPECT_EQ(to_json(empty), empty_text);
    // The fingerprint must equal the digest of the JSON text, so any change to the written form,
    // even the order of the fields, changes fingerprints too.
    hv::Digest expected, streamed;
    expected.write_all(std::string_view(empty_text));
    write_fingerprint(streamed, empty);
    EXPECT_EQ(streamed.finish(), expected.finish());

    // Tables and indexes draw their ordinals from one sequence: the table gets 1 and the index 2.
    // The index names its column by position, 0 for a, not by name.
    State s = sqltest::state_of("CREATE TABLE t(a INTEGER); CREATE INDEX i ON t(a)");
    EXPECT_EQ(hv::json::to_text(*s.tables.at("t")),
        R"x({"name":"t","sql":"CREATE TABLE t(a INTEGER)","columns":[{"name":"a","decl_type":"INTEGER","affinity":"Integer","not_null":false,"default":null,"collation":"Binary","primary_key":false}],"ipk":null,"autoincrement":false,"primary_key":[],"checks":[],"foreign_keys":[],"rows":{},"temp":false,"ordinal":1,"without_rowid":false,"pk_order":[]})x");
    EXPECT_EQ(hv::json::to_text(*s.indexes.at("i")),
        R"x({"name":"i","table":"t","columns":[{"column":0,"collation":"Binary","desc":false}],"unique":false,"origin":"Created","sql":"CREATE INDEX i ON t(a)","ordinal":2,"entries":[]})x");

    // Each pk_order pair holds the collation and whether the column is descending, in key order: a
    // DESC with NOCASE gives ["NoCase",true] and b gives ["Binary",false].
    State w = sqltest::state_of("CREATE TABLE w(a COLLATE NOCASE, b, PRIMARY KEY(a DESC, b)) WITHOUT ROWID");
    EXPECT_EQ(hv::json::to_text(w.tables.at("w")->pk_order), R"x([["NoCase",true],["Binary",false]])x");
}

TEST(StateJson, RowsEntriesAndRoundTrip)
{
    State s = sqltest::state_of("CREATE TABLE t(a, b, c); CREATE INDEX i ON t(a)");
    // Inserted as 10, -5, 2 to show that the output does not follow insertion order. Two of the
    // rows have fewer values than the table has columns and must stay short.
    sqltest::put_row(s, "t", 10, { I(1) });
    sqltest::put_row(s, "t", -5, { T("x"), R(2.0), B("\x01") });
    sqltest::put_row(s, "t", 2, { Value(), R(-0.0) });
    std::string text = to_json(s);
    // Rowids are JSON keys, and so strings, but they are ordered as numbers: as text, "10" would
    // come before "2".
    EXPECT_NE(text.find(R"x("rows":{"-5":["x",2.0,{"blob":"01"}],"2":[null,-0.0],"10":[1]})x"), std::string::npos) << text;
    // An entry is the indexed value followed by the rowid. Entries sort by value, with NULL first,
    // then numbers, then text, so the rowids appear as 2, 10, -5.
    EXPECT_NE(text.find(R"x("entries":[[null,2],[1,10],["x",-5]])x"), std::string::npos) << text;

    auto back = state_from_json(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_TRUE(*back == s);
    EXPECT_EQ(to_json(*back), text);
    auto tree = hv::json::from_value<State>(*hv::json::parse(text));
    ASSERT_TRUE(tree.has_value()) << tree.error().display();
    EXPECT_TRUE(*tree == s);

    // Entries out of order and repeated read as the sorted set.
    std::string shuffled = text;
    std::string sorted = R"x([[null,2],[1,10],["x",-5]])x";
    // Moves one entry to the front and repeats another. Writing the state again must give the
    // original text, which proves both the sorting and the removal of the repeat.
    shuffled.replace(shuffled.find(sorted), sorted.size(), R"x([["x",-5],[null,2],[1,10],[null,2]])x");
    auto reread = state_from_json(shuffled);
    ASSERT_TRUE(reread.has_value()) << reread.error();
    EXPECT_EQ(to_json(*reread), text);
}

TEST(StateJson, LenientAndStrictReading)
{
    // Leaves out ipk, default, without_rowid, pk_order and triggers, which must then take their
    // empty or false values. It also holds an unknown field, extra, and writes the collation as an
    // object with a null value instead of a string.
    const char* base = R"x({"tables":{"t":{"name":"t","sql":"CREATE TABLE t(a)","columns":[{"name":"a","decl_type":"","affinity":"Blob","not_null":false,"collation":{"Binary":null},"primary_key":false}],"autoincrement":false,"primary_key":[],"checks":[],"foreign_keys":[],"rows":{"1":[5]},"temp":false,"ordinal":1,"extra":[1,2]}},"indexes":{},"views":{},"next_ordinal":1,"user_version":0,"foreign_keys":false,"schema_cookie":0,"change_counter":0})x";
    auto read = state_from_json(base);
    ASSERT_TRUE(read.has_value()) << read.error();
    const Table& t = *read->tables.at("t");
    EXPECT_FALSE(t.without_rowid);
    EXPECT_TRUE(t.pk_order.empty());
    EXPECT_EQ(t.ipk, std::nullopt);
    EXPECT_EQ(t.columns[0].default_value, std::nullopt);
    EXPECT_TRUE(read->triggers.empty());
    // Unknown fields are skipped on reading, so they are lost when the state is written again.
    EXPECT_EQ(to_json(*read).find("extra"), std::string::npos);

    struct Case {
        std::string from, to, message;
    };
    // Each case replaces the first occurrence of from in base with to. They cover a required field
    // left out, a field given twice, a wrong letter case in a variant, a key that is not a number,
    // and numbers out of range: 4294967296 is 2^32, one more than a u32 holds.
    const Case cases[] = {
        { R"x("temp":false,)x", "", "missing field `temp`" },
        { R"x("sql":"CREATE TABLE t(a)",)x", R"x("name":"u","sql":"CREATE TABLE t(a)",)x", "duplicate field `name`" },
        { R"x({"Binary":null})x", R"x("binary")x", "unknown variant `binary`, expected one of `Binary`, `NoCase`, `RTrim`" },
        { R"x("1":[5])x", R"x("x1":[5])x", "invalid value: string \"x1\", expected a rowid (a signed 64-bit integer in decimal)" },
        { R"x("next_ordinal":1)x", R"x("next_ordinal":-1)x", "invalid value: integer `-1`, expected u64" },
        { R"x("schema_cookie":0)x", R"x("schema_cookie":4294967296)x", "invalid value: integer `4294967296`, expected u32" },
        { R"x("rows":{"1":[5]})x", R"x("rows":[])x", "invalid type: sequence, expected a map" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string text = base;
        auto at = text.find(c.from);
        // Without this check a from text that no longer occurs in base would leave the case
        // testing nothing.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        auto failed = state_from_json(text);
        ASSERT_FALSE(failed.has_value());
        // Compares only the beginning, so the reader may add more after the message.
        EXPECT_EQ(failed.error().substr(0, c.message.size()), c.message);
    }

    // A rowid given twice keeps its later row.
    std::string twice = base;
    // 7 is the length of "1":[5] with its quotes. The new text has three entries but two distinct
    // rowids, hence the size of 2 below.
    twice.replace(twice.find(R"x("1":[5])x"), 7, R"x("1":[5],"-1":[],"1":[6])x");
    auto later = state_from_json(twice);
    ASSERT_TRUE(later.has_value()) << later.error();
    EXPECT_EQ(*later->tables.at("t")->rows.find(1), Row { I(6) });
    EXPECT_EQ(later->tables.at("t")->rows.size(), 2u);

    // The array form of a record.
    auto column = hv::json::from_text<Column>(R"x(["a","",  "Blob",false,null,"Binary",false])x");
    // A record may also be given as an array with its fields in the order in which they are
    // written. Column needs all 7 elements and State all 9; the array of 3 is refused.
    ASSERT_TRUE(column.has_value());
    EXPECT_EQ(hv::json::from_text<Column>(R"x(["a","","Blob"])x").error().message.substr(0, 50), "invalid length 3, expected struct Column with 7 el");
    auto state = hv::json::from_text<State>(R"x([{},{},{},{},0,0,false,0,0])x");
    EXPECT_TRUE(state.has_value());
    EXPECT_EQ(hv::json::from_text<State>(R"x(5)x").error().message.substr(0, 41), "invalid type: integer `5`, expected struc");
}

// What no reader may let through: positions, widths and texts that do not fit.
TEST(StateJson, RefusesWhatDoesNotFit)
{
    // The three columns have positions 0 to 2, so 3 is the first position that does not fit. The
    // statements provide one of each kind of object whose sql text is checked on reading.
    State s = sqltest::state_of("CREATE TABLE t(a, b UNIQUE, c REFERENCES p(x)); CREATE INDEX i ON t(a, c) ;"
                                "CREATE VIEW v AS SELECT 1; CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END");
    sqltest::put_row(s, "t", 1, { I(1), I(2), I(3) });
    std::string text = to_json(s);
    // The unchanged text must be accepted, so that each refusal below can only come from its one
    // edit.
    ASSERT_TRUE(state_from_json(text).has_value());

    struct Case {
        std::string from, to, message;
    };
    // An empty message marks an edit that must be accepted. The entry [1,3,1] is a = 1, c = 3 and
    // rowid 1: two indexed columns plus the rowid make 3 values, and cutting it to two is refused.
    // A stored sql text must also be of the right statement kind for the object that holds it.
    const Case cases[] = {
        { R"x("ipk":null)x", R"x("ipk":3)x", "invalid value: ipk 3, expected a column position below 3 in struct Table" },
        { R"x("primary_key":[])x", R"x("primary_key":[7])x", "invalid value: primary_key 7, expected a column position below 3 in struct Table" },
        { R"x("pk_order":[])x", R"x("pk_order":[["Binary",false]])x", "" },
        { R"x("columns":[2])x", R"x("columns":[9])x", "invalid value: foreign key column 9, expected a column position below 3 in struct Table" },
        { R"x("rows":{"1":[1,2,3]})x", R"x("rows":{"1":[1,2,3,4]})x", "invalid value: row 1 of 4 values, expected at most 3 values in struct Table" },
        { R"x({"column":2,"collation":"Binary","desc":false})x", R"x({"column":3,"collation":"Binary","desc":false})x",
            "invalid value: index column 3, expected a column position below 3 in struct Index" },
        { R"x([1,3,1])x", R"x([1,3])x", "invalid value: entry of length 2, expected entries of 3 values in struct Index" },
        { R"x("table":"t","columns":[{"column":0)x", R"x("table":"gone","columns":[{"column":0)x",
            "invalid value: index string \"i\" on string \"gone\", expected an index of a table of the state in struct State" },
        { R"x("CREATE TABLE t(a, b UNIQUE, c REFERENCES p(x))")x", R"x("CREATE TABLE t(")x",
            "invalid value: sql string \"CREATE TABLE t(\", expected the text of a CREATE TABLE statement in struct Table" },
        { R"x("CREATE INDEX i ON t(a, c)")x", R"x("CREATE INDEX i ON t(a, c) WHERE a")x",
            "invalid value: sql string \"CREATE INDEX i ON t(a, c) WHERE a\", expected an index without WHERE (partial indexes are not supported by this engine) in struct Index" },
        { R"x("CREATE VIEW v AS SELECT 1")x", R"x("CREATE TABLE v(a)")x",
            "invalid value: sql string \"CREATE TABLE v(a)\", expected the text of a CREATE VIEW statement in struct View" },
        { R"x("CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END")x", R"x("SELECT 1")x",
            "invalid value: sql string \"SELECT 1\", expected the text of a CREATE TRIGGER statement in struct Trigger" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string changed = text;
        auto at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        changed.replace(at, c.from.size(), c.to);
        auto read = state_from_json(changed);
        // The tree route must apply the same checks as state_from_json; there the whole message is
        // compared, not just its beginning.
        auto tree = hv::json::from_value<State>(*hv::json::parse(changed));
        if (c.message.empty()) {
            EXPECT_TRUE(read.has_value());
            continue;
        }
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().substr(0, c.message.size()), c.message);
        ASSERT_FALSE(tree.has_value());
        EXPECT_EQ(tree.error().message, c.message);
    }
}

TEST(StateJson, CopiesAndEquality)
{
    State s = sqltest::state_of("CREATE TABLE t(a); CREATE INDEX i ON t(a)");
    for (int i = 0; i < 1000; ++i)
        sqltest::put_row(s, "t", i, { I(i) });
    State copy = s;
    EXPECT_TRUE(copy == s);
    // Copying a state does not copy its tables: both copies point to the same one until either is
    // changed.
    EXPECT_TRUE(copy.tables.at("t").shares_with(s.tables.at("t")));

    // make_mut must give the copy a table of its own before the write; otherwise row 500 would
    // change in s as well, which the check on s below would catch.
    copy.tables.at("t").make_mut().rows.insert(500, { T("changed") });
    EXPECT_FALSE(copy == s);
    EXPECT_EQ(*s.tables.at("t")->rows.find(500), Row { I(500) });

    // Kinds and bit patterns count: 1 against 1.0, 0.0 against -0.0.
    const std::pair<Value, Value> pairs[] = { { I(1), R(1.0) }, { R(0.0), R(-0.0) } };
    for (auto& [x, y] : pairs) {
        State a = s, b = s;
        // Writes to rows directly instead of through put_row, so the index entries stay the same
        // in a and b and the replaced row is the only difference.
        a.tables.at("t").make_mut().rows.insert(1, { x });
        b.tables.at("t").make_mut().rows.insert(1, { y });
        EXPECT_FALSE(a == b);
    }

    // Equal states are written alike and so fingerprint alike.
    State rebuilt = *state_from_json(to_json(s));
    EXPECT_TRUE(rebuilt == s);
    // The rebuilt state shares no storage with s, so equal fingerprints show that they depend on
    // content alone.
    hv::Digest d1, d2;
    write_fingerprint(d1, s);
    write_fingerprint(d2, rebuilt);
    EXPECT_EQ(d1.finish(), d2.finish());
    // The counters take part in equality, so two states with the same tables and rows can still
    // differ.
    State counters = s;
    counters.change_counter = 9;
    EXPECT_FALSE(counters == s);
}

} // namespace
