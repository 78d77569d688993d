#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/ls.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

constexpr std::string_view usage = "Usage: ls [OPTION]... [FILE]...\n";

TEST(Ls, ShortLayoutsAndSortOrders)
{
    static constexpr LineCase cases[] = {
        { "ls", "B.sh\na.txt\ndangling\ndocs\nlink\n" },
        { "ls -a", ".\n..\n.hidden\nB.sh\na.txt\ndangling\ndocs\nlink\n" },
        { "ls -A", ".hidden\nB.sh\na.txt\ndangling\ndocs\nlink\n" },
        { "ls -F", "B.sh*\na.txt\ndangling@\ndocs/\nlink@\n" },
        { "ls -p", "B.sh\na.txt\ndangling\ndocs/\nlink\n" },
        { "ls -Fp", "B.sh*\na.txt\ndangling@\ndocs/\nlink@\n" },
        { "ls -t", "docs\nB.sh\na.txt\ndangling\nlink\n" },
        { "ls -tr", "link\ndangling\na.txt\nB.sh\ndocs\n" },
        { "ls -at", ".\n..\ndocs\nB.sh\na.txt\n.hidden\ndangling\nlink\n" },
        { "ls -S", "docs\nB.sh\ndangling\na.txt\nlink\n" },
        { "ls -St", "docs\nB.sh\na.txt\ndangling\nlink\n" },
        { "ls -r -1", "link\ndocs\ndangling\na.txt\nB.sh\n" },
        { "ls -i a.txt", "9 a.txt\n" },
        { "ls -d docs", "docs\n" },
        { "ls -dF docs", "docs/\n" },
        { "ls -d", ".\n" },
        { "ls docs", "api\nreadme\n" },
        { "ls link", "api\nreadme\n" },
        { "ls dangling", "dangling\n" },
        { "ls a.txt docs", "a.txt\n\ndocs:\napi\nreadme\n" },
        { "ls docs docs/api", "docs:\napi\nreadme\n\ndocs/api:\n" },
        { "ls docs/api", "" },
        { "ls -R docs/", "docs/:\napi\nreadme\n\ndocs/api:\n" },
        { "ls -R", ".:\nB.sh\na.txt\ndangling\ndocs\nlink\n\n./docs:\napi\nreadme\n\n./docs/api:\n" },
        { "ls -R /home/ana/p/docs", "/home/ana/p/docs:\napi\nreadme\n\n/home/ana/p/docs/api:\n" },
        { "ls --color=auto docs", "api\nreadme\n" },
    };
    expect_lines(file_tree(), cases);
}

TEST(Ls, LongLayout)
{
    static constexpr LineCase cases[] = {
        { "ls -l", "total 20\n"
                   "-rwxr-xr-x 1 ana ana 1536 Sep 17 09:02 B.sh\n"
                   "-rw-r--r-- 1 ana ana    5 Sep 17 09:01 a.txt\n"
                   "lrwxrwxrwx 1 ana ana    7 Sep 17 09:00 dangling -> nowhere\n"
                   "drwxr-xr-x 3 ana ana 4096 Sep 17 09:03 docs\n"
                   "lrwxrwxrwx 1 ana ana    4 Sep 17 09:00 link -> docs\n" },
        { "ls -lhF", "total 20\n"
                     "-rwxr-xr-x 1 ana ana 1.5K Sep 17 09:02 B.sh*\n"
                     "-rw-r--r-- 1 ana ana    5 Sep 17 09:01 a.txt\n"
                     "lrwxrwxrwx 1 ana ana    7 Sep 17 09:00 dangling@ -> nowhere\n"
                     "drwxr-xr-x 3 ana ana 4.0K Sep 17 09:03 docs/\n"
                     "lrwxrwxrwx 1 ana ana    4 Sep 17 09:00 link@ -> docs\n" },
        { "ls -ln docs", "total 12\n"
                         "drwxr-xr-x 2 1000 1000 4096 Sep 17 09:00 api\n"
                         "-rw-r--r-- 1 1000 1000 4097 Sep 17 09:00 readme\n" },
        { "ls -li a.txt", "9 -rw-r--r-- 1 ana ana 5 Sep 17 09:01 a.txt\n" },
        { "ls -ld link", "lrwxrwxrwx 1 ana ana 4 Sep 17 09:00 link -> docs\n" },
        { "ls -l docs/api", "total 0\n" },
    };
    expect_lines(file_tree(), cases);
}

