// Area-averaging spans for scaling small icons along one axis: for each destination
// index, the first source index it touches and how much of each source pixel from
// there on it covers, in 1/256 of a source pixel. A destination pixel weighs a source
// pixel by the product of its row and column weights.
#pragma once

#include <cstdint>
#include <vector>

namespace hv::scene {

struct IconSpan {
    std::uint32_t first = 0;             // first source index covered
    std::vector<std::uint64_t> weights;  // covered length of each source index from `first` on

    friend bool operator==(const IconSpan&, const IconSpan&) = default;
};

// The spans of destination indices [begin, end) for a source of `source` pixels drawn
// into `destination` pixels. Each destination pixel covers at least 1/256 of a source
// pixel; a span's weights add up to what it covers. `destination` must not be 0.
std::vector<IconSpan> resample_icon(std::uint32_t source, std::uint32_t destination, std::uint32_t begin, std::uint32_t end);

// The spans of every destination index.
inline std::vector<IconSpan> resample_icon(std::uint32_t source, std::uint32_t destination)
{
    return resample_icon(source, destination, 0, destination);
}

} // namespace hv::scene
