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
