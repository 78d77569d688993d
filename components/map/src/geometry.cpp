/*
 * Turns a map request into layers of pixel shapes. A Frame is built first and holds the projection
 * and the coastline; the other steps ask it for pixels and for where land begins. The coast and
 * the blocks come from hashes of fixed cells in world units, so at one extent and grid size they
 * stay put when the view moves. The layers are appended in painting order, and street labels are
 * placed before pin labels, which have to keep clear of them.
 */
#include <algorithm>

#include "floor_div.hpp"
#include "hv/base/utf8.hpp"
#include "hv/map/map.hpp"

namespace hv::map {
namespace {

using i128 = __int128;

// The clamp comes before the cast because a point far outside the view can exceed 32 bits.
std::int32_t clamp_pixel(i128 v) { return std::int32_t(std::clamp<i128>(v, -max_pixel_coordinate, max_pixel_coordinate)); }

// The view's projection and the coastline, shared by every layer.
class Frame {
public:
    explicit Frame(const MapRequest& r)
        : m_view(r.view)
        , m_w(r.width)
        , m_h(r.height)
    {
        // 1. Spans below 2 count as 1; 2. the scale: pixels per 1500 units of latitude.
        m_lat_span = r.view.north - r.view.south;
        m_lon_span = r.view.east - r.view.west;
        if (m_lat_span < 2)
            m_lat_span = 1;
        if (m_lon_span < 2)
            m_lon_span = 1;
        // A picture 600 high over 15000 units gives 600 * 1500 / 15000 = 60.
        m_scale = std::uint64_t(i128(m_h) * 1500 / m_lat_span);
        std::int64_t ext_span = r.extent.east - r.extent.west;
        if (ext_span < 2)
            ext_span = 1;
        m_margin = std::max<std::int64_t>(4400, ext_span / 6);
        m_extent_west = r.extent.west;
    }

    // 3. The projection, before and after the clamp.
    i128 raw_x(std::int64_t lon) const { return i128(lon - m_view.west) * m_w / m_lon_span; }
    // Rows grow downward: the south edge maps to the height, and latitudes further north to
    // smaller rows.
    i128 raw_y(std::int64_t lat) const { return i128(m_h) - i128(lat - m_view.south) * m_h / m_lat_span; }
    std::int32_t x(std::int64_t lon) const { return clamp_pixel(raw_x(lon)); }
    std::int32_t y(std::int64_t lat) const { return clamp_pixel(raw_y(lat)); }

    // The coast's longitude at a latitude: the extent's west edge, less a margin and a
    // noise interpolated between cells of 9000 units.
    std::int64_t coast_lon(std::int64_t lat) const
    {
        // Rounding down keeps f within 0 to 8999 south of zero too: latitude -1 falls in cell -1
        // with f = 8999.
        const std::int64_t i = floor_div(lat, 9000);
        const auto c0 = std::int64_t(cell_hash(i, 0, 7) % 6600), c1 = std::int64_t(cell_hash(i + 1, 0, 7) % 6600);
        const std::int64_t f = lat - 9000 * i;
        // With c0 = 3000, c1 = 1200 and f = 4500 the noise is 3000 - 900 = 2100. At a cell border
        // it is that cell's own value, so neighbouring cells join without a jump.
        return m_extent_west - m_margin - (c0 + (c1 - c0) * f / 9000);
    }
    std::int32_t coast_x(std::int64_t lat) const { return x(coast_lon(lat)); }

