/*
 * Answers host requests without any outside world: network, clock and service calls fail with a
 * fixed message, entropy is the one value `fixed_entropy`, and the current tick is absent.
 * Arguments are ignored and nothing is recorded, so earlier calls have no influence on later ones.
 */
#include "hv/command/offline_host.hpp"

namespace hv::command {

namespace {

constexpr std::string_view network_unavailable = "network adapter unavailable";

} // namespace

std::expected<protocol::HttpResponse, std::string> OfflineHost::http(const protocol::HttpRequest&)
{
    return std::unexpected(std::string(network_unavailable));
}

// There is nothing to release, since no call here starts anything.
void OfflineHost::cleanup_process(std::uint64_t) { }

std::expected<std::uint64_t, std::string> OfflineHost::advance(std::uint64_t)
{
    return std::unexpected(std::string("clock adapter unavailable"));
}

std::expected<std::string, std::string> OfflineHost::start_service(std::string_view, std::uint64_t)
{
    return std::unexpected(std::string("service adapter unavailable"));
}

std::uint64_t OfflineHost::entropy() { return fixed_entropy; }

std::optional<std::uint64_t> OfflineHost::now_tick() { return std::nullopt; }

// Carries the same message as `http`, but as an error with the network code, where `resolve_name`
// and `probe_tcp` use the unavailable code.
protocol::Result<protocol::HttpResponse> OfflineHost::http_exchange(const protocol::HttpRequest&)
{
    return std::unexpected(protocol::SimError::make(protocol::ErrorCode::network, std::string(network_unavailable)));
}

protocol::Result<std::string> OfflineHost::resolve_name(std::string_view)
{
    return std::unexpected(protocol::SimError::make(protocol::ErrorCode::unavailable, std::string(network_unavailable)));
}

protocol::Result<std::string> OfflineHost::probe_tcp(std::string_view, std::uint16_t)
{
    return std::unexpected(protocol::SimError::make(protocol::ErrorCode::unavailable, std::string(network_unavailable)));
}

} // namespace hv::command
