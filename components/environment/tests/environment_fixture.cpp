/*
 * Turns a short WorldSpec into a full world definition, a running Environment and a desktop with
 * open windows, so a test spells out only what it depends on. definition() makes the description,
 * add_site() can extend it, and build() has the kernel create the world before wrapping it. The
 * desktop helper comes last: it needs a built environment and an existing session, and reaches the
 * machine through that session. A world, JSON text or window launch that fails stops at an
 * HV_ASSERT, before the test's own expectations run.
 */
#include "environment_fixture.hpp"

#include <set>

#include "hv/base/assert.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment::testing {

protocol::WorldDefinition definition(const WorldSpec& spec)
{
    protocol::WorldDefinition definition;
    definition.id = "environment-test";
    std::set<std::string> profiles;
    int address = 0;
    for (const auto& machine : spec.machines) {
        // The insert succeeds only for the first machine with a given profile, so each profile is
        // defined once. Its home comes from that machine: a second "linux" machine with another
        // home would not change it.
        if (profiles.insert(machine.profile).second) {
            protocol::OsProfile profile;
            profile.id = machine.profile;
            profile.name = machine.profile;
            // Only a name containing "macos" gives that family; "virtual-ubuntu" and every other
            // name give "linux".
            profile.family = machine.profile.find("macos") != std::string::npos ? "macos" : "linux";
            profile.home = machine.home == "/home/ana" ? std::string() : machine.home;
            definition.profiles.push_back(std::move(profile));
        }
        protocol::ComputerDefinition computer;
        computer.id = machine.id;
        computer.profile = machine.profile;
        computer.user = "ana";
        computer.address = "10.0.0." + std::to_string(++address);
        for (const auto& [path, content] : machine.files)
            computer.initial_files.emplace(path, content);
        for (const auto& [path, content] : machine.binary_files)
            computer.initial_binary_files.emplace(path, content);
        computer.installed_apps = machine.apps;
        definition.computers.push_back(std::move(computer));
    }
    // A spec that sets no metadata holds a null value, which becomes an empty object here.
    definition.metadata = spec.metadata.is_null() ? json::Value(json::Object {}) : spec.metadata;
    return definition;
}

void add_site(protocol::WorldDefinition& definition, const std::string& machine, const std::string& kind)
{
    // The ids "web" and "site" are fixed, so a second call on the same definition would add them
    // twice.
    definition.network.nodes.push_back(protocol::NetworkNode { "web", "10.0.1.1" });
    definition.network.links.push_back(protocol::NetworkLink { machine, "web", true, 100, 0 });
    protocol::ServiceDefinition service;
    service.id = "site";
    service.kind = kind;
    service.node = "web";
    service.port = 80;
    service.domains = { "site.test" };
    definition.services.push_back(std::move(service));
}

Environment build(const WorldSpec& spec, std::uint64_t seed) { return build(definition(spec), sdk::Registry {}, seed); }

Environment build(const protocol::WorldDefinition& definition, sdk::Registry registry, std::uint64_t seed)
{
    // The registry is needed twice: the kernel gets it first, and only then is it moved into the
    // environment. Swapping the two would create the kernel from a moved-from registry.
    auto kernel = kernel::Runtime::create(definition, seed, registry);
    HV_ASSERT(kernel.has_value(), "the test world builds");
    return Environment::with_registry(std::move(*kernel), std::move(registry));
}

protocol::EnvironmentConfig config(std::vector<std::string> machines, std::vector<std::string> actions,
    std::vector<std::string> observations, std::uint32_t budget)
{
    return protocol::EnvironmentConfig { "agent", std::move(machines), std::move(actions), std::move(observations),
        budget };
}

json::Value parse(std::string_view text)
{
    auto value = json::from_text<json::Value>(text);
    HV_ASSERT(value.has_value(), "test JSON parses");
    return std::move(*value);
}

protocol::ActionEnvelope action(std::string family, std::string op, std::string machine, std::string payload_json)
{
    return protocol::ActionEnvelope::make(family, op, machine, parse(payload_json));
}

void open_small_desktop(Environment& environment, const std::string& session, const std::string& machine,
    bool browser, bool launcher)
{
    // Opens one window and brings the session up to date with it. The frame is set before the
    // effects and the visibility sync run, so both already see the final position. Moving the
    // effects out leaves the id of the launch result readable for the return.
    auto launch = [&](std::string_view app, std::string_view argument, scene::Rect frame) {
        auto* desktop = &(*environment.machine_mut(session, machine))->desktop;
        auto launched = desktop->launch(app, argument);
        HV_ASSERT(launched.has_value(), "the test window opens");
        desktop->windows.at(launched->id).frame = frame;
        HV_ASSERT(environment.effects(session, machine, "agent", std::move(launched->effects)).has_value(),
            "the test window's effects run");
        HV_ASSERT(environment.sync_desktop_visibility(session, machine).has_value(), "the browsers follow the desktop");
        return launched->id;
    };
    // Looks the machine and window up on every call and returns a reference into the window map.
    // The std::get calls below rely on each window holding the state of the application it was
    // launched with.
    auto window = [&](std::uint64_t id) -> applications::Window& {
        return (*environment.machine_mut(session, machine))->desktop.windows.at(id);
    };

    auto terminal = launch("terminal", "", { 80, 40, 440, 300 });
    auto& shell = std::get<applications::AppState::Terminal>(window(terminal).state.value);
    shell.transcript.push_back(applications::TerminalEntry::make(shell.prompt, "ls", "Documents  Music  notes.txt\n", "", 0));
    shell.transcript.push_back(applications::TerminalEntry::make(shell.prompt, "cat todo.txt", "", "cat: todo.txt: No such file or directory\n", 1));
    shell.input = "echo hello";
    shell.cursor = shell.input.size();

    auto editor = launch("editor", "", { 200, 90, 420, 300 });
    auto& document = std::get<applications::AppState::Editor>(window(editor).state.value);
    document.text = "Shopping\n- bread\n- milk\n";
    // "Shopping" is eight bytes and its line break the ninth, so offset 9 is the start of "-
    // bread".
    document.cursor = 9;

    if (browser) {
        // The launch syncs visibility, which makes this window the owner of the machine's live
        // browser state. The page committed below therefore belongs to this window, and the commit
        // has to follow the launch.
        auto shown = launch("browser", "", { 140, 60, 480, 330 });
        std::get<applications::AppState::Browser>(window(shown).state.value).address = "http://site.test/";
        protocol::Page page;
        page.title = "Welcome";
        page.elements.push_back(protocol::PageElement { protocol::PageElement::Heading { "title", "Welcome", 1 } });
        page.elements.push_back(protocol::PageElement { protocol::PageElement::Text { "intro", "A small page for the frame." } });
        (*environment.machine_mut(session, machine))->browser.commit(browser::HistoryEntry { "http://site.test/", std::move(page) }, false);
    }

    // Launched last, so the file manager, not the browser, is the window in front when the
    // function returns.
    launch("files", "/home/ana", { 330, 150, 440, 320 });
    (*environment.machine_mut(session, machine))->desktop.launcher_open = launcher;
}

} // namespace hv::environment::testing
