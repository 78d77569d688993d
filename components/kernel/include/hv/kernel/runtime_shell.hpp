// RuntimeShell: the world as the shell of one computer sees it, for one command line
// run on behalf of one actor. HTTP, name resolution and TCP probes leave from the
// computer's network node; time moves only when the command asks for it; entropy
// comes from the computer's own stream, so what one computer draws never shifts
// another's. Every event it causes names the actor.
#pragma once

#include <string>

#include "hv/command/host.hpp"
#include "hv/kernel/runtime.hpp"

namespace hv::kernel {

class RuntimeShell final : public command::ShellHost {
public:
    // Borrows the runtime for the duration of one command line.
    RuntimeShell(Runtime& runtime, std::string computer, std::string actor);

    // Runtime::http from the computer; a failure as "{code}: {message}".
    std::expected<protocol::HttpResponse, std::string> http(const protocol::HttpRequest& request) override;
    // Closes the ended process's listeners and connections on the computer's node.
    void cleanup_process(std::uint64_t pid) override;
    // Runtime::advance; answers the clock afterwards, a failure as "{code}: {message}".
    std::expected<std::uint64_t, std::string> advance(std::uint64_t microseconds) override;
    // Opens the listeners of the service placed on this computer's node for the
    // process and logs "service.started"; answers "{node}:{port}". Fails with
    // "service {} is not placed on {}" or the network's display text.
    std::expected<std::string, std::string> start_service(std::string_view service, std::uint64_t pid) override;
    // The next value of the stream "computer/{id}/entropy".
    std::uint64_t entropy() override;
    // The clock; always present.
    std::optional<std::uint64_t> now_tick() override;
    // Runtime::http from the computer, the failure kept.
    protocol::Result<protocol::HttpResponse> http_exchange(const protocol::HttpRequest& request) override;
    // The first address the simulated DNS gives the computer's node, its trace logged.
    protocol::Result<std::string> resolve_name(std::string_view name) override;
    // The address a TCP connection from the computer's node reaches, its trace logged.
    protocol::Result<std::string> probe_tcp(std::string_view host, std::uint16_t port) override;

private:
    std::string node() const { return m_runtime.node_of(m_computer); }

    std::string m_computer;
    std::string m_actor;
    Runtime& m_runtime;
};

} // namespace hv::kernel
