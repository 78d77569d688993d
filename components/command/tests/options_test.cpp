/*
 * Option words are split into letter and value pairs plus operands, and the neighbouring helpers
 * that rewrite PowerShell switches and choose usage lines are checked too. Most parse cases are
 * rendered to one string, so a row can expect either a parse or a failure with its code and full
 * message. The Unicode case inspects the parsed pairs directly.
 */
#include "hv/command/options.hpp"

#include <gtest/gtest.h>

namespace hv::command {
namespace {

// Options are printed before operands whatever their order in the input, so "a -v b" reads "-v=
// [a] [b] ". A switch shows an empty value after the equals sign.
std::string summary(const std::expected<ParsedOptions, Fail>& parsed)
{
    if (!parsed)
        return "fail " + std::to_string(parsed.error().code) + ": " + parsed.error().message;
    std::string out;
    // The cast keeps one byte, which is enough for the ASCII letters in this table.
    for (const auto& [letter, value] : parsed->options)
        out += std::string("-") + static_cast<char>(letter) + "=" + value + " ";
    for (const auto& operand : parsed->operands)
        out += "[" + operand + "] ";
    return out;
}

// A long name is reported under its short letter, so "--force" comes out as "-f=". Whether it
// takes a value follows from that letter: `n` is a value letter, so "--lines" needs one.
constexpr LongOption rm_long[] = { { "recursive", U'r' }, { "force", U'f' }, { "lines", U'n' } };

struct Case {
    const char* name;
    std::vector<std::string> words;
    const char* expected;
};

TEST(ShellOptions, Parse)
{
    // After a value letter the rest of the word is the value, equals sign included, so "-n=2"
    // yields "=2", whereas "--lines=" strips the sign and gives an empty value. A value in the
    // next word is taken even when it starts with a dash. Long names must match in full:
    // "--recurs" is refused, not completed.
    const Case cases[] = {
        { "grouped switches", { "-rf", "dir" }, "-r= -f= [dir] " },
        { "attached value", { "-n2" }, "-n=2 " },
        { "value in next word", { "-n", "2" }, "-n=2 " },
        { "switch then value", { "-vn2" }, "-v= -n=2 " },
        { "value with equals", { "-n=2" }, "-n==2 " },
        { "value taken even with dash", { "-n", "-3" }, "-n=-3 " },
        { "double dash ends options", { "--", "-x", "a" }, "[-x] [a] " },
        { "lone dash and empty word", { "-", "" }, "[-] [] " },
        { "interleaved", { "a", "-v", "b" }, "-v= [a] [b] " },
        { "long switch", { "--force" }, "-f= " },
        { "long value attached empty", { "--lines=" }, "-n= " },
        { "long value next word", { "--lines", "-5" }, "-n=-5 " },
        { "missing value", { "-n" }, "fail 2: rm: option requires an argument -- 'n'\nUsage: rm [OPTION]... [FILE]..." },
        { "invalid letter", { "-z" }, "fail 2: rm: invalid option -- 'z'\nUsage: rm [OPTION]... [FILE]..." },
        { "unrecognized long", { "--recurs" }, "fail 2: rm: unrecognized option '--recurs'\nUsage: rm [OPTION]... [FILE]..." },
        { "switch with value", { "--force=yes" },
            "fail 2: rm: option '--force' doesn't allow an argument\nUsage: rm [OPTION]... [FILE]..." },
        { "long value missing", { "--lines" },
            "fail 2: rm: option requires an argument -- 'lines'\nUsage: rm [OPTION]... [FILE]..." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter set holds plain switches, the second those that take a value.
        EXPECT_EQ(summary(options("rm", c.words, U"rRfdiv", U"n", rm_long)), c.expected);
    }
}

TEST(ShellOptions, UnicodeLetters)
{
    // The accented letter is two bytes in UTF-8 but must be read as one option letter. The `x`
    // after it ends the word, so its value comes from the next word.
    std::vector<std::string> words = { "-éx", "v" };
    auto parsed = options("cmd", words, U"é", U"x", {});
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->options.size(), 2u);
    EXPECT_EQ(parsed->options[0].first, U'é');
    EXPECT_EQ(parsed->options[1], std::make_pair(U'x', std::string("v")));
    std::vector<std::string> missing = { "-x" };
    // The first 39 characters are the message up to the line break before the usage text.
    EXPECT_EQ(options("cmd", missing, U"", U"x", {}).error().message.substr(0, 39), "cmd: option requires an argument -- 'x'");
}

TEST(ShellOptions, PowershellSwitches)
{
    std::vector<std::string> words = { "-Recurse", "-Force", "dir", "-force" };
    // The match is on the exact spelling, so lower-case "-force" passes through unchanged, as does
    // the operand.
    EXPECT_EQ(powershell_switches(words), (std::vector<std::string> { "-r", "-f", "dir", "-force" }));
}

TEST(ShellUsage, Lines)
{
    struct UsageCase {
        const char* name;
        const char* line;
    };
    // A name without its own entry falls back to the general form with the name filled in. The
    // lookup is case-sensitive, so "Grep" gets the fallback, and an empty name leaves two spaces.
    constexpr UsageCase cases[] = {
        { "grep", "Usage: grep [OPTION]... PATTERNS [FILE]..." },
        { "tail", "Usage: head [OPTION]... [FILE]..." },
        { "sha256sum", "Usage: md5sum [OPTION]... [FILE]..." },
        { "read", "Usage: read [OPTION]... [FILE]..." },
        { "Grep", "Usage: Grep [OPTION]... [FILE]..." },
        { "", "Usage:  [OPTION]... [FILE]..." },
        { "xargs", "Usage: xargs [-0rt] [-d delim] [-I replace-str] [-n max-args] [-P max-procs] [command [args...]]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(usage_line(c.name), c.line);
    }
}

} // namespace
} // namespace hv::command
