#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hv/fonts/metrics.hpp"

namespace hv::fonts {
namespace {

struct Named {
    const char* name;
    const FamilyMetrics* family;
};

constexpr Named families[] = {
    { "deja_vu", &deja_vu }, { "inter", &inter }, { "open_sans", &open_sans }, { "ubuntu", &ubuntu },
    { "roboto", &roboto }, { "mono", &mono }, { "arimo", &arimo }, { "tinos", &tinos }, { "cousine", &cousine },
    { "gelasio", &gelasio }, { "carlito", &carlito }, { "caladea", &caladea }, { "lato", &lato },
    { "source_sans", &source_sans }, { "source_serif", &source_serif }, { "poppins", &poppins },
    { "montserrat", &montserrat }, { "playfair", &playfair }, { "jetbrains_mono", &jetbrains_mono },
};

// Kerning keeps the pairs of Basic Latin, Latin-1 and the punctuation U+2010-U+203A. The
// families whose files are the ones the counts were taken from give exactly these sizes
// (first characters / pairs per face); the others differ with their files' versions
// (README, Fonts).
TEST(FontMetrics, KerningTableSizes)
{
    struct Case {
        const char* name;
        const FamilyMetrics* family;
        std::size_t firsts[4], pairs[4];
    };
    const Case cases[] = {
        { "tinos", &tinos, { 19, 19, 19, 19 }, { 131, 137, 124, 123 } },
        { "carlito", &carlito, { 112, 113, 100, 100 }, { 2880, 2929, 2689, 2686 } },
        { "caladea", &caladea, { 126, 131, 120, 142 }, { 3106, 3654, 3697, 3919 } },
    };
    for (const Case& c : cases) {
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(std::string(c.name) + " slot " + std::to_string(slot));
            EXPECT_EQ(c.family->faces[slot].kern_firsts.size(), c.firsts[slot]);
            EXPECT_EQ(c.family->faces[slot].kern_seconds.size(), c.pairs[slot]);
        }
    }
}

// The kerning lookup searches the firsts, then the run of seconds of the first found, and
// skips ASCII firsts by the mask: every table must keep that shape.
TEST(FontMetrics, KerningTablesAreSearchable)
{
    std::size_t kerned = 0;
    for (const Named& named : families) {
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(std::string(named.name) + " slot " + std::to_string(slot));
            const FaceMetrics& face = named.family->faces[slot];
            if (face.units_per_em == 0) {
                EXPECT_TRUE(face.advances.empty() && face.kern_firsts.empty());
                continue;
            }
            ASSERT_EQ(face.kern_seconds.size(), face.kern_values.size());
            std::uint64_t ascii[2] = {};
            for (std::size_t i = 0; i < face.kern_firsts.size(); ++i) {
                const KernFirst& first = face.kern_firsts[i];
                const std::size_t end = i + 1 < face.kern_firsts.size() ? face.kern_firsts[i + 1].start
                                                                        : face.kern_seconds.size();
                ASSERT_LT(first.start, end) << "a first without seconds";
                ASSERT_LE(end, face.kern_seconds.size());
                if (i > 0)
                    EXPECT_LT(face.kern_firsts[i - 1].code_point, first.code_point);
                const auto run = face.kern_seconds.subspan(first.start, end - first.start);
                EXPECT_TRUE(std::ranges::adjacent_find(run, std::ranges::greater_equal {}) == run.end());
                EXPECT_EQ(std::ranges::count(face.kern_values.subspan(first.start, end - first.start), 0), 0);
                if (first.code_point < 0x80)
                    ascii[first.code_point / 64] |= std::uint64_t(1) << (first.code_point % 64);
            }
            EXPECT_EQ(ascii[0], face.kern_ascii[0]);
            EXPECT_EQ(ascii[1], face.kern_ascii[1]);
            kerned += face.kern_firsts.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(kerned, 0u);
}

TEST(FontMetrics, EveryFamilyHasARegularFace)
{
    for (const Named& named : families) {
        SCOPED_TRACE(named.name);
        EXPECT_GT(named.family->faces[0].units_per_em, 0u);
        EXPECT_FALSE(named.family->faces[0].advances.empty());
    }
}

} // namespace
} // namespace hv::fonts
