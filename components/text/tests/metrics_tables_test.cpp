/*
 * Pins the advance and kerning tables and the width measurement built on them. The first tests
 * read raw font units, the next ones check scaling to 1/64 pixel, fallback between faces and
 * kerning, and the later ones compare width_64 with a plain sum of advance and kern_after over
 * many texts, styles and sizes. That sum shares the per-character functions with the code under
 * test, so the fixed numbers in the earlier tests are what catch an error common to both. Language
 * tags are checked separately at the end.
 */
#include "hv/text/metrics/tables.hpp"

#include <gtest/gtest.h>

#include "hv/base/utf8.hpp"
#include "hv/text/typeface.hpp"

namespace hv::text::metrics {
namespace {

constexpr Style regular{};
// The positional values are bold, then italic; swapping them would still compile and silently test
// the other face.
constexpr Style bold{true, false};
constexpr Style italic{false, true};

TEST(MetricsTables, TellingRowsInFontUnits)
{
    struct Case {
        const char* name;
        Typeface typeface;
        bool bold;
        char32_t c;
        std::uint16_t advance;
        std::uint32_t units_per_em;
    };
    // These are unscaled font units, so a value here has to be combined with units_per_em before
    // it means a width. For example, 651 of 2048 units is the deja_vu space that becomes 325.5,
    // then 326, in 1/64 pixel at size 16.
    static constexpr Case cases[] = {
        {"deja_vu space", Typeface::deja_vu, false, U' ', 651, 2048},
        {"deja_vu a", Typeface::deja_vu, false, U'a', 1255, 2048},
        {"deja_vu i", Typeface::deja_vu, false, U'i', 569, 2048},
        {"deja_vu M", Typeface::deja_vu, false, U'M', 1767, 2048},
        {"deja_vu W", Typeface::deja_vu, false, U'W', 2025, 2048},
        {"deja_vu 0", Typeface::deja_vu, false, U'0', 1303, 2048},
        {"deja_vu ellipsis", Typeface::deja_vu, false, 0x2026, 2048, 2048},
        {"deja_vu bold space", Typeface::deja_vu, true, U' ', 713, 2048},
        {"deja_vu bold M", Typeface::deja_vu, true, U'M', 2038, 2048},
        {"inter space", Typeface::inter, false, U' ', 576, 2048},
        {"inter M", Typeface::inter, false, U'M', 1850, 2048},
        {"inter ellipsis", Typeface::inter, false, 0x2026, 1770, 2048},
        {"arimo space", Typeface::arimo, false, U' ', 569, 2048},
        {"arimo i", Typeface::arimo, false, U'i', 455, 2048},
        {"arimo M", Typeface::arimo, false, U'M', 1706, 2048},
        {"mono", Typeface::mono, false, U'x', 1233, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvanceTable t = table(c.typeface, c.bold, false);
        EXPECT_EQ(t.units_per_em, c.units_per_em);
        EXPECT_EQ(t.find(c.c), c.advance);
    }
}

TEST(MetricsTables, FixedCharacterSetsOfTheInterfaceFaces)
{
    struct Case {
        Typeface typeface;
        bool bold;
        bool italic;
        std::size_t entries;
    };
    // The entry counts differ by typeface and sometimes by slant: upright deja_vu has 855 and its
    // italic 1304. Adding or dropping one character in a listed table changes its count and fails
    // here, even if no other test looks that character up.
    static constexpr Case cases[] = {
        {Typeface::deja_vu, false, false, 855}, {Typeface::deja_vu, true, false, 855},
        {Typeface::deja_vu, false, true, 1304}, {Typeface::deja_vu, true, true, 1304},
        {Typeface::open_sans, false, false, 342}, {Typeface::roboto, true, true, 346},
        {Typeface::mono, true, true, 756},
        {Typeface::inter, false, false, 366}, {Typeface::inter, true, false, 366},
        {Typeface::inter, false, true, 366}, {Typeface::inter, true, true, 366},
        // The Ubuntu family's files have no U+2032, U+2033 or U+2713 (three short of its set).
        {Typeface::ubuntu, false, false, 338}, {Typeface::ubuntu, true, false, 338},
        {Typeface::ubuntu, false, true, 338}, {Typeface::ubuntu, true, true, 338},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(family_name(c.typeface));
        EXPECT_EQ(table(c.typeface, c.bold, c.italic).entries.size(), c.entries);
    }
    // Interface symbols come from the typeface's own faces, not from DejaVu Sans.
    for (char32_t c : { 0x2010, 0x2030, 0x2021, 0x2190, 0x2192, 0x21E7, 0x2318, 0x23CE, 0x2713 }) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        // The slot number packs the style: bit 0 is bold and bit 1 is italic, so 0 to 3 cover the
        // four combinations. The value 2 from the second mask converts to true.
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_TRUE(table(Typeface::inter, slot & 1, slot & 2).find(c).has_value());
    }
    for (char32_t c : { 0x2015, 0x2021, 0x2030 })
        EXPECT_TRUE(table(Typeface::ubuntu, false, false).find(c).has_value()) << static_cast<unsigned>(c);
    // An absent character gives an empty optional from find, which keeps "not in this table"
    // distinct from an advance of zero.
    EXPECT_FALSE(table(Typeface::ubuntu, false, false).find(0x2713).has_value());
}

TEST(MetricsTables, EveryTableIsAscendingAndHoldsPrintableAscii)
{
    for (std::size_t i = 0; i < typeface_count; ++i) {
        auto typeface = static_cast<Typeface>(i);
        SCOPED_TRACE(family_name(typeface));
        for (int slot = 0; slot < 4; ++slot) {
            AdvanceTable t = table(typeface, slot & 1, slot & 2);
            // The scale divides by this value, so a zero must stop the test before anything else
            // is checked.
            ASSERT_NE(t.units_per_em, 0u);
            // Strictly less also rejects duplicate code points. Starting at 1 keeps k - 1 in
            // range; a table without a neighbouring pair passes this loop, and the ASCII check
            // below then catches an empty one.
            for (std::size_t k = 1; k < t.entries.size(); ++k)
                ASSERT_LT(t.entries[k - 1].code_point, t.entries[k].code_point);
            for (char32_t c = 0x20; c <= 0x7E; ++c)
                ASSERT_TRUE(t.find(c).has_value()) << static_cast<unsigned>(c);
        }
    }
}

TEST(MetricsTables, AdvanceRules)
{
    struct Case {
        const char* name;
        Typeface typeface;
        Style style;
        char32_t c;
        std::uint16_t size;
        std::int64_t expected;
    };
    // Widths are in 1/64 pixel: units * size * 64 / units_per_em, rounded half up. A tab
    // multiplies the already rounded space, giving 4 * 326 = 1304 and not the 1302 of the
    // unrounded value. Mono advances are whole pixels with a minimum of one: 1233 units at 13 px
    // is about 7.8 px, so 8 * 64 = 512, and size 0 still gives 64. A character without a table
    // gets about 0.6 em, 614 of 1024 at size 16.
    const Case cases[] = {
        {"tab is four spaces", Typeface::deja_vu, regular, U'\t', 16, 4 * 326},
        {"space half up", Typeface::deja_vu, regular, U' ', 16, 326}, // 651*1024/2048 = 325.5
        {"mono size 13", Typeface::mono, regular, U'x', 13, 512},
        {"mono size 1", Typeface::mono, regular, U'x', 1, 64},
        {"mono size 0", Typeface::mono, regular, U'x', 0, 64},
        {"mono uncovered", Typeface::mono, regular, 0x4E00, 13, 512},
        {"mono tab", Typeface::mono, regular, U'\t', 13, 4 * 512},
        {"uncovered", Typeface::deja_vu, regular, 0x4E00, 16, 614},
        {"uncovered size 13", Typeface::arimo, regular, 0x4E00, 13, 499},
        {"em dash full em", Typeface::deja_vu, regular, 0x2014, 16, 1024},
        {"arrow from the table", Typeface::deja_vu, regular, 0x2192, 16, 858}, // 1716 units,
        {"deja_vu stands in", Typeface::inter, regular, 0x25A0, 16, 968}, // 1935 units, 967.5 rounded up,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(advance(c.typeface, c.style, c.c, c.size), c.expected);
    }
}

TEST(MetricsTables, ItalicRequestFallsBackToUpright)
{
    // U+25A0 is in the upright DejaVu table only.
    EXPECT_EQ(table_face(Typeface::deja_vu, italic, 0x25A0), (TableFace{Typeface::deja_vu, false}));
    // The flag in the result tells whether the italic table supplied the character: "a" is in it,
    // so no fallback to upright takes place.
    EXPECT_EQ(table_face(Typeface::deja_vu, italic, U'a'), (TableFace{Typeface::deja_vu, true}));
    // The typeface's own table is tried before deja_vu. Here inter has no U+0416 and deja_vu
    // supplies it, while for U+4E00 below neither does and the result is empty.
    EXPECT_EQ(table_face(Typeface::inter, regular, 0x0416), (TableFace{Typeface::deja_vu, false}));
    EXPECT_EQ(table_face(Typeface::inter, regular, 0x4E00), std::nullopt);
    // The measured advance has to follow the same fallback as table_face, or the width would
    // belong to a different face than the one reported.
    EXPECT_EQ(advance(Typeface::deja_vu, italic, 0x25A0, 16), advance(Typeface::deja_vu, regular, 0x25A0, 16));
}

TEST(MetricsTables, TabulatedAdvance)
{
    // A tab counts as a single space here, 326, where advance gives four times that. Callers that
    // need the tab's full width cannot use this value as it stands.
    EXPECT_EQ(tabulated_advance(Typeface::deja_vu, regular, U'\t', 16), 326);
    // No estimate is made for an uncovered character: the result is empty where advance would
    // return 614. The same holds for mono below, although its cells have one fixed width.
    EXPECT_EQ(tabulated_advance(Typeface::deja_vu, regular, 0x4E00, 16), std::nullopt);
    EXPECT_EQ(tabulated_advance(Typeface::mono, regular, U'a', 13), 512);
    EXPECT_EQ(tabulated_advance(Typeface::mono, regular, 0x4E00, 13), std::nullopt);
}

TEST(MetricsTables, ArimoKerningTellingRows)
{
    struct Case {
        char32_t first;
        char32_t second;
        std::int16_t units;
    };
    // Values are in font units and negative ones pull the second character closer. The order of
    // the pair matters, since the first character is the one already placed.
    static constexpr Case cases[] = {
        {U'A', U'T', -152}, {U'A', U'V', -152}, {U'A', U'W', -76},
        {U'A', U'Y', -152}, {U' ', U'A', -113}, {U'1', U'1', -152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.second));
        EXPECT_EQ(kern_units(Typeface::arimo, regular, c.first, c.second), (KernUnits{c.units, 2048}));
    }
    // The scaling is the one used for advances: -152 * 1024 / 2048 = -76 in 1/64 pixel.
    EXPECT_EQ(kern_after(Typeface::arimo, regular, U'A', U'T', 16), -76);
}

TEST(MetricsTables, KerningIsZeroWhereItDoesNotApply)
{
    struct Case {
        const char* name;
        Typeface typeface;
        Style style;
        std::optional<char32_t> prev;
        char32_t c;
    };
    // Each row removes one condition for kerning: a previous character, a kerned typeface, a code
    // point that fits in 16 bits, or both characters coming from the same face. A missing pair
    // must yield zero and not an error, because the width sum adds the result for each character
    // without checking.
    const Case cases[] = {
        {"no previous character", Typeface::arimo, regular, std::nullopt, U'T'},
        {"interface typeface", Typeface::deja_vu, regular, U'A', U'T'},
        {"mono", Typeface::mono, regular, U'A', U'T'},
        {"above the 16-bit range", Typeface::arimo, regular, U'A', 0x1F600},
        {"second from the deja_vu fallback", Typeface::arimo, regular, U'A', 0x25A0},
        {"unkerned family", Typeface::cousine, regular, U'A', U'T'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kern_after(c.typeface, c.style, c.prev, c.c, 16), 0);
    }
}

// Half up means towards positive infinity, also below zero. Rounding half away from zero would
// give -57 here and make kerned text 1/64 pixel narrower for such a pair.
TEST(MetricsTables, NegativeKerningRoundsHalfUp)
{
    // -113 units at 16 px: -113 * 1024 / 2048 = -56.5, rounded half up to -56.
    EXPECT_EQ(kern_after(Typeface::arimo, regular, U' ', U'A', 16), -56);
}

TEST(MetricsTables, Width64)
{
    // 770 + 630 + 285 + 285 + 627.
    EXPECT_EQ(width_64(Typeface::deja_vu, regular, "Hello", 16), (Width64{2597, U'o'}));
    // Without characters there is no last one to kern against, so the second member is empty and
    // not a zero character.
    EXPECT_EQ(width_64(Typeface::deja_vu, regular, "", 16), (Width64{0, std::nullopt}));
    EXPECT_EQ(width_64(Typeface::deja_vu, regular, "a\tb", 16).width,
              width_64(Typeface::deja_vu, regular, "a    b", 16).width);
    // A carriage return neither adds width nor breaks a kerning pair.
    EXPECT_EQ(width_64(Typeface::arimo, regular, "A\rT", 16), width_64(Typeface::arimo, regular, "AT", 16));
    // Both advances and the kerning are rounded on their own before they are added; rounding the
    // sum of font units once could differ by 1/64 pixel.
    EXPECT_EQ(width_64(Typeface::arimo, regular, "AT", 16).width,
              advance(Typeface::arimo, regular, U'A', 16) + advance(Typeface::arimo, regular, U'T', 16) - 76);
    // The last member is a decoded character, so the two bytes C3 A9 give one U+00E9.
    EXPECT_EQ(width_64(Typeface::arimo, bold, "\xC3\xA9", 16).last, U'\u00E9');
}

// The width of a text summed character by character from `advance` and `kern_after`,
// the measurement `width_64` must agree with whatever its tables and fast paths are.
Width64 summed_width(Typeface typeface, const Style& style, std::u32string_view text, std::uint16_t size)
{
    std::int64_t width = 0;
    // Starts empty so that the first character gets no kerning.
    std::optional<char32_t> prev;
    for (char32_t c : text) {
        // Skipping before prev is updated keeps the pair around a carriage return intact: in
        // "A\rT" the T is still kerned against A.
        if (c == U'\r')
            continue;
        width += kern_after(typeface, style, prev, c, size) + advance(typeface, style, c, size);
        prev = c;
    }
    return Width64{width, prev};
}

std::string to_utf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        append_utf8(out, c);
    return out;
}

