/*
 * Checks how an in-memory file tree is read, validated and turned into JSON and back. Most tests
 * start from the tree built by sample() or a small one of their own, then look up paths, read
 * contents or metadata, and compare values or exact error texts. Validation tests take a sound
 * tree, break one rule in its JSON text or directly in its nodes, and expect the finding for that
 * rule. The JSON tests fix the text form itself, including defaults for absent fields and the
 * position given in read errors.
 */
#include <gtest/gtest.h>

#include "hv/computer/vfs.hpp"
#include "hv/json/codec.hpp"

namespace hv::computer {
namespace {

std::string text_of(const Vfs& vfs) { return json::to_text(vfs); }

// Accepts any result type that carries a VfsError. If the result unexpectedly holds a value, the
// failure is recorded and a default error returned, because reading error() would not be allowed.
VfsError error_of(const auto& result)
{
    EXPECT_FALSE(result.has_value());
    return result ? VfsError {} : result.error();
}

// /etc/hosts, /home/ana/notes.txt, /x/y, and links inside /x/y.
Vfs sample()
{
    auto vfs = Vfs::create(true);
    // These are EXPECT checks because ASSERT returns from the function without a value, which a
    // function returning a Vfs cannot do.
    EXPECT_TRUE(vfs.mkdir_all("/etc", "ana", 1));
    EXPECT_TRUE(vfs.mkdir_all("/home/ana", "ana", 1));
    EXPECT_TRUE(vfs.mkdir_all("/x/y", "ana", 1));
    EXPECT_TRUE(vfs.write_inner("/etc/hosts", to_bytes("127.0.0.1"), "ana", 1));
    EXPECT_TRUE(vfs.write_inner("/x/b", to_bytes("bee"), "ana", 1));
    // From /x/y the target ../b means /x/b. Together with the absolute link and the link to a
    // directory, this gives lookups the three kinds of target they must handle.
    EXPECT_TRUE(vfs.insert_with_mode("/x/y/rel", NodeKind::symlink("../b"), "ana", 1));
    EXPECT_TRUE(vfs.insert_with_mode("/x/y/abs", NodeKind::symlink("/etc/hosts"), "ana", 1));
    EXPECT_TRUE(vfs.insert_with_mode("/x/y/dir", NodeKind::symlink("/etc"), "ana", 1));
    return vfs;
}

TEST(VfsModel, NewFileSystemJson)
{
    // Numbers are written in decimal: mode 493 is octal 0755 and umask 18 is octal 022. Inode
    // numbers become string keys, and the counter is 2 because the root already has 1.
    EXPECT_EQ(text_of(Vfs::create(true)),
        R"({"case_sensitive":true,"next_inode":2,"nodes":{"1":{"id":1,"kind":{"Directory":{}},"owner":"root",)"
        R"("group":"root","mode":493,"links":1,"created":0,"accessed":0,"modified":0,"changed":0}},"umask":18})");
}

TEST(VfsModel, ErrorTexts)
{
    struct Case {
        VfsError error;
        const char* text;
    };
    // A text is the kind of error, a colon and the path or name it concerns. Too many symbolic
    // links is the exception, with no path to show.
    const Case cases[] = {
        { VfsError::not_found("docs"), "not found: docs" },
        { VfsError::already_exists("/a"), "already exists: /a" },
        { VfsError::not_a_directory("x"), "not a directory: x" },
        { VfsError::is_a_directory("/d"), "is a directory: /d" },
        { VfsError::directory_not_empty("/d"), "directory not empty: /d" },
        { VfsError::too_many_symlinks(), "too many symbolic links" },
        { VfsError::permission_denied("/root"), "permission denied: /root" },
        { VfsError::invalid_path("missing root directory"), "invalid path: missing root directory" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.display(), c.text);
    }
}

TEST(VfsLookup, PathsAndFailures)
{
    auto vfs = sample();
    // The expected inode numbers are looked up rather than written out, so the table does not
    // depend on the order in which sample() creates its nodes.
    auto hosts = *vfs.lookup("/etc/hosts", false);
    auto b = *vfs.lookup("/x/b", false);
    struct Case {
        const char* path;
        bool follow;
        // A case sets either the inode found or the error expected, and the loop picks its check
        // by which one is present.
        std::optional<std::uint64_t> found;
        std::optional<VfsError> error;
    };
    const Case cases[] = {
        { "", false, 1, {} },
        { "/", false, 1, {} },
        { "/etc/../etc/./hosts", false, hosts, {} },
        { "/x/y/rel", true, b, {} },                    // relative target from the link's directory
        { "/x/y/abs", true, hosts, {} },                // absolute target ignores it
        { "/x/y/dir/hosts", false, hosts, {} },         // middle links are always followed
        { "/x/y/dir/..", false, *vfs.lookup("/x/y", false), {} }, // ".." is textual, before links
        { "/etc/hosts/x", false, {}, VfsError::not_a_directory("x") },
        { "/home/ana/docs/a.txt", false, {}, VfsError::not_found("docs") },
        { "/ETC", false, {}, VfsError::not_found("ETC") },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto result = vfs.lookup(c.path, c.follow);
        if (c.found)
            EXPECT_EQ(result, *c.found);
        else
            EXPECT_EQ(error_of(result), *c.error);
    }
    // Without follow a final link is the link itself.
    EXPECT_TRUE(vfs.inode(*vfs.lookup("/x/y/rel", false)).kind.is_symlink());
}

TEST(VfsLookup, CaseInsensitiveFindsStoredSpelling)
{
    auto vfs = Vfs::create(false);
    ASSERT_TRUE(vfs.mkdir_all("/etc", "ana", 0));
    ASSERT_TRUE(vfs.write_inner("/Readme", to_bytes("1"), "ana", 0));
    // The directory is stored as etc, and both spellings must give the same inode.
    EXPECT_EQ(vfs.lookup("/ETC", true), vfs.lookup("/etc", true));
    EXPECT_EQ(vfs.read("/README"), to_bytes("1"));
}

TEST(VfsLookup, SymlinkChainLimit)
{
    // link0 -> link1 -> ... -> linkN -> file: 40 hops resolve, 41 do not.
    for (int hops : { 40, 41 }) {
        SCOPED_TRACE(hops);
        auto vfs = Vfs::create(true);
        ASSERT_TRUE(vfs.write_inner("/file", to_bytes("end"), "ana", 0));
        for (int i = 0; i < hops; ++i) {
            // The last link points to the real file and each one before it to the next, so reading
            // /link0 passes through exactly as many links as the loop counts.
            std::string target = i + 1 == hops ? "/file" : "/link" + std::to_string(i + 1);
            ASSERT_TRUE(vfs.insert_with_mode("/link" + std::to_string(i), NodeKind::symlink(target), "ana", 0));
        }
        auto read = vfs.read("/link0");
        if (hops == 40)
            EXPECT_EQ(read, to_bytes("end"));
        else
            EXPECT_EQ(error_of(read), VfsError::too_many_symlinks());
    }
    auto vfs = Vfs::create(true);
    // A link to itself needs no cycle detection of its own: following it uses up the hop limit and
    // ends in the same error.
    ASSERT_TRUE(vfs.insert_with_mode("/self", NodeKind::symlink("/self"), "ana", 0));
    EXPECT_EQ(error_of(vfs.lookup("/self", true)), VfsError::too_many_symlinks());
    EXPECT_EQ(error_of(vfs.lookup("/dangling", true)), VfsError::not_found("dangling"));
}

// A relative link inside a directory whose name looks like a drive ("a:b") resolves
// against that directory, not against a drive at the top.
TEST(VfsLookup, DriveLikeDirectoryKeepsItsPlace)
{
    auto vfs = Vfs::create(true);
    ASSERT_TRUE(vfs.mkdir_all("/home/a:b", "ana", 0));
    ASSERT_TRUE(vfs.write_inner("/home/a:b/target", to_bytes("t"), "ana", 0));
    ASSERT_TRUE(vfs.insert_with_mode("/home/a:b/link", NodeKind::symlink("target"), "ana", 0));
    EXPECT_EQ(vfs.read("/home/a:b/link"), to_bytes("t"));
    // The full path must also come back unchanged from the listing, with the colon still inside
    // the directory name.
    EXPECT_EQ(vfs.all_files().count("/home/a:b/target"), 1u);
}

TEST(VfsLookup, Parent)
{
    auto vfs = sample();
    // The three spellings all normalize to the root, which has no parent, and the error shows the
    // normalized "/" instead of the text given.
    for (const char* root : { "/", "", "/.." }) {
        SCOPED_TRACE(root);
        EXPECT_EQ(error_of(vfs.parent(root)), VfsError::invalid_path("/"));
    }
    // The parent part is followed through links, so dir leads to /etc and that inode is returned.
    // The last name comes back separately, which lets a caller create or replace the entry.
    auto [directory, name] = *vfs.parent("/x/y/dir/hosts");
    EXPECT_EQ(directory, *vfs.lookup("/etc", true));
    EXPECT_EQ(name, "hosts");
}

TEST(VfsRead, KindsAndErrorsCarryThePathAsGiven)
{
    auto vfs = sample();
    // Unlike lookup, these calls report the whole path exactly as passed, with its extra slashes.
    EXPECT_EQ(error_of(vfs.read("/etc/")), VfsError::is_a_directory("/etc/"));
    EXPECT_EQ(error_of(vfs.list("/etc//hosts")), VfsError::not_a_directory("/etc//hosts"));
    // Asking for the target of something that is not a link is reported as an invalid path.
    EXPECT_EQ(error_of(vfs.read_link("/etc/hosts")), VfsError::invalid_path("/etc/hosts"));
    EXPECT_EQ(vfs.read_link("/x/y/rel"), "../b");

    ASSERT_TRUE(vfs.write_inner("/etc/B", {}, "ana", 0));
    ASSERT_TRUE(vfs.write_inner("/etc/file10", {}, "ana", 0));
    ASSERT_TRUE(vfs.write_inner("/etc/file9", {}, "ana", 0));
    ASSERT_TRUE(vfs.write_inner("/etc/a", {}, "ana", 0));
    // Names are sorted by byte value: the capital B (66) comes before a (97), and file10 comes
    // before file9 because 1 is less than 9.
    EXPECT_EQ(vfs.list("/etc"), (std::vector<std::string> { "B", "a", "file10", "file9", "hosts" }));
}

TEST(VfsRead, Metadata)
{
    auto vfs = Vfs::create(true);
    auto root = *vfs.metadata("/", true);
    // The links of a directory are computed for the status, not taken from the node, where the
    // root has 1. An empty directory shows 2, and each subdirectory adds one, so /d raises the
    // root to 3 while the file and the link add nothing.
    EXPECT_EQ(root.links, 2u);
    EXPECT_EQ(root.size, 0u);
    EXPECT_EQ(root.mode, 493);
    EXPECT_EQ(root.owner, "root");
    ASSERT_TRUE(vfs.mkdir_all("/d", "ana", 5));
    ASSERT_TRUE(vfs.write_inner("/f", to_bytes("abc"), "ana", 5));
    ASSERT_TRUE(vfs.insert_with_mode("/l", NodeKind::symlink("/f"), "ana", 5));
    root = *vfs.metadata("/", true);
    EXPECT_EQ(root.links, 3u);
    // The size of a directory is its number of entries, here /d, /f and /l.
    EXPECT_EQ(root.size, 3u);

    auto link = *vfs.metadata("/l", false);
    EXPECT_TRUE(link.is_symlink);
    EXPECT_FALSE(link.is_dir);
    // The size of a link is the length of its target text, two characters for /f. Followed, the
    // same path reports the three bytes of the file.
    EXPECT_EQ(link.size, 2u);
    EXPECT_EQ(link.target, "/f");
    auto followed = *vfs.metadata("/l", true);
    EXPECT_FALSE(followed.is_symlink);
    EXPECT_EQ(followed.size, 3u);
    EXPECT_EQ(followed.target, std::nullopt);

    // The status value handed to agents: 13 keys in byte order, target null.
    EXPECT_EQ(json::to_text(json::to_value(followed)),
        R"({"accessed":5,"changed":5,"created":5,"group":"ana","inode":3,"is_dir":false,"is_symlink":false,)"
        R"("links":1,"mode":420,"modified":5,"owner":"ana","size":3,"target":null})");
}

TEST(VfsRead, AllFilesFollowsNoLinksAndListsHardLinksTwice)
{
    auto vfs = sample();
    ASSERT_TRUE(vfs.hard_link("/etc/hosts", "/home/ana/hosts"));
    auto files = vfs.all_files();
    std::vector<std::string> paths;
    for (auto& [path, bytes] : files)
        paths.push_back(path);
    // The paths come in sorted order, without directories or links. The file with two hard links
    // appears under both names, while /x/y/dir adds no second path to the files of /etc.
    EXPECT_EQ(paths, (std::vector<std::string> { "/etc/hosts", "/home/ana/hosts", "/x/b" }));
    EXPECT_EQ(files["/x/b"], to_bytes("bee"));
}

TEST(VfsRead, FilesBelowADirectoryReachedWithoutLinks)
{
    auto vfs = sample();
    ASSERT_TRUE(vfs.hard_link("/etc/hosts", "/home/ana/hosts"));
    ASSERT_TRUE(vfs.insert_with_mode("/ln", NodeKind::symlink("/home"), "root", 0));
    std::vector<std::string> paths;
    // The trailing slash does not matter, and the paths returned are full ones from the root, not
    // relative to /home.
    for (auto& [path, bytes] : vfs.files_below("/home/"))
        paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string> { "/home/ana/hosts" }));
    EXPECT_EQ(vfs.files_below("/"), vfs.all_files());
    // A link, a path that passes through a link, a file and a missing name all give an empty
    // result instead of an error.
    for (const char* none : { "/ln", "/ln/ana", "/etc/hosts", "/missing" })
        EXPECT_TRUE(vfs.files_below(none).empty()) << none;
}

