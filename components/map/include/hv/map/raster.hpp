// Map pictures: an opaque RGBA canvas and the two drawing primitives of the street map
// (even-odd scanline polygons and round-capped thick polylines, sampled at pixel
// centres), and `rasterize`, which draws every layer of a map with its fixed colours
// and labels in a built-in 5 x 7 bitmap font. Integer arithmetic without anti-aliasing:
// the same map always gives the same bytes.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "hv/map/map.hpp"

namespace hv::map {

class Canvas {
public:
    // A canvas of max(width, 1) x max(height, 1) pixels, every one `background`
    // (0xAABBGGRR: red in the lowest byte).
    Canvas(std::uint32_t width, std::uint32_t height, std::uint32_t background);

    // Fills the polygon by the even-odd rule, sampling pixel centres; fewer than three
    // points draw nothing. Only red, green and blue are written.
    void polygon(std::span<const PixelPoint> points, std::uint32_t colour);

    // Paints every pixel whose centre lies within width / 2 of a segment, each segment
    // by itself (so ends and corners come out round); fewer than two points draw nothing.
    void polyline(std::span<const PixelPoint> points, std::uint32_t width, std::uint32_t colour);

    // Paints the pixels within `radius` of the centre.
    void disc(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour);

    // Draws a label: its plate, then its glyphs.
    void label(const Label& label);

    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    // Four bytes a pixel, red, green, blue, alpha, rows from the top.
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }

private:
    void put(std::int64_t x, std::int64_t y, std::uint32_t colour);

    std::uint32_t m_width, m_height;
    std::vector<std::uint8_t> m_pixels;
};

// The picture of a map, the map's size (at least 1 x 1).
Canvas rasterize(const Map& map);

} // namespace hv::map
