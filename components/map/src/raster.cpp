/*
 * Paints a map into RGBA bytes. The entry point, rasterize, fills a canvas with the background and
 * walks the layers in their given order, so a later layer covers an earlier one, and hands each
 * shape to one of the canvas's primitives. Polygons, lines and discs write through put, which
 * drops pixels outside the canvas; only a label's plate blends with what is already there.
 * Polygons and lines measure in doubled coordinates, where pixel centres are odd whole numbers and
 * halves are not needed.
 */
#include "hv/map/raster.hpp"

#include <algorithm>
#include <array>

#include "floor_div.hpp"
#include "hv/base/utf8.hpp"

namespace hv::map {
namespace {

// Takes 0xRRGGBB and swaps red and blue into the canvas's order with full alpha: 0x1A73E8 becomes
// 0xFFE8731A.
constexpr std::uint32_t rgb(std::uint32_t hex) { return 0xFF000000u | ((hex & 0xFF) << 16) | (hex & 0xFF00) | ((hex >> 16) & 0xFF); }

constexpr std::uint32_t background = rgb(0xF2F0E9);
constexpr std::uint32_t water = rgb(0xAACCF0);
constexpr std::uint32_t block = rgb(0xECEAE2);
constexpr std::uint32_t park = rgb(0xC5E3BA);
constexpr std::uint32_t road_casing = rgb(0xD6D3CB), road_fill = rgb(0xFFFFFF);
constexpr std::uint32_t arterial_casing = rgb(0xDEC882), arterial_fill = rgb(0xFFF5C8);
constexpr std::uint32_t white = rgb(0xFFFFFF), blue = rgb(0x1A73E8), red = rgb(0xD93025);
constexpr std::uint32_t street_text = rgb(0x5F6368), pin_text = rgb(0x202124);
// Indexed by the number of the pin's kind. The label offsets in geometry.cpp follow these radii
// and must change with them.
constexpr std::int32_t pin_radii[4] = { 6, 9, 7, 7 };

// The 5 x 7 glyphs, seven rows from the top, bit 4 the leftmost column.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};
constexpr Glyph glyphs[] = {
    { 'A', { 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } }, { 'B', { 0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E } },
    { 'C', { 0x0F, 0x10, 0x10, 0x10, 0x10, 0x10, 0x0F } }, { 'D', { 0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E } },
    { 'E', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F } }, { 'F', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10 } },
    { 'G', { 0x0F, 0x10, 0x10, 0x17, 0x11, 0x11, 0x0F } }, { 'H', { 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
    { 'I', { 0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x1F } }, { 'J', { 0x01, 0x01, 0x01, 0x01, 0x11, 0x11, 0x0E } },
    { 'K', { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 } }, { 'L', { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F } },
    { 'M', { 0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11 } }, { 'N', { 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11 } },
    { 'O', { 0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E } }, { 'P', { 0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10 } },
    { 'Q', { 0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D } }, { 'R', { 0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11 } },
    { 'S', { 0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E } }, { 'T', { 0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 } },
    { 'U', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E } }, { 'V', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04 } },
    { 'W', { 0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11 } }, { 'X', { 0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11 } },
    { 'Y', { 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04 } }, { 'Z', { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F } },
    { 'a', { 0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F } }, { 'b', { 0x10, 0x10, 0x1E, 0x11, 0x11, 0x11, 0x1E } },
    { 'c', { 0x00, 0x00, 0x0F, 0x10, 0x10, 0x10, 0x0F } }, { 'd', { 0x01, 0x01, 0x0F, 0x11, 0x11, 0x11, 0x0F } },
    { 'e', { 0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0F } }, { 'f', { 0x06, 0x08, 0x1E, 0x08, 0x08, 0x08, 0x08 } },
    { 'g', { 0x00, 0x00, 0x0F, 0x11, 0x0F, 0x01, 0x0E } }, { 'h', { 0x10, 0x10, 0x1E, 0x11, 0x11, 0x11, 0x11 } },
    { 'i', { 0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E } }, { 'j', { 0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C } },
    { 'k', { 0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12 } }, { 'l', { 0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E } },
    { 'm', { 0x00, 0x00, 0x1A, 0x15, 0x15, 0x15, 0x11 } }, { 'n', { 0x00, 0x00, 0x1E, 0x11, 0x11, 0x11, 0x11 } },
    { 'o', { 0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E } }, { 'p', { 0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10 } },
    { 'q', { 0x00, 0x00, 0x0F, 0x11, 0x0F, 0x01, 0x01 } }, { 'r', { 0x00, 0x00, 0x16, 0x18, 0x10, 0x10, 0x10 } },
    { 's', { 0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E } }, { 't', { 0x08, 0x08, 0x1E, 0x08, 0x08, 0x08, 0x06 } },
    { 'u', { 0x00, 0x00, 0x11, 0x11, 0x11, 0x11, 0x0F } }, { 'v', { 0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04 } },
    { 'w', { 0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A } }, { 'x', { 0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11 } },
    { 'y', { 0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E } }, { 'z', { 0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F } },
    { '0', { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E } }, { '1', { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E } },
    { '2', { 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F } }, { '3', { 0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E } },
    { '4', { 0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02 } }, { '5', { 0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E } },
    { '6', { 0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E } }, { '7', { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 } },
    { '8', { 0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E } }, { '9', { 0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C } },
    { '.', { 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C } }, { ',', { 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x04 } },
    { '-', { 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00 } }, { '\'', { 0x0C, 0x0C, 0x04, 0x00, 0x00, 0x00, 0x00 } },
    { '&', { 0x0C, 0x12, 0x12, 0x0C, 0x15, 0x12, 0x0D } }, { '/', { 0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10 } },
    { ':', { 0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00 } }, { '(', { 0x04, 0x08, 0x10, 0x10, 0x10, 0x08, 0x04 } },
    { ')', { 0x04, 0x02, 0x01, 0x01, 0x01, 0x02, 0x04 } }, { ' ', { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 } },
};
static_assert(std::size(glyphs) == 72);

