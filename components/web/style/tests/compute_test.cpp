/*
 * Checks how the style engine turns a set of winning declarations plus a parent style into a
 * computed style. Each test parses a small document, builds winners from CSS text at a chosen
 * cascade level and hands both to the engine, then reads fields or serialized text. The parent
 * style is passed in by hand, so inheritance is tested without cascading ancestors. The last test
 * drives the winners table alone, where the order of the set calls decides what a revert falls
 * back to.
 */
#include "hv/web/style/engine.hpp"

#include <string>

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"
#include "hv/web/html/parser.hpp"
#include "hv/web/values/expand.hpp"

namespace {

using namespace hv::web;
using style::ComputedStyle;
using style::Winners;

// Winners from a declaration block, every declaration at `level` in block order.
Winners winners_of(std::string_view block, std::uint8_t level = style::level_author)
{
    Winners w;
    for (const css::Declaration& d : css::parse_declaration_block(block)) {
        std::string name = values::normalize_property_name(d.name);
        // Longhands and shorthands are parsed by different calls. A value that fails to parse is
        // reported with its property name and left out of the winners, so the test runs on without
        // it.
        if (auto id = values::longhand_id(name)) {
            auto value = values::parse_longhand(*id, d.value);
            EXPECT_TRUE(value) << d.name;
            if (value)
                w.set(*id, std::move(*value), level);
            continue;
        }
        // One shorthand yields several pairs, and each goes in at the same level as a longhand
        // would. Block order is therefore the only thing that separates them from earlier
        // declarations.
        auto pairs = values::shorthands::expand(name, d.value, false);
        EXPECT_TRUE(pairs) << d.name;
        if (pairs)
            for (auto& [id, value] : *pairs)
                w.set(id, std::move(value), level);
    }
    return w;
}

// Owns the document and an engine that points into it. The engine keeps the address of this
// object's own `doc`, so a copied or moved fixture would still point at the old one.
struct Fixture {
    dom::Document doc;
    style::Engine engine;

