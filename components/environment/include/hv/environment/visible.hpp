// What a machine session shows, as a compact record of short texts and fingerprints,
// taken before and after every action; comparing the two gives the action's effect.
// Fingerprints are 64-bit digests of the parts' compact JSON texts (always odd).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hv/applications/app_state.hpp"
#include "hv/browser/browser_state.hpp"
#include "hv/environment/sessions.hpp"
#include "hv/protocol/agent.hpp"
#include "hv/scene/geometry.hpp"

namespace hv::environment {

struct VisibleWindow {
    std::uint64_t id = 0;
    std::string title;
    std::optional<scene::Rect> frame;
    bool minimized = false;
    bool maximized = false;
    std::string document; // what the window presents (a path, an address)
    std::uint64_t content = 0; // a terminal's own scroll position left out
    std::uint64_t scroll = 0;  // with a terminal's scroll position
};

struct Visible {
    std::optional<std::uint64_t> focused;
    std::vector<VisibleWindow> windows; // ascending id
    std::optional<std::string> url;     // the main browser's current address
    std::optional<std::string> app;
    std::uint64_t page = 0;
    std::optional<std::string> panel;
    bool launcher = false;
    std::uint32_t home_page = 0;
    bool address_focused = false;
    std::optional<std::string> focused_input;
    std::uint64_t terminal = 0;
    std::uint64_t browser = 0;
    std::uint64_t browser_scroll = 0;
    std::uint64_t clipboard = 0;
    std::uint64_t notifications = 0;
    std::uint64_t settings = 0;
    std::uint64_t shell = 0;
    std::uint64_t library = 0;
    bool scrolled = false; // not part of the fingerprint

    // The fingerprint of the record's JSON form (every member but `scrolled`).
    std::uint64_t fingerprint() const;
};

// The document a window content presents: nothing for a terminal, the editor's path,
// the file manager's folder, the browser's address.
std::string presented(const applications::AppState& content);

// The page and scroll fingerprints of one browser.
std::pair<std::uint64_t, std::uint64_t> browser_view(const browser::BrowserState& browser);

// The machine session's visible record. Reads only.
Visible visible(const MachineSession& session);

// What changed from one record to the next.
protocol::ActionEffect effect_of(const Visible& before, const Visible& after);

// The memory a window process of the application starts with, before its document.
std::uint64_t base_footprint(std::string_view app_id);

} // namespace hv::environment
