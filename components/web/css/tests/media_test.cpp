/*
 * Exercises CSS media queries and supports conditions from source text to result. Media text is
 * parsed into a query list, which is then printed back, matched against a hand-built environment,
 * or opened up to check its model. Supports text first becomes component values, then a condition
 * that is evaluated through a callback standing in for the property lookup. The two halves treat
 * unknown input differently: negating an unknown media feature still gives false, while negating
 * an unknown supports test gives true.
 */
#include "hv/web/css/media.hpp"

#include <string>

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"
#include "hv/web/css/supports.hpp"

namespace {

using namespace hv::web::css;

// Only the size is set here, so the other features keep the MediaEnvironment defaults, and the
// evaluation table depends on those too. The default 1024 by 768 is landscape and exactly 4/3,
// since 1024 * 3 = 768 * 4.
MediaEnvironment screen(std::int32_t width = 1024, std::int32_t height = 768)
{
    MediaEnvironment e;
    e.width = width;
    e.height = height;
    return e;
}

// Differs from screen() in the print flag alone, so a row whose two expected results differ does
// so because of the media type.
MediaEnvironment print()
{
    MediaEnvironment e = screen();
    e.print = true;
    return e;
}

TEST(Media, NormalizedText)
{
    struct Case {
        const char* text;
        const char* normalized;
    };
    // For lengths, inclusive ranges become min- or max- forms, while strict ones keep their
    // operator with the feature moved to the left: 100px > width prints as width < 100px. Units
    // fold to px, so 40em gives 640px at 16px per em and 12pt gives 16px. A bracketed but unknown
    // feature keeps its text, whereas a query that breaks the grammar becomes "not all" as a
    // whole.
    const Case cases[] = {
        { "", "" },
        { "   ", "" },
        { "screen, , print", "screen, not all, print" },
        { ",", "not all, not all" },
        { "SCREEN", "screen" },
        { "only screen", "only screen" },
        { "not tv", "not tv" },
        { "all", "all" },
        { "not all", "not all" },
        { "only all and (color)", "only all and (color)" },
        { "all and (color)", "(color)" },
        { "(width >= 600px)", "(min-width: 600px)" },
        { "(600px <= width)", "(min-width: 600px)" },
        { "(min-width: 40em)", "(min-width: 640px)" },
        { "(max-width: 1in)", "(max-width: 96px)" },
        { "(min-width: 1.5px)", "(min-width: 1.5px)" },
        { "(min-width: 10PX)", "(min-width: 10px)" },
        { "(width: 2.54cm)", "(width: 96px)" },
        { "(width: 12pt)", "(width: 16px)" },
        { "(width < 100px)", "(width < 100px)" },
        { "(100px > width)", "(width < 100px)" },
        { "(width = 100px)", "(width: 100px)" },
        { "(resolution: 96dpi)", "(resolution: 1dppx)" },
        { "(min-resolution: 2x)", "(min-resolution: 2dppx)" },
        { "(aspect-ratio: 16/9)", "(aspect-ratio: 16 / 9)" },
        { "(aspect-ratio = 16/9)", "(aspect-ratio = 16/9)" },
        { "(aspect-ratio > 16/9)", "(aspect-ratio > 16 / 9)" },
        { "(16/9 < aspect-ratio)", "(aspect-ratio > 16 / 9)" },
        { "(400px <= width <= 700px)", "(min-width: 400px) and (max-width: 700px)" },
        { "(400px < width < 700px)", "(width > 400px) and (width < 700px)" },
        { "(400px < width > 700px)", "(400px < width > 700px)" },
        { "(foo)", "(foo)" },
        { "(foo bar)", "(foo bar)" },
        { "()", "()" },
        { "foo(x)", "(foo(x))" },
        { "(min-width: 100px) or (color)", "(min-width: 100px) or (color)" },
        { "not (color)", "not (color)" },
        { "((color) and (hover))", "(color) and (hover)" },
        { "not ((color) or (hover))", "not ((color) or (hover))" },
        { "screen and (min-width: 100px) or (color)", "not all" },
        { "(a: 1) and (b: 2) or (c: 3)", "not all" },
        { "not (color) and (hover)", "not all" },
        { "only", "not all" },
        { "and", "not all" },
        { "layer", "not all" },
        { "or", "not all" },
        { "not", "not all" },
        { "screen print", "not all" },
        { "1px", "not all" },
        { "(min-width: 0)", "(min-width: 0)" },
        { "(monochrome: 2)", "(monochrome: 2)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MediaQueryList list = MediaQueryList::parse(c.text);
        EXPECT_EQ(list.to_string(), c.normalized);
        EXPECT_EQ(MediaQueryList::parse(list.to_string()).to_string(), list.to_string()); // a fixed point
    }
    // The blank entry between the commas counts as a query of its own, so the result is three and
    // not two.
    EXPECT_EQ(MediaQueryList::parse("screen, , print").queries.size(), 3u);
}

TEST(Media, Evaluation)
{
    struct Case {
        const char* text;
        bool on_screen;
        bool on_print;
    };
    // Unknown features follow three-valued logic, and an unknown final result counts as no match.
    // (color) and (foo) is unknown, so its negation is false too; (grid) and (foo) is already
    // false because of grid, so its negation is true. In the same way "not screen and (foo: 1)"
    // matches on print, where the type alone settles the answer. A bare 0 is not accepted as a
    // width, but 0px is.
    const Case cases[] = {
        { "", true, true },
        { "screen, , print", true, true },
        { ",", false, false },
        { "SCREEN", true, false },
        { "tv", false, false },
        { "not tv", true, true },
        { "only screen", true, false },
        { "not all", false, false },
        { "not screen", false, true },
        { "not screen and (color)", false, true },
        { "not screen and (foo: 1)", false, true },
        { "not print and (foo: 1)", true, false },
        { "(foo)", false, false },
        { "not (foo)", false, false },
        { "(width)", true, true },
        { "(grid)", false, false },
        { "(monochrome)", false, false },
        { "(color)", true, true },
        { "(min-color: 8)", true, true },
        { "(color: 9)", false, false },
        { "(min-width: 0)", false, false },
        { "(min-width: 0px)", true, true },
        { "(min-width: 1024px)", true, true },
        { "(min-width: 1025px)", false, false },
        { "(width = 1024px)", true, true },
        { "(400px <= width <= 1100px)", true, true },
        { "(aspect-ratio > 16/9)", false, false },
        { "(aspect-ratio: 4/3)", true, true },
        { "(aspect-ratio: 16/0)", false, false },
        { "(min-aspect-ratio: 0/1)", true, true },
        { "(orientation: landscape)", true, true },
        { "(orientation: square)", false, false },
        { "(hover: hover) and (pointer: fine)", true, true },
        { "(pointer: coarse) or (prefers-color-scheme: light)", true, true },
        { "(prefers-reduced-motion: no-preference)", true, true },
        { "(display-mode: browser)", true, true },
        { "(min-resolution: 96dpi)", true, true },
        { "(min-resolution: 2x)", false, false },
        { "(color) or (foo)", true, true },
        { "(color) and (foo)", false, false },
        { "(grid) and (foo)", false, false },
        { "not ((grid) and (foo))", true, true },
        { "not ((color) and (foo))", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MediaQueryList list = MediaQueryList::parse(c.text);
        EXPECT_EQ(list.matches(screen()), c.on_screen);
        EXPECT_EQ(list.matches(print()), c.on_print);
    }
}

// Equal sides count as portrait, and one extra pixel of width, 501 by 500, is enough to leave it.
TEST(Media, SquareViewportIsPortrait)
{
    MediaQueryList portrait = MediaQueryList::parse("(orientation: portrait)");
    EXPECT_TRUE(portrait.matches(screen(500, 500)));
    EXPECT_FALSE(portrait.matches(screen(501, 500)));
    EXPECT_FALSE(MediaQueryList::parse("(orientation: landscape)").matches(screen(500, 500)));
}

TEST(Media, ModelOfARange)
{
    // A two-sided range has no node of its own: it becomes an And of two comparisons. The left
    // half, 400px <= width, is turned round to width >= 400px, hence Ge below.
    MediaQueryList list = MediaQueryList::parse("(400px <= width <= 700px)");
    ASSERT_EQ(list.queries.size(), 1u);
    const MediaCondition& c = *list.queries[0].condition;
    ASSERT_EQ(c.kind, MediaCondition::Kind::And);
    ASSERT_EQ(c.children.size(), 2u);
    const auto& low = std::get<MediaFeature::Compare>(c.children[0].feature.value);
    EXPECT_EQ(low.name, "width");
    EXPECT_EQ(low.op, CompareOp::Ge);
    // Lengths are stored as whole millionths of a pixel, so 400px is 400 * 1000000.
    EXPECT_EQ(std::get<FeatureValue::Length>(low.value.value).micro_px, 400000000);
    // Compares the parsed models, not their text, so the unit that was written must leave no trace
    // after conversion.
    EXPECT_EQ(MediaQueryList::parse("(resolution: 96dpi)"), MediaQueryList::parse("(resolution: 1dppx)"));
}

TEST(Media, UnitsSaturate)
{
    // About 1e14 inches times 96 px times 1000000 is near 9.6e21, far above the 64-bit signed
    // maximum of about 9.2e18. The result must stop at that maximum and not wrap round.
    MediaQueryList list = MediaQueryList::parse("(min-width: 99999999999999in)");
    const auto& c = std::get<MediaFeature::Compare>(list.queries[0].condition->feature.value);
    EXPECT_EQ(std::get<FeatureValue::Length>(c.value.value).micro_px, 9223372036854775807);
}

// Text that fails to parse is recorded as a test failure, so an EXPECT_FALSE on this helper cannot
// pass merely because the grammar rejected the input. Use parses() for text that should be
// rejected.
bool holds(std::string_view text, std::string_view supported_property = "display")
{
    std::vector<ComponentValue> values = parse_component_value_list(text);
    auto condition = parse_supports_condition(values);
    EXPECT_TRUE(condition.has_value()) << text;
    // The name is compared exactly, so "(DISPLAY: grid)" passes only if parsing has already
    // lowercased it. The empty check is what makes "(color:)" false even when color is the
    // supported property.
    SupportsTest test = [&](const std::string& name, std::span<const ComponentValue> value) {
        return name == supported_property && !value.empty();
    };
    // EXPECT_TRUE does not stop the function, so the condition must be tested again before it is
    // used.
    return condition && condition->evaluate(test);
}

bool parses(std::string_view text)
{
    std::vector<ComponentValue> values = parse_component_value_list(text);
    return parse_supports_condition(values).has_value();
}

TEST(Supports, Conditions)
{
    EXPECT_TRUE(holds("(display: grid)"));
    EXPECT_TRUE(holds("(DISPLAY: grid)"));
    EXPECT_FALSE(holds("(color:)", "color"));
    EXPECT_TRUE(holds("not (foo)"));
    EXPECT_TRUE(holds("(foo) or (display: block)"));
    EXPECT_FALSE(holds("(foo) or (gap: 1px)"));
    EXPECT_TRUE(holds("(display: grid) and (not (gap: 1px))"));
    EXPECT_TRUE(holds("selector(a > b)"));
    EXPECT_FALSE(holds("selector(p::first-line)"));
    EXPECT_FALSE(holds("selector(p::first-letter)"));
    EXPECT_TRUE(holds("selector(p::before)"));
    EXPECT_FALSE(holds("selector(:unknown-pseudo)"));
    EXPECT_FALSE(holds("font-tech(color-COLRv1)"));
    EXPECT_TRUE(holds("((a: 1) and (b: 2)) or (display: x)"));
    EXPECT_FALSE(holds("()"));
    // A colon after "not" makes this a declaration of a property with that name, not a negation.
    EXPECT_TRUE(holds("(not: 1)", "not"));

    // These fail in the grammar itself, unlike "()" above, which parses and evaluates to false.
    // Mixing "and" with "or" needs inner brackets, as in the accepted "((a: 1) and (b: 2)) or
    // (display: x)".
    EXPECT_FALSE(parses("(a: 1) and (b: 2) or (c: 3)"));
    EXPECT_FALSE(parses("not (a: 1) and (b: 2)"));
    EXPECT_FALSE(parses("[display: grid]"));
    EXPECT_FALSE(parses(""));
    EXPECT_FALSE(parses("display: grid"));
    EXPECT_FALSE(parses("(a: 1) (b: 2)"));
    EXPECT_FALSE(parses("not not (display: x)"));
}

TEST(Supports, Model)
{
    std::vector<ComponentValue> values = parse_component_value_list(" (--My-Var: 1 ) ");
    auto condition = parse_supports_condition(values);
    ASSERT_TRUE(condition);
    EXPECT_EQ(condition->kind, SupportsCondition::Kind::Declaration);
    // Custom property names keep their case, in contrast to DISPLAY, which is matched as display.
    EXPECT_EQ(condition->name, "--My-Var");
    EXPECT_EQ(component_values_to_string(condition->value), "1");

    values = parse_component_value_list("selector(a  >b)"); // a whitespace run is one token
    condition = parse_supports_condition(values);
    ASSERT_TRUE(condition);
    EXPECT_EQ(condition->kind, SupportsCondition::Kind::Selector);
    EXPECT_EQ(condition->text, "a >b");
    // Already set after parsing, with no callback involved, which is why holds() can accept
    // selectors although its callback knows a single property.
    EXPECT_TRUE(condition->supported);

    // Blank brackets still parse, as a General condition holding the inner text, where the two
    // spaces have become one.
    values = parse_component_value_list("(  )");
    condition = parse_supports_condition(values);
    ASSERT_TRUE(condition);
    EXPECT_EQ(condition->kind, SupportsCondition::Kind::General);
    EXPECT_EQ(condition->text, " ");
}

} // namespace
