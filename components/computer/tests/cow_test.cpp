#include <gtest/gtest.h>

#include <map>
#include <random>

#include "hv/computer/vfs.hpp"

namespace hv::computer {
namespace {

std::map<std::uint64_t, std::string> contents_of(const InodeTable& table)
{
    std::map<std::uint64_t, std::string> seen;
    table.for_each([&](std::uint64_t id, const Inode& inode) { seen[id] = inode.owner; });
    return seen;
}

// A seeded random program of inserts, changes and removals over a wide range of
// numbers, checked against a plain map after every step; snapshots taken on the way
// must never see a later change.
TEST(InodeTableCow, MatchesAMapAndSnapshotsStayPut)
{
    std::mt19937_64 random(20260917);
    InodeTable table;
    std::map<std::uint64_t, std::string> model;
    std::vector<std::pair<InodeTable, std::map<std::uint64_t, std::string>>> snapshots;
    for (int step = 0; step < 4000; ++step) {
        std::uint64_t id = random() % 3 == 0 ? random() : random() % 5000;
        switch (random() % 4) {
        case 0:
        case 1: {
            Inode inode;
            inode.id = id;
            inode.owner = std::to_string(step);
            table.insert(id, inode);
            model[id] = inode.owner;
            break;
        }
        case 2:
            if (auto* inode = table.find_mut(id)) {
                inode->owner += "'";
                model[id] += "'";
            } else {
                EXPECT_FALSE(model.contains(id));
            }
            break;
        default:
            EXPECT_EQ(table.erase(id), model.erase(id) == 1);
        }
        ASSERT_EQ(table.size(), model.size());
        if (step % 97 == 0) {
            ASSERT_EQ(contents_of(table), model);
            snapshots.emplace_back(table, model);
        }
    }
    for (auto& [snapshot, expected] : snapshots)
        EXPECT_EQ(contents_of(snapshot), expected);
}

TEST(VfsCow, ForksShareUntilWritten)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.write_inner("/a", to_bytes("one"), "ana", 0));
    ASSERT_TRUE(vfs.write_inner("/b", to_bytes("big"), "ana", 0));
    auto snapshot = vfs;
    ASSERT_TRUE(vfs.write_inner("/a", to_bytes("two"), "ana", 1));
    ASSERT_TRUE(vfs.remove("/b", false));
    EXPECT_EQ(snapshot.read("/a"), to_bytes("one"));
    EXPECT_EQ(snapshot.read("/b"), to_bytes("big"));
    EXPECT_EQ(vfs.read("/a"), to_bytes("two"));
    // Untouched file contents are the very same buffer in both.
    ASSERT_TRUE(vfs.write_inner("/c", {}, "ana", 1));
    auto fork = vfs;
    ASSERT_TRUE(fork.write_inner("/c", to_bytes("x"), "ana", 2));
    EXPECT_EQ(vfs.inode(*vfs.lookup("/a", true)).kind.if_file()->contents,
        fork.inode(*fork.lookup("/a", true)).kind.if_file()->contents);
}

} // namespace
} // namespace hv::computer
