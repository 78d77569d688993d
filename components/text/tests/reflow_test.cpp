/*
 * Checks wrapping text into rows and the reverse step, finding where given rows lie in the
 * original lines. Fixed examples pin both functions; then random small texts compare reflow with a
 * slow search that tries each starting place in order. Some of those random rows come from
 * wrap_text, so the two functions are also exercised together. A placement covers the rows as a
 * whole or the result is empty.
 */
#include "hv/text/reflow.hpp"

#include <gtest/gtest.h>

namespace hv::text {
namespace {

using Rows = std::vector<std::string>;

TEST(TextReflow, WrapText)
{
    EXPECT_EQ(wrap_text("abcdef", 4), (Rows{"abcd", "ef"}));
    // A width of 0 acts as 1, so wrapping still moves forward.
    EXPECT_EQ(wrap_text("abc", 0), (Rows{"a", "b", "c"}));
    EXPECT_EQ(wrap_text("a\n\nb", 4), (Rows{"a", "", "b"}));
    EXPECT_EQ(wrap_text("", 4), (Rows{""}));
    // A line feed at the end opens one more, empty row; "ab" without it would give a single row.
    EXPECT_EQ(wrap_text("ab\n", 4), (Rows{"ab", ""}));
    // Wide characters take two columns; a combining mark stays with its letter.
    EXPECT_EQ(wrap_text("中文字", 4), (Rows{"中文", "字"}));
    // The e and its accent fill one column together, which leaves room for the a in a width of 2.
    // Counting the accent as a column would push the a to the next row.
    EXPECT_EQ(wrap_text("e\xCC\x81" "ab", 2), (Rows{"e\xCC\x81" "a", "b"}));
}

// The expected place of one row: the index of its source line, the character position within that
// line, and whether the row starts after the line's beginning.
struct Placement {
    std::uint32_t logical;
    std::uint32_t offset;
    bool continuation;
};

void expect_placed(const std::vector<TextLine>& got, const std::vector<Placement>& want)
{
    // Stops this helper before the loop can index past the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].logical, want[i].logical);
        EXPECT_EQ(got[i].offset, want[i].offset);
        EXPECT_EQ(got[i].continuation, want[i].continuation);
        // The two optional members must stay empty, because reflow is given nothing but lines and
        // rows.
        EXPECT_FALSE(got[i].wrapped_from.has_value());
        EXPECT_FALSE(got[i].pane.has_value());
    }
}

TEST(TextReflow, PlacesRows)
{
    expect_placed(reflow({"hello world"}, {"hello ", "world"}), {{0, 0, false}, {0, 6, true}});
    expect_placed(reflow({"ab", "", "cd"}, {"ab", "", "cd"}), {{0, 0, false}, {1, 0, false}, {2, 0, false}});
    expect_placed(reflow({"one", "two", "three"}, {"two", "thr", "ee"}),
                  {{1, 0, false}, {2, 0, false}, {2, 3, true}});
    // Offsets count characters.
    expect_placed(reflow({"\xC3\xA9" "abc"}, {"abc"}), {{0, 1, true}});
}

TEST(TextReflow, SkipsPlacesWhereTheRestDoesNotFit)
{
    // "ab" first occurs in line 0, where "zz" does not follow; the placement in line 1 wins.
    expect_placed(reflow({"abxx", "ab", "zz"}, {"ab", "zz"}), {{1, 0, false}, {2, 0, false}});
}

TEST(TextReflow, FailsWhole)
{
    EXPECT_TRUE(reflow({"abc"}, {}).empty());
    EXPECT_TRUE(reflow({"abc"}, {"abd"}).empty());
    EXPECT_TRUE(reflow({"ab"}, {"ab", "c"}).empty());          // more rows than lines
    EXPECT_TRUE(reflow({"abc", "d"}, {"a", "c"}).empty());     // skips text
    EXPECT_TRUE(reflow({"ab"}, {"ab", ""}).empty());           // past the last line
    EXPECT_TRUE(reflow({"ab", "cd"}, {"ab", "", "cd"}).empty()); // empty row on a non-empty line
    EXPECT_TRUE(reflow({"ab"}, {""}).empty());                 // not even at the line's end
    expect_placed(reflow({"ab", ""}, {""}), {{1, 0, false}});
}

} // namespace
} // namespace hv::text

