// ServiceEffectResult: what the kernel hands back to a service when an effect it
// emitted has completed: the outcome of its HTTP request, or the data of its timer.
#pragma once

#include <variant>

#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/http.hpp"

namespace hv::sdk {

struct ServiceEffectResult {
    struct Http {
        protocol::HttpOutcome result;
    };
    struct Timer {
        json::Value data; // handed back unchanged, null included
    };
    std::variant<Http, Timer> value;
};
HV_JSON_DECLARE_VARIANT(ServiceEffectResult::Http);
HV_JSON_DECLARE_VARIANT(ServiceEffectResult::Timer);
HV_JSON_DECLARE(ServiceEffectResult);

} // namespace hv::sdk
