/*
 * Runs cat over one simulated machine and compares output, error text and exit code with a table.
 * The files are written once and shared by the rows, so a row must not change them.
 */
#include "hv/commands/system/cat.hpp"

#include <span>

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::system {
namespace {

using testing::err;
using testing::machine;
using testing::ok;
using testing::Outcome;
using testing::put_file;
using testing::run_line;

TEST(Cat, ProcessingLetters)
{
    auto computer = machine();
    put_file(computer, "/home/ana/gaps", "a\n\n\nb");
    put_file(computer, "/home/ana/tab", "x\ty");
    // Mode 0200 leaves the owner no read bit, which is what makes `cat secret` fail.
    put_file(computer, "/home/ana/secret", "s", 0200);
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    // With -n the last line is number 4; -b passes over the two blank ones and gives it 2, and -sn
    // squeezes them to one first and gives it 3. Without piped input `-` reads as empty.
    const Case cases[] = {
        { "cat gaps tab", ok("a\n\n\nbx\ty") },
        { "cat -u gaps", ok("a\n\n\nb") },
        { "cat -s gaps", ok("a\n\nb") },
        { "cat -n gaps", ok("     1\ta\n     2\t\n     3\t\n     4\tb") },
        { "cat -b gaps", ok("     1\ta\n      \t\n      \t\n     2\tb") },
        { "cat -sn gaps", ok("     1\ta\n     2\t\n     3\tb") },
        { "cat -A tab", ok("x^Iy$") },
        { "cat --show-ends --show-tabs tab -", ok("x^Iy$") },
        { "cat -v tab", ok("x\ty") },
        { "cat -E", ok("") },
        { "echo hi | cat -E - gaps", ok("hi$\na$\n$\n$\nb$") },
        { "cat nothing", err("cat: nothing: No such file or directory\n", 1) },
        { "cat secret", err("cat: secret: Permission denied\n", 1) },
        { "cat -z gaps", err("cat: invalid option -- 'z'\nUsage: cat [OPTION]... [FILE]...\n", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }
}

} // namespace
} // namespace hv::commands::system
