/*
 * Keeps inodes in a radix tree keyed by inode number, whose nodes and inodes may be shared between
 * copies of a table. Lookups walk from the root down to level 0, where slots hold inodes instead
 * of nodes. Changes walk the same path but first make each shared node on it this table's own, so
 * other tables keep their state. Each node also caches the disk usage below it, which changes mark
 * as unknown and usage() fills in again.
 */
#include "hv/computer/inode_table.hpp"

#include <string>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/json/record.hpp"

namespace hv::computer {

namespace {

// The object in a slot, made this table's own first: copied when another table
// shares it. Objects are created non-const, so writing through an unshared one is
// sound.
template <typename T>
T& own(std::shared_ptr<const void>& slot)
{
    if (slot.use_count() > 1)
        slot = std::make_shared<T>(*static_cast<const T*>(slot.get()));
    return *const_cast<T*>(static_cast<const T*>(slot.get()));
}

} // namespace

bool InodeTable::fits(std::uint64_t id) const
{
    // With m_levels at 2, three levels of slots cover 3 * bits bits of the number. The test for 64
    // comes first because shifting a 64-bit value by 64 or more is undefined.
    unsigned covered = bits * (m_levels + 1);
    return covered >= 64 || (id >> covered) == 0;
}

const std::shared_ptr<const void>* InodeTable::slot_of_inode(std::uint64_t id) const
{
    if (!m_root || !fits(id))
        return nullptr;
    const Node* node = m_root.get();
    for (unsigned level = m_levels; level > 0; --level) {
        const auto& slot = node->slots[slot_of(id, level)];
        if (!slot)
            return nullptr;
        node = static_cast<const Node*>(slot.get());
    }
    const auto& slot = node->slots[slot_of(id, 0)];
    return slot ? &slot : nullptr;
}

const Inode* InodeTable::find(std::uint64_t id) const
{
    auto* slot = slot_of_inode(id);
    return slot ? static_cast<const Inode*>(slot->get()) : nullptr;
}

std::shared_ptr<const Inode> InodeTable::share(std::uint64_t id) const
{
    auto* slot = slot_of_inode(id);
    // The result shares the slot's use count, so while a caller holds it, a later find_mut of this
    // number copies the inode and the caller's view stays as it was.
    return slot ? std::shared_ptr<const Inode>(*slot, static_cast<const Inode*>(slot->get())) : nullptr;
}

Inode* InodeTable::find_mut(std::uint64_t id)
{
    // Checked before anything is owned: a missing number copies no nodes, and the walk below can
    // rely on every slot along the path being filled.
    if (!find(id))
        return nullptr;
    // Moved, not copied: a second pointer to the root would raise its use count and make own()
    // copy it every time.
    std::shared_ptr<const void> root = std::move(m_root);
    Node* node = &own<Node>(root);
    m_root = std::static_pointer_cast<const Node>(std::move(root));
    node->usage_known = false;
    for (unsigned level = m_levels; level > 0; --level) {
        // The order from the top down matters. Copying a shared node copies its slot pointers,
        // which raises its children's use counts, so own() then sees that they are shared too.
        node = &own<Node>(node->slots[slot_of(id, level)]);
        node->usage_known = false;
    }
    // The caller may write through the returned pointer after usage() has cached a total, so the
    // number is kept for usage() to clear that path again. Only the latest one is kept.
    m_latest_mut = id;
    return &own<Inode>(node->slots[slot_of(id, 0)]);
}

void InodeTable::forget_usage(std::uint64_t id) const
{
    if (!m_root || !fits(id))
        return;
    const Node* node = m_root.get();
    node->usage_known = false;
    for (unsigned level = m_levels; level > 0 && node; --level) {
        node = static_cast<const Node*>(node->slots[slot_of(id, level)].get());
        if (node)
            node->usage_known = false;
    }
}

std::uint64_t InodeTable::usage_of(const Node& node, unsigned level)
{
    if (node.usage_known)
        return node.usage;
    std::uint64_t total = 0;
    for (const auto& slot : node.slots) {
        if (!slot)
            continue;
        // The level alone tells what the untyped slots hold, so it must match the node's real
        // depth for these casts to be valid.
        total += level == 0 ? disk_usage(*static_cast<const Inode*>(slot.get()))
                            : usage_of(*static_cast<const Node*>(slot.get()), level - 1);
    }
    node.usage = total;
    node.usage_known = true;
    return total;
}

std::uint64_t InodeTable::usage() const
{
    // The inode the latest find_mut gave out may have changed since it was asked.
    if (m_latest_mut)
        forget_usage(*m_latest_mut);
    return m_root ? usage_of(*m_root, m_levels) : 0;
}

void InodeTable::insert(std::uint64_t id, Inode inode)
{
    // 1. Grow the tree upwards until the number fits; the old tree becomes slot 0.
    while (!fits(id)) {
        if (m_root) {
            auto grown = std::make_shared<Node>();
            // Numbers already stored have only zero bits at the new top level, so their path now
            // starts through slot 0.
            grown->slots[0] = std::move(m_root);
            m_root = std::move(grown);
        }
        ++m_levels;
    }

    // 2. Walk down, owning (or creating) every node on the way.
    std::shared_ptr<const void> root = m_root ? std::shared_ptr<const void>(std::move(m_root)) : std::make_shared<Node>();
    Node* node = &own<Node>(root);
    m_root = std::static_pointer_cast<const Node>(std::move(root));
    node->usage_known = false;
    for (unsigned level = m_levels; level > 0; --level) {
        auto& slot = node->slots[slot_of(id, level)];
        if (!slot)
            slot = std::make_shared<Node>();
        node = &own<Node>(slot);
        node->usage_known = false;
    }

    // 3. Store the inode.
    auto& slot = node->slots[slot_of(id, 0)];
    if (!slot)
        ++m_size;
    // A new object replaces the old one instead of being assigned into it, so a table or caller
    // sharing the old inode still sees it unchanged.
    slot = std::make_shared<Inode>(std::move(inode));
}

bool InodeTable::erase(std::uint64_t id)
{
    if (!find(id))
        return false;
    std::shared_ptr<const void> root = std::move(m_root);
    Node* node = &own<Node>(root);
    m_root = std::static_pointer_cast<const Node>(std::move(root));
    node->usage_known = false;
    for (unsigned level = m_levels; level > 0; --level) {
        node = &own<Node>(node->slots[slot_of(id, level)]);
        node->usage_known = false;
    }
    // Only the inode goes; emptied nodes and the tree's height stay, so equal tables can differ in
    // shape.
    node->slots[slot_of(id, 0)].reset();
    --m_size;
    return true;
}

bool operator==(const InodeTable& a, const InodeTable& b)
{
    if (a.m_size != b.m_size)
        return false;
    // The same root at the same height means the same contents, without a walk.
    if (a.m_root == b.m_root && a.m_levels == b.m_levels)
        return true;
    std::vector<std::pair<std::uint64_t, const Inode*>> left;
    std::vector<std::pair<std::uint64_t, const Inode*>> right;
    a.for_each([&](std::uint64_t id, const Inode& inode) { left.emplace_back(id, &inode); });
    b.for_each([&](std::uint64_t id, const Inode& inode) { right.emplace_back(id, &inode); });
    // The sizes matched above, so one index serves both lists.
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i].first != right[i].first || !(*left[i].second == *right[i].second))
            return false;
    }
    return true;
}

// ---- JSON: an object from inode number (decimal text) to inode; a number given twice
// ("1" and "01") is refused ----

HV_JSON_MAP(InodeTable, std::uint64_t, Inode, json::strict_map_form)

} // namespace hv::computer
