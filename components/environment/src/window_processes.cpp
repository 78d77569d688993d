// One kernel process stands for every open desktop window of a machine session.
#include "hv/environment/environment.hpp"

#include <limits>

#include "hv/computer/path.hpp"
#include "hv/environment/visible.hpp"

namespace hv::environment {

// Brings window_processes into line with the open windows in a fixed order: dead processes first,
// then orphaned ones, then new windows. A failing HV_TRY returns at once and keeps the entries
// already changed; the next call compares afresh and carries on from there.
Result<void> Environment::sync_window_processes(std::string_view session, std::string_view machine)
{
    // 1. Windows whose process died inside the world are closed.
    {
        auto* machine_session = HV_TRY(machine_mut(session, machine));
        // Windows are collected first because erasing from the map inside the loop would
        // invalidate its iterator.
        std::vector<std::uint64_t> dead;
        for (const auto& [window, pid] : machine_session->window_processes) {
            if (machine_session->desktop.windows.contains(window) && !m_kernel.process_alive(machine, pid))
                dead.push_back(window);
        }
        for (auto window : dead) {
            (void)machine_session->desktop.close(window);
            // Without this erase, step 2 would find the window gone and try to end a process that
            // is already dead.
            machine_session->window_processes.erase(window);
            machine_session->browser_windows.erase(window);
        }
        if (!dead.empty())
            HV_TRY(sync_desktop_visibility(session, machine));
    }

    // 2. Processes of windows that are gone end.
    {
        auto* machine_session = HV_TRY(machine_mut(session, machine));
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ended;
        for (const auto& [window, pid] : machine_session->window_processes) {
            if (!machine_session->desktop.windows.contains(window))
                ended.emplace_back(window, pid);
        }
        for (auto [window, pid] : ended) {
            HV_TRY(m_kernel.end_window_process(machine, pid));
            // The session is looked up again after the kernel call, so no earlier pointer is
            // relied on across it.
            machine_session = HV_TRY(machine_mut(session, machine));
            machine_session->window_processes.erase(window);
        }
    }

    // 3. New windows get a process named after the application and its document,
    // with the application's footprint plus the document's size.
    struct Start {
        std::uint64_t window;
        std::string name;
        std::uint64_t memory;
    };
    std::vector<Start> starts;
    {
        const auto* computer = HV_TRY(m_kernel.computer(machine));
        auto* machine_session = HV_TRY(machine_mut(session, machine));
        for (const auto& [id, window] : machine_session->desktop.windows) {
            if (machine_session->window_processes.contains(id))
                continue;
            std::string document = presented(window.state);
            std::string name = document.empty() ? window.app_id : window.app_id + " " + document;
            std::uint64_t memory = base_footprint(window.app_id);
            if (!document.empty()) {
                // A document that cannot be found as a file, such as a web address, adds nothing
                // and leaves the base footprint.
                if (auto metadata = computer->vfs.metadata(computer::normalize_path(computer->cwd, document), true)) {
                    std::uint64_t size = metadata->size;
                    // Comparing against the remaining room avoids wrapping; an oversized sum stops
                    // at the maximum. An editor with a 12-byte file gets 31,457,280 + 12 =
                    // 31,457,292.
                    memory = size > std::numeric_limits<std::uint64_t>::max() - memory
                        ? std::numeric_limits<std::uint64_t>::max()
                        : memory + size;
                }
            }
            starts.push_back({ id, std::move(name), memory });
        }
    }
    for (const auto& start : starts) {
        // Each pid is recorded right after its start. If a later start fails, the windows without
        // an entry are tried again on the next call.
        auto pid = HV_TRY(m_kernel.start_window_process(machine, start.name, start.memory));
        auto* machine_session = HV_TRY(machine_mut(session, machine));
        machine_session->window_processes.insert_or_assign(start.window, pid);
    }
    return {};
}

} // namespace hv::environment
