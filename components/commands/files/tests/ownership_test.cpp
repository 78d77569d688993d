#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/ownership.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Chown, AsUserAndAsRoot)
{
    static constexpr LineCase as_user[] = {
        { "chown", "", "chown: missing operand\n", 2 },
        { "chgrp", "", "chgrp: missing operand\n", 2 },
        { "chown alice", "", "chown: missing operand after 'alice'\n", 2 },
        { "chown bob a.txt", "",
            "chown: changing ownership of '/home/ana/p/a.txt': permission denied: /home/ana/p/a.txt\n", 1 },
        { "chown ana missing", "", "chown: cannot access 'missing': No such file or directory\n", 1 },
        { "chgrp staff a.txt; stat -c %U:%G a.txt", "ana:staff\n" },
        { "chown -v ana a.txt", "ownership of '/home/ana/p/a.txt' retained as ana:ana\n" },
        { "chown -x ana a.txt", "", "chown: invalid option -- 'x'\nUsage: chown [OPTION]... [FILE]...\n", 2 },
    };
    expect_lines(file_tree(), as_user);

    Computer computer = file_tree();
    computer.user = "root";
    (void)computer.vfs.symlink_as("../a.txt", "/home/ana/p/docs/l", "ana", 0);
    static constexpr LineCase as_root[] = {
        { "chown alice: a.txt; stat -c %U:%G a.txt", "alice:alice\n" },
        { "chown 1000:1000 a.txt; stat -c %U:%G a.txt", "1000:1000\n" },
        { "chown :g a.txt; stat -c %U:%G a.txt", "ana:g\n" },
        { "chown bob link; stat -c %U link docs", "ana\nbob\n" },
        { "chown -h bob link; stat -c %U link docs", "bob\nana\n" },
        { "chown -Rv bob:staff docs; stat -c %U a.txt",
            "ownership of '/home/ana/p/docs' retained as bob:staff\n"
            "ownership of '/home/ana/p/docs/api' retained as bob:staff\n"
            "ownership of '/home/ana/p/docs/l' retained as bob:staff\n"
            "ownership of '/home/ana/p/docs/readme' retained as bob:staff\n"
            "ana\n" },
    };
    expect_lines(computer, as_root);
}

TEST(Umask, PrintsAndSets)
{
    static constexpr LineCase cases[] = {
        { "umask", "0022\n" },
        { "umask -S", "u=rwx,g=rx,o=rx\n" },
        { "umask -p", "umask 0022\n" },
        { "umask -pS", "umask u=rwx,g=rx,o=rx\n" },
        { "umask 1000", "", "umask: '1000': invalid octal number\n", 2 },
        { "umask 08", "", "umask: '08': invalid octal number\n", 2 },
        { "umask 0000022; umask", "0022\n" },
        { "umask -S 027; umask", "0027\n" },
        { "umask g+w; umask", "0002\n" },
        { "umask u=rwx,g=rx,o=; umask", "0027\n" },
        { "umask q+x", "", "umask: 'q+x': invalid symbolic mode\n", 2 },
        { "umask 077; touch n; mkdir m; stat -c %a n m", "600\n700\n" },
    };
    expect_lines(file_tree(), cases);
    EXPECT_EQ(symbolic_mask(0777), "u=,g=,o=");
}

TEST(Mkdir, CreatesAndRefuses)
{
    static constexpr LineCase cases[] = {
        { "mkdir", "", "mkdir: missing operand\n", 2 },
        { "mkdir a a", "", "mkdir: cannot create directory 'a': File exists\n", 1 },
        { "mkdir -v a a", "", "created directory 'a'\nmkdir: cannot create directory 'a': File exists\n", 1 },
        { "mkdir dangling", "", "mkdir: cannot create directory 'dangling': File exists\n", 1 },
        { "mkdir -p docs", "" },
        { "mkdir x/y", "", "mkdir: cannot create directory 'x/y': No such file or directory\n", 1 },
        { "mkdir -pv x/y; ls x", "created directory 'x/y'\ny\n" },
        { "mkdir -m 700 -m 750 d; stat -c %a d", "750\n" },
        { "mkdir -m g-x d; stat -c %a d", "745\n" },
        { "mkdir -pm 700 x/y; stat -c %a x x/y", "755\n700\n" },
        { "mkdir -m 9 d", "", "mkdir: invalid mode '9'\n", 2 },
        { "mkdir /x", "", "mkdir: permission denied: /\n", 1 },
        { "md q; ls -d q", "q\n" },
        { "mkdir -q d", "", "mkdir: invalid option -- 'q'\nUsage: mkdir [OPTION]... DIRECTORY...\n", 2 },
    };
    expect_lines(file_tree(), cases);
}

TEST(Rmdir, RemovesAndRefuses)
{
    static constexpr LineCase cases[] = {
        { "rmdir", "", "rmdir: missing operand\n", 2 },
        { "rmdir docs", "", "rmdir: failed to remove 'docs': Directory not empty\n", 1 },
        { "rmdir --ignore-fail-on-non-empty docs", "" },
        { "rmdir a.txt", "", "rmdir: failed to remove 'a.txt': Not a directory\n", 1 },
        { "rmdir link", "", "rmdir: failed to remove 'link': Not a directory\n", 1 },
        { "rmdir missing", "", "rmdir: failed to remove 'missing': No such file or directory\n", 1 },
        { "mkdir -p q/r; rmdir -pv q/r; ls -d q", "removing directory, 'q/r'\nremoving directory, 'q'\n",
            "ls: cannot access 'q': No such file or directory\n", 1 },
        { "rmdir -v docs/api; ls docs", "removing directory, 'docs/api'\nreadme\n" },
        { "rmdir -i docs", "", "rmdir: invalid option -- 'i'\nUsage: rmdir [OPTION]... [FILE]...\n", 2 },
    };
    expect_lines(file_tree(), cases);
}

TEST(Ownership, Parent)
{
    EXPECT_EQ(parent("/"), "/");
    EXPECT_EQ(parent("/a"), "/");
    EXPECT_EQ(parent("/a/b//"), "/a");
    EXPECT_EQ(parent("/a//b"), "/a/");
    EXPECT_EQ(parent("a"), "/");
}

} // namespace
} // namespace hv::commands::files
