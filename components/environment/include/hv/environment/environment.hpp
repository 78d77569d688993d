// Environment: the agent-facing face of one world. It owns the kernel, the actor
// sessions agents open on it (each with one machine session per granted computer),
// the hash-chained journal of the steps taken and the registries through which action
// families and observation channels could be extended (empty in this system).
//
// Agents act in steps: a batch of actions is checked against the session's budget and
// grants, each action is dispatched by family, what it changed on its machine is
// measured, the state hash is taken while step verification is on, and the step is
// appended to the journal. Every failure an agent sees passes through actor_error.
//
// The session map and the journal are held copy-on-write: a snapshot shares them, and
// every writer makes its own copy first. Every change to a machine session goes
// through machine_mut, which also drops the session's kept JSON text, so the state
// hash writes again only the machine sessions that changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/app_effect.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/base/shared.hpp"
#include "hv/base/try.hpp"
#include "hv/computer/command_result.hpp"
#include "hv/environment/desktop_extensions.hpp"
#include "hv/environment/raster.hpp"
#include "hv/environment/sessions.hpp"
#include "hv/environment/snapshot.hpp"
#include "hv/json/value.hpp"
#include "hv/kernel/runtime.hpp"
#include "hv/protocol/agent.hpp"
#include "hv/protocol/page.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/sdk/application.hpp"
#include "hv/sdk/registry.hpp"

namespace hv::environment {

using applications::desktop_scene::DesktopTheme;
using protocol::Result;

class Environment;

// A further action family an embedding may register; nothing in this system does.
class ActionFamily {
public:
    virtual ~ActionFamily() = default;
    virtual std::uint32_t version() const = 0;
    virtual Result<json::Value> dispatch(Environment& environment, std::string_view actor,
        const protocol::ActionEnvelope& action) const = 0;
};

// A further observation channel an embedding may register; nothing in this system does.
class ObservationChannel {
public:
    virtual ~ObservationChannel() = default;
    virtual std::uint32_t version() const = 0;
    virtual Result<json::Value> observe(const Environment& environment, const ActorSession& session) const = 0;
};

// The page a machine session shows: the custom application's page, the live browser
// tab, the desktop's page, or the output of the last terminal command. Never fails.
protocol::Page active_page(const MachineSession& session);

// Writes typed values into the inputs of an element list whose ids they name,
// descending into forms and groups only.
void fill_fields(protocol::Elements& elements, const std::map<std::string, std::string>& values);

class Environment {
public:
    // An environment around the kernel: no sessions, an empty journal and registry,
    // no raster, step verification off.
    explicit Environment(kernel::Runtime kernel);
    // The same, with the registry of services and applications copied in.
    static Environment with_registry(kernel::Runtime kernel, sdk::Registry registry);

    // ---- sessions ----

    // Opens an actor session and answers its id ("session-0", "session-1", ...).
    // Refusals, in this order, change nothing and use no number: "invalid" / "invalid
    // actor configuration" (blank actor, no machines, budget 0), "unknown granted
    // machine", "unknown action family", "unknown observation channel". A failed
    // first login is returned with the session removed again; its number stays used.
    [[nodiscard]] Result<std::string> environment(protocol::EnvironmentConfig config);
    // The session, or "denied" / "unknown actor session" / reason "unknown_session".
    [[nodiscard]] Result<const ActorSession*> session(std::string_view id) const;
    // The machine session for writing (the session map made unique first; the kept
    // JSON text dropped), or "denied" / "machine unavailable". The reference lasts
    // until the next call that may change the sessions.
    [[nodiscard]] Result<MachineSession*> machine_mut(std::string_view session, std::string_view machine);
    // A fresh machine session; its desktop takes the computer's home and prompt.
    MachineSession new_machine_session(std::string_view machine) const;
    // Stores each machine's look and makes the standard home folders of the desktop
    // looks (and the trash folder) that are missing, as the session's actor.
    [[nodiscard]] Result<void> first_login(std::string_view session);
    // Drops machines that are no longer computers, and sessions left without any.
    void prune_sessions();

    // ---- machine look and geometry ----

