// OfflineHost: the shell host of a computer that runs outside any world, as when the
// program debugger rebuilds a paused program from its recorded host journal. Every
// request for the network, services or world time fails with an "adapter unavailable"
// text, and entropy is one fixed value, so nothing reaches or depends on a world.
#pragma once

#include <cstdint>

#include "hv/command/host.hpp"

namespace hv::command {

class OfflineHost final : public ShellHost {
public:
    // The entropy of every offline run.
    static constexpr std::uint64_t fixed_entropy = 0x5EEDC0DE20260917;

    std::expected<protocol::HttpResponse, std::string> http(const protocol::HttpRequest& request) override;
    void cleanup_process(std::uint64_t pid) override;
    std::expected<std::uint64_t, std::string> advance(std::uint64_t microseconds) override;
    std::expected<std::string, std::string> start_service(std::string_view kind, std::uint64_t pid) override;
    std::uint64_t entropy() override;
    std::optional<std::uint64_t> now_tick() override;
    protocol::Result<protocol::HttpResponse> http_exchange(const protocol::HttpRequest& request) override;
    protocol::Result<std::string> resolve_name(std::string_view name) override;
    protocol::Result<std::string> probe_tcp(std::string_view host, std::uint16_t port) override;
};

} // namespace hv::command
