/*
 * Checks how presentational HTML attributes become CSS declarations. Each table case is parsed
 * into its own document, the element with id "t" is looked up, and its hints are flattened to one
 * string by text_of for comparison. Because whole strings are compared, the order of the
 * declarations is part of what is expected. The later tests call the value parsers, the body link
 * colour lookup and the attribute filter directly.
 */
#include "hv/web/style/hints.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"
#include "hv/web/html/parser.hpp"

namespace {

using namespace hv::web;

dom::Document parse(std::string_view html) { return html::parse_with_options(html, {}); }

// The element carrying id="t".
dom::NodeId target(const dom::Document& doc)
{
    auto ids = doc.by_id("t");
    // A fatal assertion cannot be used in a function that returns a value, so a missing id is
    // recorded as a failure and node 0 stands in, which avoids indexing an empty list.
    EXPECT_FALSE(ids.empty());
    return ids.empty() ? 0 : ids[0];
}

// "name: value" per declaration, joined by "; ".
std::string text_of(const std::vector<css::Declaration>& declarations)
{
    std::string out;
    for (const css::Declaration& d : declarations) {
        if (!out.empty())
            out += "; ";
        out += d.name + ": " + css::component_values_to_string(d.value);
        // Hints must not be important. Checking it here covers each table case without a column
        // for it.
        EXPECT_FALSE(d.important);
    }
    return out;
}

// One row of the table: the trace label, the markup, and the exact text_of output, where an empty
// string means that no declaration may be produced.
struct HintCase {
    const char* name;
    const char* html;
    const char* hints;
};

// Cells are written inside a table because the HTML parser drops a td start tag that has no table
// around it. Some hints also read the enclosing table: cellpadding, border and rules on the table
// show up as padding and borders on the cell.
TEST(Hints, DeclarationsOfOneElement)
{
    // Worked values: font size +2 counts from 3 and gives 5, x-large, while -9 is held at 1,
    // x-small. An hr of size 5 gets a height of 3px, 5 less 2, but with noshade the full 5px and
    // zero border widths. A list start of -3 resets the counter to -4, one below the first number
    // shown; 99999999999 is held at 2147483647 first and so ends as 2147483646. With frame=lhs the
    // hidden and solid styles follow the outset ones, so they win as the later declarations.
    const HintCase cases[] = {
        { "dir with blanks", "<span id=t dir=' RTL '>", "direction: rtl" },
        { "dir auto", "<span id=t dir=auto>", "" },
        { "unlisted element keeps dir only", "<span id=t dir=ltr align=center bgcolor=red>", "direction: ltr" },
        { "div center", "<div id=t align=center>", "text-align: -webkit-center" },
        { "td middle", "<table><tr><td id=t align=middle></table>", "text-align: center" },
        { "p end", "<p id=t align=end>", "text-align: end" },
        { "td end", "<table><tr><td id=t align=end></table>", "" },
        { "font size +2", "<font id=t size=+2>", "font-size: x-large" },
        { "font size -9", "<font id=t size=-9>", "font-size: x-small" },
        { "font size 7", "<font id=t size=7>", "font-size: xxx-large" },
        { "font size lone plus", "<font id=t size=+>", "" },
        { "font face", "<font id=t face='Arial, ,Serif'>", "font-family: \"Arial\",\"Serif\"" },
        { "font face blanks", "<font id=t face=' , '>", "" },
        { "hr size 1", "<hr id=t size=1>", "border-bottom-width: 0px" },
        { "hr size 0", "<hr id=t size=0>", "" },
        { "hr size 5", "<hr id=t size=5>", "height: 3px" },
        { "hr size noshade",
            "<hr id=t size=5 noshade>",
            "border-top-style: solid; border-right-style: solid; border-bottom-style: solid; border-left-style: solid; height: 5px; "
            "border-top-width: 0px; border-right-width: 0px; border-bottom-width: 0px; border-left-width: 0px" },
        { "hr align left", "<hr id=t align=left>", "margin-left: 0px; margin-right: auto" },
        { "ol start -3", "<ol id=t start=-3>", "counter-reset: list-item -4" },
        { "ol start 3x", "<ol id=t start=3x>", "" },
        { "ol reversed", "<ol id=t reversed>", "counter-increment: list-item -1" },
        { "ol start beyond 32 bits clamps", "<ol id=t start=99999999999>", "counter-reset: list-item 2147483646" },
        { "li DISC", "<ul><li id=t type=DISC></ul>", "" },
        { "ul DISC", "<ul id=t type=DISC>", "list-style-type: disc" },
        { "ul round", "<ul id=t type=round>", "list-style-type: circle" },
        { "div align center", "<div id=t align=center>", "text-align: -webkit-center" },
        { "td width 7e2", "<table><tr><td id=t width=7e2></table>", "width: 7px" },
        { "td width percent", "<table><tr><td id=t width='5 %'></table>", "width: 5%" },
        { "td width fraction", "<table><tr><td id=t width=' 12.5px'></table>", "width: 12.5px" },
        { "table empty border",
            "<table id=t border=''>",
            "border-top-width: 1px; border-right-width: 1px; border-bottom-width: 1px; border-left-width: 1px; border-top-style: outset; "
            "border-right-style: outset; border-bottom-style: outset; border-left-style: outset" },
        { "table border 0", "<table id=t border=0>", "" },
        { "table huge border clamps",
            "<table id=t border=99999999999999>",
            "border-top-width: 2147483647px; border-right-width: 2147483647px; border-bottom-width: 2147483647px; "
            "border-left-width: 2147483647px; border-top-style: outset; border-right-style: outset; border-bottom-style: outset; "
            "border-left-style: outset" },
        { "table frame lhs",
            "<table id=t frame=lhs border=2>",
            "border-top-width: 2px; border-right-width: 2px; border-bottom-width: 2px; border-left-width: 2px; border-top-style: outset; "
            "border-right-style: outset; border-bottom-style: outset; border-left-style: outset; border-top-style: hidden; "
            "border-right-style: hidden; border-bottom-style: hidden; border-left-style: solid" },
        { "cell of a rules=rows table",
            "<table rules=rows><tr><td id=t></table>",
            "border-top-width: 1px; border-top-style: solid; border-bottom-width: 1px; border-bottom-style: solid" },
        { "cell of a border=0 table", "<table border=0><tr><td id=t></table>", "" },
        { "cell of a bordered table with cellpadding",
            "<table border cellpadding=3><tr><td id=t></table>",
            "padding-top: 3px; padding-right: 3px; padding-bottom: 3px; padding-left: 3px; border-top-width: 1px; border-top-style: inset; "
            "border-bottom-width: 1px; border-bottom-style: inset; border-left-width: 1px; border-left-style: inset; "
            "border-right-width: 1px; border-right-style: inset" },
        { "text input width and hspace", "<input id=t type=text width=50 hspace=5>", "margin-left: 5px; margin-right: 5px" },
        { "image input width", "<input id=t type=IMAGE width=50>", "width: 50px" },
        { "iframe frameborder NO",
            "<iframe id=t frameborder=NO></iframe>",
            "border-top-width: 0px; border-right-width: 0px; border-bottom-width: 0px; border-left-width: 0px" },
        { "select size 1", "<select id=t size=1></select>", "" },
        { "select size 3", "<select id=t size=3></select>", "height: 3lh" },
        { "textarea cols 0", "<textarea id=t cols=0></textarea>", "" },
        { "textarea cols and wrap", "<textarea id=t cols=20 wrap=OFF></textarea>", "width: 20ch; white-space: pre" },
        { "pre width 0", "<pre id=t width=0></pre>", "width: 0ch" },
        { "body margins", "<body id=t marginwidth=4 topmargin=2>", "margin-left: 4px; margin-right: 4px; margin-top: 2px" },
        { "body text colour", "<body id=t text=red>", "color: rgba(255,0,0,1)" },
        { "td bgcolor and background",
            "<table><tr><td id=t bgcolor=blue background=' a.png '></table>",
            "background-color: rgba(0,0,255,1); background-image: url(\"a.png\")" },
        { "br clear all", "<br id=t clear=ALL>", "clear: both" },
        { "img border and align", "<img id=t border=2 align=absmiddle>",
            "border-top-width: 2px; border-top-style: solid; border-right-width: 2px; border-right-style: solid; border-bottom-width: 2px; "
            "border-bottom-style: solid; border-left-width: 2px; border-left-style: solid; vertical-align: middle" },
    };
    // A fresh document per row keeps the id "t" unique, and the trace label tells which row
    // failed.
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        dom::Document doc = parse(c.html);
        EXPECT_EQ(text_of(style::hints::presentational_hints(doc, target(doc))), c.hints);
    }
}