TEST(Ls, JsonLayout)
{
    static constexpr LineCase cases[] = {
        { "ls --json a.txt link",
            "[{\"name\":\"a.txt\",\"path\":\"/home/ana/p/a.txt\",\"kind\":\"file\",\"size\":5,\"mode\":\"0644\","
            "\"owner\":\"ana\",\"group\":\"ana\",\"links\":1,\"inode\":9,\"atime\":\"2026-09-17 09:00:00\","
            "\"mtime\":\"2026-09-17 09:01:00\",\"ctime\":\"2026-09-17 09:00:00\"}]\n"
            "\n"
            "[{\"name\":\"api\",\"path\":\"/home/ana/p/link/api\",\"kind\":\"directory\",\"size\":4096,"
            "\"mode\":\"0755\",\"owner\":\"ana\",\"group\":\"ana\",\"links\":2,\"inode\":14,"
            "\"atime\":\"2026-09-17 09:00:00\",\"mtime\":\"2026-09-17 09:00:00\",\"ctime\":\"2026-09-17 09:00:00\"},"
            "{\"name\":\"readme\",\"path\":\"/home/ana/p/link/readme\",\"kind\":\"file\",\"size\":4097,"
            "\"mode\":\"0644\",\"owner\":\"ana\",\"group\":\"ana\",\"links\":1,\"inode\":13,"
            "\"atime\":\"2026-09-17 09:00:00\",\"mtime\":\"2026-09-17 09:00:00\",\"ctime\":\"2026-09-17 09:00:00\"}]\n" },
        { "ls --json -d dangling",
            "[{\"name\":\"dangling\",\"path\":\"/home/ana/p/dangling\",\"kind\":\"symlink\",\"size\":7,"
            "\"mode\":\"0777\",\"owner\":\"ana\",\"group\":\"ana\",\"links\":1,\"inode\":16,"
            "\"atime\":\"2026-09-17 09:00:00\",\"mtime\":\"2026-09-17 09:00:00\",\"ctime\":\"2026-09-17 09:00:00\","
            "\"target\":\"nowhere\"}]\n" },
        { "ls --json docs/api", "[]\n" },
    };
    expect_lines(file_tree(), cases);
}

TEST(Ls, Refusals)
{
    Computer computer = file_tree();
    (void)computer.vfs.mkdir_all("/home/ana/p/secret", "root", 0);
    (void)computer.vfs.chmod_as("/home/ana/p/secret", 0700, "root");
    const LineCase cases[] = {
        { "ls a.txt missing", "", "ls: cannot access 'missing': No such file or directory\n", 1 },
        { "ls missing a.txt", "", "ls: cannot access 'missing': No such file or directory\n", 1 },
        { "ls a.txt secret", "", "ls: permission denied: /home/ana/p/secret\n", 1 },
        { "ls -R .", "", "ls: permission denied: /home/ana/p/secret\n", 1 },
        { "ls --color", "", std::string_view("ls: option requires an argument -- 'color'\nUsage: ls [OPTION]... [FILE]...\n"), 2 },
        { "ls --color dir", "", "ls: unsupported --color mode `dir`\n", 2 },
        { "ls --json=x", "", "ls: option '--json' doesn't allow an argument\nUsage: ls [OPTION]... [FILE]...\n", 2 },
        { "ls -q", "", "ls: invalid option -- 'q'\nUsage: ls [OPTION]... [FILE]...\n", 2 },
        { "ls --colour", "", "ls: unrecognized option '--colour'\nUsage: ls [OPTION]... [FILE]...\n", 2 },
    };
    (void)usage;
    expect_lines(computer, cases);
}

TEST(Ls, JsonStringEscapes)
{
    EXPECT_EQ(json_string("a\"b\\c\td\ne\rf/\x7f\xc3\xa9"), "\"a\\\"b\\\\c\\td\\ne\\u000df/\x7f\xc3\xa9\"");
}

TEST(Ls, EmptyDirectoryAndTabNames)
{
    Computer computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/e", "ana", 0);
    computer.cwd = "/home/ana/e";
    static constexpr LineCase empty[] = { { "ls", "" }, { "ls -l", "total 0\n" }, { "ls --json", "[]\n" } };
    expect_lines(computer, empty);
    put_file(computer, "/home/ana/e/t\tb", "");
    Outcome got = run_line(computer, "ls --json");
    EXPECT_TRUE(got.out.starts_with("[{\"name\":\"t\\tb\",\"path\":\"/home/ana/e/t\\tb\""));
}

} // namespace
} // namespace hv::commands::files
