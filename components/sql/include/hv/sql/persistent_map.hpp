// PersistentMap<K, V>: an ordered map held as a B+ tree of shared, immutable nodes.
// A copy shares the whole tree (one reference count); a change copies only the path
// from the root to the changed leaf, and the rest stays shared with every copy; a path
// that no copy shares is changed in place. So copying a table's rows for a savepoint
// costs nothing, one row write costs O(log n) small nodes at most, and comparing a map
// with a lightly changed copy of itself skips every subtree the two still share.
//
// Keys are ordered by `Less`; `Same` tells whether two keys are identical for
// equality of maps (index keys order 1 and 1.0 together but are not the same key).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "hv/base/assert.hpp"

namespace hv::sql {

template <typename K, typename V, typename Less = std::less<>, typename Same = std::equal_to<>>
class PersistentMap {
public:
    PersistentMap() = default;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // The value stored under the key, or null.
    const V* find(const K& key) const
    {
        const Node* node = m_root.get();
        if (!node)
            return nullptr;
        while (!node->leaf)
            node = node->children[child_index(*node, key)].get();
        auto it = lower(node->keys, key);
        if (it == node->keys.end() || Less {}(key, get(*it)))
            return nullptr;
        return &get(node->values[static_cast<std::size_t>(it - node->keys.begin())]);
    }
    bool contains(const K& key) const { return find(key) != nullptr; }

    // Stores the value under the key, replacing what was stored there.
    void insert(K key, V value)
    {
        ++m_writes;
        if (!m_root) {
            auto leaf = std::make_shared<Node>();
            leaf->leaf = true;
            leaf->keys.push_back(std::move(key));
            leaf->values.push_back(hold(std::move(value)));
            m_root = std::move(leaf);
            m_size = 1;
            return;
        }
        bool added = false;
        Grown grown = insert_into(m_root, m_root.use_count() == 1, std::move(key), std::move(value), added);
        if (grown.right) {
            auto root = std::make_shared<Node>();
            root->leaf = false;
            root->keys.push_back(std::move(grown.separator));
            root->children.push_back(std::move(grown.left));
            root->children.push_back(std::move(grown.right));
            m_root = std::move(root);
        } else {
            m_root = std::move(grown.left);
        }
        if (added)
            ++m_size;
    }

    // Removes the key; false when it was not stored.
    bool erase(const K& key)
    {
        ++m_writes;
        if (!m_root)
            return false;
        auto node = erase_from(*m_root, key);
        if (!node)
            return false;
        --m_size;
        if (node->leaf && node->keys.empty())
            m_root.reset();
        else if (!node->leaf && node->children.size() == 1)
            m_root = node->children[0];
        else
            m_root = std::move(node);
        return true;
    }

    // Calls f(key, value) for every entry in ascending key order.
    template <typename F>
    void for_each(F&& f) const
    {
        if (m_root)
            visit_all(*m_root, f);
    }

    // Calls f(key, value) for the entries from the first key not less than `from`, in
    // order, while f returns true.
    template <typename F>
    void for_each_from(const K& from, F&& f) const
    {
        if (m_root)
            visit_from(*m_root, from, f);
    }

    // The smallest and the largest key, or null when the map is empty.
    const K* first_key() const
    {
        const Node* node = m_root.get();
        if (!node)
            return nullptr;
        while (!node->leaf)
            node = node->children.front().get();
        return &get(node->keys.front());
    }
    const K* last_key() const
    {
        const Node* node = m_root.get();
        if (!node)
            return nullptr;
        while (!node->leaf)
            node = node->children.back().get();
        return &get(node->keys.back());
    }

