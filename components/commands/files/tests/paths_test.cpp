/*
 * Runs install, readlink and realpath as shell lines against a small home tree and compares
 * output, error text and status. A line often chains stat, cat or test after the command, so that
 * the resulting mode, times, owner or content becomes part of the output. The expected texts hold
 * only if each row starts from the same tree, so rows must not rely on files made by earlier ones.
 * Cases that need other owners, link chains or root prepare the computer first and then pass it to
 * the same table check.
 */
#include <gtest/gtest.h>

#include <string>

#include "files_fixture.hpp"
#include "hv/commands/files/paths.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Install, CopiesWithMode)
{
    // The default mode is 0755 whatever the source has. A symbolic mode works on 0644 instead, so
    // u+x gives 744, and of two -m options the last one counts. With -p the times and owner follow
    // the source but the mode does not: b keeps the modification time 60 seconds after the access
    // time, yet has mode 755. In -pm 600 the m takes the next word as its value.
    static constexpr LineCase cases[] = {
        { "install a.txt b; stat -c %a b; cat b", "755\nhello" },
        { "install -m 640 a.txt docs/; stat -c %a docs/a.txt", "640\n" },
        { "install --mode=0600 a.txt B.sh docs; stat -c %a docs/a.txt docs/B.sh", "600\n600\n" },
        { "install -m u+x a.txt b; stat -c %a b", "744\n" },
        { "install -m 1 -m 700 a.txt b; stat -c %a b", "700\n" },
        { "install -D a.txt x/y/z; stat -c %a x x/y x/y/z", "755\n755\n755\n" },
        { "install -v a.txt b", "'a.txt' -> '/home/ana/p/b'\n" },
        { "install -v -t docs a.txt link/../B.sh", "'a.txt' -> '/home/ana/p/docs/a.txt'\n"
                                                  "'link/../B.sh' -> '/home/ana/p/docs/B.sh'\n" },
        { "install -T a.txt docs", "", "install: is a directory: /home/ana/p/docs\n", 1 },
        { "install -p a.txt b; stat -c '%a %X %Y %U' b", "755 1789635600 1789635660 ana\n" },
        { "install -pm 600 a.txt b; stat -c '%a %Y' b", "600 1789635660\n" },
        { "echo old > b; chmod 600 b; install a.txt b; stat -c %a b; cat b", "755\nhello" },
    };
    expect_lines(file_tree(), cases);
}

TEST(Install, Directories)
{
    // With -d an existing directory has its mode reset, so q goes from 700 to 755. Missing parents
    // are created too, but -v announces just the operand as typed. The -t value is ignored here,
    // which is why x does not appear. When a later operand fails, the lines already announced move
    // to standard error, ahead of the failure.
    static constexpr LineCase cases[] = {
        { "install -d", "" },
        { "mkdir -m 700 q; install -d q; stat -c %a q", "755\n" },
        { "install -dv p/q; stat -c %a p p/q", "creating directory 'p/q'\n755\n755\n" },
        { "install -d -m 750 -D -p -t x q r; stat -c %a q r; test -e x || echo no x", "750\n750\nno x\n" },
        { "install -d a.txt", "", "install: permission denied: /home/ana/p/a.txt\n", 1 },
        { "install -dv q a.txt/r", "", "creating directory 'q'\ninstall: permission denied: /home/ana/p/a.txt\n", 1 },
    };
    expect_lines(file_tree(), cases);
}

TEST(Install, Refusals)
{
    // Wrong usage ends with status 2 and a file problem with 1. A row that goes on after the
    // failure shows the status of its last command instead. A directory or a dangling link as
    // source is reported like a missing file. In the last row the copy made before the missing
    // operand stays, as cat shows.
    static constexpr LineCase cases[] = {
        { "install", "", "install: missing file operand\n", 2 },
        { "install a.txt", "", "install: missing destination file operand after 'a.txt'\n", 2 },
        { "install -x a.txt b", "", "install: invalid option -- 'x'\nUsage: install [OPTION]... [FILE]...\n", 2 },
        { "install -m 9 a.txt b; test -e b || echo none", "none\n", "install: invalid mode '9'\n" },
        { "install missing b", "", "install: cannot stat 'missing': No such file or directory\n", 1 },
        { "install docs b", "", "install: cannot stat 'docs': No such file or directory\n", 1 },
        { "install dangling b", "", "install: cannot stat 'dangling': No such file or directory\n", 1 },
        { "install a.txt B.sh c", "", "install: target 'c': Not a directory\n", 1 },
        { "install a.txt x/y/z", "", "install: not found: x\n", 1 },
        { "install -v a.txt missing docs || cat docs/a.txt",
            "hello",
            "'a.txt' -> '/home/ana/p/docs/a.txt'\n"
            "install: cannot stat 'missing': No such file or directory\n" },
    };
    expect_lines(file_tree(), cases);
}

