#include "hv/scene/resample.hpp"

#include <algorithm>

#include "hv/base/assert.hpp"

namespace hv::scene {

std::vector<IconSpan> resample_icon(std::uint32_t source, std::uint32_t destination, std::uint32_t begin, std::uint32_t end)
{
    HV_ASSERT(destination != 0, "resampling into an empty axis");
    HV_ASSERT(begin <= end, "destination range reversed");
    using U128 = unsigned __int128;
    std::vector<IconSpan> spans;
    spans.reserve(end - begin);
    for (std::uint64_t j = begin; j < end; ++j) {
        // 1. The destination pixel's extent in 1/256 source pixel (products in 128 bits,
        //    so no length of the 32-bit range overflows), at least 1/256 long.
        auto start = static_cast<std::uint64_t>(U128(256) * j * source / destination);
        auto stop = static_cast<std::uint64_t>(U128(256) * (j + 1) * source / destination);
        if (stop <= start)
            stop = start + 1;

        // 2. The source pixels it touches; 3. none past the last source pixel.
        IconSpan& span = spans.emplace_back();
        std::int64_t first = std::int64_t(start / 256);
        std::int64_t last = std::min<std::int64_t>(std::int64_t(source) - 1, std::int64_t((stop - 1) / 256));
        span.first = static_cast<std::uint32_t>(first);
        if (last < first)
            continue;

        // 4. The overlap with each of them.
        span.weights.reserve(std::size_t(last - first + 1));
        for (std::int64_t k = first; k <= last; ++k) {
            std::uint64_t low = std::max<std::uint64_t>(256 * std::uint64_t(k), start);
            std::uint64_t high = std::min<std::uint64_t>(256 * std::uint64_t(k + 1), stop);
            span.weights.push_back(high - low);
        }
    }
    return spans;
}

} // namespace hv::scene
