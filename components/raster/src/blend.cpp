#include "hv/raster/blend.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "hv/json/record.hpp"
#include "hv/raster/canvas.hpp"

namespace hv::raster {

namespace {

// The product of two bytes, rounded to the nearest byte value.
constexpr std::uint32_t mul(std::uint32_t a, std::uint32_t b) { return (a * b + 127) / 255; }

// The mode's function on one channel, source s over destination d.
template <BlendMode Mode>
constexpr std::uint32_t mode_value(std::uint32_t s, std::uint32_t d)
{
    if constexpr (Mode == BlendMode::Normal)
        return s;
    else if constexpr (Mode == BlendMode::Multiply)
        return mul(s, d);
    else if constexpr (Mode == BlendMode::Screen)
        return s + d - mul(s, d);
    else if constexpr (Mode == BlendMode::Overlay)
        return d < 128 ? (2 * d * s + 127) / 255 : s + 2 * d - 255 - (s * (2 * d - 255) + 127) / 255;
    else if constexpr (Mode == BlendMode::Add)
        return std::min<std::uint32_t>(s + d, 255);
    else if constexpr (Mode == BlendMode::Darken)
        return std::min(s, d);
    else
        return std::max(s, d);
}

// Lays src over dst in place.
template <BlendMode Mode>
inline void composite_into(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t opacity)
{
    // 1. The effective alpha would round to 0: nothing changes.
    std::uint32_t c = opacity * src[3];
    if (c < 128)
        return;

    // 2. The effective source alpha.
    std::uint32_t sa = (c + 127) / 255;

    // 3. Over a fully transparent pixel the source colour is taken as it is.
    std::uint32_t da = dst[3];
    if (da == 0) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = static_cast<std::uint8_t>(sa);
        return;
    }

    // 4. Weights of the source alone, the destination alone and both. Over an opaque
    // pixel the result alpha is 255 and the divisor a constant, which the compiler
    // turns into a multiplication; the quotients are the same.
    std::uint32_t p = da * sa;
    std::uint32_t ws = (255 - da) * sa;
    std::uint32_t wd = (255 - sa) * da;
    auto channels = [&](std::uint32_t q, std::uint32_t r) {
        // 5. Each colour channel, capped: the quotient can reach 256 or 257.
        for (int k = 0; k < 3; ++k) {
            std::uint32_t s = src[k], d = dst[k];
            std::uint32_t value = (s * ws + d * wd + mode_value<Mode>(s, d) * p + r) / q;
            dst[k] = static_cast<std::uint8_t>(std::min<std::uint32_t>(value, 255));
        }
    };
    if (da == 255) {
        channels(255 * 255, 255 * 255 / 2);
        return;
    }
    std::uint32_t t = (p + 127) / 255;
    std::uint32_t ra = sa + da - t;
    channels(255 * ra, 255 * ra / 2);

    // 6. The result alpha.
    dst[3] = static_cast<std::uint8_t>(ra);
}

// A row laid over opaque pixels. Every result is opaque, and with da = 255 the
// channel formula reduces exactly to (d (255 - sa) + B sa + 127) / 255: the divisor is
// 255 * 255 and the numerator 255 (d (255 - sa) + B sa + 127) + 127. An effective alpha
// of 0 leaves the pixel as it is through the same formula, so the row needs no branch
// and the compiler vectorises it (blend.cpp is built with the dynamic cost model).
template <BlendMode Mode>
void composite_opaque_row(std::uint8_t* to, const std::uint8_t* from, std::size_t count, std::uint32_t opacity)
{
    // Pixels as 32-bit words, so that whole pixels are loaded and stored at once; the
    // shift of each byte follows the machine's byte order.
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr unsigned shift[4] = { little ? 0u : 24u, little ? 8u : 16u, little ? 16u : 8u, little ? 24u : 0u };
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t d, s;
        std::memcpy(&d, to + 4 * i, 4);
        std::memcpy(&s, from + 4 * i, 4);
        std::uint32_t sa = (opacity * ((s >> shift[3]) & 255) + 127) / 255;
        std::uint32_t keep = 255 - sa;
        auto channel = [&](unsigned at) {
            std::uint32_t dk = (d >> at) & 255, sk = (s >> at) & 255;
            return ((dk * keep + mode_value<Mode>(sk, dk) * sa + 127) / 255) << at;
        };
        std::uint32_t out = channel(shift[0]) | channel(shift[1]) | channel(shift[2]) | (255u << shift[3]);
        std::memcpy(to + 4 * i, &out, 4);
    }
}