// A file the user may read and write but does not own keeps its mode and owner;
// a source the user may not read is refused before anything is written.
TEST(Install, OthersFilesKeepModeAndOwner)
{
    // The two modes matter: 0666 lets ana write bob's shared file without owning it, while 0600
    // keeps her from reading secret once it belongs to bob.
    Computer computer = file_tree();
    put_file(computer, "/home/ana/p/shared", "theirs", 0666);
    put_file(computer, "/home/ana/p/secret", "s", 0600);
    (void)computer.vfs.chown_as("/home/ana/p/shared", "bob", "bob", "root", 0, true);
    (void)computer.vfs.chown_as("/home/ana/p/secret", "bob", "bob", "root", 0, true);
    static constexpr LineCase cases[] = {
        { "install -p a.txt shared; stat -c '%a %U' shared", "666 bob\n",
            "install: permission denied: /home/ana/p/shared\n" },
        { "install -m 777 a.txt shared; stat -c '%a %U' shared", "666 bob\n",
            "install: permission denied: /home/ana/p/shared\n" },
        { "install secret b; test -e b || echo none", "none\n",
            "install: cannot stat 'secret': No such file or directory\n" },
    };
    expect_lines(computer, cases);

    computer.user = "root";
    // Only root can hand a file to someone else, so -p now carries bob over to c. The mode is
    // still the default 755, not the 666 of the source.
    static constexpr LineCase as_root[] = {
        { "install -p shared c; stat -c '%a %U:%G' c", "755 bob:bob\n" },
        { "install shared c; stat -c '%a %U' c", "755 root\n" },
    };
    expect_lines(computer, as_root);
}

TEST(Readlink, PlainAndCanonical)
{
    Computer computer = file_tree();
    // The link l holds a relative target, which must be resolved from the directory where l really
    // lies. Reached as abs/l it still means /h/../h2/f, hence /h2/f; starting from /home/ana/p
    // would give a path that does not exist.
    auto& vfs = computer.vfs;
    (void)vfs.mkdir_all("/h", "ana", 0);
    (void)vfs.mkdir_all("/h2", "ana", 0);
    put_file(computer, "/h2/f", "f");
    (void)vfs.symlink_as("../h2/f", "/h/l", "ana", 0);
    (void)vfs.symlink_as("/h", "/home/ana/p/abs", "ana", 0);
    (void)vfs.symlink_as("loop2", "/home/ana/p/loop1", "ana", 0);
    (void)vfs.symlink_as("loop1", "/home/ana/p/loop2", "ana", 0);
    // Plain readlink fails silently on anything that is not a link, and one bad operand withholds
    // the output of the good ones before it. The canonical forms do explain their failures, and
    // the -m form accepts parts that do not exist.
    static constexpr LineCase cases[] = {
        { "readlink link dangling", "docs\nnowhere\n" },
        { "readlink a.txt", "", "", 1 },
        { "readlink link a.txt missing", "", "", 1 },
        { "readlink -s --quiet --silent missing", "", "", 1 },
        { "realpath .", "/home/ana/p\n" },
        { "realpath link a.txt ../p//docs/", "/home/ana/p/docs\n/home/ana/p/a.txt\n/home/ana/p/docs\n" },
        { "realpath missing", "", "realpath: missing: No such file or directory\n", 1 },
        { "realpath -m missing/x", "/home/ana/p/missing/x\n" },
        { "readlink -e dangling", "", "readlink: dangling: No such file or directory\n", 1 },
        { "readlink --canonicalize-missing dangling", "/home/ana/p/nowhere\n" },
        { "readlink -f /h/l", "/h2/f\n" },
        { "readlink -f abs/l", "/h2/f\n" },
        { "readlink -f link/..", "/home/ana/p\n" },
        { "readlink -f link/api", "/home/ana/p/docs/api\n" },
        { "realpath loop1", "", "realpath: Too many levels of symbolic links\n", 1 },
        { "readlink", "", "readlink: missing operand\n", 2 },
        { "realpath", "", "realpath: missing operand\n", 2 },
        { "realpath -x a", "", "realpath: invalid option -- 'x'\nUsage: realpath [OPTION]... FILE...\n", 2 },
    };
    expect_lines(computer, cases);
}

TEST(Readlink, ChainLimit)
{
    // c1 -> c2 -> ... -> c40 -> a.txt needs 40 links; c0 in front makes 41.
    Computer computer = file_tree();
    // A link stores its target as text, so each one can be created before the next exists.
    for (int i = 0; i <= 40; ++i) {
        std::string target = i == 40 ? "a.txt" : "c" + std::to_string(i + 1);
        (void)computer.vfs.symlink_as(target, "/home/ana/p/c" + std::to_string(i), "ana", 0);
    }
    // The two rows sit on either side of the limit: 40 links are followed and the 41st is refused,
    // so counting one too many or too few breaks one of them.
    static constexpr LineCase cases[] = {
        { "readlink -f c1", "/home/ana/p/a.txt\n" },
        { "readlink -f c0", "", "readlink: Too many levels of symbolic links\n", 1 },
    };
    expect_lines(computer, cases);
}

} // namespace
} // namespace hv::commands::files
