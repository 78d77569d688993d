/*
 * Checks how records, internally tagged unions and externally tagged unions are read and written,
 * both as text and as value trees. The fixture namespace declares its sample types and then
 * registers their fields and alternatives; declarations come first because some types, such as
 * Tree, contain themselves. Most tests run a table in which one string is expected per case: the
 * value written back, or the error displayed. Errors from text end with a line and column, those
 * from a value tree do not, so the two ways of reading have separate expectations.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hv/json/record.hpp"
#include "hv/json/testing.hpp"

namespace fixture {

// Registered without special wording, so a number in its place is reported as "expected value"
// from text and as "expected string or map" from a tree.
enum class Colour { Red, Green, Blue };
HV_JSON_DECLARE_ENUM(Colour);

// Only y has a default in the registration, so {"y":1} fails for want of x while [3] reads as 3
// and 0.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
HV_JSON_DECLARE(Point);

// Each field has a different rule for being absent, null or empty. Registration order is both the
// order of the written members and the order of the seven elements in the array form.
struct Shape {
    std::string id;
    // May be missing or null when read, yet is always written, as null if there is no label.
    // Compare weight, which is left out.
    std::optional<std::string> label;
    std::vector<Point> points;
    // A null or missing colour falls back to this initialiser, so the result is green and not the
    // first enumerator.
    Colour colour = Colour::Green;
    std::optional<std::uint16_t> weight;
    // Left out of the output when empty, while points, which has only a default, is written as [].
    std::vector<std::string> tags;
    // Its default is a null value, which is written out: the minimal record ends in "extra":null.
    hv::json::Value extra;
};
HV_JSON_DECLARE(Shape);

// Has an alternative holding a record, one holding free data and one with no fields. In the text
// the members of the chosen alternative stand beside the tag, not in an object of their own.
struct Event {
    struct Moved {
        Point to;
    };
    struct Note {
        hv::json::Value data;
    };
    struct Reset { };
    std::variant<Moved, Note, Reset> value;
};
HV_JSON_DECLARE_VARIANT(Event::Moved);
HV_JSON_DECLARE_VARIANT(Event::Note);
HV_JSON_DECLARE_VARIANT(Event::Reset);
HV_JSON_DECLARE(Event);

// A record whose leading field has a default, and a union that nests in itself.
struct Titled {
    // Leads the record on purpose: an empty array can do without it, so the first field really
    // missing is the second.
    std::uint32_t version = 1;
    std::string title;
};
HV_JSON_DECLARE(Titled);

struct State {
    struct Running { };
    struct Sleeping {
        std::uint64_t until = 0;
        std::string reason;
    };
    // A bare integer can be an alternative here because an external tag wraps its value, as in
    // {"Exited":3}; it needs no struct of its own.
    std::variant<Running, std::int32_t, Sleeping> value; // running, exited with a code, sleeping
};
HV_JSON_DECLARE_VARIANT(State::Running);
HV_JSON_DECLARE_VARIANT(State::Sleeping);
HV_JSON_DECLARE(State);

// Its note may be missing from an object but not from an array, where null has to hold the place.
struct Pinned {
    std::string id;
    std::optional<std::string> note;
};
HV_JSON_DECLARE(Pinned);

struct Tree {
    struct Leaf {
        std::string id;
    };
    struct Branch {
        // Tree is still incomplete at this point, which std::vector allows for its element type.
        // Holding a Tree directly would not compile.
        std::vector<Tree> children;
    };
    std::variant<Leaf, Branch> value;
};
HV_JSON_DECLARE_VARIANT(Tree::Leaf);
HV_JSON_DECLARE_VARIANT(Tree::Branch);
HV_JSON_DECLARE(Tree);

// Reading a Probe starts a read of its own: {"kind":0,"id":"a"} read as a Tree from a
// value tree. It notes whether the probe itself stood in buffered content, and what
// the read of its own gave.
struct Probe {
    // Set only by a read from a value tree; its text then carries the two findings out to the
    // test.
    std::string outcome;
    friend bool operator==(const Probe&, const Probe&) = default;
};
void json_write(hv::json::Writer& w, const Probe& v) { w.string(v.outcome); }
// Reading straight from text skips the value and leaves the outcome alone. The test gets past this
// by putting the tag last, so the probe is read from buffered content.
void json_read(hv::json::TextReader& r, Probe&) { r.skip_value(); }
void json_read_value(hv::json::ValueReader j, Probe& v)
{
    // Read at the top of a fresh value, where a numeric tag is not allowed. If the state of the
    // surrounding read leaked in, the 0 would be accepted as a leaf.
    auto tree = hv::json::from_value<Tree>(*hv::json::parse(R"({"kind":0,"id":"a"})"));
    // The outer reader is asked after the inner read has ended, so "inside" also shows that the
    // inner read did not disturb it.
    v.outcome = std::string(j.in_buffered_content() ? "inside" : "outside") + "; " + (tree ? "index accepted" : tree.error().message);
}
hv::json::Value json_value(const Probe& v) { return hv::json::Value(v.outcome); }

// Wraps the probe in a tagged union, as that is what puts it into buffered content.
struct Box {
    struct Probed {
        Probe probe;
    };
    std::variant<Probed> value;
};
HV_JSON_DECLARE_VARIANT(Box::Probed);
HV_JSON_DECLARE(Box);

// In these registrations, order matters twice: fields are written and read from arrays in the
// order given, and a numeric tag counts alternatives from 0, so in Tree leaf is 0 and branch is 1.
// Options after a field change only that field, and a field that is neither optional nor given a
// default must be present. State lists its alternatives with the kind of payload each one carries.
HV_JSON_VARIANT(Box::Probed, "Box::Probed", HV_FIELD(probe))
HV_JSON_TAGGED_UNION(Box, "Box", "kind", &Box::value, alternative<Box::Probed>("probed"))

HV_JSON_ENUM(Colour, { Colour::Red, "red" }, { Colour::Green, "green" }, { Colour::Blue, "blue" })

HV_JSON_RECORD(Titled, "Titled",
    field("version", &Titled::version).or_default(),
    field("title", &Titled::title))

HV_JSON_VARIANT(State::Running, "State::Running")
HV_JSON_VARIANT(State::Sleeping, "State::Sleeping",
    field("until", &State::Sleeping::until),
    field("reason", &State::Sleeping::reason))
HV_JSON_EXTERNAL_UNION(State, &State::value,
    unit_variant<State::Running>("Running"),
    newtype_variant<std::int32_t>("Exited"),
    struct_variant<State::Sleeping>("Sleeping"))

HV_JSON_RECORD(Pinned, "Pinned",
    field("id", &Pinned::id),
    field("note", &Pinned::note).required_in_array())

HV_JSON_VARIANT(Tree::Leaf, "Tree::Leaf", field("id", &Tree::Leaf::id))
HV_JSON_VARIANT(Tree::Branch, "Tree::Branch", field("children", &Tree::Branch::children))
HV_JSON_TAGGED_UNION(Tree, "Tree", "kind", &Tree::value,
    alternative<Tree::Leaf>("leaf"),
    alternative<Tree::Branch>("branch"))

HV_JSON_RECORD(Point, "Point",
    field("x", &Point::x),
    field("y", &Point::y).or_default())

HV_JSON_RECORD(Shape, "Shape",
    field("id", &Shape::id),
    field("label", &Shape::label),
    field("points", &Shape::points).or_default(),
    field("colour", &Shape::colour).null_as_default(),
    field("weight", &Shape::weight).omit_if_absent(),
    field("tags", &Shape::tags).or_default().omit_if_empty(),
    field("extra", &Shape::extra).or_default())

HV_JSON_VARIANT(Event::Moved, "Event::Moved", field("to", &Event::Moved::to))
HV_JSON_VARIANT(Event::Note, "Event::Note", field("data", &Event::Note::data))
HV_JSON_VARIANT(Event::Reset, "Event::Reset")
HV_JSON_TAGGED_UNION(Event, "Event", "kind", &Event::value,
    alternative<Event::Moved>("moved"),
    alternative<Event::Note>("note"),
    alternative<Event::Reset>("reset"))

} // namespace fixture

namespace {

using fixture::Colour;
using fixture::Event;
using fixture::Point;
using fixture::Shape;

using hv::json::testing::round_trip;

using hv::json::testing::Case;

TEST(Record, ReadsAndWritesShapes)
{
    // Errors are placed where they become certain. A missing field is known at the closing brace,
    // column 13 of {"label":"x"}. A repeated one is known at its second key, before its value. An
    // array with eight elements fails at the eighth, column 33, as trailing characters. In the
    // array form fields left off the end take their defaults, so four elements are enough here.
    const Case cases[] = {
        { "minimal", R"({"id":"a"})", R"({"id":"a","label":null,"points":[],"colour":"green","extra":null})" },
        { "any order, unknown keys skipped", R"({"extra":{"z":[1,{"y":2}]},"zz":[[[]]],"id":"a","weight":7,"tags":["t"]})",
            R"({"id":"a","label":null,"points":[],"colour":"green","weight":7,"tags":["t"],"extra":{"z":[1,{"y":2}]}})" },
        { "null optional", R"({"id":"a","label":null})", R"({"id":"a","label":null,"points":[],"colour":"green","extra":null})" },
        { "null as default", R"({"id":"a","colour":null})", R"({"id":"a","label":null,"points":[],"colour":"green","extra":null})" },
        { "enum from object form", R"({"id":"a","colour":{"red":null}})", R"({"id":"a","label":null,"points":[],"colour":"red","extra":null})" },
        { "array form", R"(["a","l",[[1,2],[3]],"blue"])", R"({"id":"a","label":"l","points":[{"x":1,"y":2},{"x":3,"y":0}],"colour":"blue","extra":null})" },
        { "missing", R"({"label":"x"})", "missing field `id` at line 1 column 13" },
        { "missing nested", R"({"id":"a","points":[{"y":1}]})", "missing field `x` at line 1 column 27" },
        { "duplicate", R"({"id":"a","label":"b","id":"c"})", "duplicate field `id` at line 1 column 26" },
        { "wrong type", R"({"id":5})", "invalid type: integer `5`, expected a string at line 1 column 7" },
        { "null for required", R"({"id":null})", "invalid type: null, expected a string at line 1 column 10" },
        { "whole record wrong", R"("shape")", "invalid type: string \"shape\", expected struct Shape at line 1 column 7" },
        { "nested wrong", R"({"id":"a","points":[true]})", "invalid type: boolean `true`, expected struct Point at line 1 column 24" },
        { "short array", R"([])", "invalid length 0, expected struct Shape with 7 elements at line 1 column 2" },
        { "short nested array", R"(["a",null,[[]]])", "invalid length 0, expected struct Point with 2 elements at line 1 column 13" },
        { "long array", R"(["a",null,[],"red",null,[],null,1])", "trailing characters at line 1 column 33" },
        { "unknown variant", R"({"id":"a","colour":"pink"})", "unknown variant `pink`, expected one of `red`, `green`, `blue` at line 1 column 25" },
        { "enum number", R"({"id":"a","colour":3})", "expected value at line 1 column 20" },
        { "enum payload", R"({"id":"a","colour":{"red":1}})", "invalid type: integer `1`, expected unit at line 1 column 27" },
        { "trailing", R"({"id":"a"} {})", "trailing characters at line 1 column 12" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Shape>(c.text), c.result);
    }
}

TEST(Record, SkippedValuesCountTowardsTheNestingLimit)
{
    auto nest = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The record's object is one level, so 126 skipped arrays reach the limit of 127 and the next
    // line goes one past it.
    EXPECT_TRUE(hv::json::from_text<Shape>(R"({"id":"a","skip":)" + nest(126) + "}"));
    auto deep = hv::json::from_text<Shape>(R"({"id":"a","skip":)" + nest(127) + "}");
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "recursion limit exceeded");
}

TEST(Record, ValueFormIsSortedAndReadsBack)
{
    // The tags and the extra value are not named, so they keep their defaults: the empty tags
    // vanish from the expected text and extra shows up as null.
    Shape shape { .id = "s", .label = std::nullopt, .points = { { 1, 2 } }, .colour = Colour::Blue, .weight = 3 };
    auto value = hv::json::to_value(shape);
    EXPECT_EQ(hv::json::to_text(value), R"({"colour":"blue","extra":null,"id":"s","label":null,"points":[{"x":1,"y":2}],"weight":3})");
    auto back = hv::json::from_value<Shape>(value);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, shape);
    // Changes a field inside a nested element, which shows that equality looks into the points and
    // not just at how many there are.
    back->points[0].y = 5;
    EXPECT_FALSE(*back == shape);
}

TEST(Record, ValueReadingMessagesHaveNoPosition)
{
    // One element is enough for the array form, since id is the only field without a fallback.
    // Eight elements are refused by count here, where reading from text stops at the surplus
    // element. An object with two keys given as an enum is counted as well, instead of failing
    // after the first key.
    const Case cases[] = {
        { "missing", R"({"label":"x"})", "missing field `id`" },
        { "short array", R"(["a"])", R"({"id":"a","label":null,"points":[],"colour":"green","extra":null})" },
        { "long array", R"(["a",null,[],"red",null,[],null,1])", "invalid length 8, expected fewer elements in array" },
        { "wrong type", "[1]", "invalid type: integer `1`, expected a string" },
        { "whole", "true", "invalid type: boolean `true`, expected struct Shape" },
        { "enum", R"({"id":"a","colour":{"red":null,"blue":null}})", "invalid value: map, expected map with a single key" },
        { "enum number", R"({"id":"a","colour":3})", "invalid type: integer `3`, expected string or map" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = hv::json::parse(c.text);
        // Separates a text that is not JSON at all from a value the record refuses; only the
        // second is under test.
        ASSERT_TRUE(value);
        auto read = hv::json::from_value<Shape>(*value);
        EXPECT_EQ(read ? hv::json::to_text(*read) : read.error().display(), c.result);
    }
}

TEST(TaggedUnion, ReadsWritesAndReportsLikeTheBufferedForm)
{
    // Tag errors are reported where the tag stands, such as column 21 for its second key. Field
    // errors come at the end of the union, because the fields are read from buffered content after
    // it closes: the repeated data is placed at column 33, the last brace. Buffered objects are
    // sorted and keep the last of repeated keys, so b ends as 3. In arrays the tag is not counted,
    // so ["note",1,2] has length 2.
    const Case cases[] = {
        { "tag first", R"({"kind":"moved","to":{"x":1}})", R"({"kind":"moved","to":{"x":1,"y":0}})" },
        { "tag last", R"({"to":[4,5],"kind":"moved"})", R"({"kind":"moved","to":{"x":4,"y":5}})" },
        { "unit alternative", R"({"kind":"reset","other":1})", R"({"kind":"reset"})" },
        { "null data", R"({"kind":"note","data":null})", R"({"kind":"note","data":null})" },
        { "buffered data in key order", R"({"data":{"b":1,"a":[{"d":0,"c":1}],"b":3},"kind":"note"})", R"({"kind":"note","data":{"a":[{"c":1,"d":0}],"b":3}})" },
        { "array form", R"(["note",{"n":1}])", R"({"kind":"note","data":{"n":1}})" },
        { "not a union", "5", "invalid type: integer `5`, expected internally tagged enum Event at line 1 column 1" },
        { "no tag", R"({"data":1})", "missing field `kind` at line 1 column 10" },
        { "empty array", "[]", "missing field `kind` at line 1 column 2" },
        { "tag type", R"({"kind":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 9" },
        { "unknown tag", R"({"kind":"Note","data":1})", "unknown variant `Note`, expected one of `moved`, `note`, `reset` at line 1 column 14" },
        { "repeated tag", R"({"kind":"note","kind":"note","data":1})", "duplicate field `kind` at line 1 column 21" },
        { "field missing", R"({"kind":"note"})", "missing field `data` at line 1 column 15" },
        { "field repeated", R"({"kind":"note","data":1,"data":2})", "duplicate field `data` at line 1 column 33" },
        { "nested field wrong", R"({"kind":"moved","to":{"x":"1"}})", "invalid type: string \"1\", expected i32 at line 1 column 31" },
        { "array remainder empty", R"(["note"])", "invalid length 0, expected struct variant Event::Note with 1 element at line 1 column 8" },
        { "array remainder long", R"(["note",1,2])", "invalid length 2, expected 1 element in sequence at line 1 column 12" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Event>(c.text), c.result);
    }
}

TEST(TaggedUnion, ValueFormAndEquality)
{
    Event moved { Event::Moved { { 1, 2 } } };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(moved)), R"({"kind":"moved","to":{"x":1,"y":2}})");
    Event note { Event::Note { hv::json::Value(1) } };
    // Sorting puts data ahead of the tag in the value form, so reading it back below also covers a
    // tag that is not first.
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(note)), R"({"data":1,"kind":"note"})");
    auto back = hv::json::from_value<Event>(hv::json::to_value(note));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, note);
    EXPECT_FALSE(note == moved);
    // The integer 1 and the floating 1.0 are different generic values, so the two notes are not
    // equal.
    EXPECT_FALSE(note == (Event { Event::Note { hv::json::Value(1.0) } }));
}

TEST(TaggedUnion, ArraysTooLongNameTheirSourceRules)
{
    // Inside a union's buffered content an array is a sequence of its record's fields;
    // read straight from a value tree it is an array that should have been shorter.
    auto within_union = hv::json::from_value<Event>(*hv::json::parse(R"(["moved",[1,2,3]])"));
    ASSERT_FALSE(within_union);
    EXPECT_EQ(within_union.error().display(), "invalid length 3, expected 2 elements in sequence");
    // The same three elements as inside the union above, now read as a Point on their own, which
    // brings the other wording.
    auto plain = hv::json::from_value<Point>(*hv::json::parse("[1,2,3]"));
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().display(), "invalid length 3, expected fewer elements in array");
}

TEST(Record, ShortArrayNamesThePositionOfTheMissingField)
{
    // The defaulted version is passed over; the title is the second field.
    EXPECT_EQ(round_trip<fixture::Titled>("[]"), "invalid length 1, expected struct Titled with 2 elements at line 1 column 2");
    // The length named is the index of the missing title, not the number of elements found: the
    // empty array above gives 1 as well.
    EXPECT_EQ(round_trip<fixture::Titled>("[3]"), "invalid length 1, expected struct Titled with 2 elements at line 1 column 3");
    auto value = hv::json::parse("[]");
    ASSERT_TRUE(value);
    auto read = hv::json::from_value<fixture::Titled>(*value);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().display(), "invalid length 1, expected struct Titled with 2 elements");
}

TEST(ExternalUnion, ReadsWritesAndRefuses)
{
    // A tag alone means no data, so "Exited" and "Sleeping" are refused as unit variants, while
    // "Running" may stand bare or with null and is written bare. The payload of Sleeping can be an
    // object or an array and is written as an object. After one key and its value the text reader
    // accepts only the end of the object, which is why the second key fails.
    const Case cases[] = {
        { "bare tag", R"("Running")", R"("Running")" },
        { "tag with null", R"({"Running":null})", R"("Running")" },
        { "newtype", R"({"Exited":3})", R"({"Exited":3})" },
        { "struct", R"({ "Sleeping" : {"reason":"x","until":5} })", R"({"Sleeping":{"until":5,"reason":"x"}})" },
        { "struct as array", R"({"Sleeping":[5,"x"]})", R"({"Sleeping":{"until":5,"reason":"x"}})" },
        { "bare newtype", R"("Exited")", "invalid type: unit variant, expected newtype variant at line 1 column 8" },
        { "bare struct", R"("Sleeping")", "invalid type: unit variant, expected struct variant at line 1 column 10" },
        { "unit with data", R"({"Running":1})", "invalid type: integer `1`, expected unit at line 1 column 12" },
        { "unknown", R"({"Paused":null})", "unknown variant `Paused`, expected one of `Running`, `Exited`, `Sleeping` at line 1 column 9" },
        { "newtype wrong", R"({"Exited":"x"})", "invalid type: string \"x\", expected i32 at line 1 column 13" },
        { "struct wrong", R"({"Sleeping":5})", "invalid type: integer `5`, expected struct variant State::Sleeping at line 1 column 13" },
        { "two keys", R"({"Exited":1,"Running":null})", "expected value at line 1 column 11" },
        { "number", "5", "expected value at line 1 column 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<fixture::State>(c.text), c.result);
    }
}

TEST(ExternalUnion, ValueForm)
{
    // The payload object is sorted in the value form too, so reason comes before until, the
    // reverse of the text form.
    fixture::State sleeping { fixture::State::Sleeping { 5, "x" } };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(sleeping)), R"({"Sleeping":{"reason":"x","until":5}})");
    EXPECT_EQ(hv::json::from_value<fixture::State>(hv::json::to_value(sleeping)).value(), sleeping);
    EXPECT_FALSE(sleeping == fixture::State { fixture::State::Running {} });
    // A tree can count its keys before reading, so this names the real problem where the text
    // reader reports only that it expected something else.
    auto two = hv::json::from_value<fixture::State>(*hv::json::parse(R"({"Exited":1,"Running":null})"));
    EXPECT_EQ(two.error().display(), "invalid value: map, expected map with a single key");
    auto number = hv::json::from_value<fixture::State>(hv::json::Value(5));
    EXPECT_EQ(number.error().display(), "invalid type: integer `5`, expected string or map");
    auto bare = hv::json::from_value<fixture::State>(hv::json::Value("Exited"));
    EXPECT_EQ(bare.error().display(), "invalid type: unit variant, expected newtype variant");
    // A bare tag names an alternative without data in a value tree as in text.
    auto running = hv::json::from_value<fixture::State>(hv::json::Value("Running"));
    ASSERT_TRUE(running);
    EXPECT_EQ(*running, fixture::State { fixture::State::Running {} });
}

TEST(Record, AnOptionalFieldCanBeRequiredInTheArrayForm)
{
    EXPECT_EQ(round_trip<fixture::Pinned>(R"({"id":"a"})"), R"({"id":"a","note":null})");
    EXPECT_EQ(round_trip<fixture::Pinned>(R"(["a",null])"), R"({"id":"a","note":null})");
    // Only the array form is strict: one element is too few, while {"id":"a"} above reads with a
    // null note.
    EXPECT_EQ(round_trip<fixture::Pinned>(R"(["a"])"), "invalid length 1, expected struct Pinned with 2 elements at line 1 column 5");
}

// A union buffered inside another may name its alternative by index; one read straight
// from text or from a value tree may not.
TEST(TaggedUnion, IndexTagsOnlyInsideBufferedContent)
{
    // The outermost tag must be a name; below it an index will do. In the second case
    // [1,[[0,"b"]]] is alternative 1, a branch, whose children list holds [0,"b"], a leaf with id
    // b. Bad nested indexes are reported at the end of the outer document, column 41 for the one
    // that is too large, since the children are read once the outer union is complete.
    const Case text_cases[] = {
        { "string tag nested", R"({"kind":"branch","children":[{"kind":"leaf","id":"a"}]})", R"({"kind":"branch","children":[{"kind":"leaf","id":"a"}]})" },
        { "index tag nested", R"({"kind":"branch","children":[{"kind":0,"id":"a"},[1,[[0,"b"]]]]})",
            R"({"kind":"branch","children":[{"kind":"leaf","id":"a"},{"kind":"branch","children":[{"kind":"leaf","id":"b"}]}]})" },
        { "index too large", R"({"kind":"branch","children":[{"kind":2}]})", "invalid value: integer `2`, expected variant index 0 <= i < 2 at line 1 column 41" },
        { "negative index", R"({"children":[{"kind":-1}],"kind":"branch"})", "invalid type: integer `-1`, expected variant identifier at line 1 column 42" },
        { "fractional index", R"({"kind":"branch","children":[[1.0]]})", "invalid type: floating point `1.0`, expected variant identifier at line 1 column 36" },
        { "index at the top", R"({"kind":0,"id":"a"})", "invalid type: integer `0`, expected variant identifier at line 1 column 9" },
        { "index at the top of an array", R"([0,"a"])", "invalid type: integer `0`, expected variant identifier at line 1 column 2" },
    };
    for (const auto& c : text_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<fixture::Tree>(c.text), c.result);
    }
    // The same split holds for a value tree: the number is accepted within the children of a named
    // branch and refused at the top.
    const Case value_cases[] = {
        { "index tag nested", R"({"kind":"branch","children":[{"kind":0,"id":"a"}]})", R"({"kind":"branch","children":[{"kind":"leaf","id":"a"}]})" },
        { "index at the top", R"({"kind":0,"id":"a"})", "invalid type: integer `0`, expected variant identifier" },
    };
    for (const auto& c : value_cases) {
        SCOPED_TRACE(c.name);
        auto value = hv::json::parse(c.text);
        ASSERT_TRUE(value);
        auto read = hv::json::from_value<fixture::Tree>(*value);
        EXPECT_EQ(read ? hv::json::to_text(*read) : read.error().display(), c.result);
    }
}

} // namespace

namespace {

// The buffered-content depth belongs to each read: a read started while another stands
// in buffered content follows the rules of a fresh read.
TEST(TaggedUnion, BufferedContentRulesStayWithTheirRead)
{
    // The tag comes last, so the null given for the probe is buffered first and then read through
    // json_read_value. The result records that the probe was inside buffered content while its own
    // read of a numeric tag was refused.
    EXPECT_EQ(round_trip<fixture::Box>(R"({"probe":null,"kind":"probed"})"),
        R"({"kind":"probed","probe":"inside; invalid type: integer `0`, expected variant identifier"})");
    // After a read the next one starts afresh.
    auto plain = hv::json::from_value<fixture::Tree>(*hv::json::parse(R"({"kind":0,"id":"a"})"));
    // Had the earlier read left its depth behind, this number would be taken for a leaf and the
    // test would stop here.
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().message, "invalid type: integer `0`, expected variant identifier");
}

// Unions nested in each other's buffered content keep the content rules at every depth,
// and the document's nesting limit bounds them: each branch takes two levels (its object
// and its children's array), so 63 branches around a leaf are the deepest text.
TEST(TaggedUnion, NestedBufferedContentStaysWithinTheNestingLimit)
{
    // Only the outermost branch uses a name, as a number is refused there. The loop starts at 1
    // because that branch is already written, while the closing loop runs from 0 to end them all.
    auto nested = [](int branches) {
        std::string text = R"({"kind":"branch","children":[)";
        for (int i = 1; i < branches; ++i)
            text += R"({"kind":1,"children":[)";
        // The leaf adds one object level to the two taken by each branch.
        text += R"({"kind":0,"id":"x"})";
        for (int i = 0; i < branches; ++i)
            text += "]}";
        return text;
    };
    // 63 branches take 126 levels and the leaf makes 127, exactly the limit.
    auto deepest = hv::json::from_text<fixture::Tree>(nested(63));
    ASSERT_TRUE(deepest);
    std::string written = hv::json::to_text(*deepest);
    // Tags read as numbers must come out as names, so no index may remain at any depth; the next
    // line looks for the innermost leaf by name.
    EXPECT_EQ(written.find(R"("kind":1)"), std::string::npos);
    EXPECT_NE(written.find(R"({"kind":"leaf","id":"x"})"), std::string::npos);
    // 64 branches and the leaf need 129 levels. One more branch adds two, so no text of this shape
    // lands on 128.
    auto too_deep = hv::json::from_text<fixture::Tree>(nested(64));
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(too_deep.error().message, "recursion limit exceeded");
}

} // namespace
