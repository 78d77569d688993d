/*
 * Checks the cascade from parsed markup and CSS through to serialized computed values. Most tests
 * build a small page, which is styled on construction, and then read single properties,
 * pseudo-element maps or reports from the resulting style set. A test that alters the document or
 * the sheets has to run the page again before reading. Others call the engine's build or the
 * cascade directly, to inspect rule entries, clamped sizes and strict errors or to style
 * hand-built trees. The last ones use hostile selectors, doubling variables and a very deep tree
 * to show that styling finishes.
 */
#include "hv/web/style/engine.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/web/html/parser.hpp"

namespace {

using namespace hv::web;
using style::ComputedStyle;

// A sheet that fails to parse records a failure and yields an empty one, so the test goes on and
// shows its other failures too.
css::Stylesheet sheet_of(std::string_view text)
{
    auto sheet = css::parse_stylesheet(text, true, false);
    EXPECT_TRUE(sheet);
    return sheet ? std::move(*sheet) : css::Stylesheet {};
}

// A parsed page cascaded with one author sheet.
struct Page {
    dom::Document doc;
    std::vector<css::Stylesheet> sheets;
    css::MediaEnvironment environment;
    css::MatchContext context;
    // A snapshot of the latest run; later changes to the document or the sheets do not show here
    // until `run` is called.
    style::StyleSet styles;

