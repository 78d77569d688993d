/*
 * Tests the HTML tree and the element builders by comparing written text. Tables of small trees
 * fix the rules for escaping, attributes, void elements, raw text and fragments. Separate tests
 * cover what must panic, the independence of clones and very deep trees. The last two tables cover
 * the shorthand builders and the encoding of query strings. Most rows go through written(), so
 * building and writing are tested together.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/base/assert.hpp"
#include "hv/service_common/elements.hpp"
#include "hv/service_common/html.hpp"

namespace {

using namespace hv::service_common::html;

// write() appends to the string it gets, so each call starts with a new one.
std::string written(const Html& node)
{
    std::string out;
    node.write(out);
    return out;
}

// A tree built by the case and the text it writes.
struct WriterCase {
    const char* name;
    // A function instead of a finished tree, so the tree is built inside the loop, under the trace
    // that names its row. The lambda must capture nothing to convert to this pointer.
    Html (*build)();
    const char* expected;
};

TEST(Html, WriterGoldenTable)
{
    // Several rows are best read in pairs. The text "</" becomes "<\/" directly inside script or
    // style but "&lt;/" inside a div, and one fragment or element in between is enough to switch
    // back to the usual escaping. Likewise a repeated attr() replaces a value, while a repeated
    // class_() extends it.
    static const WriterCase cases[] = {
        { "text escapes & < > and keeps quotes",
            [] { return Html(Text { "a & b < c > d \"q\" 'a' é" }); },
            "a &amp; b &lt; c &gt; d \"q\" 'a' é" },
        { "attribute escapes & < > \" and keeps the apostrophe",
            [] { return el("p").attr("title", "a&b<c>d\"e'f é"); },
            "<p title=\"a&amp;b&lt;c&gt;d&quot;e'f é\"></p>" },
        { "an overwritten attribute keeps its place",
            [] { return el("input").attr("type", "text").attr("name", "q").attr("type", "search"); },
            "<input type=\"search\" name=\"q\">" },
        { "an empty value is the bare name, refilled in place",
            [] { return el("option").attr("selected", "").attr("value", "1"); },
            "<option selected value=\"1\"></option>" },
        { "an empty value set again with text",
            [] { return el("option").attr("selected", "").attr("value", "1").attr("selected", "yes"); },
            "<option selected=\"yes\" value=\"1\"></option>" },
        { "a name differing in case is a new pair",
            [] { return el("p").attr("id", "a").attr("ID", "b"); },
            "<p id=\"a\" ID=\"b\"></p>" },
        { "class appended after a space, twice kept twice",
            [] { return el("p").class_("a").class_("b").class_("a").class_(""); },
            "<p class=\"a b a\"></p>" },
        { "class added to an empty class value starts with a space",
            [] { return el("p").attr("class", "").class_("x"); },
            "<p class=\" x\"></p>" },
        { "an empty class adds nothing",
            [] { return el("p").class_(""); },
            "<p></p>" },
        { "void elements drop their children and end tag",
            [] { return el("br").attr("id", "b").child(Text { "lost" }).text("gone"); },
            "<br id=\"b\">" },
        { "script text is raw with </ as <\\/",
            [] { return el("script").text("if (a < b && c > \"d\") x = '</script>';"); },
            "<script>if (a < b && c > \"d\") x = '<\\/script>';</script>" },
        { "style raw child is raw with </ as <\\/",
            [] { return el("style").child(Raw { "a>b{}</style><p>" }); },
            "<style>a>b{}<\\/style><p></style>" },
        { "the same text in a div is escaped",
            [] { return el("div").text("x = '</script>' & y"); },
            "<div>x = '&lt;/script&gt;' &amp; y</div>" },
        { "a fragment inside style is written by the usual rules",
            [] { return el("style").child(Html(Fragment {}).text("a>b</")); },
            "<style>a&gt;b&lt;/</style>" },
        { "an element inside script is written by the usual rules",
            [] { return el("script").child(el("b").text("<")); },
            "<script><b>&lt;</b></script>" },
        { "raw outside script and style is byte for byte",
            [] { return el("div").child(Raw { "<b>x</b>&amp;" }); },
            "<div><b>x</b>&amp;</div>" },
        { "a fragment writes its nodes with nothing between",
            [] { return Html(Fragment {}).children(Html(Text { "a" }), el("br"), Html(Text { "b" })); },
            "a<br>b" },
        { "an empty fragment writes nothing",
            [] { return Html(Fragment {}); },
            "" },
        { "a fragment in a fragment writes in place",
            [] { return el("p").child(Html(Fragment {}).children(Html(Fragment {}).text("x"), Html(Fragment {}))).text("y"); },
            "<p>xy</p>" },
        { "an upper-case tag stored directly is neither void nor raw text",
            [] { return Html(Element { "BR", {}, {} }).child(Html(Element { "SCRIPT", {}, {} }).text("<")); },
            "<BR><SCRIPT>&lt;</SCRIPT></BR>" },
        { "attr and class on text, raw and fragment change nothing",
            [] { return Html(Fragment {}).attr("id", "x").class_("c").child(Html(Text { "t" }).attr("id", "y").class_("d")); },
            "t" },
        { "children with an empty list leave a text node as it was",
            [] { return Html(Text { "t" }).children(std::vector<Html> {}); },
            "t" },
        { "children of two, three and four",
            [] {
                // The three calls add 2, 3 and 4 items, and the 9 items come out in the order they
                // were added.
                return el("ul").children(el("li").text("1"), el("li").text("2"))
                    .children(el("li").text("3"), el("li").text("4"), el("li").text("5"))
                    .children(el("li"), el("li"), el("li"), el("li"));
            },
            "<ul><li>1</li><li>2</li><li>3</li><li>4</li><li>5</li><li></li><li></li><li></li><li></li></ul>" },
    };
    for (const auto& c : cases) {
        // Rows share one assertion, so the trace tells which one failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.build()), c.expected);
    }
}

TEST(Html, TextTakesNoChildren)
{
    // True only for a panic with the expected message. No exception gives false, and an exception
    // of another type escapes and fails the test.
    auto raises = [](auto build) {
        try {
            build();
        } catch (const hv::Panic& panic) {
            // Only the start is compared, so whatever may follow the message does not matter.
            return std::string(panic.what()).starts_with("text takes no children");
        }
        return false;
    };
    // The three calls use child(), text() and children(), which all add nodes through append(), on
    // both kinds of leaf.
    EXPECT_TRUE(raises([] { (void)Html(Text { "t" }).child(el("b")); }));
    EXPECT_TRUE(raises([] { (void)Html(Raw { "t" }).text("x"); }));
    EXPECT_TRUE(raises([] { (void)Html(Text { "t" }).children(el("b"), el("i")); }));
}

TEST(Html, NamesMustBePlain)
{
    // Names come from the service's code: one that could break out of the tag is a bug.
    static const char* const refused[] = { "", "a b", "x\"", "on>", "a=b", "é", "a/b", "<", "x'" };
    // Apart from the empty name and the non-ASCII letter, each name holds a character that is
    // markup or a separator inside a tag.
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        // The shorthand and attr() check the name while the tree is being built.
        EXPECT_THROW((void)el(name), hv::Panic);
        EXPECT_THROW((void)el("p").attr(name, "v"), hv::Panic);
        // An Element built directly skips both checks, so the panic comes only when the tree is
        // written.
        EXPECT_THROW(written(Html(Element { name, {}, {} })), hv::Panic);
        EXPECT_THROW(written(Html(Element { "p", { { name, "v" } }, {} })), hv::Panic);
    }
    // Upper case is accepted as a name; el() lowers the tag after the check, while attr() keeps
    // the name as given.
    for (const char* name : { "data-x_1", "xml:lang", "DIV", "h1" }) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW((void)el(name).attr(name, "v"));
    }
}

TEST(Html, CloneIsIndependent)
{
    // The tree holds an element with an attribute, nested text and a fragment, so the copy has to
    // carry over each of these.
    Html tree = el("ul").child(el("li").attr("id", "a").text("one")).child(Html(Fragment {}).text("two"));
    Html copy = tree.clone();
    // Changes the original after copying, both in its own attributes and in its child list. A copy
    // that shared either would show the change below.
    tree = std::move(tree).attr("id", "changed").child(el("li").text("three"));
    // The copy has neither the new id nor the third item. The fragment's text stands directly in
    // the list, as a fragment writes no tag of its own.
    EXPECT_EQ(written(copy), "<ul><li id=\"a\">one</li>two</ul>");
    EXPECT_EQ(written(tree), "<ul id=\"changed\"><li id=\"a\">one</li>two<li>three</li></ul>");
}

TEST(Html, DeepTreesAreWrittenCopiedAndFreedWithoutRecursion)
{
    // Recursion would need at least one call frame per level, and so many levels would overflow a
    // call stack of usual size.
    constexpr int depth = 200000;
    Html tree = el("b");
    // Each turn moves the whole tree into a new parent, so the b element ends up innermost. The
    // assignment then replaces the emptied node.
    for (int i = 0; i < depth; ++i)
        tree = el("i").child(std::move(tree));
    // From here two deep trees exist. Both are freed when the test ends, so the destructor is
    // tested without an assertion of its own.
    Html copy = tree.clone();
    std::string out;
    copy.write(out);
    // Each level adds 7 characters and the innermost element another 7: 200000 * 7 + 7 = 1400007.
    EXPECT_EQ(out.size(), depth * std::string("<i></i>").size() + std::string("<b></b>").size());
    // The two ends are compared only in part; with the exact size they show that the tags nest
    // without printing the whole text on failure.
    EXPECT_TRUE(out.starts_with("<i><i>"));
    EXPECT_TRUE(out.ends_with("</i></i>"));
}

TEST(Elements, ConstructorTable)
{
    // The expected text also fixes the attribute order, which is the order of the attr() calls in
    // each builder. An empty value shows up as the bare name, and a class added to a finished
    // button comes after its other attributes.
    static const WriterCase cases[] = {
        { "el lowers ASCII letters", [] { return el("DiV"); }, "<div></div>" },
        { "div and span carry their class", [] { return div("a b").child(span("c")); }, "<div class=\"a b\"><span class=\"c\"></span></div>" },
        { "div with an empty class has no attributes", [] { return div(""); }, "<div></div>" },
        { "text_input", [] { return text_input("q", "query", "a\"b"); }, "<input id=\"q\" type=\"text\" name=\"query\" value=\"a&quot;b\">" },
        { "text_input with an empty value", [] { return text_input("q", "query", ""); }, "<input id=\"q\" type=\"text\" name=\"query\" value>" },
        { "hidden", [] { return hidden("token", "t1"); }, "<input type=\"hidden\" name=\"token\" value=\"t1\">" },
        { "form lowers its method last", [] { return form("f", "/send?a=1&b=2", "POST"); }, "<form id=\"f\" action=\"/send?a=1&amp;b=2\" method=\"post\"></form>" },
        { "form with GET", [] { return form("s", "/search", "GET"); }, "<form id=\"s\" action=\"/search\" method=\"get\"></form>" },
        { "link", [] { return link("home", "/", "Home & away"); }, "<a id=\"home\" href=\"/\">Home &amp; away</a>" },
        { "link with an empty caption", [] { return link("x", "/x", ""); }, "<a id=\"x\" href=\"/x\"></a>" },
        { "label names its control in for", [] { return label("q", "Search"); }, "<label for=\"q\">Search</label>" },
        { "button escapes its caption", [] { return button("go", "<b>Go</b>").class_("primary"); }, "<button id=\"go\" type=\"submit\" class=\"primary\">&lt;b&gt;Go&lt;/b&gt;</button>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.build()), c.expected);
    }
}

TEST(Elements, HrefTable)
{
    struct Case {
        const char* path;
        // A vector, so that rows can have different numbers of pairs, including none.
        std::vector<QueryPair> pairs;
        const char* expected;
    };
    // Form encoding turns a space into '+', '&' into "%26" and the two UTF-8 bytes of "é" into
    // "%C3%A9". The path is left alone: "/as is?x" keeps its space. Because "/list?" already has a
    // question mark, its first pair follows an '&'.
    const Case cases[] = {
        { "/search", { { "q", "a b&c" } }, "/search?q=a+b%26c" },
        { "/p", { { "w", "é" } }, "/p?w=%C3%A9" },
        { "/p", { { "~/=+?", "*-._" } }, "/p?%7E%2F%3D%2B%3F=*-._" },
        { "/list?page=2", { { "sort", "new" } }, "/list?page=2&sort=new" },
        { "/list?", { { "a", "1" } }, "/list?&a=1" },
        { "", { { "a", "" }, { "", "b" } }, "?a=&=b" },
        { "/t", { { "k", "1" }, { "k", "2" } }, "/t?k=1&k=2" },
        { "/as is?x", {}, "/as is?x" },
        { "", {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The vector converts to a span, so the table tests the overload that does the work.
        EXPECT_EQ(href(c.path, c.pairs), c.expected);
    }
    // A braced list selects the other overload, which has to give the same text as the first row.
    EXPECT_EQ(href("/search", { { "q", "a b&c" } }), "/search?q=a+b%26c");
}

} // namespace
