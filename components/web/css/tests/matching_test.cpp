/*
 * Checks the selector matcher against hand-written answers, large generated trees and a slow
 * reference matcher. For the small cases, Page parses a fixed HTML text and finds nodes by id,
 * parse turns text into a selector list, and matches tries its selectors in turn through
 * match_from. A MatchContext carries hover, focus, link and form state together with a cache, so
 * tests over many elements pass one context through the loop, and a change of form state calls for
 * an emptied cache. The functions in namespace reference apply the rules by plain backtracking,
 * and the random-tree test demands equal answers from both.
 */
#include "hv/web/css/matching.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "hv/base/ascii.hpp"
#include "hv/determinism/determinism.hpp"
#include "hv/web/html/parser.hpp"

namespace {

using namespace hv::web;
using namespace hv::web::css;

// One page for the matching table; elements are found by id.
constexpr std::string_view fixture = R"(<!DOCTYPE html><html lang=en><body>
<input id=t type=text data-x=a><input id=T2 type=TEXT>
<a id=link href=/x>x</a><a id=nolink>y</a><a id=emptyhref href="">z</a>
<div id=de1 lang=de-Latn-DE><p id=de1p></p></div><div id=de2 lang=de-x-DE></div>
<div id=de3 lang=de-CH></div><div id=de4 lang=DE></div><div id=nolang lang=""><span id=el></span></div>
<div id=rtl dir=RTL><span id=inrtl></span></div><div id=auto dir=auto><span id=inauto></span></div>
<ul id=list><li class=x id=l1></li><li id=l2></li><li class=x id=l3></li><li class=x id=l4></li><li id=l5></li></ul>
<section id=hasroot><div id=p1><img id=img1></div><div id=gp><span><img id=img2></span></div></section>
<div id=s1 class=a></div><div id=s2 class=b><i class=c id=c1></i></div><div id=s3 class=b></div>
<p id=space> </p><p id=comment><!-- c --></p>
<form id=f1>
<fieldset id=fs disabled><legend id=lg1><button type=button id=b_leg1>x</button></legend><legend><button type=button id=b_leg2>y</button></legend>
<button type=button id=b_fs>z</button><fieldset id=fs_inner><button type=button id=b_nested>w</button></fieldset></fieldset>
<button type=reset id=reset1></button><button id=sub1></button><input type=submit id=sub2>
<input type=radio name=r id=r1><input type=radio name=r id=r2>
<input type=checkbox id=cb checked><input id=ro readonly><input type=checkbox id=cb2><input type="" id=emptytype>
<select><optgroup disabled><option id=o1>1</option></optgroup><option id=o2 selected>2</option></select>
<select disabled><option id=o3>3</option></select>
<input id=ph placeholder=hint><input id=ph2 placeholder=hint value=v><textarea id=ta placeholder=p value=v></textarea>
</form>
<form id=f2><input type=radio name=r id=r3 checked><button type=foo id=sub3></button></form>
<input type=radio id=lonely><input form=f2 id=owned><input form=missing id=orphan>
<div contenteditable id=ce><div id=ce_in></div><div contenteditable=FALSE><div id=ce_off></div></div></div>
<custom-el id=custom></custom-el><svg><foreignObject id=fo></foreignObject></svg>
</body></html>)";

struct Page {
    dom::Document doc = html::parse_with_options(fixture, {});

    dom::NodeId id(std::string_view name) const
    {
        auto found = doc.ids.find(std::string(name));
        EXPECT_NE(found, doc.ids.end()) << name;
        // A missing id fails the test and yields 0, the document node, instead of dereferencing
        // end(). If an id occurs twice, the first element is taken.
        return found == doc.ids.end() ? 0 : found->second.front();
    }
};

bool matches(const dom::Document& doc, dom::NodeId node, const SelectorList& list, const MatchContext& context = {})
{
    for (const ComplexSelector& s : list.selectors) {
        // Matching runs from right to left: the last compound is tested against the node itself,
        // and the compounds before it are sought among its ancestors and siblings. An empty list
        // matches nothing.
        if (match_from(doc, node, s, s.compounds.size() - 1, context))
            return true;
    }
    return false;
}

SelectorList parse(std::string_view selector)
{
    auto list = parse_selector_list(selector);
    EXPECT_TRUE(list) << selector;
    return list ? *list : SelectorList {};
}

// A query of its own: a fresh context unless one is given (a context serves one run).
bool matches(const dom::Document& doc, dom::NodeId node, std::string_view selector, const MatchContext& context = {})
{
    return matches(doc, node, parse(selector), context);
}

