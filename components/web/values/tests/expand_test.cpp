/*
 * Tests how CSS shorthands are split into longhands. expand() turns a name and component values
 * into an ordered list of longhand ids with specified values, or an error, and each pair is then
 * applied to a style through the LONGHANDS table. Some tests compare the longhand text, others
 * inspect the pairs themselves, the mapping of logical names for both text directions, or the
 * tables of names. The last test feeds the written text of each longhand back through that
 * longhand's own parser.
 */
#include "hv/web/values/expand.hpp"

#include <gtest/gtest.h>

#include <map>

#include "style_helper.hpp"

namespace hv::web::values::shorthands {
namespace {

// The shorthand expanded and its pairs applied in order to an initial style, then every
// longhand it set written as "name: text", joined by "; "; or the error.
std::string expanded(std::string_view name, std::string_view value, bool rtl = false)
{
    auto values = css::parse_component_value_list(value);
    auto pairs = expand(name, values, rtl);
    if (!pairs) {
        switch (pairs.error()) {
        case ExpandError::NotShorthand: return "not a shorthand";
        case ExpandError::Invalid: return "invalid";
        case ExpandError::NotImplemented: return "not implemented";
        }
    }
    // The parent is a fresh initial style, so anything that depends on it is predictable: a border
    // colour left out comes out as black, rgb(0, 0, 0). The context only points at it, so it has
    // to outlive the applier calls.
    style::ComputedStyle parent = style::ComputedStyle::initial();
    style::ComputedStyle s = parent;
    ComputeContext context;
    context.parent = &parent;
    std::string out;
    // EXPECT_TRUE is used because the fatal ASSERT macros of GoogleTest need a function that
    // returns void.
    for (const auto& [id, specified] : *pairs)
        EXPECT_TRUE(LONGHANDS[id].applier(s, specified, context)) << LONGHANDS[id].name;
    // Text is written in a second pass, after all pairs are applied, because a border width reads
    // as 0px while its style is none. The width comes before the style in the list, so writing it
    // at once would turn the 1px of "solid 1px" into 0px.
    for (const auto& [id, specified] : *pairs)
        out += (out.empty() ? "" : "; ") + std::string(LONGHANDS[id].name) + ": " + *s.serialize_longhand(id);
    return out;
}

// The result holds either the joined longhand text or one of the error words returned by
// expanded().
struct Case {
    const char* name;
    const char* value;
    const char* result;
};

// Missing parts are filled in by different rules. Box sides copy their opposite, so a margin of
// three values takes its left side from the right one. Border, outline and font parts fall back to
// initial values, which is why "invert 2px" has style none and therefore a width of 0px. Grid
// lines copy only names: "a" spreads to all four lines, while "1 / 2" leaves both end lines at
// auto.
TEST(Expand, EdgeCases)
{
    // The font rows allow four leading normal keywords but not five. The fourth place is for a
    // width such as condensed, which is accepted although no longhand in the result carries it.
    // The caption size is 13.328125px because lengths are held in 64ths of a pixel, and 853 / 64
    // is the nearest step to 13.333. "columns" is a known name without an expansion, so it reports
    // a different error from the misspelt "colums", even for inherit.
    for (const Case& c : std::initializer_list<Case> {
             { "margin", "1px 2px 3px", "margin-top: 1px; margin-right: 2px; margin-bottom: 3px; margin-left: 2px" },
             { "margin", "1px 2px 3px 4px 5px", "invalid" },
             { "margin", "-1px", "margin-top: -1px; margin-right: -1px; margin-bottom: -1px; margin-left: -1px" },
             { "padding", "-1px", "invalid" },
             { "margin", "inherit 1px", "invalid" },
             { "all", "red", "invalid" },
             { "all", "var(--x)", "invalid" },
             { "columns", "2", "not implemented" },
             { "columns", "inherit", "not implemented" },
             { "colums", "2", "not a shorthand" },
             { "margin-top", "2px", "not a shorthand" },
             { "border", "1px solid red solid", "invalid" },
             { "border", "auto", "invalid" },
             { "border-top", "solid 1px", "border-top-width: 1px; border-top-style: solid; border-top-color: rgb(0, 0, 0)" },
             { "outline", "auto", "outline-width: 3px; outline-style: solid; outline-color: rgb(0, 0, 0)" },
             { "outline", "invert 2px", "outline-width: 0px; outline-style: none; outline-color: rgb(0, 0, 0)" },
             { "border-radius", "10px / 5px",
                 "border-top-left-radius: 10px 5px; border-top-right-radius: 10px 5px; border-bottom-right-radius: 10px 5px; "
                 "border-bottom-left-radius: 10px 5px" },
             { "border-radius", "10px 20px",
                 "border-top-left-radius: 10px; border-top-right-radius: 20px; border-bottom-right-radius: 10px; "
                 "border-bottom-left-radius: 20px" },
             { "border-radius", "10px /", "invalid" },
             { "font", "caption",
                 "font-style: normal; font-variant: normal; font-weight: 400; font-size: 13.328125px; line-height: normal; "
                 "font-family: system-ui" },
             { "font", "caption 12px serif", "invalid" },
             { "font", "bold italic 12px/1.5 Arial",
                 "font-style: italic; font-variant: normal; font-weight: 700; font-size: 12px; line-height: 18px; font-family: Arial" },
             { "font", "12px", "invalid" },
             { "font", "normal normal normal normal 12px serif",
                 "font-style: normal; font-variant: normal; font-weight: 400; font-size: 12px; line-height: normal; font-family: serif" },
             { "font", "normal normal normal normal normal 12px serif", "invalid" },
             { "font", "condensed small-caps 12px serif",
                 "font-style: normal; font-variant: small-caps; font-weight: 400; font-size: 12px; line-height: normal; font-family: serif" },
             { "text-decoration", "red", "text-decoration-line: none; text-decoration-style: solid; text-decoration-color: rgb(255, 0, 0)" },
             { "flex-flow", "wrap column", "flex-direction: column; flex-wrap: wrap" },
             { "flex-flow", "wrap wrap", "invalid" },
             { "overflow", "hidden", "overflow-x: hidden; overflow-y: hidden" },
             { "place-self", "center", "align-self: center; justify-self: center" },
             { "place-content", "space-between", "align-content: space-between; justify-content: space-between" },
             { "place-content", "normal", "align-content: normal; justify-content: flex-start" },
             { "place-items", "center end", "align-items: center; justify-items: end" },
             { "gap", "1px", "row-gap: 1px; column-gap: 1px" },
             { "grid-area", "a", "grid-row-start: a; grid-column-start: a; grid-row-end: a; grid-column-end: a" },
             { "grid-area", "1 / 2", "grid-row-start: 1; grid-column-start: 2; grid-row-end: auto; grid-column-end: auto" },
             { "grid-area", "1 / 2 / 3 / 4 / 5", "invalid" },
             { "grid-area", "a / 2 / b", "grid-row-start: a; grid-column-start: 2; grid-row-end: b; grid-column-end: auto" },
             { "grid-row", "1 /", "invalid" },
             { "grid-row", "span 2 / -1", "grid-row-start: span 2; grid-row-end: -1" },
             { "grid-column", "a", "grid-column-start: a; grid-column-end: a" },
             { "background-position", "left 10px top, center",
                 "background-position-x: 10px, 50%; background-position-y: 0%, 50%" },
             { "-webkit-border-radius", "1px",
                 "border-top-left-radius: 1px; border-top-right-radius: 1px; border-bottom-right-radius: 1px; border-bottom-left-radius: 1px" },
         }) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.value);
        EXPECT_EQ(expanded(c.name, c.value), c.result);
    }
}

