#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/ls.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Ls, JsonStringEscapes)
{
    EXPECT_EQ(json_string("a\"b\\c\td\ne\rf/\x7f\xc3\xa9"), "\"a\\\"b\\\\c\\td\\ne\\u000df/\x7f\xc3\xa9\"");
}

TEST(Ls, TabInAName)
{
    Computer computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/e", "ana", 0);
    computer.cwd = "/home/ana/e";
    put_file(computer, "/home/ana/e/t\tb", "");
    Outcome got = run_line(computer, "ls --json");
    EXPECT_TRUE(got.out.starts_with("[{\"name\":\"t\\tb\",\"path\":\"/home/ana/e/t\\tb\""));
}

} // namespace
} // namespace hv::commands::files
