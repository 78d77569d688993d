/*
 * Maps a completed effect to one JSON object, with `kind` naming the alternative beside that
 * alternative's own field.
 */
#include "hv/sdk/service_effect_result.hpp"

#include "hv/json/record.hpp"

namespace hv::sdk {

// Neither alternative's field has a default: a timer's `data` may be null but not absent.
HV_JSON_VARIANT(ServiceEffectResult::Http, "ServiceEffectResult::Http",
    field("result", &ServiceEffectResult::Http::result))

HV_JSON_VARIANT(ServiceEffectResult::Timer, "ServiceEffectResult::Timer",
    field("data", &ServiceEffectResult::Timer::data))

HV_JSON_TAGGED_UNION(ServiceEffectResult, "ServiceEffectResult", "kind", &ServiceEffectResult::value,
    alternative<ServiceEffectResult::Http>("http"),
    alternative<ServiceEffectResult::Timer>("timer"))

} // namespace hv::sdk