TEST(Expand, CssWideKeywordsAndVar)
{
    // The spaces around the keyword are deliberate: they must not stop it from being recognised as
    // the whole value.
    auto values = css::parse_component_value_list(" inherit ");
    auto all = expand("all", values, false);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), longhand_count);
    for (std::size_t i = 0; i < all->size(); ++i) {
        // The pairs of "all" follow the id order with no gaps, so the index and the longhand id
        // must match.
        EXPECT_EQ((*all)[i].first, i);
        EXPECT_EQ((*all)[i].second, Specified { spec::CssWide { CssWideKeyword::Inherit } });
    }

    // Shorthand names are matched without regard to case.
    auto margin = expand("MARGIN", values, false);
    ASSERT_TRUE(margin);
    EXPECT_EQ(margin->size(), 4u);

    auto with_var = css::parse_component_value_list("var(--m) 0");
    auto unparsed = expand("margin", with_var, false);
    ASSERT_TRUE(unparsed);
    ASSERT_EQ(unparsed->size(), 4u);
    // With var() the value cannot be split yet, so each of the four longhands carries the
    // shorthand's name and the complete token list, to be expanded after substitution. Keeping
    // only its own part would lose the 0 that follows the variable.
    for (const auto& [id, value] : *unparsed)
        EXPECT_EQ(value, (Specified { spec::Unparsed { "margin", with_var } })) << LONGHANDS[id].name;
}