    std::uint64_t scale() const { return m_scale; }
    std::int64_t lat_span() const { return m_lat_span; }
    std::int64_t lon_span() const { return m_lon_span; }
    std::int64_t w() const { return m_w; }
    std::int64_t h() const { return m_h; }
    const Bounds& view() const { return m_view; }

private:
    Bounds m_view;
    std::int64_t m_w, m_h;
    std::int64_t m_lat_span = 1, m_lon_span = 1;
    std::uint64_t m_scale = 0;
    std::int64_t m_margin = 0, m_extent_west = 0;
};

std::optional<Points> sea(const Frame& f)
{
    const Bounds& v = f.view();
    // Both ends are multiples of 9000, the points where the coast's noise bends, so straight
    // polygon edges follow the coast. For a north of 20000 this is 18000 + 9000 = 27000, past the
    // view's edge.
    const std::int64_t top = floor_div(v.north + 4500, 9000) * 9000 + 9000;
    const std::int64_t bottom = floor_div(v.south + 4500, 9000) * 9000 - 9000;
    if (top >= bottom && std::uint64_t(top - bottom) / 9000 > max_map_steps)
        return std::nullopt;
    Points points;
    for (std::int64_t lat = top; lat >= bottom; lat -= 9000)
        points.push_back({ f.coast_x(lat), f.y(lat) });
    // The ring runs down the coast and back up out of sight, a full picture width left of the
    // picture; clipping then cuts it to the left edge.
    const std::int32_t west = clamp_pixel(-f.w());
    const std::int32_t last_y = points.empty() ? std::int32_t(f.h()) : points.back().y;
    const std::int32_t first_y = points.empty() ? std::int32_t(f.h()) : points.front().y;
    points.push_back({ west, last_y });
    points.push_back({ west, first_y });
    Points clipped = clip_polygon(points, std::int32_t(f.w()), std::int32_t(f.h()));
    if (clipped.size() < 3)
        return std::nullopt;
    return clipped;
}

struct Grid {
    std::int64_t s, t;
    std::uint32_t road_width;
};

// At each threshold the rows are at least 14 pixels apart: scale 14 with 1500 units gives 14,
// scale 5 with 4500 gives 15, scale 2 with 13500 gives 18. Below 2 there is no grid.
std::optional<Grid> grid_of(std::uint64_t scale)
{
    if (scale >= 96)
        return Grid { 500, 733, 5 };
    if (scale >= 14)
        return Grid { 1500, 2200, 3 };
    if (scale >= 5)
        return Grid { 4500, 6600, 3 };
    if (scale >= 2)
        return Grid { 13500, 19800, 2 };
    return std::nullopt;
}

void blocks_and_parks(const Frame& f, const Grid& g, std::vector<Layer>& layers)
{
    layer::Blocks blocks;
    layer::Parks parks;
    const Bounds& v = f.view();
    const std::int64_t a0 = floor_div(v.south, g.s) - 1, a1 = floor_div(v.north, g.s) + 1;
    const std::int64_t b0 = floor_div(v.west, g.t) - 1, b1 = floor_div(v.east, g.t) + 1;
    // Too many cells leave both layers empty, but they are still appended.
    const bool bounded = a1 >= a0 && b1 >= b0 && i128(a1 - a0 + 1) * (b1 - b0 + 1) <= max_map_steps;
    for (std::int64_t a = a0; bounded && a <= a1; ++a)
        for (std::int64_t b = b0; b <= b1; ++b) {
            // 2. Only cells on land at both corners.
            if (!(b * g.t > f.coast_lon(a * g.s) && (b + 1) * g.t > f.coast_lon((a + 1) * g.s)))
                continue;
            // 3. The cell inset by a twelfth of its size on every side.
            const std::int32_t xw = f.x(b * g.t + g.t / 12), xe = f.x((b + 1) * g.t - g.t / 12);
            // For s = 1500 the inset is 125 units, which leaves 250 between neighbours for the
            // road on their shared grid line.
            const std::int32_t yn = f.y((a + 1) * g.s - g.s / 12), ys = f.y(a * g.s + g.s / 12);
            const PixelPoint corners[4] = { { xw, yn }, { xe, yn }, { xe, ys }, { xw, ys } };
            Points polygon = clip_polygon(corners, std::int32_t(f.w()), std::int32_t(f.h()));
            if (polygon.size() < 3)
                continue;
            // 5. A park, a block or nothing, by the cell's hash.
            const std::uint64_t k = cell_hash(a, b, 1) % 100;
            // Of the hundred values, 0 to 8 make a park, 9 to 54 a block, and 55 to 99 leave bare
            // ground.
            if (k < 9)
                parks.polygons.push_back(std::move(polygon));
            else if (k < 55)
                blocks.polygons.push_back(std::move(polygon));
        }
    layers.push_back(std::move(blocks));
    layers.push_back(std::move(parks));
}

void roads(const Frame& f, const Grid& g, std::vector<Layer>& layers)
{
    layer::Roads roads { g.road_width, {} };
    const Bounds& v = f.view();
    const std::int32_t w = std::int32_t(f.w()), h = std::int32_t(f.h());

    // 1. East-west roads, from the coast to the right edge.
    const std::int64_t lat0 = (floor_div(v.south + g.s / 2, g.s) - 1) * g.s;
    if (i128(v.north) + g.s >= lat0 && (i128(v.north) + g.s - lat0) / g.s <= max_map_steps)
        for (std::int64_t lat = lat0; lat <= v.north + g.s; lat += g.s) {
            const i128 raw = f.raw_y(lat);
            const std::int32_t y = f.y(lat);
            if (raw < 0 || y >= h)
                continue;
            const std::int32_t x0 = std::max(0, f.coast_x(lat));
            if (x0 >= w)
                continue;
            roads.polylines.push_back({ { x0, y }, { w, y } });
        }

    // 2. North-south roads, in runs over land sampled every 1500 units of latitude.
    const std::int64_t lon0 = (floor_div(v.west + g.t / 2, g.t) - 1) * g.t;
    const bool lon_bounded = i128(v.east) + g.t >= lon0 && (i128(v.east) + g.t - lon0) / g.t <= max_map_steps;
    const bool lat_bounded = i128(v.north) + 1500 >= i128(v.south) - 1500
        && (i128(v.north) - v.south + 3000) / 1500 <= max_map_steps;
    for (std::int64_t lon = lon0; lon_bounded && lat_bounded && lon <= v.east + g.t; lon += g.t) {
        const i128 raw = f.raw_x(lon);
        const std::int32_t x = f.x(lon);
        if (raw < 0 || x >= w)
            continue;
        // The start row of the current stretch of land, or empty over water. Walking south, land
        // from row 40 and water from row 240 give one segment from 40 to 240.
        std::optional<std::int32_t> run;
        for (std::int64_t lat = v.north + 1500; lat >= v.south - 1500; lat -= 1500) {
            const std::int32_t y = f.raw_y(lat) < 0 ? 0 : std::min(f.y(lat), h);
            const bool land = lon > f.coast_lon(lat);
            if (land && !run) {
                run = y;
            } else if (!land && run) {
                // 3. Segments of no length are dropped.
                if (*run != y)
                    roads.polylines.push_back({ { x, *run }, { x, y } });
                run.reset();
            }
        }
        if (run && *run != h)
            roads.polylines.push_back({ { x, *run }, { x, h } });
    }
    layers.push_back(std::move(roads));
}

// The box a label covers, for keeping labels apart.
struct Box {
    std::int64_t x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return !(x1 <= o.x0 || o.x1 <= x0 || y1 <= o.y0 || o.y1 <= y0); }
};

// Must match the plate that Canvas::label paints, or labels could cover each other. A pin label of
// three letters is 3 * 7 - 1 = 20 wide; centred at x = 100, its text starts at 90 and its box runs
// from 87 to 113.
Box box_of(const Label& label)
{
    const std::int64_t advance = label.street ? 6 : 7;
    const std::int64_t n = std::int64_t(utf8::count(label.text));
    const std::int64_t tw = std::max<std::int64_t>(0, n * advance - 1);
    const std::int64_t left = label.centered ? label.x - tw / 2 : label.x;
    return { left - 3, std::int64_t(label.y) - 2, left + tw + 3, std::int64_t(label.y) + 9 };
}

} // namespace

