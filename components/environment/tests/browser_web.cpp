/*
 * Builds the world the browser tests run in and carries their actions to it. make() joins site,
 * machines and metadata into an environment, on which the constructor opens one session; its id
 * serves all later calls. act() goes through dispatch as an agent would, while machine() and
 * machine_mut() reach the session's state directly, around the actions.
 */
#include "browser_web.hpp"

#include "hv/base/assert.hpp"

namespace hv::environment::testing {

// Texts come before inputs, and each name doubles as the element's id: "body" becomes a text
// reading "text of body".
protocol::Page page_of(std::string title, std::vector<std::string> texts, std::vector<std::string> inputs)
{
    protocol::Page page { .version = 1, .title = std::move(title) };
    for (auto& text : texts)
        page.elements.push_back(protocol::PageElement { protocol::PageElement::Text { text, "text of " + text } });
    for (auto& input : inputs)
        page.elements.push_back(protocol::PageElement { protocol::PageElement::Input { .id = input, .label = input } });
    return page;
}

namespace {

Environment make(const std::shared_ptr<PageSite>& site, json::Value metadata)
{
    WorldSpec spec { { { "ubu", "virtual-ubuntu" }, { "phone", "virtual-ios" }, { "droid", "virtual-android" },
        { "plain" } } };
    spec.metadata = std::move(metadata);
    auto world = definition(spec);
    add_site(world, "ubu", "pages");
    for (const char* machine : { "phone", "droid", "plain" })
        world.network.links.push_back(protocol::NetworkLink { machine, "web", true, 100, 0 });
    sdk::Registry registry;
    HV_MUST(registry.register_service(site));
    registry.applications.emplace("recorder", std::make_shared<const Recorder>());
    return build(world, std::move(registry));
}

} // namespace

// make() reads `site`, so that member must stay declared before `environment`: members are
// initialized in declaration order, whatever this list says.
BrowserWorld::BrowserWorld(std::vector<std::string> actions, json::Value metadata)
    : environment(make(site, std::move(metadata)))
{
    auto opened = environment.environment(config({ "ubu", "phone", "droid", "plain" }, std::move(actions)));
    HV_ASSERT(opened.has_value(), "the test session opens");
    id = *opened;
}

Result<json::Value> BrowserWorld::act(std::string family, std::string op, std::string machine, std::string payload)
{
    return environment.dispatch(id, "agent", action(std::move(family), std::move(op), std::move(machine), payload));
}

const MachineSession& BrowserWorld::machine(const std::string& name) const
{
    return environment.sessions().at(id).machines.at(name);
}

MachineSession& BrowserWorld::machine_mut(const std::string& name) { return *HV_MUST(environment.machine_mut(id, name)); }

} // namespace hv::environment::testing
