/*
 * Builds small trees by hand and compares the markup written for them with exact strings. Node 0
 * of a new Document is its root; add hangs a node under a parent and returns the id that later
 * calls use as their parent. The finished tree is then read through outer, which includes the node
 * itself, or inner, which gives only what is below it. Since no parser runs, a tree can hold
 * things markup would not produce, such as a br with a text child. The escaping test needs no tree
 * and calls the escape function directly.
 */
#include "hv/web/html/serializer.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace hv::web::dom;
using hv::web::html::EscapeMode;

std::string outer(const Document& doc, NodeId id)
{
    std::string out;
    hv::web::html::serialize_one(doc, id, out);
    return out;
}

std::string inner(const Document& doc, NodeId id)
{
    std::string out;
    hv::web::html::serialize_children(doc, id, out);
    return out;
}

// Nodes have to be added in document order, because insert_before without a reference node puts
// the new one last.
NodeId add(Document& doc, NodeId parent, NodeKind kind)
{
    NodeId id = doc.create(std::move(kind));
    doc.insert_before(parent, id);
    return id;
}

TEST(Serializer, EscapesInBothModes)
{
    struct Case {
        std::string text;
        EscapeMode mode;
        std::string expected;
    };
    // The no-break space is the two bytes C2 A0 in UTF-8. The third case ends in a lone C2, which
    // shows that the first byte alone is not enough for a match.
    const std::string five = "\"&<>\u00a0";
    const Case cases[] = {
        { five, EscapeMode::Attribute, "&quot;&amp;<>&nbsp;" },
        { five, EscapeMode::Text, "\"&amp;&lt;&gt;&nbsp;" },
        { "a'b\u00e9\u00c2\xc2", EscapeMode::Text, "a'b\u00e9\u00c2\xc2" }, // other characters and stray bytes stay
        { "&amp;", EscapeMode::Attribute, "&amp;amp;" },
        { "", EscapeMode::Text, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The < already in the output must survive unescaped, which shows that the function
        // appends and leaves earlier text alone.
        std::string out = "<";
        hv::web::html::escape_into(out, c.text, c.mode);
        EXPECT_EQ(out, "<" + c.expected);
    }
}

TEST(Serializer, ElementsAttributesCommentsAndDoctype)
{
    Document doc;
    add(doc, 0, NodeKind::doctype("html", "-//W3C//DTD HTML 4.01//EN", "http://www.w3.org/TR/html4/strict.dtd"));
    NodeId html = add(doc, 0, NodeKind::html("html", { { "lang", "en" }, { "data-x", "" }, { "title", "a\"b&c<d>" } }));
    add(doc, html, NodeKind::comment("a < b & c"));
    NodeId svg = add(doc, html, NodeKind::element(Namespace::Svg, "linearGradient", { { "xlink:href", "#g" } }));
    add(doc, svg, NodeKind::element(Namespace::Svg, "br"));
    add(doc, html, NodeKind::html("img", { { "src", "x.png" } }));
    add(doc, html, NodeKind::text("1 < 2"));
    // The doctype is written with its name only, without the two identifiers. The comment keeps
    // its < and &, and the Svg br gets an end tag because void elements exist only in the Html
    // namespace.
    EXPECT_EQ(outer(doc, 0),
        "<!DOCTYPE html><html lang=\"en\" data-x=\"\" title=\"a&quot;b&amp;c<d>\"><!--a < b & c-->"
        "<linearGradient xlink:href=\"#g\"><br></br></linearGradient><img src=\"x.png\">1 &lt; 2</html>");
    EXPECT_EQ(inner(doc, svg), "<br></br>");
}

TEST(Serializer, VoidElementsIgnoreTheirChildren)
{
    Document doc;
    NodeId div = add(doc, 0, NodeKind::html("div"));
    NodeId br = add(doc, div, NodeKind::html("br"));
    add(doc, br, NodeKind::text("child"));
    EXPECT_EQ(outer(doc, div), "<div><br></div>");
    EXPECT_EQ(outer(doc, br), "<br>");
    EXPECT_EQ(inner(doc, br), "");
    // The serializer's void list includes keygen, and its names are matched in lower case only.
    EXPECT_TRUE(hv::web::html::serializes_as_void("keygen"));
    EXPECT_FALSE(hv::web::html::serializes_as_void("BR"));
}

TEST(Serializer, RawTextOnlyUnderHtmlRawTextParents)
{
    struct Case {
        Namespace ns;
        const char* tag;
        const char* expected;
    };
    // Raw output needs both a listed tag and the Html namespace: script under Svg is escaped, and
    // so is textarea, which is not listed.
    const Case cases[] = {
        { Namespace::Html, "script", "<script>a<b && c</script>" },
        { Namespace::Html, "style", "<style>a<b && c</style>" },
        { Namespace::Html, "noscript", "<noscript>a<b && c</noscript>" },
        { Namespace::Html, "plaintext", "<plaintext>a<b && c</plaintext>" },
        { Namespace::Svg, "script", "<script>a&lt;b &amp;&amp; c</script>" },
        { Namespace::Html, "textarea", "<textarea>a&lt;b &amp;&amp; c</textarea>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Document doc;
        NodeId element = add(doc, 0, NodeKind::element(c.ns, c.tag));
        add(doc, element, NodeKind::text("a<b && c"));
        EXPECT_EQ(outer(doc, element), c.expected);
    }
}

TEST(Serializer, TemplatesWriteTheirContents)
{
    Document doc;
    NodeId body = add(doc, 0, NodeKind::html("body"));
    NodeId tmpl = add(doc, body, NodeKind::html("template"));
    NodeId contents = add(doc, tmpl, NodeKind::fragment());
    NodeId p = add(doc, contents, NodeKind::html("p"));
    add(doc, p, NodeKind::text("in"));
    add(doc, contents, NodeKind::text("<tail>"));
    EXPECT_EQ(inner(doc, tmpl), "<p>in</p>&lt;tail&gt;");
    EXPECT_EQ(outer(doc, tmpl), "<template><p>in</p>&lt;tail&gt;</template>");
    // A fragment has no tags of its own, so writing it gives the same text as the inside of its
    // template.
    EXPECT_EQ(outer(doc, contents), "<p>in</p>&lt;tail&gt;");

    // Without contents, a template writes its own children.
    NodeId bare = add(doc, body, NodeKind::html("template"));
    add(doc, bare, NodeKind::text("own"));
    EXPECT_EQ(inner(doc, bare), "own");
}

} // namespace