TEST(Matching, Table)
{
    struct Case {
        const char* selector;
        const char* id;
        bool expected;
    };
    // The .x items of the list are l1, l3 and l4, at positions 1, 2 and 3 among themselves, so
    // ":nth-child(odd of .x)" takes l1 and l4 but not l3, although l3 is the third child. With
    // 0n+0 the wanted position is 0, which no child has. In ":has(+ .b .c)" the .c lies inside the
    // next sibling, so s1 matches through s2, while s2 fails because s3 is empty.
    static constexpr Case cases[] = {
        // Names and attributes.
        { "input", "t", true }, { "INPUT", "t", true }, { "foreignObject", "fo", true }, { "foreignobject", "fo", false },
        { "#t", "t", true }, { "#T", "t", false },
        { "[type=TEXT]", "t", true }, { "[data-x=A]", "t", false }, { "[data-x=A i]", "t", true },
        { "[type=text s]", "T2", false }, { "[type=text]", "T2", true }, { "[DATA-X]", "t", true },
        { "[lang|=de]", "de3", true }, { "[lang|=de]", "de1", true }, { "[lang|=d]", "de1", false },
        { "[class~='a b']", "s1", false }, { "[class~='']", "s1", false }, { "[class~=a]", "s1", true },
        { "[href^='']", "link", false }, { "[href]", "emptyhref", true }, { "[href$=x]", "link", true }, { "[href*='/']", "link", true },
        // Languages.
        { ":lang(de-DE)", "de1", true }, { ":lang(de-DE)", "de2", false }, { ":lang(de)", "de3", true }, { ":lang(de)", "de4", true },
        { ":lang('*-CH')", "de3", true }, { ":lang(de)", "de1p", true }, { ":lang(en)", "t", true }, { ":lang(en)", "el", false },
        // Direction.
        { ":dir(rtl)", "inrtl", true }, { ":dir(rtl)", "inauto", false }, { ":dir(ltr)", "inauto", true }, { ":dir(ltr)", "t", true },
        // Structure and nth.
        { ":nth-child(odd of .x)", "l1", true }, { ":nth-child(odd of .x)", "l3", false }, { ":nth-child(odd of .x)", "l4", true },
        { ":nth-child(odd of .x)", "l2", false }, { ":nth-child(2n+1)", "l3", true }, { ":nth-child(2n+1)", "l2", false },
        { ":nth-child(-n+3)", "l3", true }, { ":nth-child(-n+3)", "l4", false }, { ":nth-child(0n+0)", "l1", false },
        { ":nth-last-child(1)", "l5", true }, { ":nth-last-of-type(2)", "l4", true }, { "li:first-of-type", "l1", true },
        { ":only-child", "de1p", true }, { ":last-child", "l5", true }, { ":first-child", "l2", false },
        { ":empty", "space", false }, { ":empty", "comment", true }, { "ul > li + li ~ .x", "l4", true }, { "ul > .x + li", "l2", true },
        // :has.
        { ":has(> img)", "p1", true }, { ":has(> img)", "gp", false }, { ":has(img)", "gp", true }, { ":has(> img)", "hasroot", false },
        { ":has(+ .b)", "s1", true }, { ":has(+ .a)", "s1", false }, { ":has(~ .b)", "s1", true }, { ":has(+ .b .c)", "s1", true },
        { ":has(+ .b .c)", "s2", false }, { ":has(> div img)", "hasroot", true }, { ":has(> span img)", "hasroot", false },
        { "section:has(#img2) > div:has(span) img", "img2", true }, { ":is(:has(.c)) > i", "c1", true },
        // Forms.
        { ":disabled", "b_leg1", false }, { ":disabled", "b_leg2", true }, { ":disabled", "b_fs", true }, { ":disabled", "b_nested", true },
        { ":disabled", "fs", true }, { ":disabled", "fs_inner", false }, { ":enabled", "fs_inner", true }, { ":enabled", "t", true },
        { ":disabled", "o1", true }, { ":disabled", "o3", false }, { ":enabled", "de1", false },
        { ":default", "sub1", true }, { ":default", "sub2", false }, { ":default", "reset1", false }, { ":default", "sub3", true },
        { ":default", "o2", true }, { ":default", "cb", true }, { ":default", "cb2", false },
        { ":indeterminate", "r1", true }, { ":indeterminate", "r3", false }, { ":indeterminate", "lonely", true }, { ":indeterminate", "cb2", false },
        { ":checked", "cb", true }, { ":checked", "r3", true }, { ":checked", "o2", true }, { ":checked", "cb2", false },
        { ":read-only", "ro", true }, { ":read-write", "t", true }, { ":read-only", "cb", true }, { ":read-write", "emptytype", false },
        { ":read-write", "ce_in", true }, { ":read-only", "ce_off", true }, { ":read-write", "de1", false },
        { ":placeholder-shown", "ph", true }, { ":placeholder-shown", "ph2", false }, { ":placeholder-shown", "ta", true },
        { ":required", "t", false }, { ":optional", "t", true }, { ":optional", "de1", false },
        // Links and the rest.
        { ":link", "link", true }, { ":link", "nolink", false }, { ":any-link", "emptyhref", true }, { ":visited", "link", false },
        { ":defined", "custom", false }, { ":defined", "t", true }, { ":defined", "fo", true }, { ":host", "t", false },
        { ":scope", "t", false }, { ":not(div, p)", "t", true }, { ":not(input)", "t", false }, { ":where(p, input)", "t", true },
    };
    // The form rows rest on these rules: a disabled fieldset disables the buttons in it, except
    // those in its first legend, so b_leg1 stays enabled and b_leg2 does not. The inner fieldset
    // is not disabled itself, though its button is. A disabled optgroup disables o1, but a
    // disabled select leaves o3 as it is. The textarea ta shows its placeholder because its value
    // is its text, which is empty, and not its value attribute.
    Page page;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " at #" + c.id);
        // Each row gets a fresh context, so no answer remembered for one selector can reach
        // another.
        EXPECT_EQ(matches(page.doc, page.id(c.id), c.selector), c.expected);
    }
}

