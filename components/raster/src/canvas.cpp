/*
 * Creates canvases of four bytes per pixel, reads and writes their pixels, and copies blocks
 * between them. Sizes are handled in two ways: make and filled clamp them into range, while
 * from_rgba refuses a bad one through check_size. Block copies first clip to the overlap and then
 * move whole rows, so coordinates outside the canvas are allowed. Rectangle union and the parsing
 * of hexadecimal colours are here too.
 */
#include "hv/raster/canvas.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"

namespace hv::raster {

namespace {

// A side of 0 becomes 1, so a canvas made through filled has at least one pixel.
std::uint32_t clamp_side(std::uint32_t side) { return std::clamp<std::uint32_t>(side, 1, max_side); }

// The overlap of a w x h source placed at (x, y) with a width x height canvas: the
// destination columns [x0, x1) and rows [y0, y1), empty when x0 >= x1 or y0 >= y1.
struct Overlap {
    std::int64_t x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The sums are taken in 64 bits and cannot wrap. A source 10 wide at x = -3 on a canvas 8 wide
// covers columns 0 to 6: x0 = 0, x1 = min(8, 7) = 7.
Overlap overlap(const Canvas& canvas, std::int64_t x, std::int64_t y, std::uint32_t w, std::uint32_t h)
{
    return Overlap { std::max<std::int64_t>(x, 0), std::max<std::int64_t>(y, 0),
        std::min<std::int64_t>(canvas.width, x + w), std::min<std::int64_t>(canvas.height, y + h) };
}

} // namespace

// The sides are tested before the product, so the pixel count is only taken of sides within the
// limit.
std::expected<void, std::string> check_size(std::uint32_t width, std::uint32_t height)
{
    // 1. No pixel at all.
    if (width == 0 || height == 0)
        return std::unexpected("an image needs at least one pixel");

    // 2. A side or the pixel count past the limit; the message names the side limit
    // either way.
    if (width > max_side || height > max_side || std::uint64_t(width) * height > max_pixels)
        return std::unexpected(fmt::format("{} x {} is larger than the {} pixel limit", width, height, max_side));
    return {};
}

// An empty rectangle adds nothing, wherever it lies: the other one is returned unchanged, and if
// both are empty the result is b.
IRect IRect::union_of(const IRect& a, const IRect& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    // Edges in 32-bit two's-complement arithmetic, as rectangles are stored.
    auto edge = [](std::int32_t start, std::uint32_t length) {
        // The addition is unsigned because it may wrap, which signed addition must not.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + length);
    };
    IRect out;
    out.x = std::min(a.x, b.x);
    out.y = std::min(a.y, b.y);
    // Subtracting as unsigned gives the right width across zero: spans -5 to 3 and 1 to 11 join to
    // 11 - (-5) = 16.
    out.w = static_cast<std::uint32_t>(std::max(edge(a.x, a.w), edge(b.x, b.w))) - static_cast<std::uint32_t>(out.x);
    out.h = static_cast<std::uint32_t>(std::max(edge(a.y, a.h), edge(b.y, b.h))) - static_cast<std::uint32_t>(out.y);
    return out;
}

Canvas Canvas::make(std::uint32_t width, std::uint32_t height) { return filled(width, height, transparent_black); }

// The result can differ in size from the request, so callers should read width and height back
// from the canvas.
Canvas Canvas::filled(std::uint32_t width, std::uint32_t height, Color color)
{
    Canvas canvas;
    canvas.width = clamp_side(width);
    canvas.height = clamp_side(height);
    std::size_t pixels = std::size_t(canvas.width) * canvas.height;
    canvas.data.resize(pixels * 4);
    // This colour is all zero bytes, so a single fill replaces the copy per pixel.
    if (color == transparent_black) {
        std::fill(canvas.data.begin(), canvas.data.end(), 0);
        return canvas;
    }
    for (std::size_t i = 0; i < pixels; ++i)
        std::memcpy(canvas.data.data() + i * 4, color.data(), 4);
    return canvas;
}

// Takes over the buffer without copying pixels. Its length must match exactly; a longer one is
// refused as well as a shorter one.
std::expected<Canvas, std::string> Canvas::from_rgba(std::uint32_t width, std::uint32_t height, Bytes bytes)
{
    if (auto checked = check_size(width, height); !checked)
        return std::unexpected(std::move(checked.error()));
    // Both sides are at most 8192 here, so the product cannot overflow.
    if (bytes.size() != std::size_t(width) * height * 4)
        return std::unexpected("pixel buffer does not match the image size");
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.data = std::move(bytes);
    return canvas;
}

Color Canvas::get(std::int32_t x, std::int32_t y) const
{
    // Negative coordinates are ruled out first, so the casts to unsigned keep the value.
    if (x < 0 || y < 0 || std::uint32_t(x) >= width || std::uint32_t(y) >= height)
        return transparent_black;
    Color color;
    std::memcpy(color.data(), data.data() + offset(x, y), 4);
    return color;
}

// Outside coordinates take the nearest edge pixel: on a width of 4, x = -2 reads column 0 and x =
// 9 reads column 3. Both sides must be at least 1, since std::clamp needs its upper bound no lower
// than 0 here.
Color Canvas::get_clamped(std::int32_t x, std::int32_t y) const
{
    auto cx = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, std::int64_t(width) - 1));
    auto cy = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 0, std::int64_t(height) - 1));
    return get(cx, cy);
}

