/*
 * Checks the exact JSON text the debugger records read from and write to. Most checks are tables
 * of input and expected output: each row is read, written back and compared as a string, so one
 * row settles both directions or the full error message with its position. The same records are
 * also taken through the value tree, where errors carry no position and keys come out sorted.
 * Later tests build records directly to cover labels, equality, containers and the fingerprint,
 * which must match a digest of the record's JSON text.
 */
#include "hv/script_host/records.hpp"

#include <gtest/gtest.h>

#include "hv/json/codec.hpp"
#include "hv/json/testing.hpp"

namespace hv::script_host::records {
namespace {

using json::testing::round_trip;
using json::testing::round_trip_value;

// Since `result` is compared as exact text, a row also fixes key order and which default values
// are left out when writing.
struct Case {
    // Shown through SCOPED_TRACE, so that a failure inside the loop names its row.
    const char* name;
    const char* text;
    const char* result; // written back, or the error as displayed
};

TEST(Stopped, ReadsInAnyOrderAndRefusesWhatIsNotAStop)
{
    // In array form the tag comes first and is not counted: `["breakpoint","a.py"]` has length 1
    // of the 2 fields required. Tag errors are placed at the tag, but field errors at the end of
    // the object: 2147483648, one past the largest i32, ends at column 36 and is reported at the
    // closing brace, column 37.
    static constexpr Case cases[] = {
        { "keys in any order, unknown ignored", R"({"line":7,"reason":"breakpoint","path":"a.py","extra":true})",
            R"({"reason":"breakpoint","path":"a.py","line":7})" },
        { "unit variant ignores fields", R"({"reason":"step","text":"x"})", R"({"reason":"step"})" },
        { "array form", R"(["exited",3])", R"({"reason":"exited","code":3})" },
        { "tags are case-sensitive", R"({"reason":"Breakpoint"})",
            "unknown variant `Breakpoint`, expected one of `entry`, `breakpoint`, `step`, `pause`, `exception`, `exited` at line 1 column 22" },
        { "missing field", R"({"reason":"breakpoint","path":"a.py"})", "missing field `line` at line 1 column 37" },
        { "missing reason", R"({"path":"a.py"})", "missing field `reason` at line 1 column 15" },
        { "repeated reason", R"({"reason":"step","reason":"step"})", "duplicate field `reason` at line 1 column 25" },
        { "empty array", "[]", "missing field `reason` at line 1 column 2" },
        { "short array", R"(["breakpoint","a.py"])",
            "invalid length 1, expected struct variant Stopped::Breakpoint with 2 elements at line 1 column 21" },
        { "scalar", "3", "invalid type: integer `3`, expected internally tagged enum Stopped at line 1 column 1" },
        { "code out of range", R"({"reason":"exited","code":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 37" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Stopped>(c.text), c.result);
    }
}

TEST(Stopped, ValueTreesTakeOnlyTextTags)
{
    // The integer tag is refused for its type before the fields matter, and the message has no
    // line or column because a value tree keeps no positions.
    EXPECT_EQ(round_trip_value<Stopped>(R"({"reason":1,"path":"a","line":2})"),
        "invalid type: integer `1`, expected variant identifier");
    EXPECT_EQ(round_trip_value<Stopped>(R"({"reason":"pause"})"), R"({"reason":"pause"})");
}

// Checks each label's wording, and that each kind of stop survives a trip through text, including
// the empty exception message and a negative exit code.
TEST(Stopped, LabelsNameTheStop)
{
    // An empty exception message still leaves the colon and the space after it in the label.
    static const struct {
        Stopped stopped;
        const char* label;
    } cases[] = {
        { { Stopped::Entry {} }, "Paused on entry" },
        { { Stopped::Breakpoint { "a.py", 3 } }, "Paused on breakpoint" },
        { { Stopped::Step {} }, "Paused on step" },
        { { Stopped::Pause {} }, "Paused" },
        { { Stopped::Exception { "" } }, "Paused on exception: " },
        { { Stopped::Exception { "ValueError: x" } }, "Paused on exception: ValueError: x" },
        { { Stopped::Exited { -1 } }, "Exited with code -1" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(label(c.stopped), c.label);
        auto back = json::from_text<Stopped>(json::to_text(c.stopped));
        // ASSERT ends the whole test here, because the next line dereferences the result.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.stopped);
    }
}

// Each record has its own table, since they differ in which fields may be absent and which
// defaults are written.
TEST(DebugRecords, TextFormsAndReading)
{
    // Only `stopped` is required; the other three fields default to empty and are still written.
    // An array may therefore stop after one element, but an empty one fails by its length, and
    // that message counts all 4 fields, optional ones included.
    static constexpr Case states[] = {
        { "stop alone", R"({"stopped":{"reason":"pause"}})", R"({"stopped":{"reason":"pause"},"frames":[],"scopes":[],"output":""})" },
        { "no stop", "{}", "missing field `stopped` at line 1 column 2" },
        { "frames without stop", R"({"frames":[]})", "missing field `stopped` at line 1 column 13" },
        { "array form", R"([{"reason":"entry"}])", R"({"stopped":{"reason":"entry"},"frames":[],"scopes":[],"output":""})" },
        { "empty array", "[]", "invalid length 0, expected struct State with 4 elements at line 1 column 2" },
        { "unknown key", R"({"stopped":{"reason":"step"},"x":[1]})", R"({"stopped":{"reason":"step"},"frames":[],"scopes":[],"output":""})" },
        { "repeated stop", R"({"stopped":{"reason":"step"},"stopped":{"reason":"step"}})", "duplicate field `stopped` at line 1 column 38" },
        { "scalar", "true", "invalid type: boolean `true`, expected struct State at line 1 column 4" },
    };
    for (auto& c : states) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<State>(c.text), c.result);
    }
    // Unlike State, a Frame leaves empty `scopes` out when writing. Four elements are enough in
    // array form, although the error for three speaks of 5, the full number of fields.
    static constexpr Case frames[] = {
        { "array without scopes", R"([1,"f","/a.js",3])", R"({"id":1,"name":"f","path":"/a.js","line":3})" },
        { "short array", R"([1,"f","/a.js"])", "invalid length 3, expected struct Frame with 5 elements at line 1 column 15" },
        { "empty scopes left out", R"({"id":1,"name":"main","path":"/home/user/app.py","line":4,"scopes":[]})",
            R"({"id":1,"name":"main","path":"/home/user/app.py","line":4})" },
    };
    for (auto& c : frames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Frame>(c.text), c.result);
    }
    // `kind` and `reference` are optional and vanish from the output at their defaults, the empty
    // string and 0.
    static constexpr Case variables[] = {
        { "name and value only", R"(["x","1"])", R"({"name":"x","value":"1"})" },
        { "missing value", R"({"name":"x"})", "missing field `value` at line 1 column 12" },
        { "all fields", R"({"name":"l","value":"[1]","kind":"list","reference":4})", R"({"name":"l","value":"[1]","kind":"list","reference":4})" },
    };
    for (auto& c : variables) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Variable>(c.text), c.result);
    }
    // `expensive` defaults to false but is written all the same. The range error for -1 is at
    // column 31, its last digit, so here the number is checked as it is read and not at the end of
    // the object as for Stopped.
    static constexpr Case scopes[] = {
        { "not expensive by default", R"({"name":"Locals","reference":1})", R"({"name":"Locals","reference":1,"expensive":false})" },
        { "negative reference", R"({"name":"Locals","reference":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 31" },
    };
    for (auto& c : scopes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Scope>(c.text), c.result);
    }
    // Neither flag has a default: leaving one out fails in object form as a missing field and in
    // array form as a short length.
    EXPECT_EQ(round_trip<ExceptionFilters>(R"({"uncaught":true})"), "missing field `raised` at line 1 column 17");
    EXPECT_EQ(round_trip<ExceptionFilters>(R"({"uncaught":true,"raised":false})"), R"({"uncaught":true,"raised":false})");
    EXPECT_EQ(round_trip<ExceptionFilters>("[true]"), "invalid length 1, expected struct ExceptionFilters with 2 elements at line 1 column 6");
}