TEST(Matching, RootScopeAndDocumentElement)
{
    Page page;
    // The doctype is also a child of the document node 0, so html is its last child, not its
    // first.
    const dom::NodeId html = *page.doc.node(0).last_child;
    EXPECT_TRUE(matches(page.doc, html, ":root"));
    EXPECT_TRUE(matches(page.doc, html, ":first-child"));
    // With no scope set, :scope stands for the root element; once a scope is given, as below, html
    // no longer matches.
    EXPECT_TRUE(matches(page.doc, html, ":scope"));
    MatchContext scoped;
    scoped.scope = page.id("list");
    EXPECT_TRUE(matches(page.doc, page.id("l1"), ":scope > li", scoped));
    EXPECT_FALSE(matches(page.doc, html, ":scope", scoped));

    // A detached element matches no structural pseudo-class.
    dom::Document doc = page.doc.clone();
    // The detaching is done on a clone, which keeps the same node ids, so an id looked up in the
    // page still names the element. :nth-child(n) accepts any position, so its failure shows that
    // the missing parent decides.
    doc.detach(page.id("l3"));
    EXPECT_FALSE(matches(doc, page.id("l3"), ":first-child"));
    EXPECT_FALSE(matches(doc, page.id("l3"), ":nth-child(n)"));
}

TEST(Matching, ContextState)
{
    Page page;
    MatchContext context;
    // The hover set holds c1 and its ancestors, so the parent s2 matches :hover and the neighbour
    // s1 does not. Focus is one node instead, and :focus-within has to find it from above.
    context.hover = inclusive_ancestors(page.doc, page.id("c1"));
    context.focus = page.id("c1");
    context.target = "s3";
    EXPECT_TRUE(matches(page.doc, page.id("s2"), ":hover", context));
    EXPECT_FALSE(matches(page.doc, page.id("s1"), ":hover", context));
    EXPECT_TRUE(matches(page.doc, page.id("s2"), ":focus-within", context));
    EXPECT_FALSE(matches(page.doc, page.id("s2"), ":focus", context));
    EXPECT_FALSE(matches(page.doc, page.id("c1"), ":focus-visible", context));
    // Having the focus is not enough for :focus-visible; this flag has to be set too.
    context.focus_visible = true;
    EXPECT_TRUE(matches(page.doc, page.id("c1"), ":focus-visible", context));
    EXPECT_TRUE(matches(page.doc, page.id("s3"), ":target", context));
    EXPECT_TRUE(inclusive_ancestors(page.doc, std::nullopt).empty());
    EXPECT_TRUE(inclusive_ancestors(page.doc, page.id("c1")).contains(page.id("c1")));
    // The set ends at the topmost element: the document node 0 is left out.
    EXPECT_FALSE(inclusive_ancestors(page.doc, page.id("c1")).contains(0));

    // A link is either :link or :visited, so marking all as visited must make :link fail for the
    // same element.
    context.visited.value = VisitedPolicy::AllVisited {};
    EXPECT_TRUE(matches(page.doc, page.id("link"), "a:visited", context));
    EXPECT_FALSE(matches(page.doc, page.id("link"), ":link", context));
    // The policy lists addresses, and the link's href of /x is among them, while the empty href of
    // emptyhref is not.
    context.visited.value = VisitedPolicy::Urls { { "/x" } };
    EXPECT_TRUE(matches(page.doc, page.id("link"), ":visited", context));
    EXPECT_FALSE(matches(page.doc, page.id("emptyhref"), ":visited", context));

    // The page has no lang attribute at all, so the language falls back to the one in the context.
    context.lang = "fr";
    dom::Document doc = html::parse_with_options("<p id=p>x</p>", {});
    EXPECT_TRUE(matches(doc, doc.ids.at("p").front(), ":lang(fr)", context));
}

// Live form state takes precedence over the attributes.
struct Ticked final : FormState {
    dom::NodeId ticked;
    bool checked(const dom::Document&, dom::NodeId node) const override { return node == ticked; }
    bool indeterminate(const dom::Document&, dom::NodeId node) const override { return node == ticked; }
    // Every control reports this text, so ph no longer shows its placeholder although it has no
    // value attribute.
    std::string value(const dom::Document&, dom::NodeId) const override { return "typed"; }
};

TEST(Matching, LiveFormState)
{
    Page page;
    auto state = std::make_shared<Ticked>();
    state->ticked = page.id("r2");
    MatchContext context;
    context.form_state = state;
    // The checked attribute of cb loses to the form state, which ticks r2 alone. That also settles
    // r1, because a radio button is indeterminate only while no button of its group is checked.
    EXPECT_FALSE(matches(page.doc, page.id("cb"), ":checked", context));
    EXPECT_TRUE(matches(page.doc, page.id("r2"), ":checked", context));
    EXPECT_FALSE(matches(page.doc, page.id("r1"), ":indeterminate", context));
    EXPECT_FALSE(matches(page.doc, page.id("ph"), ":placeholder-shown", context));
    state->ticked = page.id("cb2");
    // The form state changed under the same context, so answers remembered from before, such as
    // those about radio groups, must be dropped before matching again.
    context.cache = {};
    // For a checkbox this comes from the form state alone; no attribute can set it.
    EXPECT_TRUE(matches(page.doc, page.id("cb2"), ":indeterminate", context));
}