TEST(Hints, NonElementsHaveNone)
{
    dom::Document doc = parse("<p>text<!-- c --></p>");
    // Walks each node id, so the document node, the text and the comment are all asked. Since
    // these have no element data, the call has to return an empty list for them.
    for (dom::NodeId id = 0; id < doc.size(); ++id) {
        if (!doc.node(id).kind.if_element()) {
            EXPECT_TRUE(style::hints::presentational_hints(doc, id).empty());
        }
    }
}

TEST(Hints, ValueParsers)
{
    using style::hints::parse_dimension;
    using style::hints::parse_non_negative_integer;
    // Turns the optional result into text so that a rejected value can be compared as "none". The
    // serializer takes a list, hence the span of length one over the parsed value.
    auto dim = [](std::string_view text) -> std::string {
        auto v = parse_dimension(text);
        return v ? css::component_values_to_string(std::span(&*v, 1)) : "none";
    };
    // At least one digit is needed and a sign is refused. Trailing letters are ignored, so "7e2"
    // stops at the e and gives 7px rather than 700px, yet a second dot as in "1.2.3" rejects the
    // whole value.
    EXPECT_EQ(dim("50%"), "50%");
    EXPECT_EQ(dim("0"), "0px");
    EXPECT_EQ(dim("."), "none");
    EXPECT_EQ(dim("-5"), "none");
    EXPECT_EQ(dim("abc"), "none");
    EXPECT_EQ(dim("1.2.3"), "none");
    EXPECT_EQ(dim("7e2"), "7px");
    // The leading blank is skipped and the unit ignored; the number token must still be marked as
    // not an integer.
    auto fraction = parse_dimension(" 12.5px");
    ASSERT_TRUE(fraction);
    EXPECT_FALSE(fraction->if_token()->number.is_integer);

    // Any sign is refused, even "+5" and "-0", while trailing letters are dropped. A value too
    // large for 64 bits gives no result instead of being clamped, and the largest one that fits is
    // still accepted.
    EXPECT_EQ(parse_non_negative_integer("+5"), std::nullopt);
    EXPECT_EQ(parse_non_negative_integer("-0"), std::nullopt);
    EXPECT_EQ(parse_non_negative_integer("42abc"), 42);
    EXPECT_EQ(parse_non_negative_integer("1234567890123456789012345"), std::nullopt);
    EXPECT_EQ(parse_non_negative_integer("9223372036854775807"), INT64_MAX);

    using style::hints::font_size_keyword;
    // A signed size is an offset from 3, so "-1" gives 2, small. Results are held between 1 and 7,
    // which turns "+9" into xxx-large and the unsigned "0" into x-small.
    EXPECT_EQ(font_size_keyword("-1"), "small");
    EXPECT_EQ(font_size_keyword("+9"), "xxx-large");
    EXPECT_EQ(font_size_keyword("0"), "x-small");
    // Adding 3 to the largest 64-bit integer does not fit in 64 bits, so this extreme offset must
    // reach the upper limit without wrapping round to a small size.
    EXPECT_EQ(font_size_keyword("+9223372036854775807"), "xxx-large");
    EXPECT_EQ(font_size_keyword("-9223372036854775807"), "x-small");
    EXPECT_EQ(font_size_keyword("x"), std::nullopt);
}

