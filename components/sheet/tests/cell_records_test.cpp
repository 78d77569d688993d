/*
 * Pins the JSON bytes, the accepted input forms and the equality rules of cells, styles, borders
 * and clips. Most tests feed a text through round_trip and compare what comes back, which is
 * either the normalised JSON or the error message. Defaults are the recurring theme: a part equal
 * to its default may be left out when written, yet some members must still be present when read.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "hv/json/testing.hpp"
#include "hv/sheet/cell.hpp"
#include "hv/sheet/workbook.hpp"
#include "support.hpp"

namespace hv::sheet {
namespace {

using json::testing::Case;
using testing::expect_bytes;
using testing::round_trip;

// A parse failure is recorded but does not stop the test, since the fatal gtest assertions cannot
// be used in a function that returns a value. The empty Formula just lets the caller go on.
Formula formula(std::string_view text)
{
    auto parsed = parser::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : Formula {};
}

TEST(CellRecords, WrittenBytes)
{
    // The default style is left out of the cell's object, and the whole number 5 is written as
    // 5.0.
    CellData five { Input(Value::number(5)), Value::number(5), Style {} };
    expect_bytes(five, R"({"input":{"Value":{"t":"number","v":5.0}},"value":{"t":"number","v":5.0}})");

    expect_bytes(Style {}, R"({"format":"General","bold":false,"italic":false,"underline":false,"align":"General","fill":null,"color":null})");
    EXPECT_EQ(to_text(Style {}).size(), 109u);

    // A single edge is enough to bring in the borders member, and then the other three sides are
    // written as null. Without one, as in the default style above, the member is absent.
    Style bordered;
    bordered.format = "0.00";
    bordered.bold = true;
    bordered.align = Align::Right;
    bordered.fill = Color { 255, 255, 0 };
    bordered.borders.bottom = Edge { Line::Thin, Color { 0, 0, 0 } };
    expect_bytes(bordered,
        R"({"format":"0.00","bold":true,"italic":false,"underline":false,"align":"Right","fill":[255,255,0],"color":null,)"
        R"("borders":{"left":null,"right":null,"top":null,"bottom":{"line":"Thin","color":[0,0,0]}}})");

    // The leading = is dropped from the written formula. The style is written although it differs
    // from the default by case alone, because is_default compares the format text exactly.
    CellData sum { Input(formula("=SUM(A1:A3)*2")), Value::number(12), Style { .format = "general" } };
    expect_bytes(sum, R"({"input":{"Formula":"SUM(A1:A3)*2"},"value":{"t":"number","v":12.0},"style":{"format":"general",)"
                      R"("bold":false,"italic":false,"underline":false,"align":"General","fill":null,"color":null}})");
    EXPECT_FALSE(Style { .format = "general" }.is_default());
    EXPECT_TRUE(Style {}.is_default());
}

TEST(CellRecords, Reading)
{
    const std::string five = R"({"Value":{"t":"number","v":5}})";
    // An object may list its members in any order, and an unknown one is skipped. Style may be
    // absent but not null, and in the array form it may be left off the end. A style equal to the
    // default vanishes when written back. When both required members are missing, input is the one
    // reported. Formula text is parsed while reading, so a parser message such as the one for
    // SUM(1 becomes the JSON error.
    const Case cases[] = {
        { "no style", R"({"input":)" + five + R"(,"value":{"t":"empty"}})", R"({"input":{"Value":{"t":"number","v":5.0}},"value":{"t":"empty"}})" },
        { "style first, note skipped", R"({"style":{"format":"General"},"note":1,"value":{"t":"empty"},"input":)" + five + "}",
            R"({"input":{"Value":{"t":"number","v":5.0}},"value":{"t":"empty"}})" },
        { "formula with =", R"({"input":{"Formula":"=SUM(A1:A3)*2"},"value":["empty",null]})",
            R"({"input":{"Formula":"SUM(A1:A3)*2"},"value":{"t":"empty"}})" },
        { "array form", "[" + five + R"(,{"t":"empty"}])", R"({"input":{"Value":{"t":"number","v":5.0}},"value":{"t":"empty"}})" },
        { "missing input", R"({"value":{"t":"empty"}})", "missing field `input`" },
        { "missing both", "{}", "missing field `input`" },
        { "missing value", R"({"input":)" + five + "}", "missing field `value`" },
        { "style null", R"({"input":)" + five + R"(,"value":{"t":"empty"},"style":null})", "invalid type: null, expected struct Style" },
        { "duplicate", R"({"input":)" + five + R"(,"input":)" + five + R"(,"value":{"t":"empty"}})", "duplicate field `input`" },
        { "empty array", "[]", "invalid length 0, expected struct CellData with 3 elements" },
        { "input only", "[" + five + "]", "invalid length 1, expected struct CellData with 3 elements" },
        { "four elements", "[" + five + R"(,{"t":"empty"},{"format":"General"},1])", "invalid length 4, expected 3 elements in sequence" },
        { "empty formula", R"({"input":{"Formula":""},"value":{"t":"empty"}})", "the formula is empty" },
        { "lone =", R"({"input":{"Formula":"="},"value":{"t":"empty"}})", "the formula is empty" },
        { "bad formula", R"({"input":{"Formula":"SUM(1"},"value":{"t":"empty"}})", "missing ) after arguments to SUM" },
        { "formula not text", R"({"input":{"Formula":1},"value":{"t":"empty"}})", "invalid type: integer `1`, expected a string" },
        { "input bare tag", R"({"input":"Value","value":{"t":"empty"}})", "invalid type: unit variant, expected newtype variant" },
        { "input two keys", R"({"input":{"Value":{"t":"empty"},"Formula":"1"},"value":{"t":"empty"}})",
            "invalid value: map, expected map with a single key" },
        { "input unknown", R"({"input":{"value":{"t":"empty"}},"value":{"t":"empty"}})", "unknown variant `value`, expected `Value` or `Formula`" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<CellData>(c.text), c.result);
    }
}

TEST(CellRecords, StyleReading)
{
    // Only format is required. A short array fills the rest with defaults, so ["0%",true] sets the
    // format and bold and nothing else. Null is fine for fill, which is optional, but not for bold
    // or borders. Align can be given by name, by position from 0 to 4, or as an object with one
    // key, and it is written back by name.
    const Case cases[] = {
        { "format only", R"({"format":"General"})", to_text(Style {}) },
        { "no format", "{}", "missing field `format`" },
        { "bold null", R"({"format":"General","bold":null})", "invalid type: null, expected a boolean" },
        { "fill null", R"({"format":"General","fill":null})", to_text(Style {}) },
        { "borders null", R"({"format":"General","borders":null})", "invalid type: null, expected struct Borders" },
        { "empty array", "[]", "invalid length 0, expected struct Style with 8 elements" },
        { "short array", R"(["0%",true])", R"({"format":"0%","bold":true,"italic":false,"underline":false,"align":"General","fill":null,"color":null})" },
        { "colour too large", R"({"format":"General","fill":[256,0,0]})", "invalid value: integer `256`, expected u8" },
        { "colour too short", R"({"format":"General","fill":[0,0]})", "invalid length 2, expected an array of length 3" },
        { "align by position", R"({"format":"General","align":4})",
            R"({"format":"General","bold":false,"italic":false,"underline":false,"align":"CenterAcross","fill":null,"color":null})" },
        { "align as object", R"({"format":"General","align":{"Left":{}}})",
            R"({"format":"General","bold":false,"italic":false,"underline":false,"align":"Left","fill":null,"color":null})" },
        { "align past the end", R"({"format":"General","align":5})", "invalid value: integer `5`, expected variant index 0 <= i < 5" },
        { "align case", R"({"format":"General","align":"left"})",
            "unknown variant `left`, expected one of `General`, `Left`, `Center`, `Right`, `CenterAcross`" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Style>(c.text), c.result);
    }

    // An edge has no defaults: both line and color are needed, in the array form too. A line given
    // as an object may carry null as its content, but not a value such as 1.
    const Case edges[] = {
        { "thin", R"({"line":"Thin","color":[0,0,0]})", R"({"line":"Thin","color":[0,0,0]})" },
        { "position", R"({"line":0,"color":[1,2,3]})", R"({"line":"Thin","color":[1,2,3]})" },
        { "object with null", R"({"line":{"SlantDashDot":null},"color":[1,2,3]})", R"({"line":"SlantDashDot","color":[1,2,3]})" },
        { "lower case", R"({"line":"thin","color":[0,0,0]})",
            "unknown variant `thin`, expected one of `Thin`, `Medium`, `Thick`, `Double`, `Dotted`, `Dashed`, `Hair`, `MediumDashed`, "
            "`DashDot`, `MediumDashDot`, `DashDotDot`, `MediumDashDotDot`, `SlantDashDot`" },
        { "no line", R"({"color":[0,0,0]})", "missing field `line`" },
        { "no colour", R"({"line":"Thin"})", "missing field `color`" },
        { "short array", R"(["Thin"])", "invalid length 1, expected struct Edge with 2 elements" },
        { "unit with content", R"({"line":{"Thin":1},"color":[0,0,0]})", "invalid type: integer `1`, expected unit" },
    };
    for (const auto& c : edges) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Edge>(c.text), c.result);
    }
    // The array form of Borders needs all four sides, whereas the object form may leave out every
    // one, as the last case shows.
    EXPECT_EQ(round_trip<Borders>("[null,null]"), "invalid length 2, expected struct Borders with 4 elements");
    EXPECT_EQ(round_trip<Borders>(R"([null,null,null,{"line":"Hair","color":[0,0,0]}])"),
        R"({"left":null,"right":null,"top":null,"bottom":{"line":"Hair","color":[0,0,0]}})");
    EXPECT_EQ(round_trip<Borders>("{}"), R"({"left":null,"right":null,"top":null,"bottom":null})");
}

TEST(CellRecords, Equality)
{
    // The two cells differ only in the sign of zero in their value. A plain comparison of doubles
    // would call them equal, and would also call a NaN unequal to its own clone below, so equality
    // here has to be stricter than ==.
    CellData zero { Input(Value::number(0.0)), Value::number(0.0), Style {} };
    CellData negative_zero { Input(Value::number(0.0)), Value::number(-0.0), Style {} };
    EXPECT_NE(zero, negative_zero);
    CellData nan { Input(Value()), Value::number(std::nan("")), Style {} };
    EXPECT_EQ(nan, nan.clone());
    // Text that looks like a formula stays distinct from the formula, while formulas that differ
    // only in spaces, letter case or the leading = are equal.
    EXPECT_NE(Input(Value::text("=1")), Input(formula("=1")));
    EXPECT_EQ(Input(formula("=1+A1")), Input(formula("1 + a1")));

    // A constant that General shortens comes back as itself.
    CellData big { Input(formula("=1234567890123456+0.30000000000000004")), Value(), Style {} };
    // This check alone could miss digits lost in the first write, because the shortened text would
    // then survive its own round trip. Comparing the record read back with the original closes
    // that gap.
    EXPECT_EQ(round_trip<CellData>(to_text(big)), to_text(big));
    auto read = from_text<CellData>(to_text(big));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, big);
}

TEST(CellRecords, PairList)
{
    // The clipboard's cells: null for no content, else [input, style] with the style whole.
    Clip clip { Cell { 0, 0 }, 1, 2, { std::nullopt, std::pair { Input(Value::text("x")), Style {} } } };
    expect_bytes(clip, R"({"origin":{"row":0,"col":0},"rows":1,"cols":2,"cells":[null,[{"Value":{"t":"text","v":"x"}},)" + to_text(Style {}) + "]]}");
    // An entry is null or an array of exactly two. The style inside it follows the rules of Style
    // on its own, so an empty object fails for want of a format.
    const Case cases[] = {
        { "style without format", R"({"origin":[0,0],"rows":1,"cols":1,"cells":[[{"Value":{"t":"empty"}},{}]]})", "missing field `format`" },
        { "one element", R"({"origin":[0,0],"rows":1,"cols":1,"cells":[[{"Value":{"t":"empty"}}]]})", "invalid length 1, expected a tuple of size 2" },
        { "three elements", R"({"origin":[0,0],"rows":1,"cols":1,"cells":[[{"Value":{"t":"empty"}},{"format":"G"},1]]})",
            "invalid length 3, expected 2 elements in sequence" },
        { "not a pair", R"({"origin":[0,0],"rows":1,"cols":1,"cells":[5]})", "invalid type: integer `5`, expected a tuple of size 2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Clip>(c.text), c.result);
    }
}

} // namespace
} // namespace hv::sheet