constexpr Style every_style[] = {Style{false, false}, Style{true, false}, Style{false, true}, Style{true, true}};

TEST(MetricsTables, Width64AgreesWithTheCharacterByCharacterSum)
{
    // The texts mix kerned pairs with characters that switch face, have no table or lie above 16
    // bits, since a shortcut in width_64 is most likely to go wrong where such runs meet. The
    // literal is split after \x01 because a hex escape would otherwise take the following A as
    // another digit.
    static constexpr std::u32string_view texts[] = {
        U"Settings: Display, Network and Sound (3)",
        U"AVATAR To Yo Wa LT P. 1111 \"Ty\" r, f' y. V; F. Te",
        U"A\rT \r\rAV T\tA \tT\x01" U"A\x7F" U"T \r",
        U"Caf\u00E9 \u00C5ngstr\u00F6m na\u00EFve \u00C6T \u0152uvre",              // Latin-1 and Latin Extended
        U"\u0391\u03B8\u03AE\u03BD\u03B1 \u041C\u043E\u0441\u043A\u0432\u0430 AT",  // Greek, Cyrillic
        U"\u2190\u2192 \u25A0\u2713 A\u2014T \u201CAT\u201D\u2026 \u20AC1",         // punctuation and symbols
        U"A\u2019s L\u2019 r\u2019t \"\u00C0\" \u00E9\" \"\u00C6 ,\u2018, \u201D,",  // kerned across ASCII and not
        U"\u25A0A\u2019s\u4E00L\u2019 \u25A0\"\u00C0\u2019 \u00A0,\u2018\u00AD,\u201C",  // the same after other faces
        U"\u4E00\u4E8C AT\U0001F600A\uFFFDT",                                     // no table, above 16 bits
        U"\u05E9\u05DC\u05D5\u05DD AT \u0645\u0631\u062D\u0628\u0627",           // no table here
        U"\u0250\u02C6 \u0301A\u0300T",                                           // deja_vu italic only
    };
    // Includes both ends of the 16-bit range. At 65535 a 2048-unit advance needs the product 2048
    // * 65535 * 64 = 8589803520, which does not fit in 32 bits.
    static constexpr std::uint16_t sizes[] = {0, 1, 13, 16, 37, 65535};
    for (std::size_t i = 0; i < typeface_count; ++i) {
        auto typeface = static_cast<Typeface>(i);
        SCOPED_TRACE(family_name(typeface));
        for (const Style& style : every_style) {
            SCOPED_TRACE(testing::Message() << "bold " << style.bold << " italic " << style.italic);
            for (std::u32string_view text : texts) {
                for (std::uint16_t size : sizes) {
                    SCOPED_TRACE(testing::Message() << to_utf8(text) << " at " << size);
                    EXPECT_EQ(width_64(typeface, style, to_utf8(text), size), summed_width(typeface, style, text, size));
                }
            }
        }
    }
}

