/*
 * Checks the text of disk, memory, network and process reports against figures that can be worked
 * out by hand. Tests set the machine's hardware, files or process table directly, run a command
 * line, then compare the whole output or a piece cut out of it. Many cases sit at the edges of the
 * arithmetic, such as a disk of size zero or more resident memory than the machine has. For `top`
 * the tick passed to the run supplies both the clock and the uptime.
 */
#include "hv/commands/system/reports.hpp"

#include <gtest/gtest.h>

#include "hv/commands/system/disks.hpp"
#include "hv/commands/system/lsof.hpp"
#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::system {
namespace {

using testing::err;
using testing::fixture_computer;
using testing::machine;
using testing::mib;
using testing::minute_ticks;
using testing::ok;
using testing::Outcome;
using testing::put_file;
using testing::run_line;

// 10:30:07, an hour and a half and seven seconds after boot.
constexpr std::uint64_t fixture_now = 90 * minute_ticks + 7'000'000;

TEST(Disks, DfOfAnEmptyOrFullDisk)
{
    // Five directories and three small files: 32 KiB on a disk of a billion bytes.
    auto computer = machine();
    // The eight entries take one 4 KiB block each, which gives the 32 in the Used column.
    computer.hardware.disk_bytes = 1'000'000'000;
    (void)computer.vfs.remove("/usr", true);
    put_file(computer, "/home/ana/a", "1");
    put_file(computer, "/home/ana/b", "2");
    put_file(computer, "/tmp/c", "3");
    computer.hardware.disk_bytes = 0;
    // A size of zero leaves nothing to divide by, so the use is shown as 0% although 32 KiB are
    // taken.
    EXPECT_EQ(run_line(computer, "df"), ok("Filesystem      1K-blocks       Used  Available Use% Mounted on\n"
                                           "/dev/vda1               0         32          0   0% /\n"));
    // One 4 KiB block of capacity against 32 KiB in use: Available stops at 0 instead of going to
    // -28, and Use% stops at 100 instead of 800.
    computer.hardware.disk_bytes = 4096;
    auto full = run_line(computer, "df").out;
    EXPECT_EQ(full.substr(full.find('\n') + 1), "/dev/vda1               4         32          0 100% /\n");
}

TEST(Disks, DuOfTheRoot)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/docs/old", "ana", 0);
    put_file(computer, "/home/ana/docs/a.txt", std::string(100, 'a'));
    put_file(computer, "/home/ana/b.txt", std::string(5000, 'b'));
    // The root of the tree: every path shown from "/".
    auto listed = run_line(computer, "du -a /");
    // Sizes count whole blocks, so 100 bytes show as 4 KiB.
    EXPECT_NE(listed.out.find("4\t/home/ana/docs/a.txt\n"), std::string::npos);
    // A directory follows its contents, which puts the root's own line last, written as a single
    // slash.
    EXPECT_TRUE(listed.out.ends_with("\t/\n"));
}

TEST(Disks, DuDoesNotListInsideUnreadableDirectories)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/shared/secret", "bob", 0);
    put_file(computer, "/home/ana/shared/secret/plans.txt", "x");
    (void)computer.vfs.chown_as("/home/ana/shared/secret", std::string("bob"), std::nullopt, "root", 0, false);
    (void)computer.vfs.chmod_as("/home/ana/shared/secret", 0700, "root");

    auto listed = run_line(computer, "du -a shared");
    // The closed directory still counts its own 4 KiB, making 8 for `shared`, but its contents add
    // nothing. The error goes to standard error and sets exit code 1 without cutting the listing
    // short.
    EXPECT_EQ(listed, (Outcome { "4\tshared/secret\n8\tshared\n",
                                 "du: permission denied: /home/ana/shared/secret\n", 1 }));
    EXPECT_EQ(listed.out.find("plans"), std::string::npos);

    // As root, everything is listed.
    computer.user = "root";
    // With the file counted, each level adds 4 KiB: 4 for the file, 8 for `secret`, 12 for
    // `shared`.
    EXPECT_EQ(run_line(computer, "du -a shared"),
        ok("4\tshared/secret/plans.txt\n8\tshared/secret\n12\tshared\n"));
}

TEST(Reports, FreeWithMemoryOvercommitted)
{
    auto computer = machine();
    auto& table = computer.processes.processes.make_mut();
    table.at(1).rss_bytes = 2 * mib;
    computer.processes.next_pid = 5;
    const std::string header = "                      total        used        free      shared  buff/cache   available\n";
    const std::string swap = "Swap:                     0           0           0\n";

    // More resident memory than the machine has: all of it used, none free.
    computer.processes.processes.make_mut().at(1).rss_bytes = 9 * 1024 * mib;
    // The process holds 9 * 1024 = 9216 MiB on a machine of 8192. Used is capped at the total,
    // which keeps free at 0 rather than -1024.
    EXPECT_EQ(run_line(computer, "free -m").out,
        header + "Mem:                   8192        8192           0           0           0           0\n" + swap);
}