// A plain search through the table. Characters without a glyph give null, and Canvas::label then
// leaves their place blank but still as wide as any other.
const Glyph* glyph_of(char32_t c)
{
    for (const Glyph& g : glyphs)
        if (char32_t(static_cast<unsigned char>(g.c)) == c)
            return &g;
    return nullptr;
}

} // namespace

// The least size of 1 matters to polygon and disc, which compute m_height - 1 in unsigned numbers:
// with 0 it would wrap. The buffer's size is taken from the two members, which are declared before
// it and so are already set.
Canvas::Canvas(std::uint32_t width, std::uint32_t height, std::uint32_t colour)
    : m_width(std::max<std::uint32_t>(width, 1))
    , m_height(std::max<std::uint32_t>(height, 1))
    , m_pixels(std::size_t(m_width) * m_height * 4)
{
    for (std::size_t i = 0; i < m_pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            m_pixels[i + std::size_t(c)] = std::uint8_t(colour >> (8 * c));
}

// Checks in 64 bits before an index is formed, so callers may pass points outside. The alpha byte
// is left as the constructor set it.
void Canvas::put(std::int64_t x, std::int64_t y, std::uint32_t colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t* p = &m_pixels[(std::size_t(y) * m_width + std::size_t(x)) * 4];
    p[0] = std::uint8_t(colour);
    p[1] = std::uint8_t(colour >> 8);
    p[2] = std::uint8_t(colour >> 16);
}

void Canvas::polygon(std::span<const PixelPoint> points, std::uint32_t colour)
{
    // 1. Fewer than three points draw nothing.
    const std::size_t n = points.size();
    if (n < 3)
        return;

    // 2. The rows the polygon spans, within the canvas.
    std::int64_t y_min = points[0].y, y_max = points[0].y;
    for (const PixelPoint& p : points) {
        y_min = std::min<std::int64_t>(y_min, p.y);
        y_max = std::max<std::int64_t>(y_max, p.y);
    }
    std::vector<std::int64_t> crossings;
    for (std::int64_t y = std::max<std::int64_t>(0, y_min); y <= std::min<std::int64_t>(m_height - 1, y_max); ++y) {
        // 3. The edges crossing the row's centre line, in doubled coordinates.
        const std::int64_t a = 2 * y + 1;
        // Row 1 has its centre line at 3, while doubled vertices are even, so no vertex ever lies
        // on a centre line.
        crossings.clear();
        for (std::size_t i = 1; i <= n; ++i) {
            const PixelPoint& prev = points[i - 1];
            const PixelPoint& cur = points[i % n];
            const std::int64_t b = 2 * std::int64_t(prev.y), c = 2 * std::int64_t(cur.y);
            // Strict comparisons lose nothing for that reason. They also skip level edges, so c -
            // b below is not zero. A closed ring crosses the line an even number of times, which
            // the pairing relies on.
            if (!((b < a && a < c) || (c < a && a < b)))
                continue;
            // The edge from (0, 0) to (4, 4) meets row 1 at 0 + 2 * 3 * 4 / 8 = 3, which is 1.5
            // pixels.
            crossings.push_back(2 * std::int64_t(prev.x) + 2 * (a - b) * (std::int64_t(cur.x) - prev.x) / (c - b));
        }

        // 4. In pairs, left to right; 5. the pixels whose centres lie between a pair.
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const std::int64_t xa = crossings[k], xb = crossings[k + 1];
            // A rectangle from x = 2 to 5 has crossings 4 and 10. The range is 2 up to but not
            // including 5, and the centres 5, 7 and 9 pass: three pixels. A centre on the left
            // crossing counts and one on the right does not, so two upright rectangles that touch
            // do not share a column.
            const std::int64_t from = std::max<std::int64_t>(0, floor_div(xa, 2));
            const std::int64_t to = std::min<std::int64_t>(m_width, floor_div(xb + 1, 2));
            for (std::int64_t x = from; x < to; ++x)
                if (xa <= 2 * x + 1 && 2 * x + 1 < xb)
                    put(x, y, colour);
        }
    }
}

