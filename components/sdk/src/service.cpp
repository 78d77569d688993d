#include "hv/sdk/service.hpp"

namespace hv::sdk {

protocol::Result<ServiceReply> Service::handle_with_effects(json::Value& state, const ServiceContext& context,
    const protocol::HttpRequest& request) const
{
    auto response = handle(state, context, request);
    if (!response)
        return std::unexpected(std::move(response).error());
    return ServiceReply { std::move(*response), {} };
}

protocol::Result<std::vector<ServiceEffect>> Service::on_effect(json::Value&, const ServiceContext&, std::string_view,
    const ServiceEffectResult&) const
{
    return std::vector<ServiceEffect> {};
}

} // namespace hv::sdk