// Replaces the pixel, alpha included, without blending; a position outside the canvas is ignored.
void Canvas::set(std::int32_t x, std::int32_t y, Color color)
{
    if (x < 0 || y < 0 || std::uint32_t(x) >= width || std::uint32_t(y) >= height)
        return;
    std::memcpy(data.data() + offset(x, y), color.data(), 4);
}

// Overwrites pixels, alpha included, where draw would blend them. Source parts beyond the canvas
// are dropped: at x = -3, source column 3 lands in column 0.
void Canvas::put(std::int32_t x, std::int32_t y, const Canvas& source)
{
    Overlap o = overlap(*this, x, y, source.width, source.height);
    if (o.empty())
        return;
    // Whole clipped rows at a time.
    std::size_t row_bytes = std::size_t(o.x1 - o.x0) * 4;
    for (std::int64_t row = o.y0; row < o.y1; ++row)
        std::memcpy(data.data() + offset(o.x0, row), source.data.data() + source.offset(o.x0 - x, row - y), row_bytes);
}

// Copies the part of the rectangle that lies on the canvas, so the result may be smaller than
// asked for: x = -2 with w = 5 gives columns 0 to 2. Nothing is returned when no pixel is left.
std::optional<Canvas> Canvas::region(const IRect& rect) const
{
    // The edges x + w and y + h in 32-bit two's-complement arithmetic.
    std::int32_t x0 = std::max(rect.x, 0);
    std::int32_t y0 = std::max(rect.y, 0);
    // An edge that wraps to a negative number falls below x0, which is at least 0, and so counts
    // as no overlap.
    std::int32_t x1 = std::min<std::int64_t>(width, static_cast<std::int32_t>(std::uint32_t(rect.x) + rect.w));
    std::int32_t y1 = std::min<std::int64_t>(height, static_cast<std::int32_t>(std::uint32_t(rect.y) + rect.h));
    if (x0 >= x1 || y0 >= y1)
        return std::nullopt;

    Canvas out;
    out.width = static_cast<std::uint32_t>(x1 - x0);
    out.height = static_cast<std::uint32_t>(y1 - y0);
    out.data.resize(std::size_t(out.width) * out.height * 4);
    for (std::uint32_t j = 0; j < out.height; ++j)
        std::memcpy(out.data.data() + out.offset(0, j), data.data() + offset(x0, y0 + j), std::size_t(out.width) * 4);
    return out;
}

// Compares stored bytes, so two fully transparent pixels with different colours are unequal.
bool operator==(const Canvas& a, const Canvas& b)
{
    return a.width == b.width && a.height == b.height && a.data == b.data;
}

// For a text of nothing but "#" the search finds no position, and min cuts that down to the whole
// length; the empty rest then fails the length test.
std::optional<Color> parse_hex(std::string_view text)
{
    // 1. Any number of leading "#".
    text.remove_prefix(std::min(text.find_first_not_of('#'), text.size()));

    // 2. Red, green, blue and an optional alpha, two hexadecimal digits each.
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    // The alpha of 255 stays when only six digits are given.
    Color color { 0, 0, 0, 255 };
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        int high = ascii::hex_value(text[2 * i]);
        int low = ascii::hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "ff8000" the pairs give 255, 8 * 16 + 0 = 128 and 0.
        color[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return color;
}

} // namespace hv::raster
