// Routing and delivery: which node owns an address, which links a transfer crosses,
// and when it arrives, with the pair and zone gates and seeded packet loss.
#include "hv/network/network.hpp"

#include <fmt/format.h>

#include <deque>

#include "hv/base/try.hpp"
#include "hv/determinism/determinism.hpp"
#include "hv/network/address.hpp"

namespace hv::network {

namespace {

// The specificity of a route: the prefix length written after the first "/" of its
// destination (up to the next "/"), or 255, the most specific, when there is none.
unsigned route_specificity(std::string_view destination)
{
    auto slash = destination.find('/');
    if (slash == std::string_view::npos)
        return 255;
    std::string_view piece = destination.substr(slash + 1);
    piece = piece.substr(0, piece.find('/'));
    if (piece.starts_with('+'))
        piece.remove_prefix(1);
    if (piece.empty())
        return 255;
    unsigned value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9')
            return 255;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255)
            return 255;
    }
    return value;
}

bool has_node(const NetworkConfig& config, std::string_view id)
{
    for (auto& node : config.nodes) {
        if (node.id == id)
            return true;
    }
    return false;
}

} // namespace

void Network::trace(std::uint64_t tick, std::string_view source, std::string_view destination, std::string_view kind, std::string detail)
{
    traces.push_back(NetworkTrace { next_id, tick, std::string(source), std::string(destination), std::string(kind), std::move(detail) });
    ++next_id;
}

NetResult<const Node*> Network::node(std::string_view id) const
{
    for (auto& candidate : config.nodes) {
        if (candidate.id == id)
            return &candidate;
    }
    return std::unexpected(NetworkError::unknown_node(std::string(id)));
}

NetResult<std::string> Network::destination(std::string_view source, std::string_view address) const
{
    // 1. The address as a value.
    auto ip = parse_ip(address);
    if (!ip)
        return std::unexpected(NetworkError::invalid(std::string(address)));

    // 2. A loopback address belongs to the source itself.
    if (ip->is_loopback()) {
        if (!has_node(config, source))
            return std::unexpected(NetworkError::unknown_node(std::string(source)));
        return std::string(source);
    }

    // 3. The first node holding an equal address.
    for (auto& node : config.nodes) {
        for (auto& text : node.addresses) {
            auto held = parse_ip(text);
            if (held && *held == *ip)
                return node.id;
        }
    }
    return std::unexpected(NetworkError::unreachable(std::string(address)));
}

NetResult<std::vector<std::size_t>> Network::path(std::string_view from, std::string_view to, std::string_view target) const
{
    // 1-4. The most specific route of the sender that matches, the last among equals.
    const Route* chosen = nullptr;
    unsigned chosen_specificity = 0;
    bool has_candidates = false;
    auto target_ip = parse_ip(target);
    for (auto& route : config.routes) {
        if (route.source != from)
            continue;
        has_candidates = true;
        bool matches = route.destination == to;
        if (!matches && target_ip) {
            auto block = parse_cidr(route.destination);
            matches = block && contains(*block, *target_ip);
        }
        if (!matches)
            continue;
        unsigned specificity = route_specificity(route.destination);
        if (!chosen || specificity >= chosen_specificity) {
            chosen = &route;
            chosen_specificity = specificity;
        }
    }

    // 5. Routes, but none for this destination.
    if (has_candidates && !chosen)
        return std::unexpected(NetworkError::unreachable(fmt::format("no route from {} to {}", from, to)));

    // 6. No links on an implicit LAN: a direct transfer.
    if (config.links.empty() && config.implicit_lan)
        return std::vector<std::size_t> {};

    // 7. Breadth-first over the enabled links; a chosen route fixes the first hop.
    struct Entry {
        std::string_view node;
        std::vector<std::size_t> path;
    };
    std::vector<std::string_view> visited { from };
    std::deque<Entry> queue;
    queue.push_back(Entry { from, {} });
    while (!queue.empty()) {
        Entry entry = std::move(queue.front());
        queue.pop_front();
        for (std::size_t index = 0; index < config.links.size(); ++index) {
            auto& link = config.links[index];
            if (!link.enabled)
                continue;
            std::string_view next;
            if (link.a == entry.node)
                next = link.b;
            else if (link.bidirectional && link.b == entry.node)
                next = link.a;
            else
                continue;
            if (entry.node == from && chosen && next != chosen->via)
                continue;
            bool seen = false;
            for (auto v : visited)
                seen = seen || v == next;
            if (seen)
                continue;
            visited.push_back(next);
            auto extended = entry.path;
            extended.push_back(index);
            if (next == to)
                return extended;
            queue.push_back(Entry { next, std::move(extended) });
        }
    }
    return std::unexpected(NetworkError::unreachable(fmt::format("{} -> {}", from, to)));
}

NetResult<std::uint64_t> Network::deliver(std::string_view from, std::string_view to, std::string_view target, std::uint64_t start)
{
    // 1. Both nodes exist.
    if (!has_node(config, from))
        return std::unexpected(NetworkError::unknown_node(std::string(from)));
    auto receiver = HV_TRY(node(to));

    // 2. Denied pairs.
    if (config.denied_pairs.contains({ std::string(from), std::string(to) }))
        return std::unexpected(NetworkError::denied(fmt::format("{} -> {}", from, to)));

    // 3. The destination's zone switch.
    Zone zone = receiver->zone;
    if ((zone == Zone::Local && !config.allow_local) || (zone == Zone::Internet && !config.allow_internet))
        return std::unexpected(NetworkError::denied(fmt::format("{} -> {}", from, to)));

    // 4. A node reaches itself at once.
    if (from == to)
        return start;

    // 5. The path.
    auto links = HV_TRY(path(from, to, target));

    // 6. Latency of each link, and a loss draw on each lossy one.
    std::uint64_t t = start;
    for (std::size_t index : links) {
        auto& link = config.links[index];
        t = saturating_add(t, link.latency_us);
        if (link.loss_per_million == 0)
            continue;
        std::uint64_t z = determinism::splitmix64(rng);
        if (z % 1000000 < link.loss_per_million) {
            trace(t, from, to, "drop", "configured link loss");
            return std::unexpected(NetworkError::packet_loss());
        }
    }
    return t;
}

} // namespace hv::network