TEST(ElementState, Predicates)
{
    Page page;
    const dom::Document& doc = page.doc;
    // A missing type reads as text and TEXT is lowercased, but an empty type attribute stays
    // empty, which is why the table does not count emptytype as read-write.
    EXPECT_EQ(input_type(doc, page.id("ro")), "text");
    EXPECT_EQ(input_type(doc, page.id("T2")), "text");
    EXPECT_EQ(input_type(doc, page.id("emptytype")), "");
    EXPECT_FALSE(is_any_link(doc, page.id("nolink")));
    EXPECT_TRUE(is_any_link(doc, page.id("emptyhref")));
    EXPECT_EQ(form_owner(doc, page.id("owned")), page.id("f2"));
    EXPECT_EQ(form_owner(doc, page.id("orphan")), std::nullopt);
    EXPECT_EQ(form_owner(doc, page.id("r1")), page.id("f1"));
    // The radio buttons r1, r2 and r3 share the name r, but r3 belongs to another form. The group
    // of r1 is therefore r1 and r2, both unchecked, and the checked r3 does not count for it.
    EXPECT_FALSE(radio_group_has_checked(doc, page.id("r1"), nullptr));
    EXPECT_TRUE(radio_group_has_checked(doc, page.id("r3"), nullptr));
    AttributeFormState attributes;
    // A textarea ignores its value attribute, while an input, as in the next check, takes its
    // value from there.
    EXPECT_EQ(attributes.value(doc, page.id("ta")), "");
    EXPECT_EQ(attributes.value(doc, page.id("ph2")), "v");
    EXPECT_TRUE(attributes.checked(doc, page.id("o2")));
    EXPECT_FALSE(attributes.indeterminate(doc, page.id("cb")));

    // A form attribute naming any element makes that element the owner, even inside a form.
    dom::Document d = html::parse_with_options("<form><input id=i form=x></form><div id=x></div>", {});
    EXPECT_EQ(form_owner(d, d.ids.at("i").front()), d.ids.at("x").front());
}

// A chain of n nested divs under body, the last holding a p; returns the div ids in order.
std::vector<dom::NodeId> nest(dom::Document& doc, int n, std::string_view leaf)
{
    dom::NodeId at = *doc.body();
    std::vector<dom::NodeId> divs;
    // Each new div becomes the parent of the next, so the entry at index i has i divs above it,
    // and the leaf goes under the last.
    for (int i = 0; i < n; ++i) {
        dom::NodeId div = doc.create(dom::NodeKind::html("div"));
        doc.insert_before(at, div);
        divs.push_back(div);
        at = div;
    }
    doc.insert_before(at, doc.create(dom::NodeKind::html(std::string(leaf))));
    return divs;
}

// Selectors that backtrack exponentially when matched naively stay fast.
TEST(Matching, DeepDescendantChainsStayPolynomial)
{
    dom::Document doc = html::parse_with_options("<body></body>", {});
    std::vector<dom::NodeId> divs = nest(doc, 1000, "p");
    const dom::NodeId p = *doc.node(divs.back()).first_child;
    EXPECT_TRUE(matches(doc, p, "div div div div div div div div div div div p"));
    // No section exists, so a naive matcher would try every way of placing the ten divs on 1,000
    // ancestors before giving up. The two checks after it fail on a sibling that does not exist,
    // since no element in the chain has one.
    EXPECT_FALSE(matches(doc, p, "section div div div div div div div div div div p"));
    EXPECT_FALSE(matches(doc, p, "div div div div div div div div div div > div + p"));
    EXPECT_FALSE(matches(doc, p, "div ~ div div div div div div div div div div p"));
    int matched = 0;
    for (dom::NodeId d : divs)
        matched += matches(doc, d, "body > div div div div div div div div div div div");
    // The 11 divs of the selector need a div at depth 11 or more, counted from body, so the first
    // ten of the 1,000 fail.
    EXPECT_EQ(matched, 990);

    // A selector of more compounds than the tree is deep, and one exactly as deep.
    std::string long_chain = "div";
    for (int i = 0; i < 20000; ++i)
        long_chain += i % 2 ? " div" : " > div";
    // The selector has 20,001 divs and the tree 1,000, so it must fail without recursion or memory
    // growing out of hand.
    EXPECT_FALSE(matches(doc, divs.back(), long_chain));
    std::string exact = "body";
    // This builds body and 1,000 divs, which leaves no slack: each compound has exactly one
    // possible element. The innermost div fits, and divs[998], with 999 divs counting itself, is
    // one short.
    for (int i = 0; i < 1000; ++i)
        exact += i % 3 ? " > div" : " div";
    EXPECT_TRUE(matches(doc, divs.back(), exact));
    EXPECT_FALSE(matches(doc, divs[998], exact));
}