// The colour is read from the body's attribute but asked for on behalf of one element. An a with
// an href counts as a link even when the href is empty; the one without gets no colour. Asking for
// "vlink" gives nothing because this body does not set it.
TEST(Hints, LinkColourComesFromTheBody)
{
    dom::Document doc = parse("<body link=red><a id=t href=''>x</a><a id=u>y</a>");
    auto colour = style::hints::body_link_color(doc, target(doc), "link");
    ASSERT_TRUE(colour);
    EXPECT_EQ(text_of({ *colour }), "color: rgba(255,0,0,1)");
    EXPECT_FALSE(style::hints::body_link_color(doc, doc.by_id("u")[0], "link"));
    EXPECT_FALSE(style::hints::body_link_color(doc, target(doc), "vlink"));
}

// The names are checked against node 0, the document itself, so these answers do not depend on a
// particular element. Matching is by exact lower case: the HTML parser lowercases attribute names,
// so "BGCOLOR" is not recognised.
TEST(Hints, HintAttributesCoverEveryAttributeTheTableReads)
{
    dom::Document doc = parse("<p>");
    for (std::string_view name : { "bgcolor", "marginwidth", "marginheight", "leftmargin", "rightmargin", "topmargin", "bottommargin",
             "frameborder", "cellpadding", "dir" })
        EXPECT_TRUE(style::hints::is_hint_attribute(doc, 0, name)) << name;
    for (std::string_view name : { "BGCOLOR", "title", "href", "class" })
        EXPECT_FALSE(style::hints::is_hint_attribute(doc, 0, name)) << name;
}

} // namespace
