/*
 * Defines how windows, their snap sides and a pointer drag are mapped to JSON, through the record
 * and enum macros.
 */
#include "hv/applications/window.hpp"

#include "hv/json/record.hpp"

namespace hv::applications {

HV_JSON_ENUM(WindowSnap, { WindowSnap::left, "left" }, { WindowSnap::right, "right" }, { WindowSnap::full, "full" })

bool scroll_is_empty(const desktop_scene::scroll::Scroll& scroll)
{
    // One remaining offset, grab, stretch or reveal makes the scroll non-empty. A new member of
    // Scroll must be tested here too, or a window holding just that state would be written without
    // its scroll.
    return scroll.offsets.empty() && !scroll.grab && !scroll.stretch && !scroll.reveal;
}

HV_JSON_RECORD(Window, "Window",
    HV_FIELD(id),
    HV_FIELD(title),
    HV_FIELD(app_id).or_default(),
    HV_FIELD(state),
    HV_FIELD(minimized).or_default(),
    HV_FIELD(frame),
    HV_FIELD(restored_frame),
    HV_FIELD(maximized).or_default(),
    HV_FIELD(snapped),
    HV_FIELD(workspace).or_default(),
    HV_FIELD(scroll).or_default().omit_if(scroll_is_empty))

HV_JSON_RECORD(PointerCapture, "PointerCapture",
    HV_FIELD(window),
    HV_FIELD(operation),
    HV_FIELD(start_x),
    HV_FIELD(start_y),
    HV_FIELD(original),
    HV_FIELD(moved))

} // namespace hv::applications
