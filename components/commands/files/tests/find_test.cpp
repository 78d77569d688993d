#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/find.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

using namespace std::literals;

TEST(Find, WalkTestsAndOrders)
{
    static constexpr LineCase cases[] = {
        { "find", ".\n./.hidden\n./B.sh\n./a.txt\n./dangling\n./docs\n./docs/api\n./docs/readme\n./link\n" },
        { "find docs/", "docs\ndocs/api\ndocs/readme\n" },
        { "find // -maxdepth 0", "/\n" },
        { "find / -maxdepth 1 -name 'h*'", "/home\n" },
        { "find -maxdepth 0", ".\n" },
        { "find docs -mindepth 1", "docs/api\ndocs/readme\n" },
        { "find docs -depth", "docs/api\ndocs/readme\ndocs\n" },
        { "find docs -depth -name docs -prune", "docs\n" },
        { "find . -name docs -prune -o -print", ".\n./.hidden\n./B.sh\n./a.txt\n./dangling\n./link\n" },
        { "find . -name a.txt -o -name B.sh -print", "./B.sh\n" },
        { "find . ! -name '*.*' ! ! -type f", "./docs/readme\n" },
        { "find . -type l", "./dangling\n./link\n" },
        { "find . -type d", ".\n./docs\n./docs/api\n" },
        { "find . -type f -size -1k", "./.hidden\n" },
        { "find . -size 8", ".\n./docs\n./docs/api\n" },
        { "find . -size +4096c", "./docs/readme\n" },
        { "find . -empty", "./.hidden\n./docs/api\n" },
        { "find . -perm 755 -type f", "./B.sh\n" },
        { "find . -perm -a+x -type f", "./B.sh\n" },
        { "find . -perm /o+w", "./dangling\n./link\n" },
        { "find . -perm u=rw,go=r", "./a.txt\n./docs/readme\n" },
        { "find . -perm 000644", "./a.txt\n./docs/readme\n" },
        { "find . -newer a.txt", "./B.sh\n./docs\n" },
        { "find . -newermt 2026-09-17T09:00:00", "./B.sh\n./a.txt\n./docs\n" },
        { "find . -newermt '2026-09-17 09:01:30'", "./B.sh\n./docs\n" },
        { "find . -newermt @1789635660", "./B.sh\n./docs\n" },
        { "find . -mmin -2", "./B.sh\n./docs\n" },
        { "find . -mmin +2", ".\n./.hidden\n./dangling\n./docs/api\n./docs/readme\n./link\n" },
        { "find . -mtime 0 -name a.txt", "./a.txt\n" },
        { "find . -mtime -0", "" },
        { "find . -user ana -name a.txt", "./a.txt\n" },
        { "find . -group nobody", "" },
        { "find . -nouser -o -nogroup", "" },
        { "find . -regex '.*\\.txt'", "./a.txt\n" },
        { "find . -iregex '.*b\\.SH'", "./B.sh\n" },
        { "find . -iname A.TXT", "./a.txt\n" },
        { "find . -path './docs/*'", "./docs/api\n./docs/readme\n" },
        { "find . -ipath './DOCS'", "./docs\n" },
        { "find . -name -x", "" },
        { "find . -P -prune", ".\n" },
        { "find . -quit", "" },
        { "find . -print -quit", ".\n" },
        { "find missing docs", "docs\ndocs/api\ndocs/readme\n", "find: 'missing': No such file or directory\n", 1 },
    };
    expect_lines(file_tree(), cases, seconds(180));
}

TEST(Find, OutputActions)
{
    static constexpr LineCase cases[] = {
        { "find docs -printf '%p|%f|%h|%s|%m|%M|%u|%g|%y|%i|%d|%P|%n\\n'",
            "docs|docs|.|4096|755|drwxr-xr-x|ana|ana|d|12|0||3\n"
            "docs/api|api|docs|4096|755|drwxr-xr-x|ana|ana|d|14|1|api|2\n"
            "docs/readme|readme|docs|4097|644|-rw-r--r--|ana|ana|f|13|1|readme|1\n" },
        { "find link a.txt -printf '%l|%TY-%Tm-%Td %TH:%TM:%TS|%T@|%A@|%C@\\t%%\\0'",
            "docs|2026-09-17 09:00:00|1789635600.000000|1789635600.000000|1789635600.000000\t%\0"
            "|2026-09-17 09:01:00|1789635660.000000|1789635600.000000|1789635600.000000\t%\0"sv },
        { "find /home/ana/p/docs -maxdepth 0 -printf '%h %P.\\n'", "/home/ana/p .\n" },
        { "find a.txt -ls", "        9      1 -rw-r--r--   1 ana      ana             5 Sep 17 09:01 a.txt\n" },
        { "find link docs -maxdepth 0 -ls",
            "       15      1 lrwxrwxrwx   1 ana      ana             4 Sep 17 09:00 link -> docs\n"
            "       12      4 drwxr-xr-x   3 ana      ana          4096 Sep 17 09:03 docs\n" },
        { "find docs -print0", "docs\0docs/api\0docs/readme\0"sv },
        { "find docs -delete; ls", "B.sh\na.txt\ndangling\nlink\n" },
        { "find . -delete", "", "find: refusing to delete '.'\n", 1 },
        { "find . -delete; ls -A", "", "find: refusing to delete '.'\n", 0 },
        { "find . -name docs -delete", "", "find: cannot delete './docs': Directory not empty\n", 1 },
    };
    expect_lines(file_tree(), cases, seconds(180));
}

