// The parse entry points and the tree builder rules the public suites do not reach:
// mutation logs, fragments, the scripted parser, the select contents copy, and the
// places where this parser's rules differ from the suites' expectations.
#include <gtest/gtest.h>

#include "hv/web/html/parser.hpp"
#include "hv/web/html/serializer.hpp"
#include "tree_dump.hpp"

namespace {

using namespace hv::web;
using dom::NodeId;

// Dereferences the body without a check, so a document passed here must have one. The result
// leaves out the body's own tags.
std::string body_html(const dom::Document& document)
{
    std::string out;
    html::serialize_children(document, *document.body(), out);
    return out;
}

TEST(HtmlParse, WholeDocumentLeavesAnEmptyLog)
{
    // One input covers several repairs. The b still open at </p> is reopened around z, the table
    // then lands inside that b, and the bare td gets its tbody and tr supplied.
    auto document = html::parse_with_options("<!doctype html><p id=a>x<b>y</p>z<table><td>1</table>", {});
    EXPECT_TRUE(document.mutations.empty());
    EXPECT_EQ(document.quirks, dom::QuirksMode::NoQuirks);
    EXPECT_EQ(document.by_id("a").size(), 1u);
    EXPECT_EQ(body_html(document), "<p id=\"a\">x<b>y</b></p><b>z<table><tbody><tr><td>1</td></tr></tbody></table></b>");

    // Empty input still produces html, head and body, and the lack of a doctype is what turns
    // quirks mode on.
    auto page = html::parse_with_url("", "http://example.test/");
    EXPECT_EQ(page.url, "http://example.test/");
    EXPECT_EQ(page.quirks, dom::QuirksMode::Quirks);
    EXPECT_EQ(html::testing::dump_document(page), "| <html>\n|   <head>\n|   <body>\n");
}

TEST(HtmlParse, AttributesOfARepeatedName)
{
    // Attribute names are lowercased before they are compared, so Class and CLASS collide, and the
    // first value, x, is kept.
    auto document = html::parse_with_options("<DIV Class=x CLASS=y>", {});
    EXPECT_EQ(body_html(document), "<div class=\"x\"></div>");
}

TEST(HtmlParse, LineFeedAfterPre)
{
    EXPECT_EQ(body_html(html::parse_with_options("<pre>\nx</pre>", {})), "<pre>x</pre>");
    // Only the first of the two line feeds is dropped. The text is read directly, so the check
    // does not depend on how the serializer writes a leading line feed.
    auto two = html::parse_with_options("<pre>\n\nx</pre>", {});
    EXPECT_EQ(two.text_content(*two.body()), "\nx");
    EXPECT_EQ(body_html(html::parse_with_options("<textarea>\n</textarea>", {})), "<textarea></textarea>");
}

TEST(HtmlParse, NoscriptFollowsTheScriptingFlag)
{
    const char* text = "<body><noscript><b>x</b></noscript>";
    // With scripting on, the content is one text node, but text under noscript is serialized
    // unescaped, so this markup would look the same with the flag off.
    EXPECT_EQ(body_html(html::parse_with_options(text, { .scripting = true })), "<noscript><b>x</b></noscript>");
    auto off = html::parse_with_options(text, { .scripting = false });
    NodeId noscript = *off.node(*off.body()).first_child;
    // For that reason the off case checks the node kind: the first child must be the b element,
    // not text.
    EXPECT_TRUE(off.node(*off.node(noscript).first_child).kind.is<dom::NodeKind::Element>());
}

TEST(HtmlParse, FrameSetOkComesBackAfterATemplateInTheHead)
{
    // The implied body clears the template's hold on frameset-ok, so a frameset replaces it.
    auto document = html::parse_with_options("<head><template></template></head><div><frameset>", {});
    // The div and its implied body are both missing from the dump. If frameset-ok were still off,
    // the frameset tag would be ignored and both would remain.
    EXPECT_EQ(html::testing::dump_document(document),
        "| <html>\n|   <head>\n|     <template>\n|       content\n|   <frameset>\n");
}

TEST(HtmlParse, FormsInsideATemplateTable)
{
    // Each form start tag in a template's table makes an element; none becomes the form pointer.
    auto document = html::parse_with_options("<template><table><form><form></table></template><form>", {});
    // The form after the template is the proof that the pointer stayed unset, because a set
    // pointer would make the parser ignore that start tag.
    EXPECT_EQ(html::testing::dump_document(document),
        "| <html>\n|   <head>\n|     <template>\n|       content\n|         <table>\n|           <form>\n"
        "|           <form>\n|   <body>\n|     <form>\n");
}

TEST(HtmlFragment, ReturnsDetachedNodesAndLeavesTheLog)
{
    dom::Document document = html::parse_with_options("<div id=d><form id=f><p id=p></p></form></div>", {});
    // This edit comes before the log size is taken, so the later comparison covers only what the
    // fragment parse itself might add.
    document.set_attr(document.by_id("d")[0], "title", "t");
    const std::size_t log = document.mutations.size();

    // The new nodes live in the document passed in, so their ids are looked up there. The three
    // roots are the text a, the b, and the i whose end tag is supplied.
    auto nodes = html::parse_fragment_with_options(document, document.by_id("d")[0], "a<b>x</b><i>", {});
    ASSERT_EQ(nodes.size(), 3u);
    for (NodeId node : nodes)
        EXPECT_FALSE(document.node(node).parent.has_value());
    EXPECT_EQ(document.mutations.size(), log);
    std::string markup;
    for (NodeId node : nodes)
        html::serialize_one(document, node, markup);
    EXPECT_EQ(markup, "a<b>x</b><i></i>");

    // A textarea context reads markup as text.
    NodeId textarea = document.create(dom::NodeKind::html("textarea"));
    // The context element is never inserted anywhere; the element alone decides how the text is
    // read.
    auto text = html::parse_fragment_with_options(document, textarea, "<b>x</b>", {});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(document.node(text[0]).kind.if_text()->data, "<b>x</b>");

    // Inside a form, a form start tag is ignored (the form pointer is set); elsewhere it is not.
    auto in_form = html::parse_fragment_with_options(document, document.by_id("p")[0], "<form>", {});
    // The p lies below the form f, so the search for an enclosing form must climb through the
    // ancestors of the context.
    EXPECT_TRUE(in_form.empty());
    // Here the context is the form itself, so that search has to begin at the context and not at
    // its parent.
    auto in_form_itself = html::parse_fragment_with_options(document, document.by_id("f")[0], "<form>", {});
    EXPECT_TRUE(in_form_itself.empty());
    // Empty input gives no nodes at all, not an empty text node.
    auto outside = html::parse_fragment_with_options(document, textarea, "", {});
    EXPECT_TRUE(outside.empty());
    NodeId div = document.create(dom::NodeKind::html("div"));
    EXPECT_EQ(html::parse_fragment_with_options(document, div, "<form>", {}).size(), 1u);
}

TEST(HtmlScriptedParser, StopsAfterEachScriptAndParsesWrittenTextFirst)
{
    // A step ends when a script element is complete and returns that element. The style between
    // the two scripts holds raw text as well but must not cause a pause.
    html::Parser parser("<p>a<script>one</script>b<style>s</style><script>two</script>c");
    auto first = parser.parse_step();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(parser.document().text_content(*first), "one");
    // The written text is read before the rest of the page, which resumes at b. Its CR LF pair
    // comes out as a single line feed, as the expected markup below shows.
    parser.write("<i>w\r\n</i>");
    auto second = parser.parse_step();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(parser.document().text_content(*second), "two");
    // The last step has only c left to read. It reaches the end of the input without meeting a
    // script, so it returns nothing.
    EXPECT_FALSE(parser.parse_step().has_value());
    EXPECT_EQ(body_html(parser.document()), "<p>a<script>one</script><i>w\n</i>b<style>s</style><script>two</script>c</p>");

    // Many scripts, each writing: every write comes right after its script.
    std::string page;
    // The bar after each script marks where the page's own text resumes, so a write that lands too
    // late would show up behind a bar.
    for (int i = 0; i < 3000; ++i)
        page += "<script>s</script>|";
    html::Parser writer(page);
    std::size_t writes = 0;
    // Each pause writes its own number before the next step runs, so both the count and the order
    // of the writes can be read from the result.
    while (auto script = writer.parse_step()) {
        writer.write("<b>" + std::to_string(writes++) + "</b>");
        (void)script;
    }
    EXPECT_EQ(writes, 3000u);
    std::string written;
    html::serialize_children(writer.document(), *writer.document().body(), written);
    // (The first script is in the head; the body starts with what it wrote.)
    EXPECT_TRUE(written.starts_with("<b>0</b>|<script>s</script><b>1</b>|")) << written.substr(0, 120);
    EXPECT_TRUE(written.ends_with("<script>s</script><b>2999</b>|")) << written.substr(written.size() - 120);

    // Without pausing, one step parses everything.
    auto whole = html::parse_with_options("<script>x</script><script>y</script>", {});
    EXPECT_EQ(html::testing::dump_document(whole),
        "| <html>\n|   <head>\n|     <script>\n|       \"x\"\n|     <script>\n|       \"y\"\n|   <body>\n");
}

TEST(HtmlSelectedContent, CopiesTheChosenOption)
{
    // The attribute strings are pasted straight after the tag name, so a non-empty one has to
    // begin with a space: " size=3" gives <select size=3>.
    struct Case {
        const char* select_attributes;
        const char* a_attributes;
        const char* b_attributes;
        const char* expected;
    };
    // If nothing is selected, the first option is copied only for a drop-down. Sizes 3 and +2 make
    // a list box, so the target ends up empty, as it does with multiple. The values 3px, the empty
    // one and 99999999999 do not count as a list size, so A is copied. If both options are
    // selected, the last one, B, wins.
    const Case cases[] = {
        { "", "", " selected", "<b>B</b>" },
        { "", "", "", "<i>A</i>" },
        { " size=3", "", "", "" },
        { " size=3px", "", "", "<i>A</i>" },
        { " size=' 1 '", "", "", "<i>A</i>" },
        { " size=''", "", "", "<i>A</i>" },
        { " size=+2", "", "", "" },
        { " size=99999999999", "", "", "<i>A</i>" },
        { " multiple", "", "", "" },
        { " multiple", " selected", " selected", "<b>B</b>" },
    };
    for (const Case& c : cases) {
        // The text old must disappear in every case, even in those where no option is chosen.
        std::string text = std::string("<select") + c.select_attributes + "><button><selectedcontent>old</selectedcontent></button>"
            + "<option" + c.a_attributes + "><i>A</i></option><option" + c.b_attributes + "><b>B</b></option></select>";
        SCOPED_TRACE(text);
        auto document = html::parse_with_options(text, {});
        std::optional<NodeId> target;
        for (NodeId node : document.descendants(0)) {
            const auto* element = document.node(node).kind.if_element();
            if (element && element->tag == "selectedcontent")
                target = node;
        }
        ASSERT_TRUE(target.has_value());
        std::string inside;
        html::serialize_children(document, *target, inside);
        EXPECT_EQ(inside, c.expected);
    }
}

// The copy rule written out step by step, one walk per select, as a reference.
void naive_update(dom::Document& document)
{
    // The namespace is checked too, so an element of the same name outside Html does not count.
    auto is = [&](NodeId node, std::string_view tag) {
        const auto* element = document.node(node).kind.if_element();
        return element && element->ns == dom::Namespace::Html && element->tag == tag;
    };
    // The selects are collected before anything changes, because the updates below remove and add
    // nodes in the tree this loop walks. They are then handled in document order, an outer select
    // before the ones nested in it.
    std::vector<NodeId> selects;
    for (NodeId node : document.descendants(0)) {
        if (is(node, "select"))
            selects.push_back(node);
    }
    for (NodeId select : selects) {
        std::optional<NodeId> target;
        std::vector<NodeId> options;
        for (NodeId node : document.descendants(select)) {
            // Keeps the starting node out, whether or not the walk yields it.
            if (node == select)
                continue;
            // Only the first selectedcontent becomes the target; later ones under the same select
            // stay as they are.
            if (!target && is(node, "selectedcontent"))
                target = node;
            if (is(node, "option"))
                options.push_back(node);
        }
        if (!target)
            continue;
        // The loop does not stop at the first match, so the last option with a selected attribute
        // wins.
        std::optional<NodeId> chosen;
        for (NodeId option : options) {
            if (document.has_attr(option, "selected"))
                chosen = option;
        }
        auto size = document.attr(select, "size");
        // Only the exact text 4 counts as a list size here, which covers the single size used in
        // the cases below. A case with another number would be treated as a drop-down by this
        // reference.
        bool drop_down = !document.has_attr(select, "multiple") && (!size || *size != "4");
        if (!chosen && !options.empty() && drop_down)
            chosen = options.front();
        // The target is emptied even when no option was chosen. The first child is read again on
        // each round because detaching changes it.
        while (auto child = document.node(*target).first_child)
            document.detach(*child);
        if (chosen) {
            // The child ids are collected first, so the walk over the option is finished before
            // cloning adds nodes.
            std::vector<NodeId> children;
            for (NodeId child : document.children(*chosen))
                children.push_back(child);
            // Clones are inserted so the option keeps its own children. With no reference node,
            // insert_before appends, which preserves their order.
            for (NodeId child : children)
                document.insert_before(*target, document.clone_subtree(child));
        }
    }
}

TEST(HtmlSelectedContent, NestedSelectsMatchTheStepByStepRule)
{
    // Most cases put selects inside templates inside other selects, where it matters which select
    // claims a target or an option. The last has two separate selects: the first copies 2, and the
    // multiple one has nothing selected, so its x is removed.
    const char* cases[] = {
        "<select><template><select><selectedcontent></selectedcontent><option selected>a</option></select>"
        "</template><option>b</select>",
        "<select><template><select><template><selectedcontent>old</selectedcontent><option>x<b>y</b>",
        "<select><option selected><template><option selected>inner</option></template>outer</option>"
        "<template><select><selectedcontent></selectedcontent><option>z</select></template></select>",
        "<select size=4><template><select><selectedcontent></selectedcontent><option selected><template>"
        "<option selected>deep</option></template>t</select></template><option>q</select>",
        "<select><selectedcontent></selectedcontent><option>1<option selected>2</select>"
        "<select multiple><selectedcontent>x</selectedcontent><option>3</select>",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Parsing already fills targets, as the test above shows, so both updates start from that
        // state, each on its own clone.
        auto parsed = html::parse_with_options(text, {});
        auto expected = parsed.clone();
        naive_update(expected);
        auto actual = parsed.clone();
        // Node 0 is the document, so the update covers the whole tree, as the reference does.
        html::update_selectedcontent(actual, 0);
        std::string want, got;
        html::serialize_one(expected, 0, want);
        html::serialize_one(actual, 0, got);
        EXPECT_EQ(got, want);
    }
}

} // namespace
