#include "hv/commands/textutils/expand.hpp"

#include <span>

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::textutils {
namespace {

using testing::err;
using testing::machine;
using testing::ok;
using testing::Outcome;
using testing::put_file;
using testing::run_line;

// Files of tabs and blanks for expand and unexpand.
Computer tab_machine()
{
    auto computer = machine();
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
    return computer;
}

struct LineCase {
    std::string_view line;
    Outcome expected;
};

void check(Computer& computer, std::span<const LineCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }
}

TEST(Expand, TabsBecomeBlanks)
{
    auto computer = tab_machine();
    const std::string blanks8(8, ' ');
    const LineCase cases[] = {
        { "expand tab", ok("a       b\n") },
        { "expand -t 4 tab", ok("a   b\n") },
        { "expand -t4 tab", ok("a   b\n") },
        { "expand --tabs=4 tab", ok("a   b\n") },
        { "expand -t 2 -t 4 tab", ok("a   b\n") },
        { "expand -t +04 tab", ok("a   b\n") },
        { "Expand -t 4 tab", ok("a   b\n") },
        // A list: the first stop past the column, then one blank past the last stop.
        { "expand -t 2,5 tabs", ok("a b  c d\n") },
        { "expand -t '2 5' tabs", ok("a b  c d\n") },
        { "expand -t 3,1 lead", ok("   x y\n") },
        // -i: only the tabs before the first other character.
        { "expand -i initial", ok(blanks8 + "x\ty\n") },
        { "expand --initial lead", ok(blanks8 + "x\ty\n") },
        { "expand lead", ok(blanks8 + "x       y\n") },
        // Columns count characters, not bytes.
        { "expand wide", ok("\xC3\xA9       x\n") },
        { "expand lines", ok(blanks8 + "x\n" + blanks8 + "y\n") },
        { "expand empty", ok("") },
        { "expand newline", ok("\n") },
        { "expand empty tab newline tab", ok("a       b\n\na       b\n") },
        { "expand < tab", ok("a       b\n") },
        { "expand -t 4 - tab - < tab", ok("a   b\na   b\na   b\n") },
    };
    check(computer, cases);
    EXPECT_EQ(run_line(computer, "expand -t 1000 tab"), ok("a" + std::string(999, ' ') + "b\n"));
}

TEST(Unexpand, LeadingBlanksBecomeTabs)
{
    auto computer = tab_machine();
    const LineCase cases[] = {
        { "unexpand eight", ok("\tx\n") },
        { "unexpand seven", ok("       x\n") },
        { "unexpand nine", ok("\t x\n") },
        { "unexpand sixteen", ok("\t\tx\n  \n") },
        { "unexpand -t 4 nine", ok("\t\t x\n") },
        { "unexpand -t 4,8 nine", ok("\t\t x\n") },
        { "unexpand --tabs=3 seven", ok("\t\t x\n") },
        // Only the run that starts the line, unless -a.
        { "unexpand inner", ok("x        y\n") },
        { "unexpand -a inner", ok("x\t y\n") },
        { "unexpand --all runs", ok("ab  cd\t    e\n") },
        { "unexpand -a onstop", ok("abcdefg\th\n") },
        // A tab is an ordinary character of one column.
        { "unexpand tabfirst", ok("\t        x\n") },
        { "unexpand -a tabfirst", ok("\t\t x\n") },
        { "unexpand -a wideinner", ok("\xC3\xA9\t y\n") },
        { "unexpand empty newline", ok("\n") },
        { "unexpand - eight < nine", ok("\t x\n\tx\n") },
    };
    check(computer, cases);
}

TEST(ExpandUnexpand, Failures)
{
    auto computer = tab_machine();
    const std::string usage = "\nUsage: expand [OPTION]... [FILE]...\n";
    const std::string too_large = "expand: output too large (this world holds at most 268435456 bytes)\n";
    const LineCase cases[] = {
        { "expand -a tab", err("expand: invalid option -- 'a'" + usage, 2) },
        { "expand --all tab", err("expand: invalid option -- 'a'" + usage, 2) },
        { "unexpand -i tab", err("unexpand: invalid option -- 'i'" + usage, 2) },
        { "expand -x tab", err("expand: invalid option -- 'x'" + usage, 2) },
        { "expand -t", err("expand: option requires an argument -- 't'" + usage, 2) },
        { "expand -t 0 tab", err("expand: tab size cannot be 0\n", 2) },
        { "expand -t 4,0 tab", err("expand: tab size cannot be 0\n", 2) },
        { "unexpand -t 00 tab", err("unexpand: tab size cannot be 0\n", 2) },
        { "expand -t x tab", err("expand: invalid number of tab size: 'x'" + usage, 2) },
        { "expand -t 4, tab", err("expand: invalid number of tab size: ''" + usage, 2) },
        { "unexpand -t -1 tab", err("unexpand: invalid number of tab size: '-1'" + usage, 2) },
        { "expand tab nothing", err("expand: nothing: No such file or directory\n", 1) },
        { "unexpand /home", err("unexpand: /home: Is a directory\n", 1) },
        // A tab stop past what this world holds is refused, not allocated.
        { "expand -t 268435457 tab", err(too_large, 1) },
        { "expand -t 18446744073709551615 tab", err(too_large, 1) },
        { "expand -t 1,18446744073709551615 lead", err(too_large, 1) },
        { "unexpand -t 18446744073709551615 eight", ok("        x\n") },
    };
    check(computer, cases);
}

} // namespace
} // namespace hv::commands::textutils
