// Stand-in for a service kind whose simulation is not built yet: it registers,
// reports version 1, keeps the initial state it is given, and answers every request
// with an "unavailable" error, so a world naming the kind builds and its users get a
// clear answer instead of silence.
#pragma once

#include <string>

#include "hv/protocol/sim_error.hpp"
#include "hv/sdk/registry.hpp"

namespace hv::services {

class PlaceholderService final : public sdk::Service {
public:
    explicit PlaceholderService(std::string_view kind) : m_kind(kind) { }

    std::string_view kind() const override { return m_kind; }
    std::uint32_t version() const override { return 1; }
    protocol::Result<json::Value> initialize(json::Value initial_state, const sdk::ServiceContext&) const override;
    protocol::Result<protocol::HttpResponse> handle(json::Value& state, const sdk::ServiceContext& context,
        const protocol::HttpRequest& request) const override;

private:
    std::string m_kind;
};

// Registers one shared placeholder of the kind.
[[nodiscard]] protocol::Result<void> register_placeholder(sdk::Registry& registry, std::string_view kind);

} // namespace hv::services
