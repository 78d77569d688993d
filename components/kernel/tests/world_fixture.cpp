/*
 * Builds small worlds for the kernel tests, supplies the services they run, and reads results back
 * out of a runtime. World collects a definition call by call, and build() turns it into a runtime
 * with a registry of the three services. The service objects are const and shared, so whatever
 * they count or record lives in the JSON state that the runtime passes to them, laid out first by
 * initialize(). The remaining functions look into a runtime, recompute its state hash
 * independently, or make the effects that a test hands to the registry.
 */
#include "world_fixture.hpp"

#include <memory>

#include "hv/base/sha256.hpp"
#include "hv/determinism/scheduler_json.hpp"
#include "hv/json/sequences.hpp"
#include "hv/json/codec.hpp"
#include "hv/kernel/hashed_json.hpp"
#include "hv/kernel/keyed_map_json.hpp"

namespace hv::kernel::testing {

namespace {

using protocol::HttpRequest;
using protocol::HttpResponse;
using protocol::Result;
using sdk::ServiceContext;

class Echo final : public sdk::Service {
public:
    std::string_view kind() const override { return "echo"; }
    std::uint32_t version() const override { return 3; }
    Result<json::Value> initialize(json::Value initial, const ServiceContext&) const override
    {
        // An initial state of "refuse" makes the service fail to start, which lets a test reach
        // that path. Other initial values are ignored and the count starts at 0.
        if (initial.is_string() && initial.as_string() == "refuse")
            return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "echo refuses its state"));
        return json::Value(json::Object { { "served", json::Value(std::uint64_t { 0 }) } });
    }
    Result<HttpResponse> handle(json::Value& state, const ServiceContext&, const HttpRequest& request) const override
    {
        // Returns before the counter is touched, so a broken request is not counted, while one
        // answered with 404 is.
        if (request.url.ends_with("/broken"))
            return std::unexpected(protocol::SimError::make(protocol::ErrorCode::unavailable, "echo broken"));
        // Relies on the "served" member made by initialize(); the pointer is used without a check.
        auto* served = state.as_object().find("served");
        *served = json::Value(served->as_unsigned() + 1);
        std::string text = request.method + " " + request.url;
        text.append(request.body.begin(), request.body.end());
        // The test looks at the end of the whole URL, so "/missing?a=1" gets 200.
        return HttpResponse::text(request.url.ends_with("/missing") ? 404 : 200, text);
    }
};

// Returns the same two lists of effects every time, copied from its members, so one request
// doesn't use them up for the next.
class Effects final : public sdk::Service {
public:
    // Bounds the size of the state however many callbacks arrive.
    static constexpr std::size_t recorded_callbacks = 16;

    Effects(std::vector<ServiceEffect> effects, std::vector<ServiceEffect> callback_effects)
        : m_effects(std::move(effects))
        , m_callback_effects(std::move(callback_effects))
    {
    }
    std::string_view kind() const override { return "effects"; }
    std::uint32_t version() const override { return 1; }
    Result<json::Value> initialize(json::Value, const ServiceContext&) const override
    {
        return json::Value(json::Object {
            { "handled", json::Value(std::uint64_t { 0 }) },
            { "callbacks", json::Value(json::Array {}) },
            { "callback_count", json::Value(std::uint64_t { 0 }) },
        });
    }
    // Answers without effects and without counting; "handled" grows only through
    // handle_with_effects().
    Result<HttpResponse> handle(json::Value&, const ServiceContext&, const HttpRequest&) const override
    {
        return HttpResponse::text(200, "ok");
    }
    Result<sdk::ServiceReply> handle_with_effects(json::Value& state, const ServiceContext&, const HttpRequest&) const override
    {
        count(state, "handled");
        return sdk::ServiceReply { HttpResponse::text(200, "ok"), m_effects };
    }
    Result<std::vector<ServiceEffect>> on_effect(json::Value& state, const ServiceContext& context, std::string_view token,
        const sdk::ServiceEffectResult& result) const override
    {
        // Checked before anything is written, so a refused callback is neither recorded nor
        // counted.
        if (token == "fail")
            return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "refused callback"));
        auto& callbacks = state.as_object().find("callbacks")->as_array();
        // After 20 callbacks "callbacks" holds the first 16 entries and "callback_count" says 20.
        if (callbacks.size() < recorded_callbacks) {
            callbacks.push_back(json::Value(json::Object {
                { "token", json::Value(std::string(token)) },
                { "source", json::Value(context.source) },
                { "actor", json::Value(context.actor) },
                { "tick", json::Value(context.tick) },
                { "result", json::to_value(result) },
            }));
        }
        count(state, "callback_count");
        // Handed out on every successful callback. If one of these effects itself leads to a
        // callback, the chain goes on by itself, so a test has to limit how far it runs.
        return m_callback_effects;
    }

private:
    // The member must already exist as an unsigned number, which initialize() sees to.
    static void count(json::Value& state, std::string_view member)
    {
        auto* counter = state.as_object().find(member);
        *counter = json::Value(counter->as_unsigned() + 1);
    }

    std::vector<ServiceEffect> m_effects;
    std::vector<ServiceEffect> m_callback_effects;
};

class Recorder final : public sdk::Service {
public:
    std::string_view kind() const override { return "recorder"; }
    std::uint32_t version() const override { return 2; }
    Result<json::Value> initialize(json::Value, const ServiceContext&) const override
    {
        return json::Value(json::Object { { "requests", json::Value(json::Array {}) } });
    }
    Result<HttpResponse> handle(json::Value& state, const ServiceContext& context, const HttpRequest&) const override
    {
        // Only the context is kept, not the request. The list has no cap, unlike the one in
        // Effects, so it grows by one entry per request.
        state.as_object().find("requests")->as_array().push_back(json::Value(json::Object {
            { "actor", json::Value(context.actor) },
            { "source", json::Value(context.source) },
            { "service", json::Value(context.service) },
            { "tick", json::Value(context.tick) },
            { "seed", json::Value(context.seed) },
        }));
        return HttpResponse::text(200, "recorded");
    }
};

} // namespace

