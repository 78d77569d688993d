// Small worlds and the test services the kernel's tests run them with:
//   "echo"      answers "{method} {url}" and its body, 404 for a path ending in
//               "/missing", fails ("unavailable", "echo broken") for one ending in
//               "/broken", and counts what it answered in its state ("served");
//   "effects"   answers 200 and asks for a given list of effects with each answer
//               (counted in "handled"), and for another given list with each
//               callback; it records its callbacks (token, source, actor, tick and
//               result; the first 16 in "callbacks", all in "callback_count") and
//               fails one whose token is "fail";
//   "recorder"  answers 200 and records the context of every request it gets
//               ("requests": actor, source, service, tick, seed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hv/base/try.hpp"
#include "hv/kernel/runtime.hpp"
#include "hv/protocol/world_definition.hpp"
#include "hv/sdk/registry.hpp"

namespace hv::kernel::testing {

using sdk::ServiceEffect;

// A registry of the three test services; `effects` gives what the "effects" service
// asks for with each answer, `callback_effects` with each callback.
sdk::Registry test_registry(std::vector<ServiceEffect> effects = {}, std::vector<ServiceEffect> callback_effects = {});

// A world definition built step by step. Computers get the profile "linux" and the
// user "ana"; nodes and computers take addresses 10.0.0.1, 10.0.0.2, ... in order.
class World {
public:
    World();

    World& computer(std::string id, std::string node = "");
    World& node(std::string id);
    World& link(std::string from, std::string to, std::uint64_t latency_us, std::uint32_t loss_per_million = 0);
    // A service with the domain "{id}.test", listening on `port` (and 443 when tls).
    World& service(std::string id, std::string kind, std::string node, std::uint16_t port = 80, bool tls = false);
    World& dns(std::string name, std::string address);

    protocol::WorldDefinition definition;

private:
    std::string next_address();
    int m_addresses = 0;
};

// The kernel of the definition with the test registry (or the one given); a
// failure to build panics.
Runtime build(const protocol::WorldDefinition& definition, sdk::Registry registry = test_registry(), std::uint64_t seed = 7);

// The kinds of the logged events in order.
std::vector<std::string> event_kinds(const Runtime& runtime, std::size_t from = 0);

// The state of a service instance.
const json::Value& service_state(const Runtime& runtime, const std::string& service);

// The state hash by its plain recipe: the whole document built as one generic value
// from the records' own JSON forms, written compactly, SHA-256 in hexadecimal.
json::Value state_document(const Runtime& runtime);
std::string reference_state_hash(const Runtime& runtime);

ServiceEffect emit(std::string name, json::Value data = {});
ServiceEffect timer(std::uint64_t delay, std::string token, json::Value data = {});
ServiceEffect http_effect(std::string url, std::string token);

// What tests reach inside a runtime: host effects in flight (nothing else adds one)
// and the generation counter.
struct RuntimeAccess {
    static void add_live_effect(Runtime& runtime, std::string id) { runtime.m_live_effects.emplace(std::move(id), LiveEffect {}); }
    static void set_generation(Runtime& runtime, std::uint64_t generation) { runtime.m_generation = generation; }
};

} // namespace hv::kernel::testing