    // A map of entries given in strictly ascending key order, built in linear time.
    static PersistentMap from_sorted(std::vector<std::pair<K, V>> entries)
    {
        PersistentMap map;
        if (entries.empty())
            return map;
        map.m_size = entries.size();

        // 1. Leaves, filled to three quarters so that the first inserts do not split.
        std::vector<NodePtr> level;
        std::vector<HK> firsts;
        for (std::size_t start = 0; start < entries.size();) {
            auto leaf = std::make_shared<Node>();
            leaf->leaf = true;
            std::size_t end = last_of_run(start, entries.size());
            for (std::size_t i = start; i < end; ++i) {
                leaf->keys.push_back(std::move(entries[i].first));
                leaf->values.push_back(hold(std::move(entries[i].second)));
            }
            firsts.push_back(leaf->keys.front());
            level.push_back(std::move(leaf));
            start = end;
        }

        // 2. Inner levels until one node remains.
        while (level.size() > 1) {
            std::vector<NodePtr> upper;
            std::vector<HK> upper_firsts;
            for (std::size_t start = 0; start < level.size();) {
                std::size_t end = last_of_run(start, level.size());
                auto inner = std::make_shared<Node>();
                inner->leaf = false;
                for (std::size_t i = start; i < end; ++i) {
                    if (i > start)
                        inner->keys.push_back(firsts[i]);
                    inner->children.push_back(std::move(level[i]));
                }
                upper_firsts.push_back(std::move(firsts[start]));
                upper.push_back(std::move(inner));
                start = end;
            }
            level = std::move(upper);
            firsts = std::move(upper_firsts);
        }
        map.m_root = std::move(level.front());
        return map;
    }

    // Whether both maps hold the very same tree.
    bool shares_with(const PersistentMap& other) const { return m_root == other.m_root; }

    // The identity of the tree the map holds now (a weak handle on it never matches a
    // later tree: the node's memory stays reserved) and the number of writes this map
    // took: together they change with every write, also one made in place.
    std::shared_ptr<const void> identity() const { return m_root; }
    std::uint64_t writes() const { return m_writes; }

    // Same size and, in order, identical keys with equal values. Subtrees that both
    // maps share, at any level, are skipped without looking inside, so comparing a map
    // with a copy changed in a few entries costs in proportion to the changed paths.
    friend bool operator==(const PersistentMap& a, const PersistentMap& b)
    {
        if (a.m_root == b.m_root)
            return true;
        if (a.m_size != b.m_size)
            return false;
        Cursor x(a.m_root.get()), y(b.m_root.get());
        for (;;) {
            x.settle();
            y.settle();
            if (x.done() || y.done())
                return x.done() && y.done();
            // Both at the start of the same subtree: skip it on both sides.
            const Node* px = x.pending();
            if (px && px == y.pending()) {
                x.skip();
                y.skip();
                continue;
            }
            if (px) {
                x.descend();
                continue;
            }
            if (y.pending()) {
                y.descend();
                continue;
            }
            auto [kx, vx] = x.entry();
            auto [ky, vy] = y.entry();
            if (!Same {}(*kx, *ky) || !(*vx == *vy))
                return false;
            x.advance();
            y.advance();
        }
    }

private:
    static constexpr std::size_t max_entries = 16;  // entries of a leaf, children of an inner node
    static constexpr std::size_t min_entries = max_entries / 2;
    static constexpr std::size_t fill = max_entries * 3 / 4;

    // A leaf holds keys with their values; an inner node holds children and, between
    // them, separators: every key of children[i] lies in [keys[i - 1], keys[i]).
    // Values that cost more than a few bytes to copy (rows) live behind shared handles,
    // so that copying a node (a write copies its path when a snapshot shares it) copies
    // handles; keys stay in the node, where searches read them without another hop.
    template <typename T>
    using Held = std::conditional_t<std::is_trivially_copyable_v<T>, T, std::shared_ptr<const T>>;
    using HK = K;
    using HV = Held<V>;
    template <typename T>
    static const T& get(const T& held) { return held; }
    template <typename T>
    static const T& get(const std::shared_ptr<const T>& held) { return *held; }
    template <typename T>
    static Held<T> hold(T&& value)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
            return value;
        else
            return std::make_shared<const T>(std::move(value));
    }

    struct Node {
        bool leaf = true;
        std::vector<HK> keys;
        std::vector<HV> values;
        std::vector<std::shared_ptr<const Node>> children;
    };
    using NodePtr = std::shared_ptr<const Node>;

