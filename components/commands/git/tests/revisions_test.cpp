// Revisions, trees of revisions, the work-tree snapshot, tree comparisons and the
// split of arguments into a revision and paths.
#include <gtest/gtest.h>

#include "hv/base/try.hpp"

#include "hv/commands/git/revisions.hpp"
#include "hv/commands/testing/system_fixture.hpp"
#include "hv/computer/computer.hpp"
#include "work_tree.hpp"

namespace hv::commands::git {
namespace {

using computer::Computer;

// A history of three commits on main (root "aaaa1111", then "aaaa2222", then
// "bbbb3333"), a branch "bbbb" on the root and a remote-tracking origin/main.
Repository history()
{
    // The ids are chosen for their prefixes: two commits share "aaaa", and "bbbb" is both a branch
    // name and the start of another commit's id. They are not real digests, which lookup does not
    // mind.
    Repository repository;
    repository.commits["aaaa1111"] = { {}, { { "a", to_bytes("1") } }, "one", "ana", 1 };
    repository.commits["aaaa2222"] = { { "aaaa1111" }, { { "a", to_bytes("2") } }, "two", "ana", 2 };
    // The second parent is the root, so a walk that followed it would reach aaaa1111 after one
    // step; the table expects HEAD~+1 to be aaaa2222, along the first parent.
    repository.commits["bbbb3333"] = { { "aaaa2222", "aaaa1111" }, { { "a", to_bytes("3") }, { "b", {} } }, "three", "ana", 3 };
    repository.refs = { { "main", "bbbb3333" }, { "bbbb", "aaaa1111" }, { "origin/main", "aaaa2222" } };
    return repository;
}

TEST(Resolve, Table)
{
    Repository repository = history();
    struct Case {
        std::string_view revision;
        std::string_view result; // an id, "none" or the error
    };
    // An empty name before ~ or ^ means HEAD. HEAD~2 goes from bbbb3333 over aaaa2222 to aaaa1111,
    // and a third step is an error. A branch wins over an id prefix, so "bbbb" is the root while
    // "bbbb3" is the newest commit. Prefixes shorter than four characters are not tried: "aaa" is
    // unknown, "aaaa" ambiguous. After ~ a plus sign is accepted, but a minus sign, a second
    // suffix or a number beyond 64 bits is not.
    static const Case cases[] = {
        { "", "bbbb3333" }, { "HEAD", "bbbb3333" }, { "main~0", "bbbb3333" },
        { "HEAD~2", "aaaa1111" }, { "HEAD^^", "aaaa1111" }, { "~2", "aaaa1111" }, { "^^", "aaaa1111" },
        { "HEAD~+1", "aaaa2222" }, { "origin/main", "aaaa2222" }, { "bbbb", "aaaa1111" },
        { "bbbb3", "bbbb3333" }, { "aaaa2222", "aaaa2222" },
        { "HEAD~3", "HEAD~3 is before the first commit" }, { "HEAD^^^", "HEAD^^^ is before the first commit" },
        { "HEAD~", "invalid revision" }, { "HEAD~+", "invalid revision" }, { "HEAD~-1", "invalid revision" },
        { "HEAD~1~1", "invalid revision" }, { "HEAD~1^", "invalid revision" },
        { "HEAD~99999999999999999999", "invalid revision" },
        { "head", "unknown revision head" }, { "aaa", "unknown revision aaa" }, { "HEAD^2", "unknown revision HEAD^2" },
        { "aaaa", "ambiguous revision aaaa" }, { "aaaa~1", "ambiguous revision aaaa" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.revision);
        auto id = resolve(repository, c.revision);
        // A success without a commit would show as "none", which keeps it apart from both ids and
        // errors.
        EXPECT_EQ(id ? id->value_or("none") : id.error(), c.result);
    }
}

TEST(Resolve, UnbornAndBrokenHistories)
{
    Repository fresh;
    // A branch without commits is no error in itself: it resolves to nothing and its tree is
    // empty. Only stepping back from it fails.
    EXPECT_EQ(HV_MUST(resolve(fresh, "HEAD")), std::nullopt);
    EXPECT_EQ(HV_MUST(tree_at(fresh, "")), Tree {});
    EXPECT_EQ(resolve(fresh, "HEAD~1").error(), "HEAD~1 is before the first commit");
    EXPECT_EQ(resolve(fresh, "HEAD^").error(), "HEAD^ is before the first commit");

    Repository broken = history();
    // The ref names an id that has no commit object, so reading its tree or its parent must fail
    // instead of passing for an empty history.
    broken.refs["lost"] = "cccc0000";
    EXPECT_EQ(tree_at(broken, "lost").error(), "missing commit object");
    EXPECT_EQ(resolve(broken, "lost~1").error(), "missing commit object");

    // A commit that is its own parent ends the walk at once, whatever the count.
    Repository loop;
    loop.commits["dddd0000"] = { { "dddd0000" }, {}, "self", "ana", 1 };
    loop.refs["main"] = "dddd0000";
    // The count is the largest 64-bit number, so it parses, and a walk that merely counted steps
    // would practically never end.
    EXPECT_EQ(resolve(loop, "HEAD~18446744073709551615").error(), "cyclic commit ancestry");
}

TEST(Changes, LettersAndReport)
{
    // The file "emptied" is present in both trees but has no bytes in the second. It must count as
    // modified, not deleted: absence is decided by the key, not by the content.
    Tree first { { "same", to_bytes("x") }, { "gone", to_bytes("g") }, { "emptied", to_bytes("e") } };
    Tree second { { "same", to_bytes("x") }, { "new", to_bytes("n") }, { "emptied", {} } };
    EXPECT_EQ(changes(first, second), (std::map<std::string, char> { { "emptied", 'M' }, { "gone", 'D' }, { "new", 'A' } }));
    EXPECT_TRUE(changes({}, {}).empty());
    EXPECT_EQ(unstaged_report(first, first), "");
    // The heading appears only when something differs, and the lines follow path order, not the
    // order of the letters.
    EXPECT_EQ(unstaged_report(first, second), "Unstaged changes after reset:\nM\temptied\nD\tgone\nA\tnew\n");
}

struct WorkTree : ::testing::Test {
    Computer computer = commands::testing::fixture_computer();
    std::string root = "/home/ana/w";