TEST(MetricsTables, Width64AgreesOnEveryLatinPair)
{
    // Every pair of printable ASCII characters, tab, carriage return and control
    // characters in every typeface and style; in the regular style, every pair of
    // printable characters below U+0180 (Latin-1 and Latin Extended-A too).
    std::u32string ascii = U"\t\r\x1F\x7F\x80";
    // The 95 printable characters join the five already in the string, so each style tries 100 *
    // 100 = 10000 ordered pairs per typeface.
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        ascii.push_back(c);
    std::u32string latin = ascii;
    // Adds 224 characters for a total of 324, or 104976 pairs per typeface. Only the regular style
    // takes this larger set, which limits the running time.
    for (char32_t c = 0xA0; c < 0x180; ++c)
        latin.push_back(c);
    for (std::size_t i = 0; i < typeface_count; ++i) {
        auto typeface = static_cast<Typeface>(i);
        SCOPED_TRACE(family_name(typeface));
        for (const Style& style : every_style) {
            const std::u32string& characters = style == regular ? latin : ascii;
            for (char32_t first : characters) {
                for (char32_t second : characters) {
                    // The array has no terminating zero, so the view is given its length of 2
                    // explicitly.
                    const char32_t pair[] = {first, second};
                    std::u32string_view text(pair, 2);
                    Width64 expected = summed_width(typeface, style, text, 24);
                    // Asserting ends the test at the first wrong pair, which keeps one broken
                    // table from printing thousands of failures.
                    ASSERT_EQ(width_64(typeface, style, to_utf8(text), 24), expected)
                        << "bold " << style.bold << " italic " << style.italic << " pair "
                        << static_cast<std::uint32_t>(first) << " " << static_cast<std::uint32_t>(second);
                }
            }
        }
    }
}

