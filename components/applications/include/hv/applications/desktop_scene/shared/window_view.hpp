// WindowView: one window as the desktop renderer sees it. The environment builds one
// per window from the desktop, browser and application state; the renderer, the window
// frames, the browser chrome and the looks only read it. Its operations give the tab
// target ids, the terminal identity shown in title bars, and paths with "~".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/scene/geometry.hpp"
#include "hv/scene/scene.hpp"

namespace hv::applications::desktop_scene::shared {

// Who and where a terminal's prompt says it is.
struct ShellIdentity {
    std::string user;
    std::string host;
    std::string folder; // with the home folder written "~"

    friend bool operator==(const ShellIdentity&, const ShellIdentity&) = default;
};

struct WindowView {
    std::optional<scene::Scene> content; // the window's content, already drawn
    std::string title;                   // a browser's: the page title, " — " and the address
    std::string app;                     // application id; "browser" for browser windows
    std::string path;                    // document path, or a browser's address; empty when none
    std::string caption;                 // page title, prompt line, folder title or an application's caption
    std::string home;                    // the user's home folder
    std::vector<std::string> tabs;       // browser or file-manager tab titles, in order
    std::string sort;                    // the active file-manager tab's sort key: "name", "kind", "size", "modified"
    std::string search;                  // the file manager's search text
    std::string selected;                // the path selected in the active file-manager tab
    std::vector<std::pair<std::string, std::string>> chrome; // values the application gives its frame
    std::uint64_t id = 0;
    scene::Rect frame;
    std::uint64_t active_tab = 0;
    std::uint32_t workspace = 0;
    std::uint16_t zoom = 100; // a browser's page zoom in percent
    bool focused = false;
    bool maximized = false;
    bool minimized = false;
    bool modified = false;    // unsaved changes
    bool editing = false;     // the address or search field is being edited
    bool can_back = false;
    bool can_forward = false;
    bool grid = false;        // the active file-manager tab shows a grid
    bool dark = false;        // a code editor with a dark colour theme

    // The target ids of the tab controls: the browser's shell ids ("shell:tab:select:2"),
    // or the file manager's content ids ("window:7:content:files-tab:2").
    std::string tab_select(std::uint64_t tab) const;
    std::string tab_new() const;
    std::string tab_close(std::uint64_t tab) const;

    // The user, host and folder a terminal prompt in `caption` shows, in either the
    // "user@host:folder$" or the "user@host folder %" form; nothing for a PowerShell
    // prompt ("PS ...") or a prompt without them.
    std::optional<ShellIdentity> shell_identity() const;

    // The path with the home folder written "~": the home itself is "~", a path below
    // it "~/..."; other paths, and every path when there is no home, are unchanged.
    std::string tilde(std::string_view path) const;
};

} // namespace hv::applications::desktop_scene::shared
