// grep's and nl's golden cases: tests/golden/<command>/<behaviour>/<case>.sh beside
// its .out (see hv/shell/testing/golden.hpp for the header lines).
#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/shell/testing/golden.hpp"

namespace hv::commands::grep {
namespace {

using computer::Computer;
using testing::put_file;
using testing::WorldHost;

constexpr shell::testing::GoldenFixture<WorldHost> fixtures[] = {
    // A tree for recursive searches: files, a link to a file, a dangling link, a link
    // to a directory and a directory ana may not read.
    { "tree",
        [](Computer& computer, WorldHost&) {
            for (const char* directory : { "/home/ana/src/sub", "/home/ana/src/locked" })
                (void)computer.vfs.mkdir_all(directory, "ana", 0);
            put_file(computer, "/home/ana/src/a.txt", "alpha\nbeta\n");
            put_file(computer, "/home/ana/src/sub/b.txt", "gamma alpha\n");
            put_file(computer, "/home/ana/src/sub/c.txt", "delta\n");
            (void)computer.vfs.symlink_as("a.txt", "/home/ana/src/link", "ana", 0);
            (void)computer.vfs.symlink_as("missing", "/home/ana/src/dangling", "ana", 0);
            (void)computer.vfs.symlink_as("sub", "/home/ana/src/dirlink", "ana", 0);
            put_file(computer, "/home/ana/src/locked/d.txt", "alpha\n");
            (void)computer.vfs.chmod_as("/home/ana/src/locked", 0, "ana");
            put_file(computer, "/home/ana/secret", "alpha\n", 0);
        } },
    // A powershell computer.
    { "powershell",
        [](Computer& computer, WorldHost&) {
            computer.dialect = "powershell";
            put_file(computer, "/home/ana/notes", "one\ntwo\n");
        } },
};

HV_SHELL_GOLDEN_TESTS(GrepGolden, WorldHost, fixtures, 0)

} // namespace
} // namespace hv::commands::grep
