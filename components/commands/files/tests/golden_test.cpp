// The file commands' golden cases: tests/golden/<command>/<behaviour>/<case>.sh
// beside its .out (see hv/shell/testing/golden.hpp for the header lines). Most run
// in the project tree of files_fixture.hpp.
#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/shell/testing/golden.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;
using command::testing::FakeHost;

constexpr shell::testing::GoldenFixture<FakeHost> fixtures[] = {
    { "tree", [](Computer& computer, FakeHost&) { computer = file_tree(); } },
    // The tree with a directory only root may enter.
    { "tree-secret",
        [](Computer& computer, FakeHost&) {
            computer = file_tree();
            (void)computer.vfs.mkdir_all("/home/ana/p/secret", "root", 0);
            (void)computer.vfs.chmod_as("/home/ana/p/secret", 0700, "root");
        } },
    // The tree as root, with a link docs/l to ../a.txt.
    { "tree-as-root",
        [](Computer& computer, FakeHost&) {
            computer = file_tree();
            computer.user = "root";
            (void)computer.vfs.symlink_as("../a.txt", "/home/ana/p/docs/l", "ana", 0);
        } },
    // The tree with two files of bob's: shared (0666) and secret (0600).
    { "tree-bob",
        [](Computer& computer, FakeHost&) {
            computer = file_tree();
            put_file(computer, "/home/ana/p/shared", "theirs", 0666);
            put_file(computer, "/home/ana/p/secret", "s", 0600);
            (void)computer.vfs.chown_as("/home/ana/p/shared", "bob", "bob", "root", 0, true);
            (void)computer.vfs.chown_as("/home/ana/p/secret", "bob", "bob", "root", 0, true);
        } },
    // The tree with sources and destinations of other users for rsync.
    { "tree-rsync",
        [](Computer& computer, FakeHost&) {
            computer = file_tree();
            auto& vfs = computer.vfs;
            put_file(computer, "/home/ana/p/docs/shared", "same size", 0666);
            (void)vfs.mkdir_all("/tmp/d/docs", "ana", 0);
            put_file(computer, "/tmp/d/docs/shared", "theirs!!!", 0666);
            (void)vfs.chown_as("/tmp/d/docs/shared", "bob", "bob", "root", 0, true);
            (void)vfs.chmod_as("/home/ana/p/docs/shared", 0600, "root");
            (void)vfs.mkdir_all("/home/ana/p/closed/inner", "bob", 0);
            (void)vfs.chmod_as("/home/ana/p/closed", 0700, "root");
            (void)vfs.chown_as("/home/ana/p/closed", "bob", "bob", "root", 0, false);
            (void)vfs.symlink_as("a.txt", "/home/ana/p/to-a", "ana", 0);
            (void)vfs.mkdir_all("/srv", "root", 0);
            put_file(computer, "/srv/secret", "hello", 0600);
            (void)vfs.chown_as("/srv/secret", "bob", "bob", "root", 0, true);
            (void)vfs.mkdir_all("/tmp/g/docs", "ana", 0);
            put_file(computer, "/tmp/g/docs/readme", "other", 0600);
            (void)vfs.chown_as("/tmp/g/docs/readme", "bob", "bob", "root", 0, true);
        } },
    // The tree on a disk with 3 MiB left.
    { "tree-3m-free",
        [](Computer& computer, FakeHost&) {
            computer = file_tree();
            computer.set_disk_bytes(computer.vfs.used_bytes() + (3 << 20));
        } },
    // ana's home holding a.txt, b.txt and c.txt, for the trash.
    { "home",
        [](Computer& computer, FakeHost&) {
            put_file(computer, "/home/ana/a.txt", "a");
            put_file(computer, "/home/ana/b.txt", "b");
            put_file(computer, "/home/ana/c.txt", "c");
        } },
};

HV_SHELL_GOLDEN_TESTS(FilesGolden, FakeHost, fixtures, 0)

} // namespace
} // namespace hv::commands::files
