/*
 * Describes the desktop state as a JSON record, field by field, together with the conditions under
 * which a field may be missing or is left out. The small functions above the record are hooks that
 * it calls with a field's value: one checks the window map and the others decide on omission. The
 * map check matters because the rest of the desktop finds a window by its map key, so key and id
 * have to agree.
 */
#include "hv/applications/desktop_state.hpp"

#include <fmt/format.h>

#include "hv/json/record.hpp"

namespace hv::applications {

namespace {

// A window is filed under its own id.
std::string misfiled_window(const std::map<std::uint64_t, Window>& windows)
{
    // Stops at the first mismatch: key 3 holding a window with id 5 gives "window key 3 does not
    // match its id 5". An empty map passes.
    for (const auto& [key, window] : windows) {
        if (key != window.id)
            return fmt::format("window key {} does not match its id {}", key, window.id);
    }
    return {};
}

bool is_zero(const std::uint8_t& value) { return value == 0; }
bool is_list(const FileView& view) { return view == FileView::list; }
bool is_default(const Overview& overview) { return overview.is_default(); }

} // namespace

// Each omit_if goes with or_default, so a value that is left out has to equal the field's default;
// otherwise it would come back changed.
HV_JSON_RECORD(DesktopState, "DesktopState",
    HV_FIELD(windows).check(misfiled_window),
    HV_FIELD(focused).required_in_array(),
    HV_FIELD(next_id),
    HV_FIELD(launcher_open).or_default(),
    HV_FIELD(panel),
    HV_FIELD(search).or_default(),
    HV_FIELD(maximized).or_default(),
    HV_FIELD(stacking).or_default(),
    HV_FIELD(pointer_capture),
    HV_FIELD(pointer_modifiers).or_default().omit_if(is_zero),
    HV_FIELD(pointer_button).or_default().omit_if(is_zero),
    HV_FIELD(home).or_default(),
    HV_FIELD(prompt).or_default(),
    HV_FIELD(clock_us).or_default(),
    HV_FIELD(desktop_selection),
    HV_FIELD(settings).or_default(),
    HV_FIELD(screen).or_default(),
    HV_FIELD(panel_month).or_default(),
    HV_FIELD(keyboard).or_default(),
    HV_FIELD(clipboard),
    HV_FIELD(clipboard_text),
    HV_FIELD(recents).or_default(),
    HV_FIELD(starred).or_default(),
    HV_FIELD(bookmarks).or_default(),
    HV_FIELD(downloads).or_default(),
    HV_FIELD(notifications).or_default(),
    HV_FIELD(workspaces).or_default(),
    HV_FIELD(workspace).or_default(),
    HV_FIELD(library_group),
    HV_FIELD(panel_over_launcher).or_default(),
    HV_FIELD(home_page).or_default(),
    HV_FIELD(theme).omit_if_absent(),
    HV_FIELD(file_view).or_default().omit_if(is_list),
    HV_FIELD(panel_at).omit_if_absent(),
    HV_FIELD(overview).or_default().omit_if(is_default))

} // namespace hv::applications