// Every element of a 20,000-deep chain and of 20,000 siblings asks whether something
// far above (or far before) it matches. One run remembers those answers per element;
// the results must be what matching each element alone gives, also once the memory is
// full and matching falls back to walking.
TEST(Matching, FarLeftPartsOverDeepChainsAndWideSiblings)
{
    dom::Document doc = html::parse_with_options("<body></body>", {});
    std::vector<dom::NodeId> divs;
    for (int i = 0; i < 20000; ++i) {
        std::vector<dom::Attribute> attrs;
        if (i == 10 || i == 15000)
            attrs.push_back({ "class", i == 10 ? "c1" : "c2" });
        divs.push_back(doc.create(dom::NodeKind::html("div", attrs)));
        // The new div is already at the back of the vector, so its parent is the entry before it;
        // the first one goes under body.
        doc.insert_before(i ? divs[i - 1] : *doc.body(), divs.back());
    }

    dom::Document wide = html::parse_with_options("<body></body>", {});
    std::vector<dom::NodeId> row;
    for (int i = 0; i < 20000; ++i) {
        std::vector<dom::Attribute> attrs;
        if (i == 100)
            attrs.push_back({ "class", "s" });
        // The row alternates a at even and b at odd indexes, so the marked element at index 100 is
        // an a and its next sibling a b.
        row.push_back(wide.create(dom::NodeKind::html(i % 2 ? "b" : "a", attrs)));
        wide.insert_before(*wide.body(), row.back());
    }

    struct Case {
        const dom::Document* doc;
        const std::vector<dom::NodeId>* nodes;
        const char* selector;
        int expected;
        // Whether walking answers one element in time linear in the depth; :is() over
        // a far left part walks the chain again at each ancestor.
        bool walkable = true;
    };
    // The counts follow from the indexes. Class c1 is at 10, so ".c1 *" takes 11 to 19,999, which
    // is 19,989 divs, and ":not(.c1 *)" the 11 others. For ":is(.c2 *) div" the first element
    // below c2 is 15,001, so 15,002 to 19,999 match, 4,998 in all, and ".c1 > *" adds the div at
    // 11. In the row, ".s + b ~ a" takes the even indexes from 102 to 19,998, which is 9,949.
    const Case cases[] = {
        { &doc, &divs, ".c1 *", 19989 },
        { &doc, &divs, "div .c1 div", 19989 },
        { &doc, &divs, ".c2 div", 4999 },
        { &doc, &divs, ".c1 > div div", 19988 },
        { &doc, &divs, ".c2 .c1 div", 0 },
        { &doc, &divs, "body > div div > div", 19998 },
        { &doc, &divs, "div div div div div div div div div .c2 div", 4999 },
        { &doc, &divs, ":not(.c1 *)", 11 },
        { &doc, &divs, ":is(.c2 *) div, .c1 > *", 4998 + 1, false },
        { &wide, &row, ".s ~ *", 19899 },
        { &wide, &row, ".s ~ b", 9950 },
        { &wide, &row, ".s + b ~ a", 9949 },
        { &wide, &row, "body > .s ~ b ~ a", 9949 },
        { &wide, &row, ":not(.s ~ *)", 101 },
    };
    // A context whose memory is already full: matching walks instead. Walking costs
    // depth per element, so only a sample of elements, around the marked ones and spread
    // over the rest, is compared.
    MatchContext full;
    // The filler entries use a null key that stands for no real selector part, so they take up the
    // room without answering any lookup.
    for (std::uint64_t i = 0; i < MatchContext::Cache::reach_limit; ++i)
        full.cache.reach.emplace(std::make_pair(nullptr, i), false);
    for (const Case& c : cases) {
        // One parse and one context serve all nodes of a case, so what is remembered for one
        // element is used for the next.
        const SelectorList list = parse(c.selector);
        MatchContext context;
        int matched = 0;
        for (std::size_t i = 0; i < c.nodes->size(); ++i) {
            const bool result = matches(*c.doc, (*c.nodes)[i], list, context);
            matched += result;
            // The first 120 indexes take in the marks at 10 and 100, the second range the mark at
            // 15,000, and every 97th index samples the rest.
            if (c.walkable && (i < 120 || i % 97 == 0 || (i >= 14995 && i <= 15005)))
                EXPECT_EQ(matches(*c.doc, (*c.nodes)[i], list, full), result) << c.selector << " at " << i;
        }
        EXPECT_EQ(matched, c.expected) << c.selector;
    }
    // Shows that the walking path was really taken: a full memory must not grow, nor drop entries
    // to make room.
    EXPECT_EQ(full.cache.reach.size(), MatchContext::Cache::reach_limit);
}

