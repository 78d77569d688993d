// Colour emoji: the painter that turns one glyph of the colour emoji face into a small
// premultiplied RGBA picture, and the renderer's cache of those pictures. The font's
// colour layer graph is walked over a `Canvas` that keeps a transform stack, a clip
// stack of coverage masks and a layer stack with composite modes; outlines are
// flattened into line segments and filled with exact sub-pixel coverage. All floating
// point is f32 with the painter's own sine, cosine and arctangent, so pictures are
// bit-identical on every machine.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "hv/render/kernels.hpp"

namespace hv::render::colr {

// A colour glyph picture: premultiplied RGBA rows top to bottom, `left` columns from
// the pen to its first column, `top` rows from its first row down to the baseline. A
// glyph that paints nothing has no pixels and all four numbers 0.
struct ColorGlyph {
    std::vector<std::uint8_t> pixels; // width * height * 4
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The affine map (x, y) -> (a·x + c·y + e, b·x + d·y + f).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // This map after `m` (this ∘ m).
    Affine then(const Affine& m) const;
    float map_x(float x, float y) const { return a * x + c * y + e; }
    float map_y(float x, float y) const { return b * x + d * y + f; }
    friend bool operator==(const Affine&, const Affine&) = default;
};

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Segment {
    Point from;
    Point to;
};

// A premultiplied colour, four f32 from 0 to 1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Sine and cosine of an angle in half turns (1.0 is 180°) from the painter's own
// polynomials, not the platform's.
struct SinCos {
    float sin;
    float cos;
};
SinCos sin_cos(float half_turns);

// The angle of (x, y) in radians, -π to π, from the painter's own polynomial.
float arctangent(float x, float y);

// A colour stop as the font gives it: offset and straight RGBA bytes.
struct ColorStop {
    float offset;
    std::uint8_t r, g, b, a;
};

// How a gradient continues past its first and last stop.
enum class Extend : std::uint8_t { pad = 0, repeat = 1, reflect = 2 };

// The colours of a gradient along its parameter t.
class ColorLine {
public:
    ColorLine() = default;
    // The stops in premultiplied f32, sorted stably by offset.
    ColorLine(std::span<const ColorStop> stops, Extend extend);

    // The premultiplied colour at t: transparent without stops or for a t that is not
    // finite, otherwise extended by the line's mode and interpolated between stops.
    Rgba at(float t) const;

private:
    std::vector<std::pair<float, Rgba>> m_stops;
    Extend m_extend = Extend::pad;
};

// What a paint operation fills with. Points, radii and centres are in glyph space;
// angles in half turns.
struct Solid {
    std::uint8_t r, g, b, a; // straight colour
};
struct LinearGradient {
    Point p0, p1, p2;
    ColorLine line;
};
struct RadialGradient {
    Point c0;
    float r0;
    Point c1;
    float r1;
    ColorLine line;
};
struct SweepGradient {
    Point center;
    float start;
    float end;
    ColorLine line;
};
using Paint = std::variant<Solid, LinearGradient, RadialGradient, SweepGradient>;

// Composite modes of layers, numbered as the font numbers them.
enum class Mode : std::uint8_t {
    clear, source, destination, source_over, destination_over, source_in, destination_in, source_out,
    destination_out, source_atop, destination_atop, xor_, plus, screen, overlay, darken, lighten, color_dodge,
    color_burn, hard_light, soft_light, difference, exclusion, multiply, hue, saturation, color, luminosity,
};

// The result of compositing source `s` onto destination `d` (both premultiplied) under
// a mode; modes outside the table composite like source over.
Rgba composite(std::uint8_t mode, const Rgba& s, const Rgba& d);

// Coverage of the shape the segments enclose (non-zero winding) over a width × height
// grid: 16 sub-rows per pixel row and exact horizontal coverage in 1/256 pixel, 0..255.
std::vector<std::uint8_t> fill(std::span<const Segment> segments, std::uint32_t width, std::uint32_t height);

// Turns the outline operations of a glyph into line segments in canvas pixels: every
// point is mapped by the transform first, curves are split into at most 16 (quadratic)
// or 24 (cubic) lines by their bend, and open contours are closed.
class Flatten {
public:
    Flatten(std::vector<Segment>& path, const Affine& transform) : m_path(path), m_transform(transform) { }

    void move_to(Point p);
    void line_to(Point p);
    void quad_to(Point c, Point p);
    void curve_to(Point c1, Point c2, Point p);
    void close();

private:
    Point map(Point p) const { return { m_transform.map_x(p.x, p.y), m_transform.map_y(p.x, p.y) }; }
    void add(Point to);

    std::vector<Segment>& m_path;
    Affine m_transform;
    Point m_start;
    Point m_current;
};

// The painter's canvas for one glyph: the operations the font's colour layer graph
// issues. Pops never remove the base transform, the root clip or the root layer.
class Canvas {
public:
    // Gives a glyph's outline to a flattener (nothing for a glyph without one).
    using Outlines = std::function<void(std::uint32_t glyph, Flatten&)>;

    Canvas(std::uint32_t width, std::uint32_t height, const Affine& base, Outlines outlines);

