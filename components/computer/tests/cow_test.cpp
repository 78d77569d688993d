#include <gtest/gtest.h>

#include <map>
#include <random>

#include "hv/computer/vfs.hpp"
#include "hv/json/codec.hpp"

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

// The same for a directory's entries: a seeded random program of additions,
// renumberings and removals, checked against a std::map in order after every step,
// with copies taken on the way that must never see a later change; the JSON forms of
// both are the same text.
TEST(DirectoryEntriesCow, MatchesAMapAndCopiesStayPut)
{
    std::mt19937_64 random(20261218);
    DirectoryEntries entries;
    std::map<std::string, std::uint64_t> model;
    std::vector<std::pair<DirectoryEntries, std::map<std::string, std::uint64_t>>> copies;
    auto as_map = [](const DirectoryEntries& e) { return std::map<std::string, std::uint64_t>(e.begin(), e.end()); };
    for (int step = 0; step < 6000; ++step) {
        std::string name = "n" + std::to_string(random() % 700);
        if (random() % 5 == 0)
            name = std::string(1, static_cast<char>('A' + random() % 60)) + "\xc3\xa9"; // capitals, marks and bytes past 0x7f
        if (random() % 3 != 0) {
            entries.insert_or_assign(name, step);
            model.insert_or_assign(name, step);
        } else {
            EXPECT_EQ(entries.erase(name), model.erase(name) == 1);
        }
        ASSERT_EQ(entries.size(), model.size());
        EXPECT_EQ(entries.find(name), model.contains(name) ? std::optional(model[name]) : std::nullopt);
        if (step % 89 == 0) {
            ASSERT_EQ(as_map(entries), model);
            copies.emplace_back(entries, model);
        }
    }
    for (auto& [copy, expected] : copies)
        EXPECT_EQ(as_map(copy), expected);
    EXPECT_EQ(json::to_text(entries), json::to_text(model));
    EXPECT_EQ(json::from_text<DirectoryEntries>(json::to_text(model)), entries);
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