TEST(Matching, HasInsideIsOverDeepNesting)
{
    dom::Document doc = html::parse_with_options("<body></body>", {});
    std::vector<dom::NodeId> divs = nest(doc, 1000, "span");
    // One styling run: one context and one parse, so :has() results are shared.
    MatchContext context;
    const SelectorList some = parse("div:is(:has(div span)) div:is(:has(span)) div");
    const SelectorList none_of = parse(":is(:has(b div)) div, :is(:has(div div b)) div div");
    int matched = 0;
    int none = 0;
    for (dom::NodeId d : divs) {
        matched += matches(doc, d, some, context);
        none += matches(doc, d, none_of, context);
    }
    // For the div at index i, the parent i - 1 holds the span and the grandparent i - 2 holds a
    // div with the span in it, so all but the first two match. The other list asks for a b
    // element, and the tree has none.
    EXPECT_EQ(matched, 998); // every div with two div ancestors
    EXPECT_EQ(none, 0);
}

} // namespace

namespace reference {

// Matching exactly as the rules say, with plain backtracking and no caches: the model
// the fast walk is checked against.
bool match(const dom::Document& doc, dom::NodeId node, const ComplexSelector& s, std::size_t index, dom::NodeId anchor,
    std::optional<Combinator> relative);

bool element(const dom::Document& doc, dom::NodeId n) { return doc.node(n).kind.if_element() != nullptr; }

std::optional<dom::NodeId> previous_element(const dom::Document& doc, dom::NodeId n)
{
    // Text and comments between elements are stepped over, as the sibling combinators ignore them.
    for (auto at = doc.node(n).prev_sibling; at; at = doc.node(*at).prev_sibling)
        if (element(doc, *at))
            return at;
    return std::nullopt;
}

bool any_of(const dom::Document& doc, dom::NodeId node, const SelectorList& list)
{
    // Arguments of :is(), :not() and "of" are whole selectors of their own, so they start again at
    // their last compound and carry no anchor, even inside :has().
    for (const ComplexSelector& s : list.selectors)
        if (match(doc, node, s, s.compounds.size() - 1, 0, std::nullopt))
            return true;
    return false;
}

bool simple(const dom::Document& doc, dom::NodeId node, const SimpleSelector& simple)
{
    // The node must be an element; callers check that or reach it through up and previous_element.
    const auto& e = *doc.node(node).kind.if_element();
    // HTML names compare without regard to case and other namespaces byte for byte, so the
    // selector a matches an SVG a but not an SVG A.
    if (auto* type = std::get_if<SimpleSelector::Type>(&simple.value))
        return e.ns == dom::Namespace::Html ? hv::ascii::equal_ignoring_case(e.tag, type->name) : e.tag == type->name;
    if (auto* c = std::get_if<SimpleSelector::Class>(&simple.value))
        return doc.has_class(node, c->name);
    // What is left must be one of the pseudo-classes handled below. The reference covers just what
    // the random selectors use, so a new kind in the generator needs a branch here first.
    const PseudoClass& p = *simple.if_pseudo_class();
    if (p.kind == PseudoClass::Kind::Is)
        return any_of(doc, node, p.list);
    if (p.kind == PseudoClass::Kind::Not)
        return !any_of(doc, node, p.list);
    if (p.kind == PseudoClass::Kind::FirstOfType) {
        // :first-of-type is rewritten as :nth-of-type(0n+1), so it shares the counting below. The
        // call is qualified because the parameter simple hides the function of that name.
        PseudoClass first { PseudoClass::Kind::Nth, NthKind::NthOfType, 0, 1 };
        return reference::simple(doc, node, SimpleSelector { first });
    }
    if (p.kind == PseudoClass::Kind::Nth) {
        // With an "of" list the element itself must match it, or it has no position to compare.
        if (!doc.node(node).parent || (p.of && !any_of(doc, node, *p.of)))
            return false;
        // Count the siblings before (or after) one by one.
        const bool backwards = p.nth == NthKind::NthChild || p.nth == NthKind::NthOfType;
        const bool of_type = p.nth == NthKind::NthOfType || p.nth == NthKind::NthLastOfType;
        std::int64_t position = 1;
        for (auto at = backwards ? doc.node(node).prev_sibling : doc.node(node).next_sibling; at;
             at = backwards ? doc.node(*at).prev_sibling : doc.node(*at).next_sibling) {
            const auto* x = doc.node(*at).kind.if_element();
            if (!x)
                continue;
            // The bool adds 1 for a sibling of the same type. Case is ignored only when both
            // elements are HTML; otherwise the names must be identical.
            if (of_type)
                position += x->ns == dom::Namespace::Html && e.ns == dom::Namespace::Html ? hv::ascii::equal_ignoring_case(x->tag, e.tag) : x->tag == e.tag;
            else
                position += !p.of || any_of(doc, *at, *p.of);
        }
        // The position fits if (position - b) / a is a whole number of at least 0. For -n+2,
        // position 1 gives -1 / -1 = 1 and fits, while position 3 gives 1 / -1 = -1 and does not.
        // The case a = 0 is split off because it would divide by zero.
        return p.a == 0 ? position == p.b : (position - p.b) % p.a == 0 && (position - p.b) / p.a >= 0;
    }
    // Only :has() is left here. The candidates are gathered broadly, and match then checks that
    // the leftmost compound stands in the right relation to the node.
    for (const RelativeSelector& r : p.relative) {
        std::vector<dom::NodeId> candidates;
        if (r.combinator == Combinator::Descendant || r.combinator == Combinator::Child) {
            // The descendants include the starting node, which must not count as being inside
            // itself.
            for (dom::NodeId d : doc.descendants(node))
                if (d != node)
                    candidates.push_back(d);
        } else {
            // The later siblings' subtrees are taken whole, because in ":has(+ .b .c)" the subject
            // lies inside the sibling. The sibling itself is among them, which ":has(+ .b)" needs.
            for (auto s = doc.node(node).next_sibling; s; s = doc.node(*s).next_sibling)
                for (dom::NodeId d : doc.descendants(*s))
                    candidates.push_back(d);
        }
        for (dom::NodeId c : candidates)
            if (element(doc, c) && match(doc, c, r.selector, r.selector.compounds.size() - 1, node, r.combinator))
                return true;
    }
    return false;
}

bool match(const dom::Document& doc, dom::NodeId node, const ComplexSelector& s, std::size_t index, dom::NodeId anchor,
    std::optional<Combinator> relative)
{
    for (const SimpleSelector& x : s.compounds[index].simples)
        if (!simple(doc, node, x))
            return false;
    // At the leftmost compound an ordinary selector is done. One from :has() must still be tied to
    // the anchor; otherwise ":has(> b)" would accept a b at any depth.
    if (index == 0) {
        if (!relative)
            return true;
        auto parent = doc.node(node).parent;
        switch (*relative) {
        case Combinator::Descendant:
            for (dom::NodeId a : doc.ancestors(node))
                if (a == anchor)
                    return true;
            return false;
        case Combinator::Child: return parent == anchor && element(doc, anchor);
        case Combinator::NextSibling: return previous_element(doc, node) == anchor;
        case Combinator::SubsequentSibling:
            for (auto p = previous_element(doc, node); p; p = previous_element(doc, *p))
                if (*p == anchor)
                    return true;
            return false;
        }
    }
    // Stops below the document node, so a parent step cannot hand a node that is not an element to
    // simple.
    auto up = [&](dom::NodeId n) -> std::optional<dom::NodeId> {
        auto p = doc.node(n).parent;
        return p && element(doc, *p) ? p : std::nullopt;
    };
    // Entry index - 1 joins the compounds index - 1 and index, so it tells where to look for the
    // next compound on the left.
    switch (s.combinators[index - 1]) {
    case Combinator::Child: {
        auto p = up(node);
        return p && match(doc, *p, s, index - 1, anchor, relative);
    }
    case Combinator::NextSibling: {
        auto p = previous_element(doc, node);
        return p && match(doc, *p, s, index - 1, anchor, relative);
    }
    case Combinator::Descendant:
        // Every ancestor is tried, and a failure further left comes back here for the next one.
        // This is exponential in the worst case, which the small random trees can bear.
        for (auto p = up(node); p; p = up(*p))
            if (match(doc, *p, s, index - 1, anchor, relative))
                return true;
        return false;
    case Combinator::SubsequentSibling:
        for (auto p = previous_element(doc, node); p; p = previous_element(doc, *p))
            if (match(doc, *p, s, index - 1, anchor, relative))
                return true;
        return false;
    }
    return false;
}

} // namespace reference

