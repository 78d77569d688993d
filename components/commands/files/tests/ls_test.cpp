/*
 * Checks how ls writes JSON: the quoting helper on its own, then a whole ls --json run on a
 * directory holding one awkward name.
 */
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
    // The tab has to be escaped in path as well as in name.
    EXPECT_EQ(got,
        (Outcome { "[{\"name\":\"t\\tb\",\"path\":\"/home/ana/e/t\\tb\",\"kind\":\"file\",\"size\":0,"
                   "\"mode\":\"0644\",\"owner\":\"ana\",\"group\":\"ana\",\"links\":1,\"inode\":9,"
                   "\"atime\":\"2026-09-17 09:00:00\",\"mtime\":\"2026-09-17 09:00:00\",\"ctime\":\"2026-09-17 09:00:00\"}]\n",
            "", 0 }));
}

} // namespace
} // namespace hv::commands::files
