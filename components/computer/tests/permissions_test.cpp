/*
 * Checks which user may do what in a small in-memory file tree, and which error a refusal carries.
 * Two styles share the same tree: tables of cases go through a runner that gives each case a fresh
 * copy, while the symbolic link tests build one tree and work on it step by step. Setup uses calls
 * that take an owner but check no permission, and the operations under test are mostly those that
 * take the acting user. Expected errors name the path that caused the refusal, which shows which
 * node was judged.
 */
#include <gtest/gtest.h>

#include <functional>

#include "hv/computer/vfs.hpp"

namespace hv::computer {
namespace {

// A tree made by root:
//   /home 0755 root; /home/ana 0755 ana; /home/bob 0700 bob; /home/bob/plan 0644 bob
//   /home/ana/mine 0044 ana; /home/ana/wo 0200 ana; /home/ana/theirs 0644 bob
//   /tmp 01777 root with /tmp/a (ana) and /tmp/b (bob); /team 0770 root:users
//   /noexec 0600 ana (write without search); /box 0300 ana; /box5 0500 ana
//   /etc 0755 root with /etc/conf 0644 root
Vfs fixture()
{
    auto vfs = Vfs::create(true);
    // Only the mode and an optional group are set after creation, not the owner. Parents are
    // therefore listed before their children below, so that each mkdir_all call has just its last
    // component to create.
    auto dir = [&](const char* path, std::uint16_t mode, const char* owner, const char* group = nullptr) {
        EXPECT_TRUE(vfs.mkdir_all(path, owner, 1));
        auto& node = vfs.inode_mut(*vfs.lookup(path, true));
        node.mode = mode;
        if (group)
            node.group = group;
    };
    auto file = [&](const char* path, std::uint16_t mode, const char* owner) {
        // The unchecked write is needed here: /home/ana/theirs belongs to bob but lies in a 0755
        // directory of ana's, where bob could not create it himself. The time 1 is what a later
        // test reads back as untouched.
        EXPECT_TRUE(vfs.write_inner(path, to_bytes("data"), owner, 1));
        vfs.inode_mut(*vfs.lookup(path, true)).mode = mode;
    };
    dir("/home", 0755, "root");
    dir("/home/ana", 0755, "ana");
    dir("/home/bob", 0700, "bob");
    file("/home/bob/plan", 0644, "bob");
    file("/home/ana/mine", 0044, "ana");
    file("/home/ana/wo", 0200, "ana");
    file("/home/ana/theirs", 0644, "bob");
    dir("/tmp", 01777, "root");
    file("/tmp/a", 0644, "ana");
    file("/tmp/b", 0644, "bob");
    dir("/team", 0770, "root", "users");
    dir("/noexec", 0600, "ana");
    dir("/box", 0300, "ana");
    dir("/box5", 0500, "ana");
    dir("/etc", 0755, "root");
    file("/etc/conf", 0644, "root");
    return vfs;
}

using Operation = std::function<VfsResult<void>(Vfs&, std::string_view user)>;

// One table row. The user is kept apart from the operation and handed to it by the runner, so the
// trace text and the call cannot disagree about who acts.
struct Case {
    const char* name;
    const char* user;
    Operation operation;
    std::optional<VfsError> expected; // empty: succeeds
};

// Drops the value and keeps the error, so that reads and listings, which return data, fit the void
// result of Operation.
template <typename T>
VfsResult<void> done(const VfsResult<T>& result)
{
    if (!result)
        return std::unexpected(result.error());
    return {};
}

Operation access(const char* path, bool r, bool w, bool x)
{
    // Captures by copy because the parameters are gone when the operation runs. The path is copied
    // as a pointer, so it must outlive the table, as a string literal does.
    return [=](Vfs& vfs, std::string_view user) { return vfs.check_access(path, user, r, w, x); };
}

void run(const std::vector<Case>& cases)
{
    // The tree is built once and copied for each row, so rows can change it freely and their order
    // does not matter. This relies on copies of Vfs being independent of each other.
    const auto base = fixture();
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.user);
        auto vfs = base;
        auto before = vfs;
        auto result = c.operation(vfs, c.user);
        if (c.expected) {
            // This has to be an ASSERT: the next line reads the error, which does not exist after
            // a success. A failure here leaves the function, so the remaining rows of the table
            // are not run.
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.expected) << result.error().display();
            if (c.expected->kind == VfsError::Kind::PermissionDenied) {
                EXPECT_EQ(vfs, before) << "a refusal changes nothing";
            }
        } else {
            // The error is read only when the check fails, since gtest evaluates the streamed
            // message just then.
            EXPECT_TRUE(result.has_value()) << result.error().display();
        }
    }
}