namespace hv::text {
namespace {

// The definition itself: every starting place in order, every row walked from it.
std::vector<TextLine> reflow_by_walking(const std::vector<std::string>& lines, const std::vector<std::string>& rows)
{
    if (rows.empty())
        return {};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The end position is included so that an empty line still has one starting place, offset
        // 0, for an empty row.
        for (std::size_t p = 0; p <= lines[i].size(); ++p) {
            std::vector<TextLine> placed;
            std::size_t line = i, at = p;
            bool fits = true;
            for (const auto& row : rows) {
                // The line index is tested first because the later conditions read lines[line]. An
                // empty row matches an empty line and nothing else. The position never exceeds the
                // line's length, which compare requires, as it would throw otherwise.
                if (line >= lines.size() || (row.empty() && !lines[line].empty())
                    || lines[line].compare(at, row.size(), row) != 0 || at + row.size() > lines[line].size()) {
                    fits = false;
                    break;
                }
                // The second member is the continuation flag and the third the offset. Offsets
                // here are bytes, which equal characters as long as the test texts stay ASCII.
                placed.push_back(TextLine { std::uint32_t(line), at != 0, std::uint32_t(at), {}, {} });
                if (at + row.size() < lines[line].size()) {
                    at += row.size();
                } else {
                    ++line;
                    at = 0;
                }
            }
            if (fits)
                return placed;
        }
    }
    return {};
}

TEST(TextReflow, AgreesWithWalkingEveryPlace)
{
    // Small texts over two letters, so that rows match in many places.
    std::uint64_t state = 12345;
    // The fixed seed makes a failing round repeatable. The upper bits are used because the low
    // bits of such a generator repeat after short periods. The bound must not be zero, which is
    // why a random line is picked only when there is one.
    auto next = [&](std::uint64_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % bound;
    };
    auto word = [&](std::uint64_t longest) {
        std::string text;
        for (auto n = next(longest + 1); n > 0; --n)
            text += char('a' + next(2));
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string> lines(next(6));
        for (auto& line : lines)
            line = word(7);
        std::vector<std::string> rows(next(5));
        for (auto& row : rows)
            row = word(3);
        // Often the rows are a real wrap of some of the lines, with a stray row added.
        if (!lines.empty() && next(2) == 0) {
            auto from = next(lines.size());
            std::string joined;
            // Joins up to three consecutive lines with line feeds, so the wrapped rows can cross
            // line boundaries.
            for (auto l = from; l < lines.size() && l < from + 3; ++l)
                joined += (l == from ? "" : "\n") + lines[l];
            // The cut can fall anywhere up to the end of the text, so the first row often starts
            // inside a line. Widths run from 1 to 3.
            rows = wrap_text(joined.substr(next(joined.size() + 1)), 1 + next(3));
            if (next(3) == 0)
                rows.push_back(word(2));
        }
        std::string shown;
        for (auto& l : lines) shown += "[" + l + "]";
        shown += " rows ";
        for (auto& r : rows) shown += "[" + r + "]";
        SCOPED_TRACE(shown);
        auto got = reflow(lines, rows);
        auto want = reflow_by_walking(lines, rows);
        // The sizes must agree before the loop reads both vectors, and an empty result on one side
        // alone is a failure too.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].logical, want[k].logical);
            EXPECT_EQ(got[k].offset, want[k].offset);
            EXPECT_EQ(got[k].continuation, want[k].continuation);
        }
    }
}

} // namespace
} // namespace hv::text
