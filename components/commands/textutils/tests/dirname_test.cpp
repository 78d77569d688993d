/*
 * Runs `dirname` lines on one machine and compares output, errors and exit code together.
 */
#include "hv/commands/textutils/dirname.hpp"

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::textutils {
namespace {

using testing::err;
using testing::machine;
using testing::ok;
using testing::Outcome;
using testing::run_line;

TEST(Dirname, Operands)
{
    auto computer = machine();
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    // Trailing slashes are dropped before the last name is, but "a//b" keeps one and gives "a/". A
    // name without a slash gives ".", and so does the empty one. Both refusals exit with 2.
    const Case cases[] = {
        { "dirname /usr/bin/", ok("/usr\n") },
        { "dirname bin", ok(".\n") },
        { "dirname /", ok("/\n") },
        { "dirname ///", ok("/\n") },
        { "dirname ''", ok(".\n") },
        { "dirname a b/c a//b /x", ok(".\nb\na/\n/\n") },
        { "dirname -z a", err("dirname: -z (NUL output) is not modelled by this world\n", 2) },
        { "dirname", err("dirname: missing operand\nUsage: dirname [OPTION] NAME...\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }
}

} // namespace
} // namespace hv::commands::textutils
