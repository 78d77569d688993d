/*
 * Checks what can be learned from a selector or an element without running a match. element_bits
 * hashes an element's tag, id and classes into a 64-bit mask, ancestor_requirements gives the bits
 * a selector demands of the ancestors, and AncestorKeys gathers the masks and class names above an
 * element, either from scratch or step by step on the way down. The selector dependencies list the
 * names and kinds of state that a match can read. Both sides of the masks must use the same hash,
 * so the expected bit numbers are shared between the tests.
 */
#include "hv/web/css/dependencies.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "hv/web/html/parser.hpp"

namespace {

using namespace hv::web;
using namespace hv::web::css;

ComplexSelector selector(std::string_view text)
{
    auto list = parse_selector_list(text);
    EXPECT_TRUE(list) << text;
    // On a parse failure the test is marked failed and goes on with an empty selector, so at(0) is
    // not reached without a list.
    return list ? list->selectors.at(0) : ComplexSelector {};
}

std::uint64_t bit(int n) { return std::uint64_t(1) << n; }

TEST(Dependencies, ElementBits)
{
    dom::Document doc = html::parse_with_options("<div id=main class=\"a nav\">t</div><DIV id=plain></DIV>", {});
    const dom::NodeId div = doc.ids.at("main").front();
    // The literal pins the hash itself: div gives bit 8, main bit 33, a bit 50 and nav bit 56. A
    // changed hash fails here even if elements and selectors still agree with each other.
    EXPECT_EQ(element_bits(doc, div), 0x104000200000100ull);
    EXPECT_EQ(element_bits(doc, div), bit(8) | bit(33) | bit(50) | bit(56));
    EXPECT_EQ(element_bits(doc, *doc.node(div).first_child), 0u);
    EXPECT_EQ(element_bits(doc, doc.ids.at("plain").front()) & bit(8), bit(8));

    // The same bits an SVG element named DIV would carry: the hash lowercases.
    dom::NodeId upper = doc.create(dom::NodeKind::element(dom::Namespace::Svg, "DIV"));
    EXPECT_EQ(element_bits(doc, upper), bit(8));
    dom::NodeId empty_class = doc.create(dom::NodeKind::html("p", { { "class", " \t" }, { "id", "" } }));
    EXPECT_EQ(element_bits(doc, empty_class), bit(47) | bit(36));
}

TEST(Dependencies, AncestorRequirements)
{
    struct Case {
        const char* selector;
        std::uint64_t bits;
    };
    // A bit may be demanded only if every match needs it on some ancestor. In "div .a + .b" the .a
    // is a sibling of the subject and adds nothing, but div stands above both and counts. :is(.a)
    // and * give 0, as does [x], whose child #main still adds bit 33.
    const std::uint64_t a = bit(50);
    const std::uint64_t div = bit(8);
    const Case cases[] = {
        { ".a", 0 },
        { ".a .b", a },
        { "div > p.x", div },
        { ":is(.a) .b", 0 },
        { "* .b", 0 },
        { "[x] > #main .b", bit(33) },
        { ".a + .b", 0 },
        { "div .a + .b", div },
        { ".a.nav .c", a | bit(56) },
        { "div.a#main p", div | a | bit(33) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(ancestor_requirements(selector(c.selector)), c.bits);
    }
    // ".a + .b .c" stops at the "+" after collecting ".b".
    const std::uint64_t b_only = ancestor_requirements(selector(".b .c"));
    EXPECT_EQ(ancestor_requirements(selector(".a + .b .c")), b_only);
    // Siblings of the subject itself are passed over and the walk goes on to what lies above them,
    // so section is kept whether or not ".a +" is there.
    EXPECT_EQ(ancestor_requirements(selector("section .a + .b")), ancestor_requirements(selector("section .b")));
}

TEST(Dependencies, OfSelectors)
{
    SelectorDeps d = selector("a:hover").dependencies();
    EXPECT_EQ(d.tags, (std::set<std::string> { "a" }));
    EXPECT_EQ(d.pseudo_classes, (std::set<std::string> { "hover" }));
    EXPECT_TRUE(d.state);
    EXPECT_FALSE(d.sibling);

    d = selector(".x ~ .y").dependencies();
    EXPECT_EQ(d.classes, (std::set<std::string> { "x", "y" }));
    // Class selectors also name the class attribute, because a change of that attribute can change
    // the match.
    EXPECT_EQ(d.attributes, (std::set<std::string> { "class" }));
    EXPECT_TRUE(d.sibling);

    d = selector("div:has(> img)").dependencies();
    EXPECT_EQ(d.tags, (std::set<std::string> { "div", "img" }));
    EXPECT_EQ(d.pseudo_classes, (std::set<std::string> { "has" }));
    EXPECT_TRUE(d.has);
    EXPECT_FALSE(d.sibling);

    // The combinator that leads a :has() argument counts as a sibling dependency, as does a
    // position such as :nth-child(2), since both change when a sibling comes or goes.
    EXPECT_TRUE(selector(":has(+ p)").dependencies().sibling);
    EXPECT_TRUE(selector("li:nth-child(2)").dependencies().sibling);
    d = selector("input:required").dependencies();
    EXPECT_EQ(d.attributes, (std::set<std::string> { "required" }));
    EXPECT_FALSE(d.state || d.form || d.sibling || d.has);
    EXPECT_EQ(selector("[Data-X]").dependencies().attributes, (std::set<std::string> { "data-x" }));

    // Names are collected through the nested arguments of :not() and :nth-child(). The id keeps
    // its case while the tag DIV is lowercased. The id, class, dir and href attributes come from
    // #Main, .q, :dir() and :any-link; the other six come with :checked.
    d = selector("#Main:not(:nth-child(2n of .q, :checked)):dir(rtl) DIV:any-link").dependencies();
    EXPECT_EQ(d.ids, (std::set<std::string> { "Main" }));
    EXPECT_EQ(d.classes, (std::set<std::string> { "q" }));
    EXPECT_EQ(d.tags, (std::set<std::string> { "div" }));
    EXPECT_EQ(d.pseudo_classes, (std::set<std::string> { "not", "nth-child", "checked", "dir", "any-link" }));
    EXPECT_EQ(d.attributes, (std::set<std::string> { "id", "class", "checked", "selected", "value", "type", "placeholder", "name", "dir", "href" }));
    EXPECT_TRUE(d.sibling && d.form && d.state);

    SelectorDeps state;
    state.state = true;
    SelectorDeps form;
    form.form = true;
    state.merge(form);
    EXPECT_TRUE(state.state && state.form);
    // Merging adds to the flags and clears none, so an empty set changes nothing.
    state.merge({});
    EXPECT_TRUE(state.state && state.form);
}

TEST(Dependencies, AncestorKeys)
{
    dom::Document doc = html::parse_with_options(
        "<div id=top class='a b'><p id=mid class='b a'><span id=new class='c c'><i id=leaf></i></span></p></div>", {});
    const dom::NodeId html = *doc.node(0).last_child;
    AncestorKeys root = AncestorKeys::of(doc, html);
    EXPECT_TRUE(root.classes->empty());
    EXPECT_EQ(root.mask, 0u);
    const dom::NodeId body = *doc.body();
    // The keys of an element cover its ancestors but not the element itself: html has none, and
    // body has the bits of html.
    EXPECT_EQ(AncestorKeys::of(doc, *doc.node(html).first_child).mask, element_bits(doc, html));

    const dom::NodeId top = doc.ids.at("top").front();
    const dom::NodeId mid = doc.ids.at("mid").front();
    const dom::NodeId added = doc.ids.at("new").front();
    // The names are sorted and free of duplicates, whatever their order in the attribute.
    AncestorKeys at_mid = AncestorKeys::of(doc, mid);
    EXPECT_EQ(*at_mid.classes, (std::vector<std::string> { "a", "b" }));
    AncestorKeys under_mid = at_mid.under(doc, mid);
    // The pointers are compared, not the lists: mid has the classes "b a", both already known from
    // top, so the same list can be handed on.
    EXPECT_EQ(under_mid.classes, at_mid.classes); // shared, not copied
    AncestorKeys under_new = under_mid.under(doc, added);
    EXPECT_EQ(*under_new.classes, (std::vector<std::string> { "a", "b", "c" }));
    // Going down with under() must end in the same mask and classes as computing the keys of leaf
    // from scratch. The class "c c" of the span enters the list once.
    EXPECT_EQ(under_new.mask, AncestorKeys::of(doc, doc.ids.at("leaf").front()).mask);
    EXPECT_EQ(*under_new.classes, *AncestorKeys::of(doc, doc.ids.at("leaf").front()).classes);
    EXPECT_EQ(under_mid.mask & element_bits(doc, top), element_bits(doc, top));
    (void)body;
}

} // namespace