TEST(Permissions, CheckAccess)
{
    using E = VfsError;
    // The first matching class decides, with no fallback to a wider one: ana owns the 0044 file
    // and is refused, though bob may read it. On /team, 0770 gives others nothing, so bob passes
    // as a member of users. Ancestors need the search bit even when no bits are asked for:
    // /home/bob itself is reachable for ana, but a path below it is not. A file used as an
    // ancestor is refused for its missing search bit.
    run({
        { "root passes for a missing path", "root", access("/no/such", true, true, true), {} },
        { "others get the lookup failure", "ana", access("/no/such", true, false, false), E::not_found("no") },
        { "owner refused what owner bits lack", "ana", access("/home/ana/mine", true, false, false), E::permission_denied("/home/ana/mine") },
        { "group users reads it", "bob", access("/home/ana/mine", true, false, false), {} },
        { "group users may write the team dir", "bob", access("/team", false, true, true), {} },
        { "other bits for a stranger's group", "ana", access("/home/ana/theirs", false, true, false), E::permission_denied("/home/ana/theirs") },
        { "own-name group", "bob", access("/home/ana/theirs", true, true, false), {} },
        { "unsearchable ancestor named, normalized", "ana", access("/home//bob/./plan", true, false, false), E::permission_denied("/home/bob") },
        { "no bits: reachability only", "ana", access("/home/bob", false, false, false), {} },
        { "root dir judged as a node", "ana", access("/", false, true, true), E::permission_denied("/") },
        { "file as ancestor lacks search", "ana", access("/etc/conf/x", false, false, false), E::permission_denied("/etc/conf") },
    });
}

TEST(Permissions, ReadsAndCreation)
{
    using E = VfsError;
    auto write = [](const char* path) {
        return [=](Vfs& vfs, std::string_view user) { return vfs.write_as(path, to_bytes("x"), user, 2); };
    };
    // Creating needs write and search on the parent, so 0600 on /noexec is not enough, and the
    // error names the directory. Overwriting is judged on the file, and the error names that.
    // Listing needs read and search: 0300 lacks the first, and /etc/conf at 0644 gives ana no
    // search. Root skips the permission check and so gets the not-a-directory error where ana gets
    // a refusal.
    run({
        { "read_as own file", "ana", [](Vfs& v, std::string_view u) { return done(v.read_as("/tmp/a", u)); }, {} },
        { "read_as refused", "ana", [](Vfs& v, std::string_view u) { return done(v.read_as("/home/ana/mine", u)); }, E::permission_denied("/home/ana/mine") },
        { "list_as 0300", "ana", [](Vfs& v, std::string_view u) { return done(v.list_as("/box", u)); }, E::permission_denied("/box") },
        { "list_as 0500", "ana", [](Vfs& v, std::string_view u) { return done(v.list_as("/box5", u)); }, {} },
        { "list_as of a file", "ana", [](Vfs& v, std::string_view u) { return done(v.list_as("/etc/conf", u)); }, E::permission_denied("/etc/conf") },
        { "list_as of a file by root", "root", [](Vfs& v, std::string_view u) { return done(v.list_as("/etc/conf", u)); }, E::not_a_directory("/etc/conf") },
        { "create in root-owned /", "ana", write("/new"), E::permission_denied("/") },
        { "create in write-only dir", "ana", write("/noexec/f"), E::permission_denied("/noexec") },
        { "create in own home", "ana", write("/home/ana/new"), {} },
        { "overwrite needs file write", "ana", write("/etc/conf"), E::permission_denied("/etc/conf") },
        { "append_as a new file", "ana", [](Vfs& v, std::string_view u) { return v.append_as("/etc/x", to_bytes("x"), u, 2); }, E::permission_denied("/etc") },
        { "truncate_as needs read too", "ana", [](Vfs& v, std::string_view u) { return v.truncate_as("/home/ana/wo", 1, u, 2); }, E::permission_denied("/home/ana/wo") },
        { "symlink_as in /etc", "ana", [](Vfs& v, std::string_view u) { return v.symlink_as("/x", "/etc/l", u, 2); }, E::permission_denied("/etc") },
        { "mkdir_all_as through a file", "ana", [](Vfs& v, std::string_view u) { return v.mkdir_all_as("/etc/conf/d", u, 2); }, E::permission_denied("/etc/conf") },
        { "mkdir_all_as through a file, root", "root", [](Vfs& v, std::string_view u) { return v.mkdir_all_as("/etc/conf/d", u, 2); }, E::not_a_directory("/etc/conf") },
        { "mkdir_all_as under /etc", "ana", [](Vfs& v, std::string_view u) { return v.mkdir_all_as("/etc/d", u, 2); }, E::permission_denied("/etc") },
        { "set_times_as needs write", "ana", [](Vfs& v, std::string_view u) { return v.set_times_as("/etc/conf", 1, 1, u, 2, true); }, E::permission_denied("/etc/conf") },
        { "copy_as source read", "ana", [](Vfs& v, std::string_view u) { return v.copy_as("/home/ana/mine", "/tmp/c", u, 2); }, E::permission_denied("/home/ana/mine") },
        { "copy_as destination write", "ana", [](Vfs& v, std::string_view u) { return v.copy_as("/etc/conf", "/etc/c", u, 2); }, E::permission_denied("/etc") },
    });
}

