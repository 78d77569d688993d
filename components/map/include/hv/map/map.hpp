// Street maps. `geometry` turns a rectangle of the world's geography into the layers of
// a map picture in pixel coordinates: the sea west of a procedural coastline, blocks,
// parks and grid roads (a pure function of the view, no seed and no state, so that
// neighbouring views show the same world), the named main streets of the caller's
// places, a route, pins and labels. `rasterize` (hv/map/raster.hpp) draws them.
// Latitudes and longitudes are the places' own integer coordinate units.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace hv::map {

struct PixelPoint {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};
using Points = std::vector<PixelPoint>;

struct Place {
    std::string id;
    std::string name;    // drawn as its pin's label
    std::string address; // not read by the map
    std::string street;  // the street it lies on
    std::int64_t lat = 0, lon = 0;
};

// A (lat, lon) position.
struct Position {
    std::int64_t lat = 0, lon = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

struct Bounds {
    std::int64_t south = 0, west = 0, north = 0, east = 0;
};

struct MapRequest {
    std::optional<std::pair<Position, Position>> route; // origin, destination
    std::span<const Place> places;
    Bounds view;
    std::uint32_t width = 0, height = 0; // each below 2^31
    std::optional<std::string_view> selected;
    Bounds extent; // all places the caller knows; its west and east anchor the coast
};

struct Arterial {
    std::string name;
    Points points; // two points
    friend bool operator==(const Arterial&, const Arterial&) = default;
};

enum class PinKind : std::uint8_t { Plain, Selected, Origin, Destination };

struct Pin {
    std::string id, name;
    std::int32_t x = 0, y = 0; // the marker's centre
    PinKind kind = PinKind::Plain;
    friend bool operator==(const Pin&, const Pin&) = default;
};

struct Label {
    std::string text;
    std::int32_t x = 0, y = 0; // y: the top row of the 7-pixel glyphs
    bool centered = false;     // centred on x, else starting at x
    bool street = false;       // street style (6-pixel advance, grey), else pin style (7, bold, dark)
    friend bool operator==(const Label&, const Label&) = default;
};

namespace layer {
struct Water {
    std::vector<Points> polygons;
    friend bool operator==(const Water&, const Water&) = default;
};
struct Blocks {
    std::vector<Points> polygons;
    friend bool operator==(const Blocks&, const Blocks&) = default;
};
struct Parks {
    std::vector<Points> polygons;
    friend bool operator==(const Parks&, const Parks&) = default;
};
struct Roads {
    std::uint32_t width = 0;
    std::vector<Points> polylines;
    friend bool operator==(const Roads&, const Roads&) = default;
};
struct Arterials {
    std::uint32_t width = 0;
    std::vector<Arterial> arterials;
    friend bool operator==(const Arterials&, const Arterials&) = default;
};
struct Route {
    Points points;
    friend bool operator==(const Route&, const Route&) = default;
};
struct Pins {
    std::vector<Pin> pins;
    friend bool operator==(const Pins&, const Pins&) = default;
};
struct Labels {
    std::vector<Label> labels;
    friend bool operator==(const Labels&, const Labels&) = default;
};
} // namespace layer

// The layers in drawing order; the variant's index is the layer's tag (0 water to 7 labels).
using Layer = std::variant<layer::Water, layer::Blocks, layer::Parks, layer::Roads, layer::Arterials, layer::Route,
    layer::Pins, layer::Labels>;

struct Map {
    std::vector<Layer> layers;
    std::uint32_t width = 0, height = 0;
};

// Coordinates outside this magnitude are clamped to it.
inline constexpr std::int64_t max_pixel_coordinate = 1'048'576;

// The map of a request. Views whose sea outline or block grid would take more than
// `max_map_steps` steps (far larger than any picture shows) leave that layer out.
Map geometry(const MapRequest& request);
inline constexpr std::uint64_t max_map_steps = 4'000'000;

// Whether a street runs north-south, by the last word of its name ("Oak Ave." does,
// "Main Street" does not); a name ending in no known word by the parity of its bytes.
bool north_south(std::string_view name);

// The polygon clipped to the closed rectangle 0 <= x <= width, 0 <= y <= height, without
// repeated consecutive points; empty when nothing remains.
Points clip_polygon(std::span<const PixelPoint> points, std::int32_t width, std::int32_t height);

// The FNV-1a hash of a grid cell and a salt, behind the coastline, blocks and parks.
std::uint64_t cell_hash(std::int64_t a, std::int64_t b, std::uint8_t salt);

} // namespace hv::map