// An array form longer than its record, read from text, fails with the invalid
// length the value tree gives, at the end of the array, whichever record it is.
TEST(DebugRecords, LongArraysFailWithTheirLengthFromTextAsFromValues)
{
    // Holds the two readers as function pointers, so that records of different types fit in one
    // table and one loop.
    struct LongCase {
        const char* name;
        std::string (*text)(const std::string&);
        std::string (*value)(const std::string&);
        const char* array;
        const char* error;
    };
    // The first surplus element varies in type, and Frame's is a nested object, which has to be
    // skipped whole and counted as one. The length reported is that of the entire array, not the
    // position of the first surplus element.
    static constexpr LongCase cases[] = {
        { "State", round_trip<State>, round_trip_value<State>, R"([{"reason":"entry"},[],[],"",1])", "invalid length 5, expected fewer elements in array" },
        { "Frame", round_trip<Frame>, round_trip_value<Frame>, R"([1,"f","/a.js",3,[],{"x":[]}])", "invalid length 6, expected fewer elements in array" },
        { "Scope", round_trip<Scope>, round_trip_value<Scope>, R"(["Locals",1,false,null])", "invalid length 4, expected fewer elements in array" },
        { "Variable", round_trip<Variable>, round_trip_value<Variable>, R"(["x","1","",0,9])", "invalid length 5, expected fewer elements in array" },
        { "ExceptionFilters", round_trip<ExceptionFilters>, round_trip_value<ExceptionFilters>, "[true,false,true]",
            "invalid length 3, expected fewer elements in array" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value(c.array), c.error);
        // The arrays are on one line, so the closing bracket's column equals the text's length: 17
        // for `[true,false,true]`.
        EXPECT_EQ(c.text(c.array), std::string(c.error) + " at line 1 column " + std::to_string(std::string_view(c.array).size()));
    }
    // The elements past the fields must still be well-formed.
    EXPECT_EQ(round_trip<ExceptionFilters>("[true,false,}"), "expected value at line 1 column 13");
}