    void push(const Affine& m);
    void push_transform(float a, float b, float c, float d, float e, float f) { push({ a, b, c, d, e, f }); }
    void push_translate(float tx, float ty) { push({ 1, 0, 0, 1, tx, ty }); }
    void push_scale(float sx, float sy) { push({ sx, 0, 0, sy, 0, 0 }); }
    void push_rotate(float half_turns);
    void push_skew(float skew_x, float skew_y);
    void pop_transform();

    // Sets the path to the glyph's outline under the top transform.
    void outline_glyph(std::uint32_t glyph);
    void push_clip();
    void push_clip_box(float x_min, float y_min, float x_max, float y_max);
    void push_mask(std::span<const std::uint8_t> mask);
    void pop_clip();

    void push_layer(std::uint8_t mode);
    void pop_layer();

    // Fills the top clip with the paint, source over the top layer.
    void paint(const Paint& paint);

    const Affine& transform() const;
    const std::vector<Segment>& path() const { return m_path; }
    std::span<const std::uint8_t> clip() const;
    std::size_t layer_count() const { return m_layers.size(); }
    std::span<const Rgba> root_layer() const;
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }

private:
    struct Layer {
        std::uint8_t mode;
        std::vector<Rgba> pixels;
    };
    // A clip mask and the rows outside which it is all zero, so work skips them.
    struct Clip {
        std::vector<std::uint8_t> coverage;
        std::uint32_t first_row;
        std::uint32_t end_row;
    };

    const Clip& top_clip() const;
    void push_rows(std::span<const std::uint8_t> mask, std::uint32_t first_row, std::uint32_t end_row);

    std::vector<Affine> m_transforms;
    std::vector<Segment> m_path;
    std::vector<Clip> m_clips;
    std::vector<Layer> m_layers;
    Outlines m_outlines;
    std::uint32_t m_width;
    std::uint32_t m_height;
};

// The root layer as bytes (each channel clamped to 0..1 and rounded), trimmed to the
// rows and columns with non-zero alpha; `x0` and `top` place the canvas's top-left
// pixel relative to the pen and the baseline.
ColorGlyph finish(const Canvas& canvas, std::int32_t x0, std::int32_t top);

// Walks glyph `glyph`'s paint graph in a font's colour layer table (`colr`, version 1)
// with palette 0 of its palette table (`cpal`) and opaque black as the foreground,
// issuing the canvas's operations. False when the table does not hold the glyph or its
// graph is malformed: a read past a table's end, a palette entry out of range, an
// unknown paint, a cycle, more than 64 paints deep or more than 100,000 paints.
bool walk_color_glyph(std::span<const std::uint8_t> colr, std::span<const std::uint8_t> cpal, std::uint16_t glyph,
    Canvas& canvas);

// One glyph of a shaped emoji run: pen offset and vertical offset (up positive) in
// 64ths of a pixel, and the glyph id of the layout's emoji face.
struct ShapedColorGlyph {
    std::int64_t x;
    std::uint16_t glyph_id;
    std::int64_t y;
};
struct ShapedColorRun {
    std::vector<ShapedColorGlyph> glyphs;
    std::int64_t advance = 0; // 64ths of a pixel
};

// Shapes a run of emoji left to right with the layout's emoji face at `size` pixels.
ShapedColorRun color_shape(std::string_view text, std::uint16_t size);

// Makes the process-wide colour emoji face ready (parsed once, shared by every
// renderer); a face that does not parse stops the call ("bundled colour emoji face is
// valid").
void color_emoji();

// Paints glyph `glyph_id` of the layout's emoji face at `size` pixels; none when the
// face has no colour layers for it, its canvas would be too large or its layer graph
// is malformed (too deep, cyclic or unreadable).
std::shared_ptr<const ColorGlyph> paint_glyph(std::uint16_t glyph_id, std::uint16_t size);

// Colour glyph caches hold at most this many entries and this many picture bytes; a
// miss past either empties the cache.
inline constexpr std::size_t color_glyph_cache_entries = 1024;
inline constexpr std::uint64_t color_glyph_cache_budget = 16'777'216;
// Canvases above this many pixels are not painted.
inline constexpr std::uint64_t max_canvas_pixels = 4'194'304;

// Draws a colour glyph into a mask's colour layer (made transparent first if empty):
// its pen at `pen_x` and its baseline `offset` above row `baseline` (both in 64ths of
// a pixel, rounded to the nearest pixel), each pixel source over; pixels outside the
// mask are dropped.
void blit_color(Mask& mask, const ColorGlyph& glyph, std::int64_t pen_x, std::int64_t offset, std::int64_t baseline);

// The renderer's colour glyph cache: pictures by (glyph id, size), absent ones too.
class ColorGlyphCache {
public:
    // The cached picture, painted on a miss; null for a glyph without colour layers.
    std::shared_ptr<const ColorGlyph> glyph(std::uint16_t glyph_id, std::uint16_t size);
    // Draws a glyph (from the cache) into a text mask; an absent glyph draws nothing.
    void blit_color(Mask& mask, std::uint16_t glyph_id, std::uint16_t size, std::int64_t pen_x, std::int64_t offset,
        std::int64_t baseline);

    void clear() { m_cache.clear(); }
    std::size_t size() const { return m_cache.size(); }

private:
    std::map<std::tuple<std::uint16_t, std::uint16_t>, std::shared_ptr<const ColorGlyph>> m_cache;
};

} // namespace hv::render::colr
