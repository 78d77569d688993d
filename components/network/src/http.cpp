// HTTP exchanges: a request is parsed, checked against the gateway policy, resolved,
// routed and addressed to the service listening for it; its response is carried back.
#include "hv/network/network.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "hv/base/try.hpp"
#include "hv/network/address.hpp"
#include "hv/network/url.hpp"
#include "hv/protocol/address_text.hpp"
#include "hv/protocol/http.hpp"

namespace hv::network {

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    return protocol::domain_form(a) == protocol::domain_form(b) && a.size() == b.size();
}

// The gateway policy's refusal of a request for a URL, before any name is resolved:
// a scheme, a port or a host that a non-empty list does not hold.
std::optional<std::string> refuse_target(const GatewayPolicy& policy, std::string_view scheme, std::uint16_t port, std::string_view host)
{
    if (!policy.schemes.empty()
        && std::none_of(policy.schemes.begin(), policy.schemes.end(), [&](const std::string& s) { return equal_ignoring_ascii_case(s, scheme); }))
        return fmt::format("scheme {} not allowed", scheme);
    if (!policy.ports.empty() && !policy.ports.contains(port))
        return fmt::format("port {} not allowed", port);
    if (!policy.hosts.empty()
        && std::none_of(policy.hosts.begin(), policy.hosts.end(), [&](const std::string& h) { return protocol::same_domain(h, host); }))
        return fmt::format("host {} not allowed", host);
    return std::nullopt;
}

// The refusal of a resolved address: inside a denied block, or outside every block
// of a non-empty allowed list. Blocks that do not parse (possible only in a network
// read from a snapshot) match nothing.
std::optional<std::string> refuse_address(const GatewayPolicy& policy, std::string_view address)
{
    auto ip = parse_ip(address);
    if (!ip)
        return std::nullopt;
    for (auto& text : policy.denied_cidrs) {
        auto block = parse_cidr(text);
        if (block && contains(*block, *ip))
            return fmt::format("address {} in denied range {}", address, text);
    }
    if (policy.allowed_cidrs.empty())
        return std::nullopt;
    for (auto& text : policy.allowed_cidrs) {
        auto block = parse_cidr(text);
        if (block && contains(*block, *ip))
            return std::nullopt;
    }
    return fmt::format("address {} outside the allowed ranges", address);
}

std::string timeout_text(std::uint64_t timeout_us) { return fmt::format("exchange exceeded timeout of {} us", timeout_us); }

} // namespace

NetResult<ResolvedRequest> Network::prepare_http(std::string_view node_id, const protocol::HttpRequest& request, std::uint64_t now)
{
    const GatewayPolicy& policy = config.gateway;
    auto deny = [&](std::uint64_t tick, std::string_view other, std::string text) {
        auto error = NetworkError::denied(std::move(text));
        trace(tick, node_id, other, policy_denied_kind, error.display());
        return std::unexpected(std::move(error));
    };

    // 1. The URL.
    auto url = parse_url(request.url);
    if (!url)
        return std::unexpected(NetworkError::invalid(std::string(url_error_text(url.error()))));

    // 2. Only the web's schemes.
    if (url->scheme != "http" && url->scheme != "https")
        return std::unexpected(NetworkError::denied("unsupported scheme"));

    // 3. No credentials in URLs.
    if (!url->username.empty() || !url->password.empty())
        return std::unexpected(NetworkError::denied("URL credentials unsupported"));

    // 4. The host, an IPv6 literal without its brackets.
    if (!url->host || url->host->empty())
        return std::unexpected(NetworkError::invalid("missing hostname"));
    std::string_view host_view = *url->host;
    while (!host_view.empty() && (host_view.front() == '[' || host_view.front() == ']'))
        host_view.remove_prefix(1);
    while (!host_view.empty() && (host_view.back() == '[' || host_view.back() == ']'))
        host_view.remove_suffix(1);
    std::string host(host_view);

    // 5. The port.
    auto port = url->port_or_default();
    if (!port)
        return std::unexpected(NetworkError::invalid("missing port"));

    // The gateway policy on scheme, port and host, before any traffic. The gateway's
    // settings hold only while it is enabled; a world that does not turn it on is
    // bound by none of them.
    if (auto refusal = policy.enabled ? refuse_target(policy, url->scheme, *port, host) : std::nullopt)
        return deny(now, host, std::move(*refusal));

    // 6-7. The first address of the host.
    auto addresses = HV_TRY(resolve(node_id, host, now));
    std::string address = addresses.front();

    // The gateway policy on the address.
    if (auto refusal = policy.enabled ? refuse_address(policy, address) : std::nullopt)
        return deny(now, host, std::move(*refusal));

    // 8. The node holding it.
    auto owner = destination(node_id, address);
    if (!owner)
        return std::unexpected(NetworkError::denied(fmt::format("host address {} requires explicit adapter", address)));

    // 9. The transfer, once the name is known, within the exchange's time limit.
    std::uint64_t start = std::max(now, dns_ready_at);
    auto arrival = HV_TRY(deliver(node_id, *owner, address, start));
    if (policy.enabled && arrival - now > policy.timeout_us)
        return deny(arrival, *owner, timeout_text(policy.timeout_us));

    // 10-11. A service listening there.
    auto found = HV_TRY(listener(*owner, address, *port, Transport::Tcp));
    if (!found->service)
        return std::unexpected(NetworkError::refused("listener is not HTTP service"));
    std::string service = *found->service;

    // 12-13. Traced and addressed.
    trace(now, node_id, *owner, "http_request", fmt::format("{} {}", request.method, request.url));
    return ResolvedRequest { std::string(node_id), *owner, address, *port, std::move(service), arrival };
}

NetResult<std::uint64_t> Network::record_response(const ResolvedRequest& request, std::uint16_t status, std::uint64_t body_bytes, std::uint64_t at)
{
    const GatewayPolicy& policy = config.gateway;
    auto deny = [&](std::uint64_t tick, std::string text) {
        auto error = NetworkError::denied(std::move(text));
        trace(tick, request.destination, request.source, policy_denied_kind, error.display());
        return std::unexpected(std::move(error));
    };

    // 1-2. The client and its contact address.
    auto client = HV_TRY(node(request.source));
    std::string reply_address = client->addresses.empty() ? "127.0.0.1" : client->addresses.front();

    // The gateway's size limit, before the answer travels.
    if (policy.enabled && body_bytes > policy.max_response_bytes.value)
        return deny(at, fmt::format("response of {} bytes exceeds {} bytes", body_bytes, policy.max_response_bytes.value));

    // 3. The transfer back, within the time limit counted from the request's arrival.
    auto arrival = HV_TRY(deliver(request.destination, request.source, reply_address, at));
    if (policy.enabled && arrival > request.ready_at && arrival - request.ready_at > policy.timeout_us)
        return deny(arrival, timeout_text(policy.timeout_us));

    // 4-5. Traced.
    trace(arrival, request.destination, request.source, "http_response", std::to_string(status));
    return arrival;
}

} // namespace hv::network
