/*
 * Exercises the document arena: linking and moving nodes, the mutation log, the id index,
 * attributes, walks and cloning. Node 0 is the document itself and created nodes are numbered
 * upward from 1, so the ids in expected values follow from the order of the create calls. Changes
 * are judged by the resulting child lists and by the log, which log_of turns into one short
 * string. Some tests clear the log after their setup so that only the calls under test appear in
 * it.
 */
#include "hv/web/dom/document.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/base/assert.hpp"

namespace {

using namespace hv::web::dom;

// Copies the ids of a walk or an index lookup into a vector, so that order and length are compared
// in one step. The result is a snapshot and does not follow later changes to the document.
std::vector<NodeId> listed(auto&& range)
{
    std::vector<NodeId> out;
    for (NodeId id : range)
        out.push_back(id);
    return out;
}

// The log in a short readable form: "+3" inserted, "-3<1" removed from 1, "@3 id=x"
// attribute changed from x (or "@3 id" when new), "~3" text changed.
std::string log_of(const Document& doc)
{
    std::string out;
    for (const auto& entry : doc.mutations) {
        if (!out.empty())
            out += ' ';
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                // The branches must be chosen at compile time: the lambda is instantiated for
                // every kind of entry, and a member such as old_parent exists only in some of
                // them. The last branch takes whatever is left, which is TextChanged, so a new
                // kind of entry with a node member would also print as "~".
                if constexpr (std::is_same_v<E, Mutation::Inserted>)
                    out += "+" + std::to_string(e.node);
                else if constexpr (std::is_same_v<E, Mutation::Removed>)
                    out += "-" + std::to_string(e.node) + "<" + std::to_string(e.old_parent);
                else if constexpr (std::is_same_v<E, Mutation::AttributeChanged>)
                    out += "@" + std::to_string(e.node) + " " + e.name + (e.old ? "=" + *e.old : "");
                else
                    out += "~" + std::to_string(e.node);
            },
            entry.value);
    }
    return out;
}

// Creates the element without linking it, so it stays detached until a test inserts it.
NodeId element(Document& doc, const char* tag, std::vector<Attribute> attrs = {})
{
    return doc.create(NodeKind::html(tag, std::move(attrs)));
}

TEST(Document, NewDocumentHoldsOnlyTheDocumentNode)
{
    Document doc;
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_TRUE(doc.node(0).kind.is<NodeKind::Document>());
    EXPECT_FALSE(doc.node(0).detached);
    NodeId a = element(doc, "p");
    EXPECT_TRUE(doc.node(a).detached);
    doc.insert_before(0, a);
    EXPECT_FALSE(doc.node(a).detached);
    // Only ids 0 and 1 exist at this point, so 7 is out of range and panics instead of returning
    // some node.
    EXPECT_THROW(doc.node(7), hv::Panic);
    // A node put into itself would become its own parent, and this too is refused with a panic.
    EXPECT_THROW(doc.insert_before(a, a), hv::Panic);
}