TEST(Permissions, StickyAndOwnership)
{
    using E = VfsError;
    auto remove = [](const char* path) {
        return [=](Vfs& vfs, std::string_view user) { return vfs.remove_as(path, false, user); };
    };
    auto rename = [](const char* from, const char* to) {
        return [=](Vfs& vfs, std::string_view user) { return vfs.rename_as(from, to, user); };
    };
    // An empty optional leaves that half of the ownership alone, so owner and group can be tried
    // separately.
    auto chown = [](std::optional<std::string> owner, std::optional<std::string> group) {
        return [=](Vfs& vfs, std::string_view user) { return vfs.chown_as("/tmp/a", owner, group, user, 3, true); };
    };
    // Mode 01777 lets everyone write in /tmp, but the sticky bit limits removal and renaming to
    // the entry's owner, the directory's owner and root. A rename checks both ends, so ana's own
    // /tmp/a may not replace bob's /tmp/b. A sticky refusal names the entry, a missing directory
    // write permission names the directory.
    run({
        { "remove own entry in sticky dir", "ana", remove("/tmp/a"), {} },
        { "remove another's entry in sticky dir", "ana", remove("/tmp/b"), E::permission_denied("/tmp/b") },
        { "root removes any entry", "root", remove("/tmp/b"), {} },
        { "directory owner removes any entry", "carl",
            [](Vfs& v, std::string_view u) {
                // The owner is changed inside the operation, after the runner took its snapshot.
                // That works because this row expects success; a row expecting a refusal would
                // fail the unchanged-tree comparison.
                v.inode_mut(*v.lookup("/tmp", true)).owner = "carl";
                return v.remove_as("/tmp/b", false, u);
            },
            {} },
        { "rename own entry", "ana", rename("/tmp/a", "/tmp/a2"), {} },
        { "rename another's entry", "ana", rename("/tmp/b", "/tmp/b2"), E::permission_denied("/tmp/b") },
        { "rename over another's entry", "ana", rename("/tmp/a", "/tmp/b"), E::permission_denied("/tmp/b") },
        { "missing source passes the checks", "ana", rename("/tmp/none", "/tmp/x"), E::not_found("none") },
        { "remove in unwritable dir", "ana", remove("/etc/conf"), E::permission_denied("/etc") },
        { "chmod_as by a non-owner", "ana", [](Vfs& v, std::string_view u) { return v.chmod_as("/tmp//b", 0777, u); }, E::permission_denied("/tmp//b") },
        { "chmod_as by root", "root", [](Vfs& v, std::string_view u) { return v.chmod_as("/tmp/b", 0777, u); }, {} },
        { "give a file away", "ana", chown("bob", std::nullopt), E::permission_denied("/tmp/a") },
        { "set any group on an own file", "ana", chown(std::nullopt, "wheel"), {} },
        { "name the current owner again", "ana", chown("ana", std::nullopt), {} },
        { "group of another's file", "bob", chown(std::nullopt, "bob"), E::permission_denied("/tmp/a") },
        { "root gives away", "root", chown("bob", "bob"), {} },
        { "copy attributes onto another's node", "ana", [](Vfs& v, std::string_view u) { return v.copy_attributes_as("/tmp/a", "/tmp/b", u); }, E::permission_denied("/tmp/b") },
        { "copy attributes onto an own node", "bob", [](Vfs& v, std::string_view u) { return v.copy_attributes_as("/tmp/a", "/tmp/b", u); }, {} },
    });
}

