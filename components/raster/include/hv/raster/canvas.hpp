// The raster library's pixel type: Canvas, an RGBA image with 8 bits per channel, with
// its size limits, pixel access and copies; IRect, the integer rectangle of regions,
// bounds and changed areas; and parse_hex, the reader of colour texts. Every other part
// of the library (wire form, blending, masks, codecs) works on these.
//
//   auto canvas = HV_TRY(Canvas::from_rgba(width, height, std::move(bytes)));
//   canvas.draw(x, y, overlay, BlendMode::Normal, 255);
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"
#include "hv/raster/forward.hpp"

namespace hv::raster {

// The longest side of any canvas, and the most pixels of one built from outside data.
inline constexpr std::uint32_t max_side = 8192;
inline constexpr std::uint64_t max_pixels = 16'777'216;

inline constexpr Color transparent_black { 0, 0, 0, 0 };

// Success, or the message refusing an image of that size: "an image needs at least one
// pixel" for a zero side; "{w} x {h} is larger than the 8192 pixel limit" for a side
// above 8192 or more than 16,777,216 pixels. Decoders call it before allocating.
[[nodiscard]] std::expected<void, std::string> check_size(std::uint32_t width, std::uint32_t height);

// An integer rectangle covering the columns x to x + w - 1 and the rows y to y + h - 1;
// it may lie partly or wholly outside any canvas. Empty when w or h is 0.
struct IRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;

    bool empty() const { return w == 0 || h == 0; }

    // b when a is empty, else a when b is empty, else the smallest rectangle covering
    // both (edges in 32-bit arithmetic). The position of an empty rectangle plays no part.
    static IRect union_of(const IRect& a, const IRect& b);
};
HV_JSON_DECLARE(IRect);

// An RGBA image: pixel (x, y) is the four bytes at (y * width + x) * 4, red, green,
// blue, alpha. A plain value: copying it copies the pixels. Invariant: both sides 1 to
// 8192 and data.size() == width * height * 4.
struct Canvas {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    Bytes data = Bytes(4, 0);

    // A transparent canvas; each side clamped to 1..8192 (the pixel count is not
    // limited, so up to 8192 x 8192). Never fails.
    static Canvas make(std::uint32_t width, std::uint32_t height);
    // The same, every pixel the colour.
    static Canvas filled(std::uint32_t width, std::uint32_t height, Color color);
    // Takes the bytes over as the pixels, unchanged. Fails with check_size's messages,
    // then "pixel buffer does not match the image size" when the byte count is not
    // width * height * 4.
    static std::expected<Canvas, std::string> from_rgba(std::uint32_t width, std::uint32_t height, Bytes bytes);

    // The colour of pixel (x, y); transparent black outside the canvas.
    Color get(std::int32_t x, std::int32_t y) const;
    // The colour of the nearest pixel inside the canvas: edges repeat outward.
    Color get_clamped(std::int32_t x, std::int32_t y) const;
    // Replaces pixel (x, y), alpha included, without blending; ignored outside.
    void set(std::int32_t x, std::int32_t y, Color color);

    // Copies the source with its top-left pixel at (x, y), replacing the covered pixels;
    // only the overlap is written.
    void put(std::int32_t x, std::int32_t y, const Canvas& source);
    // The pixels of the rectangle clipped to the canvas, or nothing when the clipped
    // rectangle is empty.
    std::optional<Canvas> region(const IRect& rect) const;

    // Lays the source over this canvas with its top-left pixel at (x, y): each pixel of
    // the overlap becomes blend::composite of itself and the source pixel (blend.cpp).
    void draw(std::int32_t x, std::int32_t y, const Canvas& source, BlendMode mode, std::uint8_t opacity);

    std::size_t offset(std::uint32_t x, std::uint32_t y) const { return (std::size_t(y) * width + x) * 4; }
};
// The wire form {"width","height","data":"rle:..."} (wire.cpp); equal canvases have
// equal sides and pixels.
HV_JSON_DECLARE(Canvas);

// A colour text: any number of leading "#", then exactly 6 (alpha 255) or 8 hexadecimal
// digits in pairs red, green, blue[, alpha]. Anything else, blanks included, is nothing.
std::optional<Color> parse_hex(std::string_view text);

} // namespace hv::raster
