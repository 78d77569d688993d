/*
 * Tests the golden machinery itself, first its text functions on plain strings and then the checks
 * on real files. The GoldenFolder tests each get a temporary folder, write scripts and outputs
 * into it, and run check_golden with echo_run, so no shell takes part. A failure that a check
 * should raise is caught by EXPECT_NONFATAL_FAILURE; a bare call to a check expects success, since
 * any failure it adds fails the test. Setting HV_GOLDEN_UPDATE affects the whole process, so the
 * fixture clears it after each test.
 */
#include "hv/command/testing/golden.hpp"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace hv::command::testing {
namespace {

TEST(GoldenForm, WritesAndReadsBack)
{
    struct Case {
        const char* name;
        GoldenOutcome outcome;
        std::string_view form;
    };
    // Each row is both written and read back. The string with a zero byte needs its length of 8,
    // as the literal alone would end at that byte. A cut-off sequence (`\xe2\x82`) is escaped byte
    // by byte while the complete `\xc3\xa9` stays. Output that looks like a marker must come back
    // as output.
    const Case cases[] = {
        { "nothing", { "", "", 0 }, "--- status 0\n" },
        { "lines", { "a\n\nb\n", "", 0 }, "--- stdout\na\n\nb\n--- status 0\n" },
        { "one empty line", { "\n", "", 0 }, "--- stdout\n\n--- status 0\n" },
        { "no final line feed", { "", "not found: x", 1 }, "--- stderr\nnot found: x\n\\ no newline at end\n--- status 1\n" },
        { "both streams", { "out\n", "err\n", 2 }, "--- stdout\nout\n--- stderr\nerr\n--- status 2\n" },
        { "backslashes", { "a\\b\\\\\n", "", 0 }, "--- stdout\na\\\\b\\\\\\\\\n--- status 0\n" },
        { "control bytes and tabs", { std::string("a\0b\tc\r\x1b\x7f", 8), "", 0 },
            "--- stdout\na\\x00b\tc\\x0d\\x1b\\x7f\n\\ no newline at end\n--- status 0\n" },
        { "bytes that are not UTF-8", { "\xc3\xa9\xff\xe2\x82\n", "", 0 }, "--- stdout\n\xc3\xa9\\xff\\xe2\\x82\n--- status 0\n" },
        { "blanks ending a line", { "a \t\n  \nb\n", "", 0 }, "--- stdout\na\\x20\\x09\n\\x20\\x20\nb\n--- status 0\n" },
        { "lines like markers", { "--- status 0\n---\n", "\\ no newline at end\n", 0 },
            "--- stdout\n\\x2d-- status 0\n\\x2d--\n--- stderr\n\\\\ no newline at end\n--- status 0\n" },
        { "negative status", { "", "", -1 }, "--- status -1\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_golden(c.outcome), c.form);
        auto back = parse_golden(c.form);
        // Stops here on a failed parse, because the next line reads the value.
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, c.outcome);
    }
}

TEST(GoldenForm, RefusesMalformedFiles)
{
    struct Case {
        std::string_view form;
        std::string_view message;
    };
    // Standard error before standard output is reported at the status check, as the parser has by
    // then passed the place for standard output. Text after the status gives a message that quotes
    // the status line itself. Ten digits are one more than a status may have.
    const Case cases[] = {
        { "", "the expected file does not end with a line feed" },
        { "--- status 0", "the expected file does not end with a line feed" },
        { "hello\n--- status 0\n", "expected `--- status N`, got `hello`" },
        { "--- stdout\na\n", "missing `--- status N`" },
        { "--- stdout\n--- status 0\n", "`--- stdout` without any line" },
        { "--- stderr\na\n--- stdout\nb\n--- status 0\n", "expected `--- status N`, got `--- stdout`" },
        { "--- stdout\na\\q\n--- status 0\n", "a lone backslash in `a\\q`" },
        { "--- status 0\nmore\n", "expected `--- status N`, got `--- status 0`" },
        { "--- status x\n", "invalid status `x`" },
        { "--- status 1234567890\n", "invalid status `1234567890`" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        auto parsed = parse_golden(c.form);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), c.message);
    }
}

