// The interface of simulated web services. A service object holds no data: the
// kernel keeps each instance's state as one JSON value, hands it to the service on
// every call and keeps the changed value only when the call succeeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/json/value.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/sdk/service_effect_result.hpp"

namespace hv::sdk {

// What a service is told about a call.
struct ServiceContext {
    std::string actor;   // on whose behalf the request was made; empty while initialising
    std::string source;  // sending computer, or the node of the service whose effect sent it
    std::string service; // id of the instance being called
    std::uint64_t tick = 0; // clock tick of the call; 0 while initialising
    std::uint64_t seed = 0; // the instance's seed, the same in every call
};

// Follow-up work a service asks of the kernel with its answer.
struct ServiceEffect {
    // Sent from the instance's node; its outcome comes back to on_effect with the token.
    struct Http {
        protocol::HttpRequest request;
        std::string token;
    };
    // `data` comes back to on_effect with the token `delay` microseconds after the call.
    struct Timer {
        std::string token;
        json::Value data;
        std::uint64_t delay = 0;
    };
    // Recorded as the kernel event "service.emitted"; nothing is called back.
    struct Emit {
        std::string name;
        json::Value data;
    };
    std::variant<Http, Timer, Emit> value;
};

// The most effects the kernel accepts from one call.
inline constexpr std::size_t max_effects_per_call = 1024;

// An answer together with the effects it asks for.
struct ServiceReply {
    protocol::HttpResponse response;
    std::vector<ServiceEffect> effects;
};

class Service {
public:
    virtual ~Service() = default;

    // The kind the service is registered under and that service definitions name.
    virtual std::string_view kind() const = 0;
    // The module version, recorded in snapshots and compared when they are restored.
    virtual std::uint32_t version() const = 0;

    // The instance's starting state, made from the definition's initial state.
    virtual protocol::Result<json::Value> initialize(json::Value initial_state, const ServiceContext& context) const = 0;

    // Answers one request; may change `state` in place.
    virtual protocol::Result<protocol::HttpResponse> handle(json::Value& state, const ServiceContext& context,
        const protocol::HttpRequest& request) const = 0;

    // Answers one request and asks for follow-up work. By default: handle's answer
    // with no effects, or its failure.
    virtual protocol::Result<ServiceReply> handle_with_effects(json::Value& state, const ServiceContext& context,
        const protocol::HttpRequest& request) const;

    // Receives the result of an earlier Http or Timer effect. By default: changes
    // nothing and asks for nothing.
    virtual protocol::Result<std::vector<ServiceEffect>> on_effect(json::Value& state, const ServiceContext& context,
        std::string_view token, const ServiceEffectResult& result) const;
};

} // namespace hv::sdk
