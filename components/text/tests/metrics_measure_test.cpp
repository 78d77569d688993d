#include "hv/text/metrics/measure.hpp"

#include <gtest/gtest.h>

#include "hv/text/metrics/tables.hpp"
#include "hv/text/face.hpp"
#include "hv/text/layout.hpp"

namespace hv::text::metrics {
namespace {

constexpr Style regular{};

TEST(MetricsMeasure, TextWidth)
{
    struct Case {
        const char* name;
        Typeface typeface;
        const char* text;
        std::uint16_t size;
        std::uint32_t expected;
    };
    static constexpr Case cases[] = {
        {"Hello", Typeface::deja_vu, "Hello", 16, 41}, // 2597 / 64 rounded up
        {"empty", Typeface::deja_vu, "", 16, 0},
        {"lone line feed", Typeface::deja_vu, "\n", 16, 0},
        {"trailing line feed", Typeface::deja_vu, "Hello\n", 16, 41},
        {"carriage return adds nothing", Typeface::deja_vu, "Hel\rlo", 16, 41},
        {"mono cells", Typeface::mono, "abc\t", 13, 7 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_width(c.typeface, regular, c.text, c.size), c.expected);
    }
    // Two lines: the wider one, each rounded up on its own.
    EXPECT_EQ(text_width(Typeface::arimo, regular, "ab\ncdef", 16), text_width(Typeface::arimo, regular, "cdef", 16));
    // Each line rounds up separately: two lines of 1/64 px overflow give 1, not 2.
    EXPECT_EQ(text_width(Typeface::deja_vu, regular, "i\ni", 1), text_width(Typeface::deja_vu, regular, "i", 1));
    // A plain bool stands for the bold flag.
    EXPECT_EQ(text_width(Typeface::deja_vu, true, "M", 2048), 2038u);
}

TEST(MetricsMeasure, LineWidth)
{
    EXPECT_EQ(line_width_64(Typeface::deja_vu, regular, "", 16), 0);
    EXPECT_EQ(line_width_64(Typeface::deja_vu, regular, "Hello", 16), 2597);
    EXPECT_EQ(line_width_64(Typeface::arimo, regular, "A\rT", 16), line_width_64(Typeface::arimo, regular, "AT", 16));
}

TEST(MetricsMeasure, LineWidthShapesOnlyLinesWithComplexCharacters)
{
    // Each line with the characters it reads as (a malformed byte reads as U+FFFD): it
    // is measured by the shaped layout exactly when one of them needs complex layout.
    struct Case {
        const char* name;
        const char* line;
        std::u32string_view characters;
    };
    static constexpr Case cases[] = {
        {"Latin-1", "caf\xC3\xA9", U"caf\u00E9"},
        {"last two-byte Cyrillic", "A\xD3\xBF", U"A\u04FF"},
        {"Armenian", "A\xD4\xB1", U"A\u0531"},
        {"Hebrew", "A\xD7\xA9", U"A\u05E9"},
        {"overlong", "A\xC1\x81", U"A\uFFFD\uFFFD"},
        {"cut-off lead", "AB\xC3", U"AB\uFFFD"},
        {"lead before ASCII", "A\xC3" "B", U"A\uFFFDB"},
    };
    for (Typeface typeface : {Typeface::deja_vu, Typeface::arimo, Typeface::lato}) {
        SCOPED_TRACE(family_name(typeface));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            bool complex = false;
            for (char32_t ch : c.characters)
                complex = complex || text::needs_complex(typeface, regular, ch);
            std::int64_t expected = complex ? text::Ctx::create(typeface, regular, 16, c.line).line(c.line, false).width
                                            : width_64(typeface, regular, c.line, 16).width;
            EXPECT_EQ(line_width_64(typeface, regular, c.line, 16), expected);
        }
    }
}

TEST(MetricsMeasure, Ellipsize)
{
    struct Case {
        const char* name;
        const char* text;
        std::uint32_t max_width;
        const char* expected;
    };
    // deja_vu 16 px: "Hello" is 2597/64, the space 326, "w" 835, the ellipsis 1024.
    static constexpr Case cases[] = {
        {"fits: first line only", "Hello\nworld and more", 41, "Hello"},
        {"empty", "", 0, ""},
        {"zero width", "Hello", 0, "\xE2\x80\xA6"},
        {"cut after the space drops it", "Hello world", (2597 + 326 + 1024 + 63) / 64, "Hello\xE2\x80\xA6"},
        {"cut inside a word", "Hello world", (770 + 630 + 1024 + 63) / 64, "He\xE2\x80\xA6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ellipsize(Typeface::deja_vu, regular, c.text, 16, c.max_width), c.expected);
    }
}

TEST(MetricsMeasure, EllipsizeCountsPositiveKerningBeforeTheEllipsisOnly)
{
    // Find, in arimo, whether "A" kerns before "…"; the walk must match the rule either way.
    std::int64_t a = advance(Typeface::arimo, regular, U'A', 16);
    std::int64_t e = advance(Typeface::arimo, regular, 0x2026, 16);
    std::int64_t q = std::max<std::int64_t>(kern_after(Typeface::arimo, regular, U'A', 0x2026, 16), 0);
    std::uint32_t exact = static_cast<std::uint32_t>((a + q + e + 63) / 64);
    EXPECT_EQ(ellipsize(Typeface::arimo, regular, "AAAAAAAA", 16, exact), "A\xE2\x80\xA6");
    EXPECT_EQ(ellipsize(Typeface::arimo, regular, "AAAAAAAA", 16, exact - 1), "\xE2\x80\xA6");
}

} // namespace
} // namespace hv::text::metrics
