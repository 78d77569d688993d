// Small builders shared by the network tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv/network/network.hpp"

namespace hv::network::testing {

inline Node node(std::string id, std::string address, Zone zone = Zone::Local)
{
    return Node { std::move(id), { std::move(address) }, zone, std::nullopt };
}

// Latency and loss come before bidirectional here, unlike the order of the fields in Link; the
// final true leaves the link enabled.
inline Link make_link(std::string a, std::string b, std::uint64_t latency = 0, std::uint32_t loss = 0, bool bidirectional = true)
{
    return Link { std::move(a), std::move(b), bidirectional, latency, loss, true };
}

// Builds through from_config, so a faulty configuration is refused. That fails the test but does
// not stop it: the caller goes on with an empty Network.
inline Network build(NetworkConfig config, std::uint64_t seed = 1)
{
    auto network = Network::from_config(std::move(config), seed);
    EXPECT_TRUE(network) << network.error().display();
    return network ? std::move(*network) : Network {};
}

// The display text of a failed result, or "ok".
template <typename T>
std::string outcome(const NetResult<T>& result)
{
    return result ? std::string("ok") : result.error().display();
}

// Keeps recording order, so callers can compare whole event sequences.
inline std::vector<std::string> kinds(const Network& network)
{
    std::vector<std::string> out;
    for (auto& entry : network.traces)
        out.push_back(entry.kind);
    return out;
}

} // namespace hv::network::testing
