#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/links_remove.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Ln, LinksAndRefusals)
{
    static constexpr LineCase cases[] = {
        { "ln", "", "ln: missing file operand\n", 2 },
        { "ln -s /etc/hosts; stat -c %N hosts", "'hosts' -> '/etc/hosts'\n" },
        { "ln -s -t docs a.txt; stat -c %N docs/a.txt", "'docs/a.txt' -> 'a.txt'\n" },
        { "ln a.txt B.sh", "", "ln: failed to create link '/home/ana/p/B.sh': File exists\n", 1 },
        { "ln -f a.txt B.sh; stat -c '%s %h' B.sh a.txt", "5 2\n5 2\n" },
        { "ln -P a.txt h; stat -c '%i %h' h a.txt", "9 2\n9 2\n" },
        { "ln -f a.txt docs; stat -c %s docs/a.txt", "5\n" },
        { "ln -fT a.txt docs", "", "ln: cannot remove '/home/ana/p/docs': directory not empty: /home/ana/p/docs\n", 1 },
        { "ln -sfn a.txt link; stat -c %N link", "'link' -> 'a.txt'\n" },
        { "ln -sf a.txt link; stat -c %N docs/a.txt", "'docs/a.txt' -> 'a.txt'\n" },
        { "ln -s ../x l; stat -c %N l", "'l' -> '../x'\n" },
        { "ln -sr ../x l; stat -c %N l", "'l' -> '../x'\n" },
        { "ln -sr docs/readme docs/api/r; stat -c %N docs/api/r", "'docs/api/r' -> '../readme'\n" },
        { "ln -sr /home/ana/p l; stat -c %N l", "'l' -> '.'\n" },
        { "ln -sr /etc/hosts docs/api/l; stat -c %N docs/api/l", "'docs/api/l' -> '../../../../../etc/hosts'\n" },
        { "ln docs l", "", "ln: docs: hard link not allowed for directory\n", 1 },
        { "ln link l", "", "ln: failed to create hard link '/home/ana/p/l': is a directory: /home/ana/p/link\n", 1 },
        { "ln missing l", "", "ln: failed to create hard link '/home/ana/p/l': not found: missing\n", 1 },
        { "ln -v a.txt h", "'/home/ana/p/h' -> 'a.txt'\n" },
        { "ln -s x /l", "", "ln: permission denied: /\n", 1 },
        { "ln -sv x readme docs", "",
            "'/home/ana/p/docs/x' -> 'x'\nln: failed to create link '/home/ana/p/docs/readme': File exists\n", 1 },
    };
    expect_lines(file_tree(), cases);
}

TEST(Ln, RelativeText)
{
    EXPECT_EQ(relative_link_text("/home/u/links/a", "/home/u/docs/a.txt"), "../docs/a.txt");
    EXPECT_EQ(relative_link_text("/home/u/b", "/home/u/a"), "a");
    EXPECT_EQ(relative_link_text("/home/u/l", "/home/u"), ".");
    EXPECT_EQ(relative_link_text("/home/u/x/y/l", "/etc/hosts"), "../../../../etc/hosts");
}

TEST(Rm, RemovalsAndRefusals)
{
    static constexpr LineCase cases[] = {
        { "rm", "", "rm: missing operand\n", 2 },
        { "rm -f", "" },
        { "rm -i", "", "rm: missing operand\n", 2 },
        { "rm -i a.txt; ls a.txt", "a.txt\n" },
        { "rm docs", "", "rm: cannot remove 'docs': Is a directory\n", 1 },
        { "rm -f docs", "", "rm: cannot remove 'docs': Is a directory\n", 1 },
        { "rm -d docs", "", "rm: cannot remove 'docs': Directory not empty\n", 1 },
        { "rm -d docs/api; ls docs", "readme\n" },
        { "rm -rv docs; ls", "removed 'docs'\nB.sh\na.txt\ndangling\nlink\n" },
        { "rm -Recurse -Force docs missing; ls", "B.sh\na.txt\ndangling\nlink\n" },
        { "rm -f missing a.txt; ls", "B.sh\ndangling\ndocs\nlink\n" },
        { "rm missing a.txt", "", "rm: cannot remove 'missing': No such file or directory\n", 1 },
        { "rm -v a.txt missing B.sh", "", "removed 'a.txt'\nrm: cannot remove 'missing': No such file or directory\n", 1 },
        { "rm link dangling; ls docs", "api\nreadme\n" },
        { "rm -r .", "", "rm: refusing to remove '.' or '..' directory: skipping '.'\n", 1 },
        { "rm -rf docs/..", "", "rm: refusing to remove '.' or '..' directory: skipping 'docs/..'\n", 1 },
        { "rm -r /", "", "rm: cannot remove '/': permission denied: /\n", 1 },
        { "rm -rf /; ls -d /home", "/home\n" },
    };
    expect_lines(file_tree(), cases);
}

TEST(Rm, RecursiveRemovalChecksEveryEntry)
{
    Computer computer = file_tree();
    (void)computer.vfs.mkdir_all("/home/ana/p/docs/api/locked", "root", 0);
    (void)computer.vfs.write_inner("/home/ana/p/docs/api/locked/x", bytes_of("x"), "root", 0);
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
    EXPECT_EQ(run_line(computer, "rm /shared/t"),
        (Outcome { "", "rm: cannot remove '/shared/t': permission denied: /shared/t\n", 1 }));
    computer.user = "root";
    EXPECT_EQ(run_line(computer, "rm -r /"), (Outcome { "", "rm: cannot remove '/': invalid path: /\n", 1 }));
    EXPECT_TRUE(exists(computer, "/home/ana/p/a.txt"));
}

} // namespace
} // namespace hv::commands::files