// Inserting a node that already has a parent is logged as a removal followed by an insertion. This
// holds even when nothing ends up in a new place: moving 3 before its next sibling 4 leaves the
// children as "3 4" and still logs "-3<1 +3".
TEST(Document, InsertMoveAndDetachKeepLinksAndLog)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the document and the four ids as arguments.
        void (*steps)(Document&, NodeId p, NodeId q, NodeId a, NodeId b);
        const char* order; // children of p, then "|" and children of q
        const char* log;
    };
    // Nodes: p = 1, q = 2, a = 3, b = 4.
    const Case cases[] = {
        { "append A, then B before A",
            [](Document& d, NodeId p, NodeId, NodeId a, NodeId b) { d.insert_before(p, a); d.insert_before(p, b, a); },
            "4 3|", "+3 +4" },
        { "move to another parent",
            [](Document& d, NodeId p, NodeId q, NodeId a, NodeId b) { d.insert_before(p, a); d.insert_before(p, b); d.insert_before(q, a); },
            "4|3", "+3 +4 -3<1 +3" },
        { "move before its own next sibling",
            [](Document& d, NodeId p, NodeId, NodeId a, NodeId b) { d.insert_before(p, a); d.insert_before(p, b); d.insert_before(p, a, b); },
            "3 4|", "+3 +4 -3<1 +3" },
        { "move last within the parent",
            [](Document& d, NodeId p, NodeId, NodeId a, NodeId b) { d.insert_before(p, a); d.insert_before(p, b); d.insert_before(p, a); },
            "4 3|", "+3 +4 -3<1 +3" },
        { "detach the first child",
            [](Document& d, NodeId p, NodeId, NodeId a, NodeId b) { d.insert_before(p, a); d.insert_before(p, b); d.detach(a); },
            "4|", "+3 +4 -3<1" },
        { "detach without a parent does nothing",
            [](Document& d, NodeId, NodeId, NodeId a, NodeId) { d.detach(a); },
            "|", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        // The declarators run from left to right, which gives the ids 1 to 4 that the expected
        // strings rely on. A fresh document for each case keeps them the same.
        NodeId p = element(doc, "p"), q = element(doc, "q"), a = element(doc, "a"), b = element(doc, "b");
        c.steps(doc, p, q, a, b);
        std::string order;
        for (NodeId parent : { p, q }) {
            // No space goes at the start or right after the bar. Children 4 and 3 of p with none
            // in q give "4 3|", and 4 in p with 3 in q gives "4|3".
            for (NodeId child : doc.children(parent))
                order += (order.empty() || order.back() == '|' ? "" : " ") + std::to_string(child);
            if (parent == p)
                order += '|';
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(log_of(doc), c.log);
        // The string above shows the order but not the parent, first, last and previous links. A
        // move that forgot one of them could still print correctly, so they are compared with the
        // listed children here. A parent without children must have both end links empty.
        for (NodeId parent : { p, q }) {
            auto kids = listed(doc.children(parent));
            EXPECT_EQ(doc.node(parent).first_child, kids.empty() ? std::nullopt : std::optional(kids.front()));
            EXPECT_EQ(doc.node(parent).last_child, kids.empty() ? std::nullopt : std::optional(kids.back()));
            for (std::size_t i = 0; i < kids.size(); ++i) {
                EXPECT_EQ(doc.node(kids[i]).parent, parent);
                EXPECT_EQ(doc.node(kids[i]).prev_sibling, i == 0 ? std::nullopt : std::optional(kids[i - 1]));
            }
        }
        // A node out of the tree has no links to siblings and carries the flag.
        if (!doc.node(a).parent) {
            EXPECT_FALSE(doc.node(a).prev_sibling || doc.node(a).next_sibling);
            EXPECT_TRUE(doc.node(a).detached);
        }
    }
}

// Detaching flags just the node that is taken out. The text below it keeps its link to the div and
// its own flag stays false, so a false flag does not prove that a node can be reached from node 0.
TEST(Document, DetachedElementKeepsItsChildren)
{
    Document doc;
    NodeId div = element(doc, "div");
    NodeId text = doc.create(NodeKind::text("kept"));
    doc.insert_before(0, div);
    doc.insert_before(div, text);
    doc.detach(div);
    EXPECT_TRUE(doc.node(div).detached);
    EXPECT_FALSE(doc.node(text).detached);
    EXPECT_EQ(doc.text_content(div), "kept");
}

TEST(Document, IdIndexFollowsCreateSetAndRemove)
{
    Document doc;
    // Names passed to create are kept as given, so "ID" does not count as an id here. Of the two
    // exact matches the first one, "x", is indexed and "y" is ignored.
    NodeId first = element(doc, "p", { { "ID", "upper" }, { "id", "x" }, { "id", "y" } });
    NodeId second = element(doc, "p", { { "id", "x" } });
    doc.insert_before(0, first);
    EXPECT_EQ(listed(doc.by_id("x")), (std::vector<NodeId> { first, second })); // only the first "id" counts
    EXPECT_TRUE(doc.by_id("y").empty());
    // The index does not depend on the tree: second was never inserted, and first stays listed
    // after it is detached.
    doc.detach(first);
    EXPECT_EQ(listed(doc.by_id("x")), (std::vector<NodeId> { first, second }));

    // set_attr: "ID" is stored as "id"; an unchanged value records nothing.
    NodeId third = element(doc, "p");
    // Cleared so that the log below holds only what the two set_attr calls add.
    doc.mutations.clear();
    doc.set_attr(third, "ID", "x");
    doc.set_attr(third, "id", "x");
    // There is no "=" part because the attribute was new and had no old value. The second call
    // sets the same value and adds no entry.
    EXPECT_EQ(log_of(doc), "@3 id");
    EXPECT_EQ(doc.attr(third, "id"), "x");
    EXPECT_EQ(listed(doc.by_id("x")), (std::vector<NodeId> { first, second, third }));

    // From x to y: x keeps the others (an emptied list would stay as an empty list).
    doc.set_attr(second, "id", "y");
    EXPECT_EQ(listed(doc.by_id("x")), (std::vector<NodeId> { first, third }));
    EXPECT_EQ(listed(doc.by_id("y")), (std::vector<NodeId> { second }));
    doc.set_attr(second, "id", "z");
    // Going from y to z empties the list for "y", but its key stays in the map. by_id gives an
    // empty result both for such a key and for one that was never there, so the map itself is
    // examined.
    EXPECT_TRUE(doc.ids.contains("y"));
    EXPECT_TRUE(doc.by_id("y").empty());

    // remove_attr takes the node out; removing a missing attribute records nothing.
    doc.mutations.clear();
    // The name is lowered before the lookup, so "ID" removes "id" and the next call finds nothing.
    // The entry keeps the removed value, hence "@3 id=x".
    doc.remove_attr(third, "ID");
    doc.remove_attr(third, "id");
    EXPECT_EQ(log_of(doc), "@3 id=x");
    EXPECT_EQ(listed(doc.by_id("x")), (std::vector<NodeId> { first }));
}

TEST(Document, AttributesKeepTheirPlaces)
{
    Document doc;
    NodeId p = element(doc, "p", { { "a", "1" }, { "b", "2" }, { "a", "3" } });
    // The lowered name matches the first "a", whose value changes from 1 to 9 in place, while the
    // later "a" keeps its 3.
    doc.set_attr(p, "A", "9");
    // A name that is not there yet goes to the end of the list.
    doc.set_attr(p, "c", "4");
    // This is a reference into the node, so the comparison after remove_attr sees the change
    // without fetching the list again. No node is created between here and its last use.
    const auto& attrs = doc.node(p).kind.if_element()->attrs;
    EXPECT_EQ(attrs, (std::vector<Attribute> { { "a", "9" }, { "b", "2" }, { "a", "3" }, { "c", "4" } }));
    EXPECT_FALSE(doc.has_attr(p, "A")); // reading compares exactly
    // Both attributes named "a" go away, but the log gets one entry, with the value of the first:
    // "@1 a=9".
    doc.remove_attr(p, "a");
    EXPECT_EQ(attrs, (std::vector<Attribute> { { "b", "2" }, { "c", "4" } }));
    EXPECT_EQ(log_of(doc), "@1 a=1 @1 c @1 a=9");

    NodeId comment = doc.create(NodeKind::comment("c"));
    // Neither this nor remove_attr does anything to a comment node, and neither is logged. The
    // comment is node 2 and the text is node 3, so "~3" is the one entry that this part adds.
    doc.set_text(comment, "changed");
    doc.remove_attr(comment, "a");
    EXPECT_FALSE(doc.attr(comment, "a"));
    EXPECT_EQ(std::get<NodeKind::Comment>(doc.node(comment).kind.value).data, "c");
    NodeId text = doc.create(NodeKind::text("t"));
    // The text is already "t", so this records nothing; the change to "u" does.
    doc.set_text(text, "t");
    doc.set_text(text, "u");
    EXPECT_EQ(log_of(doc), "@1 a=1 @1 c @1 a=9 ~3");
}

TEST(Document, AppendNewAttrsRecordsAndIndexesEach)
{
    Document doc;
    NodeId p = element(doc, "p", { { "a", "1" } });
    doc.mutations.clear();
    const std::vector<Attribute> added { { "b", "2" }, { "id", "k" } };
    // Appends in the given order with one log entry for each attribute. An appended "id" has to
    // reach the index as well, which the lookup of "k" checks.
    doc.append_new_attrs(p, added);
    EXPECT_EQ(doc.node(p).kind.if_element()->attrs, (std::vector<Attribute> { { "a", "1" }, { "b", "2" }, { "id", "k" } }));
    EXPECT_EQ(log_of(doc), "@1 b @1 id");
    EXPECT_EQ(listed(doc.by_id("k")), (std::vector<NodeId> { p }));
    NodeId text = doc.create(NodeKind::text("t"));
    // A text node has no attributes to extend, so the log stays as it was.
    doc.append_new_attrs(text, added);
    EXPECT_EQ(log_of(doc), "@1 b @1 id");
}

TEST(Document, HasClassSplitsAtHtmlSpaceOnly)
{
    struct Case {
        const char* value;
        const char* wanted;
        bool found;
    };
    // HTML spaces are tab, line feed, form feed, carriage return and space. A vertical tab is not
    // among them, so "a\vb" is a single class, while "a\fb" is two. Letter case matters, and an
    // empty name is never found, even between two spaces.
    const Case cases[] = {
        { "a\vb", "a", false },
        { "a\vb", "a\vb", true },
        { "a\fb", "a", true },
        { "a\fb", "b", true },
        { " \t\na\r\n", "a", true },
        { "a", "A", false },
        { "a  b", "", false },
        { "", "", false },
    };
    for (const auto& c : cases) {
        // Printing through gtest escapes the control characters, which would otherwise be
        // invisible in a failure message.
        SCOPED_TRACE(testing::PrintToString(std::string(c.value)) + " " + c.wanted);
        Document doc;
        NodeId p = element(doc, "p", { { "class", c.value } });
        EXPECT_EQ(doc.has_class(p, c.wanted), c.found);
    }
    Document doc;
    EXPECT_FALSE(doc.has_class(doc.create(NodeKind::text("a")), "a"));
}

TEST(Document, BodyHeadAndTemplateContents)
{
    Document doc;
    EXPECT_FALSE(doc.body());
    NodeId comment = doc.create(NodeKind::comment("x"));
    NodeId html = element(doc, "html");
    // The comment comes first under node 0, so finding html means looking past top nodes that are
    // not elements.
    doc.insert_before(0, comment);
    doc.insert_before(0, html);
    EXPECT_FALSE(doc.head()); // the root element has no children
    NodeId head = element(doc, "head");
    NodeId frameset = element(doc, "frameset");
    NodeId body = element(doc, "body");
    for (NodeId child : { head, frameset, body })
        doc.insert_before(html, child);
    // A frameset counts as the body, and the first match among the children of html wins, so the
    // real body after it is not chosen.
    EXPECT_EQ(doc.body(), frameset);
    EXPECT_EQ(doc.head(), head);

    NodeId bare = element(doc, "template");
    EXPECT_FALSE(doc.template_contents(bare));
    NodeId svg = doc.create(NodeKind::element(Namespace::Svg, "template"));
    NodeId contents = doc.create(NodeKind::fragment());
    // With this text first, the contents must be found as the fragment child and not simply as the
    // first child.
    doc.insert_before(svg, doc.create(NodeKind::text("before")));
    doc.insert_before(svg, contents);
    doc.insert_before(contents, doc.create(NodeKind::text("inside")));
    EXPECT_EQ(doc.template_contents(svg), contents); // the namespace is not examined

    // text_content enters template contents and skips comments.
    NodeId holder = element(doc, "div");
    doc.insert_before(holder, svg);
    doc.insert_before(holder, doc.create(NodeKind::comment("no")));
    EXPECT_EQ(doc.text_content(holder), "beforeinside");
    EXPECT_EQ(doc.text_content(comment), "");
}

TEST(Document, WalksStayInsideTheirSubtree)
{
    // 0 > html(1) > [a(2) > [c(4)], b(3)]
    Document doc;
    NodeId html = element(doc, "html"), a = element(doc, "a"), b = element(doc, "b"), c = element(doc, "c");
    NodeId text = doc.create(NodeKind::text("t"));
    doc.insert_before(0, html);
    doc.insert_before(html, a);
    doc.insert_before(html, text);
    doc.insert_before(html, b);
    doc.insert_before(a, c);
    // The walk begins with the starting node itself and takes each node before its children, then
    // goes on to the next sibling.
    EXPECT_EQ(listed(doc.descendants(0)), (std::vector<NodeId> { 0, html, a, c, text, b }));
    // After c the walk has to stop. Climbing on from a would lead to its siblings, the text and b,
    // which lie outside the subtree.
    EXPECT_EQ(listed(doc.descendants(a)), (std::vector<NodeId> { a, c }));
    EXPECT_EQ(listed(doc.descendants(c)), (std::vector<NodeId> { c }));
    EXPECT_EQ(listed(doc.element_children(html)), (std::vector<NodeId> { a, b }));
    // Ancestors leave out the starting node and run from the nearest parent up to node 0, which
    // itself has none.
    EXPECT_EQ(listed(doc.ancestors(c)), (std::vector<NodeId> { a, html, 0 }));
    EXPECT_TRUE(listed(doc.ancestors(0)).empty());
}

TEST(Document, CloneSubtreeCopiesInTreeOrderAndLogsEachLink)
{
    // x(1, id "x") > [p(2) > [t(4)], q(3)]
    Document doc;
    NodeId x = element(doc, "div", { { "id", "x" } });
    NodeId p = element(doc, "p"), q = element(doc, "q");
    NodeId t = doc.create(NodeKind::text("deep"));
    doc.insert_before(0, x);
    doc.insert_before(x, p);
    doc.insert_before(x, q);
    doc.insert_before(p, t);
    Document before = doc;
    doc.mutations.clear();
    before.mutations.clear();

    // The copies of x, p, t and q become 5, 6, 7 and 8. The top copy is left unlinked, so no "+5"
    // is logged and the caller has to insert it.
    NodeId copy = doc.clone_subtree(x);
    EXPECT_EQ(copy, 5u);
    // Copies are made in tree order; each is linked once its own subtree is done.
    EXPECT_EQ(log_of(doc), "+7 +6 +8");
    // The id attribute is copied and indexed too, so two nodes now answer to "x".
    EXPECT_EQ(listed(doc.by_id("x")), (std::vector<NodeId> { x, copy }));
    EXPECT_TRUE(doc.node(copy).detached);
    EXPECT_FALSE(doc.node(copy).parent);
    EXPECT_EQ(doc.text_content(copy), "deep");
    EXPECT_EQ(doc.node(7).kind, NodeKind::text("deep"));
    // The source is left as it was.
    for (NodeId id = 0; id < before.size(); ++id)
        EXPECT_EQ(doc.node(id), before.node(id));
    // A copied document is equal and independent.
    Document copied = doc.clone();
    EXPECT_EQ(copied, doc);
    // Node 7 is the copied "deep" text. Changing it in one document must leave the other alone,
    // which the inequality below shows.
    copied.set_text(7, "changed");
    EXPECT_NE(copied, doc);
}

} // namespace
