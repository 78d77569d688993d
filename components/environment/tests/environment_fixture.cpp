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
        if (profiles.insert(machine.profile).second) {
            protocol::OsProfile profile;
            profile.id = machine.profile;
            profile.name = machine.profile;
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
    definition.metadata = spec.metadata.is_null() ? json::Value(json::Object {}) : spec.metadata;
    return definition;
}

void add_site(protocol::WorldDefinition& definition, const std::string& machine, const std::string& kind)
{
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

} // namespace hv::environment::testing