    // The look a session sees a machine in: none without the "application.v1" grant,
    // for a machine that is no computer of the definition or without a look named by
    // the definition's "desktop_themes" or a "virtual-" profile.
    std::optional<DesktopTheme> desktop_theme(std::string_view session, std::string_view machine) const;
    // The recorded viewport, else the look's screen (412x915 Android, 390x844 iOS,
    // 1280x800 otherwise).
    [[nodiscard]] Result<Size> screen_size(std::string_view session, std::string_view machine) const;
    // The space pointer coordinates are given in: the screen, with "width" and
    // "height" of the payload taken when whole and non-negative, each capped at 8192.
    [[nodiscard]] Result<Size> pointer_size(std::string_view session, std::string_view machine,
        const json::Value& payload) const;

    // ---- actions ----

    // Carries out one action for the session as the actor; the value, or the internal
    // error (the step loop makes it public).
    [[nodiscard]] Result<json::Value> dispatch(std::string_view session, std::string_view actor,
        const protocol::ActionEnvelope& action);
    // Opens on the desktop what a command asked to open; an item that cannot be
    // opened becomes an "xdg-open: ..." line on its standard error with exit code 3.
    [[nodiscard]] Result<void> open_from_shell(std::string_view session, std::string_view machine,
        std::string_view actor, computer::CommandResult& result);
    // Keeps one kernel process per desktop window: windows whose process died are
    // closed, processes of closed windows ended, new windows given a process.
    [[nodiscard]] Result<void> sync_window_processes(std::string_view session, std::string_view machine);
    // Carries out what desktop operations asked of the world, in order, for the
    // session's machine as the actor: at most 64 effects, follow-ups of results
    // included ("invalid" / "application effect budget exceeded" past them). The first
    // failure ends the call; what ran before it stays.
    [[nodiscard]] Result<void> effects(std::string_view session, std::string_view machine, std::string_view actor,
        applications::AppEffects list);
    // Runs a batch of actions (see the header comment); the result, or the step's
    // failure.
    [[nodiscard]] Result<protocol::StepResult> step(std::string_view session, std::vector<protocol::ActionEnvelope> batch);

    // ---- desktop panel ----

    // Carries out a "shell:" target of the desktop's panels for the session's machine
    // as the actor: the answer (null or a small object), or none when the target is no
    // panel target (nothing is changed then). Failures are "invalid" with the panel's
    // text unless "not_found"; what earlier steps of a failing target changed stays.
    [[nodiscard]] Result<std::optional<json::Value>> desktop_panel_action(std::string_view session,
        std::string_view machine, std::string_view actor, std::string_view target);
    // Offers a key to the launcher's search field and the phone looks' panels; true
    // when they took it (Enter launches the first matching application).
    [[nodiscard]] Result<bool> desktop_panel_key(std::string_view session, std::string_view machine,
        std::string_view actor, std::string_view key);
    // Offers typed text to the launcher's search field (at most 1024 bytes kept,
    // control characters skipped) and the phone looks' panels; true when taken.
    [[nodiscard]] Result<bool> desktop_panel_text(std::string_view session, std::string_view machine,
        std::string_view text);
    // ---- touch on the phone looks ----

    // The shell target a finished drag from `start` to `end` stands for on the machine's
    // desktop (or "window:<id>:close" for a card of the app switcher under `target`),
    // or none. Changes nothing; fails with the session lookup's error or "machine
    // unavailable".
    [[nodiscard]] Result<std::optional<std::string>> touch_gesture(std::string_view session, std::string_view machine,
        DesktopTheme look, Point start, Point end, Size space, std::optional<std::string_view> target) const;
    // A finger move at `at` in the pointer space: follows a drag in progress, or starts
    // one when the finger went down on the focused window's content outside the system
    // edges and has moved 13 pixels mostly vertically. {"cursor": "default"} when the
    // move was taken as touch scrolling, nothing otherwise.
    [[nodiscard]] Result<std::optional<json::Value>> touch_scroll_move(std::string_view session,
        std::string_view machine, Point at, Size space, DesktopTheme look);
    // Moves the drag's pane (or, without one, the wheel) to follow the finger at `y`;
    // whether anything scrolled.
    [[nodiscard]] Result<bool> touch_scroll_to(std::string_view session, std::string_view machine, TouchScroll& drag,
        std::int32_t y, Size space);
    // Ends the drag with the finger lifted at `y`: the content flies on by the release
    // speed, and a list pulled far enough down past its top refreshes. Whether anything
    // scrolled; false without a drag.
    [[nodiscard]] Result<bool> touch_scroll_release(std::string_view session, std::string_view machine,
        std::int32_t y, Size space, DesktopTheme look);
    // Drops the drag in progress and its stretch.
    [[nodiscard]] Result<void> end_touch_scroll(std::string_view session, std::string_view machine);
    // Sets a pane's scroll offset in a window (a browser window's page pane through its
    // browser); whether it changed, which also marks the machine session `scrolled`.
    // "window not found" for an unknown window.
    [[nodiscard]] Result<bool> set_pane_offset(std::string_view session, std::string_view machine,
        std::uint64_t window, std::string_view pane, std::int32_t offset, bool horizontal);
    // Sets (or, with 0, clears) the elastic stretch a window's pane shows; nothing for an
    // unknown session or window.
    void set_stretch(std::string_view session, std::string_view machine, std::uint64_t window, std::string_view pane,
        std::int32_t stretch);
    // Keeps `width` x `height` as the machine's viewport when the payload names both a
    // width and a height and a frame of that size can be composed (no side 0, at most
    // 4096 x 4096 pixels).
    [[nodiscard]] Result<void> record_viewport(std::string_view session, std::string_view machine,
        const json::Value& payload, std::uint32_t width, std::uint32_t height);

