// Images, gradients and positions: the image values of background-image and
// list-style-image (none, url(), image-set(), linear and radial gradients with their
// colour stops), the 1- to 4-value position grammar shared by gradients, backgrounds and
// transform-origin, and the computing of images into a background layer's image.
//
//   Parser p(values); auto image = parse_image(p); // none when not an image
//   auto computed = apply::compute_image(*image, style, context.lengths);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/web/style/computed.hpp"
#include "hv/web/values/color.hpp"
#include "hv/web/values/lp.hpp"

namespace hv::web::values {

// A gradient's direction: an angle, or the sides named after "to".
struct GradientDirection {
    struct ToSides {
        std::int8_t horizontal = 0; // -1 left, +1 right
        std::int8_t vertical = 1;   // -1 top, +1 bottom
        friend bool operator==(const ToSides&, const ToSides&) = default;
    };
    std::variant<std::int32_t, ToSides> value = ToSides {}; // angle in hundredths of a degree
    friend bool operator==(const GradientDirection&, const GradientDirection&) = default;
};

// One entry of a colour-stop list; without a colour it is a hint, whose position is set.
struct StopSpec {
    std::optional<LpSpec> position;
    std::optional<ColorSpec> color;
    friend bool operator==(const StopSpec&, const StopSpec&) = default;
};

struct ImageSpec {
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct Url {
        std::string url;
        friend bool operator==(const Url&, const Url&) = default;
    };
    struct LinearGradient {
        std::vector<StopSpec> stops;
        GradientDirection direction;
        bool repeating = false;
        friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
    };
    struct RadialGradient {
        std::vector<StopSpec> stops;
        bool circle = false;
        bool repeating = false;
        friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
    };
    std::variant<None, Url, LinearGradient, RadialGradient> value;
    friend bool operator==(const ImageSpec&, const ImageSpec&) = default;
};

// One image. On failure the position is unspecified: callers restore their own.
std::optional<ImageSpec> parse_image(Parser& parser);
// The colour stops of a gradient's arguments: at least two colours, hints between or
// after them, never first. The position stands after the last entry.
std::optional<std::vector<StopSpec>> parse_color_stops(Parser& parser);
// One to four keywords and offsets: (offset from the left edge, offset from the top
// edge). On failure the position is restored.
std::optional<std::pair<LpSpec, LpSpec>> parse_position(Parser& parser);

namespace apply {
// The computed image, with currentcolor as the style's `color`; none when a stop
// position cannot be computed.
std::optional<style::BackgroundImage> compute_image(const ImageSpec& image, const style::ComputedStyle& style,
    const LengthContext& context);
// The computed stops; a hint takes the colour of the stop before it.
std::optional<std::vector<style::GradientStop>> compute_stops(const std::vector<StopSpec>& stops, Color current,
    const LengthContext& context);
} // namespace apply

namespace serialize {
// "rgb(255, 0, 0), rgb(0, 0, 255) 50%": each stop's colour, then its position if any.
std::string gradient_stops(const std::vector<style::GradientStop>& stops);
} // namespace serialize

} // namespace hv::web::values
