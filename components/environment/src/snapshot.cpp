// Snapshots of the whole environment: taking, restoring, forking and resetting, and
// the portable JSON document with its journal proof.
#include "hv/environment/snapshot.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <variant>

#include "hv/environment/environment.hpp"
#include "hv/json/reader.hpp"
#include "hv/json/record.hpp"
#include "hv/json/sequences.hpp"
#include "hv/json/writer.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

HV_JSON_RECORD(Snapshot, "Snapshot",
    HV_FIELD(version),
    HV_FIELD(kernel),
    HV_FIELD(sessions),
    HV_FIELD(next_session),
    HV_FIELD(journal),
    HV_FIELD(app_modules),
    HV_FIELD(interface_modules),
    HV_FIELD(verify_steps))

namespace {

SimError invalid(std::string message) { return SimError::make(ErrorCode::invalid, std::move(message)); }

// At least one tab, the active one among them, and every tab's position inside its
// history (an empty history passes).
bool tabs_consistent(const browser::BrowserState& browser)
{
    if (browser.tabs.empty() || browser.active >= browser.tabs.size())
        return false;
    return std::ranges::all_of(browser.tabs,
        [](const browser::Tab& tab) { return tab.history.empty() || tab.position < tab.history.size(); });
}

bool frame_in_bounds(const scene::Rect& frame)
{
    constexpr std::int64_t limit = 32768;
    return frame.width >= 1 && frame.width <= limit && frame.height >= 1 && frame.height <= limit
        && frame.x >= -limit && frame.x <= limit && frame.y >= -limit && frame.y <= limit;
}

constexpr std::array<std::string_view, 9> capture_operations { "drag", "resize:n", "resize:e", "resize:s",
    "resize:w", "resize:ne", "resize:se", "resize:sw", "resize:nw" };

// The checks of one machine session against the snapshot's kernel state.
Result<void> check_machine(const MachineSession& session, const computer::Computer& computer,
    const sdk::Registry& registry)
{
    const auto& desktop = session.desktop;

    // The machine's browser.
    if (!tabs_consistent(session.browser))
        return std::unexpected(invalid("invalid browser checkpoint"));
    HV_TRY(session.browser.validate_assets());

    // One browser per browser window.
    for (const auto& [id, browser] : session.browser_windows) {
        auto window = desktop.windows.find(id);
        if (window == desktop.windows.end()
            || !std::holds_alternative<applications::AppState::Browser>(window->second.state.value)
            || !tabs_consistent(browser))
            return std::unexpected(invalid("invalid background browser checkpoint"));
        HV_TRY(browser.validate_assets());
    }

    // Stacking: windows of the desktop, each once.
    std::set<std::uint64_t> stacked;
    for (auto id : desktop.stacking) {
        if (!desktop.windows.contains(id) || !stacked.insert(id).second)
            return std::unexpected(invalid("invalid window stacking"));
    }

    // Focus on a window that is shown.
    if (desktop.focused) {
        auto window = desktop.windows.find(*desktop.focused);
        if (window == desktop.windows.end() || window->second.minimized)
            return std::unexpected(invalid("invalid window focus"));
    }

    // Geometry.
    for (const auto& [_, window] : desktop.windows) {
        if ((window.frame && !frame_in_bounds(*window.frame))
            || (window.restored_frame && !frame_in_bounds(*window.restored_frame)))
            return std::unexpected(invalid("invalid window geometry"));
    }

    // The drag in progress.
    if (const auto& capture = desktop.pointer_capture) {
        if (!desktop.windows.contains(capture->window)
            || std::ranges::find(capture_operations, capture->operation) == capture_operations.end())
            return std::unexpected(invalid("invalid pointer capture"));
    }

    // Registered applications, at the versions running now.
    for (const auto& [_, instance] : session.registered.instances) {
        auto application = HV_TRY(registry.application(instance.kind));
        if (application->version() != instance.version)
            return std::unexpected(invalid("application version mismatch"));
    }

    // The kernel processes standing for windows: a window of the desktop, and a live
    // process the machine keeps for a window (a step ends them, and must end no other).
    for (const auto& [window, pid] : session.window_processes) {
        const auto* process = computer.processes.find(pid);
        if (!desktop.windows.contains(window) || !process || !process->window || !process->state.is_live())
            return std::unexpected(invalid("invalid window processes"));
    }

    // The live browser belongs to a browser window of the desktop (its own state is
    // the live one, so nothing stays parked under it).
    if (session.active_browser_window) {
        auto window = desktop.windows.find(*session.active_browser_window);
        if (window == desktop.windows.end()
            || !std::holds_alternative<applications::AppState::Browser>(window->second.state.value)
            || session.browser_windows.contains(*session.active_browser_window))
            return std::unexpected(invalid("invalid browser focus"));
    }

    // A finger drag scrolls a window of the desktop.
    if (session.touch_scroll && !desktop.windows.contains(session.touch_scroll->window))
        return std::unexpected(invalid("invalid touch scroll"));
    return {};
}

// The bytes that matter to the nesting of a JSON text: 1 opens, 2 closes, 3 starts a
// string; numbers, literals and separators are 0.
constexpr std::array<std::uint8_t, 256> nesting_bytes = [] {
    std::array<std::uint8_t, 256> bytes {};
    bytes['['] = bytes['{'] = 1;
    bytes[']'] = bytes['}'] = 2;
    bytes['"'] = 3;
    return bytes;
}();

// How deeply the arrays and objects of a well-formed JSON text nest, the outermost one
// counting 1. Eight bytes are looked at together while none of them matters, and
// strings are skipped a quotation mark at a time.
int nesting_depth(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    // Whether a word of eight bytes holds a bracket, a brace or a quotation mark:
    // clearing bit 5 makes "{" and "}" into "[" and "]".
    constexpr std::uint64_t ones = 0x0101010101010101;
    auto holds = [](std::uint64_t word, std::uint8_t byte) {
        auto x = word ^ (ones * byte);
        return ((x - ones) & ~x & (ones * 0x80)) != 0;
    };
    while (at < end) {
        std::uint64_t word;
        if (end - at >= 8) {
            std::memcpy(&word, at, 8);
            auto folded = word & (ones * 0xDF);
            if (!holds(folded, '[') && !holds(folded, ']') && !holds(word, '"')) {
                at += 8;
                continue;
            }
        }
        switch (nesting_bytes[*at++]) {
        case 0: continue;
        case 1: deepest = std::max(deepest, ++depth); continue;
        case 2: --depth; continue;
        default: break;
        }
        // The string ends at the first quotation mark after an even run of reverse solidi.
        while (true) {
            const auto* quote = static_cast<const unsigned char*>(std::memchr(at, '"', std::size_t(end - at)));
            if (!quote)
                return deepest;
            const auto* run = quote;
            while (run > at && run[-1] == '\\')
                --run;
            at = quote + 1;
            if ((quote - run) % 2 == 0)
                break;
        }
    }
    return deepest;
}

} // namespace