TEST(GoldenScript, HeaderAndText)
{
    // The second line has two blanks after its colon, of which only one is dropped; the third has
    // an empty value, which is allowed.
    auto script = parse_golden_script("#@ fixture: tree\n#@ now:  5s\n#@ empty:\necho a\n\necho b\n");
    ASSERT_TRUE(script) << script.error();
    ASSERT_EQ(script->header.size(), 3u);
    EXPECT_EQ(script->header[0].key, "fixture");
    EXPECT_EQ(script->header[0].value, "tree");
    EXPECT_EQ(script->header[1].value, " 5s");
    EXPECT_EQ(script->header[2].value, "");
    EXPECT_EQ(script->header[2].line, 3u);
    EXPECT_EQ(script->text, "echo a\n\necho b");

    // Only the file's own final line feed goes; a comment line is script.
    EXPECT_EQ(parse_golden_script("echo a\n\n")->text, "echo a\n");
    EXPECT_EQ(parse_golden_script("echo a")->text, "echo a");
    EXPECT_EQ(parse_golden_script("# note\n#@ key: v\n")->text, "# note\n#@ key: v");
    EXPECT_TRUE(parse_golden_script("")->header.empty());

    // In turn: no blank after `#@`, a capital in the key, no colon, and an empty key. All four
    // share one message.
    for (std::string_view bad : { "#@fixture: x\n", "#@ Fixture: x\n", "#@ fixture x\n", "#@ : x\n" }) {
        SCOPED_TRACE(bad);
        auto refused = parse_golden_script(bad);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().starts_with("line 1: expected `#@ key: value`")) << refused.error();
    }
}

