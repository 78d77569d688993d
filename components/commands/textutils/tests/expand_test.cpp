/*
 * Runs `expand` with a very wide tab stop.
 */
#include "hv/commands/textutils/expand.hpp"

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::textutils {
namespace {

using testing::machine;
using testing::ok;
using testing::put_file;
using testing::run_line;

TEST(Expand, WideTabStop)
{
    auto computer = machine();
    put_file(computer, "/home/ana/tab", "a\tb");
    // The "a" fills the first column, so 1000 - 1 = 999 blanks reach the stop.
    EXPECT_EQ(run_line(computer, "expand -t 1000 tab"), ok("a" + std::string(999, ' ') + "b\n"));
}

} // namespace
} // namespace hv::commands::textutils
