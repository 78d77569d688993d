// The sqlite3 command's golden cases: tests/golden/<command>/<behaviour>/<case>.sh
// beside its .out (see hv/shell/testing/golden.hpp for the header lines).
#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/testing/golden.hpp"

namespace hv::commands::sqlite {
namespace {

using computer::Computer;
using testing::put_file;
using testing::WorldHost;

constexpr shell::testing::GoldenFixture<WorldHost> fixtures[] = {
    // A 50-byte file that is no database.
    { "not-a-database",
        [](Computer& computer, WorldHost&) { put_file(computer, "/home/ana/bad.db", std::string(50, 'x')); } },
};

HV_SHELL_GOLDEN_TESTS(SqliteGolden, WorldHost, fixtures, 0)

} // namespace
} // namespace hv::commands::sqlite