    explicit Fixture(std::string_view html)
        : doc(html::parse_with_options(html, {}))
    {
        engine.document = &doc;
        // Lengths are whole numbers of 1/64 px, so 800 px is stored as 51200.
        engine.viewport_width = 800 * 64;
        engine.viewport_height = 600 * 64;
    }
    // Takes the first match unchecked, so the name must be an id that occurs in the fixture's
    // HTML.
    dom::NodeId id(std::string_view name) const { return doc.by_id(name)[0]; }
    // `root` is the root element's font size, 1024 being 16px. Passing nullopt instead makes the
    // engine treat the node as the root element itself.
    ComputedStyle compute(std::string_view block, const ComputedStyle& parent, std::optional<std::int32_t> root = 1024,
        std::string_view node = "t", bool pseudo = false) const
    {
        return engine.compute(id(node), winners_of(block), parent, root, pseudo);
    }
};

// A property that cannot be serialized gives "?", which matches no expected text here and so fails
// the comparison instead of throwing.
std::string serialized(const ComputedStyle& s, std::string_view property) { return s.serialize(property).value_or("?"); }

TEST(Compute, FontRelativeUnitsSeeTheRightFont)
{
    Fixture f("<p id=t>");
    ComputedStyle parent;
    // The em in font-size counts from the parent's 16px, giving 32px, while the em in width counts
    // from the element's own new size: 10 * 32 = 320px. Font size must therefore be computed
    // before other lengths.
    ComputedStyle s = f.compute("font-size: 2em; width: 10em", parent);
    EXPECT_EQ(s.font.size, 32 * 64);
    EXPECT_EQ(serialized(s, "width"), "320px");

    // rem: against the parent's size on the root, against the given root size elsewhere.
    EXPECT_EQ(f.compute("font-size: 1rem", parent, std::nullopt).font.size, 1024);
    EXPECT_EQ(f.compute("font-size: 1rem", parent, 1280).font.size, 1280);

    ComputedStyle big;
    big.font.size = 20 * 64;
    // 1.5 * 20px makes a 30px line, so 2lh is 60px. With `normal` the line is 1.2 times the font
    // size, 24px.
    EXPECT_EQ(serialized(f.compute("line-height: 1.5; height: 2lh", big), "height"), "60px");
    EXPECT_EQ(serialized(f.compute("line-height: normal; height: 1lh", big), "height"), "24px");
    // One ex counts as half the font size: 2 * 10px at 20px.
    EXPECT_EQ(serialized(f.compute("width: 2ex", big), "width"), "20px");
    ComputedStyle ch = f.compute("width: 1ch", parent);
    EXPECT_GT(ch.width.value.length, 0);
}

TEST(Compute, BorderFixUps)
{
    Fixture f("<p id=t>");
    ComputedStyle parent;
    // No border colour is declared, so the border takes the element's own computed color, not the
    // parent's.
    ComputedStyle solid = f.compute("color: rgb(255, 0, 0); border-top-style: solid", parent);
    EXPECT_EQ(solid.border_top.width, 0);
    EXPECT_EQ(solid.border_top.color, (style::Color { 255, 0, 0, 255 }));
    // A border style of none forces the used width to 0 even though 3px was declared.
    EXPECT_EQ(f.compute("border-top: 3px none", parent).border_top.width, 0);
    EXPECT_EQ(f.compute("border-top: 3px solid", parent).border_top.width, 3 * 64);
    ComputedStyle blue = f.compute("color: red; border-color: blue", parent);
    EXPECT_EQ(blue.border_left.color, (style::Color { 0, 0, 255, 255 }));
    // border-color leaves the outline alone, so the outline still follows the element's color,
    // red.
    EXPECT_EQ(blue.outline.color, (style::Color { 255, 0, 0, 255 }));
}

TEST(Compute, DisplayAndOverflowFixUps)
{
    Fixture f("<p id=t>");
    ComputedStyle parent;
    struct Case {
        const char* block;
        const char* property;
        const char* expected;
    };
    // Each row computes one block under a default parent and checks one property. The groups are:
    // absolute or floated boxes turning block-level, a visible or clip overflow axis adjusting to
    // a scrollable other axis, line clamping replacing flex only with a vertical orientation, and
    // tables dropping a -webkit- alignment.
    const Case cases[] = {
        { "position: absolute; float: left; display: inline", "float", "none" },
        { "position: absolute; float: left; display: inline", "display", "block" },
        { "float: right; display: inline-table", "display", "table" },
        { "overflow-x: scroll", "overflow-y", "auto" },
        { "overflow-x: hidden; overflow-y: clip", "overflow-y", "hidden" },
        { "overflow-x: clip", "overflow-y", "visible" },
        { "display: flex; -webkit-line-clamp: 3; -webkit-box-orient: vertical", "display", "flow-root" },
        { "display: inline-flex; -webkit-line-clamp: 3; -webkit-box-orient: vertical", "display", "inline-block" },
        { "display: flex; -webkit-line-clamp: 3; -webkit-box-orient: horizontal", "display", "flex" },
        { "display: table; text-align: -webkit-center", "text-align", "start" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(serialized(f.compute(c.block, parent), c.property), c.expected);
    }

    ComputedStyle flex;
    flex.display = style::Display::Flex;
    // A child of a flex container becomes block-level, so inline-flex turns into flex. `contents`
    // has no box of its own to convert and stays, except on the root, where it becomes block.
    EXPECT_EQ(f.compute("display: inline-flex", flex).display, style::Display::Flex);
    EXPECT_EQ(f.compute("display: contents", flex).display, style::Display::Contents);
    EXPECT_EQ(f.compute("display: contents", parent, std::nullopt).display, style::Display::Block);
    EXPECT_EQ(f.compute("display: inline", parent).display, style::Display::Inline);
}

TEST(Compute, QuirksTablesTakeTheTextColour)
{
    Fixture f("<body text=#00ff00><table id=t></table>");
    // The colour is set by hand because these tests call compute directly; the body's text
    // attribute is not what feeds it here.
    f.engine.text_color = style::Color { 0, 255, 0, 255 };
    ComputedStyle red;
    red.color = style::Color { 255, 0, 0, 255 };
    EXPECT_EQ(f.compute("", red).color, red.color); // no quirks: inherited
    f.engine.quirks = true;
    // In quirks mode a table takes the document's text colour in place of the inherited red. The
    // pseudo-element computed on the same node still inherits.
    EXPECT_EQ(f.compute("", red).color, f.engine.text_color);
    EXPECT_EQ(f.compute("", red, 1024, "t", /*pseudo=*/true).color, red.color);
    auto author = f.engine.compute(f.id("t"), winners_of("color: blue"), red, 1024, false);
    EXPECT_EQ(author.color, (style::Color { 0, 0, 255, 255 }));
    // Only the level differs from the author case above: a user agent colour gives way to the
    // quirk, an author colour beats it.
    auto user_agent = f.engine.compute(f.id("t"), winners_of("color: blue", style::level_user_agent), red, 1024, false);
    EXPECT_EQ(user_agent.color, f.engine.text_color);
}

TEST(Compute, DecorationsPropagate)
{
    Fixture f("<p id=t>");
    ComputedStyle paragraph = f.compute("text-decoration-line: overline", ComputedStyle {});
    // The propagated lines are the union of the parent's and the element's own, and their colour
    // comes from the element that last added a line, here the blue span.
    ComputedStyle span = f.compute("text-decoration-line: underline; color: blue", paragraph);
    EXPECT_TRUE(span.propagated_decoration.underline);
    EXPECT_TRUE(span.propagated_decoration.overline);
    EXPECT_EQ(span.propagated_decoration.color, (style::Color { 0, 0, 255, 255 }));
    ComputedStyle underlined = f.compute("text-decoration-line: underline", ComputedStyle {});
    // An inline-block stops the parent's lines, whereas the plain element below passes them on
    // with the parent's colour.
    ComputedStyle block = f.compute("display: inline-block", underlined);
    EXPECT_FALSE(block.propagated_decoration.underline);
    ComputedStyle plain = f.compute("", underlined);
    EXPECT_TRUE(plain.propagated_decoration.underline);
    EXPECT_EQ(plain.propagated_decoration.color, underlined.color);
}

TEST(Compute, LanguageComesFromTheElement)
{
    Fixture f("<p id=t lang=ja><span id=x xml:lang=ko></span>");
    ComputedStyle parent;
    EXPECT_EQ(f.compute("", parent).font.lang, hv::text::Lang::ja);
    // A pseudo-element does not read the node's lang attribute, so it keeps what the passed parent
    // has, none.
    EXPECT_EQ(f.compute("", parent, 1024, "t", /*pseudo=*/true).font.lang, hv::text::Lang::none);
    EXPECT_EQ(f.compute("", parent, 1024, "x").font.lang, hv::text::Lang::ko);
}

TEST(Compute, KeywordsAndInvalidValuesReset)
{
    Fixture f("<p id=t>");
    ComputedStyle parent;
    parent.color = style::Color { 1, 2, 3, 255 };
    parent.margin_top = values::LengthPercentage::of_length(64);
    EXPECT_EQ(f.compute("color: initial", parent).color, (style::Color { 0, 0, 0, 255 }));
    EXPECT_EQ(f.compute("margin-top: inherit", parent).margin_top, parent.margin_top);
    // `unset` acts as inherit for an inherited property such as color and as initial for
    // margin-top, so the same keyword gives opposite results here.
    EXPECT_EQ(f.compute("color: unset", parent).color, parent.color);
    EXPECT_EQ(f.compute("margin-top: unset", parent).margin_top, values::LengthPercentage {});
}

TEST(Winners, RevertAndRevertLayer)
{
    using values::CssWideKeyword;
    auto keyword = [](CssWideKeyword k) { return values::Specified { values::spec::CssWide { k } }; };
    // Builds a parsed value for row 6, the one longhand index this test uses throughout.
    auto ident = [](std::string_view text) {
        std::vector<css::ComponentValue> v { values::tok_ident(text) };
        return *values::parse_longhand(6, v);
    };
    Winners w;
    w.set(6, ident("red"), style::level_user_agent);
    w.set(6, ident("blue"), style::level_author);
    // Revert drops the whole author level, including the blue set just before, and brings back the
    // user agent's red.
    w.set(6, keyword(CssWideKeyword::Revert), style::level_author);
    EXPECT_EQ(*w.values[6], ident("red"));

    Winners none;
    none.set(6, keyword(CssWideKeyword::Revert), style::level_author);
    EXPECT_EQ(*none.values[6], keyword(CssWideKeyword::Unset));
    Winners ua;
    ua.set(6, ident("red"), style::level_user_agent);
    // The normal user agent value is no fallback for its important level, since both belong to the
    // same origin. With nothing lower left, revert becomes unset.
    ua.set(6, keyword(CssWideKeyword::Revert), style::level_user_agent_important);
    EXPECT_EQ(*ua.values[6], keyword(CssWideKeyword::Unset));

    Winners layered;
    layered.set(6, ident("red"), style::level_author);
    // Revert-layer at the same level keeps the earlier value and its level; an index that was
    // never set stays at `level_none`.
    layered.set(6, keyword(CssWideKeyword::RevertLayer), style::level_author);
    EXPECT_EQ(*layered.values[6], ident("red"));
    EXPECT_EQ(layered.levels[6], style::level_author);
    EXPECT_EQ(layered.levels[7], style::level_none);
}

} // namespace