TEST(DebugRecords, BreakpointsAndValueForms)
{
    // Without a condition the key is left out rather than written as null.
    SourceBreakpoint plain { "/home/user/app.py", 7, std::nullopt, true };
    EXPECT_EQ(json::to_text(plain), R"({"path":"/home/user/app.py","line":7,"enabled":true})");
    SourceBreakpoint conditional { "/home/user/app.py", 7, "x > 2", true };
    // Going through a value tree sorts the keys, so `condition` comes first here, while direct
    // writing keeps the record's own field order.
    EXPECT_EQ(json::to_text(json::to_value(conditional)), R"({"condition":"x > 2","enabled":true,"line":7,"path":"/home/user/app.py"})");
    EXPECT_EQ(json::to_text(json::to_value(Scope { "Locals", 1, false })), R"({"expensive":false,"name":"Locals","reference":1})");
    // Quotes, backslashes and the control byte 0x01 are escaped, whereas 0x7f and the UTF-8 bytes
    // of the accented letter pass through as they are.
    EXPECT_EQ(json::to_text(Variable { "s", "\"a\\\x01\x7f\xc3\xa9", "", 0 }), "{\"name\":\"s\",\"value\":\"\\\"a\\\\\\u0001\x7f\xc3\xa9\"}");
}

TEST(DebugRecords, Containers)
{
    // 9 and 10 tell numeric key order from text order, in which "10" would come before "9".
    // Reference 9 also shows that an empty list keeps its entry.
    VariablesByReference by_reference { { 9, {} }, { 10, { Variable { "x", "1", "int", 0 } } } };
    std::string text = json::to_text(by_reference);
    EXPECT_EQ(text, R"({"9":[],"10":[{"name":"x","value":"1","kind":"int"}]})");
    EXPECT_EQ(json::from_text<VariablesByReference>(text), by_reference);
    // Keys are strings in JSON but numbers in the map, so a key that is no number fails the read
    // even though its list is valid.
    EXPECT_EQ(json::from_text<VariablesByReference>(R"({"x":[]})").has_value(), false);
    // `message` is the bare text; the line and column seen in the tables above are not part of it.
    EXPECT_EQ(json::from_text<VariablesByReference>("[]").error().message, "invalid type: sequence, expected a map");

    auto none = json::from_text<std::optional<State>>("null");
    // The outer result says that reading succeeded, the inner optional that the value was null;
    // both need checking to tell null from an error.
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
    EXPECT_EQ(json::from_text<VariableLists>("[[],[{\"name\":\"a\",\"value\":\"b\"}]]")->at(1).at(0).value, "b");
    EXPECT_EQ(json::from_text<std::vector<Frame>>("{}").error().message, "invalid type: map, expected a sequence");
}

TEST(DebugRecords, EveryRecordReadsBackAndFingerprintsItsText)
{
    // Fills every list, with both values of `expensive` and a newline in the output, so that
    // nothing is dropped as a default and escaping takes part in the round trip.
    State state { { Stopped::Breakpoint { "/app.py", 12 } },
        { Frame { 1, "main", "/app.py", 12, { Scope { "Locals", 1, false }, Scope { "Globals", 2, true } } } },
        { Scope { "Locals", 1, false }, Scope { "Globals", 2, true } }, "hello\n" };
    auto back = json::from_text<State>(json::to_text(state));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, state);
    EXPECT_EQ(json::from_value<State>(json::to_value(state)), state);

    std::string text = json::to_text(state);
    // Digests the text once in one piece and once cut after 5 bytes, to show that the result
    // depends on the bytes and not on how they are divided among writes.
    Digest whole;
    whole.write_all(std::string_view(text));
    Digest split;
    split.write_all(std::string_view(text).substr(0, 5));
    split.write_all(std::string_view(text).substr(5));
    Digest record;
    write_fingerprint(record, state);
    EXPECT_EQ(record.finish(), whole.finish());
    // This is the second finish on `record`, so finish must leave the digest able to give the same
    // answer again.
    EXPECT_EQ(record.finish(), split.finish());
}

} // namespace
} // namespace hv::script_host::records
