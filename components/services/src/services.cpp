#include "hv/services/services.hpp"

#include <memory>

#include "hv/base/try.hpp"
#include "hv/service_static_site/static_site.hpp"
#include "placeholder_service.hpp"

namespace hv::services {

protocol::Result<void> register_all(sdk::Registry& registry)
{
    // FIXME: the kinds whose services are not built yet register placeholders; each
    // one registers its own service object here when it is built, in this same order.
    for (auto kind : service_kinds) {
        if (kind == "static-site")
            HV_TRY(registry.register_service(std::make_shared<const service_static_site::StaticSite>()));
        else
            HV_TRY(register_placeholder(registry, kind));
    }
    return {};
}

} // namespace hv::services
