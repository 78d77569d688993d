// The persistent AVL tree behind DirectoryEntries. A node shared with another map is
// copied before it changes; a node this map holds alone is changed in place, so a map
// built or changed without any copy around does not churn memory. The tree is
// balanced, so the recursive steps below go at most about 1.44 log2(n) deep.
#include "hv/computer/directory_entries.hpp"

#include <algorithm>

#include "hv/json/record.hpp"

namespace hv::computer {

struct DirectoryTree {
    using Node = DirectoryEntries::Node;
    using Link = DirectoryEntries::Link;

    static int height(const Link& node) { return node ? node->height : 0; }

    // The node in the slot, made the slot's own first: copied when shared. Nodes are
    // created non-const, so writing through an unshared one is sound.
    static Node& own(Link& slot)
    {
        if (slot.use_count() != 1)
            slot = std::make_shared<Node>(*slot);
        return const_cast<Node&>(*slot);
    }

    static void update(Node& node)
    {
        node.height = static_cast<std::uint8_t>(1 + std::max(height(node.left), height(node.right)));
    }

    // The child on the side `in` takes the slot's place; the old top becomes its child
    // on the other side, `out` (a right rotation takes the left child up).
    static void rotate(Link& slot, Link Node::*in, Link Node::*out)
    {
        Node& top = own(slot);
        Link raised = std::move(top.*in);
        Node& pivot = own(raised);
        top.*in = std::move(pivot.*out);
        update(top);
        pivot.*out = std::move(slot);
        update(pivot);
        slot = std::move(raised);
    }
    static void rotate_right(Link& slot) { rotate(slot, &Node::left, &Node::right); }
    static void rotate_left(Link& slot) { rotate(slot, &Node::right, &Node::left); }

    // Restores the height difference of at most one at an owned node whose subtrees
    // are balanced and differ in height by at most two.
    static void rebalance(Link& slot)
    {
        Node& node = own(slot);
        update(node);
        int balance = height(node.left) - height(node.right);
        if (balance > 1) {
            if (height(node.left->left) < height(node.left->right))
                rotate_left(node.left);
            rotate_right(slot);
        } else if (balance < -1) {
            if (height(node.right->right) < height(node.right->left))
                rotate_right(node.right);
            rotate_left(slot);
        }
    }

    // True when a new entry was added (false: an existing one took the new number).
    static bool insert(Link& slot, std::string_view name, std::uint64_t id)
    {
        if (!slot) {
            slot = std::make_shared<Node>(Node { { std::string(name), id }, nullptr, nullptr, 1 });
            return true;
        }
        Node& node = own(slot);
        int order = name.compare(node.entry.first);
        if (order == 0) {
            node.entry.second = id;
            return false;
        }
        bool added = insert(order < 0 ? node.left : node.right, name, id);
        if (added)
            rebalance(slot);
        return added;
    }

    // Takes the smallest node out of a non-empty subtree and answers it.
    static Link take_smallest(Link& slot)
    {
        Node& node = own(slot);
        if (!node.left) {
            Link smallest = slot;
            slot = node.right;
            return smallest;
        }
        Link smallest = take_smallest(node.left);
        rebalance(slot);
        return smallest;
    }

    // Removes the entry of a name known to be in the subtree.
    static void erase(Link& slot, std::string_view name)
    {
        int order = name.compare(slot->entry.first);
        if (order != 0) {
            Node& node = own(slot);
            erase(order < 0 ? node.left : node.right, name);
            rebalance(slot);
            return;
        }
        if (!slot->left) {
            slot = Link(slot->right);
            return;
        }
        if (!slot->right) {
            slot = Link(slot->left);
            return;
        }
        // Two children: the smallest entry of the right subtree takes this node's place.
        Node& node = own(slot);
        Link right = std::move(node.right);
        Link smallest = take_smallest(right);
        auto replacement = std::make_shared<Node>(Node { smallest->entry, std::move(node.left), std::move(right), 1 });
        slot = std::move(replacement);
        rebalance(slot);
    }
};

DirectoryEntries::DirectoryEntries(std::initializer_list<value_type> entries)
{
    for (auto& [name, id] : entries)
        insert_or_assign(name, id);
}

void DirectoryEntries::const_iterator::descend_left(const Node* node)
{
    for (; node != nullptr; node = node->left.get())
        m_path.push_back(node);
}

DirectoryEntries::const_iterator& DirectoryEntries::const_iterator::operator++()
{
    const Node* done = m_path.back();
    m_path.pop_back();
    descend_left(done->right.get());
    return *this;
}

DirectoryEntries::const_iterator DirectoryEntries::begin() const
{
    const_iterator it;
    it.descend_left(m_root.get());
    return it;
}

std::optional<std::uint64_t> DirectoryEntries::find(std::string_view name) const
{
    const Node* node = m_root.get();
    while (node) {
        int order = name.compare(node->entry.first);
        if (order == 0)
            return node->entry.second;
        node = order < 0 ? node->left.get() : node->right.get();
    }
    return std::nullopt;
}

void DirectoryEntries::insert_or_assign(std::string_view name, std::uint64_t id)
{
    if (DirectoryTree::insert(m_root, name, id))
        ++m_size;
}

bool DirectoryEntries::erase(std::string_view name)
{
    if (!contains(name))
        return false;
    DirectoryTree::erase(m_root, name);
    --m_size;
    return true;
}

bool operator==(const DirectoryEntries& a, const DirectoryEntries& b)
{
    if (a.m_size != b.m_size)
        return false;
    if (a.m_root == b.m_root)
        return true;
    return std::equal(a.begin(), a.end(), b.begin());
}

HV_JSON_MAP(DirectoryEntries, std::string, std::uint64_t, json::strict_map_form)

} // namespace hv::computer
