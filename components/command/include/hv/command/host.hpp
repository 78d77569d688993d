// ShellHost: the world behind one computer as the shell and its commands see it.
// They reach their own computer (files, processes, environment) directly and
// everything outside it (network, services, world time, entropy) through this
// interface. The world runtime implements it for one machine and one actor; runs
// without a world use a host that refuses what needs one (OfflineHost). The host
// travels by reference next to the computer, in every Invocation, and is never
// stored by the shell or a command.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "hv/protocol/http.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::command {

class ShellHost {
public:
    virtual ~ShellHost() = default;

    // Carries the request from this machine to whatever answers it in the world,
    // world time moving on as needed. The error text is printable as it is.
    virtual std::expected<protocol::HttpResponse, std::string> http(const protocol::HttpRequest& request) = 0;
    // Forgets what the ended process held (listeners, connections). Called once for
    // every shell process that ends.
    virtual void cleanup_process(std::uint64_t pid) = 0;
    // Moves world time on by that many microseconds; answers the new world tick.
    virtual std::expected<std::uint64_t, std::string> advance(std::uint64_t microseconds) = 0;
    // Starts the service of that kind placed on this machine, owned by the pid;
    // answers its listening address as "address:port".
    virtual std::expected<std::string, std::string> start_service(std::string_view kind, std::uint64_t pid) = 0;
    // A deterministic value that differs from call to call.
    virtual std::uint64_t entropy() = 0;
    // The world's current tick; none when there is no world.
    virtual std::optional<std::uint64_t> now_tick() = 0;
    // As `http`, with the failure kept as a SimError.
    virtual protocol::Result<protocol::HttpResponse> http_exchange(const protocol::HttpRequest& request) = 0;
    // Resolves a host name through the simulated DNS as seen from this machine.
    virtual protocol::Result<std::string> resolve_name(std::string_view name) = 0;
    // Tries a TCP connection from this machine; answers the address reached.
    virtual protocol::Result<std::string> probe_tcp(std::string_view host, std::uint16_t port) = 0;
};

} // namespace hv::command
