// Pixel writes shared by the scene painter and the per-pixel painter.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "hv/render/kernels.hpp"
#include "hv/scene/geometry.hpp"
#include "hv/scene/node.hpp"

namespace hv::render {

// Where a node's bounds lie in the frame when its transform moves it without scaling,
// turning or shearing (the identity included): every frame pixel then shows the node
// pixel at itself less the offset, so the painters' identity paths apply at these
// bounds. None for other transforms, and for offsets that leave 32-bit coordinates.
inline std::optional<scene::Rect> translated_bounds(const scene::Node& node)
{
    const scene::Transform& t = node.transform;
    if (t.a != 1024 || t.b != 0 || t.c != 0 || t.d != 1024)
        return std::nullopt;
    const std::int64_t x = std::int64_t(node.bounds.x) + t.tx, y = std::int64_t(node.bounds.y) + t.ty;
    if (x != std::int32_t(x) || y != std::int32_t(y))
        return std::nullopt;
    return scene::Rect { std::int32_t(x), std::int32_t(y), node.bounds.width, node.bounds.height };
}

// Euclidean division: the remainder is never negative.
inline i128 div_euclid(i128 n, i128 d)
{
    i128 q = n / d;
    if (n % d < 0)
        q += d > 0 ? -1 : 1;
    return q;
}

// The Euclidean quotients of n, n + step, n + 2 step, ... by a non-zero divisor, one after
// another without dividing: the remainders add up, and carry one into the quotient when
// they reach the divisor's size.
class EuclidSteps {
public:
    EuclidSteps(i128 n, i128 step, i128 divisor)
        : m_quotient(div_euclid(n, divisor))
        , m_remainder(n - m_quotient * divisor)
        , m_step_quotient(div_euclid(step, divisor))
        , m_step_remainder(step - m_step_quotient * divisor)
        , m_size(divisor < 0 ? -divisor : divisor)
        , m_carry(divisor < 0 ? -1 : 1)
    {
    }

    i128 quotient() const { return m_quotient; }

