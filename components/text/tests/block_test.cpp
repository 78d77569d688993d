/*
 * Checks how `block` breaks text into lines, both for text measured from the width tables and for
 * text that needs shaping, and how `ellipsize` shortens a line. Expected widths are mostly
 * computed from the same metrics or from a `Ctx`, so the tests hold the paths against each other.
 * Widths passed in are whole pixels, while the widths of laid lines are in 64ths of a pixel.
 */
#include "hv/text/block.hpp"

#include <gtest/gtest.h>

#include "hv/text/metrics/measure.hpp"
#include "hv/text/metrics/tables.hpp"

namespace hv::text {
namespace {

constexpr Style regular{};

// Drops widths and glyphs so that line breaks can be compared as plain strings.
std::vector<std::string> texts(const std::vector<LaidLine>& lines)
{
    std::vector<std::string> out;
    for (const LaidLine& l : lines)
        out.push_back(l.text);
    return out;
}

using Texts = std::vector<std::string>;

TEST(TextBlock, Paragraphs)
{
    // An empty text still gives one line, a final newline opens an empty last line, and the
    // carriage return before a newline is dropped.
    EXPECT_EQ(texts(block(Typeface::deja_vu, regular, "", 16, 100, Glyphs::skip)), (Texts{""}));
    EXPECT_EQ(texts(block(Typeface::deja_vu, regular, "ab\n", 16, 100, Glyphs::skip)), (Texts{"ab", ""}));
    EXPECT_EQ(texts(block(Typeface::deja_vu, regular, "ab\r\ncd", 16, 100, Glyphs::skip)), (Texts{"ab", "cd"}));
}

TEST(TextBlock, TablePathWrapsWordByWord)
{
    // "hello" fits, "hello world" does not.
    std::uint32_t width = metrics::text_width(Typeface::deja_vu, regular, "hello ", 16) + 2;
    // The space that allowed the break stays at the end of the first line.
    EXPECT_EQ(texts(block(Typeface::deja_vu, regular, "hello world", 16, width, Glyphs::skip)),
              (Texts{"hello ", "world"}));
    // Zero width: a word per line, and a word that fits nowhere in single characters.
    // (the trailing space is spread like any other character).
    EXPECT_EQ(texts(block(Typeface::deja_vu, regular, "ab cd", 16, 0, Glyphs::skip)),
              (Texts{"a", "b", " ", "c", "d"}));
    // Without glyphs a table line has width 0; with glyphs its pen.
    std::vector<LaidLine> painted = block(Typeface::deja_vu, regular, "Hello", 16, 100, Glyphs::want);
    ASSERT_EQ(painted.size(), 1u);
    // In 64ths of a pixel, so about 40.6 pixels, well within the 100 allowed.
    EXPECT_EQ(painted[0].width, 2597);
    EXPECT_EQ(painted[0].glyphs.size(), 5u);
    EXPECT_EQ(block(Typeface::deja_vu, regular, "Hello", 16, 100, Glyphs::skip)[0].width, 0);
}

TEST(TextBlock, LongWordContinuesWithTheNextWords)
{
    // "abcdefgh" is wider than the line; its last part shares a line with "x".
    std::uint32_t width = metrics::text_width(Typeface::mono, regular, "abcde", 10);
    // The width is exactly five monospaced characters: "abcde" fills the first line, and "fgh x"
    // is five characters as well.
    EXPECT_EQ(texts(block(Typeface::mono, regular, "abcdefgh x", 10, width, Glyphs::skip)),
              (Texts{"abcde", "fgh x"}));
}

TEST(TextBlock, CjkBreaks)
{
    // Each Han character is 16 px at size 16; a width of 3 characters.
    const std::string text = "「中文」中文。中文";
    std::vector<std::string> lines = texts(block(Typeface::deja_vu, regular, text, 16, 48, Glyphs::skip));
    // With a single line the checks in the loop below would prove nothing about breaks.
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& l : lines) {
        joined += l;
        // A full stop or closing bracket must not open a line, and an opening bracket must not end
        // one.
        EXPECT_FALSE(l.starts_with("。")) << l;
        EXPECT_FALSE(l.starts_with("」")) << l;
        EXPECT_FALSE(l.ends_with("「")) << l;
    }
    // Breaking neither loses nor repeats a character.
    EXPECT_EQ(joined, text);
}

TEST(TextBlock, LatinInsideCjkBreaksOnlyAfterSpaces)
{
    const std::string text = "中文 hello world 中文";
    for (const std::string& l : texts(block(Typeface::deja_vu, regular, text, 16, 60, Glyphs::skip))) {
        // Either beginning would mean a break after the first letter of a word.
        EXPECT_FALSE(l.starts_with("ello")) << l;
        EXPECT_FALSE(l.starts_with("orld")) << l;
    }
}

TEST(TextBlock, ShapedLineKeepsItsTrailingSpace)
{
    const std::string arabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
    const std::string word = arabic.substr(0, arabic.find(' '));
    Ctx ctx = Ctx::create(Typeface::deja_vu, regular, 16, arabic);
    // Rounds 64ths up to whole pixels, so 65 becomes 2. The line then has room for the word, and
    // the second word has to go to a line of its own.
    auto width = static_cast<std::uint32_t>((ctx.line(word, false).width + 63) / 64);
    std::vector<LaidLine> lines = block(Typeface::deja_vu, regular, arabic, 16, width, Glyphs::skip);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, word + " ");
    std::string first = lines[0].text.substr(0, lines[0].text.size() - 1);
    // The trailing space adds its table advance to the shaped width of the word, although the
    // limit was measured without it.
    EXPECT_EQ(lines[0].width, ctx.line(first, false).width + metrics::advance(Typeface::deja_vu, regular, U' ', 16));
}

