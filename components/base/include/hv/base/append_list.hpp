// AppendList<T>: a list that only grows, shared between its copies. Copying one takes
// two references; an append to a list that shares its storage copies only what it
// must: the last block of up to 32 element references and the path of at most a few
// small index blocks above it, never the elements before. So a log held in a
// snapshot costs nothing to keep, and the first append after the snapshot costs the
// same whether the log holds ten entries or a million.
//
// Elements sit in blocks of 32 behind a trie of index blocks (32 children each), with
// the last, partly filled block apart as the tail. Each element is held by a shared
// reference, so a copied block copies references, not elements. Access by index
// walks the trie (a handful of steps); iteration walks block by block. Elements never
// change once appended; blocks are changed in place only while no other list refers
// to them. JSON: an array of the elements (hv/json/sequences.hpp).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "hv/base/assert.hpp"

namespace hv {

template <typename T>
class AppendList {
    static constexpr std::size_t bits = 5;
    static constexpr std::size_t width = std::size_t { 1 } << bits;
    static constexpr std::size_t mask = width - 1;

    // A block: elements (at the bottom level) or children (above it).
    struct Block {
        std::vector<std::shared_ptr<const T>> items;
        std::vector<std::shared_ptr<Block>> children;
    };
    using BlockRef = std::shared_ptr<Block>;

public:
    using value_type = T;
    using size_type = std::size_t;

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        Iterator() = default;

        const T& operator*() const { return *(*m_block)[m_index & mask]; }
        const T* operator->() const { return &**this; }
        Iterator& operator++()
        {
            ++m_index;
            if ((m_index & mask) == 0 && m_index < m_list->m_size)
                m_block = &m_list->block_of(m_index);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index; }

    private:
        friend class AppendList;
        Iterator(const AppendList* list, std::size_t index)
            : m_list(list)
            , m_index(index)
        {
            if (index < list->m_size)
                m_block = &list->block_of(index);
        }

        const AppendList* m_list = nullptr;
        std::size_t m_index = 0;
        const std::vector<std::shared_ptr<const T>>* m_block = nullptr;
    };
    using iterator = Iterator;
    using const_iterator = Iterator;

    AppendList() = default;
    AppendList(const AppendList&) = default;
    AppendList& operator=(const AppendList&) = default;
    // A list moved from is empty.
    AppendList(AppendList&& other) noexcept
        : m_root(std::move(other.m_root))
        , m_tail(std::move(other.m_tail))
        , m_size(std::exchange(other.m_size, 0))
        , m_shift(std::exchange(other.m_shift, 0))
    {
    }
    AppendList& operator=(AppendList&& other) noexcept
    {
        if (this != &other) {
            m_root = std::move(other.m_root);
            m_tail = std::move(other.m_tail);
            m_size = std::exchange(other.m_size, 0);
            m_shift = std::exchange(other.m_shift, 0);
        }
        return *this;
    }
    AppendList(std::initializer_list<T> items)
    {
        for (auto& item : items)
            push_back(item);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const T& operator[](std::size_t index) const
    {
        HV_ASSERT(index < m_size, "append list index past the end");
        return *block_of(index)[index & mask];
    }
    const T& back() const
    {
        HV_ASSERT(m_size > 0, "back of an empty append list");
        return *m_tail->items.back();
    }

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_size); }
    // Iteration from an index (the end when past it).
    Iterator from(std::size_t index) const { return Iterator(this, index < m_size ? index : m_size); }

    void push_back(T value)
    {
        // 1. A full tail moves into the trie as it is (blocks there are never changed
        //    again), and a fresh tail starts.
        if (!m_tail || m_tail->items.size() == width) {
            if (m_tail)
                push_tail_into_trie();
            m_tail = std::make_shared<Block>();
            m_tail->items.reserve(width);
        } else {
            // 2. A tail another list still shares is copied: references only.
            own(m_tail);
        }

        // 3. The element.
        m_tail->items.push_back(std::make_shared<const T>(std::move(value)));
        ++m_size;
    }

    void clear() { *this = AppendList(); }

    // Whether the two lists hold the same storage (a copy not appended to since).
    bool shares_with(const AppendList& other) const
    {
        return m_size == other.m_size && m_root == other.m_root && m_tail == other.m_tail;
    }

    friend bool operator==(const AppendList& a, const AppendList& b)
    {
        if (a.shares_with(b))
            return true;
        if (a.m_size != b.m_size)
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (!(*i == *j))
                return false;
        }
        return true;
    }

private:
    static void own(BlockRef& block)
    {
        if (block.use_count() > 1)
            block = std::make_shared<Block>(*block);
    }

    // Number of elements in the trie; always a multiple of the block width.
    std::size_t trie_size() const { return m_size - (m_tail ? m_tail->items.size() : 0); }

    const std::vector<std::shared_ptr<const T>>& block_of(std::size_t index) const
    {
        if (index >= trie_size())
            return m_tail->items;
        const Block* block = m_root.get();
        for (std::size_t shift = m_shift; shift > 0; shift -= bits)
            block = block->children[(index >> shift) & mask].get();
        return block->items;
    }

    // A chain of single-child blocks from level `shift` down to the leaf.
    static BlockRef path_to(std::size_t shift, BlockRef leaf)
    {
        while (shift > 0) {
            auto parent = std::make_shared<Block>();
            parent->children.push_back(std::move(leaf));
            leaf = std::move(parent);
            shift -= bits;
        }
        return leaf;
    }

    void push_tail_into_trie()
    {
        std::size_t index = trie_size();
        BlockRef leaf = std::move(m_tail);

        // 1. The first block becomes the root.
        if (!m_root) {
            m_root = std::move(leaf);
            m_shift = 0;
            return;
        }

        // 2. A full trie grows a level: the old root becomes the first child.
        if (index == (width << m_shift)) {
            auto root = std::make_shared<Block>();
            root->children.push_back(std::move(m_root));
            root->children.push_back(path_to(m_shift, std::move(leaf)));
            m_root = std::move(root);
            m_shift += bits;
            return;
        }

        // 3. Otherwise down the path of the new index, copying the blocks on it that
        //    another list shares.
        BlockRef* slot = &m_root;
        for (std::size_t shift = m_shift; shift > 0; shift -= bits) {
            own(*slot);
            auto& children = (*slot)->children;
            std::size_t child = (index >> shift) & mask;
            if (child == children.size()) {
                children.push_back(path_to(shift - bits, std::move(leaf)));
                return;
            }
            slot = &children[child];
        }
        HV_UNREACHABLE("append list trie has no room for a full block");
    }

    BlockRef m_root;          // the trie of full blocks; null while it holds none
    BlockRef m_tail;          // the last 1 to 32 elements; null while the list is empty
    std::size_t m_size = 0;
    std::size_t m_shift = 0;  // bits of the index the root's children are chosen by; 0: the root is a block of elements
};

} // namespace hv