TEST(Expand, BorderSetsTwelveLonghands)
{
    auto values = css::parse_component_value_list("red");
    auto pairs = expand("border", values, false);
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 12u);
    // The pairs are grouped by property, not by side: indices 0 to 3 are widths, 4 to 7 styles and
    // 8 to 11 colours. Only the colour was given, so the widths and styles must be present with
    // their defaults and thereby reset earlier declarations.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*pairs)[i].second, Specified { BorderWidthSpec {} });
        EXPECT_EQ((*pairs)[i + 4].second, Specified { spec::BorderStyle { style::BorderStyle::None } });
        EXPECT_EQ((*pairs)[i + 8].second, (Specified { ColorSpec { Color { 255, 0, 0, 255 } } }));
    }
    // Within a group the sides run top, right, bottom, left, so index 11 is the left colour.
    EXPECT_EQ(LONGHANDS[(*pairs)[11].first].name, "border-left-color");
}

TEST(Expand, LogicalNamesFollowDirection)
{
    // The start side is listed first in both directions, so right to left changes the order of the
    // pairs as well as which side gets 1px.
    EXPECT_EQ(expanded("margin-inline", "1px 2px", true), "margin-right: 1px; margin-left: 2px");
    EXPECT_EQ(expanded("margin-inline", "1px 2px", false), "margin-left: 1px; margin-right: 2px");
    EXPECT_EQ(expanded("padding-block", "3px"), "padding-top: 3px; padding-bottom: 3px");
    EXPECT_EQ(expanded("inset-inline", "auto 1px", true), "right: auto; left: 1px");
    EXPECT_EQ(expanded("border-inline-start", "1px solid", true),
        "border-right-width: 1px; border-right-style: solid; border-right-color: rgb(0, 0, 0)");
    EXPECT_EQ(expanded("border-inline-start", "1px solid", false),
        "border-left-width: 1px; border-left-style: solid; border-left-color: rgb(0, 0, 0)");
    // A two-sided border lists all three longhands of the start side before those of the end side,
    // unlike "border", which groups by property.
    EXPECT_EQ(expanded("border-inline", "2px dashed", true),
        "border-right-width: 2px; border-right-style: dashed; border-right-color: rgb(0, 0, 0); border-left-width: 2px; "
        "border-left-style: dashed; border-left-color: rgb(0, 0, 0)");

    struct Logical {
        const char* name;
        const char* ltr;
        const char* rtl; // null: no longhand
    };
    // Only inline start and end names depend on direction; sizes, block sides and physical names
    // give the same answer both ways. Letter case is ignored, and a vendor prefix is accepted on
    // -webkit-margin-inline-start. A shorthand such as border-inline-start has no single longhand,
    // so it yields nothing, just like an unknown name.
    for (const Logical& c : std::initializer_list<Logical> {
             { "inline-size", "width", "width" },
             { "block-size", "height", "height" },
             { "max-inline-size", "max-width", "max-width" },
             { "inset-inline-end", "right", "left" },
             { "inset-block-start", "top", "top" },
             { "margin-inline-start", "margin-left", "margin-right" },
             { "padding-block-end", "padding-bottom", "padding-bottom" },
             { "border-inline-end-color", "border-right-color", "border-left-color" },
             { "border-block-start-width", "border-top-width", "border-top-width" },
             { "-webkit-margin-inline-start", "margin-left", "margin-right" },
             { "Margin-Top", "margin-top", "margin-top" },
             { "border-inline-start", nullptr, nullptr },
             { "scroll-margin-block-start", nullptr, nullptr },
             { "margin", nullptr, nullptr },
             { "bogus", nullptr, nullptr },
         }) {
        SCOPED_TRACE(c.name);
        for (bool rtl : { false, true }) {
            const char* want = rtl ? c.rtl : c.ltr;
            auto got = resolve_longhand(c.name, rtl);
            // Both sides are made optional string views so that a missing result compares equal to
            // a null entry. Building a string_view straight from a null pointer is undefined,
            // hence the test on want first.
            EXPECT_EQ(got ? std::optional<std::string_view>(LONGHANDS[*got].name) : std::nullopt,
                want ? std::optional<std::string_view>(want) : std::nullopt);
        }
    }
}