    void advance()
    {
        m_quotient += m_step_quotient;
        m_remainder += m_step_remainder;
        if (m_remainder >= m_size) {
            m_remainder -= m_size;
            m_quotient += m_carry;
        }
    }

private:
    i128 m_quotient, m_remainder, m_step_quotient, m_step_remainder, m_size, m_carry;
};

// Writes the same four bytes to `count` consecutive pixels, two pixels at a time.
inline void fill_run(std::uint8_t* pixel, std::size_t count, const std::uint8_t (&bytes)[4])
{
    const std::uint8_t two[8] = { bytes[0], bytes[1], bytes[2], bytes[3], bytes[0], bytes[1], bytes[2], bytes[3] };
    std::uint64_t pattern;
    std::memcpy(&pattern, two, 8);
    for (; count >= 2; count -= 2, pixel += 8)
        std::memcpy(pixel, &pattern, 8);
    if (count != 0)
        std::memcpy(pixel, two, 4);
}

// Writes `colour`'s four bytes to every pixel of `rect`, which lies inside the frame.
inline void fill(std::vector<std::uint8_t>& frame, std::uint32_t frame_width, const scene::Rect& rect, scene::Color colour)
{
    const std::uint8_t bytes[4] = { colour.red, colour.green, colour.blue, colour.alpha };
    for (std::int64_t y = rect.y; y < rect.bottom(); ++y)
        fill_run(frame.data() + (std::size_t(y) * frame_width + std::size_t(rect.x)) * 4, rect.width, bytes);
}

// Source-over of the straight colour (r, g, b) with weight w = coverage * alpha
// (0..65,025) onto a straight-alpha frame pixel. Weights below 128 round to nothing
// and leave the pixel alone; weights of 64,898 and more round to opaque.
inline void blend(std::uint8_t* pixel, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t w)
{
    if (w < 128)
        return;
    if (w >= 64'898) {
        pixel[0] = std::uint8_t(r);
        pixel[1] = std::uint8_t(g);
        pixel[2] = std::uint8_t(b);
        pixel[3] = 255;
        return;
    }
    const std::uint32_t s = (w + 127) / 255;
    const std::uint32_t source = 255 * s;
    if (pixel[3] == 255) {
        // Over an opaque pixel the total weight is always 255 * 255, a constant divisor
        // the compiler turns into a multiplication; the results are the same bytes.
        const std::uint32_t kept = 255 * (255 - s);
        pixel[0] = std::uint8_t((source * r + kept * pixel[0] + 65'025 / 2) / 65'025);
        pixel[1] = std::uint8_t((source * g + kept * pixel[1] + 65'025 / 2) / 65'025);
        pixel[2] = std::uint8_t((source * b + kept * pixel[2] + 65'025 / 2) / 65'025);
        return;
    }
    const std::uint32_t kept = (255 - s) * pixel[3];
    const std::uint32_t total = source + kept;
    pixel[0] = std::uint8_t((source * r + kept * pixel[0] + total / 2) / total);
    pixel[1] = std::uint8_t((source * g + kept * pixel[1] + total / 2) / total);
    pixel[2] = std::uint8_t((source * b + kept * pixel[2] + total / 2) / total);
    pixel[3] = std::uint8_t((total + 127) / 255);
}

// The channels of two pixels, 16 bits each, and the same two pixels as bytes. The
// compiler maps lane arithmetic onto the machine's vector instructions where it has them.
using Lanes = std::uint16_t __attribute__((vector_size(16)));
using PixelPair = std::uint8_t __attribute__((vector_size(8)));

// Blends one straight colour with one weight into runs of frame pixels, as `blend`
// does pixel by pixel.
class SolidBlender {
public:
    SolidBlender(const scene::Color& colour, std::uint32_t opacity)
        : m_r(colour.red)
        , m_g(colour.green)
        , m_b(colour.blue)
        , m_w(255 * ((colour.alpha * opacity + 127) / 255))
    {
    }

    // The colour's red, green and blue with `weight` (0..65,025) as `blend` takes it.
    static SolidBlender weighted(const scene::Color& colour, std::uint32_t weight)
    {
        SolidBlender blender(colour, 0);
        blender.m_w = weight;
        return blender;
    }

    void run(std::uint8_t* pixel, std::size_t count)
    {
        if (m_w < 128)
            return;
        if (m_w >= 64'898) {
            const std::uint8_t bytes[4] = { std::uint8_t(m_r), std::uint8_t(m_g), std::uint8_t(m_b), 255 };
            fill_run(pixel, count, bytes);
            return;
        }
        // Over an opaque pixel, with s = (w + 127) / 255, each channel becomes
        // (t + 127) / 255 for t = s * colour + (255 - s) * old, the same value as the
        // general rule; t + 127 fits 16 bits, and x / 255 = (x + 1 + x / 256) / 256 for
        // such x. The alpha lane blends 255 with 255 and stays 255.
        const auto s = std::uint16_t((m_w + 127) / 255), kept = std::uint16_t(255 - s);
        const auto r = std::uint16_t(m_r), g = std::uint16_t(m_g), b = std::uint16_t(m_b);
        const Lanes source = Lanes { r, g, b, 255, r, g, b, 255 } * s;
        const std::uint32_t red = m_r, green = m_g, blue = m_b, w = m_w;
        for (; count >= 2; count -= 2, pixel += 8) {
            if ((pixel[3] & pixel[7]) != 255) {
                blend(pixel, red, green, blue, w);
                blend(pixel + 4, red, green, blue, w);
                continue;
            }
            PixelPair old;
            std::memcpy(&old, pixel, 8);
            const Lanes x = source + __builtin_convertvector(old, Lanes) * kept + 127;
            const PixelPair out = __builtin_convertvector((x + 1 + (x >> 8)) >> 8, PixelPair);
            std::memcpy(pixel, &out, 8);
        }
        if (count != 0)
            blend(pixel, red, green, blue, w);
    }

private:
    std::uint32_t m_r, m_g, m_b, m_w;
};

// The columns [first, end) of row y (0 <= y < height) that a rectangle of the given size
// with corners rounded by `radius` covers fully (`rounded_coverage` 255): every column in
// its straight horizontal band, else those between the corners.
inline std::pair<std::int64_t, std::int64_t> full_columns(std::int64_t y, std::uint32_t width, std::uint32_t height,
    std::uint32_t radius)
{
    const std::int64_t r = std::min<std::int64_t>(radius, std::min(width / 2, height / 2));
    if (r == 0 || (y >= r && y < std::int64_t(height) - r))
        return { 0, width };
    return { r, std::int64_t(width) - r };
}

} // namespace hv::render
