// Document: the arena of one HTML document. It owns a flat list of nodes that refer to
// each other by NodeId; nothing is ever removed from the list, so an id stays valid as
// long as the document lives and a document copies, snapshots and compares as plain
// data. Beside the nodes it holds the quirks mode, the URL, the mutation log (every
// change made through its operations) and the id index (id attribute value -> the
// elements registered under it).
//
//   Document doc;
//   NodeId html = doc.create(NodeKind::html("html"));
//   doc.insert_before(0, html);
//   for (NodeId id : doc.descendants(0)) ...
//
// Operations take node ids that must name entries of `nodes`: any other id is a bug
// and panics. They never fail on the wrong kind of node: they give nothing or change
// nothing. Every walk is iterative, so trees of any depth are safe.
#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/web/dom/node.hpp"

namespace hv::web::dom {

class Document;

// A walk over node ids, one step at a time: `Step` gives the node after a node, or
// nothing at the end. Used as a range: for (NodeId id : doc.children(parent)).
template <typename Step>
class NodeWalk {
public:
    class iterator {
    public:
        using value_type = NodeId;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        iterator(const Document* document, std::optional<NodeId> at, Step step)
            : m_document(document)
            , m_at(at)
            , m_step(step)
        {
        }
        NodeId operator*() const { return *m_at; }
        iterator& operator++()
        {
            m_at = m_step(*m_document, *m_at);
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !m_at; }

    private:
        const Document* m_document = nullptr;
        std::optional<NodeId> m_at;
        Step m_step {};
    };

    NodeWalk(const Document& document, std::optional<NodeId> first, Step step)
        : m_document(&document)
        , m_first(first)
        , m_step(step)
    {
    }
    iterator begin() const { return iterator(m_document, m_first, m_step); }
    std::default_sentinel_t end() const { return {}; }

private:
    const Document* m_document;
    std::optional<NodeId> m_first;
    Step m_step;
};

struct NextSibling {
    std::optional<NodeId> operator()(const Document& document, NodeId at) const;
};
struct NextElementSibling {
    std::optional<NodeId> operator()(const Document& document, NodeId at) const;
};
struct TreeOrderWithin {
    NodeId root = 0;
    std::optional<NodeId> operator()(const Document& document, NodeId at) const;
};
struct Parent {
    std::optional<NodeId> operator()(const Document& document, NodeId at) const;
};

// A node's children in order.
using Children = NodeWalk<NextSibling>;
// A node's children whose kind is Element, in order.
using ElementChildren = NodeWalk<NextElementSibling>;
// A node, then its subtree in tree order (each node before its children); never leaves
// the subtree.
using Descendants = NodeWalk<TreeOrderWithin>;
// A node's parent, its parent's parent and so on; the node itself is not included.
using Ancestors = NodeWalk<Parent>;

class Document {
public:
    // Node 0 is the Document node, attached, without links; no quirks, empty URL,
    // empty log and index.
    Document();

    // The five fields, in the order of the JSON form. Other parts may change node data
    // in place (the parser appends characters to a Text node); such changes record
    // nothing and leave the id index as it is.
    std::vector<Node> nodes;
    QuirksMode quirks = QuirksMode::NoQuirks;
    std::string url;
    std::vector<Mutation> mutations;
    std::map<std::string, std::vector<NodeId>> ids;

    // The node of an id; an id outside the arena is a bug and panics.
    const Node& node(NodeId id) const;
    Node& node(NodeId id);
    std::size_t size() const { return nodes.size(); }

    // Building and changing the tree.

    // Appends a detached node without links and returns its id. An element is
    // registered in the id index under the value of its first attribute named exactly
    // "id". Records nothing.
    NodeId create(NodeKind kind);

    // Links `child` under `parent` before `reference` (which must be a child of parent
    // other than child), or last when there is none. A child that has a parent is
    // detached first (recording Removed). Clears child's detached flag and records
    // Inserted. Parent and child must differ (else panics); the child must not be an
    // ancestor of the parent: callers check that.
    void insert_before(NodeId parent, NodeId child, std::optional<NodeId> reference = std::nullopt);

    // Unlinks a node from its parent, sets its detached flag and records Removed; the
    // node keeps its children. A node without a parent is left as it is.
    void detach(NodeId id);

    // A deep copy of the node and its subtree into new nodes, created in tree order;
    // each copied child is linked under its parent's copy (one Inserted each, recorded
    // when the child's own subtree is complete). The copy is detached, not logged.
    NodeId clone_subtree(NodeId id);

    // Sets an element's attribute under the name lower-cased (ASCII): an existing one
    // keeps its place, a new one goes last. Records AttributeChanged unless the value
    // is unchanged; keeps the id index in step for "id". Callers pass elements only.
    void set_attr(NodeId id, std::string_view name, std::string_view value);

    // Appends attributes that the element does not have yet, in order, with their names
    // as given (callers pass lower-case names they checked are absent: the parser merging
    // a repeated html or body tag). Records and indexes each as set_attr does, without
    // searching the element's list, so any number of them costs linear time.
    void append_new_attrs(NodeId id, std::span<const Attribute> attrs);

    // Removes every attribute of the lower-cased name from an element and records
    // AttributeChanged with the first one's value; nothing when there is none.
    void remove_attr(NodeId id, std::string_view name);

    // Replaces a Text node's data and records TextChanged; nothing for an equal text or
    // another kind of node.
    void set_text(NodeId id, std::string_view text);

    // Reading.

    // The value of the element's first attribute with exactly this name.
    std::optional<std::string_view> attr(NodeId id, std::string_view name) const;
    bool has_attr(NodeId id, std::string_view name) const;
    // Whether the class attribute holds the class among its tokens (split at tab, line
    // feed, form feed, carriage return and space). An empty class is never found.
    bool has_class(NodeId id, std::string_view class_name) const;
    // The data of the Text nodes of the subtree, in tree order.
    std::string text_content(NodeId id) const;
    // The DocumentFragment child of an element tagged "template".
    std::optional<NodeId> template_contents(NodeId id) const;
    // The first child of the root element tagged "body" or "frameset" / "head".
    std::optional<NodeId> body() const;
    std::optional<NodeId> head() const;
    // The nodes registered under an id value, in order of registration.
    std::span<const NodeId> by_id(std::string_view id) const;

    Children children(NodeId id) const;
    ElementChildren element_children(NodeId id) const;
    Descendants descendants(NodeId id) const;
    Ancestors ancestors(NodeId id) const;

    // A deep copy of all five fields.
    Document clone() const { return *this; }

private:
    std::optional<NodeId> root_child(std::string_view first, std::string_view second) const;
    void index_remove(const std::string& value, NodeId id);
};
HV_JSON_DECLARE(Document);

} // namespace hv::web::dom