sdk::Registry test_registry(std::vector<ServiceEffect> effects, std::vector<ServiceEffect> callback_effects)
{
    sdk::Registry registry;
    HV_MUST(registry.register_service(std::make_shared<const Echo>()));
    HV_MUST(registry.register_service(std::make_shared<const Effects>(std::move(effects), std::move(callback_effects))));
    HV_MUST(registry.register_service(std::make_shared<const Recorder>()));
    return registry;
}

// Defines the one profile that computer() refers to by its id "linux".
World::World()
{
    definition.id = "test-world";
    definition.profiles.push_back(protocol::OsProfile { .id = "linux", .name = "Linux", .family = "linux" });
}

std::string World::next_address() { return "10.0.0." + std::to_string(++m_addresses); }

// An empty node is stored as given; the builder doesn't replace it with the computer's id.
World& World::computer(std::string id, std::string node)
{
    protocol::ComputerDefinition machine;
    machine.id = std::move(id);
    machine.profile = "linux";
    machine.user = "ana";
    machine.address = next_address();
    machine.node = std::move(node);
    definition.computers.push_back(std::move(machine));
    return *this;
}

World& World::node(std::string id)
{
    definition.network.nodes.push_back(protocol::NetworkNode { std::move(id), next_address() });
    return *this;
}

World& World::link(std::string from, std::string to, std::uint64_t latency_us, std::uint32_t loss_per_million)
{
    definition.network.links.push_back(protocol::NetworkLink { std::move(from), std::move(to), true, latency_us, loss_per_million });
    return *this;
}

World& World::service(std::string id, std::string kind, std::string node, std::uint16_t port, bool tls)
{
    protocol::ServiceDefinition service;
    // Has to come before the id is moved from on the next line. The id "site" gives the domain
    // "site.test".
    service.domains = { id + ".test" };
    service.id = std::move(id);
    service.kind = std::move(kind);
    service.node = std::move(node);
    service.port = port;
    service.tls = tls;
    definition.services.push_back(std::move(service));
    return *this;
}

World& World::dns(std::string name, std::string address)
{
    protocol::DnsRecord record;
    record.name = std::move(name);
    record.address = std::move(address);
    definition.network.dns.push_back(std::move(record));
    return *this;
}

// The default registry is made anew for each call, so runtimes built with it share no service
// objects, and its "effects" service asks for nothing.
Runtime build(const protocol::WorldDefinition& definition, sdk::Registry registry, std::uint64_t seed)
{
    auto runtime = Runtime::create(definition, seed, std::move(registry));
    HV_ASSERT(runtime.has_value(), "the test world builds");
    return std::move(*runtime);
}

// A `from` above 0 leaves out earlier events, so that a test can look at what a later step logged.
std::vector<std::string> event_kinds(const Runtime& runtime, std::size_t from)
{
    std::vector<std::string> kinds;
    const auto& events = runtime.state().events;
    for (auto event = events.from(from); event != events.end(); ++event)
        kinds.push_back(event->kind);
    return kinds;
}

// Refers into the runtime's own state rather than to a copy, so don't hold it beyond the runtime's
// life or across a step that may replace the state.
const json::Value& service_state(const Runtime& runtime, const std::string& service)
{
    return *runtime.state().services.at(service).state;
}

json::Value state_document(const Runtime& runtime)
{
    const State& state = runtime.state();

    // The network's members but its trace and name-lookup readiness.
    json::Value network = json::to_value(*state.network);
    // Erased from the JSON copy only; the runtime's network is untouched. States that differ in
    // nothing but these two members get the same document.
    network.as_object().erase("traces");
    network.as_object().erase("dns_ready_at");

    // The position of each entry is part of the hashed text, so adding, dropping or swapping one
    // changes every hash. Events count only by their number: two logs of equal length but
    // different content look the same here.
    return json::Value(json::Array {
        json::Value(Snapshot::engine_tag),
        json::to_value(runtime.definition()),
        json::to_value(runtime.modules()),
        json::to_value(state.clock),
        json::to_value(state.determinism),
        json::to_value(state.computers),
        std::move(network),
        json::to_value(state.services),
        json::to_value(*state.scheduler),
        json::to_value(*state.responses),
        json::Value(std::uint64_t { state.events.size() }),
    });
}

// Computed apart from Runtime::state_hash(), so that a test can hold one against the other.
std::string reference_state_hash(const Runtime& runtime)
{
    return to_hex(sha256(json::to_text(state_document(runtime))));
}

// Carries no token, unlike the timer and HTTP effects, whose token is what on_effect() tells
// callbacks apart by.
ServiceEffect emit(std::string name, json::Value data)
{
    return ServiceEffect { ServiceEffect::Emit { std::move(name), std::move(data) } };
}

// The delay comes first here but last in Timer, so the arguments are reordered on the way in.
ServiceEffect timer(std::uint64_t delay, std::string token, json::Value data)
{
    return ServiceEffect { ServiceEffect::Timer { std::move(token), std::move(data), delay } };
}

// Makes a GET request only; a test that needs another method has to build the effect itself.
ServiceEffect http_effect(std::string url, std::string token)
{
    return ServiceEffect { ServiceEffect::Http { protocol::HttpRequest::get(std::move(url)), std::move(token) } };
}

} // namespace hv::kernel::testing
