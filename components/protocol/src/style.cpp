/*
 * Maps a Style to JSON with every member optional and left out when unset. This keeps an unset
 * member distinct from a set zero or false: a padding of 0 is written, an unset padding is not.
 * Style::validate separately checks colours, numeric bounds and the words of pin and justify.
 */
#include "hv/protocol/style.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

HV_JSON_RECORD(Style, "Style",
    field("size", &Style::size).omit_if_absent(),
    field("weight", &Style::weight).omit_if_absent(),
    field("color", &Style::color).omit_if_absent(),
    field("background", &Style::background).omit_if_absent(),
    field("border", &Style::border).omit_if_absent(),
    field("radius", &Style::radius).omit_if_absent(),
    field("padding", &Style::padding).omit_if_absent(),
    field("align", &Style::align).omit_if_absent(),
    field("width", &Style::width).omit_if_absent(),
    field("height", &Style::height).omit_if_absent(),
    field("flex", &Style::flex).omit_if_absent(),
    field("one_line", &Style::one_line).omit_if_absent(),
    field("pin", &Style::pin).omit_if_absent(),
    field("justify", &Style::justify).omit_if_absent(),
    field("mono", &Style::mono).omit_if_absent(),
    field("scroll_x", &Style::scroll_x).omit_if_absent(),
    field("italic", &Style::italic).omit_if_absent(),
    field("lang", &Style::lang).omit_if_absent())

} // namespace hv::protocol
