#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hv/json/record.hpp"

namespace fixture {

enum class Colour { Red, Green, Blue };
HV_JSON_DECLARE_ENUM(Colour);

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
HV_JSON_DECLARE(Point);

struct Shape {
    std::string id;
    std::optional<std::string> label;
    std::vector<Point> points;
    Colour colour = Colour::Green;
    std::optional<std::uint16_t> weight;
    std::vector<std::string> tags;
    hv::json::Value extra;
};
HV_JSON_DECLARE(Shape);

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

HV_JSON_ENUM(Colour, { Colour::Red, "red" }, { Colour::Green, "green" }, { Colour::Blue, "blue" })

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

template <typename T>
std::string round_trip(const std::string& text)
{
    auto read = hv::json::from_text<T>(text);
    return read ? hv::json::to_text(*read) : read.error().display();
}

struct Case {
    const char* name;
    std::string text;
    std::string result; // the text written back, or the error displayed
};

TEST(Record, ReadsAndWritesShapes)
{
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
    EXPECT_TRUE(hv::json::from_text<Shape>(R"({"id":"a","skip":)" + nest(126) + "}"));
    auto deep = hv::json::from_text<Shape>(R"({"id":"a","skip":)" + nest(127) + "}");
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "recursion limit exceeded");
}

TEST(Record, ValueFormIsSortedAndReadsBack)
{
    Shape shape { .id = "s", .label = std::nullopt, .points = { { 1, 2 } }, .colour = Colour::Blue, .weight = 3 };
    auto value = hv::json::to_value(shape);
    EXPECT_EQ(hv::json::to_text(value), R"({"colour":"blue","extra":null,"id":"s","label":null,"points":[{"x":1,"y":2}],"weight":3})");
    auto back = hv::json::from_value<Shape>(value);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, shape);
    back->points[0].y = 5;
    EXPECT_FALSE(*back == shape);
}

TEST(Record, ValueReadingMessagesHaveNoPosition)
{
    const Case cases[] = {
        { "missing", R"({"label":"x"})", "missing field `id`" },
        { "short array", R"(["a"])", R"({"id":"a","label":null,"points":[],"colour":"green","extra":null})" },
        { "long array", R"(["a",null,[],"red",null,[],null,1])", "invalid length 8, expected 7 elements in sequence" },
        { "wrong type", "[1]", "invalid type: integer `1`, expected a string" },
        { "whole", "true", "invalid type: boolean `true`, expected struct Shape" },
        { "enum", R"({"id":"a","colour":{"red":null,"blue":null}})", "invalid value: map, expected map with a single key" },
        { "enum number", R"({"id":"a","colour":3})", "invalid type: integer `3`, expected string or map" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = hv::json::parse(c.text);
        ASSERT_TRUE(value);
        auto read = hv::json::from_value<Shape>(*value);
        EXPECT_EQ(read ? hv::json::to_text(*read) : read.error().display(), c.result);
    }
}

TEST(TaggedUnion, ReadsWritesAndReportsLikeTheBufferedForm)
{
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
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(note)), R"({"data":1,"kind":"note"})");
    auto back = hv::json::from_value<Event>(hv::json::to_value(note));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, note);
    EXPECT_FALSE(note == moved);
    EXPECT_FALSE(note == (Event { Event::Note { hv::json::Value(1.0) } }));
}

} // namespace
