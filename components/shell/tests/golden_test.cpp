// The shell's golden cases: tests/golden/<area>/<behaviour>/<case>.sh beside its
// .out, each run as one command line at world time 1000 (see
// hv/shell/testing/golden.hpp for the header lines).
#include "hv/shell/testing/golden.hpp"

#include <gtest/gtest.h>

namespace hv::shell {
namespace {

using command::testing::FakeHost;
using command::testing::put_file;

constexpr testing::GoldenFixture<FakeHost> fixtures[] = {
    // Scripts for `source` and `.`.
    { "scripts",
        [](Computer& computer, FakeHost&) {
            put_file(computer, "/home/ana/lib.sh", "echo \"$0 $# $*\"; x=set\n");
            put_file(computer, "/home/ana/ret.sh", "return 3\necho no\n");
            put_file(computer, "/home/ana/exit.sh", "exit 5\n");
            put_file(computer, "/home/ana/empty.sh", "");
            put_file(computer, "/home/ana/bad.sh", "if true\n");
            put_file(computer, "/home/ana/closed.sh", "echo hi\n", 0200);
            (void)computer.vfs.write_inner("/home/ana/bin.sh", Bytes { 0xff, 0xfe }, "ana", 0);
        } },
    // A file of two lines and a read-only one.
    { "files",
        [](Computer& computer, FakeHost&) {
            put_file(computer, "/home/ana/f", "one\ntwo\n");
            put_file(computer, "/home/ana/ro", "x", 0444);
        } },
    // Programs on the PATH and in the home directory, and a package's program.
    { "programs",
        [](Computer& computer, FakeHost&) {
            put_file(computer, "/usr/bin/hello", "#!/bin/sh\necho hi $0 $1 $# $3\n", 0755);
            put_file(computer, "/home/ana/s.sh", "#!/bin/sh\nexport Z=1\ncd /tmp\necho $0 $1 $2 $#\n", 0755);
            put_file(computer, "/home/ana/noexec.sh", "#!/bin/sh\necho\n", 0644);
            put_file(computer, "/home/ana/envbash", "#!/usr/bin/env bash\necho\n", 0755);
            put_file(computer, "/home/ana/short", "#!/bin/s", 0755);
            put_file(computer, "/home/ana/warn.sh", "#!/bin/sh\necho out; nosuch\n", 0755);
            put_file(computer, "/home/ana/py", "#!/usr/bin/env python3\nprint(1)\n", 0755);
            put_file(computer, "/usr/bin/tool", "#!hv-package\ntool\n", 0755);
            put_file(computer, "/usr/bin/bad", "#!hv-package\n\n", 0755);
            (void)computer.vfs.write_inner("/home/ana/bin", Bytes { 0x7f, 0xff, 0x00 }, "ana", 0);
            (void)computer.vfs.chmod_as("/home/ana/bin", 0755, "root");
            computer.packages.installed["tool"] = "1.2";
            computer.env["3"] = "three";
        } },
    // Variables of every shape and three files to glob.
    { "expansion",
        [](Computer& computer, FakeHost&) {
            computer.env["e"] = "";
            computer.env["sp"] = "a  b ";
            computer.env["one"] = " 1";
            computer.env["nb"] = "x\u00A0y\u3000z";
            computer.env["accent"] = "h\u00E9llo";
            computer.env["n"] = "5";
            computer.env["bad"] = " 5";
            put_file(computer, "/home/ana/b.txt", "");
            put_file(computer, "/home/ana/a.txt", "");
            put_file(computer, "/home/ana/.h.txt", "");
        } },
    // Values with blanks and other white space to split.
    { "splitting",
        [](Computer& computer, FakeHost&) {
            computer.env["sp"] = "a  b ";
            computer.env["one"] = " 1";
            computer.env["nb"] = "x\u00A0y\u3000z";
        } },
    // A number and a number with a blank.
    { "arithmetic",
        [](Computer& computer, FakeHost&) {
            computer.env["n"] = "5";
            computer.env["bad"] = " 5";
        } },
};

HV_SHELL_GOLDEN_TESTS(ShellGolden, FakeHost, fixtures, 1000)

} // namespace
} // namespace hv::shell
