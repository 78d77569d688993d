/*
 * Runs whole command lines on a fixture computer and compares each outcome, output or error text
 * with its status, so splitting, dispatch and the package commands are checked together. One test
 * sets the installed packages by hand and covers listing and refused operations. The other
 * registers packages and runs its table as one sequence on the same computer, so rows rely on what
 * earlier rows left.
 */
#include "hv/commands/packages/packages.hpp"

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::packages {
namespace {

using testing::err;
using testing::machine;
using testing::ok;
using testing::Outcome;
using testing::run_line;
using computer::Package;

TEST(Packages, ListAndOperations)
{
    auto computer = machine();
    // Given with jq first although the expected listing starts with curl: the output follows the
    // container's order, not this one.
    computer.packages.installed = { { "jq", "1.7" }, { "curl", "8.5.0" } };
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    // The operand count is checked before the operation's name, so `apt update` lacks an operand
    // and only `apt update all` is unsupported.
    const Case cases[] = {
        { "pip list", ok("curl 8.5.0\njq 1.7\n") },
        { "npm list extra", ok("curl 8.5.0\njq 1.7\n") },
        { "apt", err("apt: missing operand\n", 1) },
        { "apt update", err("apt: missing operand\n", 1) },
        { "apt update all", err("apt: unsupported package operation\n", 1) },
        { "brew Install jq", err("brew: unsupported package operation\n", 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }
    computer.packages.installed.clear();
    EXPECT_EQ(run_line(computer, "apt-get list"), ok(""));
}

TEST(Packages, InstallAndRemove)
{
    auto computer = machine();
    computer.packages.register_package(Package { "jq", "1.7", { { "oniguruma", "^6" } }, {}, { "jq" } });
    computer.packages.register_package(Package { "oniguruma", "6.9", {}, {}, {} });
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    // Order matters: installing jq brings in oniguruma, the repeated install writes nothing new,
    // and oniguruma can go only after jq.
    const Case cases[] = {
        { "apt install jq", ok("jq\noniguruma\n") },
        { "pip install jq extra words", ok("\n") },
        { "jq --version", ok("jq 1.7\n") },
        { "jq .", err("jq: no synthetic program implementation registered\n", 126) },
        { "brew list", ok("jq 1.7\noniguruma 6.9\n") },
        { "apt install -y", err("apt: package not found: -y\n", 1) },
        { "npm install jq@2", err("npm: no compatible version for jq: 2\n", 1) },
        { "apt remove oniguruma", err("apt: required by jq\n", 1) },
        { "apt-get uninstall jq", ok("Removed jq\n") },
        { "jq --version", err("jq: command not found: jq\n", 127) },
        { "winget remove jq", err("winget: package not installed\n", 1) },
        { "npm remove oniguruma", ok("Removed oniguruma\n") },
        { "apt install", err("apt: missing operand\n", 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }
    EXPECT_TRUE(computer.packages.installed.empty());
}

} // namespace
} // namespace hv::commands::packages
