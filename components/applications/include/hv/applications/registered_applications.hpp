// RegisteredApplications: the running instances of the applications defined through
// the registry (sdk::Application) on one machine session, its "registered" value. Each
// instance keeps its application's name and version and its whole state as a JSON
// value; its screen is the Page the application builds from that state. The three
// operations are all or nothing: a failure leaves the instances as they were.
//
// JSON: {"instances":{key:{"kind","version","state"}}}, keys in byte order; every
// member required on reading, unknown ones skipped, repeats refused (instance keys too).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/page.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/sdk/application.hpp"

namespace hv::sdk {
struct Registry;
}

namespace hv::applications {

struct AppInstance {
    std::string kind;           // the name the application is registered under
    std::uint32_t version = 0;  // the application's version at launch
    json::Value state;
};
HV_JSON_DECLARE(AppInstance);

struct RegisteredApplications {
    std::map<std::string, AppInstance> instances; // by instance key, never empty

    // Starts application `name` under `key` from `initial`: its launch gives the state,
    // which must give a page that validates. Fails with "invalid" / "empty or duplicate
    // app instance" for an empty or taken key (before the registry is asked), else with
    // the registry's, the application's or the page check's error.
    [[nodiscard]] protocol::Result<void> launch(const sdk::Registry& registry, std::string_view name, std::string key,
        json::Value initial, const sdk::AppContext& context);

    // Hands the event to the instance's application with a copy of its state; the
    // changed copy is kept, and the effects returned in the handler's order, only when
    // its page validates. Fails with "not_found" / "app instance" for an unknown key,
    // "invalid" / "app module version mismatch" when the registered application's
    // version is not the instance's, or the registry's, the application's or the page
    // check's error.
    [[nodiscard]] protocol::Result<std::vector<sdk::AppEffect>> event(const sdk::Registry& registry, std::string_view key,
        const sdk::AppContext& context, const sdk::AppEvent& event);

    // The instance's page, validated; fails as event() does. Changes nothing.
    [[nodiscard]] protocol::Result<protocol::Page> page(const sdk::Registry& registry, std::string_view key,
        const sdk::AppContext& context) const;
};
HV_JSON_DECLARE(RegisteredApplications);

} // namespace hv::applications