Snapshot Environment::snapshot() const
{
    Snapshot snapshot;
    snapshot.kernel = m_kernel.snapshot();
    snapshot.sessions = m_sessions;
    snapshot.next_session = m_next_session;
    snapshot.journal = m_journal;
    snapshot.app_modules = m_registry.module_versions();
    snapshot.interface_modules = interface_versions();
    snapshot.verify_steps = m_verify_steps;
    return snapshot;
}

Result<void> Environment::restore(const Snapshot& snapshot)
{
    // 1.-3. The format and the versions of this program.
    if (snapshot.version != Snapshot::format_version)
        return std::unexpected(invalid("unsupported environment snapshot"));
    if (snapshot.interface_modules != interface_versions())
        return std::unexpected(invalid("interface module versions differ"));
    if (snapshot.app_modules != m_registry.module_versions())
        return std::unexpected(invalid("application module versions differ"));

    // 4. Every actor session, against the snapshot's own world.
    const auto& definition = *snapshot.kernel.definition;
    const auto& computers = snapshot.kernel.state->computers;
    for (const auto& [_, session] : *snapshot.sessions) {
        // A machine granted twice has one machine session, so the list is compared by its
        // distinct entries: a session opened so stays restorable.
        std::set<std::string_view> listed(session.config.machines.begin(), session.config.machines.end());
        if (session.machines.empty() || !session.machines.contains(session.focused_machine)
            || listed.size() != session.machines.size())
            return std::unexpected(invalid("invalid actor snapshot"));
        for (const auto& [machine, machine_session] : session.machines) {
            auto defined = std::ranges::any_of(definition.computers,
                [&](const protocol::ComputerDefinition& computer) { return computer.id == machine; });
            auto computer = computers.find(machine);
            if (std::ranges::find(session.config.machines, machine) == session.config.machines.end() || !defined
                || computer == computers.end())
                return std::unexpected(invalid("invalid machine grant"));
            HV_TRY(check_machine(machine_session, *computer->second, m_registry));
        }
    }

    // 5. The kernel; its refusal leaves the sessions and the journal.
    HV_TRY(m_kernel.restore(snapshot.kernel));

    // 6. The rest, shared.
    m_sessions = snapshot.sessions;
    m_journal = snapshot.journal;
    m_next_session = snapshot.next_session;
    m_verify_steps = snapshot.verify_steps;
    return {};
}

