/*
 * Maps AppEvent to JSON; only `kind` is required, and absent `data` becomes null.
 */
#include "hv/sdk/application.hpp"

#include "hv/json/record.hpp"

namespace hv::sdk {

HV_JSON_RECORD(AppEvent, "AppEvent",
    field("kind", &AppEvent::kind),
    field("target", &AppEvent::target),
    field("data", &AppEvent::data).or_default())

} // namespace hv::sdk
