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
};

HV_SHELL_GOLDEN_TESTS(TextutilsGolden, WorldHost, fixtures, 0)

} // namespace
} // namespace hv::commands::textutils