Result<Environment> Environment::fork(const Snapshot& snapshot) const
{
    Environment forked(HV_TRY(m_kernel.fork(snapshot.kernel)));
    forked.m_action_families = m_action_families;
    forked.m_registry = m_registry;
    forked.m_observation_channels = m_observation_channels;
    forked.m_raster = m_raster;
    HV_TRY(forked.restore(snapshot));
    return forked;
}

Result<void> Environment::reset(std::uint64_t seed)
{
    // What to go back to when a first login fails after the kernel was reset.
    auto before = m_kernel.snapshot();
    auto sessions = m_sessions;

    // 1. The kernel, rebuilt with the seed.
    HV_TRY(m_kernel.reset(seed));

    auto undo = [&](SimError error) -> Result<void> {
        m_sessions = sessions;
        if (auto restored = m_kernel.restore(before); !restored)
            return std::unexpected(std::move(restored.error()));
        return std::unexpected(std::move(error));
    };

    // 2. Sessions of machines that are gone.
    prune_sessions();

    // 3. and 4. Every machine session fresh; ids, grants and focus stay.
    std::map<std::string, MachineSession> fresh;
    for (const auto& [_, session] : *m_sessions) {
        for (const auto& [machine, _] : session.machines) {
            if (!fresh.contains(machine))
                fresh.emplace(machine, new_machine_session(machine));
        }
    }
    for (auto& [_, session] : m_sessions.make_mut()) {
        for (auto& [machine, machine_session] : session.machines)
            machine_session = fresh.at(machine);
    }

    // 5. The first login of every session, in id order.
    std::vector<std::string> ids;
    for (const auto& [id, _] : *m_sessions)
        ids.push_back(id);
    for (const auto& id : ids) {
        if (auto login = first_login(id); !login)
            return undo(std::move(login.error()));
    }

    // 6. A new trajectory.
    m_journal = Shared<Journal>();
    return {};
}

Result<std::string> Environment::export_snapshot() const
{
    // 1. Live host effects make the state unfinished.
    HV_TRY(m_kernel.try_snapshot());

    // 2. and 3. The snapshot, member by member.
    auto taken = snapshot();
    json::Writer writer;
    writer.begin_object();
    writer.plain_key("version");
    writer.number(std::uint64_t(taken.version));
    writer.plain_key("kernel");
    json_write(writer, taken.kernel);
    writer.plain_key("sessions");
    write_sessions(writer, *taken.sessions);
    writer.plain_key("next_session");
    writer.number(taken.next_session);
    writer.plain_key("journal");
    json_write(writer, *taken.journal);
    writer.plain_key("app_modules");
    json::Codec<sdk::ModuleVersions>::write(writer, taken.app_modules);
    writer.plain_key("interface_modules");
    json::Codec<sdk::ModuleVersions>::write(writer, taken.interface_modules);
    writer.plain_key("verify_steps");
    writer.boolean(taken.verify_steps);
    writer.end_object();
    auto text = writer.take();

    // 4. A document that import would refuse is no export: values nested past what
    // the reader takes (a payload or an application state built by a caller) fail here.
    // Within the document's own limit nothing can be too deep, so only a deeper text
    // is read back to decide.
    if (nesting_depth(text) > json::TextReader::max_depth) {
        if (auto read = json::from_text<Snapshot>(text); !read)
            return std::unexpected(SimError::from_json(read.error()));
    }
    return text;
}

Result<void> Environment::import_snapshot(std::string_view text)
{
    // 1. One Snapshot document.
    auto read = json::from_text<Snapshot>(text);
    if (!read)
        return std::unexpected(SimError::from_json(read.error()));

    // 2. The journal's chain, entry by entry.
    if (read->journal->first_break())
        return std::unexpected(invalid("invalid action journal"));

    // 3. Every check, then everything at once.
    return restore(*read);
}

} // namespace hv::environment
