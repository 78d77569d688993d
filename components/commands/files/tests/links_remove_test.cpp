/*
 * Checks the text of relative symlinks directly, and the refusals of rm through whole command
 * lines run on a simulated computer, where output, error text and status are compared before the
 * file system is searched for what survived.
 */
#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/links_remove.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Ln, RelativeText)
{
    EXPECT_EQ(relative_link_text("/home/u/links/a", "/home/u/docs/a.txt"), "../docs/a.txt");
    EXPECT_EQ(relative_link_text("/home/u/b", "/home/u/a"), "a");
    EXPECT_EQ(relative_link_text("/home/u/l", "/home/u"), ".");
    // The link's own name is not a level: its directory /home/u/x/y has four parts and shares none
    // with /etc/hosts, so four steps up are needed.
    EXPECT_EQ(relative_link_text("/home/u/x/y/l", "/etc/hosts"), "../../../../etc/hosts");
}

TEST(Rm, RecursiveRemovalChecksEveryEntry)
{
    Computer computer = file_tree();
    (void)computer.vfs.mkdir_all("/home/ana/p/docs/api/locked", "root", 0);
    (void)computer.vfs.write_inner("/home/ana/p/docs/api/locked/x", bytes_of("x"), "root", 0);
    // ana owns docs, but locked inside it belongs to root, so x cannot be unlinked. The refusal
    // must leave siblings such as readme in place too, not a half-emptied docs.
    Outcome got = run_line(computer, "rm -r docs");
    EXPECT_EQ(got, (Outcome { "", "rm: cannot remove 'docs': permission denied: /home/ana/p/docs/api/locked\n", 1 }));
    EXPECT_TRUE(exists(computer, "/home/ana/p/docs/api/locked/x"));
    EXPECT_TRUE(exists(computer, "/home/ana/p/docs/readme"));
}

TEST(Rm, StickyDirectoryAndRootDirectory)
{
    Computer computer = file_tree();
    (void)computer.vfs.mkdir_all("/shared", "root", 0);
    (void)computer.vfs.chmod_as("/shared", 01777, "root");
    (void)computer.vfs.write_inner("/shared/t", bytes_of("t"), "root", 0);
    // The 0777 bits alone would let ana delete here, but the sticky bit limits that to owners, and
    // root owns both /shared and t.
    EXPECT_EQ(run_line(computer, "rm /shared/t"),
        (Outcome { "", "rm: cannot remove '/shared/t': permission denied: /shared/t\n", 1 }));
    computer.user = "root";
    EXPECT_EQ(run_line(computer, "rm -r /"), (Outcome { "", "rm: cannot remove '/': invalid path: /\n", 1 }));
    EXPECT_TRUE(exists(computer, "/home/ana/p/a.txt"));
}

} // namespace
} // namespace hv::commands::files