    Page(std::string_view html, std::string_view css)
        : doc(html::parse_with_options(html, {}))
    {
        sheets.push_back(sheet_of(css));
        environment.width = 800;
        environment.height = 600;
        run();
    }
    // Kept apart from the constructor because a fatal assertion needs a function returning void.
    // On failure it leaves `styles` as they were, and the calling test continues.
    void run()
    {
        // Not strict, so unsupported CSS ends up among the reports instead of failing the cascade.
        auto result = style::cascade(doc, sheets, environment, context, false);
        ASSERT_TRUE(result);
        styles = std::move(*result);
    }
    // Gives the first node with the id; a missing one records a failure and falls back to node 0,
    // so callers need no check.
    dom::NodeId id(std::string_view name) const
    {
        auto ids = doc.by_id(name);
        EXPECT_FALSE(ids.empty()) << name;
        return ids.empty() ? 0 : ids[0];
    }
    dom::NodeId tag(std::string_view name) const
    {
        for (dom::NodeId n : doc.descendants(0))
            if (const auto* e = doc.node(n).kind.if_element(); e && e->tag == name)
                return n;
        ADD_FAILURE() << "no " << name;
        return 0;
    }
    const ComputedStyle& of(dom::NodeId node) const
    {
        // Static because a reference is returned; it stands in for a node without a style after
        // the failure has been recorded.
        static const ComputedStyle none;
        EXPECT_TRUE(node < styles.styles.size() && styles.styles[node]) << node;
        return node < styles.styles.size() && styles.styles[node] ? *styles.styles[node] : none;
    }
    std::string get(std::string_view element_id, std::string_view property) const
    {
        // A property that cannot be serialized reads as "?", which no expected value equals.
        return of(id(element_id)).serialize(property).value_or("?");
    }
};

// The element under test carries the id t in every case, since the loop reads only that one.
struct OrderCase {
    const char* name;
    const char* html;
    const char* css;
    const char* property;
    const char* expected;
};

TEST(Cascade, Order)
{
    // Each pair of rivals differs so that one sort key must decide. In "later layer wins" layer b
    // has rank 1 and a has rank 0, so a type selector in b beats an id in a. In the hint case the
    // universal selector has no specificity at all and still wins, because the level is compared
    // first.
    const OrderCase cases[] = {
        { "later rule wins", "<p id=t>", "p { color: red } p { color: blue }", "color", "rgb(0, 0, 255)" },
        { "specificity before order", "<p id=t>", "#t { color: red } p { color: blue }", "color", "rgb(255, 0, 0)" },
        { "important author beats style", "<p id=t style='color: blue'>", "p { color: red !important }", "color", "rgb(255, 0, 0)" },
        { "important style beats important author", "<p id=t style='color: blue !important'>", "p { color: red !important }", "color",
            "rgb(0, 0, 255)" },
        { "style attribute beats author", "<p id=t style='color: blue'>", "#t#t { color: red }", "color", "rgb(0, 0, 255)" },
        { "important user agent beats every author", "<input id=t type=hidden>", "#t { display: block !important }", "display", "none" },
        { "unlayered beats layer", "<p id=t>", "@layer a { p { color: red } } p { color: blue }", "color", "rgb(0, 0, 255)" },
        { "important layer beats important unlayered", "<p id=t>", "@layer a { p { color: red !important } } p { color: blue !important }",
            "color", "rgb(255, 0, 0)" },
        { "later layer wins", "<p id=t>", "@layer a, b; @layer b { p { color: blue } } @layer a { #t { color: red } }", "color",
            "rgb(0, 0, 255)" },
        { "important earlier layer wins", "<p id=t>",
            "@layer a, b; @layer a { p { color: red !important } } @layer b { p { color: blue !important } }", "color", "rgb(255, 0, 0)" },
        { "hint loses to any author rule", "<table id=t bgcolor=red></table>", "* { background-color: blue }", "background-color",
            "rgb(0, 0, 255)" },
        { "hint beats the user agent", "<div id=t align=center></div>", "", "text-align", "-webkit-center" },
        { "later hint wins", "<table id=t frame=void border=1></table>", "", "border-top-style", "hidden" },
        { "revert gives the user agent value", "<div id=t></div>", "div { display: inline } div { display: revert }", "display", "block" },
        { "revert without a user agent value is unset", "<div style='color: red'><p id=t></p></div>", "p { color: blue; color: revert }",
            "color", "rgb(255, 0, 0)" },
        { "revert-layer gives what ranked below", "<p id=t>", "p { color: red } p { color: revert-layer }", "color", "rgb(255, 0, 0)" },
        { "a later custom declaration wins", "<p id=t>", "p { --x: 1px } p { --x: 2px; margin-top: var(--x) }", "margin-top", "2px" },
    };
    for (const OrderCase& c : cases) {
        // Names the case in any failure message, including those raised while the page is built.
        SCOPED_TRACE(c.name);
        Page page(c.html, c.css);
        EXPECT_EQ(page.get("t", c.property), c.expected);
    }
}

TEST(Cascade, RefusedStyleDeclarationIsReportedOnce)
{
    // The refused declaration comes first, to show that the valid one after it still applies and
    // that only the refusal is reported.
    Page page("<p id=t style='colour: red; color: blue'>", "");
    EXPECT_EQ(page.get("t", "color"), "rgb(0, 0, 255)");
    std::size_t reports = 0;
    // Adds 1 for each match, as the comparison converts to a number.
    for (const Unsupported& r : page.styles.unsupported)
        reports += r.name == "colour";
    EXPECT_EQ(reports, 1u);
}

TEST(Cascade, EngineBuild)
{
    dom::Document doc = html::parse_with_options("<!doctype html><body text=#ff0000>", {});
    css::MatchContext context;
    css::MediaEnvironment environment;
    // In units of 1/64 pixel this would be 2,560,000,000, more than 32 bits hold, so the viewport
    // must clamp to the largest value, and the negative height to the smallest.
    environment.width = 40000000;
    environment.height = -40000000;
    std::vector<css::Stylesheet> sheets { sheet_of("@layer base; a, a::before, p::first-line { color: red } ::selection { color: red } "
                                                   "p { colour: red; color: blue }"),
        // The same selectors again add entries and no second report.
        sheet_of("@layer theme, base; a, a::before, p::first-line { color: red } @keyframes k { from { opacity: 0 } } "
                 "@keyframes k { to { opacity: 1 } } @media print { @font-face { font-family: P; src: url(p.woff) } } "
                 "@supports (foo: bar) { @font-face { font-family: S; src: url(s.woff) } } "
                 "@supports (color: red) { @font-face { font-family: T; src: url(t.woff) } }") };
    auto engine = style::Engine::build(doc, sheets, environment, context, false);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->viewport_width, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(engine->viewport_height, -2147483647 - 1);
    // The name base occurs in both sheets but counts once, beside theme.
    EXPECT_EQ(engine->layer_count, 2u);
    EXPECT_EQ(engine->text_color, (style::Color { 255, 0, 0, 255 }));
    EXPECT_FALSE(engine->quirks);
    // Beside the user-agent entries: "a", "p" and "a" in slot 0, the two "a::before" in
    // slot 1, each sharing its rule's order with the rule's "a".
    auto base = style::Engine::build(doc, {}, environment, context, false);
    // An engine without author sheets gives the number of built-in entries, so the checks hold
    // however many rules the built-in sheet has. They also rely on author entries following the
    // built-in ones.
    ASSERT_TRUE(base);
    std::size_t element_base = base->indexes[0].entries.size(), before_base = base->indexes[1].entries.size();
    ASSERT_EQ(engine->indexes[0].entries.size() - element_base, 3u);
    ASSERT_EQ(engine->indexes[1].entries.size() - before_base, 2u);
    EXPECT_EQ(engine->indexes[1].entries[before_base].data.order, engine->indexes[0].entries[element_base].data.order);
    // Compares pointers: the selectors of one rule share a single parsed block instead of holding
    // copies.
    EXPECT_EQ(engine->indexes[1].entries[before_base].data.block, engine->indexes[0].entries[element_base].data.block);
    std::size_t first_line = 0, colour = 0;
    for (const Unsupported& r : engine->unsupported) {
        first_line += r.name == "::first-line" && r.detail == "p::first-line";
        colour += r.name == "colour";
    }
    // Both sheets contain the same unsupported selector, so a count of 1 shows that equal reports
    // are merged.
    EXPECT_EQ(first_line, 1u);
    EXPECT_EQ(colour, 1u);
    // The @supports condition holds for font faces as for style rules.
    ASSERT_EQ(engine->font_faces.size(), 1u);
    // Of the three faces, P needs print media and S a property that does not exist; only T's
    // condition holds.
    EXPECT_EQ(engine->font_faces[0].family, "T");
    ASSERT_TRUE(engine->keyframes.contains("k"));
    // The second @keyframes of the same name replaces the first, whose selector was From.
    EXPECT_EQ(engine->keyframes["k"][0].selectors[0].kind, css::KeyframeSelector::Kind::To);

    // A strict build stops at the first unsupported declaration of an author sheet.
    auto strict = style::Engine::build(doc, sheets, environment, context, true);
    ASSERT_FALSE(strict);
    // The ::first-line selector comes before the misspelt property in the sheet, so the error
    // concerns the selector.
    EXPECT_EQ(strict.error().kind, UnsupportedKind::Selector);
}

TEST(Cascade, EndToEnd)
{
    Page page("<html><head></head><body><div id=d><p id=p>x</p></div><input id=h type=hidden><a id=l href=/x>l</a>"
              "<div style='overflow-x: scroll' id=o></div><div id=c></div><ul><li id=li>i</li></ul>"
              "<input id=i placeholder=type><div id=none style='display: none'><input id=inner></div>"
              "<section id=b>b</section></body></html>",
        "html { font-size: 20px } #p { font-size: 2rem; width: 10em } #d { font-size: 2em } "
        "#c { --a: var(--b); --b: var(--a); --ok: 3px; margin-top: var(--a, 7px); margin-left: var(--ok) } "
        "input::placeholder { color: green } #b::before { content: 'x' } #b::after { color: red } li::marker { color: red }");
    // Lengths are stored in 1/64 pixel: 20 × 64 = 1280.
    EXPECT_EQ(page.styles.root_font_size, 1280);
    // 2rem is twice the root's 1280. Taken from the parent's 40px instead, it would be 5120.
    EXPECT_EQ(page.of(page.id("p")).font.size, 2560);
    EXPECT_EQ(page.get("d", "font-size"), "40px");
    // An em in width refers to the element's own font size: 10 × 40px.
    EXPECT_EQ(page.get("p", "width"), "400px");
    // Only overflow-x is given; beside a scrolling axis the initial visible computes to auto.
    EXPECT_EQ(page.get("o", "overflow-y"), "auto");
    // The variables --a and --b refer to each other, so both are invalid and the fallback in var()
    // is used; --ok in the same rule is unaffected.
    EXPECT_EQ(page.get("c", "margin-top"), "7px");
    EXPECT_EQ(page.get("c", "margin-left"), "3px");
    EXPECT_FALSE(page.of(page.id("c")).custom_properties.contains("--a"));
    EXPECT_EQ(page.of(page.tag("head")).display, style::Display::None);
    EXPECT_EQ(page.get("h", "display"), "none");
    EXPECT_EQ(page.get("l", "color"), "rgb(0, 0, 238)");

    // Text nodes share their element's style.
    dom::NodeId text = *page.doc.node(page.id("p")).first_child;
    // Compares shared pointers, so an equal copy would not pass.
    EXPECT_EQ(page.styles.styles[text], page.styles.styles[page.id("p")]);

    // Pseudo-elements.
    EXPECT_TRUE(page.styles.before.contains(page.id("b")));
    // The ::after rule sets a colour but no content, and without content no pseudo-element style
    // is stored.
    EXPECT_FALSE(page.styles.after.contains(page.id("b")));
    ASSERT_TRUE(page.styles.placeholder.contains(page.id("i")));
    EXPECT_EQ(page.styles.placeholder[page.id("i")]->color, (style::Color { 0, 128, 0, 255 }));
    // A hidden input has display none, and pseudo-elements are styled only for elements that are
    // rendered themselves.
    EXPECT_FALSE(page.styles.placeholder.contains(page.id("h")));
    // Children of an element that is not rendered are styled, placeholders included.
    EXPECT_TRUE(page.styles.placeholder.contains(page.id("inner")));
    ASSERT_TRUE(page.styles.marker.contains(page.id("li")));
    const ComputedStyle& marker = *page.styles.marker[page.id("li")];
    // Inline is forced on every marker, while white-space and text-transform get these values only
    // because no marker rule here declares them.
    EXPECT_EQ(marker.display, style::Display::Inline);
    EXPECT_EQ(marker.white_space, style::WhiteSpace::Pre);
    EXPECT_EQ(marker.text_transform, style::TextTransform::None);
    EXPECT_EQ(marker.color, (style::Color { 255, 0, 0, 255 }));
}

TEST(Cascade, HintsReachTheComputedStyle)
{
    Page page("<font id=big size=+2>a</font><font id=small size=-9>b</font><hr id=hr size=1><ol id=ol start=-3></ol>"
              "<table><tr><td id=td align=middle>c</td></tr></table><div id=div align=center></div><img id=img width=7e2>"
              "<table id=huge border=99999999999999></table>",
        "");
    // A relative size counts from 3: +2 gives 5, which is 24px.
    EXPECT_EQ(page.get("big", "font-size"), "24px");
    // 3 − 9 is below the range and is held at 1, which is 10px.
    EXPECT_EQ(page.get("small", "font-size"), "10px");
    EXPECT_EQ(page.get("hr", "border-bottom-width"), "0px");
    // The counter starts one below the start value, so that the first item's increment brings it
    // to -3.
    EXPECT_EQ(page.get("ol", "counter-reset"), "list-item -4");
    EXPECT_EQ(page.get("td", "text-align"), "center");
    EXPECT_EQ(page.get("div", "text-align"), "-webkit-center");
    // Reading the number stops at the letter, so this is 7 and not 700.
    EXPECT_EQ(page.get("img", "width"), "7px");
    // Only the sign is checked: the oversized number must not wrap around to a negative or zero
    // width.
    EXPECT_GT(page.of(page.id("huge")).border_top.width, 0);
}

TEST(Cascade, LogicalPropertiesFollowTheInheritedDirection)
{
    Page page("<div dir=rtl><p id=inside>x</p><p id=own dir=ltr>y</p></div><p id=outside>z</p>",
        "p { margin-inline-start: 4px }");
    // This paragraph declares no direction, so the logical margin follows the one inherited from
    // the div and lands on the right.
    EXPECT_EQ(page.get("inside", "margin-right"), "4px");
    EXPECT_EQ(page.get("inside", "margin-left"), "0px");
    // The paragraph's own dir overrides the inherited direction for its own logical margins.
    EXPECT_EQ(page.get("own", "margin-left"), "4px");
    EXPECT_EQ(page.get("outside", "margin-left"), "4px");
}

TEST(Cascade, QuirksTables)
{
    // No doctype, so the page is in quirks mode. The div's red lies between the body's text colour
    // and the tables, to tell inheritance from the quirk.
    Page quirks("<body text=#00ff00><div style='color: red'><table id=t></table><table id=a></table></div>", "#a { color: blue }");
    EXPECT_EQ(quirks.doc.quirks, dom::QuirksMode::Quirks);
    // The table takes the body's text colour and skips the red of its parent.
    EXPECT_EQ(quirks.get("t", "color"), "rgb(0, 255, 0)");
    EXPECT_TRUE(quirks.styles.quirks_tables.contains(quirks.id("t")));
    // An author rule sets this table's colour, which keeps it out of the set.
    EXPECT_FALSE(quirks.styles.quirks_tables.contains(quirks.id("a")));
    Page standard("<!doctype html><body text=#00ff00><div style='color: red'><table id=t></table></div>", "");
    // With a doctype the same markup inherits normally from the div.
    EXPECT_EQ(standard.get("t", "color"), "rgb(255, 0, 0)");
    EXPECT_TRUE(standard.styles.quirks_tables.empty());
}

TEST(Cascade, DocumentWithoutRootElement)
{
    dom::Document doc;
    // A comment is the document's only child, so the walk has no element to start from.
    doc.insert_before(0, doc.create(dom::NodeKind::comment("c")));
    css::MatchContext context;
    std::vector<css::Stylesheet> sheets { sheet_of("p { colour: red }") };
    auto styles = style::cascade(doc, sheets, css::MediaEnvironment {}, context, false);
    ASSERT_TRUE(styles);
    EXPECT_TRUE(styles->styles.empty());
    // The sheet's own reports are recorded before the root is looked up, so they survive the early
    // return.
    EXPECT_FALSE(styles->unsupported.empty());
}

TEST(Cascade, HostileSelectorsAndCustomPropertiesFinish)
{
    // 1,000 nested divs (built directly: the parser caps nesting) around a p, selectors
    // that backtrack or rescan, and 40 custom properties each doubling the one before.
    Page page("<!doctype html><body>", "");
    // A reference to the page's own document: the nodes added below are styled only by the second
    // run.
    dom::Document& doc = page.doc;
    dom::NodeId parent = page.tag("body");
    for (int i = 0; i < 1000; ++i) {
        dom::NodeId div = doc.create(dom::NodeKind::html("div"));
        doc.insert_before(parent, div);
        parent = div;
    }
    dom::NodeId p = doc.create(dom::NodeKind::html("p", { { "id", "t" } }));
    doc.insert_before(parent, p);
    dom::NodeId span = doc.create(dom::NodeKind::html("span"));
    doc.insert_before(p, span);
    std::string css = "div div div div div div div div div div p { color: red } :is(div:has(p span)) > p { margin-top: 9px } "
                      "div:has(span) { padding-top: 1px } #t { --v0: 1px; ";
    // Each step doubles the list: --v1 holds 2 lengths, --v2 holds 4, and --v10 holds 1,024.
    for (int i = 1; i <= 40; ++i)
        css += "--v" + std::to_string(i) + ": var(--v" + std::to_string(i - 1) + ") var(--v" + std::to_string(i - 1) + "); ";
    css += "margin-left: var(--v40, 3px); padding-left: var(--v10, 5px) }";
    page.sheets = { sheet_of(css) };
    page.run();

    EXPECT_EQ(page.get("t", "color"), "rgb(255, 0, 0)");
    // Matches only through :is() and :has() together: the innermost div has a p with a span inside
    // and is the parent of that p.
    EXPECT_EQ(page.get("t", "margin-top"), "9px");
    EXPECT_EQ(page.of(parent).serialize("padding-top"), "1px");
    // The outermost div, whose :has() has to find the span a thousand levels down.
    EXPECT_EQ(page.of(*doc.node(page.tag("body")).first_child).serialize("padding-top"), "1px");
    // --v40 would hold 2^40 values: invalid, so it is gone and the fallback applies; --v10
    // is a list of 1,024 lengths, which padding does not take, so padding resets.
    EXPECT_EQ(page.get("t", "margin-left"), "3px");
    EXPECT_EQ(page.get("t", "padding-left"), "0px");
    EXPECT_FALSE(page.of(page.id("t")).custom_properties.contains("--v40"));
    EXPECT_TRUE(page.of(page.id("t")).custom_properties.contains("--v10"));
}

TEST(Cascade, DeepArenaDoesNotExhaustTheStack)
{
    dom::Document doc;
    dom::NodeId parent = doc.create(dom::NodeKind::html("html"));
    doc.insert_before(0, parent);
    // Deep enough that a walk with one call per level would be likely to overflow the machine
    // stack.
    for (int i = 0; i < 100000; ++i) {
        dom::NodeId child = doc.create(dom::NodeKind::html("div"));
        doc.insert_before(parent, child);
        parent = child;
    }
    doc.insert_before(parent, doc.create(dom::NodeKind::text("deep")));
    css::MatchContext context;
    std::vector<css::Stylesheet> sheets { sheet_of("div { color: red } div > div { margin: 1px }") };
    auto styles = style::cascade(doc, sheets, css::MediaEnvironment {}, context, false);
    ASSERT_TRUE(styles);
    // Each node has a slot. The text node was created last, so a style in the last slot shows that
    // the walk reached the bottom.
    ASSERT_EQ(styles->styles.size(), doc.size());
    EXPECT_TRUE(styles->styles.back());
}

} // namespace