// Random trees and random selectors of every combinator, :is(), :not(), :has() and nth:
// the walk that stops early and caches must agree with plain backtracking.
TEST(Matching, AgreesWithBacktrackingOnRandomTrees)
{
    // The seed is fixed and next advances it, so the same build draws the same trees and selectors
    // and a failure can be repeated.
    std::uint64_t seed = 67;
    auto next = [&](std::uint64_t bound) { return hv::determinism::splitmix64(seed) % bound; };
    const char* tags[] = { "a", "b", "c" };
    const char* combinators[] = { " ", " > ", " + ", " ~ " };
    // The lambda receives itself as an argument, since it cannot name itself while it is being
    // defined. The depth ends the recursion: :is() and :not() nest at most two deep.
    auto compound = [&](auto& self, int depth) -> std::string {
        std::string text = tags[next(2)];
        if (next(3) == 0)
            text += next(2) ? ".x" : ".y";
        const char* nth[] = { ":nth-child(2n+1)", ":nth-last-of-type(2)", ":nth-child(odd of .x)", ":first-of-type", ":nth-last-child(-n+2 of a, .y)" };
        if (next(4) == 0)
            text += nth[next(5)];
        if (depth < 2 && next(6) == 0)
            text += std::string(next(2) ? ":is(" : ":not(") + self(self, depth + 1) + combinators[next(4)] + self(self, depth + 1) + ")";
        // Written at depth 0 only, so no :has() ends up inside another. Half of them get no
        // leading combinator, which means a descendant.
        if (depth == 0 && next(5) == 0)
            text += std::string(":has(") + (next(2) ? "" : combinators[next(4)]) + self(self, 1) + combinators[next(4)] + self(self, 1) + ")";
        return text;
    };
    int agreed = 0;
    int positive = 0;
    for (int round = 0; round < 200; ++round) {
        dom::Document doc = html::parse_with_options("<body></body>", {});
        // Body is in the list so that nodes can be hung under it; it is left out again when
        // matching.
        std::vector<dom::NodeId> nodes { *doc.body() };
        for (int i = 0; i < 40; ++i) {
            std::vector<dom::Attribute> attrs;
            if (next(3) == 0)
                attrs.push_back({ "class", next(2) ? "x" : "x y" });
            // Some SVG elements, whose names compare byte for byte.
            const int kind = int(next(10));
            // One value in ten gives an SVG A and one an SVG a; the other eight give HTML
            // elements.
            dom::NodeId n = doc.create(kind == 0 ? dom::NodeKind::element(dom::Namespace::Svg, "A", attrs)
                    : kind == 1                  ? dom::NodeKind::element(dom::Namespace::Svg, "a", attrs)
                                                 : dom::NodeKind::html(tags[next(3)], attrs));
            // Half the nodes go under the newest one, for deep chains.
            doc.insert_before(next(2) ? nodes.back() : nodes[next(nodes.size())], n);
            nodes.push_back(n);
        }
        for (int k = 0; k < 12; ++k) {
            std::string text = compound(compound, 0);
            // Adds one to five compounds to the first, so a selector has two to six, joined by
            // random combinators.
            for (int c = 0, n = 1 + int(next(5)); c < n; ++c)
                text += combinators[next(4)] + compound(compound, 0);
            SelectorList list = parse(text);
            ASSERT_EQ(list.selectors.size(), 1u) << text;
            // The context is new for each selector but shared by the 40 nodes, so the cached
            // answers are tested and not just the walk.
            MatchContext context;
            for (dom::NodeId n : nodes) {
                if (n == nodes[0])
                    continue;
                const ComplexSelector& s = list.selectors[0];
                const bool expected = reference::match(doc, n, s, s.compounds.size() - 1, 0, std::nullopt);
                ASSERT_EQ(match_from(doc, n, s, s.compounds.size() - 1, context), expected) << text << " at node " << n;
                ++agreed;
                positive += expected;
            }
        }
    }
    EXPECT_EQ(agreed, 200 * 12 * 40);
    // Agreement alone would also hold if nothing ever matched, so a fair number of true answers is
    // required.
    EXPECT_GT(positive, 500);
}

