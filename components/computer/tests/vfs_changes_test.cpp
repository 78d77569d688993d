/*
 * Applies changes to an in-memory file tree and checks both their result and what they must leave
 * alone. A test builds a table with Vfs::create, runs operations by path, then reads inodes,
 * contents or the returned error. Calls such as write_inner, append and mkdir_all work for any
 * user name and use it as the owner of new nodes, while tests in which ana creates root entries
 * through the _as calls open the root to 0777 first. Failures are compared with a copy of the
 * table or its JSON text, so a half-done change shows up. The last tests bound file and disk size
 * and compare the running byte count with a fresh walk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "hv/computer/vfs.hpp"
#include "hv/json/codec.hpp"

namespace hv::computer {
namespace {

// Hands back the error for an equality check. An unexpected success is recorded as a test failure
// and yields a default VfsError, because error() may not be read from a result that holds a value.
template <typename T>
VfsError error_of(const VfsResult<T>& result)
{
    EXPECT_FALSE(result.has_value());
    return result ? VfsError {} : result.error();
}

// The path must exist, since the lookup result is dereferenced unchecked. By default a final
// symlink is returned as the link itself, which lets tests inspect its mode and kind. The
// reference points into the table, so read it before changing the tree again.
const Inode& node(const Vfs& vfs, const char* path, bool follow = false) { return vfs.inode(*vfs.lookup(path, follow)); }

TEST(VfsChanges, NewNodesModesOwnersTimesNumbers)
{
    auto vfs = Vfs::create(true);
    // A new root belongs to root with mode 0755, so ana needs the wider mode before she can create
    // entries there through the _as calls.
    ASSERT_TRUE(vfs.chmod_as("/", 0777, "root"));
    ASSERT_TRUE(vfs.write_as("/f", to_bytes("x"), "ana", 7));
    ASSERT_TRUE(vfs.mkdir_all_as("/d", "ana", 7));
    ASSERT_TRUE(vfs.symlink_as("f", "/l", "ana", 7));
    struct Case {
        const char* path;
        std::uint64_t id;
        std::uint16_t mode;
    };
    // The root holds number 1, so new nodes count up from 2 in creation order. With the default
    // umask 022, a file gets 0666 & ~022 = 0644 and a directory 0777 & ~022 = 0755, while a link
    // keeps 0777.
    static constexpr Case cases[] = { { "/f", 2, 0644 }, { "/d", 3, 0755 }, { "/l", 4, 0777 } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto& n = node(vfs, c.path);
        EXPECT_EQ(n.id, c.id);
        EXPECT_EQ(n.mode, c.mode);
        EXPECT_EQ(n.owner, "ana");
        EXPECT_EQ(n.group, "ana");
        EXPECT_EQ(n.links, 1u);
        // One sum covers the four times: each must be the 7 passed in, and 4 * 7 = 28.
        EXPECT_EQ(n.created + n.accessed + n.modified + n.changed, 28u);
    }
    // Under another umask files and directories change, links do not.
    vfs.umask = 077;
    // The mask 077 clears the group and other bits, so 0666 becomes 0600. These two nodes also use
    // up numbers 5 and 6.
    ASSERT_TRUE(vfs.write_as("/f2", {}, "ana", 7));
    ASSERT_TRUE(vfs.symlink_as("f", "/l2", "ana", 7));
    EXPECT_EQ(node(vfs, "/f2").mode, 0600);
    EXPECT_EQ(node(vfs, "/l2").mode, 0777);
    // Numbers are never reused.
    for (const char* path : { "/f", "/d", "/l" })
        ASSERT_TRUE(vfs.remove(path, false));
    // Numbers 2 to 6 have been handed out and 2, 3 and 4 are free again, yet the new file must get
    // 7. A remembered inode number therefore cannot come to mean another node.
    ASSERT_TRUE(vfs.write_inner("/g", {}, "ana", 7));
    EXPECT_EQ(node(vfs, "/g").id, 7u);
    // The root's times never moved.
    EXPECT_EQ(node(vfs, "/").modified, 0u);
}

TEST(VfsChanges, SetGroupIdDirectory)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.mkdir_all("/s", "ana", 0));
    auto& s = vfs.inode_mut(*vfs.lookup("/s", true));
    // The leading 2 is the set-group-ID bit. The group is changed by hand to one that differs from
    // both ana and bob, so an inherited group can be told from the writer's own.
    s.mode = 02775;
    s.group = "team";
    ASSERT_TRUE(vfs.write_inner("/s/f", {}, "bob", 0));
    ASSERT_TRUE(vfs.mkdir_all("/s/d", "bob", 0));
    EXPECT_EQ(node(vfs, "/s/f").group, "team");
    EXPECT_EQ(node(vfs, "/s/d").group, "team");
    // The group passes down but the bit itself does not: the new directory has 0755 rather than
    // 02755, so entries created inside it would not inherit the group through it.
    EXPECT_EQ(node(vfs, "/s/d").mode, 0755);
}

TEST(VfsChanges, CaseInsensitiveNames)
{
    auto vfs = Vfs::create(false);
    ASSERT_TRUE(vfs.write_inner("/notes", to_bytes("a"), "ana", 0));
    // Under folded names /Notes is the entry already stored as notes, so an insert, which may not
    // replace, is refused. The error carries the spelling of the request, not the stored one.
    EXPECT_EQ(error_of(vfs.insert_with_mode("/Notes", NodeKind::file({}), "ana", 0)), VfsError::already_exists("/Notes"));
    // A write to the other spelling replaces the contents of the existing file. The listing must
    // still show one entry with its first spelling, as writing does not rename.
    ASSERT_TRUE(vfs.write_as("/Notes", to_bytes("b"), "root", 1));
    EXPECT_EQ(vfs.list("/"), std::vector<std::string> { "notes" });
    EXPECT_EQ(vfs.read("/notes"), to_bytes("b"));
    // A case-only rename re-spells the entry and keeps the inode.
    auto id = *vfs.lookup("/notes", true);
    // Both spellings find the same entry, so the rename must not treat its own source as an
    // existing destination to be replaced. Comparing the inode number before and after shows that
    // the node was kept.
    ASSERT_TRUE(vfs.rename("/notes", "/NOTES"));
    EXPECT_EQ(vfs.list("/"), std::vector<std::string> { "NOTES" });
    EXPECT_EQ(*vfs.lookup("/NOTES", true), id);
    ASSERT_TRUE(vfs.remove("/nOtEs", false));
    EXPECT_TRUE(vfs.list("/")->empty());
}

TEST(VfsChanges, WritesAppendsTruncates)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.mkdir_all("/a", "ana", 0));
    // The trailing slash survives in the error: messages repeat the path as the caller gave it,
    // not its normalized form.
    EXPECT_EQ(error_of(vfs.write_inner("/a/", to_bytes("x"), "ana", 0)), VfsError::is_a_directory("/a/"));
    EXPECT_EQ(error_of(vfs.append("/a", to_bytes("x"), "ana", 0)), VfsError::is_a_directory("/a"));

    // Appending to a missing file creates it, so this first call sets the owner and the creation
    // time.
    ASSERT_TRUE(vfs.append("/a/log", to_bytes("ab"), "ana", 1));
    // The file is ana's with mode 0644, yet bob's append goes through, since append does not check
    // rights. It moves the modification time to 2 and leaves owner and creation time as they were.
    ASSERT_TRUE(vfs.append("/a/log", to_bytes("cde"), "bob", 2));
    EXPECT_EQ(vfs.read("/a/log"), to_bytes("abcde"));
    auto& log = node(vfs, "/a/log");
    EXPECT_EQ(log.owner, "ana");
    EXPECT_EQ(log.created, 1u);
    EXPECT_EQ(log.modified, 2u);

    ASSERT_TRUE(vfs.truncate_as("/a/log", 2, "root", 3));
    EXPECT_EQ(vfs.read("/a/log"), to_bytes("ab"));
    // Growing a file fills the gap with zero bytes: the two kept bytes are followed by three
    // zeros. A missing file, as below, is created and consists of zeros throughout.
    ASSERT_TRUE(vfs.truncate_as("/a/log", 5, "root", 3));
    EXPECT_EQ(vfs.read("/a/log"), (Bytes { 'a', 'b', 0, 0, 0 }));
    ASSERT_TRUE(vfs.truncate_as("/a/new", 3, "root", 3));
    EXPECT_EQ(vfs.read("/a/new"), Bytes(3, 0));

    // Writing through a dangling link creates its target, owned by the writer.
    ASSERT_TRUE(vfs.insert_with_mode("/a/link", NodeKind::symlink("made"), "ana", 0));
    // The target "made" is relative to the link's own directory, so the new file is /a/made. The
    // link must remain a link and not be replaced by the contents.
    ASSERT_TRUE(vfs.write_inner("/a/link", to_bytes("m"), "bob", 4));
    EXPECT_EQ(node(vfs, "/a/made").owner, "bob");
    EXPECT_TRUE(node(vfs, "/a/link").kind.is_symlink());
}

TEST(VfsChanges, WriteThroughLinkChains)
{
    // The two counts sit on either side of the limit. With 40, the links run from /l0 to /l39 and
    // the last one names /end; with 41 there is one link too many.
    for (int hops : { 40, 41 }) {
        SCOPED_TRACE(hops);
        auto vfs = Vfs::create(true);
        for (int i = 0; i < hops; ++i) {
            // /end does not exist before the write, so the chain finishes in a dangling link and
            // the write has to create the file at its far end.
            std::string target = i + 1 == hops ? "/end" : "/l" + std::to_string(i + 1);
            ASSERT_TRUE(vfs.insert_with_mode("/l" + std::to_string(i), NodeKind::symlink(target), "ana", 0));
        }
        auto written = vfs.write_inner("/l0", to_bytes("x"), "ana", 0);
        if (hops == 40)
            EXPECT_EQ(vfs.read("/end"), to_bytes("x"));
        else
            EXPECT_EQ(error_of(written), VfsError::too_many_symlinks());
    }
}

TEST(VfsChanges, MkdirAll)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.mkdir_all("/p/q", "ana", 0));
    auto next = vfs.next_inode;
    auto before = vfs;
    // Repeating the call with a trailing slash, another user and a later time must be a complete
    // no-op. Comparing the counter as well shows that no inode number is spent on a directory that
    // exists.
    ASSERT_TRUE(vfs.mkdir_all("/p/q/", "bob", 9));
    EXPECT_EQ(vfs.next_inode, next);
    EXPECT_EQ(vfs, before);
    ASSERT_TRUE(vfs.write_inner("/a", {}, "ana", 0));
    // The error names the part of the path that is a file, /a, rather than the whole path
    // requested.
    EXPECT_EQ(error_of(vfs.mkdir_all("/a/b", "ana", 0)), VfsError::not_a_directory("/a"));
    // A failure keeps what was made before it.
    ASSERT_TRUE(vfs.write_inner("/m/a", {}, "ana", 0).error().kind == VfsError::Kind::NotFound);
    ASSERT_TRUE(vfs.mkdir_all("/m", "ana", 0));
    ASSERT_TRUE(vfs.write_inner("/m/a", {}, "ana", 0));
    EXPECT_EQ(error_of(vfs.mkdir_all("/m/a/z", "ana", 0)), VfsError::not_a_directory("/m/a"));
}

TEST(VfsChanges, RemoveAndHardLinks)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.mkdir_all("/d/e", "ana", 0));
    ASSERT_TRUE(vfs.write_inner("/d/e/f", to_bytes("keep"), "ana", 0));
    ASSERT_TRUE(vfs.hard_link("/d/e/f", "/g"));
    EXPECT_EQ(node(vfs, "/g").links, 2u);
    // Both names lead to one inode, so a write through /g must change that node in place. Putting
    // a new node under /g would leave the old text readable at /d/e/f.
    ASSERT_TRUE(vfs.write_inner("/g", to_bytes("both"), "ana", 1));
    EXPECT_EQ(vfs.read("/d/e/f"), to_bytes("both"));
    // A directory may have just one entry, which keeps the tree free of cycles. This error names
    // the source, while the one for an occupied destination names the destination.
    EXPECT_EQ(error_of(vfs.hard_link("/d", "/d2")), VfsError::is_a_directory("/d"));
    EXPECT_EQ(error_of(vfs.hard_link("/g", "/d/e/f")), VfsError::already_exists("/d/e/f"));

    EXPECT_EQ(error_of(vfs.remove("/d/", false)), VfsError::directory_not_empty("/d/"));
    // The root cannot be removed even when the recursive flag is set.
    EXPECT_EQ(error_of(vfs.remove("/", true)), VfsError::invalid_path("/"));
    auto count = vfs.nodes.size();
    // Removing the tree takes one name away from the shared file. Its link count falls from 2 to
    // 1, so the node and its contents stay.
    ASSERT_TRUE(vfs.remove("/d", true));
    EXPECT_EQ(vfs.nodes.size(), count - 2); // /d and /d/e; the file lives on under /g
    EXPECT_EQ(node(vfs, "/g").links, 1u);
    EXPECT_EQ(vfs.read("/g"), to_bytes("both"));

    ASSERT_TRUE(vfs.insert_with_mode("/l", NodeKind::symlink("/g"), "ana", 0));
    ASSERT_TRUE(vfs.remove("/l", false));
    // Removing a symlink acts on the link and leaves its target in place.
    EXPECT_TRUE(vfs.lookup("/g", false));
    EXPECT_TRUE(vfs.validate());
}

TEST(VfsChanges, Rename)
{
    auto base = Vfs::create(true);
    ASSERT_TRUE(base.mkdir_all("/a/sub", "ana", 0));
    ASSERT_TRUE(base.mkdir_all("/empty", "ana", 0));
    ASSERT_TRUE(base.mkdir_all("/full/x", "ana", 0));
    ASSERT_TRUE(base.write_inner("/f", to_bytes("f"), "ana", 0));
    ASSERT_TRUE(base.write_inner("/h", to_bytes("h"), "ana", 0));
    ASSERT_TRUE(base.hard_link("/f", "/f2"));
    ASSERT_TRUE(base.insert_with_mode("/into", NodeKind::symlink("/a/sub"), "ana", 0));
    struct Case {
        const char* from;
        const char* to;
        // An empty error means the rename must succeed. The separate changes flag is needed
        // because some successful renames do nothing.
        std::optional<VfsError> error;
        bool changes;
    };
    // A path renamed to itself succeeds without a change, even if it is missing. /into leads to
    // /a/sub, so moving /a to /into/b would put /a inside itself; the check must follow links to
    // see that. /f and /f2 are two names of one inode, and renaming one to the other keeps both. A
    // directory may replace an empty directory but not a full one, and files and directories
    // cannot replace each other.
    const Case cases[] = {
        { "/nothing", "/nothing/", {}, false },
        { "/a", "/a/b", VfsError::invalid_path("/a/b"), false },
        { "/a", "/into/b", VfsError::invalid_path("/into/b"), false },
        { "/a", "/f", VfsError::invalid_path("/f"), false },
        { "/f", "/empty", VfsError::invalid_path("/empty"), false },
        { "/a", "/empty", {}, true },
        { "/a", "/full", VfsError::directory_not_empty("/full"), false },
        { "/h", "/f/x", VfsError::not_a_directory("/f/x"), false },
        { "/f", "/f2", {}, false },
        { "/f", "/a/f", {}, true },
        { "/h", "/f", {}, true },
        { "/missing", "/x", VfsError::not_found("missing"), false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // Each case starts from its own copy of the base tree, so an earlier rename cannot affect
        // a later one.
        auto vfs = base;
        auto result = vfs.rename(c.from, c.to);
        if (c.error)
            EXPECT_EQ(error_of(result), *c.error);
        else
            EXPECT_TRUE(result.has_value());
        EXPECT_EQ(vfs != base, c.changes);
        EXPECT_TRUE(vfs.validate());
    }
    // A move keeps the inode and its attributes; a replaced file is released.
    auto vfs = base;
    // This is a copy of the inode, not a reference, so it still holds the old state for the
    // comparison after the rename.
    auto h = node(vfs, "/h");
    auto f = *vfs.lookup("/f", true);
    ASSERT_TRUE(vfs.rename("/h", "/f"));
    EXPECT_EQ(node(vfs, "/f"), h);
    EXPECT_EQ(vfs.inode(f).links, 1u); // still named /f2
    EXPECT_FALSE(vfs.lookup("/h", true));
}

TEST(VfsChanges, Copy)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.chmod_as("/", 0777, "root"));
    ASSERT_TRUE(vfs.mkdir_all("/d/e", "bob", 0));
    ASSERT_TRUE(vfs.write_inner("/d/e/f", to_bytes("F"), "bob", 0));
    ASSERT_TRUE(vfs.write_inner("/d/g", to_bytes("G"), "bob", 0));
    // Others may read this file, so ana can copy it. The odd mode also shows that a copy does not
    // take over its source's mode: the new file gets the default 0644.
    vfs.inode_mut(*vfs.lookup("/d/g", true)).mode = 0604;
    ASSERT_TRUE(vfs.insert_with_mode("/d/l", NodeKind::symlink("g"), "bob", 0));

    // Neither /new nor /new/deep exists, and copying a directory creates them. Copying a single
    // file does not: further down, /no/dir/g fails at the first missing name, "no".
    auto copied = vfs.copy_as("/d", "/new/deep/c", "ana", 5);
    ASSERT_TRUE(copied) << copied.error().display();
    EXPECT_EQ(vfs.read("/new/deep/c/e/f"), to_bytes("F"));
    EXPECT_EQ(vfs.read("/new/deep/c/l"), to_bytes("G")); // a link is copied as what it points to
    auto& g = node(vfs, "/new/deep/c/g");
    EXPECT_EQ(g.owner, "ana");
    EXPECT_EQ(g.mode, 0644);
    EXPECT_EQ(g.created, 5u);
    EXPECT_NE(g.id, *vfs.lookup("/d/g", true));

    // The destination lies inside the source, so the copy would keep meeting its own output. Since
    // any path is below the root, copying / is refused for the same reason.
    EXPECT_EQ(error_of(vfs.copy_as("/d", "/d/e2", "ana", 5)), VfsError::invalid_path("/d/e2"));
    EXPECT_EQ(error_of(vfs.copy_as("/", "/x", "root", 5)), VfsError::invalid_path("/x"));
    // This error gives the normalized destination, with the double slash reduced to one.
    EXPECT_EQ(error_of(vfs.copy_as("/d/g", "/d//e/f", "ana", 5)), VfsError::already_exists("/d/e/f"));
    EXPECT_EQ(error_of(vfs.copy_as("/d/g", "/no/dir/g", "ana", 5)), VfsError::not_found("no"));
    ASSERT_TRUE(vfs.insert_with_mode("/dl", NodeKind::symlink("/d"), "bob", 0));
    // A link named as the source is followed, and this one ends at a directory, which is refused
    // under the link's own path.
    EXPECT_EQ(error_of(vfs.copy_as("/dl", "/x", "ana", 5)), VfsError::is_a_directory("/dl"));
}

TEST(VfsChanges, Attributes)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.write_inner("/a", {}, "ana", 1));
    ASSERT_TRUE(vfs.write_inner("/b", {}, "bob", 2));
    // The value has one bit above the twelve permission bits; 017777 & 07777 leaves 07777.
    // chmod_as receives no time, so the change time stays at 1.
    ASSERT_TRUE(vfs.chmod_as("/a", 017777, "ana"));
    EXPECT_EQ(node(vfs, "/a").mode, 07777);
    EXPECT_EQ(node(vfs, "/a").changed, 1u);

    // With both times left out, the modification time is kept and the change time alone moves to
    // 9.
    ASSERT_TRUE(vfs.set_times_as("/a", std::nullopt, std::nullopt, "root", 9, true));
    EXPECT_EQ(node(vfs, "/a").changed, 9u);
    EXPECT_EQ(node(vfs, "/a").modified, 1u);

    // A missing group means "leave it", so the group is still bob after the owner becomes carl.
    ASSERT_TRUE(vfs.chown_as("/b", "carl", std::nullopt, "root", 10, true));
    EXPECT_EQ(node(vfs, "/b").owner, "carl");
    EXPECT_EQ(node(vfs, "/b").group, "bob");
    EXPECT_EQ(node(vfs, "/b").changed, 10u);

    // The destination's owner copies mode and times but keeps owner and group.
    ASSERT_TRUE(vfs.copy_attributes_as("/a", "/b", "carl"));
    auto& b = node(vfs, "/b");
    EXPECT_EQ(b.mode, 07777);
    EXPECT_EQ(b.owner, "carl");
    EXPECT_EQ(b.modified, 1u);
    EXPECT_EQ(b.changed, 9u);
    EXPECT_EQ(b.created, 2u);
    // root may hand over ownership too, so the same call now also gives /b the owner of /a.
    ASSERT_TRUE(vfs.copy_attributes_as("/a", "/b", "root"));
    EXPECT_EQ(node(vfs, "/b").owner, "ana");
}

// Contents live whole in memory, so every write path refuses more than the world's
// 256 MiB itself (the commands' own checks aside), before making any bytes, and
// changes nothing: a truncation to 2^62 bytes fails instead of exhausting memory.
TEST(VfsChanges, EveryWriteStopsAtTheFileSizeBound)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.chmod_as("/", 0777, "root"));
    ASSERT_TRUE(vfs.write_inner("/small", to_bytes("abc"), "ana", 1));
    ASSERT_TRUE(vfs.insert_with_mode("/link", NodeKind::symlink("/small"), "ana", 1));
    // The text covers nodes, contents, times and the inode counter, so equal text afterwards means
    // the refused write left none of them altered.
    auto before = json::to_text(vfs);
    Bytes over(max_file_size + 1, 'x');
    // Added to the three bytes of /small this makes the bound plus one, so append must test the
    // combined size and not just the size of the new piece.
    Bytes limit_minus_two(max_file_size - 2, 'y');
    struct Case {
        const char* name;
        std::function<VfsResult<void>(Vfs&)> write;
        const char* path;
    };
    const Case cases[] = {
        { "truncate an existing file", [](Vfs& v) { return v.truncate_as("/small", std::uint64_t { 1 } << 62, "ana", 2); }, "/small" },
        { "truncate a new file", [](Vfs& v) { return v.truncate_as("/new", max_file_size + 1, "ana", 2); }, "/new" },
        { "write_inner", [&](Vfs& v) { return v.write_inner("/new", over, "ana", 2); }, "/new" },
        { "write_as through a link", [&](Vfs& v) { return v.write_as("/link", over, "ana", 2); }, "/link" },
        { "append past the bound", [&](Vfs& v) { return v.append("/small", limit_minus_two, "ana", 2); }, "/small" },
        { "append_as to a new file", [&](Vfs& v) { return v.append_as("/new", over, "ana", 2); }, "/new" },
        { "insert_with_mode",
            [&](Vfs& v) -> VfsResult<void> {
                // The insert returns a value on success, so it is reduced to the plain result type
                // that the table of cases shares.
                if (auto made = v.insert_with_mode("/new", NodeKind::file(over), "ana", 2); !made)
                    return std::unexpected(made.error());
                return {};
            },
            "/new" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, which works because a refusal must leave it as it was. The
        // error names the path given, so the write through /link reports /link and not /small.
        EXPECT_EQ(c.write(vfs), std::unexpected(VfsError::file_too_large(c.path)));
        EXPECT_EQ(json::to_text(vfs), before);
    }
    EXPECT_EQ(VfsError::file_too_large("/new").display(),
        "file too large: /new (this world holds files of at most 268435456 bytes)");

    // Up to the bound itself is fine.
    ASSERT_TRUE(vfs.truncate_as("/small", max_file_size, "ana", 3));
    EXPECT_EQ(vfs.metadata("/small", true)->size, max_file_size);
}

// What a walk of the tree from "/" adds up: every entry's node in whole blocks.
std::uint64_t walked_usage(const Vfs& vfs)
{
    std::uint64_t total = 0;
    // The walk starts at the root, inode 1, and needs no record of visited nodes, since a
    // directory has a single entry leading to it.
    std::vector<std::uint64_t> pending { 1 };
    while (!pending.empty()) {
        const Inode& node = vfs.inode(pending.back());
        pending.pop_back();
        // A file with two names is added twice, once for each entry. This matches the rule that a
        // second hard link uses disk space again.
        total += disk_size(node.kind);
        if (auto* directory = node.kind.if_directory()) {
            for (auto& entry : directory->entries)
                pending.push_back(entry.second);
        }
    }
    return total;
}

// A change that would take the bytes in use past the disk fails with NoSpace and
// changes nothing, whichever operation makes it; one that frees space never fails.
TEST(VfsChanges, EveryWriteStopsAtTheDiskSize)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.chmod_as("/", 0777, "root"));
    ASSERT_TRUE(vfs.write_inner("/small", to_bytes("abc"), "ana", 1));
    // 8000 bytes do not fill two blocks, but space is counted in whole blocks, so this file takes
    // two.
    ASSERT_TRUE(vfs.write_inner("/two", Bytes(8000, 't'), "ana", 1));
    ASSERT_TRUE(vfs.mkdir_all("/d", "ana", 1));
    EXPECT_EQ(vfs.used_bytes(), 5 * disk_block); // the root, /small, /two (two blocks), /d
    // Room for one block more.
    vfs.disk_bytes = vfs.used_bytes() + disk_block;
    auto before = json::to_text(vfs);
    struct Case {
        const char* name;
        std::function<VfsResult<void>(Vfs&)> write;
        const char* path;
    };
    // Each case needs at least two more blocks where one is free. /small grows from one block to
    // three whether it is rewritten or appended to, and the link to /two is charged for both of
    // its blocks. The truncations ask for exactly the largest file allowed, so it is the disk that
    // stops them and not the file bound.
    const Case cases[] = {
        { "a new file of two blocks", [](Vfs& v) { return v.write_as("/new", Bytes(disk_block + 1, 'n'), "ana", 2); }, "/new" },
        { "a file grown by two blocks", [](Vfs& v) { return v.write_as("/small", Bytes(3 * disk_block, 's'), "ana", 2); }, "/small" },
        { "append", [](Vfs& v) { return v.append_as("/small", Bytes(2 * disk_block, 'a'), "ana", 2); }, "/small" },
        { "truncate an existing file", [](Vfs& v) { return v.truncate_as("/small", max_file_size, "ana", 2); }, "/small" },
        { "truncate a new file", [](Vfs& v) { return v.truncate_as("/t", max_file_size, "ana", 2); }, "/t" },
        { "a second link to two blocks", [](Vfs& v) { return v.hard_link("/two", "/d/again"); }, "/d/again" },
        { "a copy of two blocks", [](Vfs& v) { return v.copy_as("/two", "/d/copy", "ana", 2); }, "/d/copy" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(vfs), std::unexpected(VfsError::no_space(c.path)));
        EXPECT_EQ(json::to_text(vfs), before);
    }
    EXPECT_EQ(VfsError::no_space("/new").display(), "no space left on device: /new");

    // The last block: one directory fits, the next node does not (an empty file
    // takes no block).
    ASSERT_TRUE(vfs.mkdir_all_as("/d/e", "ana", 3));
    EXPECT_EQ(vfs.used_bytes(), vfs.disk_bytes);
    EXPECT_EQ(vfs.mkdir_all_as("/d/f", "ana", 3), std::unexpected(VfsError::no_space("/d/f")));
    EXPECT_EQ(vfs.symlink_as("/two", "/d/l", "ana", 3), std::unexpected(VfsError::no_space("/d/l")));
    EXPECT_TRUE(vfs.write_as("/d/empty", {}, "ana", 3));

    // Past the disk already (a smaller disk given later): freeing space still works.
    vfs.disk_bytes = 0;
    // Going from two blocks to one is allowed although the use is still above the limit. What
    // counts is whether the change needs more space, so growing the file back to two blocks fails.
    EXPECT_TRUE(vfs.write_as("/two", to_bytes("short"), "ana", 4));
    EXPECT_TRUE(vfs.remove_as("/small", false, "ana"));
    EXPECT_EQ(vfs.write_as("/two", Bytes(disk_block + 1, 'x'), "ana", 4), std::unexpected(VfsError::no_space("/two")));
}

// The bytes in use the table keeps agree with a walk of the tree after every
// change, in a copy and in the original it shares its nodes with.
TEST(VfsChanges, UsedBytesFollowEveryChange)
{
    auto vfs = Vfs::create(true);
    // The fixed seed repeats the same operations on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(24);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const char* paths[] = { "/a", "/b", "/d/c", "/d/e/f", "/g" };
    std::vector<Vfs> copies;
    for (int step = 0; step < 600; ++step) {
        const char* path = paths[pick(std::size(paths))];
        // Both paths may come out the same, so links and renames onto themselves are tried as
        // well.
        const char* other = paths[pick(std::size(paths))];
        // Results are dropped on purpose: many random calls fail, such as a write to a directory
        // or below a missing parent, and the count must be right after those too.
        switch (pick(8)) {
        case 0: (void)vfs.write_inner(path, Bytes(pick(3 * disk_block), 'w'), "root", 1); break;
        case 1: (void)vfs.append(path, Bytes(pick(disk_block), 'a'), "root", 1); break;
        case 2: (void)vfs.truncate_as(path, pick(2 * disk_block), "root", 1); break;
        case 3: (void)vfs.mkdir_all(path, "root", 1); break;
        case 4: (void)vfs.hard_link(path, other); break;
        case 5: (void)vfs.remove(path, true); break;
        case 6: (void)vfs.rename(path, other); break;
        default: (void)vfs.symlink_as(std::string(pick(5000), 'x'), path, "root", 1); break;
        }
        ASSERT_EQ(vfs.used_bytes(), walked_usage(vfs)) << "step " << step;
        // Steps 0, 50 and so on up to 550 leave twelve copies behind.
        if (step % 50 == 0)
            copies.push_back(vfs);
    }
    // The copies are checked after the last step, so a later change to the original that reached
    // into shared nodes would show here.
    for (const auto& copy : copies)
        EXPECT_EQ(copy.used_bytes(), walked_usage(copy));
}

} // namespace
} // namespace hv::computer
