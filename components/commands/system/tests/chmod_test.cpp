/*
 * Drives chmod through a single machine whose state carries on from line to line, so the old modes
 * expected in later checks depend on the commands before them. Both the printed reports and the
 * modes stored in the file system are checked.
 */
#include "hv/commands/system/chmod.hpp"

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::system {
namespace {

using testing::err;
using testing::machine;
using testing::ok;
using testing::put_file;
using testing::run_line;

// The lookup is dereferenced without a check, so the path must exist.
std::uint16_t mode_of(const Computer& computer, std::string_view path)
{
    return computer.vfs.metadata(path, false)->mode;
}

TEST(Modes, Chmod)
{
    auto computer = machine();
    put_file(computer, "/home/ana/a", "x");
    (void)computer.vfs.mkdir_all("/home/ana/dir/sub", "ana", 0);
    // This file has no execute bit, so the later `g+X` passes over it and the mode stays 0600.
    put_file(computer, "/home/ana/dir/sub/f", "y", 0600);
    put_file(computer, "/tmp/theirs", "z");
    (void)computer.vfs.chown_as("/tmp/theirs", std::string("bob"), std::nullopt, "root", 0, false);

    EXPECT_EQ(run_line(computer, "chmod -v 700 a"), ok("mode of '/home/ana/a' changed from 0644 to 0700\n"));
    EXPECT_EQ(run_line(computer, "chmod --verbose 700 a"), ok("mode of '/home/ana/a' changed from 0700 to 0700\n"));
    EXPECT_EQ(run_line(computer, "chmod 700"), err("chmod: missing operand\n", 2));
    EXPECT_EQ(run_line(computer, "chmod 700 missing"),
        err("chmod: cannot access 'missing': No such file or directory\n", 1));
    EXPECT_EQ(run_line(computer, "chmod 9 a").code, 2);
    EXPECT_EQ(run_line(computer, "chmod -w a").code, 2);

    // -R changes the directory and everything below it, in walk order.
    EXPECT_EQ(run_line(computer, "chmod -Rv u+w,g+X dir"),
        ok("mode of '/home/ana/dir' changed from 0755 to 0755\n"
           "mode of '/home/ana/dir/sub' changed from 0755 to 0755\n"
           "mode of '/home/ana/dir/sub/f' changed from 0600 to 0600\n"));
    // An empty permission set clears the group and other bits, taking 0755 to 0700 and leaving
    // 0600 as it was.
    EXPECT_EQ(run_line(computer, "chmod -R go= dir"), ok(""));
    EXPECT_EQ(mode_of(computer, "/home/ana/dir/sub"), 0700);
    EXPECT_EQ(mode_of(computer, "/home/ana/dir/sub/f"), 0600);

    // Without -R a directory alone changes.
    EXPECT_EQ(run_line(computer, "chmod 755 dir"), ok(""));
    EXPECT_EQ(mode_of(computer, "/home/ana/dir"), 0755);
    EXPECT_EQ(mode_of(computer, "/home/ana/dir/sub"), 0700);

    // Only the owner may change a mode; files before the refusal stay changed.
    auto refused = run_line(computer, "chmod -v 600 a /tmp/theirs");
    // The refusal suppresses even the -v line for `a`, although its mode has already gone from
    // 0700 to 0600.
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("/tmp/theirs"), std::string::npos);
    EXPECT_EQ(mode_of(computer, "/home/ana/a"), 0600);
    EXPECT_EQ(mode_of(computer, "/tmp/theirs"), 0644);
}

} // namespace
} // namespace hv::commands::system