    void SetUp() override
    {
        // Several names are here to be left out: those under .git at either depth, and those with
        // a colon or a backslash. The directory srcx shares its first letters with src, to catch
        // path matching that forgets the slash.
        for (const char* file : { "f.txt", ".gitignore", ".git/state.json", "sub/.git/x", "sub/y", "a:b", "c\\d",
                 "src/a.txt", "src/b/c.txt", "srcx/d.txt", "secret" })
            testing::put(computer, root + "/" + file, "x");
        // A sibling whose path begins with the root's own text; a bare prefix test would take it
        // for a file of the work tree.
        testing::put(computer, "/home/ana/wx/outside", "x");
        (void)computer.vfs.chmod_as(root + "/secret", 0, "ana");
        computer.cwd = root;
    }
};

TEST_F(WorkTree, SnapshotKeepsSafeReadablePathsBelowTheRoot)
{
    std::vector<std::string> paths;
    for (auto& [path, bytes] : files(computer, root))
        paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string> { ".gitignore", "f.txt", "src/a.txt", "src/b/c.txt", "srcx/d.txt", "sub/y" }));
    EXPECT_EQ(files(computer, root + "/"), files(computer, root));
    EXPECT_TRUE(files(computer, "/home/ana/none").empty());
}

TEST_F(WorkTree, RevisionAndPaths)
{
    Repository repository = history();
    // This path exists in the index alone, so selecting it proves that the index is searched too.
    repository.index["indexed/only"] = {};
    using Result = std::pair<std::string, std::vector<std::string>>;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Result result;
    };
    // Only the first argument that is not an option can be the revision; once a path or -- has
    // come, "bbbb" is a path, and one that matches nothing is dropped silently. Paths are matched
    // against the work tree, the index and the chosen revision's tree together. So "b" is found
    // with main, whose tree has it, but not with main~1, and a dot selects nine paths: six from
    // the work tree, a and b from HEAD and one from the index.
    const Case cases[] = {
        { "revision then path", { "bbbb", "f.txt" }, { "bbbb", { "f.txt" } } },
        { "path then revision", { "f.txt", "bbbb" }, { "HEAD", { "f.txt" } } },
        { "after --", { "--", "bbbb", "src" }, { "HEAD", { "src/a.txt", "src/b/c.txt" } } },
        { "options skipped", { "-q", "-", "main~1", "b" }, { "main~1", {} } },
        { "the revision's tree is a candidate", { "main", "b" }, { "main", { "b" } } },
        { "the index is a candidate", { "indexed" }, { "HEAD", { "indexed/only" } } },
        { "dot at the root", { "." }, { "HEAD", { ".gitignore", "a", "b", "f.txt", "indexed/only", "src/a.txt", "src/b/c.txt", "srcx/d.txt", "sub/y" } } },
        { "nothing selected", { "missing" }, { "HEAD", {} } },
        { "no arguments", {}, { "HEAD", {} } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto split = revision_and_paths(c.arguments, repository, root, computer, "HEAD");
        ASSERT_TRUE(split) << split.error();
        EXPECT_EQ(*split, c.result);
    }
    std::vector<std::string> outside { "../wx/outside" };
    EXPECT_EQ(revision_and_paths(outside, repository, root, computer, "HEAD").error(), "path outside repository");
    // Kept for last because it breaks the repository. Even without arguments the default
    // revision's tree is loaded, so the missing commit is reported.
    repository.refs["main"] = "cccc0000";
    std::vector<std::string> none;
    EXPECT_EQ(revision_and_paths(none, repository, root, computer, "HEAD").error(), "missing commit object");
}

} // namespace
} // namespace hv::commands::git
