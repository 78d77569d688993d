/*
 * Runs cp through the shell on the fixture tree and checks the modes and ownership of its
 * destinations.
 */
#include <gtest/gtest.h>

#include "files_fixture.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

// Both copies end at 750: 0777 and 0755 each lose the bits of mask 027.
TEST(CopyMove, NewFileModesFollowTheMask)
{
    Computer computer = file_tree();
    computer.vfs.umask = 027;
    put_file(computer, "/home/ana/p/x", "x", 0777);
    Outcome got = run_line(computer, "cp x y; cp B.sh z; stat -c %a y z");
    EXPECT_EQ(got, (Outcome { "750\n750\n", "", 0 }));
}

// Mode 0666 lets ana write the file, yet cp -p must fail and leave root's mode and owner
// unchanged.
TEST(CopyMove, PreserveLeavesOtherUsersFilesAlone)
{
    Computer computer = file_tree();
    (void)computer.vfs.write_inner("/tmp/r", bytes_of("old"), "root", 0);
    (void)computer.vfs.chmod_as("/tmp/r", 0666, "root");
    Outcome got = run_line(computer, "cp -p B.sh /tmp/r");
    EXPECT_EQ(got, (Outcome { "", "cp: permission denied: /tmp/r\n", 1 }));
    auto meta = computer.vfs.metadata("/tmp/r", false);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->mode, 0666);
    EXPECT_EQ(meta->owner, "root");
}

} // namespace
} // namespace hv::commands::files
