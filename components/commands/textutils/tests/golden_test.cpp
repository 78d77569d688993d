// The text utilities' golden cases: tests/golden/<command>/<behaviour>/<case>.sh
// beside its .out (see hv/shell/testing/golden.hpp for the header lines).
#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/shell/testing/golden.hpp"

namespace hv::commands::textutils {
namespace {

using computer::Computer;
using testing::put_file;
using testing::WorldHost;

constexpr shell::testing::GoldenFixture<WorldHost> fixtures[] = {
    // Files of tabs and blanks for expand and unexpand, named by what they hold.
    { "tabs",
        [](Computer& computer, WorldHost&) {
            put_file(computer, "/home/ana/tab", "a\tb");
            put_file(computer, "/home/ana/tabs", "a\tb\tc\td");
            put_file(computer, "/home/ana/lead", "\tx\ty");
            put_file(computer, "/home/ana/initial", " \tx\ty");
            put_file(computer, "/home/ana/lines", "\tx\n\ty\n");
            put_file(computer, "/home/ana/wide", "\xC3\xA9\tx");
            put_file(computer, "/home/ana/empty", "");
            put_file(computer, "/home/ana/newline", "\n");
            put_file(computer, "/home/ana/eight", "        x");
            put_file(computer, "/home/ana/seven", "       x");
            put_file(computer, "/home/ana/nine", "         x");
            put_file(computer, "/home/ana/sixteen", "                x\n  \n");
            put_file(computer, "/home/ana/inner", "x        y");
            put_file(computer, "/home/ana/runs", "ab  cd      e");
            put_file(computer, "/home/ana/onstop", "abcdefg h");
            put_file(computer, "/home/ana/tabfirst", "\t        x");
            put_file(computer, "/home/ana/wideinner", "\xC3\xA9        y");
        } },
    // Links for realpath and readlink: /tmp/l -> ../etc; the chain /tmp/c0 -> c1 ->
    // ... -> c17 -> /etc (18 hops from c0, 16 from c2); /srv/closed, bob's and closed
    // to others, holding a file and a link; a project directory /home/ana/p with
    // link -> docs, dangling -> nowhere, abs -> /h (where /h/l -> ../h2/f) and the
    // loop loop1 <-> loop2.
    { "links",
        [](Computer& computer, WorldHost&) {
            auto& vfs = computer.vfs;
            (void)vfs.mkdir_all("/etc", "root", 0);
            (void)vfs.symlink_as("../etc", "/tmp/l", "ana", 0);
            for (int i = 0; i <= 17; ++i) {
                std::string target = i == 17 ? "/etc" : "c" + std::to_string(i + 1);
                (void)vfs.symlink_as(target, "/tmp/c" + std::to_string(i), "ana", 0);
            }
            (void)vfs.mkdir_all("/srv/closed", "root", 0);
            put_file(computer, "/srv/closed/f", "secret");
            (void)vfs.symlink_as("/etc", "/srv/closed/inner", "root", 0);
            (void)vfs.chown_as("/srv/closed", "bob", "bob", "root", 0, false);
            (void)vfs.chmod_as("/srv/closed", 0700, "root");
            (void)vfs.mkdir_all("/home/ana/p/docs/api", "ana", 0);
            put_file(computer, "/home/ana/p/a.txt", "hello");
            (void)vfs.symlink_as("docs", "/home/ana/p/link", "ana", 0);
            (void)vfs.symlink_as("nowhere", "/home/ana/p/dangling", "ana", 0);
            (void)vfs.mkdir_all("/h", "ana", 0);
            (void)vfs.mkdir_all("/h2", "ana", 0);
            put_file(computer, "/h2/f", "f");
            (void)vfs.symlink_as("../h2/f", "/h/l", "ana", 0);
            (void)vfs.symlink_as("/h", "/home/ana/p/abs", "ana", 0);
            (void)vfs.symlink_as("loop2", "/home/ana/p/loop1", "ana", 0);
            (void)vfs.symlink_as("loop1", "/home/ana/p/loop2", "ana", 0);
        } },
    // A computer whose shell speaks the powershell dialect.
    { "powershell", [](Computer& computer, WorldHost&) { computer.dialect = "powershell"; } },
};

HV_SHELL_GOLDEN_TESTS(TextutilsGolden, WorldHost, fixtures, 0)

} // namespace
} // namespace hv::commands::textutils
