#include "hv/sheet/style.hpp"

#include "hv/json/record.hpp"
#include "json_forms.hpp"

namespace hv::sheet {

namespace {

bool no_edges(const Borders& borders) { return borders.empty(); }

} // namespace

HV_JSON_RECORD(Color, record("Color").as_array("an array of length 3"), HV_FIELD(red), HV_FIELD(green), HV_FIELD(blue))

HV_SHEET_ENUM(Line,
    { Line::Thin, "Thin" },
    { Line::Medium, "Medium" },
    { Line::Thick, "Thick" },
    { Line::Double, "Double" },
    { Line::Dotted, "Dotted" },
    { Line::Dashed, "Dashed" },
    { Line::Hair, "Hair" },
    { Line::MediumDashed, "MediumDashed" },
    { Line::DashDot, "DashDot" },
    { Line::MediumDashDot, "MediumDashDot" },
    { Line::DashDotDot, "DashDotDot" },
    { Line::MediumDashDotDot, "MediumDashDotDot" },
    { Line::SlantDashDot, "SlantDashDot" })

HV_SHEET_ENUM(Align,
    { Align::General, "General" },
    { Align::Left, "Left" },
    { Align::Center, "Center" },
    { Align::Right, "Right" },
    { Align::CenterAcross, "CenterAcross" })

HV_JSON_RECORD(Edge, "Edge", HV_FIELD(line), HV_FIELD(color))

// All four sides are written, null where there is no edge; an array must hold all four.
HV_JSON_RECORD(Borders, "Borders",
    HV_FIELD(left).required_in_array(),
    HV_FIELD(right).required_in_array(),
    HV_FIELD(top).required_in_array(),
    HV_FIELD(bottom).required_in_array())

// "format" is the one required member; "fill" and "color" are written as null when
// absent, "borders" only when an edge is present.
HV_JSON_RECORD(Style, "Style",
    HV_FIELD(format),
    HV_FIELD(bold).or_default(),
    HV_FIELD(italic).or_default(),
    HV_FIELD(underline).or_default(),
    HV_FIELD(align).or_default(),
    HV_FIELD(fill),
    HV_FIELD(color),
    HV_FIELD(borders).or_default().omit_if(no_edges))

bool Style::is_default() const
{
    return format == "General" && !bold && !italic && !underline && align == Align::General && !fill && !color && borders.empty();
}

} // namespace hv::sheet
