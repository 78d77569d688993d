/*
 * Pins down how a sheet value turns into text, booleans and JSON, and how two values compare.
 * Larger checks are tables run in a loop, with a trace that names the failing row; the tests share
 * no state and can run in any order. Three notions of sameness are kept apart: formula comparison,
 * sorting order and equality by bits, which disagree on empty values, NaN or signed zero.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "hv/json/testing.hpp"
#include "hv/sheet/value.hpp"
#include "support.hpp"

namespace hv::sheet {
namespace {

using testing::round_trip;

TEST(Value, GeneralFormat)
{
    struct Case {
        double x;
        const char* text;
    };
    // The rows sit at the edges of the format. 0.1 + 0.2 is stored as 0.30000000000000004 and
    // shows as 0.3, since 15 significant digits are kept. The case of the exponent letter counts:
    // 999999999999999.9 lies below 1e15 and rounds up to "1e+15", while 1e15 itself gives "1E+15".
    // On the small side, 1e-9 has a lower-case letter and 1e-10 an upper-case one.
    const Case cases[] = {
        { 0.0, "0" },
        { -0.0, "0" },
        { 0.1 + 0.2, "0.3" },
        { 1.0 / 3, "0.333333333333333" },
        { 123456789012345, "123456789012345" },
        { 999999999999999.9, "1e+15" },
        { 1e15, "1E+15" },
        { 1234567890123456, "1.23457E+15" },
        { 0.00001, "0.00001" },
        { 0.000001, "1e-06" },
        { 1e-9, "1e-09" },
        { 1e-10, "1E-10" },
        { -1.5, "-1.5" },
        { 100, "100" },
        { std::numeric_limits<double>::infinity(), "Inf" },
        { std::nan(""), "NaN" },
    };
    for (const auto& c : cases) {
        // The expected text doubles as the row's name, so the 0.0 and -0.0 rows carry the same
        // trace.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(value::general(c.x), c.text);
    }
}

TEST(Value, ToBoolAndText)
{
    EXPECT_EQ(Value::text("true").to_bool(), true);
    EXPECT_EQ(Value::text("False").to_bool(), false);
    // Letter case is ignored but spaces are not trimmed, so a leading blank makes the word a Value
    // error.
    EXPECT_EQ(Value::text(" TRUE").to_bool(), std::unexpected(ErrorKind::Value));
    // Empty text is an error here, unlike the empty value below, which is false.
    EXPECT_EQ(Value::text("").to_bool(), std::unexpected(ErrorKind::Value));
    EXPECT_EQ(Value::number(0).to_bool(), false);
    EXPECT_EQ(Value::number(-0.5).to_bool(), true);
    // NaN counts as true, as does any number that differs from zero.
    EXPECT_EQ(Value::number(std::nan("")).to_bool(), true);
    EXPECT_EQ(Value().to_bool(), false);
    // An error value passes its own kind through instead of becoming a Value error.
    EXPECT_EQ(Value::error(ErrorKind::NA).to_bool(), std::unexpected(ErrorKind::NA));

    EXPECT_EQ(Value::boolean(true).to_text(), "TRUE");
    EXPECT_EQ(Value::number(1e15).to_text(), "1E+15");
    EXPECT_EQ(Value().to_text(), "");
    EXPECT_EQ(Value::error(ErrorKind::Div0).to_text(), std::unexpected(ErrorKind::Div0));
}

TEST(Value, ErrorLiterals)
{
    EXPECT_EQ(parse_error_kind("#n/a"), ErrorKind::NA);
    EXPECT_EQ(parse_error_kind("#div/0!"), ErrorKind::Div0);
    // Circular has a literal for output, checked below, but that literal is not accepted as input.
    EXPECT_EQ(parse_error_kind("#CIRCULAR!"), std::nullopt);
    EXPECT_EQ(parse_error_kind(" #N/A"), std::nullopt);
    EXPECT_EQ(parse_error_kind("#N/A "), std::nullopt);
    EXPECT_EQ(parse_error_kind(""), std::nullopt);
    EXPECT_EQ(error_literal(ErrorKind::Circular), "#CIRCULAR!");
    EXPECT_EQ(error_literal(ErrorKind::Name), "#NAME?");
}

TEST(Value, FormulaCompare)
{
    using O = std::weak_ordering;
    struct Case {
        const char* name;
        Value a;
        Value b;
        std::expected<O, ErrorKind> result;
    };
    // An empty value takes the blank form of the other side: "", 0 or FALSE. Otherwise the type
    // decides before the content, with numbers below text and text below booleans, so 1 < "1" and
    // "Z" < TRUE. A weak ordering has no unordered result, so NaN against 1 comes out equivalent.
    // With errors on both sides the left one is returned. The accented and Greek rows need case
    // folding beyond ASCII.
    const Case cases[] = {
        { "empty = empty text", Value(), Value::text(""), O::equivalent },
        { "empty = 0", Value(), Value::number(0), O::equivalent },
        { "empty = FALSE", Value(), Value::boolean(false), O::equivalent },
        { "empty < TRUE", Value(), Value::boolean(true), O::less },
        { "empty < 1", Value(), Value::number(1), O::less },
        { "empty = empty", Value(), Value(), O::equivalent },
        { "1 < text 1", Value::number(1), Value::text("1"), O::less },
        { "abc = ABC", Value::text("abc"), Value::text("ABC"), O::equivalent },
        { "Z < TRUE", Value::text("Z"), Value::boolean(true), O::less },
        { "NaN equals", Value::number(std::nan("")), Value::number(1), O::equivalent },
        { "left error wins", Value::error(ErrorKind::Ref), Value::error(ErrorKind::NA), std::unexpected(ErrorKind::Ref) },
        { "right error", Value::number(1), Value::error(ErrorKind::NA), std::unexpected(ErrorKind::NA) },
        { "full lower case", Value::text("ÉCOLE"), Value::text("école"), O::equivalent },
        { "Greek final sigma", Value::text("ΣΑ"), Value::text("σα"), O::equivalent },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(value::formula_compare(c.a, c.b), c.result);
    }
}

TEST(Value, SortingOrder)
{
    std::vector<Value> values = { Value::boolean(true), Value(), Value::text("b"), Value::number(2),
        Value::error(ErrorKind::NA), Value::text("A"), Value::number(1) };
    // stable_sort needs a strict weak ordering, which the test for "less" supplies; value::compare
    // answers for errors as well, where formula_compare would return a failure.
    std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return value::compare(a, b) < 0; });
    // Numbers, text, booleans, errors, then empty: an empty value sorts last here, though a
    // formula treats it as equal to 0.
    const std::vector<Value> sorted = { Value::number(1), Value::number(2), Value::text("A"), Value::text("b"),
        Value::boolean(true), Value::error(ErrorKind::NA), Value() };
    EXPECT_EQ(values, sorted);
    EXPECT_EQ(value::text_cmp("ab", "abc"), std::weak_ordering::less);
    EXPECT_EQ(value::text_cmp("İ", "i̇"), std::weak_ordering::equivalent);
}

TEST(Value, EqualityByBits)
{
    // The sign bit separates the two zeros, although == on doubles calls them equal.
    EXPECT_NE(Value::number(0.0), Value::number(-0.0));
    // Two NaNs with the same bits are equal, which lets values holding NaN be compared in tests
    // and containers.
    EXPECT_EQ(Value::number(std::nan("")), Value::number(std::nan("")));
    EXPECT_NE(Value::text("1"), Value::number(1));
    EXPECT_EQ(Value::from_elem(Value::text("x"), 3), std::vector<Value>(3, Value::text("x")));
}

TEST(Value, JsonForm)
{
    // The result column holds either the rewritten text or the reader's message, as round_trip
    // returns both as a string. Accepted input may order its keys freely, carry unknown keys or be
    // a two-element array; output has one form, with t first. Whole numbers gain ".0", so 3
    // becomes 3.0, and 1e15 is written out in full while 1e16 takes an exponent.
    const json::testing::Case cases[] = {
        { "number", R"({"t":"number","v":3})", R"({"t":"number","v":3.0})" },
        { "v before t", R"({"v":3,"t":"number"})", R"({"t":"number","v":3.0})" },
        { "1e15 plain", R"({"t":"number","v":1e15})", R"({"t":"number","v":1000000000000000.0})" },
        { "1e16 signed", R"({"t":"number","v":1e16})", R"({"t":"number","v":1e+16})" },
        { "small", R"({"t":"number","v":0.0000015})", R"({"t":"number","v":1.5e-6})" },
        { "0.00001 plain", R"({"t":"number","v":0.00001})", R"({"t":"number","v":0.00001})" },
        { "negative zero", R"({"t":"number","v":-0.0})", R"({"t":"number","v":-0.0})" },
        { "empty", R"({"t":"empty"})", R"({"t":"empty"})" },
        { "empty with null", R"({"t":"empty","v":null})", R"({"t":"empty"})" },
        { "array", R"(["text","x"])", R"({"t":"text","v":"x"})" },
        { "other keys skipped", R"({"x":1,"t":"bool","v":true})", R"({"t":"bool","v":true})" },
        { "error", R"({"t":"error","v":"Div0"})", R"({"t":"error","v":"Div0"})" },
        { "missing v", R"({"t":"number"})", "missing field `v`" },
        { "missing t", R"({"v":1})", "missing field `t`" },
        { "duplicate t", R"({"t":"number","t":"text","v":1})", "duplicate field `t`" },
        { "error name case", R"({"t":"error","v":"div0"})",
            "unknown variant `div0`, expected one of `Null`, `Div0`, `Value`, `Ref`, `Name`, `Num`, `NA`, `Circular`" },
        { "unknown kind", R"({"t":"date","v":1})", "unknown variant `date`, expected one of `empty`, `number`, `text`, `bool`, `error`" },
        { "wrong payload", R"({"t":"text","v":1})", "invalid type: integer `1`, expected a string" },
        { "short array", R"(["empty"])", "invalid length 1, expected adjacently tagged enum Value" },
        { "not a value", "5", "invalid type: integer `5`, expected adjacently tagged enum Value" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Value>(c.text), c.result);
    }
    // JSON has no number for infinity, so null is written; only the writing direction is checked.
    EXPECT_EQ(to_text(Value::number(std::numeric_limits<double>::infinity())), R"({"t":"number","v":null})");

    // Written as text and into a Digest, the same bytes.
    testing::expect_bytes(Value::number(3), R"({"t":"number","v":3.0})");
    testing::expect_bytes(Value::number(1e15), R"({"t":"number","v":1000000000000000.0})");
    testing::expect_bytes(Value::number(1e16), R"({"t":"number","v":1e+16})");
    // The JSON exponent has no padding, 1.5e-6, unlike the general format's "1e-06".
    testing::expect_bytes(Value::number(0.0000015), R"({"t":"number","v":1.5e-6})");
    testing::expect_bytes(Value::number(-2.5e-300), R"({"t":"number","v":-2.5e-300})");
    testing::expect_bytes(Value(), R"({"t":"empty"})");
    // The value holds a real quote and a real line feed; in the raw string each is a backslash
    // followed by a character.
    testing::expect_bytes(Value::text("a\"\n"), R"({"t":"text","v":"a\"\n"})");
    testing::expect_bytes(Value::boolean(false), R"({"t":"bool","v":false})");
    testing::expect_bytes(Value::error(ErrorKind::Circular), R"({"t":"error","v":"Circular"})");
}

} // namespace
} // namespace hv::sheet
