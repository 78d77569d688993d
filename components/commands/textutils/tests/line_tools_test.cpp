// What the golden cases cannot show of the line tools: the bytes and times of the
// files they write, their bounds, and the budgets xargs draws on.
#include <algorithm>

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/commands/textutils/split.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::textutils {
namespace {

using testing::machine;
using testing::put_file;
using testing::run_line;

// A path that cannot be read is recorded as a failure and yields empty text, so the calling test
// goes on. EXPECT is used because ASSERT needs a function that returns nothing.
std::string contents(const computer::Computer& computer, std::string_view path)
{
    auto bytes = computer.vfs.read(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(Split, PiecesJoinIntoTheInputByteForByte)
{
    struct Case {
        std::string_view name;
        std::string input;
        std::string_view line;
        std::vector<std::string> pieces;
    };
    // With -b the cut falls between bytes, even inside a character, and nothing is repaired on the
    // way. The last case is the exception to the test's name: under -l an unfinished last line
    // gains a line feed, so the pieces join into one byte more than the input.
    const Case cases[] = {
        { "a character cut in two", "\xC3\xA9", "split -b 1 f p", { "\xC3", "\xA9" } },
        { "bytes that are not UTF-8", "a\xFF\xFE" "b\xC3", "split -b 2 f p", { "a\xFF", "\xFE" "b", "\xC3" } },
        { "lines keep their bytes", "\xFF\n\xFE\n", "split -l 1 f p", { "\xFF\n", "\xFE\n" } },
        { "a final line gets its line feed", "1\n2\n3", "split -l 2 f p", { "1\n2\n", "3\n" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = machine();
        put_file(computer, "/home/ana/f", c.input);
        // The last argument is the time of the run, which the pieces must carry as their
        // modification time.
        auto outcome = run_line(computer, c.line, 5'000'000);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        std::string names[] = { "paa", "pab", "pac" };
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(contents(computer, "/home/ana/" + names[i]), c.pieces[i]);
        EXPECT_FALSE(computer.vfs.read("/home/ana/" + names[c.pieces.size()]).has_value());
        auto meta = computer.vfs.metadata("/home/ana/paa", false);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->modified, 5'000'000u);
        EXPECT_EQ(meta->owner, "ana");
    }
}

TEST(Split, MorePiecesThanThisWorldWritesAreRefusedBeforeAnyIsWritten)
{
    auto computer = machine();
    put_file(computer, "/home/ana/f", std::string(max_split_pieces + 1, 'x'));
    // Four suffix letters allow 26^4 = 456976 names, so the refusal comes from the limit on pieces
    // and not from a lack of names.
    auto outcome = run_line(computer, "split -b 1 -a 4 f p");
    EXPECT_EQ(outcome.err, "split: too many output files: 65537 (this world writes at most 65536)\n");
    EXPECT_EQ(outcome.code, 1);
    // This would be the first piece; its absence shows that the pieces were counted before any was
    // written.
    EXPECT_FALSE(computer.vfs.read("/home/ana/paaaa").has_value());

    // Exactly the limit is still accepted.
    put_file(computer, "/home/ana/f", std::string(max_split_pieces, 'x'));
    EXPECT_EQ(run_line(computer, "split -b 1 -a 4 f p").code, 0);
    // The last piece has index 65535, which is 3, 18, 24, 15 in base 26 and so "dsyp".
    EXPECT_EQ(contents(computer, "/home/ana/pdsyp"), "x");
}

TEST(Tee, WritesAndAppendsAsTheUserAtTheTick)
{
    auto computer = machine();
    put_file(computer, "/home/ana/log", "old\n");
    // Mode 0444 lets the file be read but not written.
    put_file(computer, "/home/ana/theirs", "keep\n", 0444);
    // The refused file comes last here; the two before it must be written all the same, one
    // appended to and one created.
    auto outcome = run_line(computer, "echo new | tee -a log fresh theirs", 7'000'000);
    EXPECT_EQ(outcome.err, "tee: theirs: Permission denied\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(contents(computer, "/home/ana/log"), "old\nnew\n");
    EXPECT_EQ(contents(computer, "/home/ana/fresh"), "new\n");
    EXPECT_EQ(contents(computer, "/home/ana/theirs"), "keep\n");
    EXPECT_EQ(computer.vfs.metadata("/home/ana/fresh", false)->modified, 7'000'000u);
}

TEST(Yes, ALineTooLongForTenThousandCopiesIsRefused)
{
    auto computer = machine();
    // With its line feed the line has 30001 bytes, and ten thousand copies make 300,010,000, past
    // the limit. The second line comes to 200,010,000 and fits.
    auto outcome = run_line(computer, "yes " + std::string(30000, 'y') + " | wc -l");
    EXPECT_EQ(outcome.err, "yes: output too large (this world holds at most 268435456 bytes)\n");
    EXPECT_EQ(run_line(computer, "yes " + std::string(20000, 'y') + " | wc -l").out, "10000\n");
}

TEST(Cut, OutputDelimitersPastTheLargestSizeAreRefused)
{
    // 2,000 one-character runs joined by 60,000-byte delimiters on each of 3 lines.
    auto computer = machine();
    put_file(computer, "/home/ana/f", std::string(4000, 'x') + "\n" + std::string(4000, 'x') + "\n" + std::string(4000, 'x') + "\n");
    std::string list;
    // Only odd positions are listed, so no two touch and each stays a run of its own.
    for (int i = 1; i <= 4000; i += 2)
        list += std::to_string(i) + ",";
    put_file(computer, "/home/ana/run", "cut -c " + list + " -O \"$(cat d)\" f | wc -c");
    put_file(computer, "/home/ana/d", std::string(60000, '-'));
    // Each line needs 1999 delimiters of 60,000 bytes, or 119,940,000 bytes. Two lines fit under
    // 268,435,456 and the third does not.
    auto outcome = run_line(computer, "bash run");
    EXPECT_EQ(outcome.err, "cut: output too large (this world holds at most 268435456 bytes)\n");
}

TEST(Xargs, RunsDrawOnTheCallersBudgetAndStopWhenItIsSpent)
{
    // 20,000 items, one run each: the run's 10,000 commands end it, not the items.
    auto computer = machine();
    std::string items;
    for (int i = 0; i < 20000; ++i)
        items += "x\n";
    put_file(computer, "/home/ana/items", items);
    auto outcome = run_line(computer, "xargs -n 1 echo < items");
    auto lines = static_cast<std::size_t>(std::ranges::count(outcome.out, '\n'));
    // Each run that succeeds prints one line. The range leaves open how many of the 10,000
    // commands go to anything besides the echo runs.
    EXPECT_GT(lines, 9000u);
    EXPECT_LT(lines, 10000u);
    EXPECT_NE(outcome.err.find("command budget exhausted after 10000 commands"), std::string::npos) << outcome.err;
    // The refused run counts as an ordinary failure, which cmd_xargs turns into 123 before it
    // leaves its loop.
    EXPECT_EQ(outcome.code, 123);
}

TEST(Xargs, RunsInTheWorkingDirectoryWithoutChangingIt)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/d", "ana", 0);
    computer.cwd = "/home/ana/d";
    // touch gets a relative name, so the file shows which directory the run used. pwd runs only if
    // xargs succeeded, and shows that the directory is still the same afterwards.
    auto outcome = run_line(computer, "echo f | xargs touch && pwd");
    EXPECT_EQ(outcome.out, "/home/ana/d\n");
    EXPECT_TRUE(computer.vfs.read("/home/ana/d/f").has_value());
}

} // namespace
} // namespace hv::commands::textutils
