/*
 * Calls on a host with no outside world must come back with a fixed refusal naming the absent
 * adapter, while entropy is a constant and the clock has no tick. Plain calls fail with a bare
 * string, the network simulation calls with a structured error.
 */
#include "hv/command/offline_host.hpp"

#include <gtest/gtest.h>

namespace hv::command {
namespace {

TEST(OfflineHost, RefusesTheWorldAndGivesFixedEntropy)
{
    OfflineHost host;
    EXPECT_EQ(host.http(protocol::HttpRequest {}).error(), "network adapter unavailable");
    // There is no result to check; the call only has to return.
    host.cleanup_process(42);
    EXPECT_EQ(host.advance(1000).error(), "clock adapter unavailable");
    EXPECT_EQ(host.start_service("web", 3).error(), "service adapter unavailable");
    EXPECT_EQ(host.entropy(), 6840335469300287767u);
    // The repeated call shows that drawing entropy does not advance any state.
    EXPECT_EQ(host.entropy(), 6840335469300287767u);
    EXPECT_EQ(host.now_tick(), std::nullopt);

    static const struct {
        const char* name;
        // Held by value, so each error outlives the temporary result it was taken from.
        protocol::SimError error;
        protocol::ErrorCode code;
    } failures[] = {
        { "http_exchange", host.http_exchange(protocol::HttpRequest {}).error(), protocol::ErrorCode::network },
        { "resolve_name", host.resolve_name("example.test").error(), protocol::ErrorCode::unavailable },
        { "probe_tcp", host.probe_tcp("example.test", 80).error(), protocol::ErrorCode::unavailable },
    };
    for (auto& c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.code, protocol::code_text(c.code));
        EXPECT_EQ(c.error.message, "network adapter unavailable");
        EXPECT_EQ(c.error.reason, std::nullopt);
    }
}

} // namespace
} // namespace hv::command
