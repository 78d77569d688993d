// The git command beyond its printed output: what the state file holds, what the
// work tree keeps, and the runs that must leave a repository as it was.
#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/commands/git/command.hpp"
#include "hv/commands/git/revisions.hpp"
#include "hv/commands/testing/system_fixture.hpp"
#include "hv/computer/computer.hpp"
#include "work_tree.hpp"

namespace hv::commands::git {
namespace {

using computer::Computer;

// Each test starts from a fresh computer whose repository at /home/ana/p is initialised but empty,
// then drives the command through execute and judges it by its output and by the state file read
// back from the file system.
struct GitCommand : ::testing::Test {
    Computer computer = commands::testing::fixture_computer();
    commands::testing::WorldHost host;

    computer::CommandResult git(std::vector<std::string> words, std::uint64_t now = 1)
    {
        return execute(computer, words, now, host);
    }
    // Going through read_state means the stored text must parse and hold only tree paths that pass
    // safe_tree_path, or the test stops here.
    Repository stored(std::string_view root = "/home/ana/p")
    {
        return HV_MUST(read_state(to_string(HV_MUST(computer.vfs.read(state_path(root))))));
    }
    void SetUp() override
    {
        computer.cwd = "/home/ana/p";
        // Written but not added, so a.txt begins outside the index and a test that needs it
        // tracked must run add first.
        testing::put(computer, "/home/ana/p/a.txt", "one\n");
        ASSERT_EQ(git({ "init" }).exit_code, 0);
    }
};

TEST_F(GitCommand, CommitStoresTheIndexUnderItsId)
{
    ASSERT_EQ(git({ "add", "." }).exit_code, 0);
    auto made = git({ "commit", "-m", "first" }, 42);
    ASSERT_EQ(made.exit_code, 0) << made.stderr_text;
    Repository repository = stored();
    ASSERT_EQ(repository.commits.size(), 1u);
    auto& [id, commit] = *repository.commits.begin();
    // The id is computed again from the commit as read back, so it matches only if the JSON round
    // trip keeps every hashed field.
    EXPECT_EQ(HV_MUST(commit_id(commit)), id);
    EXPECT_EQ(made.stdout_text, "[main " + id.substr(0, 8) + "] first\n");
    EXPECT_EQ(commit.author, "ana");
    EXPECT_EQ(commit.tick, 42u);
    EXPECT_TRUE(commit.parents.empty());
    EXPECT_EQ(repository.refs.at("main"), id);

    testing::put(computer, "/home/ana/p/a.txt", "two\n");
    ASSERT_EQ(git({ "config-less" }).exit_code, 2);
    Repository with_name = stored();
    // The name is put into the state file through save. The first commit, made without this entry,
    // had "ana" as its author.
    with_name.config["user.name"] = "Ana Lima";
    ASSERT_TRUE(save(computer, "/home/ana/p", with_name, 2));
    // The edit to a.txt was never added, so the `a` in -am has to stage it.
    ASSERT_EQ(git({ "commit", "-am", "second" }).exit_code, 0);
    repository = stored();
    auto second = repository.commits.at(repository.refs.at("main"));
    EXPECT_EQ(second.parents, std::vector<std::string> { id });
    EXPECT_EQ(second.author, "Ana Lima");
}

TEST_F(GitCommand, FileThatIsNotUtf8IsNotCommitted)
{
    // The byte 0xFF cannot occur in UTF-8. The index holds raw bytes and accepts it; the refusal
    // comes when wire_commit turns files into text for the id.
    testing::put(computer, "/home/ana/p/bin", "\xFF");
    ASSERT_EQ(git({ "add", "-A" }).exit_code, 0);
    auto before = stored();
    auto refused = git({ "commit", "-m", "x" });
    EXPECT_EQ(refused.stderr_text, "git: remote Git supports UTF-8 files\n");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(stored(), before);
}

// Nested repositories and names no tree path may hold stay out of the index, so
// the repository keeps working.
TEST_F(GitCommand, AddLeavesUnsafePathsOut)
{
    testing::put(computer, "/home/ana/p/sub/.git/state.json", "{}");
    testing::put(computer, "/home/ana/p/sub/f", "x");
    // safe_tree_path refuses ':' anywhere in a path, and ".git" as a component. Had either path
    // been staged, read_state would reject the state file on the next run.
    testing::put(computer, "/home/ana/p/a:b", "x");
    ASSERT_EQ(git({ "add", "." }).exit_code, 0);
    EXPECT_EQ(stored().index.size(), 2u); // a.txt and sub/f
    auto committed = git({ "commit", "-m", "m" });
    EXPECT_EQ(committed.exit_code, 0) << committed.stderr_text;
    EXPECT_EQ(git({ "status" }).stdout_text, "On branch main\n");
}

TEST_F(GitCommand, ReadingSubcommandsLeaveTheStateFileAlone)
{
    ASSERT_EQ(git({ "add", "." }).exit_code, 0);
    ASSERT_EQ(git({ "commit", "-m", "m" }).exit_code, 0);
    // The commit ran at tick 1 and the status below runs at 99, so a rewrite of the file would
    // show in its modified time.
    auto modified = HV_MUST(computer.vfs.metadata("/home/ana/p/.git/state.json", true)).modified;
    ASSERT_TRUE(computer.vfs.chmod_as("/home/ana/p/.git/state.json", 0444, "ana"));
    auto status = git({ "status" }, 99);
    EXPECT_EQ(status.exit_code, 0) << status.stderr_text;
    EXPECT_EQ(HV_MUST(computer.vfs.metadata("/home/ana/p/.git/state.json", true)).modified, modified);
    // A change still needs the write.
    testing::put(computer, "/home/ana/p/n", "n");
    EXPECT_EQ(git({ "add", "n" }).stderr_text, "git: permission denied: /home/ana/p/.git/state.json\n");
}

TEST_F(GitCommand, FailuresSaveNothing)
{
    testing::put(computer, "/home/ana/p/b.txt", "b");
    auto before = stored();
    // b.txt is valid but /home/ana lies above the root; the one bad argument must keep the good
    // one from being staged too.
    auto outside = git({ "add", "b.txt", "/home/ana" });
    EXPECT_EQ(outside.stderr_text, "git: path outside repository\n");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(git({ "commit", "-m", "x" }).stderr_text, "git: nothing to commit\n");
}

TEST_F(GitCommand, DashCPutsTheDirectoryBack)
{
    computer.cwd = "/home/ana";
    // The first -C succeeds before the second fails, so the directory has already moved when the
    // error arises and must still be put back.
    EXPECT_EQ(git({ "-C", "p", "-C", "nowhere", "status" }).stderr_text, "git: invalid -C directory");
    EXPECT_EQ(computer.cwd, "/home/ana");
    EXPECT_EQ(git({ "-C", "p", "status" }).stdout_text, "On branch main\n A a.txt\n");
    EXPECT_EQ(computer.cwd, "/home/ana");
}

TEST_F(GitCommand, HistoryThatLoopsFailsAtOnce)
{
    Repository looped = stored();
    // A commit that is its own parent. The id is no real digest, which read_state accepts because
    // it checks paths only.
    looped.commits["dddd0000"] = { { "dddd0000" }, {}, "self", "ana", 1 };
    looped.refs["main"] = "dddd0000";
    ASSERT_TRUE(save(computer, "/home/ana/p", looped, 2));
    EXPECT_EQ(git({ "log" }).stderr_text, "git: cyclic commit ancestry\n");
    // The word does not resolve, so it is a path that selects nothing: the branch
    // stays where it is.
    auto reset = git({ "reset", "--soft", "HEAD~18446744073709551615" });
    EXPECT_EQ(reset.exit_code, 0) << reset.stderr_text;
    EXPECT_EQ(stored().refs.at("main"), "dddd0000");
    looped.refs["main"] = "eeee0000";
    ASSERT_TRUE(save(computer, "/home/ana/p", looped, 2));
    EXPECT_EQ(git({ "log" }).stderr_text, "git: missing commit object\n");
}

// Restoring and resetting remove only files that were tracked: an untracked file has
// no copy anywhere to come back from.
TEST_F(GitCommand, RestoreAndResetKeepUntrackedFiles)
{
    ASSERT_EQ(git({ "add", "." }).exit_code, 0);
    ASSERT_EQ(git({ "commit", "-m", "m" }).exit_code, 0);
    testing::put(computer, "/home/ana/p/u.txt", "mine");
    testing::put(computer, "/home/ana/p/a.txt", "edited");
    // The first two take a.txt from the index and the last from HEAD; after the commit both hold
    // "one\n". The "." also selects u.txt, which removable then drops from the paths to delete.
    for (std::vector<std::string> words : { std::vector<std::string> { "restore", "." }, { "checkout", "--", "." }, { "reset", "--hard" } }) {
        SCOPED_TRACE(words[0]);
        // Edited again on each pass, since the previous command has just restored the file.
        testing::put(computer, "/home/ana/p/a.txt", "edited");
        auto result = git(words);
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        EXPECT_EQ(to_string(HV_MUST(computer.vfs.read("/home/ana/p/a.txt"))), "one\n");
        EXPECT_EQ(to_string(HV_MUST(computer.vfs.read("/home/ana/p/u.txt"))), "mine");
    }
}

TEST(Ignore, RulesTable)
{
    // Order matters, as a later matching rule wins: "-x/.gitignore" sorts before ".gitignore", so
    // its "!*.md" is overridden by the root's "*.md", while "!x.log" in sub comes last and holds.
    std::vector<std::pair<std::string, std::string>> files = {
        { "-x/.gitignore", "!*.md\n" },
        { ".gitignore", "*.log\r\n  # note  \n\n*.md\n/tmp\nbuild/\ndocs/*.txt\nout/\n\\#x\n" },
        { "sub/.gitignore", "!x.log" },
    };
    struct Case {
        std::string_view path;
        bool ignored;
    };
    static const Case cases[] = {
        { "a.log", true }, { "logs/b.log", true }, { "x.log/inner", true }, { "sub/x.log", false },
        { "-x/r.md", true }, { "r.md", true }, { "tmp/x", true }, { "src/tmp/y", true }, { "build", true },
        { "a/build/c", true }, { "docs/a.txt", true }, { "docs/sub/b.txt", true }, { "a/docs/c.txt", false },
        { "out/f", true }, { "#x", false }, { "\\#x", true }, { "a.txt", false }, { "# note", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ignored(files, c.path), c.ignored);
    }
}

} // namespace
} // namespace hv::commands::git
