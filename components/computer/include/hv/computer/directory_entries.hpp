// DirectoryEntries: a directory's map from entry name to inode number, ordered by the
// bytes of the names, persistent and copy-on-write. A copy shares every node; a change
// copies only the nodes on the path from the root to the changed entry (a balanced
// binary tree, so about log2(n) small nodes), never the other entries. So copying an
// inode for a change after a snapshot costs the same whether its directory holds ten
// entries or a million, and a new entry costs O(log n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/json/forward.hpp"

namespace hv::computer {

class DirectoryEntries {
public:
    using value_type = std::pair<std::string, std::uint64_t>;

private:
    struct Node {
        value_type entry;
        std::shared_ptr<const Node> left;
        std::shared_ptr<const Node> right;
        std::uint8_t height = 1;
    };
    using Link = std::shared_ptr<const Node>;

public:
    // Entries in ascending name order. Invalidated by any change of the map.
    class const_iterator {
    public:
        using value_type = DirectoryEntries::value_type;
        using reference = const value_type&;
        using pointer = const value_type*;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        const_iterator() = default;
        reference operator*() const { return m_path.back()->entry; }
        pointer operator->() const { return &m_path.back()->entry; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            auto before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_path.empty() ? b.m_path.empty() : !b.m_path.empty() && a.m_path.back() == b.m_path.back();
        }

    private:
        friend class DirectoryEntries;
        void descend_left(const Node* node);
        std::vector<const Node*> m_path; // the nodes whose entries are still to come, innermost last
    };

    DirectoryEntries() = default;
    DirectoryEntries(std::initializer_list<value_type> entries);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const_iterator begin() const;
    const_iterator end() const { return {}; }

    // The inode number of the entry spelled exactly `name`, if any.
    std::optional<std::uint64_t> find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name).has_value(); }

    // Adds the entry, or gives an existing entry of that name the new number.
    void insert_or_assign(std::string_view name, std::uint64_t id);
    void insert(std::string_view name, std::uint64_t id) { insert_or_assign(name, id); }
    // Removes the entry of that name; false when there was none.
    bool erase(std::string_view name);

    // Calls f(name, number) for every entry in name order.
    template <typename F>
    void for_each(F&& f) const
    {
        for (auto& [name, id] : *this)
            f(name, id);
    }

    friend bool operator==(const DirectoryEntries& a, const DirectoryEntries& b);

private:
    friend struct DirectoryTree;
    Link m_root;
    std::size_t m_size = 0;
};
// Written as an object from entry name to inode number, in name order.
HV_JSON_DECLARE(DirectoryEntries);

} // namespace hv::computer
