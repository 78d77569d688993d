// awk's golden cases: tests/golden/<behaviour>/<case>.sh beside its .out (see
// hv/shell/testing/golden.hpp for the header lines).
#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/shell/testing/golden.hpp"

namespace hv::commands::awk {
namespace {

using computer::Computer;
using testing::put_file;
using testing::WorldHost;

constexpr shell::testing::GoldenFixture<WorldHost> fixtures[] = {
    // A directory ana may not write into, and a file she may not write.
    { "guarded",
        [](Computer& computer, WorldHost&) {
            put_file(computer, "/home/ana/readonly", "x\n", 0444);
            (void)computer.vfs.mkdir_all("/home/ana/locked", "ana", 0);
            (void)computer.vfs.chmod_as("/home/ana/locked", 0555, "ana");
        } },
};

HV_SHELL_GOLDEN_TESTS(AwkGolden, WorldHost, fixtures, 0)

} // namespace
} // namespace hv::commands::awk
