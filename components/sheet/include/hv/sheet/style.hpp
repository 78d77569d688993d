// How a cell is displayed: its number format, emphasis, alignment, fill and text
// colours and border edges. Style{} is the default style (format "General", nothing
// else set); a cell whose style is the default writes no "style" member.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hv/json/forward.hpp"
#include "hv/sheet/forward.hpp"

namespace hv::sheet {

// Red, green and blue; written as [255,255,0].
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};
HV_JSON_DECLARE(Color);

// The border line styles of the spreadsheet file formats.
enum class Line : std::uint8_t {
    Thin, Medium, Thick, Double, Dotted, Dashed, Hair, MediumDashed, DashDot, MediumDashDot, DashDotDot, MediumDashDotDot, SlantDashDot
};
HV_JSON_DECLARE_ENUM(Line);

// Horizontal alignment; CenterAcross centres across a run of neighbouring cells.
enum class Align : std::uint8_t { General, Left, Center, Right, CenterAcross };
HV_JSON_DECLARE_ENUM(Align);

struct Edge {
    Line line = Line::Thin;
    Color color;
};
HV_JSON_DECLARE(Edge);

// The four edges; an absent edge draws no line.
struct Borders {
    std::optional<Edge> left;
    std::optional<Edge> right;
    std::optional<Edge> top;
    std::optional<Edge> bottom;

    bool empty() const { return !left && !right && !top && !bottom; }
};
HV_JSON_DECLARE(Borders);

struct Style {
    std::string format = "General"; // the number format code
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Align align = Align::General;
    std::optional<Color> fill;
    std::optional<Color> color; // the text colour
    Borders borders;

    // Every field as in Style{}; the format byte for byte ("general" is not default).
    bool is_default() const;
};
HV_JSON_DECLARE(Style);

} // namespace hv::sheet