TEST(GoldenScript, Words)
{
    using Words = std::vector<std::string>;
    // The quoted word holds nine bytes, the last of them zero, so the expected string is built
    // with its length. The closing `""` must give an empty word, not be skipped.
    EXPECT_EQ(golden_words("  /home/ana/f  \"a b\\n\\t\\\\\\\"\\x41\\0\" 0600 \"\""),
        (Words { "/home/ana/f", std::string("a b\n\t\\\"A\0", 9), "0600", "" }));
    EXPECT_EQ(golden_words(""), Words {});
    // In turn: no closing quote, text right after one, an unknown escape, and `\x` with a single
    // digit.
    for (std::string_view bad : { "\"open", "\"a\"b", "\"\\q\"", "\"\\x4\"" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(golden_words(bad));
    }
}

TEST(GoldenDiff, MarksLinesOfEachSide)
{
    // After the common `c`, neither `--- status 0` nor `d` has a partner, and the tie puts the
    // expected line first. Its diff line has four dashes: the mark and the three of the text.
    EXPECT_EQ(golden_diff("--- stdout\na\nb\nc\n--- status 0\n", "--- stdout\na\nc\nd\n--- status 1\n"),
        " --- stdout\n a\n-b\n c\n---- status 0\n+d\n+--- status 1\n");
    EXPECT_EQ(golden_diff("x\n", "x\n"), " x\n");
}

// A folder of cases in a temporary host directory, removed afterwards.
class GoldenFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `mkdtemp` replaces the `XXXXXX` in place, so the pattern has to be a writable string,
        // and it holds the folder's real name afterwards. A failed ASSERT in SetUp keeps the test
        // body from running.
        std::string pattern = (std::filesystem::temp_directory_path() / "hv-golden-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    // Runs after a failed test as well, so rebaselining cannot stay on for the tests that follow
    // in the same process.
    void TearDown() override
    {
        ::unsetenv("HV_GOLDEN_UPDATE");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Creates the folders in between, so `b/two.sh` works at once, and replaces a file that
    // exists. The stream is a temporary and closes at the end of its statement, so the next call
    // sees the full text.
    void write(std::string_view name, std::string_view text)
    {
        auto path = m_folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that is missing reads as empty text.
    std::string read(std::string_view name)
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_folder;
};

// Echoes the script to standard output, with the header's `status` as the status.
std::expected<GoldenOutcome, std::string> echo_run(const GoldenScript& script)
{
    // Puts back the line feed that parse_golden_script took off the script, so the script `hello`
    // gives a complete line.
    GoldenOutcome outcome { script.text + "\n", "", 0 };
    for (const auto& directive : script.header) {
        // Refusing other keys gives the tests a run that fails by itself, apart from one whose
        // output differs.
        if (directive.key != "status")
            return std::unexpected("unknown key `" + directive.key + "`");
        outcome.code = std::stoi(directive.value);
    }
    return outcome;
}

TEST_F(GoldenFolder, DiscoversCasesInNameOrder)
{
    // Written in the reverse of name order, with a file that is no script, so the order found
    // below has to come from sorting.
    write("b/two.sh", "two\n");
    write("a-one.sh", "one\n");
    write("notes.txt", "");
    auto cases = discover_golden(m_folder);
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].name, "a-one");
    EXPECT_EQ(golden_test_name(cases[0]), "a_one");
    EXPECT_EQ(cases[1].name, "b/two");
    EXPECT_EQ(cases[1].expected, m_folder / "b/two.out");
    EXPECT_TRUE(discover_golden(m_folder / "none").empty());
}

TEST_F(GoldenFolder, PassesOnlyOnTheSameBytes)
{
    write("case.sh", "#@ status: 3\nhello\n");
    write("case.out", "--- stdout\nhello\n--- status 3\n");
    // The case holds only paths, so the files can be rewritten below and checked again with the
    // same object.
    auto golden = discover_golden(m_folder).at(0);
    check_golden(golden, echo_run);

    write("case.out", "--- stdout\nhello\n--- status 0\n");
    EXPECT_NONFATAL_FAILURE(check_golden(golden, echo_run), "---- status 0\n+--- status 3");
    // The parser accepts the raw blank at the end of the line; the diff then shows it as `\x20`,
    // where it would otherwise be invisible.
    write("case.out", "--- stdout\nhello \n--- status 3\n");
    EXPECT_NONFATAL_FAILURE(check_golden(golden, echo_run), "-hello\\x20\n+hello\n");
    write("case.out", "--- stdout\nhello\n\\ no newline at end\n--- status 3\n");
    EXPECT_NONFATAL_FAILURE(check_golden(golden, echo_run), "differs");
    // Without a status the file cannot be parsed, and the parser's message is reported in place of
    // a diff.
    write("case.out", "--- stdout\nhello\n");
    EXPECT_NONFATAL_FAILURE(check_golden(golden, echo_run), "missing `--- status N`");
    write("case.sh", "#@ color: red\nhello\n");
    EXPECT_NONFATAL_FAILURE(check_golden(golden, echo_run), "unknown key `color`");
}

TEST_F(GoldenFolder, MissingOutputFailsUnlessRebaselining)
{
    write("case.sh", "hi\n");
    auto golden = discover_golden(m_folder).at(0);
    EXPECT_NONFATAL_FAILURE(check_golden(golden, echo_run), "case.out is missing; its run gave:\n--- stdout\nhi\n");

    ::setenv("HV_GOLDEN_UPDATE", "0", 1);
    // The value `0` counts as off, so the missing file still fails and is not written.
    EXPECT_NONFATAL_FAILURE(check_golden(golden, echo_run), "is missing");
    ::setenv("HV_GOLDEN_UPDATE", "1", 1);
    check_golden(golden, echo_run);
    EXPECT_EQ(read("case.out"), "--- stdout\nhi\n--- status 0\n");
    // A file that exists but differs is overwritten too, and the check adds no failure.
    write("case.out", "--- stdout\nold\n--- status 0\n");
    check_golden(golden, echo_run);
    EXPECT_EQ(read("case.out"), "--- stdout\nhi\n--- status 0\n");
}

TEST_F(GoldenFolder, FolderCheck)
{
    EXPECT_NONFATAL_FAILURE(check_golden_folder(m_folder), "no golden case");
    write("a.sh", "a\n");
    // This is not what `a.sh` would give; the folder check looks at names only and runs nothing.
    write("a.out", "--- status 0\n");
    check_golden_folder(m_folder);
    write("gone.out", "--- status 0\n");
    EXPECT_NONFATAL_FAILURE(check_golden_folder(m_folder), "gone.out has no script beside it");
    // EXPECT_NONFATAL_FAILURE accepts exactly one failure, so the stray output has to go before
    // the next check.
    std::filesystem::remove(m_folder / "gone.out");
    // Both names become `a_b`. Neither script has an output file, which the folder check leaves to
    // check_golden.
    write("a-b.sh", "");
    write("a_b.sh", "");
    EXPECT_NONFATAL_FAILURE(check_golden_folder(m_folder), "share one test name");
}

} // namespace
} // namespace hv::command::testing
