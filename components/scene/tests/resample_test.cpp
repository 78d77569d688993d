#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "hv/scene/resample.hpp"

namespace hv::scene {
namespace {

TEST(ResampleIcon, Spans)
{
    struct Case {
        const char* name;
        std::uint32_t source, destination;
        std::vector<IconSpan> expected;
    };
    const Case cases[] = {
        { "same size", 3, 3, { { 0, { 256 } }, { 1, { 256 } }, { 2, { 256 } } } },
        { "halving", 4, 2, { { 0, { 256, 256 } }, { 2, { 256, 256 } } } },
        { "3 into 2", 3, 2, { { 0, { 256, 128 } }, { 1, { 128, 256 } } } },
        { "1 into 4", 1, 4, { { 0, { 64 } }, { 0, { 64 } }, { 0, { 64 } }, { 0, { 64 } } } },
        { "2 into 3", 2, 3, { { 0, { 170 } }, { 0, { 86, 85 } }, { 1, { 171 } } } },
        { "empty source gives empty spans", 0, 2, { { 0, {} }, { 0, {} } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resample_icon(c.source, c.destination), c.expected);
    }
}

TEST(ResampleIcon, MinimumCoverAndRange)
{
    // 1 source pixel into 512: start and end coincide every other index and are
    // raised to a 1/256 step, so no span is empty.
    auto spans = resample_icon(1, 512);
    ASSERT_EQ(spans.size(), 512u);
    EXPECT_EQ(spans[0], (IconSpan { 0, { 1 } }));
    EXPECT_EQ(spans[1], (IconSpan { 0, { 1 } }));
    for (const auto& span : spans)
        EXPECT_FALSE(span.weights.empty());

    // A range gives the same spans as the whole list.
    auto whole = resample_icon(7, 5);
    auto part = resample_icon(7, 5, 2, 4);
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(part[0], whole[2]);
    EXPECT_EQ(part[1], whole[3]);
    std::uint64_t total = 0;
    for (const auto& span : whole)
        total = std::accumulate(span.weights.begin(), span.weights.end(), total);
    EXPECT_EQ(total, 7u * 256);
}

TEST(ResampleIcon, LargeLengthsDoNotOverflow)
{
    // 256 * j * S passes 64 bits here; the spans stay exact.
    auto spans = resample_icon(4'000'000'000u, 4'000'000'000u, 3'999'999'999u, 4'000'000'000u);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], (IconSpan { 3'999'999'999u, { 256 } }));
}

} // namespace
} // namespace hv::scene
