#include "hv/services/services.hpp"

#include "hv/base/try.hpp"
#include "placeholder_service.hpp"

namespace hv::services {

protocol::Result<void> register_all(sdk::Registry& registry)
{
    // FIXME: every kind is a placeholder until its service is built; each one then
    // registers its own service object here, in this same order.
    for (auto kind : service_kinds)
        HV_TRY(register_placeholder(registry, kind));
    return {};
}

} // namespace hv::services
