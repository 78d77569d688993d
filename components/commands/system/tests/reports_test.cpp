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

// The reports of the fixture machine, byte for byte. The command line's own shell
// is pid 30.
TEST(SystemGolden, FixtureMachine)
{
    struct Case {
        std::string_view line;
        std::string_view out;
    };
    const Case cases[] = {
        { "ps",
            "    PID TTY          TIME CMD\n"
            "     12 pts/0    00:00:00 sleep 300\n"
            "     15 pts/0    00:01:23 PORT=8080 python3 server.py\n"
            "     20 pts/0    01:02:03 make -j4 <defunct>\n"
            "     30 pts/0    00:00:00 ps\n" },
        { "ps aux",
            "USER         PID %CPU %MEM     VSZ    RSS TTY      STAT START     TIME COMMAND\n"
            "root           1  0.0  0.0   67584   2048 ?        R    09:00 00:00:00 init\n"
            "root           7  0.0  0.1   71680   6144 ?        S    09:00 00:00:01 /usr/sbin/sshd -D\n"
            "ana           12  0.0  0.0   66560   1024 pts/0    S    09:05 00:00:00 sleep 300\n"
            "ana           15  0.0  0.3   90112  24576 pts/0    R    09:10 00:01:23 PORT=8080 python3 server.py\n"
            "ana           20  0.0  0.0   65536      0 pts/0    Z    09:20 01:02:03 make -j4 <defunct>\n"
            "bob           21  0.0  0.1   73728   8192 pts/1    T    09:30 00:00:00 vim notes.txt\n"
            "ana           30  0.0  0.0   67584   2048 pts/0    R    10:30 00:00:00 ps aux\n" },
        { "ps -ef",
            "UID          PID    PPID  C STIME TTY          TIME CMD\n"
            "root           1       0  0 09:00 ?        00:00:00 init\n"
            "root           7       1  0 09:00 ?        00:00:01 /usr/sbin/sshd -D\n"
            "ana           12       1  0 09:05 pts/0    00:00:00 sleep 300\n"
            "ana           15       1  0 09:10 pts/0    00:01:23 PORT=8080 python3 server.py\n"
            "ana           20       1  0 09:20 pts/0    01:02:03 make -j4 <defunct>\n"
            "bob           21       1  0 09:30 pts/1    00:00:00 vim notes.txt\n"
            "ana           30       1  0 10:30 pts/0    00:00:00 ps -ef\n" },
        { "top -b -n1",
            "top - 10:30:07 up  1:30,  1 user,  load average: 0.00, 0.00, 0.00\n"
            "Tasks:    7 total,    3 running,    2 sleeping,    1 stopped,    1 zombie\n"
            "%Cpu(s):  0.0 us,  0.0 sy,  0.0 ni,100.0 id,  0.0 wa,  0.0 hi,  0.0 si,  0.0 st\n"
            "MiB Mem :    8192.0 total,    8149.0 free,      43.0 used,       0.0 buff/cache\n"
            "MiB Swap:       0.0 total,       0.0 free,       0.0 used.    8149.0 avail Mem\n"
            "\n"
            "    PID USER      PR  NI    VIRT    RES  S  %CPU  %MEM     TIME+ COMMAND\n"
            "     15 ana       20   0   90112  24576  R   0.0   0.3   1:23.45 python3\n"
            "     21 bob       20   0   73728   8192  T   0.0   0.1   0:00.25 vim\n"
            "      7 root      20   0   71680   6144  S   0.0   0.1   0:01.50 sshd\n"
            "      1 root      20   0   67584   2048  R   0.0   0.0   0:00.00 init\n"
            "     30 ana       20   0   67584   2048  R   0.0   0.0   0:00.00 top\n"
            "     12 ana       20   0   66560   1024  S   0.0   0.0   0:00.00 sleep\n"
            "     20 ana       20   0   65536      0  Z   0.0   0.0  62:03.00 make\n" },
        { "free",
            "                      total        used        free      shared  buff/cache   available\n"
            "Mem:                8388608       44032     8344576           0           0     8344576\n"
            "Swap:                     0           0           0\n" },
        { "df",
            "Filesystem      1K-blocks       Used  Available Use% Mounted on\n"
            "/dev/vda1        67108864         48   67108816   1% /\n" },
        { "du -a",
            "4\t./docs/a.txt\n"
            "4\t./log.txt\n"
            "8\t./docs\n"
            "8\t./b.txt\n"
            "24\t.\n" },
        { "lsof",
            "COMMAND          PID USER       FD    TYPE         NODE NAME\n"
            "sshd               7 root       0r    CHR               /dev/?\n"
            "sshd               7 root       1w    CHR               /dev/?\n"
            "sshd               7 root       2w    CHR               /dev/?\n"
            "sshd               7 root       LISTEN IPv4              0.0.0.0:22\n"
            "sleep             12 ana        0r    CHR               /dev/pts/0\n"
            "sleep             12 ana        1w    CHR               /dev/pts/0\n"
            "sleep             12 ana        2w    CHR               /dev/pts/0\n"
            "python3           15 ana        0r    CHR               /dev/pts/0\n"
            "python3           15 ana        1w    CHR               /dev/pts/0\n"
            "python3           15 ana        2w    CHR               /dev/pts/0\n"
            "python3           15 ana        3u    REG            11 /home/ana/log.txt\n"
            "python3           15 ana        4w    FIFO            7 pipe:[7] (write)\n"
            "python3           15 ana        5u    IPv4              10.0.2.15:8080\n"
            "python3           15 ana        6r    REG               /home/ana/gone.txt\n"
            "python3           15 ana        LISTEN IPv4              10.0.2.15:8080\n"
            "make              20 ana        0r    CHR               /dev/pts/0\n"
            "make              20 ana        1w    CHR               /dev/pts/0\n"
            "make              20 ana        2w    CHR               /dev/pts/0\n"
            "vim               21 bob        0r    CHR               /dev/pts/1\n"
            "vim               21 bob        1w    CHR               /dev/pts/1\n"
            "vim               21 bob        2w    CHR               /dev/pts/1\n"
            "lsof              30 ana        0r    CHR               /dev/pts/0\n"
            "lsof              30 ana        1w    CHR               /dev/pts/0\n"
            "lsof              30 ana        2w    CHR               /dev/pts/0\n" },
        { "ip addr",
            "1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group default qlen 1000\n"
            "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
            "    inet 127.0.0.1/8 scope host lo\n"
            "       valid_lft forever preferred_lft forever\n"
            "2: eth0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP group default qlen 1000\n"
            "    link/ether 52:54:00:12:34:56 brd ff:ff:ff:ff:ff:ff\n"
            "    inet 10.0.2.15/24 brd 10.0.2.255 scope global eth0\n"
            "       valid_lft forever preferred_lft forever\n" },
        { "ip route",
            "default via 10.0.2.1 dev eth0 proto dhcp metric 100\n"
            "10.0.2.0/24 dev eth0 proto kernel scope link src 10.0.2.15 metric 100\n" },
        { "uptime",
            " 10:30:07 up  1:30,  1 user,  load average: 0.00, 0.00, 0.00\n" },
        { "date '+%A %F %T'",
            "Thursday 2026-09-17 10:30:07\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto computer = fixture_computer();
        EXPECT_EQ(run_line(computer, c.line, fixture_now), ok(std::string(c.out)));
    }
}

TEST(Disks, Df)
{
    // Five directories and three small files: 32 KiB on a disk of a billion bytes.
    auto computer = machine();
    computer.hardware.disk_bytes = 1'000'000'000;
    (void)computer.vfs.remove("/usr", true);
    put_file(computer, "/home/ana/a", "1");
    put_file(computer, "/home/ana/b", "2");
    put_file(computer, "/tmp/c", "3");
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    const Case cases[] = {
        { "df", ok("Filesystem      1K-blocks       Used  Available Use% Mounted on\n"
                   "/dev/vda1          976562         32     976530   1% /\n") },
        { "df -T /tmp", ok("Filesystem     Type      1K-blocks       Used  Available Use% Mounted on\n"
                           "/dev/vda1      ext4         976562         32     976530   1% /\n") },
        { "df -h", ok("Filesystem           Size       Used      Avail Use% Mounted on\n"
                      "/dev/vda1            954M        32K       954M   1% /\n") },
        { "df /no/such", err("df: /no/such: No such file or directory\n", 1) },
        { "df -x", err("df: invalid option -- 'x'\nUsage: df [OPTION]... [FILE]...\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }

    computer.hardware.disk_bytes = 0;
    EXPECT_EQ(run_line(computer, "df"), ok("Filesystem      1K-blocks       Used  Available Use% Mounted on\n"
                                           "/dev/vda1               0         32          0   0% /\n"));
    computer.hardware.disk_bytes = 4096;
    auto full = run_line(computer, "df").out;
    EXPECT_EQ(full.substr(full.find('\n') + 1), "/dev/vda1               4         32          0 100% /\n");
}

TEST(Disks, Du)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/docs/old", "ana", 0);
    put_file(computer, "/home/ana/docs/a.txt", std::string(100, 'a'));
    put_file(computer, "/home/ana/b.txt", std::string(5000, 'b'));
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    const Case cases[] = {
        { "du", ok("4\t./docs/old\n12\t./docs\n24\t.\n") },
        { "du -a", ok("4\t./docs/old\n4\t./docs/a.txt\n12\t./docs\n8\t./b.txt\n24\t.\n") },
        { "du -s", ok("24\t.\n") },
        { "du -b -s", ok("24576\t.\n") },
        { "du -sh /home/ana/", ok("24K\t/home/ana/\n") },
        { "du -m -s", ok("0\t.\n") },
        { "du -c docs b.txt", ok("4\tdocs/old\n12\tdocs\n20\ttotal\n") },
        { "du -a docs/", ok("4\tdocs/old\n4\tdocs/a.txt\n12\tdocs/\n") },
        { "du -d 0", ok("24\t.\n") },
        { "du -d +1", ok("12\t./docs\n24\t.\n") },
        { "du -d x", err("du: --max-depth expects a number\n", 2) },
        { "du -d -1", err("du: --max-depth expects a number\n", 2) },
        { "du b.txt", ok("") },
        { "du -a b.txt", ok("8\tb.txt\n") },
        { "du docs nothing", err("du: cannot access 'nothing': No such file or directory\n", 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }

    // The root of the tree: every path shown from "/".
    auto listed = run_line(computer, "du -a /");
    EXPECT_NE(listed.out.find("4\t/home/ana/docs/a.txt\n"), std::string::npos);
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
    EXPECT_EQ(listed, (Outcome { "4\tshared/secret\n8\tshared\n",
                                 "du: permission denied: /home/ana/shared/secret\n", 1 }));
    EXPECT_EQ(listed.out.find("plans"), std::string::npos);

    // As root, everything is listed.
    computer.user = "root";
    EXPECT_EQ(run_line(computer, "du -a shared"),
        ok("4\tshared/secret/plans.txt\n8\tshared/secret\n12\tshared\n"));
}

TEST(Reports, Free)
{
    auto computer = machine();
    auto& table = computer.processes.processes.make_mut();
    table.at(1).rss_bytes = 2 * mib;
    computer.processes.next_pid = 5;
    // The command line's own shell takes 2 MiB too, so the processes hold 4 MiB.
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    const std::string header = "                      total        used        free      shared  buff/cache   available\n";
    const std::string swap = "Swap:                     0           0           0\n";
    const Case cases[] = {
        { "free", ok(header + "Mem:                8388608        4096     8384512           0           0     8384512\n" + swap) },
        { "free -m", ok(header + "Mem:                   8192           4        8188           0           0        8188\n" + swap) },
        { "free --gibi", ok(header + "Mem:                      8           0           7           0           0           7\n" + swap) },
        { "free -b", ok(header + "Mem:             8589934592     4194304  8585740288           0           0  8585740288\n"
                         "Swap:                     0           0           0\n") },
        { "free -h", ok(header + "Mem:                  8.0Gi       4.0Mi       8.0Gi          0B          0B       8.0Gi\n"
                         "Swap:                    0B          0B          0B\n") },
        { "free -s 1", err("free: invalid option -- 's'\nUsage: free [OPTION]... [FILE]...\n", 2) },
        { "free now", err("free: unsupported operand `now`\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }

    // More resident memory than the machine has: all of it used, none free.
    computer.processes.processes.make_mut().at(1).rss_bytes = 9 * 1024 * mib;
    EXPECT_EQ(run_line(computer, "free -m").out,
        header + "Mem:                   8192        8192           0           0           0           0\n" + swap);
}

TEST(Reports, Ip)
{
    auto computer = machine();
    computer.hardware.ipv4 = "10.0.0.5";
    computer.hardware.gateway = "10.0.0.1";
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    const std::string route = "default via 10.0.0.1 dev eth0 proto dhcp metric 100\n"
                              "10.0.0.0/24 dev eth0 proto kernel scope link src 10.0.0.5 metric 100\n";
    const Case cases[] = {
        { "ip r", ok(route) },
        { "ip route list", ok(route) },
        { "ip link", ok("1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN mode DEFAULT group "
                        "default qlen 1000\n"
                        "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n"
                        "2: eth0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP mode DEFAULT "
                        "group default qlen 1000\n"
                        "    link/ether 52:54:00:12:34:56 brd ff:ff:ff:ff:ff:ff\n") },
        { "ip addr add 10.0.0.9/24 dev eth0",
            err("ip: unsupported action `add`; the simulated NIC is read-only\n", 2) },
        { "ip '' add", err("ip: unsupported action `add`; the simulated NIC is read-only\n", 2) },
        { "ip neigh", err("ip: unsupported object `neigh`; this world models addr, link and route only\n", 2) },
        { "ip", err("ip: missing object; try `ip addr`, `ip link` or `ip route`\n", 2) },
        { "ip -4 addr", err("ip: invalid option -- '4'\nUsage: ip [OPTION]... [FILE]...\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }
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
        EXPECT_EQ(routes.substr(routes.find('\n') + 1, a.network.size()), a.network);
        EXPECT_NE(run_line(computer, "ip addr").out.find(a.broadcast), std::string::npos);
    }
}

TEST(Reports, Top)
{
    auto rows = [&](std::string_view line) {
        auto computer = fixture_computer();
        auto outcome = run_line(computer, line, fixture_now);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        std::string pids;
        std::size_t at = outcome.out.find("COMMAND\n") + 8;
        while (at < outcome.out.size()) {
            pids += std::to_string(std::stoull(outcome.out.substr(at, 7))) + " ";
            at = outcome.out.find('\n', at) + 1;
        }
        return pids;
    };
    EXPECT_EQ(rows("top -b -n 1 -o +pid"), "1 7 12 15 20 21 30 ");
    EXPECT_EQ(rows("top -b -n1 -o PID"), "30 21 20 15 12 7 1 ");
    EXPECT_EQ(rows("top -bn1 -o -%MEM"), "15 21 7 1 30 12 20 ");
    EXPECT_EQ(rows("top --batch-mode --iterations=1 --sort-override=+user"), "12 15 20 30 21 1 7 ");

    struct Case {
        std::string_view line;
        Outcome expected;
    };
    auto computer = fixture_computer();
    const Case cases[] = {
        { "top -b -n1 -o bogus", err("top: unknown sort column `bogus`\n", 2) },
        { "top -b -n1 -o +", err("top: unknown sort column `+`\n", 2) },
        { "top", err("top: interactive mode needs a terminal this world does not model; use `top -b -n1`\n", 2) },
        { "top -b", err("top: `-b` needs an iteration count; use `top -b -n1`\n", 2) },
        { "top -b -n2", err("top: `-n 2` would need simulated time to pass between samples; use `top -b -n1` and "
                            "advance the clock between snapshots\n", 2) },
        { "top -b -n1 now", err("top: unsupported operand `now`; this world models `top -b -n1`\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line, fixture_now), c.expected);
    }

    // The uptime of the first line.
    struct Uptime {
        std::uint64_t now;
        std::string_view text;
    };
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

TEST(Reports, Lsof)
{
    auto computer = fixture_computer();
    const std::string header = "COMMAND          PID USER       FD    TYPE         NODE NAME\n";
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    const Case cases[] = {
        { "lsof -p 7", ok(header + "sshd               7 root       0r    CHR               /dev/?\n"
                                   "sshd               7 root       1w    CHR               /dev/?\n"
                                   "sshd               7 root       2w    CHR               /dev/?\n"
                                   "sshd               7 root       LISTEN IPv4              0.0.0.0:22\n") },
        { "lsof log.txt", ok(header + "python3           15 ana        3u    REG            11 /home/ana/log.txt\n") },
        { "lsof -n /dev/pts/1", ok(header + "vim               21 bob        0r    CHR               /dev/pts/1\n"
                                            "vim               21 bob        1w    CHR               /dev/pts/1\n"
                                            "vim               21 bob        2w    CHR               /dev/pts/1\n") },
        { "lsof -u bob,root -p 21 -p +7,, 10.0.2.15:8080", err("", 1) },
        { "lsof -u ana -p 15 /home/ana/gone.txt",
            ok(header + "python3           15 ana        6r    REG               /home/ana/gone.txt\n") },
        { "lsof -u bob /home/ana/gone.txt", err("", 1) },
        { "lsof -p 12,,20 /dev/pts/0", ok(header + "sleep             12 ana        0r    CHR               /dev/pts/0\n"
                                                   "sleep             12 ana        1w    CHR               /dev/pts/0\n"
                                                   "sleep             12 ana        2w    CHR               /dev/pts/0\n"
                                                   "make              20 ana        0r    CHR               /dev/pts/0\n"
                                                   "make              20 ana        1w    CHR               /dev/pts/0\n"
                                                   "make              20 ana        2w    CHR               /dev/pts/0\n") },
        { "lsof -p 99999", err("", 1) },
        { "lsof nothing.txt", err("", 1) },
        { "lsof -p x", err("lsof: option `-p` expects a pid\n", 2) },
        { "lsof -p -", err("lsof: option `-p` expects a pid\n", 2) },
        { "lsof -p 1,-2", err("lsof: option `-p` expects a pid\n", 2) },
        { "lsof -p +", err("lsof: option `-p` expects a pid\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line, fixture_now), c.expected);
    }
}

} // namespace
} // namespace hv::commands::system
