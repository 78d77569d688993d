// The records of the agent environment: an actor session (what one agent holds: its
// configuration, one machine session per granted computer, the machine it looks at
// first), a machine session (that agent's view of one computer: desktop, browsers,
// pointer and touch state, the kernel processes standing for its windows) and the
// recorded step of the hash-chained journal.
//
// JSON (compact, members in the order below): a machine session writes every member
// except `pointer_cursor`, `touch_scroll` and `viewport` when absent and
// `window_processes` when empty; absent optional members are null. Window ids are
// keys of decimal digits in numeric order. Readers take members in any order, skip
// unknown ones, refuse repeats, and take the array form of the members in order (a
// machine session needs at least its first ten).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hv/applications/desktop_state.hpp"
#include "hv/applications/registered_applications.hpp"
#include "hv/browser/browser_state.hpp"
#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/agent.hpp"
#include "hv/protocol/page.hpp"
#include "hv/scene/geometry.hpp"
#include "hv/trajectory/journal.hpp"

namespace hv::environment {

using Point = std::pair<std::int32_t, std::int32_t>;
using Size = std::pair<std::uint32_t, std::uint32_t>;

// One finger drag in progress on a phone look.
struct TouchScroll {
    std::uint64_t window = 0;         // the window being scrolled
    std::optional<std::string> pane;  // the scrolled pane, none when no pane took the drag
    Point at {};                      // where the drag started
    std::int32_t origin = 0;          // the pane's offset at the start
    std::int32_t anchor = 0;          // y of the start point
    std::int32_t max = 0;             // the pane's largest offset
    std::uint32_t height = 0;         // the pane's viewport height
    std::int32_t applied = 0;         // y up to which a pane-less drag became wheel steps
    std::pair<std::int32_t, std::uint64_t> last {}; // last sample: y and tick
    std::optional<std::pair<std::int32_t, std::uint64_t>> prev; // the sample before it
};
HV_JSON_DECLARE(TouchScroll);

// The compact JSON text of a machine session as it was last written, shared by the
// session's copies. Copying keeps it; `drop` forgets it (every change does).
class TextCache {
public:
    TextCache() = default;
    TextCache(const TextCache& other) : m_text(other.m_text.load()) { }
    TextCache& operator=(const TextCache& other)
    {
        m_text.store(other.m_text.load());
        return *this;
    }
    std::shared_ptr<const std::string> get() const { return m_text.load(); }
    void keep(std::shared_ptr<const std::string> text) const { m_text.store(std::move(text)); }
    void drop() { m_text.store(nullptr); }

private:
    mutable std::atomic<std::shared_ptr<const std::string>> m_text;
};

struct MachineSession {
    browser::BrowserState browser;                            // the machine's own browser
    std::map<std::uint64_t, browser::BrowserState> browser_windows; // one per browser window
    std::optional<std::uint64_t> active_browser_window;       // the browser window last acted on
    applications::DesktopState desktop;
    json::Value terminal;                                     // the last terminal command's result; null before
    std::optional<std::string> focused_input;
    bool browser_visible = false;
    applications::RegisteredApplications registered;
    std::optional<std::string> active_app;
    std::optional<protocol::Page> custom_page;
    bool address_focused = false;
    std::optional<Point> touch_start;
    std::optional<Point> pointer_position;
    std::optional<std::string> pointer_cursor;
    std::optional<std::pair<std::string, scene::Rect>> pointer_press;
    std::optional<TouchScroll> touch_scroll;
    std::optional<Size> viewport;
    std::map<std::uint64_t, std::uint64_t> window_processes; // window id -> kernel process id

    // Set when a pane scrolled during the current action; never written to JSON.
    bool scrolled = false;
    // The compact JSON text of this session, kept for the state hash.
    TextCache text_cache;

    // The compact JSON text, written once and kept until the next change.
    std::shared_ptr<const std::string> json_text() const;
};
HV_JSON_DECLARE(MachineSession);

struct ActorSession {
    protocol::EnvironmentConfig config;
    std::map<std::string, MachineSession> machines; // keys: exactly the granted machines
    std::string focused_machine;                     // always a key of machines
};
HV_JSON_DECLARE(ActorSession);

using SessionMap = std::map<std::string, ActorSession>;

// Writes the session map in its JSON form, each machine session from its kept text
// (the state hash and the portable snapshot both write it so).
void write_sessions(json::Writer& writer, const SessionMap& sessions);

// One completed step: the session, the batch exactly as received and the state hash
// after it ("" while step verification is off).
struct RecordedStep {
    std::string session;
    std::vector<protocol::ActionEnvelope> actions;
    std::string state_hash;
};
HV_JSON_DECLARE(RecordedStep);

using Journal = trajectory::Journal<RecordedStep>;

} // namespace hv::environment
