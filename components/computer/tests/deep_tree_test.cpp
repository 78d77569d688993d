// Trees far deeper than any stack: a chain of 200,000 directories read from a
// snapshot, and one made through the file system's own operations by an ordinary
// user, are validated, listed, copied and removed on the default stack, each walk in
// time linear in the tree.
#include <gtest/gtest.h>

#include <string>

#include "hv/computer/snapshot.hpp"
#include "hv/computer/testing/machine.hpp"
#include "hv/json/codec.hpp"

namespace hv::computer {
namespace {

constexpr std::size_t levels = 200'000;

// The path of the chain's deepest directory below `top`: `levels` components "d".
std::string chain_below(std::string top)
{
    top.reserve(top.size() + 2 * levels);
    for (std::size_t i = 0; i < levels; ++i)
        top += "/d";
    return top;
}

// A file system whose directories form one chain /d/d/.../d owned by ana, with one
// file at the bottom, written as a computer document's "vfs"; everybody may write in
// its root.
std::string chain_vfs_text()
{
    auto inode = [](std::uint64_t id, const std::string& kind, const char* owner) {
        return "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"kind\":" + kind + ",\"owner\":\"" + owner
            + "\",\"group\":\"" + owner + "\",\"mode\":" + (id == 1 ? "511" : "493") + ",\"links\":1,\"created\":0,\"modified\":0}";
    };
    std::string text = "{\"case_sensitive\":true,\"next_inode\":" + std::to_string(levels + 3) + ",\"nodes\":{";
    text += inode(1, "{\"Directory\":{\"d\":2}}", "root");
    for (std::uint64_t id = 2; id <= levels + 1; ++id) {
        std::string entries = id == levels + 1 ? "{\"f\":" + std::to_string(id + 1) + "}" : "{\"d\":" + std::to_string(id + 1) + "}";
        text += "," + inode(id, "{\"Directory\":" + entries + "}", "ana");
    }
    text += "," + inode(levels + 2, "{\"File\":[111,107]}", "ana");
    return text + "}}";
}

std::size_t table_size(const Computer& computer) { return computer.vfs.nodes.size(); }

TEST(DeepTree, ImportedChainIsValidatedListedCopiedAndRemoved)
{
    // 1. The computers map of a snapshot holding the chain reads and validates.
    std::string document;
    serialize(testing::machine(), document);
    auto vfs_at = document.find("\"vfs\":");
    auto vfs_end = document.find(",\"processes\":");
    ASSERT_NE(vfs_at, std::string::npos);
    document.replace(vfs_at + 6, vfs_end - vfs_at - 6, chain_vfs_text());
    auto computers = read_computers("{\"box\":" + document + "}");
    ASSERT_TRUE(computers) << computers.error().message;
    Computer computer = *computers->at("box");
    ASSERT_TRUE(computer.validate());

    // 2. Listed: the one file, under its full path.
    std::string deepest = chain_below("");
    auto files = computer.vfs.all_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, deepest + "/f");
    EXPECT_EQ(files.begin()->second, to_bytes("ok"));
    EXPECT_TRUE(computer.vfs.contains_dir(2, levels + 1));
    EXPECT_EQ(computer.vfs.rename("/d", deepest + "/x"), std::unexpected(VfsError::invalid_path(deepest + "/x")));

    // 3. Copied by its owner, every level checked on the way; then listed twice.
    std::size_t before = table_size(computer);
    ASSERT_TRUE(computer.vfs.copy_as("/d", "/copy", "ana", 5));
    ASSERT_TRUE(computer.validate());
    EXPECT_EQ(table_size(computer), before + levels + 1);
    EXPECT_EQ(computer.vfs.read_as("/copy" + chain_below("").substr(2) + "/f", "ana"), to_bytes("ok"));
    EXPECT_EQ(computer.vfs.all_files().size(), 2u);

    // 4. Removed: the copy entry by entry under the user's checks, the original at once.
    ASSERT_TRUE(computer.vfs.remove_tree_as("/copy", "ana"));
    ASSERT_TRUE(computer.vfs.remove("/d", true));
    ASSERT_TRUE(computer.validate());
    EXPECT_EQ(table_size(computer), before - levels - 1);
    EXPECT_TRUE(computer.vfs.all_files().empty());
}

TEST(DeepTree, ChainMadeByAUserIsWalkedOnce)
{
    auto computer = testing::machine();
    auto& vfs = computer.vfs;
    std::string deepest = chain_below("/home/ana");
    std::size_t before = table_size(computer);

    // Made, written into and read back as ana: each a walk along 200,000 levels.
    ASSERT_TRUE(vfs.mkdir_all_as(deepest, "ana", 1));
    ASSERT_TRUE(vfs.write_as(deepest + "/f", to_bytes("deep"), "ana", 2));
    ASSERT_TRUE(vfs.append_as(deepest + "/f", to_bytes("er"), "ana", 3));
    EXPECT_EQ(vfs.read_as(deepest + "/f", "ana"), to_bytes("deeper"));
    EXPECT_EQ(vfs.check_access(deepest + "/f", "bob", false, true, false),
        std::unexpected(VfsError::permission_denied(deepest + "/f")));
    ASSERT_TRUE(computer.validate());

    // A directory halfway down that ana may not search stops everyone but root, and
    // the refusal names it.
    std::string halfway = chain_below("/home/ana").substr(0, 9 + levels);
    ASSERT_TRUE(vfs.chmod_as(halfway, 0600, "ana"));
    EXPECT_EQ(vfs.read_as(deepest + "/f", "ana"), std::unexpected(VfsError::permission_denied(halfway)));
    EXPECT_EQ(vfs.mkdir_all_as(deepest + "/more", "ana", 4), std::unexpected(VfsError::permission_denied(halfway)));
    EXPECT_EQ(vfs.read_as(deepest + "/f", "root"), to_bytes("deeper"));
    ASSERT_TRUE(vfs.chmod_as(halfway, 0755, "ana"));

    // Copied, then both removed entry by entry.
    ASSERT_TRUE(vfs.copy_as("/home/ana/d", "/tmp/copy", "ana", 5));
    EXPECT_EQ(vfs.all_files().size(), 2u);
    ASSERT_TRUE(vfs.remove_tree_as("/tmp/copy", "ana"));
    ASSERT_TRUE(vfs.remove_tree_as("/home/ana/d", "ana"));
    ASSERT_TRUE(computer.validate());
    EXPECT_EQ(table_size(computer), before);
}

// A link on the destination's way that leads into the source would make the copy
// copy itself without end; it is refused before anything is made.
TEST(DeepTree, CopyIntoItselfThroughALinkIsRefused)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.mkdir_all("/a/b", "ana", 0));
    ASSERT_TRUE(vfs.insert_with_mode("/l", NodeKind::symlink("/a/b"), "ana", 0));
    auto before = json::to_text(vfs);
    EXPECT_EQ(vfs.copy_as("/a", "/l/x/y", "ana", 1), std::unexpected(VfsError::invalid_path("/l/x/y")));
    EXPECT_EQ(json::to_text(vfs), before);
    // Beside the source, the same link is a fine way in.
    ASSERT_TRUE(vfs.mkdir_all("/c", "ana", 0));
    ASSERT_TRUE(vfs.copy_as("/c", "/l/x", "ana", 1));
    EXPECT_TRUE(vfs.metadata("/a/b/x", false));
}

} // namespace
} // namespace hv::computer
