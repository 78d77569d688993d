#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/find.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

using namespace std::literals;

TEST(Find, ExecNestingIsBounded)
{
    Computer computer = file_tree();
    command::testing::FakeHost host;
    command::Budgets budgets;
    const std::vector<std::string> words = { "find", ".", "-exec", "true", ";" };
    auto find_at = [&](std::uint32_t depth) {
        return find_command(
            command::Invocation { computer, "find", words, "", 0, host, depth, budgets, shell::nested_runner() });
    };
    auto refused = find_at(32);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "find: `-exec': execution nesting exceeds 32");
    EXPECT_EQ(refused.error().code, 2);
    EXPECT_TRUE(find_at(31));
}

// A real chain of find -exec runs through the shell: a script that finds its own
// folder and runs itself again through -exec. Each level takes two nesting levels
// (the -exec line, then the script it runs), so the script of level 15 runs at
// depth 31 and the run its -exec asks for is refused; every level's output comes
// back through the find commands above it.
TEST(Find, ExecChainThroughTheShell)
{
    Computer computer = file_tree();
    put_file(computer, "/home/ana/p/again.sh", "echo \"level $1\"\nfind . -maxdepth 0 -exec sh again.sh x$1 ';'\n");
    std::string expected;
    for (int level = 0; level < 16; ++level)
        expected += "level " + std::string(static_cast<std::size_t>(level), 'x') + "0\n";
    expected += "shell: execution nesting exceeds 32\n";
    EXPECT_EQ(run_line(computer, "sh again.sh 0"), (Outcome { expected, "", 0 }));

    // The command budget is one for the whole chain, whatever the depth: with 700
    // commands run by every level's find it is spent within level 14, whose later
    // -exec lines (and the next level's) are each refused, and no level 15 runs.
    (void)computer.vfs.mkdir_all("/home/ana/p/many", "ana", 0);
    for (int i = 0; i < 700; ++i)
        put_file(computer, "/home/ana/p/many/" + std::to_string(i), "");
    put_file(computer, "/home/ana/p/spend.sh",
        "echo \"level $1\"\nfind many -type f -exec true ';'\nfind . -maxdepth 0 -exec sh spend.sh x$1 ';'\n");
    Outcome spent = run_line(computer, "sh spend.sh 0");
    std::string levels;
    for (int level = 0; level < 15; ++level)
        levels += "level " + std::string(static_cast<std::size_t>(level), 'x') + "0\n";
    ASSERT_TRUE(spent.out.starts_with(levels)) << spent.out.substr(0, 400);
    std::string_view rest = std::string_view(spent.out).substr(levels.size());
    constexpr std::string_view refusal = "shell: command budget exhausted after 10000 commands\n";
    ASSERT_FALSE(rest.empty());
    for (std::size_t at = 0; at < rest.size(); at += refusal.size())
        ASSERT_EQ(rest.substr(at, refusal.size()), refusal) << "at " << at;
    EXPECT_EQ(spent.code, 0);
}

// The refusals that are not whole messages: the regex engine's own wording, and an
// expression nested too deep to be written out.
TEST(Find, RefusesBadRegexAndDeepExpressions)
{
    Computer computer = file_tree();
    Outcome regex = run_line(computer, "find . -regex '('");
    EXPECT_EQ(regex.code, 2);
    EXPECT_TRUE(regex.err.starts_with("find: `-regex': ")) << regex.err;
    std::string deep = "find .";
    for (int i = 0; i < 300; ++i)
        deep += " !";
    deep += " -print";
    Outcome nested = run_line(computer, deep);
    EXPECT_EQ(nested, (Outcome { "", "find: expression nesting exceeds 256\n", 2 }));
}

TEST(Find, NameRosters)
{
    Computer computer = file_tree();
    (void)computer.vfs.write_inner("/home/ana/p/bobs", bytes_of(""), "bob", 0);
    (void)computer.vfs.mkdir_all("/etc", "root", 0);
    EXPECT_EQ(run_line(computer, "find . -nouser"), (Outcome { "./bobs\n", "", 0 }));
    (void)computer.vfs.write_inner("/etc/passwd", bytes_of("bob:x:1001:1001::/home/bob:/bin/sh\r\n"), "root", 0);
    (void)computer.vfs.write_inner("/etc/group", bytes_of("staff:x:50:\n"), "root", 0);
    EXPECT_EQ(run_line(computer, "find . -nouser"), (Outcome { "", "", 0 }));
    EXPECT_EQ(run_line(computer, "find . -nogroup"), (Outcome { "./bobs\n", "", 0 }));
}

TEST(Find, UnreadableDirectory)
{
    Computer computer = file_tree();
    (void)computer.vfs.mkdir_all("/home/ana/p/secret", "root", 0);
    (void)computer.vfs.chmod_as("/home/ana/p/secret", 0700, "root");
    EXPECT_EQ(run_line(computer, "find secret"),
        (Outcome { "secret\n", "find: 'secret': Permission denied\n", 1 }));
}

} // namespace
} // namespace hv::commands::files
