// Small worlds for the environment's tests: computers of the profile "linux" (user
// "ana", home /home/ana) or of a "virtual-" desktop profile, and a static web site.
#pragma once

#include <string>
#include <vector>

#include "hv/environment/environment.hpp"
#include "hv/protocol/world_definition.hpp"

namespace hv::environment::testing {

// A definition with a computer per id; the profile is "linux" unless given.
struct WorldSpec {
    struct Machine {
        std::string id;
        std::string profile = "linux";
        std::string home = "/home/ana";
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::pair<std::string, std::string>> binary_files; // contents in base64
        std::vector<std::string> apps { "browser", "editor", "files", "terminal" };
    };
    std::vector<Machine> machines;
    json::Value metadata;
};

protocol::WorldDefinition definition(const WorldSpec& spec);
// Adds a web node linked to the machine, serving "site.test" on port 80 by the
// service registered under `kind`.
void add_site(protocol::WorldDefinition& definition, const std::string& machine, const std::string& kind);
Environment build(const WorldSpec& spec, std::uint64_t seed = 7);
// The environment of a definition with a registry of services and applications.
Environment build(const protocol::WorldDefinition& definition, sdk::Registry registry, std::uint64_t seed = 7);

// A configuration granting the machines, families and channels with a budget.
protocol::EnvironmentConfig config(std::vector<std::string> machines, std::vector<std::string> actions,
    std::vector<std::string> observations = {}, std::uint32_t budget = 16);

protocol::ActionEnvelope action(std::string family, std::string op, std::string machine, std::string payload_json);

json::Value parse(std::string_view text);

// Opens a small desktop on the machine of the session: a terminal with a few finished
// commands and a line being typed, an editor holding a short text, a file manager
// showing /home/ana with its listing run, a browser window with a page when
// `browser`, the windows cascaded and the launcher open when `launcher`. Panics when
// a step fails.
void open_small_desktop(Environment& environment, const std::string& session, const std::string& machine,
    bool browser, bool launcher);

} // namespace hv::environment::testing
