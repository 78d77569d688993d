// What the desktop knows of every native application before building one: the id that
// launches it, the control-id prefix of an image editor look, the fixed refusal of an
// application that makes no requests, and whether the application exists in this world.
// All of it is read from the rows of native_apps.def.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "hv/applications/app_tag.hpp"

namespace hv::applications {

struct AppRowTexts {
    std::string_view launch;
    std::string_view prefix;
    std::string_view http;
};

inline constexpr std::array<AppRowTexts, app_count> app_row_texts = {{
#define HV_NATIVE_APP(tag, Record, held, member, launch, prefix, http) { launch, prefix, http },
#include "hv/applications/native_apps.def"
#undef HV_NATIVE_APP
}};

// The application id that launches `tag` ("videoeditor" for video_editor).
constexpr std::string_view launch_id(AppTag tag) { return app_row_texts[static_cast<std::size_t>(tag)].launch; }

// The control-id prefix of an image editor look ("gimp"), empty for other applications.
constexpr std::string_view control_prefix(AppTag tag) { return app_row_texts[static_cast<std::size_t>(tag)].prefix; }

// The fixed error an application that makes no requests gives a response; empty for
// the applications that take responses themselves.
constexpr std::string_view http_refusal(AppTag tag) { return app_row_texts[static_cast<std::size_t>(tag)].http; }

// The application whose launch id is exactly `id` (case-sensitive), if any.
std::optional<AppTag> tag_from_launch_id(std::string_view id);

// Whether the application's windows can be built and read in this world.
bool available(AppTag tag);

// "application <tag> is not available in this world yet".
std::string unavailable_message(AppTag tag);

// Whether the application opens the file at `path` by its own test; an application
// that does not exist in this world opens nothing.
bool opens(AppTag tag, std::string_view path);

// The application `id` launches, when it can be launched: "unknown application: <id>"
// for an id naming none, "application <tag> is not available in this world yet" for
// one that does not exist here yet.
std::expected<AppTag, std::string> launchable(std::string_view id);

} // namespace hv::applications
