// The interface of pluggable applications (those that are not among the desktop's
// built-in ones) and the records that cross it. Like a service, an application holds
// no data: each instance's state is a JSON value kept for it by the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {
struct Page;
}

namespace hv::sdk {

// What an application is told about a call.
struct AppContext {
    std::string actor;    // the session's actor
    std::string machine;  // computer the application runs on
    std::string instance; // the application instance's id
    std::uint64_t tick = 0;
    std::uint64_t seed = 0; // the world's seed
};

// One input event, read from the JSON value an agent's action carries.
struct AppEvent {
    std::string kind; // what happened, e.g. "effect_result"
    std::optional<std::string> target; // as the application defines it
    json::Value data;
};
HV_JSON_DECLARE(AppEvent);

// What an application asks of the environment after an event. Http, ReadFile and
// WriteFile report back as an "effect_result" event; Launch and Emit report nothing.
struct AppEffect {
    struct Http {
        protocol::HttpRequest request;
    };
    struct ReadFile {
        std::string path;
    };
    struct WriteFile {
        std::string path;
        std::string content;
    };
    // Launches the named application on the same machine.
    struct Launch {
        std::string kind;
    };
    // A kernel event of kind `name` with `data`.
    struct Emit {
        std::string name;
        json::Value data;
    };
    std::variant<Http, ReadFile, WriteFile, Launch, Emit> value;
};

class Application {
public:
    virtual ~Application() = default;

    // The module version, stored with every instance and compared before later calls.
    virtual std::uint32_t version() const = 0;

    // Starts an instance from its configuration and returns its state.
    virtual protocol::Result<json::Value> launch(json::Value configuration, const AppContext& context) const = 0;

    // Applies an event to the state (changeable) and returns the effects asked for.
    virtual protocol::Result<std::vector<AppEffect>> event(json::Value& state, const AppContext& context,
        const AppEvent& event) const = 0;

    // The instance's agent-facing page.
    virtual protocol::Result<protocol::Page> page(const json::Value& state, const AppContext& context) const = 0;
};

} // namespace hv::sdk