TEST(MetricsTables, Width64ReadsInvalidUtf8AsReplacementCharacters)
{
    // A stray continuation byte and each byte of a cut-off sequence read as U+FFFD, which arimo
    // has, between kerned ASCII pairs.
    for (const Style& style : every_style) {
        // The cut-off E2 80 at the end counts as two replacement characters, not one, so the
        // expected text ends in two. The literal is split because the A after \x80 would be read
        // as a hex digit.
        EXPECT_EQ(width_64(Typeface::arimo, style, "AV\x80" "AT\xE2\x80", 16),
                  summed_width(Typeface::arimo, style, U"AV\uFFFDAT\uFFFD\uFFFD", 16));
    }
}

TEST(MetricsTables, LangFromTag)
{
    struct Case {
        const char* tag;
        Lang expected;
    };
    // Letter case and the choice of "-" or "_" do not matter. A script part decides over the
    // language's default: yue alone is zh_hant, but yue-Hans is zh_hans. Outer white space is
    // dropped even when it is not ASCII, as the last row shows with U+3000 and U+00A0. An unknown
    // or empty tag gives none.
    static constexpr Case cases[] = {
        {"zh-TW", Lang::zh_hant}, {"zh-Hans-HK", Lang::zh_hans}, {"ZH_hant", Lang::zh_hant},
        {"yue", Lang::zh_hant},   {"cmn", Lang::zh_hans},        {"  ja-JP \t", Lang::ja},
        {"kor", Lang::ko},        {"en-US", Lang::none},         {"", Lang::none},
        {"zh", Lang::zh_hans},    {"yue-Hans", Lang::zh_hans},   {"\xE3\x80\x80ko\xC2\xA0", Lang::ko},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(lang_from_tag(c.tag), c.expected);
    }
}

} // namespace
} // namespace hv::text::metrics
