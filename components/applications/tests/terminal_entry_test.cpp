/*
 * Checks what a terminal entry keeps of a command's run and how the entry is written to and read
 * from JSON. Entries built with TerminalEntry::make have ill-formed bytes replaced, long outputs
 * cut with a note and an empty prompt filled in. Entries read from JSON do not go through those
 * rules, so a long output and an empty prompt come back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/applications/terminal_entry.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/testing.hpp"

namespace {

using hv::applications::TerminalEntry;

// `n` bytes of ASCII with a two-byte "é" starting at byte `at`.
std::string with_e_acute(std::size_t n, std::size_t at)
{
    std::string text(n, 'x');
    // Two bytes replace two, so the text stays n bytes long; at + 2 must not exceed n.
    text.replace(at, 2, "\xc3\xa9");
    return text;
}

TEST(TerminalEntry, OutputsAreCutAtACharacterBoundaryWithANote)
{
    struct Case {
        const char* name;
        std::string output;
        std::string kept;
    };
    // The bound is 4096 bytes, and a character that crosses it is dropped whole. An é at 4095
    // would end at 4097, so 4095 bytes stay and the note counts 5000 - 4095 = 905. The note itself
    // comes on top of the bound.
    const Case cases[] = {
        { "short", "hi\n", "hi\n" },
        { "exactly the bound", std::string(4096, 'a'), std::string(4096, 'a') },
        { "one byte over", std::string(4097, 'a'), std::string(4096, 'a') + "\n[\u2026 1 bytes truncated]" },
        { "a character across the bound", with_e_acute(5000, 4095), with_e_acute(5000, 4095).substr(0, 4095) + "\n[\u2026 905 bytes truncated]" },
        { "a character at the bound", with_e_acute(5000, 4096), std::string(4096, 'x') + "\n[\u2026 904 bytes truncated]" },
        { "a four-byte character across the bound", std::string(4094, 'x') + "\xf0\x9f\x98\x80" + "yy",
            std::string(4094, 'x') + "\n[\u2026 6 bytes truncated]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = TerminalEntry::make("$ ", "run", c.output, "", 0);
        EXPECT_EQ(entry.stdout_text, c.kept);
        auto errors = TerminalEntry::make("$ ", "run", "", c.output, 0);
        EXPECT_EQ(errors.stderr_text, c.kept);
        EXPECT_EQ(errors.stdout_text, "");
    }

    // Each output on its own; the prompt and the command line are never cut.
    std::string long_line(10000, 'c');
    auto entry = TerminalEntry::make(std::string(5000, 'p'), long_line, "out", std::string(4097, 'e'), -1);
    EXPECT_EQ(entry.prompt, std::string(5000, 'p'));
    EXPECT_EQ(entry.command, long_line);
    EXPECT_EQ(entry.stdout_text, "out");
    EXPECT_EQ(entry.stderr_text, std::string(4096, 'e') + "\n[\u2026 1 bytes truncated]");
    EXPECT_EQ(entry.exit_code, -1);
}

// A command may write any bytes: the entry keeps text that its JSON form reads back.
TEST(TerminalEntry, IllFormedOutputIsRepaired)
{
    // Repair comes before the cut. In the first output the two stray bytes become one replacement
    // character each. In the second they grow from 2 to 6 bytes, 4101 in all; the first of them
    // crosses byte 4096, so both go and the note counts 6, not 2.
    auto entry = TerminalEntry::make("$", "cat blob", "a\xff\xc3(b", std::string(4095, 'x') + "\x80\x80", 1);
    EXPECT_EQ(entry.stdout_text, "a\uFFFD\uFFFD(b");
    EXPECT_EQ(entry.stderr_text, std::string(4095, 'x') + "\n[\u2026 6 bytes truncated]");
    auto read = hv::json::from_text<TerminalEntry>(hv::json::to_text(entry));
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(*read, entry);
}

TEST(TerminalEntry, AnEmptyPromptIsTheDollarSign)
{
    EXPECT_EQ(TerminalEntry::make("", "ls", "", "", 0).prompt, "$");
    EXPECT_EQ(TerminalEntry::make("ana@box:~$  ", "ls", "", "", 0).prompt, "ana@box:~$  ");
}

TEST(TerminalEntry, JsonForm)
{
    using hv::json::testing::round_trip;
    // An object may leave out the outputs and the status, which become empty and 0, but not the
    // prompt; an array is read by position. The result column holds the rewritten JSON or the
    // error message.
    const hv::json::testing::Case cases[] = {
        { "only the required", R"({"command":"ls","prompt":"$"})", R"({"prompt":"$","command":"ls","stdout":"","stderr":"","exit_code":0})" },
        { "array", R"(["$","ls","a","b",2])", R"({"prompt":"$","command":"ls","stdout":"a","stderr":"b","exit_code":2})" },
        { "six values", R"(["$","ls","a","b",2,0])", "trailing characters at line 1 column 21" },
        { "no prompt", R"({"command":"ls"})", "missing field `prompt` at line 1 column 16" },
        { "fractional status", R"({"prompt":"$","command":"ls","exit_code":1.0})", "invalid type: floating point `1.0`, expected i32 at line 1 column 44" },
        { "lowest status", R"({"prompt":"$","command":"ls","exit_code":-2147483648})",
            R"({"prompt":"$","command":"ls","stdout":"","stderr":"","exit_code":-2147483648})" },
        { "status past 32 bits", R"({"prompt":"$","command":"ls","exit_code":-2147483649})",
            "invalid value: integer `-2147483649`, expected i32 at line 1 column 52" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<TerminalEntry>(c.text), c.result);
    }
    // Entries read are taken as they stand: no bound.
    auto long_output = R"({"prompt":"","command":"","stdout":")" + std::string(9000, 'a') + R"("})";
    auto read = hv::json::from_text<TerminalEntry>(long_output);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stdout_text.size(), 9000u);
    EXPECT_EQ(read->prompt, "");
}

} // namespace
