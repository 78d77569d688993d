/*
 * Paints a gradient between two colours onto a canvas and converts gradient shape and repeat
 * names. Gradient::apply clips the work area to the mask and the canvas, then asks position for a
 * value t at each pixel. t blends the from and to colours, the mask scales the resulting alpha,
 * and blend::composite merges the colour with the existing pixel. Where position returns nothing,
 * the pixel stays as it was.
 */
#include "hv/raster/gradient.hpp"

#include <algorithm>
#include <cmath>

#include "hv/json/record.hpp"
#include "hv/raster/fmath.hpp"

namespace hv::raster {

// These JSON names differ from the ones parse_gradient_shape accepts, such as bi_linear against
// bilinear, so a new shape needs an entry in both tables.
HV_JSON_ENUM(GradientShape, { GradientShape::Linear, "linear" }, { GradientShape::BiLinear, "bi_linear" },
    { GradientShape::Radial, "radial" }, { GradientShape::Square, "square" }, { GradientShape::Diamond, "diamond" },
    { GradientShape::ConicalSymmetric, "conical_symmetric" },
    { GradientShape::ConicalAsymmetric, "conical_asymmetric" });

// parse_repeat searches this table too, so a changed name affects both JSON and parsed text.
HV_JSON_ENUM(Repeat, { Repeat::None, "none" }, { Repeat::Sawtooth, "sawtooth" },
    { Repeat::Triangular, "triangular" }, { Repeat::Truncate, "truncate" });

std::optional<GradientShape> parse_gradient_shape(std::string_view text)
{
    static constexpr std::pair<std::string_view, GradientShape> names[] = {
        { "linear", GradientShape::Linear },
        { "bilinear", GradientShape::BiLinear },
        { "radial", GradientShape::Radial },
        { "square", GradientShape::Square },
        { "diamond", GradientShape::Diamond },
        { "conical-sym", GradientShape::ConicalSymmetric },
        { "conical-asym", GradientShape::ConicalAsymmetric },
    };
    for (const auto& [name, shape] : names)
        if (name == text)
            return shape;
    return std::nullopt;
}

std::optional<Repeat> parse_repeat(std::string_view text)
{
    // The typed null pointer only selects the table for Repeat; the lookup yields null for an
    // unknown name.
    const Repeat* repeat = hv_json_enum_of(static_cast<const Repeat*>(nullptr)).find(text);
    return repeat ? std::optional(*repeat) : std::nullopt;
}

// Start and end are in sixteenths of a pixel, while x and y are whole pixels sampled at their
// centres. u runs from 0 at the start to 1 at the end, and v measures sideways in the same unit.
// From (0, 0) to (160, 0) the length is 10 pixels, so x = 4 gives u = 4.5 * 10 / 100 = 0.45.
std::optional<double> Gradient::position(std::int32_t x, std::int32_t y) const
{
    double dx = static_cast<double>(end.x - start.x) * 0.0625;
    double dy = static_cast<double>(end.y - start.y) * 0.0625;
    double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return std::nullopt;
    double rx = (x + 0.5) + static_cast<double>(start.x) * -0.0625;
    double ry = (y + 0.5) + static_cast<double>(start.y) * -0.0625;
    double along = rx * dx + ry * dy;
    double across = dy * rx - dx * ry;
    double u = along / len2;
    double v = across / len2;

    double t = 0;
    switch (shape) {
    case GradientShape::Linear:
        t = u;
        break;
    case GradientShape::BiLinear:
        t = std::fabs(u);
        break;
    case GradientShape::Radial:
        t = std::sqrt(u * u + v * v);
        break;
    case GradientShape::Square:
        t = std::max(std::fabs(u), std::fabs(v));
        break;
    case GradientShape::Diamond:
        t = std::fabs(u) + std::fabs(v);
        break;
    case GradientShape::ConicalSymmetric:
        // Dropping the sign of across mirrors the two sides of the axis, so the angle covers 0 to
        // pi and t covers 0 to 1.
        t = fmath::atan2(std::fabs(across), along) / fmath::pi;
        break;
    case GradientShape::ConicalAsymmetric:
        // The signed angle gives -0.5 to 0.5, and adding 1 to negative values turns that into one
        // full turn from 0 to 1.
        t = fmath::atan2(-across, along) / fmath::two_pi;
        if (t < 0)
            t = t + 1;
        break;
    }

    switch (repeat) {
    case Repeat::None:
        t = std::min(1.0, std::max(0.0, t));
        break;
    case Repeat::Sawtooth:
        // Subtracting the floor also works below zero: 1.25 gives 0.25 and -0.25 gives 0.75.
        t = t - std::floor(t);
        break;
    case Repeat::Triangular: {
        // Removing whole periods of 2 leaves t between 0 and 2, and the upper half is folded back:
        // 1.25 becomes 0.75 and 2.25 becomes 0.25.
        double half = std::floor(0.5 * t);
        t = t - (half + half);
        if (t > 1)
            t = 2 - t;
        break;
    }
    case Repeat::Truncate:
        if (t < 0 || t > 1)
            return std::nullopt;
        break;
    }
    // Reversal comes after the repeat step, when t already lies between 0 and 1.
    if (reverse)
        t = 1 - t;
    return t;
}

// Returns the clipped work area, which can include pixels that were skipped, or nothing when there
// is no direction or no area to paint.
std::optional<IRect> Gradient::apply(Canvas& canvas, const Mask* mask) const
{
    if (start == end)
        return std::nullopt;
    IRect region { 0, 0, canvas.width, canvas.height };
    if (mask) {
        auto bounds = mask->bounds();
        if (!bounds)
            return std::nullopt;
        region = *bounds;
    }
    std::int64_t x0 = std::max<std::int64_t>(region.x, 0);
    std::int64_t y0 = std::max<std::int64_t>(region.y, 0);
    std::int64_t x1 = std::min<std::int64_t>(std::int64_t(region.x) + region.w, canvas.width);
    std::int64_t y1 = std::min<std::int64_t>(std::int64_t(region.y) + region.h, canvas.height);
    if (x0 >= x1 || y0 >= y1)
        return std::nullopt;

    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            auto t = position(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            if (!t)
                continue;
            Color source;
            for (int c = 0; c < 4; ++c) {
                double value = (static_cast<double>(to[c]) - static_cast<double>(from[c])) * *t + from[c];
                source[c] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(round_half_up(value), 0, 255));
            }
            unsigned coverage = 255;
            if (mask) {
                // The mask may be smaller than the canvas; pixels beyond it count as uncovered.
                unsigned m = x < mask->width && y < mask->height
                    ? mask->data[static_cast<std::size_t>(y) * mask->width + static_cast<std::size_t>(x)]
                    : 0;
                coverage = (255 * m + 127) / 255;
            }
            if (coverage == 0)
                continue;
            // Mask coverage scales the alpha of the gradient colour, rounded to nearest: coverage
            // 128 with alpha 200 gives 25727 / 255 = 100.
            source[3] = static_cast<std::uint8_t>((coverage * source[3] + 127) / 255);
            std::size_t at = canvas.offset(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            Color pixel { canvas.data[at], canvas.data[at + 1], canvas.data[at + 2], canvas.data[at + 3] };
            Color result = blend::composite(pixel, source, opacity, blend);
            std::copy(result.begin(), result.end(), canvas.data.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    return IRect { static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::uint32_t>(x1 - x0),
        static_cast<std::uint32_t>(y1 - y0) };
}

} // namespace hv::raster
