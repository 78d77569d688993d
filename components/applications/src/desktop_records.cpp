/*
 * Defines the JSON form of the desktop's records and enums: bookmarks, downloads, notices, screen
 * state, keyboard and overview. Enum values are written as the lowercase words given beside them,
 * so renaming a field or word changes the stored form.
 */
#include "hv/applications/desktop_records.hpp"

#include "hv/json/record.hpp"

namespace hv::applications {

namespace {

// True for false: `Overview` uses it to leave out `select` unless it is set.
bool not_selecting(const bool& select) { return !select; }

} // namespace

HV_JSON_RECORD(Bookmark, "Bookmark", HV_FIELD(title), HV_FIELD(url))

HV_JSON_RECORD(Download, "Download", HV_FIELD(name), HV_FIELD(path), HV_FIELD(url), HV_FIELD(bytes))

HV_JSON_RECORD(Notice, "Notice",
    HV_FIELD(app),
    HV_FIELD(title),
    HV_FIELD(body),
    HV_FIELD(time_us),
    HV_FIELD(action).required_in_array(),
    HV_FIELD(seen))

HV_JSON_ENUM(ScreenState, { ScreenState::active, "active" }, { ScreenState::locked, "locked" }, { ScreenState::off, "off" })

HV_JSON_ENUM(Shift, { Shift::off, "off" }, { Shift::once, "once" }, { Shift::lock, "lock" })

HV_JSON_ENUM(Plane, { Plane::letters, "letters" }, { Plane::numbers, "numbers" }, { Plane::symbols, "symbols" })

HV_JSON_RECORD(KeyboardState, "KeyboardState", HV_FIELD(shift), HV_FIELD(plane))

HV_JSON_RECORD(Overview, "Overview",
    HV_FIELD(slot).omit_if_absent(),
    HV_FIELD(select).or_default().omit_if(not_selecting))

} // namespace hv::applications
