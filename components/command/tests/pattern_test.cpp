/*
 * Shell wildcards are matched against plain text, then expanded against a simulated file system,
 * and directory trees are walked on the same kind of machine. The glob and walk tests build their
 * own files first, including a directory closed to other users, because the results depend on who
 * may list what.
 */
#include <gtest/gtest.h>

#include "hv/command/pattern.hpp"
#include "hv/command/testing/machine.hpp"

namespace hv::command {
namespace {

using testing::machine;
using testing::put_file;

TEST(ShellPattern, Wildcard)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // The matcher has no notion of paths, so `*` crosses slashes. A `]` placed first in a set is a
    // member, an unclosed `[` is literal, and a backslash escapes nothing: `\*` matches a
    // backslash and whatever follows. `?` and ranges work on characters, so the two-byte accented
    // letter counts as one.
    const Case cases[] = {
        { "a*c", "abc", true }, { "a*c", "ac", true }, { "a*c", "a/b/c", true }, { "a?c", "ac", false },
        { "[a-c]x", "bx", true }, { "[!a-c]x", "dx", true }, { "[!a-c]x", "ax", false }, { "[^a-c]x", "dx", true },
        { "[]a]", "]", true }, { "[]a]", "a", true }, { "[a-]", "-", true }, { "a[", "a[", true },
        { "*", "", true }, { "\\*", "\\anything", true }, { "A*", "abc", false }, { "*.txt", "b.txt", true },
        { "a*b*c", "axxbyyc", true }, { "a*b*c", "axxbyy", false }, { "?", "\u00E9", true },
        { "[\u00E0-\u00EA]", "\u00E9", true }, { "**a", "bba", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(wildcard(c.pattern, c.text), c.matches);
    }
}

TEST(ShellPattern, GlobPaths)
{
    auto computer = machine();
    // The files are made out of name order, so the expected lists also prove that results are
    // sorted.
    put_file(computer, "/home/ana/b.txt", "");
    put_file(computer, "/home/ana/a.txt", "");
    put_file(computer, "/home/ana/.h.txt", "");
    put_file(computer, "/home/b.txt", "");
    for (const char* directory : { "/tmp/d1", "/tmp/d2", "/tmp/d3" })
        (void)computer.vfs.mkdir_all(directory, "ana", 0);
    put_file(computer, "/tmp/d1/x", "");
    put_file(computer, "/tmp/d2/y", "");
    put_file(computer, "/tmp/d3/x", "");
    (void)computer.vfs.mkdir_all("/tmp/locked", "root", 0);
    put_file(computer, "/tmp/locked/x", "");
    (void)computer.vfs.chmod_as("/tmp/locked", 0700, "root");

    struct Case {
        const char* pattern;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        { "*.txt", { "a.txt", "b.txt" } },
        { ".*.txt", { ".h.txt" } },
        { "*", { "a.txt", "b.txt" } },
        { "/tmp/*/x", { "/tmp/d1/x", "/tmp/d3/x", "/tmp/locked/x" } }, // no listing below the star
        { "../*.txt", { "/home/b.txt" } },
        { "/tmp/locked/*", {} },
        { "*.md", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(glob_paths(computer, c.pattern), c.paths);
    }
    computer.cwd = "/";
    // A relative pattern stays relative even at the root: "tmp", not "/tmp".
    EXPECT_EQ(glob_paths(computer, "t*"), std::vector<std::string> { "tmp" });
    computer.cwd = "/tmp";
    // The trailing slash of the pattern does not appear in the results.
    EXPECT_EQ(glob_paths(computer, "d*/"), (std::vector<std::string> { "d1", "d2", "d3" }));
}

TEST(ShellPattern, WalkTree)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/data/a", "ana", 0);
    put_file(computer, "/data/b", "12345");
    put_file(computer, "/data/a/x", "1");
    (void)computer.vfs.symlink_as("/data/a", "/data/link", "ana", 0);
    (void)computer.vfs.mkdir_all("/data/secret", "root", 0);
    put_file(computer, "/data/secret/s", "");
    (void)computer.vfs.chmod_as("/data/secret", 0700, "root");

    // The trailing slash is removed from the start path, so the first entry is "/data" and no
    // child path gets a double slash.
    auto entries = walk_tree(computer, "/data/");
    std::vector<std::string> paths;
    for (const auto& entry : entries)
        paths.push_back(entry.path);
    // A directory comes before its contents, and siblings are in name order, so "/data/a/x"
    // precedes "/data/b".
    EXPECT_EQ(paths, (std::vector<std::string> { "/data", "/data/a", "/data/a/x", "/data/b", "/data/link",
                         "/data/secret", "/data/secret/s" }));
    // Directories report a fixed size of 4096, files their length in bytes.
    EXPECT_EQ(entries[0], (WalkEntry { "/data", 4096, true }));
    EXPECT_EQ(entries[3], (WalkEntry { "/data/b", 5, false }));
    EXPECT_FALSE(entries[4].is_dir); // a link to a directory is not entered

    // The reading walk lists the closed directory but not what is inside.
    auto readable = walk_tree_readable(computer, "/data");
    EXPECT_EQ(readable.size(), entries.size() - 1);
    EXPECT_EQ(readable.back().path, "/data/secret");

    // A start path that is a file yields just itself; one that does not exist yields nothing.
    EXPECT_EQ(walk_tree(computer, "/data/b"), (std::vector<WalkEntry> { { "/data/b", 5, false } }));
    EXPECT_TRUE(walk_tree(computer, "/nope").empty());
    auto root = walk_tree(computer, "/");
    EXPECT_EQ(root.front().path, "/");
    // Joining a child to the root must not double the slash.
    EXPECT_EQ(root[1].path, "/bin");
}

} // namespace
} // namespace hv::command