// One form of 5,000 radio buttons and 5,000 buttons: each group and each form's default
// button is worked out once per run, not once per element.
TEST(Matching, LargeFormsAnsweredOncePerRun)
{
    std::string html = "<form id=f>";
    for (int i = 0; i < 5000; ++i)
        html += "<div><input type=radio name=r><button>b</button></div>";
    // These two radio buttons have the same name but stand outside the form, so they form a second
    // group. Its checked member keeps both from being indeterminate.
    html += "</form><input type=radio name=r checked><input type=radio name=r>";
    dom::Document doc = html::parse_with_options(html, {});
    const SelectorList indeterminate = parse(":indeterminate");
    const SelectorList default_button = parse(":default");
    MatchContext context;
    int indeterminate_count = 0;
    int default_count = 0;
    std::optional<dom::NodeId> first_default;
    for (dom::NodeId n : doc.descendants(0)) {
        if (!doc.node(n).kind.if_element())
            continue;
        indeterminate_count += matches(doc, n, indeterminate, context);
        if (matches(doc, n, default_button, context)) {
            ++default_count;
            // Overwritten at each match, so after the loop it holds the last default element in
            // document order: the checked radio button, which is the input expected below.
            first_default = n;
        }
    }
    EXPECT_EQ(indeterminate_count, 5000); // the form's group; the outer group has a checked member
    EXPECT_EQ(default_count, 2);          // the form's first button and the checked radio
    EXPECT_TRUE(first_default && doc.node(*first_default).kind.if_element()->tag == "input");
}

// 20,000 siblings: positions are counted once per parent and run, not once per element.
TEST(Matching, WideSiblingListsCountedOncePerRun)
{
    std::string html = "<ul>";
    // The items have no end tags; the HTML parser closes each at the next, so they become
    // siblings. Every fourth one lacks the class, which leaves 15,000 with .x and 5,000 without.
    for (int i = 0; i < 20000; ++i)
        html += i % 4 ? "<li class=x>" : "<li>";
    html += "</ul>";
    dom::Document doc = html::parse_with_options(html, {});
    struct Case {
        const char* selector;
        int matched;
    };
    // Of 20,000 items, 3n from the end takes 20,000 / 3 = 6,666, rounded down. Counting among the
    // 15,000 .x items, every second one gives 7,500. The last selector takes the first three items
    // without .x, at indexes 0, 4 and 8.
    const Case cases[] = {
        { "li:nth-child(2n+1)", 10000 },
        { "li:nth-last-of-type(3n)", 6666 },
        { ":nth-child(2n+1 of .x)", 7500 },
        { "li:last-of-type", 1 },
        { ":nth-child(-n+3 of li:not(.x))", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        const SelectorList list = parse(c.selector);
        // A fresh context for each selector, kept for the whole walk, lets the positions counted
        // for one item serve all its siblings.
        MatchContext context;
        int matched = 0;
        for (dom::NodeId n : doc.descendants(0))
            matched += doc.node(n).kind.if_element() && matches(doc, n, list, context);
        EXPECT_EQ(matched, c.matched);
    }
}
