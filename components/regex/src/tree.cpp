/*
 * Appends nodes bottom-up and derives each one's width and emptiness from the measures its
 * children already hold, so no calculation descends more than one level. A child must therefore be
 * added before its parent, and the returned id is its index in the arena.
 */
#include "tree.hpp"

#include <limits>

namespace hv::regex {

namespace {

constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) { return a > saturated - b ? saturated : a + b; }

// Dividing first detects overflow before it can wrap; b is tested for zero because it is the
// divisor.
std::uint64_t multiply_saturating(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > saturated / b ? saturated : a * b;
}

} // namespace

NodeId Tree::add(Node node)
{
    switch (node.kind) {
    case NodeKind::Char:
    case NodeKind::Any:
    case NodeKind::Class:
        node.width = 1;
        node.can_be_empty = false;
        break;
    // A lookaround consumes nothing, so its width is 0 whatever its child measures.
    case NodeKind::Empty:
    case NodeKind::Assert:
    case NodeKind::Look:
        node.width = 0;
        node.can_be_empty = true;
        break;
    case NodeKind::Backref:
    case NodeKind::NamedBackref:
        node.width.reset();
        node.can_be_empty = true;
        break;
    case NodeKind::Group:
    case NodeKind::Atomic:
        node.width = m_nodes[node.child].width;
        node.can_be_empty = m_nodes[node.child].can_be_empty;
        break;
    case NodeKind::Concat: {
        std::optional<std::uint64_t> width = 0;
        bool empty = true;
        for (NodeId child : node.children) {
            const Node& c = m_nodes[child];
            width = width && c.width ? std::optional(add_saturating(*width, *c.width)) : std::nullopt;
            empty = empty && c.can_be_empty;
        }
        node.width = width;
        node.can_be_empty = empty;
        break;
    }
    case NodeKind::Alternation: {
        std::optional<std::uint64_t> width = m_nodes[node.children.front()].width;
        bool empty = false;
        for (NodeId child : node.children) {
            const Node& c = m_nodes[child];
            // Once widths differ the result stays absent: ab|cd gives 2, a|bc gives none. The list
            // must not be empty, because front() is read first.
            if (c.width != width)
                width.reset();
            empty = empty || c.can_be_empty;
        }
        node.width = width;
        node.can_be_empty = empty;
        break;
    }
    case NodeKind::Repeat: {
        const Node& c = m_nodes[node.child];
        // An absent max equals no min, so a{3} has width 3 while a{3,} and a{2,3} have none.
        if (node.max == node.min && c.width)
            node.width = multiply_saturating(node.min, *c.width);
        else
            node.width.reset();
        node.can_be_empty = node.min == 0 || c.can_be_empty;
        break;
    }
    }
    m_nodes.push_back(std::move(node));
    return static_cast<NodeId>(m_nodes.size() - 1);
}

} // namespace hv::regex
