/*
 * Maps a PageTheme to JSON with every member optional and left out when unset. Colour syntax, the
 * width limit and the font text are checked by Page::validate.
 */
#include "hv/protocol/page_theme.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

HV_JSON_RECORD(PageTheme, "PageTheme",
    field("accent", &PageTheme::accent).omit_if_absent(),
    field("background", &PageTheme::background).omit_if_absent(),
    field("surface", &PageTheme::surface).omit_if_absent(),
    field("ink", &PageTheme::ink).omit_if_absent(),
    field("muted", &PageTheme::muted).omit_if_absent(),
    field("content_width", &PageTheme::content_width).omit_if_absent(),
    field("font", &PageTheme::font).omit_if_absent())

} // namespace hv::protocol