    // ---- observation and applications ----

    // The tick and one value per granted channel.
    [[nodiscard]] Result<protocol::Observation> observe(std::string_view session) const;
    // Brings the machine session's browsers in line with its desktop after a desktop
    // action: a focused browser window's parked state becomes the live one (the live
    // one parked under its own window), states of closed windows are dropped, and the
    // address-bar focus and a custom application's page end.
    [[nodiscard]] Result<void> sync_desktop_visibility(std::string_view session, std::string_view machine);

    // ---- browsers ----

    // Carries out one "browser.v1" action on the live browser of the action's machine
    // and answers the machine's active page as JSON. On a machine with a look the
    // focused browser window (else the newest, else a newly launched one) is focused
    // and its state made live first. Fails "denied" / "browser interaction is not
    // permitted" without the grant, "invalid" / "unsupported browser operation" (after
    // showing the browser), "tab required", a payload reader's error, a desktop
    // refusal or the browser operation's own error; no failure undoes earlier changes.
    [[nodiscard]] Result<json::Value> browser_action(std::string_view session, std::string_view actor,
        const protocol::ActionEnvelope& action);
    // Carries out one "keyboard.v1" action ("key" or "type") for whatever holds the
    // keyboard, asked in this order: the desktop panel, the shell's chords (on a
    // machine with a look), the address bar, a custom application, the visible
    // browser's page (zoom chords through the shell), the focused window. Answers null
    // or the value of the shell, browser or custom-application action it was handed
    // to. Enter in the address bar without the browser family fails "denied" /
    // "browser navigation is not permitted"; desktop refusals are "invalid".
    [[nodiscard]] Result<json::Value> keyboard_action(std::string_view session, std::string_view actor,
        const protocol::ActionEnvelope& action);
    // Moves the pointer over the page of the browser window under (x, y) of `scene`
    // and answers the cursor shape it reports ("default", "pointer", ...), kept as the
    // machine's pointer cursor; none when no browser page is there or it reports none.
    [[nodiscard]] Result<std::optional<std::string>> browser_hover(std::string_view session, std::string_view machine,
        const scene::Scene& scene, std::int32_t x, std::int32_t y);
    // Brings every browser state of the machine session in line with the world: clock
    // raised to the kernel tick, entropy from the world seed, the search template of
    // the definition, and the live browser's viewport from its window. Never fails.
    void prime_browsers(std::string_view session, std::string_view machine);
    // Lets the machine's pages live on after a step: due refreshes reload their page
    // (a GET carrying only "x-halvane-refresh: 1", typed values, focus and scroll kept),
    // and failures are logged as "browser.refresh_failed" events. Never fails.
    void refresh_pages(std::string_view session, std::string_view machine, std::string_view actor);
    // The address-bar search template: the definition's metadata "search_engine" when
    // it is a text that is not blank, else the browser's default.
    std::string search_template() const;
    // Sends a browser's requests through the kernel from the machine as the actor.
    browser::Fetch browser_fetch(std::string_view machine, std::string_view actor);
    // The screen of the session's focused machine at `width` x `height` pixels, composed
    // from state on every call. A machine without a look shows one page: the live
    // browser page when it is visible, else the projected page.
    [[nodiscard]] Result<scene::Scene> scene(std::string_view session, std::uint32_t width, std::uint32_t height) const;
    // Finishes a composed desktop scene for the agent, reading the machine session and
    // changing only the scene: sets each node's owning window, gives every shown
    // terminal and text editor window a text buffer attached to its painted rows,
    // builds the focus record (where keys go, its target, role, label, value and caret),
    // sets the states of shell and window controls, installs `windows`, the buffers and
    // the focus, and stamps the scene. `mobile` is set for the phone looks. Cannot fail.
    static void decorate(scene::Scene& scene, const MachineSession& session, std::vector<scene::SceneWindow> windows,
        bool mobile);
    // One wheel turn at (x, y) of the session's scene at `width` x `height`: offered
    // first to the content of the window under the point, then to the first scroll
    // pane there that can still move on the wheel's axis. Whether anything scrolled;
    // when it did, the machine session records it. A point on no window control answers
    // false without consulting the grants; over a window the session needs
    // "application.v1" ("denied" / "application interaction is not permitted"). The
    // content's refusal is "invalid" with its message.
    [[nodiscard]] Result<bool> scroll_at(std::string_view session, std::string_view machine, std::int32_t x,
        std::int32_t y, std::uint32_t width, std::uint32_t height, const applications::WheelInput& wheel);
    // The page a session's machine shows: the active custom application's page, else
    // the active page.
    [[nodiscard]] Result<protocol::Page> project_page(std::string_view actor, std::string_view machine,
        const MachineSession& session) const;
    // The context a custom application is called with.
    sdk::AppContext app_context(std::string_view actor, std::string_view machine, std::string_view instance) const;
    // Starts a registered application's instance on the machine and shows its page;
    // answers {"instance": key}.
    [[nodiscard]] Result<json::Value> custom_launch(std::string_view session, std::string_view machine,
        std::string_view actor, const json::Value& payload);
    // Delivers an event to an instance, carries out its effects (at most 1024) and
    // answers its new page as JSON.
    [[nodiscard]] Result<json::Value> custom_event(std::string_view session, std::string_view machine,
        std::string_view actor, const json::Value& payload);
    // "action:<name>" and "observation:<name>" of the registered extensions, with
    // their versions.
    std::map<std::string, std::uint32_t> interface_versions() const;

