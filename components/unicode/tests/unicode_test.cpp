/*
 * Checks the Unicode lookups against hand-picked code points and short strings. The ASCII
 * shortcuts are compared with the generated tables, then properties, single-code-point mappings
 * and whole-string mappings are each run through a table of expected results. The tests share no
 * state and can run in any order.
 */
#include "hv/unicode/unicode.hpp"

#include <gtest/gtest.h>

namespace hv::unicode {
namespace {

// ASCII answers exist twice, in the header's inline code and in the generated tables. The public
// functions never reach the tables below 128, so the slow functions are called directly here; a
// change to one copy alone fails this test.
TEST(Unicode, AsciiFastPathAgreesWithTheTables)
{
    for (char32_t c = 0; c < 128; ++c) {
        // The cast makes the trace print a number; C++20 deletes the stream output of char32_t to
        // narrow streams.
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_EQ(detail::ascii_properties[c], detail::properties_slow(c));
        EXPECT_EQ(simple_lowercase(c), detail::simple_lowercase_slow(c));
        EXPECT_EQ(simple_uppercase(c), detail::simple_uppercase_slow(c));
    }
}

TEST(Unicode, Properties)
{
    struct Case {
        char32_t c;
        GeneralCategory category;
        bool alphabetic, uppercase, lowercase;
    };
    // The rows cover the properties where they part from the category: U+0345 is a mark yet
    // alphabetic and lowercase, and U+24B6 is a symbol yet uppercase. The last two rows sit on
    // either side of the range check: 0x10FFFF is read from the final index entry, while 0x110000
    // returns Cn without touching the tables.
    static constexpr Case cases[] = {
        { U'A', GeneralCategory::Lu, true, true, false },
        { U'é', GeneralCategory::Ll, true, false, true },
        { 0x01C5, GeneralCategory::Lt, true, false, false },  // Dz with caron: titlecase
        { 0x02B0, GeneralCategory::Lm, true, false, true },   // modifier small h: Lowercase by Other_Lowercase
        { 0x4E2D, GeneralCategory::Lo, true, false, false },
        { 0x0301, GeneralCategory::Mn, false, false, false },
        { 0x0345, GeneralCategory::Mn, true, false, true },   // ypogegrammeni: Alphabetic and Lowercase
        { 0x0660, GeneralCategory::Nd, false, false, false },
        { 0x2160, GeneralCategory::Nl, true, true, false },   // Roman numeral one
        { 0x00B2, GeneralCategory::No, false, false, false },
        { 0x24B6, GeneralCategory::So, true, true, false },   // circled A
        { 0x00A0, GeneralCategory::Zs, false, false, false },
        { 0x2028, GeneralCategory::Zl, false, false, false },
        { 0xFEFF, GeneralCategory::Cf, false, false, false },
        { 0xD800, GeneralCategory::Cs, false, false, false },
        { 0xE000, GeneralCategory::Co, false, false, false },
        { 0x0378, GeneralCategory::Cn, false, false, false },
        { 0x1F600, GeneralCategory::So, false, false, false },
        { 0x1D400, GeneralCategory::Lu, true, true, false },  // mathematical bold A
        { 0x10FFFF, GeneralCategory::Cn, false, false, false },
        { 0x110000, GeneralCategory::Cn, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(general_category(c.c), c.category);
        EXPECT_EQ(is_alphabetic(c.c), c.alphabetic);
        EXPECT_EQ(is_uppercase(c.c), c.uppercase);
        EXPECT_EQ(is_lowercase(c.c), c.lowercase);
    }
    // One code point from each of the three number categories, Nd, Nl and No, then a letter that
    // must fail.
    EXPECT_TRUE(is_number(0x0660));
    EXPECT_TRUE(is_number(0x2160));
    EXPECT_TRUE(is_number(0x00B2));
    EXPECT_FALSE(is_number(U'x'));
    EXPECT_TRUE(is_white_space(0x3000));
    // U+FEFF is a format character (Cf), so it does not count as white space despite its name as a
    // no-break space.
    EXPECT_FALSE(is_white_space(0xFEFF));
    // Ties the expectations to one table version; regenerating from newer data fails here first.
    EXPECT_EQ(version(), "15.0");
}

TEST(Unicode, CaseMappings)
{
    struct Case {
        char32_t c, lower, upper;
        bool lower_expands, upper_expands;
    };
    // The simple mappings need not be inverses: U+212A lowercases to k, but k uppercases to K.
    // Expansion is also independent of the simple mapping: U+00DF maps to itself and still
    // expands, and U+1F80 has both a simple uppercase, U+1F88, and an expansion.
    static constexpr Case cases[] = {
        { U'A', U'a', U'A', false, false },
        { U'z', U'z', U'Z', false, false },
        { 0x212A, U'k', 0x212A, false, false },     // Kelvin sign
        { 0x017F, 0x017F, U'S', false, false },     // long s
        { 0x1E9E, 0x00DF, 0x1E9E, false, false },   // capital sharp s
        { 0x00DF, 0x00DF, 0x00DF, false, true },    // sharp s: full uppercase "SS"
        { 0x0130, U'i', 0x0130, true, false },      // dotted capital I: full lowercase two code points
        { 0x01C5, 0x01C6, 0x01C4, false, false },
        { 0x03A3, 0x03C3, 0x03A3, false, false },
        { 0x1F80, 0x1F80, 0x1F88, false, true },
        { 0x10400, 0x10428, 0x10400, false, false }, // Deseret
        { 0x1F600, 0x1F600, 0x1F600, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(simple_lowercase(c.c), c.lower);
        EXPECT_EQ(simple_uppercase(c.c), c.upper);
        EXPECT_EQ(lowercase_expands(c.c), c.lower_expands);
        EXPECT_EQ(uppercase_expands(c.c), c.upper_expands);
    }
}

} // namespace
} // namespace hv::unicode

namespace hv::unicode {
namespace {

TEST(Unicode, FullCaseMappings)
{
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    // Each text is mapped both ways from the original, not from the other result. In the U+0130
    // row just the lowercase grows, to i and U+0307, while the uppercase leaves the letter alone.
    // The lone byte FF becomes U+FFFD, which has no case and so is the same in both columns.
    static constexpr Case cases[] = {
        { "Straße", "straße", "STRASSE" },
        { "İstanbul", "i\u0307stanbul", "İSTANBUL" },
        { "ΐ", "ΐ", "\u0399\u0308\u0301" },   // three code points
        { "ᾀ", "ᾀ", "\u1F08\u0399" },        // with a capital iota
        { "ΣΑΣ", "σασ", "ΣΑΣ" },             // no final-sigma context
        { "K\xFF", "k\uFFFD", "K\uFFFD" },   // ill-formed UTF-8 repaired
        { "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(full_lowercase(c.text), c.lower);
        EXPECT_EQ(full_uppercase(c.text), c.upper);
    }
    // The append functions must keep what the string already holds: x stays, U+00DF adds SS by
    // expansion, and Q adds q through the simple fallback.
    std::string out = "x";
    append_full_uppercase(out, 0x00DF);
    append_full_lowercase(out, U'Q');
    EXPECT_EQ(out, "xSSq");
}

} // namespace
} // namespace hv::unicode
