// The system commands' golden cases: tests/golden/<command>/<behaviour>/<case>.sh
// beside its .out (see hv/shell/testing/golden.hpp for the header lines), run
// through a world host that answers from tables (system_fixture.hpp).
#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/shell/testing/golden.hpp"

namespace hv::commands::system {
namespace {

using computer::Computer;
using testing::WorldHost;
using testing::mib;
using testing::put_file;

constexpr shell::testing::GoldenFixture<WorldHost> fixtures[] = {
    // The machine of system_fixture.hpp: ana's files, and processes of every state
    // beside init; a command line run on it gets pid 30. Its cases run at 10:30:07.
    { "processes", [](Computer& computer, WorldHost&) { computer = testing::fixture_computer(); } },
    // Scripts for nested shells, and a positional parameter of the caller's.
    { "scripts",
        [](Computer& computer, WorldHost&) {
            put_file(computer, "/home/ana/s.sh", "echo \"$0 $1 $#\"\ncd /tmp\npwd\n");
            (void)computer.vfs.write_inner("/home/ana/bin.sh", Bytes { 0xff, 0xfe }, "ana", 0);
            computer.env["1"] = "outer";
        } },
    // A world that serves http://a.test/missing (404) and http://a.test/bin (not UTF-8).
    { "pages",
        [](Computer&, WorldHost& host) {
            host.pages["http://a.test/missing"] = { 404, {}, testing::bytes_of("not here") };
            host.pages["http://a.test/bin"] = { 200, {}, testing::bytes_of(std::string("a\xff", 2)) };
        } },
    // Five directories and three small files (32 KiB) on a disk of a billion bytes.
    { "df",
        [](Computer& computer, WorldHost&) {
            computer.hardware.disk_bytes = 1'000'000'000;
            (void)computer.vfs.remove("/usr", true);
            put_file(computer, "/home/ana/a", "1");
            put_file(computer, "/home/ana/b", "2");
            put_file(computer, "/tmp/c", "3");
        } },
    // A home of docs/old, docs/a.txt (100 bytes) and b.txt (5000 bytes).
    { "du",
        [](Computer& computer, WorldHost&) {
            (void)computer.vfs.mkdir_all("/home/ana/docs/old", "ana", 0);
            put_file(computer, "/home/ana/docs/a.txt", std::string(100, 'a'));
            put_file(computer, "/home/ana/b.txt", std::string(5000, 'b'));
        } },
    // Init holding 2 MiB; the command line's own shell takes 2 MiB too.
    { "free",
        [](Computer& computer, WorldHost&) {
            computer.processes.processes.make_mut().at(1).rss_bytes = 2 * mib;
            computer.processes.next_pid = 5;
        } },
    // The address 10.0.0.5/24 behind the gateway 10.0.0.1.
    { "ip",
        [](Computer& computer, WorldHost&) {
            computer.hardware.ipv4 = "10.0.0.5";
            computer.hardware.gateway = "10.0.0.1";
        } },
};

HV_SHELL_GOLDEN_TESTS(SystemGolden, WorldHost, fixtures, 0)

} // namespace
} // namespace hv::commands::system
