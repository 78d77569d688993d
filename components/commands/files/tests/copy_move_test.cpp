#include <gtest/gtest.h>

#include "files_fixture.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(CopyMove, Refusals)
{
    static constexpr LineCase cases[] = {
        { "cp", "", "cp: missing file operand\n", 2 },
        { "cp a.txt", "", "cp: missing destination file operand after 'a.txt'\n", 2 },
        { "cp a.txt docs/readme B.sh", "", "cp: target 'B.sh': Not a directory\n", 1 },
        { "cp -t x a.txt", "", "cp: target 'x': Not a directory\n", 1 },
        { "cp -t docs", "", "cp: missing file operand\n", 2 },
        { "cp -T a.txt B.sh docs", "", "cp: extra operand 'B.sh'\n", 2 },
        { "cp missing x", "", "cp: cannot stat 'missing': No such file or directory\n", 1 },
        { "cp docs x", "", "cp: -r not specified; omitting directory 'docs'\n", 1 },
        { "cp -r docs docs/api", "", "cp: cannot copy a directory, 'docs', into itself, '/home/ana/p/docs/api/docs'\n",
            1 },
        { "cp -r docs link/api", "",
            "cp: cannot copy a directory, 'docs', into itself, '/home/ana/p/link/api/docs'\n", 1 },
        { "cp -r / x", "", "cp: cannot copy a directory, '/', into itself, '/home/ana/p/x'\n", 1 },
        { "cp -r docs a.txt", "", "cp: cannot overwrite non-directory '/home/ana/p/a.txt' with directory 'docs'\n", 1 },
        { "cp -r link x", "", "cp: is a directory: /home/ana/p/link\n", 1 },
        { "cp -v a.txt missing docs/api", "",
            "'a.txt' -> '/home/ana/p/docs/api/a.txt'\ncp: cannot stat 'missing': No such file or directory\n", 1 },
        { "mv", "", "mv: missing file operand\n", 2 },
        { "mv a.txt", "", "mv: missing destination file operand after 'a.txt'\n", 2 },
        { "mv a.txt a.txt", "", "mv: 'a.txt' and '/home/ana/p/a.txt' are the same file\n", 1 },
        { "mv a.txt ./a.txt", "", "mv: 'a.txt' and '/home/ana/p/a.txt' are the same file\n", 1 },
        { "mv missing x", "", "mv: cannot stat 'missing': No such file or directory\n", 1 },
        { "mv -T a.txt docs", "", "mv: cannot overwrite directory '/home/ana/p/docs' with non-directory\n", 1 },
        { "mv -T docs a.txt", "", "mv: cannot overwrite non-directory '/home/ana/p/a.txt' with directory\n", 1 },
        { "mv -T docs/api docs", "", "mv: cannot move 'docs/api' to '/home/ana/p/docs': Directory not empty\n", 1 },
        { "mv docs docs/api", "", "mv: cannot move 'docs' to a subdirectory of itself, '/home/ana/p/docs/api/docs'\n",
            1 },
        { "mv docs link", "", "mv: cannot move 'docs' to a subdirectory of itself, '/home/ana/p/link/docs'\n", 1 },
        { "mv -Recurse a.txt x", "", "mv: invalid option -- 'r'\nUsage: mv [OPTION]... SOURCE... DIRECTORY\n", 2 },
        { "mv a.txt /x", "", "mv: permission denied: /\n", 1 },
    };
    expect_lines(file_tree(), cases);
}

TEST(CopyMove, CopiesAndMoves)
{
    static constexpr LineCase cases[] = {
        { "cp -v a.txt c; stat -c '%s %a' c", "'a.txt' -> '/home/ana/p/c'\n5 644\n" },
        { "cp -rv docs e; ls -R e", "'docs/api' -> '/home/ana/p/e/api'\n'docs/readme' -> '/home/ana/p/e/readme'\n"
                                    "'docs' -> '/home/ana/p/e'\ne:\napi\nreadme\n\ne/api:\n" },
        { "cp -Recurse docs x/y/e; ls x/y/e", "api\nreadme\n" },
        { "cp -nv a.txt B.sh; stat -c %s B.sh", "1536\n" },
        { "cp -i a.txt B.sh; stat -c %s B.sh", "1536\n" },
        { "cp a.txt B.sh; stat -c '%s %a' B.sh", "5 755\n" },
        { "cp -p a.txt c; stat -c '%a %Y' c", "644 1789635660\n" },
        { "cp -P link l2; stat -c %N l2", "'l2' -> 'docs'\n" },
        { "cp -a docs e; stat -c %N e/../link", "'e/../link' -> 'docs'\n" },
        { "cp link l2", "", "cp: is a directory: /home/ana/p/link\n", 1 },
        { "cp -P -f link B.sh; stat -c %N B.sh", "'B.sh' -> 'docs'\n" },
        { "cp a.txt a.txt; stat -c %s a.txt", "5\n" },
        { "mv -v a.txt B.sh docs; ls docs", "renamed 'a.txt' -> '/home/ana/p/docs/a.txt'\n"
                                            "renamed 'B.sh' -> '/home/ana/p/docs/B.sh'\nB.sh\na.txt\napi\nreadme\n" },
        { "mv -n a.txt B.sh; stat -c %s B.sh", "1536\n" },
        { "mv -i a.txt B.sh; stat -c %s B.sh", "1536\n" },
        { "mv -f -i a.txt B.sh; stat -c %s B.sh", "5\n" },
        { "mv docs/api docs/api2; ls docs", "api2\nreadme\n" },
        { "mv link l2; stat -c %N l2", "'l2' -> 'docs'\n" },
    };
    expect_lines(file_tree(), cases);
}

TEST(CopyMove, NewFileModesFollowTheMask)
{
    Computer computer = file_tree();
    computer.vfs.umask = 027;
    put_file(computer, "/home/ana/p/x", "x", 0777);
    Outcome got = run_line(computer, "cp x y; cp B.sh z; stat -c %a y z");
    EXPECT_EQ(got, (Outcome { "750\n750\n", "", 0 }));
}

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