// 64-bit FNV-1a over both numbers, lowest byte first, then the salt. Shifting the bytes out makes
// the result independent of the machine's byte order. The salt keeps uses apart: 7 for the coast,
// 1 for the cells. A change here would redraw coasts and blocks alike.
std::uint64_t cell_hash(std::int64_t a, std::int64_t b, std::uint8_t salt)
{
    std::uint64_t hash = 0xcbf29ce484222325;
    auto feed = [&](std::uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3;
    };
    for (int i = 0; i < 8; ++i)
        feed(std::uint8_t(std::uint64_t(a) >> (8 * i)));
    for (int i = 0; i < 8; ++i)
        feed(std::uint8_t(std::uint64_t(b) >> (8 * i)));
    feed(salt);
    return hash;
}

Map geometry(const MapRequest& request)
{
    const Frame f(request);
    const Bounds& v = request.view;
    const std::int32_t w = std::int32_t(request.width), h = std::int32_t(request.height);
    Map map;
    map.width = request.width;
    map.height = request.height;

    // The sea, then the grid of blocks, parks and roads at scales that show one.
    if (auto water = sea(f))
        map.layers.push_back(layer::Water { { std::move(*water) } });
    const std::optional<Grid> grid = grid_of(f.scale());
    if (grid) {
        blocks_and_parks(f, *grid, map.layers);
        roads(f, *grid, map.layers);
    }

    // Main streets and their labels, one per street name.
    layer::Arterials arterials { grid ? 6u : 3u, {} };
    std::vector<Label> labels;
    for (const Place& place : request.places) {
        // A name is taken only once a street is drawn for it: a place skipped below because its
        // line misses the picture leaves the name free for a later place.
        const std::string_view name = utf8::trim_white_space(place.street);
        if (name.empty()
            || std::any_of(arterials.arterials.begin(), arterials.arterials.end(), [&](const Arterial& a) { return a.name == name; }))
            continue;
        Points points;
        std::int32_t label_x = 0, label_y = 0;
        if (!north_south(name)) {
            const std::int64_t lat = floor_div(place.lat + 750, 1500) * 1500;
            const std::int32_t y = f.y(lat);
            if (f.raw_y(lat) < 0 || y >= h)
                continue;
            const std::int32_t x0 = std::max(0, f.coast_x(lat));
            if (x0 >= w)
                continue;
            points = { { x0, y }, { w, y } };
            label_x = std::max<std::int32_t>(6, x0 + 10 + 90 * std::int32_t(labels.size() % 3));
            // The plate then spans y - 15 to y - 4, above a street 6 wide.
            label_y = y - 13;
        } else {
            const std::int64_t lon = floor_div(place.lon + 1100, 2200) * 2200;
            const std::int32_t x = f.x(lon);
            if (f.raw_x(lon) < 0 || x >= w)
                continue;
            const std::int64_t r = floor_div(v.north + 750, 1500) * 1500;
            std::int64_t lat = r - 57000;
            // Walks south from two steps north of the rounded edge to the first latitude on land,
            // 40 tries at most; if none is land, r - 57000 stands.
            for (std::int64_t candidate = r + 3000; candidate > r - 57000; candidate -= 1500)
                if (lon > f.coast_lon(candidate)) {
                    lat = candidate;
                    break;
                }
            const std::int32_t y0 = std::max(0, f.y(lat));
            points = { { x, y0 }, { x, h } };
            const auto high = std::count_if(labels.begin(), labels.end(), [](const Label& l) { return l.y < 103; });
            label_x = x + 6;
            // From the top edge the rows go 6, 18, 30, 42 and round again. A step of 12 clears a
            // plate 11 high.
            label_y = std::max<std::int32_t>(6, y0 + 6 + 12 * std::int32_t(high % 4));
        }
        if (grid)
            labels.push_back({ std::string(name), label_x, label_y, false, true });
        arterials.arterials.push_back({ std::string(name), std::move(points) });
    }
    map.layers.push_back(std::move(arterials));

    // The route: north or south first, then east or west, held inside the picture.
    auto inside_x = [&](std::int64_t lon) { return std::int32_t(std::clamp<i128>(f.raw_x(lon), 0, w)); };
    auto inside_y = [&](std::int64_t lat) { return std::int32_t(std::clamp<i128>(f.raw_y(lat), 0, h)); };
    if (request.route) {
        const auto& [a, b] = *request.route;
        // Three points: along the start's longitude to the end's latitude, then along that
        // latitude. If the ends share a longitude or latitude, one leg has no length.
        map.layers.push_back(layer::Route { { { inside_x(a.lon), inside_y(a.lat) }, { inside_x(a.lon), inside_y(b.lat) },
            { inside_x(b.lon), inside_y(b.lat) } } });
    }

    // Pins of the places in and around the view, then of route ends without one.
    layer::Pins pins;
    const std::int64_t lat_margin = f.lat_span() / 20, lon_margin = f.lon_span() / 20;
    for (const Place& place : request.places) {
        if (i128(place.lat) < i128(v.south) - lat_margin || i128(place.lat) > i128(v.north) + lat_margin
            || i128(place.lon) < i128(v.west) - lon_margin || i128(place.lon) > i128(v.east) + lon_margin)
            continue;
        PinKind kind = PinKind::Plain;
        const Position at { place.lat, place.lon };
        // The first match wins: a selected place stays selected even when the route starts or ends
        // there.
        if (request.selected && *request.selected == place.id)
            kind = PinKind::Selected;
        else if (request.route && at == request.route->first)
            kind = PinKind::Origin;
        else if (request.route && at == request.route->second)
            kind = PinKind::Destination;
        pins.pins.push_back({ place.id, place.name, f.x(place.lon), f.y(place.lat), kind });
    }
    if (request.route) {
        auto end_pin = [&](const Position& p, PinKind kind) {
            const std::int32_t x = f.x(p.lon), y = f.y(p.lat);
            // Compared by pixel, not position, so any pin already there stands for the route's
            // end. If both ends fall on one free pixel, only the origin is added.
            if (std::none_of(pins.pins.begin(), pins.pins.end(), [&](const Pin& pin) { return pin.x == x && pin.y == y; }))
                pins.pins.push_back({ "", "", x, y, kind });
        };
        end_pin(request.route->first, PinKind::Origin);
        end_pin(request.route->second, PinKind::Destination);
    }

    // Pin labels, below their pin or else above it, clear of every label placed so far:
    // selected and destination pins first, then origins, then plain pins.
    std::vector<Box> boxes;
    for (const Label& label : labels)
        boxes.push_back(box_of(label));
    // Pointers into pins.pins, which must not grow until the label loop is done.
    std::vector<const Pin*> candidates;
    // From 13 pins on, named or not, plain ones lose their labels.
    for (const Pin& pin : pins.pins)
        if (!pin.name.empty() && !(pins.pins.size() >= 13 && pin.kind == PinKind::Plain))
            candidates.push_back(&pin);
    std::stable_sort(candidates.begin(), candidates.end(), [](const Pin* a, const Pin* b) {
        // False sorts before true: selected and destination give (false, false), origin (false,
        // true), plain (true, false). The stable sort keeps pins of one rank in their order.
        auto key = [](const Pin* p) { return std::pair { p->kind == PinKind::Plain, p->kind == PinKind::Origin }; };
        return key(a) < key(b);
    });
    // Indexed by pin kind, like pin_radii in raster.cpp, and tied to it: the first kind has radius
    // 6 and a white rim out to 8, and its label at +10 has a plate starting at +8.
    static constexpr std::int32_t below_offsets[4] = { 10, 13, 11, 11 };
    static constexpr std::int32_t above_offsets[4] = { -6, -9, -7, -7 };
    for (const Pin* pin : candidates) {
        const auto kind = std::size_t(pin->kind);
        Label below { pin->name, pin->x, pin->y + below_offsets[kind], true, false };
        Label above { pin->name, pin->x, pin->y + above_offsets[kind] - 11, true, false };
        auto clear = [&](const Label& label) {
            const Box box = box_of(label);
            return std::none_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.overlaps(box); });
        };
        // A plain pin with no free place gets no label; other kinds take the place below even if
        // it overlaps.
        const Label* chosen = nullptr;
        if (clear(below))
            chosen = &below;
        else if (clear(above))
            chosen = &above;
        else if (pin->kind != PinKind::Plain)
            chosen = &below;
        if (chosen == nullptr)
            continue;
        boxes.push_back(box_of(*chosen));
        labels.push_back(*chosen);
    }
    map.layers.push_back(std::move(pins));
    map.layers.push_back(layer::Labels { std::move(labels) });
    return map;
}

} // namespace hv::map
