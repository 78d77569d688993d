/*
 * Maps the fields of `TextLine` to JSON names, leaving out `wrapped_from` and `pane` when they are
 * absent.
 */
#include "hv/text/text_line.hpp"

#include "hv/json/record.hpp"

namespace hv::text {

HV_JSON_RECORD(TextLine, "TextLine",
    field("logical", &TextLine::logical),
    field("continuation", &TextLine::continuation),
    field("offset", &TextLine::offset),
    field("wrapped_from", &TextLine::wrapped_from).omit_if_absent(),
    field("pane", &TextLine::pane).omit_if_absent())

} // namespace hv::text
