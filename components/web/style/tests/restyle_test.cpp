// Incremental restyles against the full cascade: seeded random programs of DOM mutations
// and hover and focus changes on parsed pages; after every step the restyled set must
// equal a fresh cascade, and nodes outside the changed region keep their instances.
#include "hv/web/style/engine.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/web/html/parser.hpp"

namespace {

using namespace hv::web;
using style::StyleSet;

// A small deterministic generator (no host randomness).
struct Random {
    std::uint64_t state;
    std::uint32_t next()
    {
        // The multiplication wraps modulo 2^64, which is well defined for unsigned integers. The
        // same seed therefore gives the same program on each run.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat quickly; the lowest one simply flips at each
        // step. Without the shift, below(2) would alternate between 0 and 1.
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Gives a value from 0 to n - 1. Zero is handled apart because a remainder by zero is
    // undefined.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : next() % n; }
};

// The markup gives the selectors of fixture_css something to match: list items for the sibling and
// nth-child rules, an empty p, a checked box, a lang attribute, and a section that follows #main.
const char* const fixture_html =
    "<!doctype html><html><body><div id=main class='a nav'><p class=x>one <b>two</b></p><p title=t>three</p>"
    "<ul><li>a</li><li class=y>b</li><li></li></ul><form><fieldset><legend><input id=in></legend>"
    "<input type=checkbox checked><button>go</button></fieldset></form></div><section><span lang=de>s</span>"
    "<a href=/x>link</a><table border=1><tr><td>c</td></tr></table><p></p></section></body></html>";

// Many of these rules make one change affect other nodes. A class on an li can alter its next
// sibling and the nth-child count, focus reaches up through :focus-within, --w passes down to the
// b, and losing id "main" ends the font size of the later siblings. The .nav > section rule
// matches nothing at first, but starts to when body is given the class nav.
const char* const fixture_css =
    ".a p { color: red } .x { --w: 3px } p b { margin-left: var(--w, 1px) } p:empty { display: none } "
    "li:first-child { color: blue } li.y + li { color: green } li:nth-child(2n of .y) { margin-top: 2px } "
    "[title] { padding-left: 4px } :hover { outline-style: solid } div:focus-within { border-top-style: solid } "
    ":focus { color: navy } input:disabled { color: gray } :checked { margin-top: 9px } span:lang(de) { font-weight: bold } "
    ".z::before { content: 'z' } li::marker { color: teal } .nav > section { color: olive } #main ~ * { font-size: 20px }";

// Every element and text node under the root, in tree order.
std::vector<dom::NodeId> tree_nodes(const dom::Document& doc)
{
    std::vector<dom::NodeId> out;
    for (dom::NodeId n : doc.descendants(0))
        if (n != 0 && (doc.node(n).kind.if_element() || doc.node(n).kind.if_text()))
            out.push_back(n);
    return out;
}

// Compares styles by value, since a fresh cascade builds its own instances. A fatal assertion here
// returns from this function only, so the caller has to test HasFatalFailure itself.
void expect_same(const StyleSet& restyled, const StyleSet& fresh, const dom::Document& doc)
{
    for (dom::NodeId n : doc.descendants(0)) {
        // The two vectors can differ in length, so an id past the end counts as a node without a
        // style. Only nodes still in the tree are visited; what is left for detached ones is not
        // compared here.
        auto a = n < restyled.styles.size() ? restyled.styles[n] : nullptr;
        auto b = n < fresh.styles.size() ? fresh.styles[n] : nullptr;
        ASSERT_EQ(!a, !b) << "node " << n;
        if (a) {
            ASSERT_TRUE(*a == *b) << "node " << n;
        }
    }
    // Equal sizes, plus a match in y for each key of x, mean that both maps hold the same keys. An
    // entry left behind for a node that the fresh cascade does not know therefore fails the
    // comparison.
    auto same_map = [](const auto& x, const auto& y) {
        if (x.size() != y.size())
            return false;
        for (const auto& [node, style] : x) {
            auto it = y.find(node);
            if (it == y.end() || !(*style == *it->second))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(same_map(restyled.before, fresh.before));
    EXPECT_TRUE(same_map(restyled.after, fresh.after));
    EXPECT_TRUE(same_map(restyled.marker, fresh.marker));
    EXPECT_TRUE(same_map(restyled.placeholder, fresh.placeholder));
    EXPECT_EQ(restyled.root_font_size, fresh.root_font_size);
}

// True for top itself as well as for its descendants, so removing the focused node directly is
// caught just like removing one of its ancestors.
bool inside(const dom::Document& doc, dom::NodeId node, dom::NodeId top)
{
    if (node == top)
        return true;
    for (dom::NodeId up : doc.ancestors(node))
        if (up == top)
            return true;
    return false;
}

// Each step changes the document or the match context, updates styles in place, and then compares
// it with a cascade run from nothing. Since styles is carried from step to step, an error that
// only shows after several updates can be found too.
TEST(Restyle, RandomProgramsMatchAFreshCascade)
{
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Random random { seed };
        dom::Document doc = html::parse_with_options(fixture_html, {});
        std::vector<css::Stylesheet> sheets { *css::parse_stylesheet(fixture_css, true, false) };
        css::MediaEnvironment environment;
        environment.width = 800;
        environment.height = 600;
        css::MatchContext context;
        auto first = style::cascade(doc, sheets, environment, context, false);
        ASSERT_TRUE(first);
        StyleSet styles = std::move(*first);
        // Entries already in the log at this point are covered by the first cascade. Only those
        // added later are passed to restyle.
        std::size_t logged = doc.mutations.size();

        for (int step = 0; step < 40; ++step) {
            // Collected anew at each step because nodes are added and detached. The element list
            // cannot become empty, as the removal case never detaches html or body.
            std::vector<dom::NodeId> nodes = tree_nodes(doc);
            std::vector<dom::NodeId> elements;
            for (dom::NodeId n : nodes)
                if (doc.node(n).kind.if_element())
                    elements.push_back(n);
            dom::NodeId target = elements[random.below(elements.size())];
            // This copy keeps the style pointers from before the step, which the instance check at
            // the end of the loop needs once styles has been updated.
            StyleSet before = styles;
            bool state_change = false;
            // Nodes whose hover or focus state changes. An old and a new chain share ancestors
            // such as html, so the same node can appear twice.
            std::vector<dom::NodeId> changed;
            std::optional<dom::NodeId> region; // the subtree a mutation may restyle

            switch (random.below(8)) {
            case 0: {
                static const char* const classes[] = { "a", "x", "y", "z", "nav", "a y", "" };
                doc.set_attr(target, "class", classes[random.below(7)]);
                break;
            }
            case 1: {
                // Names and values are paired at random, so many pairs mean little, such as
                // disabled="de". Others hit a certain path: style with "color: red" is an inline
                // style, bgcolor with "#00f" a presentational hint, and id with "main" can create
                // a second #main.
                static const char* const names[] = { "title", "lang", "disabled", "checked", "style", "bgcolor", "id" };
                static const char* const values[] = { "t", "de", "", "color: red", "#00f", "main" };
                const char* name = names[random.below(7)];
                // One time in three the attribute is removed, whether or not the element has it.
                if (random.below(3) == 0)
                    doc.remove_attr(target, name);
                else
                    doc.set_attr(target, name, values[random.below(6)]);
                break;
            }
            case 2: {
                if (target == *doc.node(0).first_child)
                    break;
                // Either kind of child can alter more than itself: an li of class y shifts the
                // sibling and nth-child matches, and text ends a match of p:empty.
                dom::NodeId child = doc.create(random.below(2) ? dom::NodeKind::html("li", { { "class", "y" } }) : dom::NodeKind::text("t"));
                if (doc.node(target).kind.if_element()->tag != "html")
                    doc.insert_before(target, child);
                break;
            }
            case 3: {
                // Removing the focused or hovered node would move focus and hover
                // first (through restyle_state); such victims are left in place.
                dom::NodeId victim = nodes[random.below(nodes.size())];
                const auto* e = doc.node(victim).kind.if_element();
                bool holds_state = (context.focus && inside(doc, *context.focus, victim));
                for (dom::NodeId h : context.hover)
                    holds_state = holds_state || inside(doc, h, victim);
                if (!holds_state && (!e || (e->tag != "html" && e->tag != "body")))
                    doc.detach(victim);
                break;
            }
            case 4: {
                // Several text nodes can change in one step, so restyle also receives batches of
                // mutations. A text node of length zero does not count as content for :empty, so
                // emptying one can make its parent match.
                for (dom::NodeId n : nodes)
                    if (doc.node(n).kind.if_text() && random.below(4) == 0)
                        doc.set_text(n, random.below(2) ? "" : "text");
                break;
            }
            case 5: {
                // Hover moves: the old and the new hover chains change state.
                changed.assign(context.hover.begin(), context.hover.end());
                context.hover = css::inclusive_ancestors(doc, target);
                changed.insert(changed.end(), context.hover.begin(), context.hover.end());
                state_change = true;
                break;
            }
            case 6: {
                // The old chain is collected before context.focus is overwritten, and whole chains
                // are needed because div:focus-within depends on focus further down.
                if (context.focus)
                    for (dom::NodeId n : css::inclusive_ancestors(doc, *context.focus))
                        changed.push_back(n);
                context.focus = target;
                for (dom::NodeId n : css::inclusive_ancestors(doc, target))
                    changed.push_back(n);
                state_change = true;
                break;
            }
            default: {
                // A change no selector reads restyles nothing.
                doc.set_attr(target, "data-unused", std::to_string(step));
                region = target;
                break;
            }
            }

            // The span points into the mutation log, so it is built after the step has made its
            // changes and used before the next step can grow the log.
            std::span<const dom::Mutation> mutations(doc.mutations.begin() + static_cast<std::ptrdiff_t>(logged), doc.mutations.end());
            logged = doc.mutations.size();
            // Hover and focus moves leave no entry in the mutation log, so they go through
            // restyle_state with the list of changed nodes. By then context already holds the new
            // state.
            auto done = state_change ? style::restyle_state(doc, styles, changed, sheets, environment, context, false)
                                     : style::restyle(doc, styles, mutations, sheets, environment, context, false);
            ASSERT_TRUE(done);
            auto fresh = style::cascade(doc, sheets, environment, context, false);
            ASSERT_TRUE(fresh);
            expect_same(styles, *fresh, doc);
            if (HasFatalFailure())
                return;
            if (!region)
                continue;
            // Only the data-unused step sets region. Here pointers are compared, not values: a
            // node that was recomputed to an equal style still fails. The check covers the whole
            // tree, the target included.
            for (dom::NodeId n : doc.descendants(0)) {
                if (n < before.styles.size() && before.styles[n]) {
                    EXPECT_EQ(styles.styles[n], before.styles[n]) << "node " << n << " restyled without cause";
                }
            }
        }
    }
}

TEST(Restyle, StateChangesWithoutStateSelectorsDoNothing)
{
    dom::Document doc = html::parse_with_options("<p id=a>x</p>", {});
    std::vector<css::Stylesheet> sheets { *css::parse_stylesheet("p { color: red }", true, false) };
    css::MatchContext context;
    auto styles = style::cascade(doc, sheets, css::MediaEnvironment {}, context, false);
    ASSERT_TRUE(styles);
    // restyle_state writes into styles, so the earlier set is copied first.
    StyleSet before = *styles;
    context.hover = css::inclusive_ancestors(doc, doc.by_id("a")[0]);
    std::vector<dom::NodeId> changed(context.hover.begin(), context.hover.end());
    // The user-agent sheet reads :link and the like, so the run happens, but the hovered
    // chain's styles come out equal.
    ASSERT_TRUE(style::restyle_state(doc, *styles, changed, sheets, css::MediaEnvironment {}, context, false));
    for (std::size_t n = 0; n < before.styles.size(); ++n) {
        if (before.styles[n]) {
            EXPECT_TRUE(*before.styles[n] == *styles->styles[n]);
        }
    }
}

TEST(Restyle, ADeepInsertedChainRestylesInLinearTime)
{
    // 50,000 insertions, each a level deeper: every mutation's chain of parents is long,
    // and each is walked once.
    dom::Document doc = html::parse_with_options("<!doctype html><body>", {});
    // Each inserted div is the only child of its parent, so div:first-child matches at every
    // level, while div + div makes sibling relations matter to the restyle.
    std::vector<css::Stylesheet> sheets { *css::parse_stylesheet("div + div, div:first-child { color: red }", true, false) };
    css::MatchContext context;
    auto styles = style::cascade(doc, sheets, css::MediaEnvironment {}, context, false);
    ASSERT_TRUE(styles);
    std::size_t logged = doc.mutations.size();
    dom::NodeId parent = *doc.body();
    // All the insertions are handed over as one batch. Walking up from each of them separately
    // would take 1 + 2 + ... + 50,000, about 1.25 billion steps.
    for (int i = 0; i < 50000; ++i) {
        dom::NodeId div = doc.create(dom::NodeKind::html("div"));
        doc.insert_before(parent, div);
        parent = div;
    }
    std::span<const dom::Mutation> mutations(doc.mutations.begin() + static_cast<std::ptrdiff_t>(logged), doc.mutations.end());
    ASSERT_TRUE(style::restyle(doc, *styles, mutations, sheets, css::MediaEnvironment {}, context, false));
    // After the loop, parent is the last and deepest div. A red colour there shows that the
    // restyle reached the end of the chain.
    ASSERT_TRUE(styles->styles[parent]);
    EXPECT_EQ(styles->styles[parent]->color, (style::Color { 255, 0, 0, 255 }));
}

TEST(Restyle, RemovedSubtreesLoseTheirStyles)
{
    dom::Document doc = html::parse_with_options("<div id=a><p id=b>x</p></div><p id=c>", {});
    std::vector<css::Stylesheet> sheets;
    css::MatchContext context;
    auto styles = style::cascade(doc, sheets, css::MediaEnvironment {}, context, false);
    ASSERT_TRUE(styles);
    // The ids are looked up while the nodes are still in the tree. They remain valid as indexes
    // into styles after the detach.
    dom::NodeId a = doc.by_id("a")[0], b = doc.by_id("b")[0], c = doc.by_id("c")[0];
    auto c_style = styles->styles[c];
    std::size_t logged = doc.mutations.size();
    doc.detach(a);
    std::span<const dom::Mutation> mutations(doc.mutations.begin() + static_cast<std::ptrdiff_t>(logged), doc.mutations.end());
    ASSERT_TRUE(style::restyle(doc, *styles, mutations, sheets, css::MediaEnvironment {}, context, false));
    // The detach names only a, yet b below it must lose its style too.
    EXPECT_FALSE(styles->styles[a]);
    EXPECT_FALSE(styles->styles[b]);
    // Compared by value: c follows the removed div, so it may be matched again and given a new
    // instance, but its style must come out equal.
    EXPECT_TRUE(*styles->styles[c] == *c_style);
}

} // namespace