TEST(Find, ExecAndExecdir)
{
    Computer computer = file_tree();
    put_file(computer, "/home/ana/p/docs/it's", "");
    static constexpr LineCase cases[] = {
        { "find . -name '*.txt' -exec echo {} ';'", "./a.txt\n" },
        { "find docs -name 'i*' -exec echo {} ';'", "docs/it's\n" },
        { "find docs -name 'i*' -exec echo '$(x)' {} '|' x ';'", "$(x) docs/it's | x\n" },
        { "find docs -maxdepth 1 -exec echo x{}y ';'", "xdocsy\nxdocs/apiy\nxdocs/it'sy\nxdocs/readmey\n" },
        { "find docs -print -exec echo {} +",
            "docs\ndocs/api\ndocs/it's\ndocs/readme\ndocs docs/api docs/it's docs/readme\n" },
        { "find docs/api -execdir pwd ';'", "/home/ana/p/docs\n" },
        { "find . -maxdepth 0 -execdir pwd ';'", "/home/ana\n" },
        { "find docs -execdir echo {} +", "./docs\n./api ./it's ./readme\n" },
        { "find docs -exec echo {} x + ';'", "docs x +\ndocs/api x +\ndocs/it's x +\ndocs/readme x +\n" },
        { "find a.txt -exec false ';' -print", "" },
        { "find a.txt -exec false {} +", "", "", 1 },
        { "find a.txt -exec ls missing ';'", "ls: cannot access 'missing': No such file or directory\n" },
        { "find . -print -quit -exec echo {} +", ".\n.\n" },
        { "find docs/api -exec echo {} + -quit", "docs/api\n" },
    };
    expect_lines(computer, cases);
}

TEST(Find, ExecNestingIsBounded)
{
    Computer computer = file_tree();
    command::testing::FakeHost host;
    command::Budgets budgets;
    const std::vector<std::string> words = { "find", ".", "-exec", "true", ";" };
    auto find_at = [&](std::uint32_t depth) {
        return find_command(
            command::Invocation { computer, "find", words, "", 0, host, depth, budgets, shell::nested_runner() });
    };
    auto refused = find_at(32);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "find: `-exec': execution nesting exceeds 32");
    EXPECT_EQ(refused.error().code, 2);
    EXPECT_TRUE(find_at(31));
}