void Canvas::polyline(std::span<const PixelPoint> points, std::uint32_t width, std::uint32_t colour)
{
    const std::int64_t wd = width;
    // How far beyond the segment the search for pixels goes: 4 for a width of 5.
    const std::int64_t m = (wd + 1) / 2 + 1;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const std::int64_t x0 = points[i].x, y0 = points[i].y, x1 = points[i + 1].x, y1 = points[i + 1].y;
        const std::int64_t left = std::max<std::int64_t>(0, std::min(x0, x1) - m);
        const std::int64_t right = std::min<std::int64_t>(std::int64_t(m_width) - 1, std::max(x0, x1) + m);
        const std::int64_t top = std::max<std::int64_t>(0, std::min(y0, y1) - m);
        const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(m_height) - 1, std::max(y0, y1) + m);
        if (left > right || top > bottom)
            continue;
        const std::int64_t dx = 2 * (x1 - x0), dy = 2 * (y1 - y0), l = dx * dx + dy * dy;
        for (std::int64_t y = top; y <= bottom; ++y)
            for (std::int64_t x = left; x <= right; ++x) {
                // The pixel's centre relative to the segment's start. In doubled units half the
                // width becomes the whole width, so the tests compare with wd * wd. A level line
                // of width 3 paints the rows at -3, -1, 1 and 3: four rows, since a centre exactly
                // on the limit counts.
                const std::int64_t px = 2 * x + 1 - 2 * x0, py = 2 * y + 1 - 2 * y0;
                bool paint;
                // A repeated point has no direction to project on, and l would be a zero divisor;
                // it comes out as a dot.
                if (l == 0) {
                    paint = px * px + py * py <= wd * wd;
                } else {
                    // The projection onto the segment, scaled by its squared length. The clamp
                    // holds the nearest point between the two ends, which gives the round caps.
                    // The product of t and dx can outgrow 64 bits, hence the wider type.
                    const std::int64_t t = std::clamp<std::int64_t>(px * dx + py * dy, 0, l);
                    const std::int64_t ex = px - std::int64_t(__int128(t) * dx / l);
                    const std::int64_t ey = py - std::int64_t(__int128(t) * dy / l);
                    paint = ex * ex + ey * ey <= wd * wd;
                }
                if (paint)
                    put(x, y, colour);
            }
    }
}

