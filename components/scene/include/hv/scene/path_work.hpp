// How much painting a path node costs, so that scenes whose paths would stall a frame
// are refused before they are drawn. The painter visits, for each segment, the pixels
// of the painted area that the segment can reach (its bounding box grown by the
// stroke), and every pixel of the area once; its work is bounded by that count.
#pragma once
#include <cstdint>
#include <optional>

#include "hv/scene/geometry.hpp"
#include "hv/scene/node.hpp"

namespace hv::scene {

// A path node's painting work over a frame may not exceed this.
inline constexpr std::uint64_t max_path_work = 16'777'216;

// Points whose coordinates all lie within this magnitude are painted with narrow exact
// integers; larger ones take a slower, wide painter whose work counts 64 per point and
// pixel.
inline constexpr std::int64_t max_narrow_path_coordinate = std::int64_t(1) << 25;

// How far (in pixels) beyond a segment's bounding box its stroke and the samples of
// its edge pixels reach.
inline std::int64_t path_reach(const Path& path) { return path.stroke_width / 2 + 3; }

// The part of `device` (frame pixels) that a path node can paint: under the identity
// transform its points' bounding box, relative to the bounds' origin, grown by half
// the stroke width and two pixels before and three after; the whole of `device` under
// any other transform. Absent when nothing remains.
std::optional<Rect> path_area(const Node& node, const Path& path, const Rect& device);

// A painter under a transform keeps at most this many node rows worked out.
inline constexpr std::uint64_t max_cached_path_rows = 4096;

// What preparing one segment counts, whatever it reaches: it is stored and sorted once.
inline constexpr std::uint64_t segment_cost = 16;

// The work of painting `path` (the primitive of `node`) into `area`, the part of its
// device rectangle being painted (frame pixels): the pixels of the area, `segment_cost`
// for each segment (the closing one included when closed), plus for each segment the
// pixels of the area its reach covers. Under a transform other than the identity, each segment counts once for every
// node row the area maps back to (once for every pixel when those rows are more than
// `max_cached_path_rows`); points beyond the narrow magnitude count 64 per point and
// pixel. Saturates.
std::uint64_t path_work(const Node& node, const Path& path, const Rect& area);

} // namespace hv::scene