    // An in-order walk that can step over whole subtrees: each frame is a node and the
    // position of its next child (inner node) or entry (leaf). The node to enter next
    // is pending while the top frame is an inner node.
    class Cursor {
    public:
        explicit Cursor(const Node* root)
        {
            if (root)
                m_root = root;
        }
        // Drops finished frames; enters the root first.
        void settle()
        {
            if (m_root) {
                m_frames.push_back({ m_root, 0 });
                m_root = nullptr;
            }
            while (!m_frames.empty()) {
                auto& [node, at] = m_frames.back();
                std::size_t count = node->leaf ? node->keys.size() : node->children.size();
                if (at < count)
                    return;
                m_frames.pop_back();
                if (!m_frames.empty())
                    ++m_frames.back().second;
            }
        }
        bool done() const { return m_frames.empty(); }
        const Node* pending() const
        {
            auto& [node, at] = m_frames.back();
            return node->leaf ? nullptr : node->children[at].get();
        }
        void skip() { ++m_frames.back().second; }
        void descend() { m_frames.push_back({ pending(), 0 }); }
        std::pair<const K*, const V*> entry() const
        {
            auto& [node, at] = m_frames.back();
            return { &get(node->keys[at]), &get(node->values[at]) };
        }
        void advance() { ++m_frames.back().second; }

    private:
        const Node* m_root = nullptr;
        std::vector<std::pair<const Node*, std::size_t>> m_frames;
    };

    struct Grown {
        NodePtr left;
        NodePtr right; // set when the node split
        HK separator {};
    };

    static std::size_t child_index(const Node& node, const K& key)
    {
        auto after = std::upper_bound(node.keys.begin(), node.keys.end(), key, [](const K& a, const HK& b) { return Less {}(a, get(b)); });
        return static_cast<std::size_t>(after - node.keys.begin());
    }

    // The first key not less than `key`.
    static auto lower(const std::vector<HK>& keys, const K& key)
    {
        return std::lower_bound(keys.begin(), keys.end(), key, [](const HK& a, const K& b) { return Less {}(get(a), b); });
    }

    // Where the node that a bulk build starts at `start` of `count` items ends: after
    // `fill` items, or, when fewer than a node's minimum would remain, halfway to the end.
    static std::size_t last_of_run(std::size_t start, std::size_t count)
    {
        std::size_t end = std::min(count, start + fill);
        if (end < count && count - end < min_entries)
            end = start + (count - start) / 2;
        return end;
    }

    static std::size_t entries_of(const Node& node) { return node.leaf ? node.keys.size() : node.children.size(); }

    // A node on a path that no other map or snapshot reaches (every node from the root
    // down held once) is changed in place; any other is copied first.
    static Grown insert_into(const NodePtr& ptr, bool unique, K&& key, V&& value, bool& added)
    {
        const Node& node = *ptr;
        unique = unique && ptr.use_count() == 1;
        std::shared_ptr<Node> copy = unique ? std::const_pointer_cast<Node>(ptr)
                                            : std::make_shared<Node>(node.leaf ? Node { true, node.keys, node.values, {} }
                                                                               : Node { false, node.keys, {}, node.children });
        if (copy->leaf) {
            auto at = static_cast<std::size_t>(lower(copy->keys, key) - copy->keys.cbegin());
            if (at < copy->keys.size() && !Less {}(key, get(copy->keys[at]))) {
                copy->keys[at] = std::move(key);
                copy->values[at] = hold(std::move(value));
                return Grown { std::move(copy), nullptr };
            }
            added = true;
            copy->keys.insert(copy->keys.begin() + static_cast<std::ptrdiff_t>(at), std::move(key));
            copy->values.insert(copy->values.begin() + static_cast<std::ptrdiff_t>(at), hold(std::move(value)));
        } else {
            std::size_t at = child_index(*copy, key);
            Grown below = insert_into(copy->children[at], unique, std::move(key), std::move(value), added);
            copy->children[at] = std::move(below.left);
            if (below.right) {
                copy->keys.insert(copy->keys.begin() + static_cast<std::ptrdiff_t>(at), std::move(below.separator));
                copy->children.insert(copy->children.begin() + static_cast<std::ptrdiff_t>(at) + 1, std::move(below.right));
            }
        }
        if (entries_of(*copy) <= max_entries)
            return Grown { std::move(copy), nullptr };
        return split(std::move(*copy));
    }