TEST(TextBlock, FlagsAndMarksAreNeverSplit)
{
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    // At width 0 a line ends wherever a break is allowed, so a flag that stays whole shows that
    // its two regional indicators cannot be parted.
    EXPECT_EQ(texts(block(Typeface::deja_vu, regular, flag, 16, 0, Glyphs::skip)), (Texts{flag}));
    // The first letter carries a vowel mark and keeps it; the next letter goes to a new line.
    const std::string marked = "\xD7\xA9\xD6\xB8\xD7\x9C";
    EXPECT_EQ(texts(block(Typeface::deja_vu, regular, marked, 16, 0, Glyphs::skip)),
              (Texts{"\xD7\xA9\xD6\xB8", "\xD7\x9C"}));
}

TEST(TextBlock, ShapedEllipsize)
{
    const std::string arabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85";
    // The text fits, so it comes back without an ellipsis, and the carriage return is gone.
    EXPECT_EQ(text::ellipsize(Typeface::deja_vu, regular, arabic + "\r", 16, 1000), arabic);
    // With no room at all, the ellipsis is still returned by itself.
    EXPECT_EQ(text::ellipsize(Typeface::deja_vu, regular, arabic, 16, 0), "\xE2\x80\xA6");
    std::string cut = text::ellipsize(Typeface::deja_vu, regular, arabic, 16, 40);
    ASSERT_TRUE(cut.ends_with("\xE2\x80\xA6"));
    // The ellipsis is three bytes in UTF-8.
    std::string prefix = cut.substr(0, cut.size() - 3);
    EXPECT_TRUE(arabic.starts_with(prefix));
    // White space before the ellipsis is trimmed.
    EXPECT_FALSE(prefix.ends_with(" "));
    EXPECT_LT(prefix.size(), arabic.size());
    // The measuring functions hand such lines to the shaped layout.
    EXPECT_EQ(metrics::ellipsize(Typeface::deja_vu, regular, arabic, 16, 40), cut);
}

TEST(TextBlock, MeasuringChoosesThePath)
{
    // One Hebrew letter among Latin ones takes the shaped layout; a carriage return adds nothing.
    const std::string mixed = "ab\xD7\xA9" "cd";
    Ctx ctx = Ctx::create(Typeface::deja_vu, regular, 16, mixed);
    EXPECT_EQ(metrics::line_width_64(Typeface::deja_vu, regular, mixed, 16), ctx.line(mixed, false).width);
    EXPECT_EQ(metrics::line_width_64(Typeface::deja_vu, regular, "ab\r\xD7\xA9" "cd", 16), ctx.line(mixed, false).width);
    // Plain Latin text wraps to single characters at width 0, the space included.
    EXPECT_EQ(metrics::wrap(Typeface::deja_vu, regular, "a b", 16, 0), (Texts{"a", " ", "b"}));
}

} // namespace
} // namespace hv::text
