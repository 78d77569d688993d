#include "hv/web/dom/document.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"

namespace hv::web::dom {

std::optional<NodeId> NextSibling::operator()(const Document& document, NodeId at) const
{
    return document.node(at).next_sibling;
}

std::optional<NodeId> NextElementSibling::operator()(const Document& document, NodeId at) const
{
    auto next = document.node(at).next_sibling;
    while (next && !document.node(*next).kind.is<NodeKind::Element>())
        next = document.node(*next).next_sibling;
    return next;
}

std::optional<NodeId> TreeOrderWithin::operator()(const Document& document, NodeId at) const
{
    // 1. Down to the first child.
    if (auto first = document.node(at).first_child)
        return first;

    // 2. Otherwise climb until a node with a next sibling, never past the root.
    for (NodeId current = at;;) {
        if (current == root)
            return std::nullopt;
        const Node& node = document.node(current);
        if (node.next_sibling)
            return node.next_sibling;
        if (!node.parent)
            return std::nullopt;
        current = *node.parent;
    }
}

std::optional<NodeId> Parent::operator()(const Document& document, NodeId at) const
{
    return document.node(at).parent;
}

Document::Document()
{
    nodes.push_back(Node { .kind = { NodeKind::Document {} } });
}

const Node& Document::node(NodeId id) const
{
    HV_ASSERT(id < nodes.size(), "node id outside the document");
    return nodes[id];
}

Node& Document::node(NodeId id)
{
    HV_ASSERT(id < nodes.size(), "node id outside the document");
    return nodes[id];
}

NodeId Document::create(NodeKind kind)
{
    // 1. The new id is the next position.
    HV_ASSERT(nodes.size() < std::size_t(NodeId(-1)) + 1, "a document holds at most 2^32 nodes");
    auto id = static_cast<NodeId>(nodes.size());

    // 2. Register an element under its first "id" attribute.
    if (const auto* element = kind.if_element()) {
        auto found = std::ranges::find(element->attrs, std::string_view("id"), &Attribute::name);
        if (found != element->attrs.end())
            ids[found->value].push_back(id);
    }

    // 3. Append it detached, without links; nothing is recorded.
    nodes.push_back(Node { .kind = std::move(kind), .detached = true });
    return id;
}

void Document::insert_before(NodeId parent, NodeId child, std::optional<NodeId> reference)
{
    // 1. A node is never its own parent.
    HV_ASSERT(parent != child, "a node inserted into itself");
    node(parent);
    if (reference)
        node(*reference);

    // 2. Take the child out of where it was.
    detach(child);

    // 3. Link it to the parent.
    Node& c = node(child);
    c.parent = parent;
    c.detached = false;

    if (reference) {
        // 4. Before the reference child, whose links are read after step 2.
        Node& r = node(*reference);
        c.prev_sibling = r.prev_sibling;
        c.next_sibling = *reference;
        r.prev_sibling = child;
        if (c.prev_sibling)
            node(*c.prev_sibling).next_sibling = child;
        else
            node(parent).first_child = child;
    } else {
        // 5. Last.
        Node& p = node(parent);
        c.prev_sibling = p.last_child;
        c.next_sibling.reset();
        if (p.last_child)
            node(*p.last_child).next_sibling = child;
        else
            p.first_child = child;
        p.last_child = child;
    }

    // 6. Record it.
    mutations.push_back({ Mutation::Inserted { child } });
}

void Document::detach(NodeId id)
{
    // 1. Nothing to do without a parent.
    Node& n = node(id);
    if (!n.parent)
        return;

    // 2. Close the gap in the parent's child chain.
    NodeId parent = *n.parent;
    Node& p = node(parent);
    if (n.prev_sibling)
        node(*n.prev_sibling).next_sibling = n.next_sibling;
    else
        p.first_child = n.next_sibling;
    if (n.next_sibling)
        node(*n.next_sibling).prev_sibling = n.prev_sibling;
    else
        p.last_child = n.prev_sibling;

    // 3. The node stands alone with its subtree.
    n.parent.reset();
    n.prev_sibling.reset();
    n.next_sibling.reset();
    n.detached = true;

    // 4. Record it.
    mutations.push_back({ Mutation::Removed { id, parent } });
}

NodeId Document::clone_subtree(NodeId id)
{
    // Copies are created in tree order; a copy is linked under its parent's copy once
    // its own subtree is complete, so the log reads as a depth-first copy would write it.
    struct Frame {
        NodeId copy;
        std::optional<NodeId> next_child; // of the source node
    };
    auto copy_of = [&](NodeId source) {
        NodeKind kind = node(source).kind; // copied before create() may move the arena
        return Frame { create(std::move(kind)), node(source).first_child };
    };

    std::vector<Frame> stack { copy_of(id) };
    NodeId top = stack.back().copy;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next_child) {
            NodeId child = *frame.next_child;
            frame.next_child = node(child).next_sibling;
            stack.push_back(copy_of(child)); // invalidates `frame`
            continue;
        }
        NodeId done = frame.copy;
        stack.pop_back();
        if (!stack.empty())
            insert_before(stack.back().copy, done);
    }
    return top;
}

void Document::index_remove(const std::string& value, NodeId id)
{
    auto found = ids.find(value);
    if (found != ids.end())
        std::erase(found->second, id);
}

