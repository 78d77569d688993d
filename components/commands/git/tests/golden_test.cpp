// git's golden cases: tests/golden/<subcommand>/<behaviour>/<case>.sh beside its .out
// (see hv/shell/testing/golden.hpp for the header lines).
#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/testing/golden.hpp"

namespace hv::commands::git {
namespace {

using computer::Computer;
using testing::WorldHost;

constexpr shell::testing::GoldenFixture<WorldHost> fixtures[] = {
    // A project of ana's: /home/ana/p with a.txt and src/b.txt, not yet a repository.
    { "project",
        [](Computer& computer, WorldHost&) {
            (void)computer.vfs.mkdir_all("/home/ana/p/src", "ana", 0);
            testing::put_file(computer, "/home/ana/p/a.txt", "one\n");
            testing::put_file(computer, "/home/ana/p/src/b.txt", "two\n");
        } },
};

HV_SHELL_GOLDEN_TESTS(GitGolden, WorldHost, fixtures, 0)

} // namespace
} // namespace hv::commands::git
