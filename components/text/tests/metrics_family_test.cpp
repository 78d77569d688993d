/*
 * Checks how a font-family list becomes one typeface and which display name a typeface gives back.
 * The resolving tests pass a list to resolve_family and compare the enumerator, so quoting,
 * spacing, case, generic names and the final default are pinned by their results alone. The name
 * test goes the other way, from enumerator to text.
 */
#include "hv/text/metrics/family.hpp"

#include <gtest/gtest.h>

namespace hv::text::metrics {
namespace {

TEST(MetricsFamily, ResolvesLists)
{
    struct Case {
        const char* list;
        Typeface expected;
    };
    // Unknown names are passed over: "Comic Sans MS, cursive" gets gelasio from its second entry,
    // and "Wingdings, Papyrus" ends at the arimo default, as an empty list does. The apostrophe in
    // "it's" must not open a new quote, or Calibri would be swallowed and carlito lost.
    static constexpr Case cases[] = {
        {"\"Helvetica Neue\", Arial, sans-serif", Typeface::arimo},
        {"'JetBrains Mono', monospace", Typeface::jetbrains_mono},
        {"monospace", Typeface::cousine},
        {"  DejaVu \t  Sans  ", Typeface::deja_vu},
        {"dejavu sans mono", Typeface::mono},
        {"Comic Sans MS, cursive", Typeface::gelasio},
        {"'a,b', serif", Typeface::tinos},
        {"Times New Roman", Typeface::tinos},
        {"emoji", Typeface::deja_vu},
        {"math", Typeface::deja_vu},
        {"fantasy", Typeface::playfair},
        {"Lato", Typeface::lato},
        {"SOURCE SANS 3", Typeface::source_sans},
        {"Source Sans Pro", Typeface::source_sans},
        {"\"Unclosed, quote", Typeface::arimo},
        {"'Ubuntu Sans", Typeface::ubuntu},
        {"Georgia, 'Open Sans'", Typeface::gelasio},
        {"\"it's\", Calibri", Typeface::carlito},
        {"", Typeface::arimo},
        {" , ,, ", Typeface::arimo},
        {"Wingdings, Papyrus", Typeface::arimo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(resolve_family(c.list), c.expected);
    }
}

TEST(MetricsFamily, AliasesUseFullUnicodeLowercase)
{
    // Aliases are matched after full case mapping: a non-ASCII capital folds too.
    // U+212A KELVIN SIGN lowercases to an ASCII "k", so the first name matches.
    EXPECT_EQ(resolve_family("BLIN\xE2\x84\xAAMACSYSTEMFONT, serif"), Typeface::arimo);
    EXPECT_EQ(resolve_family("SANS-SERIF"), Typeface::arimo);
    EXPECT_EQ(resolve_family("CAMBRIA"), Typeface::caladea);
}

TEST(Typeface, FamilyNames)
{
    EXPECT_EQ(family_name(Typeface::deja_vu), "DejaVu Sans");
    EXPECT_EQ(family_name(Typeface::mono), "DejaVu Sans Mono");
    EXPECT_EQ(family_name(Typeface::source_sans), "Source Sans 3");
    EXPECT_EQ(family_name(Typeface::jetbrains_mono), "JetBrains Mono");
}

} // namespace
} // namespace hv::text::metrics