void Document::set_attr(NodeId id, std::string_view name, std::string_view value)
{
    // 1. Names are stored in lower case.
    std::string lowered = ascii::to_lower(name);

    // 2. An equal value changes nothing; otherwise remember the old one.
    Node& n = node(id);
    auto* element = n.kind.if_element();
    if (!element)
        return;
    auto found = std::ranges::find(element->attrs, lowered, &Attribute::name);
    std::optional<std::string> old;
    if (found != element->attrs.end()) {
        if (found->value == value)
            return;
        old = found->value;
    }

    // 3. Keep the id index in step.
    if (lowered == "id") {
        if (old)
            index_remove(*old, id);
        ids[std::string(value)].push_back(id);
    }

    // 4. Store the value in place, or last.
    if (found != element->attrs.end())
        found->value = value;
    else
        element->attrs.push_back(Attribute { lowered, std::string(value) });

    // 5. Record it.
    mutations.push_back({ Mutation::AttributeChanged { id, std::move(lowered), std::move(old) } });
}

void Document::append_new_attrs(NodeId id, std::span<const Attribute> attrs)
{
    auto* element = node(id).kind.if_element();
    if (!element)
        return;
    for (const Attribute& attribute : attrs) {
        if (attribute.name == "id")
            ids[attribute.value].push_back(id);
        element->attrs.push_back(attribute);
        mutations.push_back({ Mutation::AttributeChanged { id, attribute.name, std::nullopt } });
    }
}

void Document::remove_attr(NodeId id, std::string_view name)
{
    // 1. Names are stored in lower case.
    std::string lowered = ascii::to_lower(name);

    // 2. Nothing without such an attribute.
    auto* element = node(id).kind.if_element();
    if (!element)
        return;
    auto found = std::ranges::find(element->attrs, lowered, &Attribute::name);
    if (found == element->attrs.end())
        return;

    // 3. The first one's value is the old value.
    std::string old = found->value;

    // 4. Keep the id index in step.
    if (lowered == "id")
        index_remove(old, id);

    // 5. Remove every attribute of the name.
    std::erase_if(element->attrs, [&](const Attribute& a) { return a.name == lowered; });

    // 6. Record it.
    mutations.push_back({ Mutation::AttributeChanged { id, std::move(lowered), std::move(old) } });
}

void Document::set_text(NodeId id, std::string_view text)
{
    auto* data = node(id).kind.if_text();
    if (!data || data->data == text)
        return;
    data->data = text;
    mutations.push_back({ Mutation::TextChanged { id } });
}

std::optional<std::string_view> Document::attr(NodeId id, std::string_view name) const
{
    const auto* element = node(id).kind.if_element();
    if (!element)
        return std::nullopt;
    auto found = std::ranges::find(element->attrs, name, &Attribute::name);
    if (found == element->attrs.end())
        return std::nullopt;
    return std::string_view(found->value);
}

bool Document::has_attr(NodeId id, std::string_view name) const { return attr(id, name).has_value(); }

bool Document::has_class(NodeId id, std::string_view class_name) const
{
    auto classes = attr(id, "class");
    if (!classes || class_name.empty())
        return false;
    std::string_view rest = *classes;
    while (!rest.empty()) {
        rest = ascii::trim_start(rest, ascii::is_html_space);
        std::size_t end = 0;
        while (end < rest.size() && !ascii::is_html_space(rest[end]))
            ++end;
        if (rest.substr(0, end) == class_name)
            return true;
        rest.remove_prefix(end);
    }
    return false;
}

std::string Document::text_content(NodeId id) const
{
    std::string out;
    for (NodeId at : descendants(id)) {
        if (const auto* text = node(at).kind.if_text())
            out += text->data;
    }
    return out;
}

std::optional<NodeId> Document::template_contents(NodeId id) const
{
    const auto* element = node(id).kind.if_element();
    if (!element || element->tag != "template")
        return std::nullopt;
    for (NodeId child : children(id)) {
        if (node(child).kind.is<NodeKind::DocumentFragment>())
            return child;
    }
    return std::nullopt;
}

std::optional<NodeId> Document::root_child(std::string_view first, std::string_view second) const
{
    // 1. The root element: the first element child of node 0, whatever its tag.
    auto roots = element_children(0);
    auto root = roots.begin();
    if (root == roots.end())
        return std::nullopt;

    // 2. Its first element child with one of the tags.
    for (NodeId child : element_children(*root)) {
        const std::string& tag = node(child).kind.if_element()->tag;
        if (tag == first || tag == second)
            return child;
    }
    return std::nullopt;
}

std::optional<NodeId> Document::body() const { return root_child("body", "frameset"); }

std::optional<NodeId> Document::head() const { return root_child("head", "head"); }

std::span<const NodeId> Document::by_id(std::string_view id) const
{
    auto found = ids.find(std::string(id));
    if (found == ids.end())
        return {};
    return found->second;
}

namespace {

std::optional<NodeId> first_element(const Document& document, std::optional<NodeId> at)
{
    while (at && !document.node(*at).kind.is<NodeKind::Element>())
        at = document.node(*at).next_sibling;
    return at;
}

} // namespace

Children Document::children(NodeId id) const { return Children(*this, node(id).first_child, {}); }

ElementChildren Document::element_children(NodeId id) const
{
    return ElementChildren(*this, first_element(*this, node(id).first_child), {});
}

Descendants Document::descendants(NodeId id) const
{
    node(id);
    return Descendants(*this, id, TreeOrderWithin { id });
}

Ancestors Document::ancestors(NodeId id) const { return Ancestors(*this, node(id).parent, {}); }

} // namespace hv::web::dom