void Canvas::disc(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour)
{
    // Measured between pixel indexes, not centres, so the disc is symmetric about its middle
    // pixel: radius 6 is 13 pixels across.
    const std::int64_t r = radius;
    for (std::int64_t y = std::max<std::int64_t>(0, cy - r); y <= std::min<std::int64_t>(m_height - 1, cy + r); ++y)
        for (std::int64_t x = std::max<std::int64_t>(0, cx - r); x <= std::min<std::int64_t>(m_width - 1, cx + r); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                put(x, y, colour);
}

void Canvas::label(const Label& label)
{
    // 1. Style; 2. the text's width and left edge.
    const std::uint32_t colour = label.street ? street_text : pin_text;
    // Five columns and a gap, with one more column for the second strike of bold text.
    const std::int64_t advance = label.street ? 6 : 7;
    const bool bold = !label.street;
    const std::u32string text = utf8::to_u32(label.text);
    const std::int64_t n = std::int64_t(text.size());
    // The last character's gap is left off, so four street letters take 4 * 6 - 1 = 23. The same
    // reckoning stands in box_of in geometry.cpp, and the two must be kept in step.
    const std::int64_t tw = std::max<std::int64_t>(0, n * advance - 1);
    const std::int64_t left = label.centered ? label.x - tw / 2 : label.x;

    // 3. The plate: white laid over at 220/255.
    for (std::int64_t y = std::max<std::int64_t>(0, std::int64_t(label.y) - 2); y < std::min<std::int64_t>(m_height, std::int64_t(label.y) + 9); ++y)
        for (std::int64_t x = std::max<std::int64_t>(0, left - 3); x < std::min<std::int64_t>(m_width, left + tw + 3); ++x) {
            // Written straight to the buffer without put, so the loop bounds must stay cut to the
            // canvas. In the blend 56100 is 220 * 255: a black channel becomes 220 and a white one
            // stays 255.
            std::uint8_t* p = &m_pixels[(std::size_t(y) * m_width + std::size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t((35 * p[c] + 56100) / 255);
        }

    // 4. The glyphs, struck twice one pixel apart when bold.
    for (std::int64_t i = 0; i < n; ++i) {
        const Glyph* glyph = glyph_of(text[std::size_t(i)]);
        if (glyph == nullptr)
            continue;
        const std::int64_t pen = left + i * advance;
        for (std::int64_t r = 0; r < 7; ++r)
            for (std::int64_t k = 0; k < 5; ++k) {
                if ((glyph->rows[std::size_t(r)] & (0x10 >> k)) == 0)
                    continue;
                put(pen + k, label.y + r, colour);
                if (bold)
                    put(pen + k + 1, label.y + r, colour);
            }
    }
}

Canvas rasterize(const Map& map)
{
    Canvas canvas(map.width, map.height, background);
    for (const Layer& layer : map.layers) {
        std::visit(
            [&](const auto& l) {
                using T = std::decay_t<decltype(l)>;
                // The branches are chosen at compile time since the layer types differ in their
                // members. A new type would fall to the last branch, so it needs one of its own
                // before that.
                if constexpr (std::is_same_v<T, layer::Water> || std::is_same_v<T, layer::Blocks> || std::is_same_v<T, layer::Parks>) {
                    const std::uint32_t colour = std::is_same_v<T, layer::Water> ? water : std::is_same_v<T, layer::Blocks> ? block : park;
                    for (const Points& polygon : l.polygons)
                        canvas.polygon(polygon, colour);
                } else if constexpr (std::is_same_v<T, layer::Roads>) {
                    // All the casings go down before any fill, so a fill runs across the casing of
                    // the roads it meets and crossings look open.
                    for (const Points& line : l.polylines)
                        canvas.polyline(line, l.width, road_casing);
                    // Two narrower than the casing, but at least 1. The inner minimum stops the
                    // unsigned subtraction from wrapping: width 5 gives 3, width 2 gives 1.
                    for (const Points& line : l.polylines)
                        canvas.polyline(line, std::max<std::uint32_t>(1, l.width - std::min<std::uint32_t>(l.width, 2)), road_fill);
                } else if constexpr (std::is_same_v<T, layer::Arterials>) {
                    for (const Arterial& a : l.arterials)
                        canvas.polyline(a.points, l.width, arterial_casing);
                    for (const Arterial& a : l.arterials)
                        canvas.polyline(a.points, std::max<std::uint32_t>(1, l.width - std::min<std::uint32_t>(l.width, 2)), arterial_fill);
                } else if constexpr (std::is_same_v<T, layer::Route>) {
                    canvas.polyline(l.points, 9, white);
                    canvas.polyline(l.points, 5, blue);
                } else if constexpr (std::is_same_v<T, layer::Pins>) {
                    for (const Pin& pin : l.pins) {
                        const std::int32_t r = pin_radii[std::size_t(pin.kind)];
                        const bool route = pin.kind == PinKind::Origin || pin.kind == PinKind::Destination;
                        // Largest first, or the rim would hide the rest. Radius 9 has a rim out to
                        // 11 and a middle dot of 9 / 3 = 3.
                        canvas.disc(pin.x, pin.y, r + 2, white);
                        canvas.disc(pin.x, pin.y, r, route ? blue : red);
                        canvas.disc(pin.x, pin.y, r / 3, white);
                    }
                } else {
                    // Labels come in the order geometry placed them, so a pin label forced to
                    // overlap lies on top of earlier ones.
                    for (const Label& label : l.labels)
                        canvas.label(label);
                }
            },
            layer);
    }
    return canvas;
}

} // namespace hv::map
