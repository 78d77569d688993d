// The soundness check of a document read from outside: everything the operations and
// walks take for granted, checked in time linear in the size of the document.
#include "hv/web/dom/json_form.hpp"

#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace hv::web::dom {

namespace {

std::string fault(NodeId id, std::string_view what) { return fmt::format("broken document: node {}: {}", id, what); }

std::string id_text(const std::optional<NodeId>& id) { return id ? std::to_string(*id) : std::string("null"); }

} // namespace

std::optional<std::string> arena_fault(const Document& document)
{
    const auto& nodes = document.nodes;
    const std::size_t count = nodes.size();
    auto in_range = [&](const std::optional<NodeId>& id) { return !id || *id < count; };

    // 1. Node 0 is the Document node.
    if (count == 0)
        return fault(0, "missing: the document has no nodes");
    if (!nodes[0].kind.is<NodeKind::Document>())
        return fault(0, "not the Document node");

    // 2. Every link, log entry and index entry names a node.
    for (std::size_t i = 0; i < count; ++i) {
        const Node& n = nodes[i];
        const std::pair<const char*, const std::optional<NodeId>*> links[] = {
            { "parent", &n.parent },
            { "first_child", &n.first_child },
            { "last_child", &n.last_child },
            { "prev_sibling", &n.prev_sibling },
            { "next_sibling", &n.next_sibling },
        };
        for (const auto& [name, link] : links) {
            if (!in_range(*link))
                return fault(static_cast<NodeId>(i), fmt::format("{} {} names no node", name, **link));
        }
    }
    for (std::size_t k = 0; k < document.mutations.size(); ++k) {
        auto named = std::visit(
            [](const auto& entry) -> std::pair<NodeId, std::optional<NodeId>> {
                if constexpr (requires { entry.old_parent; })
                    return { entry.node, entry.old_parent };
                else
                    return { entry.node, std::nullopt };
            },
            document.mutations[k].value);
        for (std::optional<NodeId> id : { std::optional<NodeId>(named.first), named.second }) {
            if (!in_range(id))
                return fault(*id, fmt::format("named by mutation {} but not in the document", k));
        }
    }
    for (const auto& [value, list] : document.ids) {
        for (NodeId id : list) {
            if (id >= count)
                return fault(id, fmt::format("listed under the id \"{}\" but not in the document", value));
        }
    }

    // 3. Each child chain runs from first_child to last_child, every member naming the
    //    parent and its predecessor. A node can sit in one chain only, so the walks
    //    together take at most one step per node.
    std::vector<bool> chained(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        auto parent = static_cast<NodeId>(i);
        std::optional<NodeId> previous;
        for (std::optional<NodeId> at = nodes[i].first_child; at; at = nodes[*at].next_sibling) {
            const Node& child = nodes[*at];
            if (chained[*at])
                return fault(*at, "listed twice among children");
            if (child.parent != parent)
                return fault(*at, fmt::format("in the child list of node {}, but its parent is {}", parent, id_text(child.parent)));
            if (child.prev_sibling != previous)
                return fault(*at, fmt::format("prev_sibling is {}, expected {}", id_text(child.prev_sibling), id_text(previous)));
            chained[*at] = true;
            previous = at;
        }
        if (previous != nodes[i].last_child)
            return fault(parent, fmt::format("last_child is {}, but the child list ends at {}", id_text(nodes[i].last_child), id_text(previous)));
    }

    // 4. A node with a parent is in its parent's chain; one without has no siblings.
    for (std::size_t i = 0; i < count; ++i) {
        const Node& n = nodes[i];
        if (n.parent && !chained[i])
            return fault(static_cast<NodeId>(i), fmt::format("not in the child list of its parent {}", *n.parent));
        if (!n.parent && (n.prev_sibling || n.next_sibling))
            return fault(static_cast<NodeId>(i), "has siblings but no parent");
    }

    // 5. No node is its own ancestor: climb from each node until a node already known
    //    to reach a root, marking the way; meeting the way itself is a cycle.
    enum : std::uint8_t { unseen, on_way, rooted };
    std::vector<std::uint8_t> state(count, unseen);
    std::vector<NodeId> way;
    for (std::size_t i = 0; i < count; ++i) {
        way.clear();
        std::optional<NodeId> at = static_cast<NodeId>(i);
        while (at && state[*at] == unseen) {
            state[*at] = on_way;
            way.push_back(*at);
            at = nodes[*at].parent;
        }
        if (at && state[*at] == on_way)
            return fault(*at, "is its own ancestor");
        for (NodeId id : way)
            state[id] = rooted;
    }
    return std::nullopt;
}

} // namespace hv::web::dom