    // ---- desktop application catalog ----

    // Every application the machine could offer the session, built-ins first, then the
    // native applications, then the definition's web applications; empty for an
    // unknown session or a machine that is no computer. Never fails.
    std::vector<ApplicationEntry> application_inventory(std::string_view session, std::string_view machine) const;
    // The launchable entries of the inventory, in its order, with their search words.
    std::vector<DesktopApp> desktop_catalog(std::string_view session, std::string_view machine) const;
    // The display name of an application on a look: the look's own name, else the
    // native label of a native application, else `fallback`.
    static std::string application_label(std::optional<DesktopTheme> look, std::string_view id,
        std::string_view fallback);
    // The fixed name of a native application on a look ("Application" for other ids).
    static std::string_view native_label(std::optional<DesktopTheme> look, std::string_view id);
    // The address or argument the definition's "desktop_apps" gives the application on
    // the machine's look; empty for none.
    std::string native_argument(std::string_view session, std::string_view machine, std::string_view id) const;
    // The web application `alias` names, none when it names no browser entry of
    // "desktop_apps"; fails when the entry is malformed, not installed or not granted.
    [[nodiscard]] Result<std::optional<DesktopAlias>> desktop_alias(std::string_view session, std::string_view machine,
        std::string_view alias) const;
    // The visible text of one window; "invalid" / "window not found".
    [[nodiscard]] Result<std::string> window_text(std::string_view session, std::string_view machine,
        std::uint64_t window) const;

    // ---- desktop shell ----

    // Carries out one "shell:" target of the machine's desktop: the panel's targets
    // first (desktop_panel_action), then launching, the on-screen keyboard, browser
    // tabs and history, and window commands. "denied" without the application family;
    // "invalid" / "unknown shell interaction" for a target nothing takes.
    [[nodiscard]] Result<json::Value> shell_action(std::string_view session, std::string_view machine,
        std::string_view actor, std::string_view target);

    // ---- snapshots ----