TEST(Reports, IpAddressArithmetic)
{
    auto computer = machine();
    computer.hardware.ipv4 = "10.0.0.5";
    computer.hardware.gateway = "10.0.0.1";
    for (std::string_view line : { "ip a", "ip addr show", "ip address list" }) {
        SCOPED_TRACE(line);
        EXPECT_NE(run_line(computer, line).out.find("    inet 10.0.0.5/24 brd 10.0.0.255 scope global eth0\n"),
            std::string::npos);
    }

    // Network and broadcast at the ends of the prefix range, and an odd address text.
    struct Arithmetic {
        std::string_view ipv4;
        std::uint8_t prefix;
        std::string_view network;
        std::string_view broadcast;
    };
    constexpr Arithmetic arithmetic[] = {
        { "10.0.0.5", 0, "0.0.0.0/0", "brd 255.255.255.255 " },
        { "10.0.0.5", 32, "10.0.0.5/32", "brd 10.0.0.5 " },
        { "10.0.0.5", 40, "10.0.0.5/40", "brd 10.0.0.5 " },
        { "192.168.1.77", 20, "192.168.0.0/20", "brd 192.168.15.255 " },
        { "10.0.x.5", 24, "0.0.0.0/24", "brd 0.0.0.255 " },
        { "10.0.256.5", 24, "10.1.0.0/24", "brd 10.1.0.255 " },
    };
    for (const auto& a : arithmetic) {
        SCOPED_TRACE(a.ipv4);
        computer.hardware.ipv4 = a.ipv4;
        computer.hardware.prefix = a.prefix;
        auto routes = run_line(computer, "ip route").out;
        // The network route is on the second line, so the first is skipped and just the start of
        // the next is compared.
        EXPECT_EQ(routes.substr(routes.find('\n') + 1, a.network.size()), a.network);
        EXPECT_NE(run_line(computer, "ip addr").out.find(a.broadcast), std::string::npos);
    }
}

TEST(Reports, Top)
{
    // Reduces a `top` listing to its pids in row order, on a fresh computer for each call.
    auto rows = [&](std::string_view line) {
        auto computer = fixture_computer();
        auto outcome = run_line(computer, line, fixture_now);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        std::string pids;
        // The rows begin after the heading's last word; 8 is the length of `COMMAND` and its
        // newline.
        std::size_t at = outcome.out.find("COMMAND\n") + 8;
        while (at < outcome.out.size()) {
            // The pid lies within the first seven characters of a row, and `stoull` skips the
            // blanks that pad it.
            pids += std::to_string(std::stoull(outcome.out.substr(at, 7))) + " ";
            // Relies on a newline ending each row: without one, `npos + 1` wraps to 0 and the scan
            // goes back to the top of the output.
            at = outcome.out.find('\n', at) + 1;
        }
        return pids;
    };
    // A leading `+` sorts pids upwards and a bare name sorts them downwards; field names match in
    // either case.
    EXPECT_EQ(rows("top -b -n 1 -o +pid"), "1 7 12 15 20 21 30 ");
    EXPECT_EQ(rows("top -b -n1 -o PID"), "30 21 20 15 12 7 1 ");
    EXPECT_EQ(rows("top -bn1 -o -%MEM"), "15 21 7 1 30 12 20 ");
    EXPECT_EQ(rows("top --batch-mode --iterations=1 --sort-override=+user"), "12 15 20 30 21 1 7 ");

    // The uptime of the first line.
    struct Uptime {
        std::uint64_t now;
        std::string_view text;
    };
    // The clock reads 09:00 at tick 0. Under an hour the uptime is given in minutes, then as hours
    // and minutes with the hours padded to two places. After 26 hours the clock has wrapped, 9 +
    // 26 - 24 = 11, while the uptime goes on to 26:00 without a count of days.
    constexpr Uptime uptimes[] = {
        { 0, "top - 09:00:00 up 0 min," }, { 7 * minute_ticks, "top - 09:07:00 up 7 min," },
        { 59 * minute_ticks, "top - 09:59:00 up 59 min," }, { 125 * minute_ticks, "top - 11:05:00 up  2:05," },
        { 26 * 60 * minute_ticks, "top - 11:00:00 up 26:00," },
    };
    for (const auto& u : uptimes) {
        SCOPED_TRACE(u.text);
        auto fresh = machine();
        EXPECT_TRUE(run_line(fresh, "top -b -n1", u.now).out.starts_with(u.text));
    }
}

} // namespace
} // namespace hv::commands::system