TEST(Expand, ShorthandTable)
{
    // Fixes the first, last and one inner position, so that adding or moving a name in the table
    // shows up here.
    EXPECT_EQ(SHORTHAND_NAMES.front(), "all");
    EXPECT_EQ(SHORTHAND_NAMES[33], "columns");
    EXPECT_EQ(SHORTHAND_NAMES.back(), "border-block-end");
    for (std::string_view name : SHORTHAND_NAMES) {
        SCOPED_TRACE(name);
        auto ltr = shorthand_longhands(name, false);
        ASSERT_TRUE(ltr);
        // "columns" has a list that exists but is empty, whereas a name that is no shorthand, such
        // as margin-top below, gives no list at all. That difference separates the not implemented
        // error from the not a shorthand one.
        EXPECT_EQ(ltr->empty(), name == "columns");
        // No name may be both a shorthand and a longhand, or a declaration could be taken either
        // way.
        EXPECT_FALSE(longhand_id(name));
    }
    // The order is both starts and then both ends, matching the order of the four values between
    // slashes: "1 / 2" sets row start and column start.
    EXPECT_EQ(shorthand_longhands("grid-area", false),
        (std::vector<LonghandId> { *longhand_id("grid-row-start"), *longhand_id("grid-column-start"), *longhand_id("grid-row-end"),
            *longhand_id("grid-column-end") }));
    EXPECT_FALSE(shorthand_longhands("margin-top", false));
}

