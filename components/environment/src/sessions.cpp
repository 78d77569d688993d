/*
 * Lists, type by type, the fields that session state carries in its JSON form, and gives a machine
 * session its text through a cache. The options after a field settle how an absent or empty value
 * is read or written. MachineSession's table is also what json_text writes from, so a change to it
 * changes that text.
 */
#include "hv/environment/sessions.hpp"

#include "hv/json/record.hpp"
#include "hv/json/sequences.hpp"

namespace hv::environment {

HV_JSON_RECORD(TouchScroll, "TouchScroll",
    HV_FIELD(window),
    HV_FIELD(pane).required_in_array(),
    HV_FIELD(at),
    HV_FIELD(origin),
    HV_FIELD(anchor),
    HV_FIELD(max),
    HV_FIELD(height),
    HV_FIELD(applied),
    HV_FIELD(last),
    HV_FIELD(prev).required_in_array())

HV_JSON_RECORD(MachineSession, "MachineSession",
    HV_FIELD(browser),
    HV_FIELD(browser_windows).or_default(),
    HV_FIELD(active_browser_window),
    HV_FIELD(desktop),
    HV_FIELD(terminal),
    HV_FIELD(focused_input),
    HV_FIELD(browser_visible),
    HV_FIELD(registered),
    HV_FIELD(active_app).required_in_array(),
    HV_FIELD(custom_page).required_in_array(),
    HV_FIELD(address_focused).or_default(),
    HV_FIELD(touch_start),
    HV_FIELD(pointer_position),
    HV_FIELD(pointer_cursor).omit_if_absent(),
    HV_FIELD(pointer_press),
    HV_FIELD(touch_scroll).omit_if_absent(),
    HV_FIELD(viewport).omit_if_absent(),
    HV_FIELD(window_processes).or_default().omit_if_empty())

HV_JSON_RECORD(ActorSession, "ActorSession",
    HV_FIELD(config),
    HV_FIELD(machines),
    HV_FIELD(focused_machine))

HV_JSON_RECORD(RecordedStep, "RecordedStep",
    HV_FIELD(session),
    HV_FIELD(actions),
    HV_FIELD(state_hash))

std::shared_ptr<const std::string> MachineSession::json_text() const
{
    // The text is built only when the cache holds none, then kept, so later calls share one
    // immutable string until the cache gives nothing back.
    auto text = text_cache.get();
    if (!text) {
        text = std::make_shared<const std::string>(json::to_text(*this));
        text_cache.keep(text);
    }
    return text;
}

} // namespace hv::environment