    static Grown split(Node&& full)
    {
        auto right = std::make_shared<Node>();
        right->leaf = full.leaf;
        std::size_t half = entries_of(full) / 2;
        Grown grown;
        if (full.leaf) {
            right->keys.assign(std::make_move_iterator(full.keys.begin() + static_cast<std::ptrdiff_t>(half)), std::make_move_iterator(full.keys.end()));
            right->values.assign(std::make_move_iterator(full.values.begin() + static_cast<std::ptrdiff_t>(half)), std::make_move_iterator(full.values.end()));
            full.keys.resize(half);
            full.values.resize(half);
            grown.separator = right->keys.front();
        } else {
            right->children.assign(full.children.begin() + static_cast<std::ptrdiff_t>(half), full.children.end());
            right->keys.assign(std::make_move_iterator(full.keys.begin() + static_cast<std::ptrdiff_t>(half)), std::make_move_iterator(full.keys.end()));
            grown.separator = std::move(full.keys[half - 1]);
            full.children.resize(half);
            full.keys.resize(half - 1);
        }
        grown.left = std::make_shared<Node>(std::move(full));
        grown.right = std::move(right);
        return grown;
    }

    // The node without the key (possibly short of entries), or null when the key is
    // not under it.
    static std::shared_ptr<Node> erase_from(const Node& node, const K& key)
    {
        if (node.leaf) {
            auto it = lower(node.keys, key);
            if (it == node.keys.end() || Less {}(key, get(*it)))
                return nullptr;
            auto at = it - node.keys.begin();
            auto copy = std::make_shared<Node>(node);
            copy->keys.erase(copy->keys.begin() + at);
            copy->values.erase(copy->values.begin() + at);
            return copy;
        }
        std::size_t at = child_index(node, key);
        auto child = erase_from(*node.children[at], key);
        if (!child)
            return nullptr;
        auto copy = std::make_shared<Node>(node);
        if (entries_of(*child) >= min_entries) {
            copy->children[at] = std::move(child);
            return copy;
        }

        // The child ran short: join it with a neighbour, or even the two out.
        std::size_t left_at = at > 0 ? at - 1 : at;
        Node left = left_at == at ? std::move(*child) : Node(*node.children[left_at]);
        Node right = left_at == at ? Node(*node.children[at + 1]) : std::move(*child);
        HK separator = std::move(copy->keys[left_at]);
        Node joined = std::move(left);
        if (joined.leaf) {
            std::move(right.keys.begin(), right.keys.end(), std::back_inserter(joined.keys));
            std::move(right.values.begin(), right.values.end(), std::back_inserter(joined.values));
        } else {
            joined.keys.push_back(std::move(separator));
            std::move(right.keys.begin(), right.keys.end(), std::back_inserter(joined.keys));
            joined.children.insert(joined.children.end(), right.children.begin(), right.children.end());
        }
        copy->keys.erase(copy->keys.begin() + static_cast<std::ptrdiff_t>(left_at));
        copy->children.erase(copy->children.begin() + static_cast<std::ptrdiff_t>(left_at) + 1);
        if (entries_of(joined) <= max_entries) {
            copy->children[left_at] = std::make_shared<Node>(std::move(joined));
            return copy;
        }
        Grown halves = split(std::move(joined));
        copy->children[left_at] = std::move(halves.left);
        copy->keys.insert(copy->keys.begin() + static_cast<std::ptrdiff_t>(left_at), std::move(halves.separator));
        copy->children.insert(copy->children.begin() + static_cast<std::ptrdiff_t>(left_at) + 1, std::move(halves.right));
        return copy;
    }

    template <typename F>
    static void visit_all(const Node& node, F& f)
    {
        if (node.leaf) {
            for (std::size_t i = 0; i < node.keys.size(); ++i)
                f(get(node.keys[i]), get(node.values[i]));
            return;
        }
        for (auto& child : node.children)
            visit_all(*child, f);
    }

    // False once f asked to stop.
    template <typename F>
    static bool visit_from(const Node& node, const K& from, F& f)
    {
        if (node.leaf) {
            auto it = lower(node.keys, from);
            for (auto i = static_cast<std::size_t>(it - node.keys.begin()); i < node.keys.size(); ++i) {
                if (!f(get(node.keys[i]), get(node.values[i])))
                    return false;
            }
            return true;
        }
        std::size_t at = child_index(node, from);
        if (!visit_from(*node.children[at], from, f))
            return false;
        for (std::size_t i = at + 1; i < node.children.size(); ++i) {
            if (!visit_from(*node.children[i], from, f))
                return false;
        }
        return true;
    }

    NodePtr m_root;
    std::size_t m_size = 0;
    std::uint64_t m_writes = 0;
};

} // namespace hv::sql