    // The world as it is, sharing the kernel state, the sessions and the journal.
    Snapshot snapshot() const;
    // Puts a snapshot back after checking, in order, its version, the interface and
    // module versions and every session against its own kernel state; then the
    // kernel's restore. The first failing check is returned and nothing changes.
    [[nodiscard]] Result<void> restore(const Snapshot& snapshot);
    // A new, independent environment of the snapshot's world, with this one's
    // registries and raster. This one does not change.
    [[nodiscard]] Result<Environment> fork(const Snapshot& snapshot) const;
    // Starts the world again with a seed: every session keeps its id, grants and
    // focus with fresh machine sessions and a first login, the journal empties.
    // All or nothing.
    [[nodiscard]] Result<void> reset(std::uint64_t seed);
    // The snapshot as one compact JSON document. Changes nothing; refused while the
    // kernel holds live host effects.
    [[nodiscard]] Result<std::string> export_snapshot() const;
    // Reads such a document, proves its journal's hash chain and restores it. All or
    // nothing.
    [[nodiscard]] Result<void> import_snapshot(std::string_view text);

    // ---- state ----

    // SHA-256 of [kernel hash, session map, next_session] written compactly.
    [[nodiscard]] Result<std::string> state_hash() const;
    // The kernel's event log, in order.
    std::vector<protocol::EventRecord> trajectory() const;

    const kernel::Runtime& kernel() const { return m_kernel; }
    kernel::Runtime& kernel() { return m_kernel; }
    const SessionMap& sessions() const { return *m_sessions; }
    const Journal& journal() const { return *m_journal; }
    std::uint64_t next_session() const { return m_next_session; }
    const sdk::Registry& registry() const { return m_registry; }
    bool verify_steps() const { return m_verify_steps; }
    const std::shared_ptr<const Raster>& raster() const { return m_raster; }
    void set_raster(std::shared_ptr<const Raster> raster) { m_raster = std::move(raster); }
    std::map<std::string, std::shared_ptr<const ActionFamily>>& action_families() { return m_action_families; }
    std::map<std::string, std::shared_ptr<const ObservationChannel>>& observation_channels() { return m_observation_channels; }

private:
    // How deeply dispatch and effects run inside each other: a launch dispatches an
    // action whose effects may launch again. Past `max_nesting` levels a call fails
    // with "invalid" / "actions nest too deeply".
    static constexpr std::uint32_t max_nesting = 16;
    class Nesting {
    public:
        explicit Nesting(std::uint32_t& depth) : m_depth(&depth) { }
        Nesting(Nesting&& other) noexcept;
        Nesting& operator=(Nesting&&) = delete;
        ~Nesting();

    private:
        std::uint32_t* m_depth;
    };
    Result<Nesting> nest();

    Result<json::Value> application_action(std::string_view session, std::string_view actor,
        const protocol::ActionEnvelope& action);
    // The step's background work: for each machine of the session, in id order, whose
    // desktop is busy, its background effects; a failure is logged as the event
    // "application.background_failed" and the next machine goes on.
    Result<void> background_work(std::string_view session, std::string_view actor);
    Result<json::Value> http_request(std::string_view machine, std::string_view actor, const json::Value& payload);
    Result<json::Value> terminal_execute(std::string_view session, std::string_view machine, std::string_view actor,
        const json::Value& payload);
    Result<json::Value> file_read(std::string_view machine, const json::Value& payload);
    Result<json::Value> file_write(std::string_view machine, std::string_view actor, const json::Value& payload);
    Result<json::Value> file_list(std::string_view machine, const json::Value& payload);
    Result<json::Value> file_stat(std::string_view machine, const json::Value& payload);
    Result<json::Value> pointer_action(std::string_view session, std::string_view actor,
        const protocol::ActionEnvelope& action);
    Result<void> custom_effects(std::string_view session, std::string_view machine, std::string_view actor,
        std::string_view instance, std::vector<sdk::AppEffect> effects);

    kernel::Runtime m_kernel;
    Shared<SessionMap> m_sessions;
    Shared<Journal> m_journal;
    std::uint64_t m_next_session = 0;
    std::map<std::string, std::shared_ptr<const ActionFamily>> m_action_families;
    sdk::Registry m_registry;
    std::map<std::string, std::shared_ptr<const ObservationChannel>> m_observation_channels;
    std::shared_ptr<const Raster> m_raster;
    bool m_verify_steps = false;
    std::uint32_t m_nesting = 0;
};

} // namespace hv::environment