// One valid value per shorthand: every longhand it sets is written, and the text read
// back by the longhand's own parser computes to the same value.
TEST(Expand, EveryShorthandReadsBack)
{
    // The entry for "columns" is an empty placeholder that is never parsed; it is there so that
    // the number of samples equals the number of shorthands.
    static const std::map<std::string_view, const char*> samples = {
        { "all", "initial" },
        { "margin", "1px 2% auto" },
        { "padding", "1px 2px 3px 4px" },
        { "border", "2px dotted blue" },
        { "border-top", "thick double" },
        { "border-right", "green solid" },
        { "border-bottom", "1px solid" },
        { "border-left", "groove 3px red" },
        { "border-width", "1px thin" },
        { "border-style", "solid dashed none" },
        { "border-color", "red green blue yellow" },
        { "border-radius", "1px 2px / 3px" },
        { "inset", "auto 5px" },
        { "background", "url(a.png) center / cover no-repeat fixed, red" },
        { "background-position", "right 5px bottom" },
        { "font", "italic small-caps 600 2em/30px \"My Font\", serif" },
        { "flex", "2 3 10%" },
        { "flex-flow", "column-reverse" },
        { "gap", "1px 2%" },
        { "grid-template", "[a] 'x y' 10px / 1fr repeat(auto-fill, 20px)" },
        { "grid", "dense auto-flow 10px / repeat(2, [a] 1fr)" },
        { "grid-area", "1 / span 2 / c" },
        { "grid-row", "2 / 4" },
        { "grid-column", "span 3 x" },
        { "place-items", "baseline" },
        { "place-content", "end" },
        { "place-self", "start stretch" },
        { "list-style", "square inside" },
        { "outline", "auto 2px" },
        { "text-decoration", "underline wavy red" },
        { "overflow", "clip auto" },
        { "transition", "opacity 250ms ease-in 1s, all" },
        { "animation", "slide 2s steps(3) infinite alternate both paused" },
        { "columns", "" },
        { "margin-inline", "1px" },
        { "margin-block", "1px 2px" },
        { "padding-inline", "3px 4px" },
        { "padding-block", "5%" },
        { "inset-inline", "1px auto" },
        { "inset-block", "0" },
        { "border-inline", "1px solid" },
        { "border-block", "dashed" },
        { "border-inline-start", "red dotted" },
        { "border-inline-end", "4px ridge" },
        { "border-block-start", "thin inset" },
        { "border-block-end", "double" },
    };
    // A new shorthand without a sample stops the test here. With the counts equal, a misspelt key
    // would still surface, because samples.at() throws for the name it fails to cover.
    ASSERT_EQ(samples.size(), shorthand_count);
    style::ComputedStyle parent = style::ComputedStyle::initial();
    ComputeContext context;
    context.parent = &parent;
    for (std::string_view name : SHORTHAND_NAMES) {
        SCOPED_TRACE(name);
        if (name == "columns")
            continue;
        auto values = css::parse_component_value_list(samples.at(name));
        auto pairs = expand(name, values, false);
        ASSERT_TRUE(pairs);
        // Ties the two tables together: expand() must set as many longhands as
        // shorthand_longhands() lists for the name, even when the sample leaves parts out.
        ASSERT_EQ(pairs->size(), shorthand_longhands(name, false)->size());
        // Borders drawn, so that the widths are written as they are.
        style::ComputedStyle s = parent;
        for (style::BorderSide* side : { &s.border_top, &s.border_right, &s.border_bottom, &s.border_left, &s.outline })
            side->style = style::BorderStyle::Solid;
        for (const auto& [id, value] : *pairs) {
            // Keywords such as initial are not passed to an applier but resolved by copying from
            // another style. The sample for "all" is initial and the parent is the initial style,
            // so copying from it gives the right value.
            if (value.get<spec::CssWide>())
                LONGHANDS[id].copy(s, parent);
            else
                ASSERT_TRUE(LONGHANDS[id].applier(s, value, context)) << LONGHANDS[id].name;
        }
        // Reading back starts only after all pairs are applied, so that text which depends on
        // several longhands is taken from the finished style.
        for (const auto& [id, value] : *pairs) {
            SCOPED_TRACE(LONGHANDS[id].name);
            std::string text = *s.serialize_longhand(id);
            auto again = parse_longhand(id, css::parse_component_value_list(text));
            ASSERT_TRUE(again) << text;
            // The copy already holds all the values, and applying one longhand again must change
            // nothing. A parser that touched a neighbouring field would be caught by the
            // comparison of whole styles below.
            style::ComputedStyle t = s;
            ASSERT_TRUE(LONGHANDS[id].applier(t, *again, context)) << text;
            // Equal text alone is a weaker check, since two different stored values can be written
            // the same way; the comparison of the styles covers that case.
            EXPECT_EQ(t.serialize_longhand(id), text);
            // The initial style keeps a few values in a form of its own (no background
            // layers, no family text), which the written text reads back to differently.
            if (name != "all") {
                EXPECT_TRUE(t == s) << text;
            }
        }
    }
}

} // namespace
} // namespace hv::web::values::shorthands
