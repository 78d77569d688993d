// InodeTable: the file system's map from inode number to inode, ordered by number,
// persistent and copy-on-write. A copy shares every node of the table; a change
// copies only the path from the root to the changed inode (a few small nodes of a
// 64-way radix tree) and the inode itself, never the rest of the table nor any file
// contents. So snapshots cost one reference count, and the first write after one
// costs the same in a table of ten inodes as in one of a million.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "hv/computer/inode.hpp"
#include "hv/json/forward.hpp"

namespace hv::computer {

class InodeTable {
public:
    InodeTable() = default;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool contains(std::uint64_t id) const { return find(id) != nullptr; }

    // The inode of that number, or null.
    const Inode* find(std::uint64_t id) const;

    // The inode of that number as a shared reference, or null. While it is held, a
    // change of that inode through any table copies it first, so the reference keeps
    // naming the inode's content as it was (for caches keyed by the inode's address).
    std::shared_ptr<const Inode> share(std::uint64_t id) const;

    // The inode of that number for changing, or null. The inode and the path to it
    // become this table's own first (copied when shared with another table).
    Inode* find_mut(std::uint64_t id);

    // Stores the inode under the number, replacing one stored there. The number is
    // normally the inode's own `id`; a table read from JSON keeps what it was given.
    void insert(std::uint64_t id, Inode inode);

    // Removes the inode of that number; false when there was none.
    bool erase(std::uint64_t id);

    // The bytes every inode takes on the disk together (disk_usage of each). Each
    // radix node keeps the total of what lies below it until a change passes through
    // it, so asking after a change costs a few nodes' slots, not the whole table. A
    // change made through the pointer of the latest find_mut is seen whenever it is
    // made; one made through an earlier pointer after usage() was asked is not.
    std::uint64_t usage() const;

    // Calls f(number, const Inode&) for every inode in ascending number order.
    template <typename F>
    void for_each(F&& f) const
    {
        if (m_root)
            visit(*m_root, m_levels, 0, f);
    }

    friend bool operator==(const InodeTable& a, const InodeTable& b);

private:
    static constexpr unsigned bits = 6;
    static constexpr std::size_t fanout = std::size_t(1) << bits;

    // One radix node: at the lowest level its slots hold inodes, above it nodes.
    struct Node {
        std::array<std::shared_ptr<const void>, fanout> slots;
        // The disk usage of everything below, once asked; cleared by every change
        // that passes through the node. Only a cache: equal nodes may differ in it.
        mutable std::uint64_t usage = 0;
        mutable bool usage_known = false;
    };

    template <typename F>
    static void visit(const Node& node, unsigned level, std::uint64_t prefix, F& f)
    {
        for (std::size_t i = 0; i < fanout; ++i) {
            auto& slot = node.slots[i];
            if (!slot)
                continue;
            std::uint64_t id = prefix | (std::uint64_t(i) << (bits * level));
            if (level == 0)
                f(id, *static_cast<const Inode*>(slot.get()));
            else
                visit(*static_cast<const Node*>(slot.get()), level - 1, id, f);
        }
    }

    static std::size_t slot_of(std::uint64_t id, unsigned level) { return (id >> (bits * level)) & (fanout - 1); }
    static std::uint64_t usage_of(const Node& node, unsigned level);
    // Clears the cached totals on the way to that number (nodes this table owns).
    void forget_usage(std::uint64_t id) const;
    bool fits(std::uint64_t id) const;
    // The slot holding the inode of that number, or null.
    const std::shared_ptr<const void>* slot_of_inode(std::uint64_t id) const;

    std::shared_ptr<const Node> m_root;
    unsigned m_levels = 0; // radix levels above the inodes' level
    std::size_t m_size = 0;
    std::optional<std::uint64_t> m_latest_mut; // the number the latest find_mut gave out
};
// Written as an object from inode number (decimal text, ascending) to inode.
HV_JSON_DECLARE(InodeTable);

} // namespace hv::computer