// Writing through a symbolic link creates the file where the link points, so the
// write permission that counts is that of the directory there.
TEST(Permissions, WriteThroughDanglingLinkChecksTheTargetDirectory)
{
    auto vfs = fixture();
    ASSERT_TRUE(vfs.symlink_as("/etc/planted", "/home/ana/link", "ana", 2));
    // A relative target is resolved from the link's own directory, so this makes a chain: link2 to
    // link to /etc/planted.
    ASSERT_TRUE(vfs.symlink_as("link", "/home/ana/link2", "ana", 2));
    for (const char* path : { "/home/ana/link", "/home/ana/link2" }) {
        SCOPED_TRACE(path);
        // Ana may write in /home/ana, where the links are, so judging that directory would let the
        // call through and create a file in /etc. The links themselves could be made because
        // creating one does not check its target.
        EXPECT_EQ(vfs.write_as(path, to_bytes("x"), "ana", 3), std::unexpected(VfsError::permission_denied("/etc")));
        EXPECT_EQ(vfs.append_as(path, to_bytes("x"), "ana", 3), std::unexpected(VfsError::permission_denied("/etc")));
        EXPECT_EQ(vfs.truncate_as(path, 4, "ana", 3), std::unexpected(VfsError::permission_denied("/etc")));
        EXPECT_EQ(vfs.copy_as("/tmp/a", path, "ana", 3), std::unexpected(VfsError::permission_denied("/etc")));
    }
    EXPECT_FALSE(vfs.lookup("/etc/planted", true));

    // A link into a directory the user may write still works.
    ASSERT_TRUE(vfs.symlink_as("/tmp/made", "/home/ana/ok", "ana", 2));
    EXPECT_TRUE(vfs.write_as("/home/ana/ok", to_bytes("x"), "ana", 3));
    EXPECT_EQ(vfs.inode(*vfs.lookup("/tmp/made", true)).owner, "ana");
}

// A symbolic link cannot reach a file below a directory the user may not search.
TEST(Permissions, SearchCheckWalksTheResolvedPath)
{
    auto vfs = fixture();
    ASSERT_TRUE(vfs.symlink_as("/home/bob/plan", "/home/ana/peek", "ana", 2));
    ASSERT_TRUE(vfs.symlink_as("/home/bob", "/home/ana/bobdir", "ana", 2));
    // The ancestors of the link as written are all open to ana. The refusal comes from following
    // it to /home/bob/plan, where /home/bob is 0700, and so names that directory.
    EXPECT_EQ(vfs.read_as("/home/ana/peek", "ana"), std::unexpected(VfsError::permission_denied("/home/bob")));
    // A linked ancestor is judged where it leads, under its own name.
    EXPECT_EQ(vfs.read_as("/home/ana/bobdir/plan", "ana"), std::unexpected(VfsError::permission_denied("/home/ana/bobdir")));
    EXPECT_EQ(vfs.write_as("/home/ana/peek", to_bytes("x"), "ana", 3), std::unexpected(VfsError::permission_denied("/home/bob")));
    // The same link works for bob, because the rights of the reader count and not those of the
    // link's owner.
    EXPECT_EQ(vfs.read_as("/home/ana/peek", "bob"), to_bytes("data"));
    EXPECT_EQ(vfs.read_as("/home/ana/peek", "root"), to_bytes("data"));
}

TEST(Permissions, SetTimesOnLinkChecksTheTarget)
{
    auto vfs = fixture();
    ASSERT_TRUE(vfs.symlink_as("/tmp/a", "/home/ana/l", "ana", 2));
    // With false as the last argument the times go to the link itself: 7 accessed, 8 modified, and
    // 9, the time of the call, as changed. The file it points to keeps the 1 from the fixture.
    ASSERT_TRUE(vfs.set_times_as("/home/ana/l", 7, 8, "ana", 9, false));
    auto link = *vfs.metadata("/home/ana/l", false);
    EXPECT_EQ(link.accessed, 7u);
    EXPECT_EQ(link.modified, 8u);
    EXPECT_EQ(link.changed, 9u);
    EXPECT_EQ(vfs.metadata("/tmp/a", true)->accessed, 1u);
    // The link belongs to ana, but what it points to decides.
    ASSERT_TRUE(vfs.symlink_as("/etc/conf", "/home/ana/l2", "ana", 2));
    // /etc/conf is 0644 and root's, so ana lacks write there. The error still names the link, as
    // the caller gave it.
    EXPECT_EQ(vfs.set_times_as("/home/ana/l2", 7, 8, "ana", 9, false), std::unexpected(VfsError::permission_denied("/home/ana/l2")));
}

} // namespace
} // namespace hv::computer
