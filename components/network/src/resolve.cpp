// Name resolution: address literals and localhost at once, fresh answers from the
// asking node's cache, otherwise a walk over the name records following aliases,
// with every exchange with a resolver node charged as two real transfers.
#include "hv/network/network.hpp"

#include <fmt/format.h>

#include <set>

#include "hv/base/try.hpp"
#include "hv/network/address.hpp"
#include "hv/protocol/address_text.hpp"

namespace hv::network {

namespace {

// Consulting more records than this, all aliases, fails.
constexpr std::size_t max_lookups = 32;

std::string join(const std::vector<std::string>& addresses)
{
    std::string out;
    for (auto& address : addresses) {
        if (!out.empty())
            out += ',';
        out += address;
    }
    return out;
}

std::string cache_key(std::string_view node, std::string_view name)
{
    std::string key(node);
    key.push_back('\0');
    key += name;
    return key;
}

bool visible(const DnsRecord& record, const Node& asking)
{
    return !asking.resolver || !record.resolver || *record.resolver == *asking.resolver;
}

} // namespace

NetResult<std::vector<std::string>> Network::resolve(std::string_view source, std::string_view host, std::uint64_t now)
{
    // 1. The answer is available now unless exchanges take time.
    dns_ready_at = now;

    // An exchange with a resolver node: out from the asking node and back.
    auto exchange = [&](const Node& asking, std::string_view resolver_id) -> NetResult<void> {
        auto resolver = HV_TRY(node(resolver_id));
        if (resolver->addresses.empty())
            return std::unexpected(NetworkError::dns("resolver has no address"));
        std::string resolver_address = resolver->addresses.front();
        auto out = HV_TRY(deliver(asking.id, resolver_id, resolver_address, dns_ready_at));
        if (asking.addresses.empty())
            return std::unexpected(NetworkError::dns("source has no address"));
        auto back = HV_TRY(deliver(resolver_id, asking.id, asking.addresses.front(), out));
        dns_ready_at = back;
        return {};
    };

    auto inner = [&]() -> NetResult<std::vector<std::string>> {
        // 3. The asking node. A copy: deliveries below never change nodes, but the
        // copy keeps the reference independent of the configuration's storage.
        auto found = HV_TRY(node(source));
        const Node asking = *found;

        // 4. Address literals and localhost.
        std::string name = protocol::domain_form(host);
        if (auto ip = parse_ip(name))
            return std::vector<std::string> { canonical_text(*ip) };
        if (name == "localhost")
            return std::vector<std::string> { "127.0.0.1" };

        // 5. A fresh cached answer.
        std::string key = cache_key(source, name);
        if (auto entry = cache.find(key); entry != cache.end() && now < entry->second.expires) {
            auto addresses = entry->second.addresses;
            trace(now, source, name, "dns_cache", join(addresses));
            return addresses;
        }

        // 6. The node's own resolver.
        if (asking.resolver) {
            HV_TRY(exchange(asking, *asking.resolver));
        }

        // 7. The records, following aliases.
        std::string current = name;
        std::set<std::string> seen;
        std::size_t lookups = 0;
        std::uint64_t min_ttl = UINT64_MAX;
        const DnsRecord* answer = nullptr;
        while (!answer) {
            if (!seen.insert(current).second)
                return std::unexpected(NetworkError::dns("CNAME cycle"));
            if (config.dns.empty())
                return std::unexpected(NetworkError::dns(current));
            ++lookups;
            std::size_t index = config.dns.size();
            for (std::size_t i = 0; i < config.dns.size(); ++i) {
                if (protocol::same_domain(config.dns[i].name, current) && visible(config.dns[i], asking)) {
                    index = i;
                    break;
                }
            }
            if (index == config.dns.size())
                return std::unexpected(NetworkError::dns(current));
            const DnsRecord& record = config.dns[index];
            if (record.resolver && record.resolver != asking.resolver) {
                HV_TRY(exchange(asking, *record.resolver));
            }
            min_ttl = std::min(min_ttl, record.ttl_us);
            if (record.cname) {
                current = protocol::domain_form(*record.cname);
                if (lookups == max_lookups)
                    return std::unexpected(NetworkError::dns("CNAME depth exceeded"));
                continue;
            }
            answer = &record;
        }

        // 8. The answer must be addresses.
        if (answer->addresses.empty())
            return std::unexpected(NetworkError::dns(fmt::format("invalid record {}", current)));
        for (auto& address : answer->addresses) {
            if (!parse_ip(address))
                return std::unexpected(NetworkError::dns(fmt::format("invalid record {}", current)));
        }

        // 9. Cache it for the shortest lifetime along the chain, and trace it.
        auto addresses = answer->addresses;
        cache.insert_or_assign(key, CacheEntry { addresses, saturating_add(dns_ready_at, min_ttl) });
        trace(dns_ready_at, source, name, "dns", join(addresses));
        return addresses;
    };

    // 2. A failure is traced under the name as it was asked for.
    auto result = inner();
    if (!result)
        trace(now, source, host, "dns_error", result.error().display());
    return result;
}

} // namespace hv::network
