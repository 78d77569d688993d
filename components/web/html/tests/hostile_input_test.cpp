// Input built to make a parser recurse, loop or go quadratic: deep nesting, misnested
// formatting elements, huge attribute counts, tables of unclosed links, and every
// prefix of a document. Each must parse, serialize and copy without a crash; the
// limits on the stack of open elements and the formatting list must leave documents
// within them exactly as the standard builds them.
#include <gtest/gtest.h>

#include "hv/web/dom/json_form.hpp"
#include "hv/web/html/parser.hpp"
#include "hv/web/html/serializer.hpp"
#include "tree_dump.hpp"

namespace {

using namespace hv::web;
using dom::NodeId;

std::string repeat(std::string_view text, std::size_t count)
{
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// The number of ancestors of the deepest node (tree order visits parents first).
std::size_t depth_of(const dom::Document& document)
{
    std::vector<std::size_t> depth(document.size(), 0);
    std::size_t deepest = 0;
    for (NodeId node : document.descendants(0)) {
        if (auto parent = document.node(node).parent)
            depth[node] = depth[*parent] + 1;
        deepest = std::max(deepest, depth[node]);
    }
    return deepest;
}

// Parses, serializes, copies and writes the JSON form; returns the document.
dom::Document round_trip(const std::string& text)
{
    auto document = html::parse_with_options(text, {});
    std::string markup;
    html::serialize_one(document, 0, markup);
    EXPECT_FALSE(markup.empty());
    auto copy = document.clone();
    copy.clone_subtree(0);
    EXPECT_FALSE(dom::to_json(document).empty());
    return document;
}

TEST(HtmlHostileInput, DeepNestingIsCapped)
{
    auto document = round_trip(repeat("<div>", 200000) + repeat("</p>", 200000));
    std::size_t divs = 0;
    for (NodeId node : document.descendants(0)) {
        const auto* element = document.node(node).kind.if_element();
        divs += element && element->tag == "div";
    }
    EXPECT_EQ(divs, 200000u);
    // html, body and 510 divs fill the stack; deeper divs become siblings at the last level.
    EXPECT_EQ(depth_of(document), 512u);
}

TEST(HtmlHostileInput, NestingWithinTheCapIsExact)
{
    auto document = html::parse_with_options(repeat("<div>", 510) + "x", {});
    EXPECT_EQ(depth_of(document), 513u); // the text under the 510th div
    std::string markup;
    html::serialize_children(document, *document.body(), markup);
    EXPECT_EQ(markup, repeat("<div>", 510) + "x" + repeat("</div>", 510));
}

TEST(HtmlHostileInput, ManyDistinctFormattingElements)
{
    std::string text;
    for (int i = 0; i < 80000; ++i)
        text += "<b id=" + std::to_string(i) + ">";
    text += "x</b></b><p>y";
    auto document = round_trip(text);
    EXPECT_LE(depth_of(document), 520u);
    EXPECT_EQ(document.text_content(0).find('x') != std::string::npos, true);
}

TEST(HtmlHostileInput, TableCellsHoldingUnclosedLinks)
{
    auto document = round_trip("<table><tr>" + repeat("<td><a href=#>x", 50000) + "</table>after");
    std::size_t links = 0;
    for (NodeId node : document.descendants(0)) {
        const auto* element = document.node(node).kind.if_element();
        links += element && element->tag == "a";
    }
    EXPECT_GE(links, 50000u);
}

TEST(HtmlHostileInput, MisnestedFormattingAndHugeAttributeCounts)
{
    round_trip(repeat("<a><b><i><p>", 20000) + repeat("</a></i><table>x", 2000));
    std::string tag = "<div";
    for (int i = 0; i < 100000; ++i)
        tag += " a" + std::to_string(i % 50000) + "=v";
    auto document = round_trip(tag + ">");
    NodeId div = *document.node(*document.body()).first_child;
    EXPECT_EQ(document.node(div).kind.if_element()->attrs.size(), 50000u);
    round_trip(repeat("<svg><math><mi>", 5000) + repeat("<template><tr>", 3000) + repeat("<select><option>", 3000));
}

TEST(HtmlHostileInput, NestedSelectsAroundManyOptions)
{
    // Templates let selects nest; each select's contents are walked once for its options.
    auto document = round_trip(repeat("<select><template>", 250) + "<selectedcontent></selectedcontent>"
        + repeat("<option selected>x", 100000));
    EXPECT_GT(document.size(), 100000u);
}

TEST(HtmlHostileInput, ReconstructionCannotMultiplyTheDocument)
{
    // 500 formatting elements closed by every paragraph end and rebuilt by every letter:
    // the elements rebuilt are limited by the input's length.
    std::string text = "<p>";
    for (int i = 0; i < 500; ++i)
        text += "<b id=" + std::to_string(i) + ">";
    text += repeat("</p><p>x", 20000);
    auto document = round_trip(text);
    EXPECT_LT(document.size(), text.size());

    // Within the budget every paragraph gets its formatting elements back.
    auto small = html::parse_with_options("<p><b><i>one</p><p>two</p><p>three", {});
    std::string markup;
    html::serialize_children(small, *small.body(), markup);
    EXPECT_EQ(markup, "<p><b><i>one</i></b></p><p><b><i>two</i></b></p><p><b><i>three</i></b></p>");
}

TEST(HtmlHostileInput, SelectCopiesCannotMultiplyTheDocument)
{
    // Nested selects, each with its own selectedcontent, all showing one large option.
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "<select><template><selectedcontent></selectedcontent>";
    text += "<option selected>" + repeat("<i>x</i>", 20000);
    auto document = round_trip(text);
    EXPECT_LT(document.size(), 4 * text.size());
}

TEST(HtmlHostileInput, RepeatedBodyTagsWithManyAttributes)
{
    // Each repeated body tag adds the attributes the body lacks; the first value wins.
    std::string text = "<body";
    for (int i = 0; i < 40000; ++i)
        text += " a" + std::to_string(i) + "=1";
    text += "><body";
    for (int i = 0; i < 40000; ++i)
        text += " a" + std::to_string(i * 2) + "=2";
    text += " id=b>";
    auto document = round_trip(text);
    NodeId body = *document.body();
    const auto& attrs = document.node(body).kind.if_element()->attrs;
    EXPECT_EQ(attrs.size(), 60001u);
    EXPECT_EQ(document.attr(body, "a2"), "1");
    EXPECT_EQ(document.attr(body, "a79998"), "2");
    EXPECT_EQ(document.by_id("b").size(), 1u);
}

std::string attributes(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += " x" + std::to_string(i);
    return out;
}

std::size_t attribute_count(const dom::Document& document)
{
    std::size_t count = 0;
    for (const auto& node : document.nodes) {
        if (const auto* element = node.kind.if_element())
            count += element->attrs.size();
    }
    return count;
}

TEST(HtmlHostileInput, FormattingElementsWithManyAttributes)
{
    // Copies made again and again of one start tag with 50,000 attributes: by the
    // adoption agency, by reconstruction, and compared for equal entries.
    const std::string many = attributes(50000);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        { "adoption agency", "<a" + many + ">" + repeat("<div></a>", 50000) },
        { "reconstruction", "<p><b" + many + ">" + repeat("</p><p>x", 50000) },
        { "equal entries", repeat("<b" + many + ">", 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = round_trip(c.text);
        EXPECT_LT(attribute_count(document), 2 * c.text.size());
    }
}

TEST(HtmlHostileInput, IntegrationPointWithManyAttributes)
{
    // Every character run inside the annotation-xml asks whether it is an integration point.
    auto document = round_trip("<math><annotation-xml" + attributes(50000) + " encoding=text/html>"
        + repeat("x<!---->", 100000));
    EXPECT_EQ(document.size(), 200006u);
}

TEST(HtmlHostileInput, RepeatedTagsOverAFullStack)
{
    // Each of these tags searches the stack of open elements; with 500 elements open
    // and the searched name absent or beyond a boundary, the searches must not add up.
    struct Case {
        const char* name;
        std::string text;
        std::size_t nodes;
    };
    const Case cases[] = {
        { "li", repeat("<span>", 510) + repeat("<li>", 200000), 200514 },
        { "unmatched end tag", repeat("<x1>", 510) + repeat("</y>", 200000), 514 },
        { "end tag beyond a special element", "<y><object>" + repeat("<x1>", 508) + repeat("</y>", 200000), 514 },
        { "heading end tag", repeat("<span>", 510) + repeat("</h1>", 200000), 514 },
        { "end tags in foreign content", repeat("<svg>", 500) + repeat("</html>x", 100000), 505 },
        { "end tags under foreignObject", repeat("<svg><foreignObject>", 250) + repeat("</x></b>", 100000), 504 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip(c.text).size(), c.nodes);
    }
}

TEST(HtmlHostileInput, ManyScriptWritesBeforeALongRest)
{
    // Each write goes in before a megabyte of unread text without moving it.
    html::Parser parser(repeat("<script></script>", 20000) + repeat("<p>tail</p>", 100000));
    std::size_t writes = 0;
    while (parser.parse_step()) {
        parser.write("<i>w</i>");
        ++writes;
    }
    EXPECT_EQ(writes, 20000u);
    EXPECT_GT(parser.document().size(), 200000u);
}

TEST(HtmlHostileInput, EveryCutOfADocument)
{
    const std::string text
        = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head><title>T &amp; t</title>"
          "<script>if (a < b) { document.write('<!--x'); }</script><style>p{}</style></head>"
          "<body a=1><p class='c' id=p>one&nbsp;two&#x41;&#65<b><i>bi</b>i</i><!-- c -->"
          "<table><caption>c</caption><colgroup><col></colgroup><tbody><tr><td>1<td>2</table>"
          "<svg viewbox='0 0 1 1'><foreignObject><div>f</div></foreignObject><![CDATA[cd]]></svg>"
          "<math><mi>m</mi><annotation-xml encoding=text/html><p>a</annotation-xml></math>"
          "<select><option selected>o<selectedcontent></selectedcontent></select>"
          "<template><td>t</template><frameset><pre>\n\nx</pre><textarea>\nq</textarea><plaintext>p";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto document = html::parse_with_options(std::string_view(text).substr(0, cut), {});
        std::string markup;
        html::serialize_one(document, 0, markup);
        dom::Document fragment_host;
        NodeId context = fragment_host.create(dom::NodeKind::html("td"));
        html::parse_fragment_with_options(fragment_host, context, std::string_view(text).substr(cut), {});
    }
}

} // namespace