template <BlendMode Mode>
void draw_rows(Canvas& destination, const Canvas& source, std::int64_t x, std::int64_t y, std::int64_t x0,
    std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint32_t opacity)
{
    std::int64_t count = x1 - x0;
    for (std::int64_t row = y0; row < y1; ++row) {
        std::uint8_t* to = destination.data.data() + destination.offset(x0, row);
        const std::uint8_t* from = source.data.data() + source.offset(x0 - x, row - y);

        bool opaque = true;
        for (std::int64_t i = 0; i < count && opaque; ++i)
            opaque = to[4 * i + 3] == 255;
        if (opaque) {
            composite_opaque_row<Mode>(to, from, static_cast<std::size_t>(count), opacity);
            continue;
        }
        for (std::int64_t i = 0; i < count; ++i, to += 4, from += 4)
            composite_into<Mode>(to, from, opacity);
    }
}

template <BlendMode Mode>
Color composite_as(Color destination, Color source, std::uint8_t opacity)
{
    composite_into<Mode>(destination.data(), source.data(), opacity);
    return destination;
}

} // namespace

HV_JSON_ENUM(BlendMode, { BlendMode::Normal, "normal" }, { BlendMode::Multiply, "multiply" },
    { BlendMode::Screen, "screen" }, { BlendMode::Overlay, "overlay" }, { BlendMode::Add, "add" },
    { BlendMode::Darken, "darken" }, { BlendMode::Lighten, "lighten" })

std::optional<BlendMode> parse_blend_mode(std::string_view text)
{
    const BlendMode* mode = hv_json_enum_of(static_cast<const BlendMode*>(nullptr)).find(text);
    return mode ? std::optional(*mode) : std::nullopt;
}

std::string_view name(BlendMode mode) { return hv_json_enum_of(&mode).tag(mode); }

void Canvas::draw(std::int32_t x, std::int32_t y, const Canvas& source, BlendMode mode, std::uint8_t opacity)
{
    // The overlap: columns max(x, 0) to min(width, x + source width) - 1, rows likewise.
    std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
    std::int64_t x1 = std::min<std::int64_t>(width, std::int64_t(x) + source.width);
    std::int64_t y1 = std::min<std::int64_t>(height, std::int64_t(y) + source.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    if (&source == this) {
        // Drawn onto itself: every pixel takes the source as it was before the call.
        Canvas copy = source;
        return draw(x, y, copy, mode, opacity);
    }
    switch (mode) {
    case BlendMode::Normal: return draw_rows<BlendMode::Normal>(*this, source, x, y, x0, y0, x1, y1, opacity);
    case BlendMode::Multiply: return draw_rows<BlendMode::Multiply>(*this, source, x, y, x0, y0, x1, y1, opacity);
    case BlendMode::Screen: return draw_rows<BlendMode::Screen>(*this, source, x, y, x0, y0, x1, y1, opacity);
    case BlendMode::Overlay: return draw_rows<BlendMode::Overlay>(*this, source, x, y, x0, y0, x1, y1, opacity);
    case BlendMode::Add: return draw_rows<BlendMode::Add>(*this, source, x, y, x0, y0, x1, y1, opacity);
    case BlendMode::Darken: return draw_rows<BlendMode::Darken>(*this, source, x, y, x0, y0, x1, y1, opacity);
    case BlendMode::Lighten: return draw_rows<BlendMode::Lighten>(*this, source, x, y, x0, y0, x1, y1, opacity);
    }
}

} // namespace hv::raster

namespace hv::raster::blend {

Color composite(Color destination, Color source, std::uint8_t opacity, BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return composite_as<BlendMode::Normal>(destination, source, opacity);
    case BlendMode::Multiply: return composite_as<BlendMode::Multiply>(destination, source, opacity);
    case BlendMode::Screen: return composite_as<BlendMode::Screen>(destination, source, opacity);
    case BlendMode::Overlay: return composite_as<BlendMode::Overlay>(destination, source, opacity);
    case BlendMode::Add: return composite_as<BlendMode::Add>(destination, source, opacity);
    case BlendMode::Darken: return composite_as<BlendMode::Darken>(destination, source, opacity);
    case BlendMode::Lighten: return composite_as<BlendMode::Lighten>(destination, source, opacity);
    }
    return destination;
}

} // namespace hv::raster::blend
