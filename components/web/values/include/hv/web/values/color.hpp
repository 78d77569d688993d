// Colours: the one colour grammar of the engine (keywords, named and system colours,
// hex, rgb(), hsl(), hwb(), color-mix() in srgb), specified colours resolved against the
// current colour, their CSS text, and the HTML legacy colour parser with its synthetic
// "rgba" function for presentational attributes. Integer arithmetic only.
//
//   Parser p(values); auto spec = parse_color(p);   // none when not a colour
//   scene::Color c = spec->resolve(current);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hv/base/box.hpp"
#include "hv/scene/node.hpp"
#include "hv/web/values/parser.hpp"

namespace hv::web::values {

using scene::Color;

struct ColorSpec {
    struct CurrentColor {
        friend bool operator==(const CurrentColor&, const CurrentColor&) = default;
    };
    struct Mix {
        Box<ColorSpec> first;
        Box<ColorSpec> second;
        std::int32_t first_weight = 5000;  // ten-thousandths
        std::int32_t second_weight = 5000; // 10000 - first_weight
        std::int32_t alpha_scale = 10000;  // ten-thousandths
        friend bool operator==(const Mix&, const Mix&) = default;
    };
    std::variant<Color, CurrentColor, Mix> value;

    // The colour, with currentcolor read as `current`.
    Color resolve(Color current) const;

    friend bool operator==(const ColorSpec&, const ColorSpec&) = default;
};

// One colour at the position (leading whitespace skipped); on failure the position is
// restored.
std::optional<ColorSpec> parse_color(Parser& parser);
// A named colour or system colour keyword (lower-case name).
std::optional<Color> named_color(std::string_view lower_name);
// The digits of a hex colour (3, 4, 6 or 8 hex digits, without "#").
std::optional<Color> parse_hex_color(std::string_view digits);
// A colour channel or an alpha as 0 ..= 255.
std::optional<std::uint8_t> channel_255(Parser& parser);
std::optional<std::uint8_t> alpha_255(Parser& parser);
// A hue in millionths of a degree within 0 ..= 359999999.
std::optional<std::int64_t> parse_hue(Parser& parser);

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
// Hue in millionths of a degree, saturation and lightness or whiteness and blackness in
// millionths of 1.
Rgb hsl_to_rgb(std::int64_t hue, std::int64_t saturation, std::int64_t lightness);
Rgb hwb_to_rgb(std::int64_t hue, std::int64_t whiteness, std::int64_t blackness);
// Premultiplied mixing of two colours by weights in ten-thousandths.
Color mix_srgb(Color first, Color second, std::int32_t first_weight, std::int32_t second_weight, std::int32_t alpha_scale);

// An HTML colour attribute; none only for empty or all-whitespace text and "transparent".
std::optional<Color> parse_legacy_color(std::string_view text);
// The "rgba(r,g,b,a)" function that parse_color reads back as the same colour.
css::ComponentValue tok_color(Color color);

namespace serialize {
// "rgb(255, 0, 0)", "rgba(10, 20, 30, 0.5)", "rgba(0, 0, 0, 0)".
std::string color(Color color);
// The shortest alpha text of one to three decimals that reads back as the alpha.
std::string alpha_text(std::uint8_t alpha);
} // namespace serialize

} // namespace hv::web::values