TEST(Find, Refusals)
{
    static constexpr LineCase cases[] = {
        { "find . '('", "", "find: missing expression\n", 2 },
        { "find . '(' ')'", "", "find: empty `( )' group\n", 2 },
        { "find . '(' -name a", "", "find: expected `)'\n", 2 },
        { "find . -print ')'", "", "find: unmatched `)'\n", 2 },
        { "find . -name x -a", "", "find: missing operand after `-a'\n", 2 },
        { "find . -name x -o ')'", "", "find: missing operand after `-o'\n", 2 },
        { "find . -not", "", "find: missing operand after `-not'\n", 2 },
        { "find . -a", "", "find: unknown predicate `-a`\n", 2 },
        { "find . -true", "", "find: unknown predicate `-true`\n", 2 },
        { "find . , -print", "", "find: unknown predicate `,`\n", 2 },
        { "find . -name", "", "find: missing argument to `-name'\n", 2 },
        { "find . -maxdepth x", "", "find: `-maxdepth' expects a number, got `x'\n", 2 },
        { "find . -maxdepth -1", "", "find: `-maxdepth' expects a number, got `-1'\n", 2 },
        { "find . -mtime +x", "", "find: `-mtime' expects a number, got `+x'\n", 2 },
        { "find . -size +xk", "", "find: `-size' expects a number, got `+x'\n", 2 },
        { "find . -size 3q", "", "find: unknown `-size' unit in `3q' (use c, w, b, k, M or G)\n", 2 },
        { "find -L .", "", "find: unsupported option `-L`: only `-P' (never follow symbolic links) is implemented\n", 2 },
        { "find . -follow", "",
            "find: unsupported option `-follow`: only `-P' (never follow symbolic links) is implemented\n", 2 },
        { "find . -xtype f", "", "find: unknown predicate `-xtype` (this world never follows symbolic links)\n", 2 },
        { "find . -okdir", "", "find: unknown predicate `-okdir` (this world has no interactive terminal)\n", 2 },
        { "find . -type p", "", "find: `-type p': this world models no block, character, FIFO or socket nodes\n", 2 },
        { "find . -type f,d", "", "find: unknown `-type' letter `f,d'\n", 2 },
        { "find . -perm +644", "", "find: `-perm +MODE' was withdrawn by GNU find; write `-perm /MODE'\n", 2 },
        { "find . -perm /", "", "find: `-perm' expects a mode\n", 2 },
        { "find . -perm 8", "", "find: invalid octal mode `8'\n", 2 },
        { "find . -perm 17777", "", "find: invalid octal mode `17777'\n", 2 },
        { "find . -perm u+r,", "", "find: invalid mode `u+r,'\n", 2 },
        { "find . -perm z+r", "", "find: invalid `who' character `z' in mode `z+r'\n", 2 },
        { "find . -perm u+X", "",
            "find: `-perm' symbolic `X' depends on the file being tested and is not implemented; write `x' or an octal "
            "mode\n",
            2 },
        { "find . -perm u+q", "", "find: invalid permission character `q' in mode `u+q'\n", 2 },
        { "find . -newer missing", "", "find: 'missing': No such file or directory\n", 1 },
        { "find . -newermt @", "", "find: `-newermt @' is not a number\n", 2 },
        { "find . -newermt yesterday", "",
            "find: `-newermt yesterday': expected YYYY-MM-DD[ |T]HH:MM[:SS] or @SECONDS; relative times need a host "
            "clock this world does not have\n",
            2 },
        { "find . -newermt 2026-09-17T24:00", "",
            "find: `-newermt 2026-09-17T24:00': expected YYYY-MM-DD[ |T]HH:MM[:SS] or @SECONDS; relative times need "
            "a host clock this world does not have\n",
            2 },
        { "find . -printf '\\q'", "", "find: unknown `-printf' escape `\\q'\n", 2 },
        { "find . -printf 'a\\'", "", "find: `-printf' format ends with a lone backslash\n", 2 },
        { "find . -printf '%'", "", "find: `-printf' format ends with a lone `%'\n", 2 },
        { "find . -printf '%T'", "", "find: `-printf' `%T' needs a field letter\n", 2 },
        { "find . -printf '%Tq'", "", "find: unknown `-printf' directive `%Tq'\n", 2 },
        { "find . -printf '%10p'", "", "find: unknown `-printf' directive `%1'\n", 2 },
        { "find . -exec", "", "find: missing argument to `-exec'\n", 2 },
        { "find . -exec ';'", "", "find: `-exec' needs a command\n", 2 },
        { "find . -execdir {} +", "", "find: `-execdir' needs a command\n", 2 },
        { "find . -exec echo {} + ';'", "", "find: unknown predicate `;`\n", 2 },
    };
    expect_lines(file_tree(), cases);

    Computer computer = file_tree();
    Outcome regex = run_line(computer, "find . -regex '('");
    EXPECT_EQ(regex.code, 2);
    EXPECT_TRUE(regex.err.starts_with("find: `-regex': ")) << regex.err;
    std::string deep = "find .";
    for (int i = 0; i < 300; ++i)
        deep += " !";
    deep += " -print";
    Outcome nested = run_line(computer, deep);
    EXPECT_EQ(nested, (Outcome { "", "find: expression nesting exceeds 256\n", 2 }));
}

TEST(Find, NameRosters)
{
    Computer computer = file_tree();
    (void)computer.vfs.write_inner("/home/ana/p/bobs", bytes_of(""), "bob", 0);
    (void)computer.vfs.mkdir_all("/etc", "root", 0);
    EXPECT_EQ(run_line(computer, "find . -nouser"), (Outcome { "./bobs\n", "", 0 }));
    (void)computer.vfs.write_inner("/etc/passwd", bytes_of("bob:x:1001:1001::/home/bob:/bin/sh\r\n"), "root", 0);
    (void)computer.vfs.write_inner("/etc/group", bytes_of("staff:x:50:\n"), "root", 0);
    EXPECT_EQ(run_line(computer, "find . -nouser"), (Outcome { "", "", 0 }));
    EXPECT_EQ(run_line(computer, "find . -nogroup"), (Outcome { "./bobs\n", "", 0 }));
}

TEST(Find, UnreadableDirectory)
{
    Computer computer = file_tree();
    (void)computer.vfs.mkdir_all("/home/ana/p/secret", "root", 0);
    (void)computer.vfs.chmod_as("/home/ana/p/secret", 0700, "root");
    EXPECT_EQ(run_line(computer, "find secret"),
        (Outcome { "secret\n", "find: 'secret': Permission denied\n", 1 }));
}

} // namespace
} // namespace hv::commands::files
