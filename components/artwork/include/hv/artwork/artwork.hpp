// Procedural cover artwork for media items. A seed text (an album, track or artist
// name) picks, deterministically, one of sixteen palettes and seven layouts and builds
// a flat vector drawing in a 1000 x 1000 design square: circles, rings and polygons
// over a vertical two-colour gradient, with a wash colour for the pages around it.
// `rasterize` turns a drawing into an RGBA picture; everything is integer arithmetic,
// so the same seed gives the same bytes on every machine.
#pragma once
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace hv::artwork {

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// Design coordinates: 1/1000 of the picture's side, x right, y down; shapes may reach
// outside the square.
struct Point {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A filled disc.
struct Circle {
    Point center;
    std::int32_t radius = 0;
    Colour colour;
    friend bool operator==(const Circle&, const Circle&) = default;
};

// The annulus between radius - width and radius; a full disc when width >= radius.
struct Ring {
    Point center;
    std::int32_t radius = 0;
    std::int32_t width = 0;
    Colour colour;
    friend bool operator==(const Ring&, const Ring&) = default;
};

// Filled by the even-odd rule, closed from the last vertex back to the first.
struct Polygon {
    std::vector<Point> points;
    Colour colour;
    friend bool operator==(const Polygon&, const Polygon&) = default;
};

using Shape = std::variant<Circle, Ring, Polygon>;

struct Artwork {
    std::vector<Shape> shapes; // drawn in order, later over earlier
    Colour top;                // the background at the top edge (palette colour 0)
    Colour bottom;             // the background at the bottom edge
    Colour wash;               // one colour standing for the picture
    std::uint8_t layout = 0;   // 0 sunset, 1 tiles, 2 waves, 3 orbits, 4 shards, 5 bands, 6 halftone
    friend bool operator==(const Artwork&, const Artwork&) = default;
};

// The drawing of a seed text. Never fails.
Artwork artwork(std::string_view seed);

// The picture of a drawing: size x size pixels (size limited to 1..1024), four bytes
// red, green, blue, alpha per pixel, rows from the top, its corners rounded by
// `radius` (limited to half the side). Never fails.
std::vector<std::uint8_t> rasterize(const Artwork& artwork, std::uint32_t size, std::uint32_t radius);

// The vertices of a filled circular sector: the centre, then the rim from `from`
// in steps of 10 degrees while below `to`, then the rim at `to`. Angles in degrees,
// clockwise on the screen from +x.
std::vector<Point> wedge(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::int32_t from, std::int32_t to);

// The integer sine and cosine of a whole-degree angle, in 1/1024 (1024 at 90 and 0).
std::int32_t sine(std::int32_t degrees);
std::int32_t cosine(std::int32_t degrees);

// The 64-bit seed hash: FNV-1a of the text's bytes, mixed with a fixed constant.
std::uint64_t seed_hash(std::string_view seed);

} // namespace hv::artwork
