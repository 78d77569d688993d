/*
 * Checks how text is laid on a terminal's grid of columns: how wide it is, how it splits into
 * units, how columns map to bytes and how rows wrap. Positions are byte offsets into the UTF-8
 * text while widths count columns, so the expected numbers often differ for the same character.
 * The last tests cover shaped output, where right-to-left order and joined letters come in.
 */
#include "hv/text/terminal.hpp"

#include <gtest/gtest.h>

namespace hv::text::terminal {
namespace {

TEST(TextTerminal, Columns)
{
    struct Case {
        const char* name;
        const char* text;
        std::size_t expected;
    };
    // Width belongs to the whole cluster: the heart takes one column alone and two with its
    // presentation selector, and the two regional indicators of the flag share two columns.
    static constexpr Case cases[] = {
        {"hello", "hello", 5},
        {"two han", "中文", 4},
        {"emoji with presentation selector", "\xE2\x9D\xA4\xEF\xB8\x8F", 2},
        {"heart alone", "\xE2\x9D\xA4", 1},
        {"flag", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2},
        {"combining accent", "e\xCC\x81", 1},
        {"leading jamo and vowel jamo", "\xE1\x84\x80\xE1\x85\xA1", 2},
        {"zero width space", "a\xE2\x80\x8B" "b", 2},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(columns(c.text), c.expected);
    }
}

TEST(TextTerminal, UnitsKeepZeroWidthWithThePreviousCharacter)
{
    std::vector<Unit> us = units("a\xE2\x80\x8B" "b", Lang::none);
    ASSERT_EQ(us.size(), 2u);
    // The unit runs from byte 0 up to, but not including, byte 4: one byte for a and three for the
    // zero-width space, which adds no column.
    EXPECT_EQ(us[0], (Unit{0, 4, 1, std::nullopt}));
    EXPECT_EQ(us[1], (Unit{4, 5, 1, std::nullopt}));
    // A text starting with a zero-width character opens a unit for it.
    EXPECT_EQ(units("\xCC\x81", Lang::none).size(), 1u);
    // The Japanese face is expected only if it covers the character, so the test holds with either
    // set of glyphs.
    EXPECT_EQ(units("中", Lang::ja)[0].face, covers(FaceId::Jp, U'中') ? FaceId::Jp : FaceId::Sc);
}

TEST(TextTerminal, ByteAtColumn)
{
    const std::string han = "中文";
    EXPECT_EQ(byte_at_column(han, 0), 0u);
    // Column 1 is the second half of the first character, and the answer is the next boundary,
    // byte 3, not a position inside the character.
    EXPECT_EQ(byte_at_column(han, 1), 3u);
    EXPECT_EQ(byte_at_column(han, 2), 3u);
    EXPECT_EQ(byte_at_column(han, 4), std::nullopt);
    EXPECT_EQ(byte_at_column("abc", 2), 2u);
    EXPECT_EQ(cluster_columns("a中b"), (std::vector<ColumnAt>{{0, 0}, {1, 1}, {4, 3}}));
}

TEST(TextTerminal, Wrap)
{
    using Rows = std::vector<ByteRange>;
    EXPECT_EQ(wrap("abcd", 2), (Rows{{0, 2}, {2, 4}}));
    EXPECT_EQ(wrap("abc", 0), (Rows{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(wrap("", 3), (Rows{{0, 0}}));
    // A character wider than the row still gets a row of its own; otherwise wrapping could not
    // advance.
    EXPECT_EQ(wrap("中a", 1), (Rows{{0, 3}, {3, 4}}));
    EXPECT_EQ(wrap("e\xCC\x81" "e\xCC\x81", 1), (Rows{{0, 3}, {3, 6}}));
}

TEST(TextTerminal, IsSimple)
{
    EXPECT_TRUE(is_simple("hello, world"));
    EXPECT_TRUE(is_simple("\xE2\x94\x80")); // box drawing, drawn by the mono face
    EXPECT_FALSE(is_simple("中"));
    EXPECT_FALSE(is_simple("\xD7\xA9"));
    EXPECT_FALSE(is_simple("a\xE2\x80\x8B"));
}

TEST(TextTerminal, LayoutLineOrdersRightToLeftClusters)
{
    // An Arabic word then Latin text: Arabic first, its clusters last-to-first, columns left to right.
    const std::string text = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ab";
    // Clusters arrive in visual order, so byte offsets can fall while columns rise.
    std::vector<TermCluster> clusters = layout_line(text, 16);
    ASSERT_GE(clusters.size(), 4u);
    std::uint32_t column = 0;
    for (const TermCluster& c : clusters) {
        EXPECT_EQ(c.column, column);
        column += c.width;
    }
    EXPECT_EQ(column, columns(text));
    EXPECT_TRUE(clusters[0].rtl);
    EXPECT_EQ(clusters[0].face, FaceId::Arabic);
    EXPECT_GT(clusters[0].start, clusters[1].start); // last-to-first among themselves
    EXPECT_FALSE(clusters.back().rtl);
    // The last cluster is the one-byte "b", hence it starts one byte before the end.
    EXPECT_EQ(clusters.back().start, text.size() - 1);
}

TEST(TextTerminal, ConjunctIsOneShapedUnit)
{
    // Three code points of three bytes each must give one unit and one cluster.
    const std::string conjunct = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7"; // ka, virama, ssa
    std::vector<Unit> us = units(conjunct, Lang::none);
    ASSERT_EQ(us.size(), 1u);
    std::vector<TermCluster> clusters = layout_line(conjunct, 16);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_FALSE(clusters[0].glyphs.empty());
    EXPECT_GT(clusters[0].shaped_advance, 0);
}

} // namespace
} // namespace hv::text::terminal
