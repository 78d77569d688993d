#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/times.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Touch, TimesAndCreation)
{
    static constexpr LineCase cases[] = {
        { "touch new; stat -c '%a %X %Y %n' new", "644 1789635605 1789635605 new\n" },
        { "touch -c missing; ls missing", "", "ls: cannot access 'missing': No such file or directory\n", 1 },
        { "touch -a a.txt; stat -c '%X %Y %Z' a.txt", "1789635605 1789635660 1789635605\n" },
        { "touch -m a.txt; stat -c '%X %Y %Z' a.txt", "1789635600 1789635605 1789635605\n" },
        { "touch -d '2026-10-01 12:30' f; stat -c '%X %Y' f", "1790857800 1790857800\n" },
        { "touch -d 2026-10-01T12:30:15Z f; stat -c '%Y' f", "1790857815\n" },
        { "touch -d '2026-09-17 09:00' f; stat -c '%Y' f", "1789635600\n" },
        { "touch -t 10011230 f; stat -c '%Y' f", "1790857800\n" },
        { "touch -t 2701011230.45 f; stat -c '%y' f", "2027-01-01 12:30:45.000000000 +0000\n" },
        { "touch -t 10011230 -d 2026-11-01T09:00 f; stat -c '%y' f", "2026-11-01 09:00:00.000000000 +0000\n" },
        { "touch -r B.sh f; stat -c '%X %Y' f", "1789635600 1789635720\n" },
        { "touch -m -r B.sh a.txt; stat -c '%X %Y' a.txt", "1789635600 1789635720\n" },
        { "touch -h link; stat -c '%Z' link docs", "1789635605\n1789635600\n" },
    };
    expect_lines(file_tree(), cases, seconds(5));
}

TEST(Touch, Refusals)
{
    static constexpr LineCase cases[] = {
        { "touch", "", "touch: missing operand\n", 2 },
        { "touch -r missing f", "", "touch: cannot stat 'missing': No such file or directory\n", 1 },
        { "touch -d 2026-09-17 f", "",
            "touch: timestamps before the simulated epoch (2026-09-17 09:00:00 UTC) cannot be represented\n", 2 },
        { "touch -d @x f", "", "touch: unsupported -d date `@x`; use @SECONDS or YYYY-MM-DD[ HH:MM[:SS]]\n", 2 },
        { "touch -d 2026-10 f", "", "touch: unsupported -d date `2026-10`; use @SECONDS or YYYY-MM-DD[ HH:MM[:SS]]\n",
            2 },
        { "touch -d 2026-13-01 f", "", "touch: timestamp is not a valid date\n", 2 },
        { "touch -t 1001123 f", "", "touch: unsupported -t stamp `1001123`\n", 2 },
        { "touch /etc/f", "", "touch: not found: etc\n", 1 },
        { "touch /f", "", "touch: permission denied: /\n", 1 },
    };
    expect_lines(file_tree(), cases, seconds(5));
}

TEST(Truncate, SizesAndRefusals)
{
    Computer computer = file_tree();
    put_file(computer, "/home/ana/p/f", std::string(100, 'f'));
    static constexpr LineCase cases[] = {
        { "truncate -s 10 n; stat -c %s n", "10\n" },
        { "truncate -c -s 10 n; ls n", "", "ls: cannot access 'n': No such file or directory\n", 1 },
        { "truncate -s +5K f; stat -c %s f", "5220\n" },
        { "truncate -s -200 f; stat -c %s f", "0\n" },
        { "truncate -s '<50' f; stat -c %s f", "50\n" },
        { "truncate -s '>50' f; stat -c %s f", "100\n" },
        { "truncate -s /64 f; stat -c %s f", "64\n" },
        { "truncate -s %64 f; stat -c %s f", "128\n" },
        { "truncate --size=1k f; stat -c %s f", "1024\n" },
        { "truncate -r a.txt -s +1 f; stat -c %s f", "6\n" },
        { "truncate -r B.sh f; stat -c %s f", "1536\n" },
        { "truncate -s %0 f", "", "truncate: invalid number '%0'\n", 2 },
        { "truncate -s 1KB f", "", "truncate: invalid number '1KB'\n", 2 },
        { "truncate -s 99999999999999999999 f", "", "truncate: invalid number '99999999999999999999'\n", 2 },
        { "truncate f", "", "truncate: you must specify either -s or -r\n", 2 },
        { "truncate -s 1", "", "truncate: missing file operand\n", 2 },
        { "truncate -r missing f", "", "truncate: cannot stat 'missing': No such file or directory\n", 1 },
        { "truncate -s 1G f", "",
            "truncate: cannot resize 'f' to 1073741824 bytes: File too large (this world holds files of at most "
            "268435456 bytes)\n",
            1 },
        { "truncate -s 0 docs", "", "truncate: is a directory: /home/ana/p/docs\n", 1 },
    };
    expect_lines(computer, cases, seconds(5));
}

TEST(Times, StampOf)
{
    EXPECT_EQ(stamp_of(0), "2026-09-17 09:00:00.000000000 +0000");
    EXPECT_EQ(stamp_of(1'000'000), "2026-09-17 09:00:01.000000000 +0000");
    EXPECT_EQ(stamp_of(86'400'000'000), "2026-09-18 09:00:00.000000000 +0000");
}

} // namespace
} // namespace hv::commands::files
