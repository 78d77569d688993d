#include "hv/environment/environment.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "hv/applications/editor_geometry.hpp"
#include "hv/applications/file_tab.hpp"
#include "hv/base/utf8.hpp"
#include "hv/environment/frame.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

constexpr std::array<std::string_view, 7> builtin_families { "http.v1", "browser.v1", "pointer.v1", "terminal.v1",
    "keyboard.v1", "filesystem.v1", "application.v1" };
constexpr std::array<std::string_view, 5> builtin_channels { "pixels.v1", "browser.v1", "terminal.v1", "semantic.v1",
    "filesystem.v1" };

template <typename Names, typename Registered>
bool known(const Names& builtins, const Registered& registered, const std::string& name)
{
    return std::ranges::find(builtins, name) != builtins.end() || registered.contains(name);
}

} // namespace

Environment::Environment(kernel::Runtime kernel)
    : m_kernel(std::move(kernel))
{
}

Environment Environment::with_registry(kernel::Runtime kernel, sdk::Registry registry)
{
    Environment environment(std::move(kernel));
    environment.m_registry = std::move(registry);
    return environment;
}

Result<std::string> Environment::environment(protocol::EnvironmentConfig config)
{
    // 1. A named actor, at least one machine and a budget.
    if (utf8::trim_white_space(config.actor).empty() || config.machines.empty() || config.action_budget == 0)
        return std::unexpected(SimError::make(ErrorCode::invalid, "invalid actor configuration"));

    // 2. Every granted machine is a computer of the world.
    for (const auto& machine : config.machines) {
        if (!m_kernel.computer(machine))
            return std::unexpected(SimError::make(ErrorCode::invalid, "unknown granted machine"));
    }

    // 3. and 4. Every family and channel is built in or registered.
    for (const auto& family : config.actions) {
        if (!known(builtin_families, m_action_families, family))
            return std::unexpected(SimError::make(ErrorCode::invalid, "unknown action family"));
    }
    for (const auto& channel : config.observations) {
        if (!known(builtin_channels, m_observation_channels, channel))
            return std::unexpected(SimError::make(ErrorCode::invalid, "unknown observation channel"));
    }

    // 5. One fresh machine session per granted machine.
    ActorSession session;
    for (const auto& machine : config.machines) {
        if (!session.machines.contains(machine))
            session.machines.emplace(machine, new_machine_session(machine));
    }
    session.focused_machine = config.machines.front();
    session.config = std::move(config);

    // 6. The id takes the next number; numbers are never given twice.
    std::string id = "session-" + std::to_string(m_next_session);
    ++m_next_session;

    // 7. Register the session.
    m_sessions.make_mut().insert_or_assign(id, std::move(session));

    // 8. First login. A session whose first login failed is nobody's: it goes again,
    // while its number stays used and the folders made stay.
    if (auto login = first_login(id); !login) {
        m_sessions.make_mut().erase(id);
        return std::unexpected(std::move(login.error()));
    }
    return id;
}

Result<const ActorSession*> Environment::session(std::string_view id) const
{
    auto found = m_sessions->find(std::string(id));
    if (found == m_sessions->end())
        return std::unexpected(SimError::make(ErrorCode::denied, "unknown actor session").because("unknown_session"));
    return &found->second;
}

Result<MachineSession*> Environment::machine_mut(std::string_view session, std::string_view machine)
{
    auto& sessions = m_sessions.make_mut();
    auto found = sessions.find(std::string(session));
    if (found != sessions.end()) {
        auto machine_session = found->second.machines.find(std::string(machine));
        if (machine_session != found->second.machines.end()) {
            machine_session->second.text_cache.drop();
            return &machine_session->second;
        }
    }
    return std::unexpected(SimError::make(ErrorCode::denied, "machine unavailable"));
}

MachineSession Environment::new_machine_session(std::string_view machine) const
{
    MachineSession session;
    auto computer = m_kernel.computer(machine);
    if (!computer)
        return session;
    const auto& c = **computer;
    auto home = c.env.find("HOME");
    session.desktop.home = home != c.env.end() ? home->second : c.cwd;
    // A macOS computer's POSIX shell is zsh.
    std::string_view dialect = c.os_family == "macos" && c.dialect == "posix" ? "zsh" : std::string_view(c.dialect);
    session.desktop.prompt = applications::shell_prompt_at(c.user, machine, c.cwd, session.desktop.home, dialect);
    return session;
}

Result<void> Environment::first_login(std::string_view id)
{
    HV_TRY(session(id));

    // 1. The machines in key order.
    std::vector<std::string> machines;
    for (const auto& [machine, _] : (*session(id))->machines)
        machines.push_back(machine);

    for (const auto& machine : machines) {
        // 2. The machine's look, stored on its desktop; no look, nothing to do.
        auto theme = desktop_theme(id, machine);
        if (!theme)
            continue;
        auto* machine_session = HV_TRY(machine_mut(id, machine));
        machine_session->desktop.theme = theme;

        // 3. Only the desktop looks with a real home folder get folders.
        std::string home = machine_session->desktop.home.empty()
            ? std::string("/")
            : applications::normalize_folder(machine_session->desktop.home);
        auto names = standard_folders(*theme);
        if (names.empty() || home == "/")
            continue;

        // 4. The look's standard folders, then the trash.
        std::string base = home;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        std::vector<std::string> folders;
        for (auto name : names)
            folders.push_back(base + "/" + std::string(name));
        folders.push_back(machine_session->desktop.trash_folder());

        // 5. Make each missing folder with its parents, as the session's actor.
        std::string actor = (*session(id))->config.actor;
        for (const auto& folder : folders) {
            const auto* computer = HV_TRY(m_kernel.computer(machine));
            if (computer->vfs.lookup(folder, true))
                continue;
            HV_TRY(m_kernel.create_directory(machine, actor, folder));
        }
    }
    return {};
}

void Environment::prune_sessions()
{
    auto& sessions = m_sessions.make_mut();
    for (auto it = sessions.begin(); it != sessions.end();) {
        auto& session = it->second;
        // 1. Machines that are no computers any more leave the grant.
        std::erase_if(session.config.machines, [&](const std::string& machine) { return !m_kernel.computer(machine); });
        // 2. and their machine sessions.
        std::set<std::string_view> granted(session.config.machines.begin(), session.config.machines.end());
        std::erase_if(session.machines, [&](const auto& entry) { return !granted.contains(entry.first); });
        // 3. Focus stays on a machine; a session without machines goes.
        if (session.config.machines.empty()) {
            it = sessions.erase(it);
            continue;
        }
        if (!session.machines.contains(session.focused_machine))
            session.focused_machine = session.config.machines.front();
        ++it;
    }
}

std::vector<protocol::EventRecord> Environment::trajectory() const
{
    const auto& events = m_kernel.state().events;
    return std::vector<protocol::EventRecord>(events.begin(), events.end());
}

std::map<std::string, std::uint32_t> Environment::interface_versions() const
{
    std::map<std::string, std::uint32_t> versions;
    for (const auto& [name, family] : m_action_families)
        versions.emplace("action:" + name, family->version());
    for (const auto& [name, channel] : m_observation_channels)
        versions.emplace("observation:" + name, channel->version());
    return versions;
}

} // namespace hv::environment
