/*
 * Accepts whatever initial state it is given, then refuses each request with an error that names
 * the service kind.
 */
#include "placeholder_service.hpp"

#include <memory>

namespace hv::services {

protocol::Result<json::Value> PlaceholderService::initialize(json::Value initial_state, const sdk::ServiceContext&) const
{
    return initial_state;
}

protocol::Result<protocol::HttpResponse> PlaceholderService::handle(json::Value&, const sdk::ServiceContext&,
    const protocol::HttpRequest&) const
{
    return std::unexpected(protocol::SimError::make(protocol::ErrorCode::unavailable, "service " + m_kind + " is not available in this world yet"));
}

protocol::Result<void> register_placeholder(sdk::Registry& registry, std::string_view kind)
{
    // The constructor copies kind into m_kind, so the caller's view need not outlive this call.
    return registry.register_service(std::make_shared<const PlaceholderService>(kind));
}

} // namespace hv::services
