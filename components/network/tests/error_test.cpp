/*
 * Fixes what a network error looks like from outside: its display text, the code and message that
 * to_sim_error gives it, and the JSON form from error_value. A second test covers how a bare
 * Network numbers its trace entries.
 */
#include <gtest/gtest.h>

#include "hv/json/value.hpp"
#include "hv/json/writer.hpp"
#include "hv/network/network.hpp"

namespace {

using namespace hv::network;

TEST(NetworkError, DisplayCodeAndValueForm)
{
    struct Case {
        NetworkError error;
        const char* display;
        const char* code;
        const char* value;
    };
    // Unknown node, invalid and closed share the code network, so the code alone cannot tell them
    // apart. Errors with a payload become an object with one key, as closed(7) gives {"Closed":7}
    // with a number, and those without one become a bare string.
    const Case cases[] = {
        { NetworkError::unknown_node("a"), "unknown node: a", "network", R"({"UnknownNode":"a"})" },
        { NetworkError::dns("CNAME cycle"), "DNS resolution failed: CNAME cycle", "dns", R"({"Dns":"CNAME cycle"})" },
        { NetworkError::unreachable("a -> b"), "unreachable: a -> b", "unreachable", R"({"Unreachable":"a -> b"})" },
        { NetworkError::refused("10.0.0.1:80"), "connection refused: 10.0.0.1:80", "connection_refused", R"({"Refused":"10.0.0.1:80"})" },
        { NetworkError::denied("a -> b"), "network policy denied: a -> b", "network_denied", R"({"Denied":"a -> b"})" },
        { NetworkError::invalid("invalid link"), "invalid network configuration: invalid link", "network", R"({"Invalid":"invalid link"})" },
        { NetworkError::closed(7), "transport closed or unknown: 7", "network", R"({"Closed":7})" },
        { NetworkError::would_block(), "transport buffer full", "would_block", R"("WouldBlock")" },
        { NetworkError::packet_loss(), "simulated packet loss", "packet_loss", R"("PacketLoss")" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(c.error.display(), c.display);
        auto sim = to_sim_error(c.error);
        EXPECT_EQ(sim.code, c.code);
        EXPECT_EQ(sim.message, c.display);
        EXPECT_FALSE(sim.reason);
        EXPECT_EQ(hv::json::to_text(error_value(c.error)), c.value);
    }
}

TEST(NetworkTrace, EntriesAreNumberedInRecordingOrder)
{
    Network network;
    // The times run backwards, 5 then 3, to show that entries keep recording order and take
    // sequences 1 and 2 from next_id, which ends at 3.
    network.trace(5, "a", "b", "http_response", "404");
    network.trace(3, "a", "a", "process_cleanup", std::string("7"));
    ASSERT_EQ(network.traces.size(), 2u);
    EXPECT_EQ(network.traces[0], (NetworkTrace { 1, 5, "a", "b", "http_response", "404" }));
    EXPECT_EQ(network.traces[1].sequence, 2u);
    EXPECT_EQ(network.next_id, 3u);
}

} // namespace
