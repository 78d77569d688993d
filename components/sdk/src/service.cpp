/*
 * Defaults for services that implement only handle: its answer goes out without effects, and
 * effect results are accepted and ignored.
 */
#include "hv/sdk/service.hpp"

#include "hv/base/try.hpp"

namespace hv::sdk {

protocol::Result<ServiceReply> Service::handle_with_effects(json::Value& state, const ServiceContext& context,
    const protocol::HttpRequest& request) const
{
    // HV_TRY returns early with handle's own failure.
    auto response = HV_TRY(handle(state, context, request));
    return ServiceReply { std::move(response), {} };
}

protocol::Result<std::vector<ServiceEffect>> Service::on_effect(json::Value&, const ServiceContext&, std::string_view,
    const ServiceEffectResult&) const
{
    return std::vector<ServiceEffect> {};
}

} // namespace hv::sdk
