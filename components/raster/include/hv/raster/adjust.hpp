// Colour and tone adjustments: fifteen kinds that map each pixel on its own, applied to
// a canvas everywhere or through a selection mask. Nine kinds become three 256-entry
// tables (one per colour channel, alpha untouched); six are functions of the whole
// colour. Every floating step is binary64 in a fixed order and every power is the
// library's own, so the bytes are the same on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "hv/raster/canvas.hpp"
#include "hv/raster/mask.hpp"

namespace hv::raster::adjust {

// Which colour channels Levels and Curves change.
enum class Channel : std::uint8_t { All, Red, Green, Blue };
// Which tones ColorBalance moves.
enum class ToneRange : std::uint8_t { Shadows, Midtones, Highlights };

struct BrightnessContrast {
    std::int32_t brightness = 0; // -100..100
    std::int32_t contrast = 0;   // -100..100
};
struct Exposure {
    std::int32_t exposure = 0; // hundredths of a stop, -1000..1000
};
struct Levels {
    std::uint32_t gamma = 100; // gamma x 100, 10..1000
    std::uint8_t black = 0;
    std::uint8_t white = 255;
    std::uint8_t out_black = 0;
    std::uint8_t out_white = 255;
    Channel channel = Channel::All;
};
struct Curves {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> points;
    Channel channel = Channel::All;
};
struct HueSaturation {
    std::int32_t hue = 0;        // degrees, -180..180
    std::int32_t saturation = 0; // -100..100
    std::int32_t lightness = 0;  // -100..100
};
struct ColorBalance {
    std::int32_t cyan_red = 0;
    std::int32_t magenta_green = 0;
    std::int32_t yellow_blue = 0;
    ToneRange range = ToneRange::Midtones;
};
struct Temperature {
    std::int32_t temperature = 0;
    std::int32_t tint = 0;
};
struct Invert { };
struct Desaturate { };
struct Threshold {
    std::uint8_t low = 128;
    std::uint8_t high = 255;
};
struct Posterize {
    std::uint8_t levels = 4; // below 2 acts as 2
};
struct Vibrance {
    std::int32_t amount = 0;
};
struct ShadowsHighlights {
    std::int32_t shadows = 0;
    std::int32_t highlights = 0;
};
struct Sepia {
    std::int32_t amount = 100; // percent
};
struct AutoLevels { };

using Adjustment = std::variant<BrightnessContrast, Exposure, Levels, Curves, HueSaturation, ColorBalance, Temperature,
    Invert, Desaturate, Threshold, Posterize, Vibrance, ShadowsHighlights, Sepia, AutoLevels>;

using Table = std::array<std::uint8_t, 256>;

// An adjustment ready for one call: three tables, or a per-pixel function with its
// clamped parameters (alpha is returned unchanged).
struct Prepared {
    struct Tables {
        Table red;
        Table green;
        Table blue;
    };
    struct Function {
        Color (*map)(const Adjustment& adjustment, Color color) = nullptr;
        const Adjustment* adjustment = nullptr;
    };
    std::variant<Tables, Function> mapping;

    Color operator()(Color color) const;
};

// The mapping of an adjustment for a canvas and a rectangle (only AutoLevels reads them).
Prepared prepare(const Adjustment& adjustment, const Canvas& canvas, const IRect& rect);

// Adjusts the canvas in place: everywhere, or through the mask (each byte mixed as
// (new x m + old x (255 - m) + 127) / 255). Returns the rectangle processed (the mask's
// bounds, not clipped to the canvas), or nothing when the mask selects no pixel.
std::optional<IRect> apply(Canvas& canvas, const Adjustment& adjustment, const Mask* mask = nullptr);

// A monotone cubic curve through the points (sorted by x, the first of equal x kept):
// the identity without points, a constant with one.
Table curve_table(std::span<const std::pair<std::uint8_t, std::uint8_t>> points);

// A colour from hue (degrees), saturation and lightness (0..1), with the given alpha.
Color hsl_to_rgb(std::uint8_t alpha, double hue, double saturation, double lightness);

// (54 r + 183 g + 19 b + 128) >> 8.
std::uint8_t luma(Color color);

} // namespace hv::raster::adjust