Vfs read_vfs(const std::string& text)
{
    // This only reads the text and does not validate it, which is how the tests below can load a
    // tree with broken rules.
    auto read = json::from_text<Vfs>(text);
    EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().display());
    return read ? *read : Vfs {};
}

TEST(VfsValidate, Findings)
{
    auto base = sample();
    ASSERT_TRUE(base.hard_link("/etc/hosts", "/home/ana/hosts"));
    // The starting tree must be valid, or the findings below could come from something other than
    // the edit made.
    EXPECT_TRUE(base.validate());

    // Changes the first match in its own copy of the text. A pattern that is not found fails the
    // test, so a change in the JSON form cannot leave a case quietly testing an unedited tree.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    auto text = text_of(base);
    auto hosts = std::to_string(*base.lookup("/etc/hosts", true));
    struct Case {
        const char* name;
        std::string text;
        const char* finding;
    };
    // Each edit breaks one rule. The file has two entries, so a link count of 3 is wrong. The
    // counter must be above the highest inode number, and lowering it by one makes them equal. A
    // node must sit under a key equal to its own id, no entry may be called "..", and the root
    // must be number 1.
    const Case cases[] = {
        { "file links raised", replace(text, "\"id\":" + hosts + ",\"kind\":{\"File\":[49,50,55,46,48,46,48,46,49]},\"owner\":\"ana\",\"group\":\"ana\",\"mode\":420,\"links\":2",
              "\"id\":" + hosts + ",\"kind\":{\"File\":[49,50,55,46,48,46,48,46,49]},\"owner\":\"ana\",\"group\":\"ana\",\"mode\":420,\"links\":3"),
            "invalid link count" },
        { "counter at the highest inode", replace(text, "\"next_inode\":" + std::to_string(base.next_inode),
              "\"next_inode\":" + std::to_string(base.next_inode - 1)), "inode identity/counter" },
        { "key differs from id", replace(text, "\"" + hosts + "\":{\"id\":" + hosts, "\"" + hosts + "\":{\"id\":99"),
              "inode identity/counter" },
        { "entry named ..", replace(text, "\"Directory\":{\"b\"", "\"Directory\":{\"..\""), "invalid directory entry" },
        { "missing root", replace(text, "\"1\":{\"id\":1,", "\"0\":{\"id\":0,"), "missing root directory" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vfs = read_vfs(c.text);
        EXPECT_EQ(error_of(vfs.validate()), VfsError::invalid_path(c.finding));
    }

    // A directory entered under two names: with links 1 the count is wrong first;
    // with links 2 the walk finds the second entry.
    auto twice = base;
    auto etc = *twice.lookup("/etc", true);
    // Inode 1 is the root, which now has two entries for the same directory.
    twice.inode_mut(1).kind.if_directory()->entries.insert_or_assign("again", etc);
    EXPECT_EQ(error_of(twice.validate()), VfsError::invalid_path("invalid link count"));
    // With the count corrected to 2 the first check passes, so the walk from the root gets the
    // chance to meet the directory a second time.
    twice.inode_mut(etc).links = 2;
    EXPECT_EQ(error_of(twice.validate()), VfsError::invalid_path("directory cycle or hardlink"));

    // A directory that only names itself: counted once, never reached from the root.
    auto orphan = base;
    Inode loop;
    // Taking the number from the counter and advancing it keeps the identity check satisfied, so
    // that check does not report before the one meant here.
    loop.id = orphan.next_inode++;
    // The single entry points back to the node itself. That matches its link count of 1, which
    // leaves reachability as the rule that fails.
    loop.kind = NodeKind { DirectoryNode { { { "self", loop.id } } } };
    loop.owner = "ana";
    loop.links = 1;
    orphan.nodes.insert(loop.id, loop);
    EXPECT_EQ(error_of(orphan.validate()), VfsError::invalid_path("unreachable directory"));
}

TEST(VfsJson, DefaultsAndRoundTrip)
{
    // The text leaves out umask, group, accessed and changed. They are filled in as octal 022,
    // "users" and zero; the default group is a fixed name and does not follow the owner.
    auto vfs = read_vfs(R"({"case_sensitive":false,"next_inode":2,"nodes":{"1":{"id":1,"kind":{"Directory":{}},)"
                        R"("owner":"root","mode":493,"links":1,"created":0,"modified":0}}})");
    EXPECT_EQ(vfs.umask, 18);
    EXPECT_EQ(vfs.inode(1).group, "users");
    EXPECT_EQ(vfs.inode(1).accessed, 0u);
    EXPECT_EQ(vfs.inode(1).changed, 0u);

    auto original = sample();
    // The values 0 and 255 are the ends of the byte range, and they must be written as plain
    // numbers in an array.
    ASSERT_TRUE(original.write_inner("/x/Bytes", Bytes { 0, 255 }, "ana", 3));
    auto text = text_of(original);
    EXPECT_NE(text.find(R"("Bytes":)"), std::string::npos);
    EXPECT_NE(text.find(R"({"File":[0,255]})"), std::string::npos);
    auto back = read_vfs(text);
    EXPECT_EQ(back, original);
    // Writing the tree again must give the identical text, so the order of fields and entries is
    // stable as well as their values.
    EXPECT_EQ(text_of(back), text);
    // The value form equals the text form read as a value.
    EXPECT_EQ(json::to_value(original), *json::parse(text));
}

TEST(VfsJson, ReadErrors)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // The column is where the reader stopped. A missing field is known at the closing brace,
    // column 27 in the first case, while a duplicate is reported at the end of the second key,
    // column 39. Structs may also be given as arrays, which is why some messages speak of a length
    // and a number of elements.
    static constexpr Case cases[] = {
        { R"({"next_inode":2,"nodes":{}})", "missing field `case_sensitive` at line 1 column 27" },
        { R"({"case_sensitive":true,"case_sensitive":true})", "duplicate field `case_sensitive` at line 1 column 39" },
        { R"(5)", "invalid type: integer `5`, expected struct Vfs at line 1 column 1" },
        { R"([true])", "invalid length 1, expected struct Vfs with 4 elements at line 1 column 6" },
        { R"([true,2,{"1":{"id":1,"kind":{"Folder":{}},"owner":"r","mode":1,"links":1,"created":0,"modified":0}}])",
            "unknown variant `Folder`, expected one of `File`, `Directory`, `Symlink` at line 1 column 37" },
        { R"([true,2,{"1":{"id":1,"kind":{"5":{}}}}])", "unknown variant `5`, expected one of `File`, `Directory`, `Symlink` at line 1 column 32" },
        { R"([true,2,{"1":{"id":1,"kind":{5:{}}}}])", "invalid type: integer `5`, expected variant identifier at line 1 column 30" },
        { R"([true,2,{"1":{"id":1,"kind":{"File":[256]}}}])", "invalid value: integer `256`, expected u8 at line 1 column 40" },
        { R"([true,2,{"1":[1,{"Symlink":"t"},"o"]}])", "invalid length 4, expected struct Inode with 10 elements at line 1 column 36" },
        { R"([true,2,{"x":{}}])", "invalid type: string \"x\", expected u64 at line 1 column 12" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = json::from_text<Vfs>(c.text);
        // This has to be an ASSERT, since the next line reads the error and that is allowed only
        // when the result holds one.
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().display(), c.message);
    }
}

} // namespace
} // namespace hv::computer
