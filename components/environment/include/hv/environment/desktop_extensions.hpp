// The desktop application catalog's records: what a machine offers one actor session
// (every built-in, native and web application with its display name on the machine's
// look and whether the actor may launch it), the launcher's view of the launchable
// ones with their search words, and the web applications an alias opens in the
// browser. The Environment's catalog operations compute them on demand from the
// world definition, the computer, the session's grants and the look; nothing is stored.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/forward.hpp"

namespace hv::environment {

// One application a machine offers. `blocked_by` says why the actor cannot launch it
// ("application_not_installed", "application_family_required" or
// "browser_family_required"); `launchable` is true exactly when it is absent. JSON: an
// object of the six fields, `blocked_by` null when absent.
struct ApplicationEntry {
    std::string id;
    std::string label;
    std::string kind; // "builtin", "native" or "web"
    std::optional<std::string> blocked_by;
    bool installed = false;
    bool launchable = false;
};
HV_JSON_DECLARE(ApplicationEntry);

// A launchable application as the launcher searches it: its id, its label and the
// further words it answers to.
struct DesktopApp {
    std::string id;
    std::string label;
    std::vector<std::string_view> aliases;
};

// A web application of the world definition, opened in the browser at `url` (never
// empty).
struct DesktopAlias {
    std::string id;
    std::string label;
    std::string url;
};

// The search words of an application id beyond its label and id: a fixed list for the
// four built-ins, none for the rest.
std::vector<std::string_view> desktop_app_aliases(std::string_view id);

// A built-in application: its launch id, the second name it may be installed under and
// the label it shows where the look names it not.
struct BuiltinApp {
    std::string_view id;
    std::string_view also_installed_as;
    std::string_view fallback_label;
};
inline constexpr std::array<BuiltinApp, 4> builtin_apps { {
    { "files", "file_manager", "Files" },
    { "browser", "browser", "Browser" },
    { "terminal", "terminal", "Terminal" },
    { "editor", "text_editor", "Text Editor" },
} };

// The other name a built-in application is installed under ("file_manager" for
// "files" and "files" for "file_manager"); the id itself for every other id.
std::string_view second_installation_name(std::string_view id);

// Whether `id` is one of the 29 native application launch ids.
bool is_native_app(std::string_view id);

} // namespace hv::environment
