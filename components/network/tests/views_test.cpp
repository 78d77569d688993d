/*
 * Pins the JSON text of a network's two views: a hand-filled Network is rendered and matched
 * piecewise, then a copy with two fields changed shows that the state hash view stays equal while
 * the inspection view differs.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "hv/json/writer.hpp"
#include "hv/network/views.hpp"

namespace {

using namespace hv::network;
using namespace hv::network::testing;

TEST(Views, MembersInByteOrderAndEveryFieldPresent)
{
    Network network;
    network.config.nodes = { node("a", "10.0.0.1") };
    network.config.listeners = { Listener { "a", "::", 80 } };
    network.connections[2] = Connection { .id = 2 };
    network.connections[9] = Connection { .id = 9 };
    // As text "10" sorts before "2" and "9", as a number after them, so this id tells byte order
    // from numeric order.
    network.connections[10] = Connection { .id = 10 };
    // The explicit length 7 keeps the zero byte; from the literal alone the key would end at "a".
    network.cache[std::string("a\0files", 7)] = CacheEntry { { "10.0.0.1" }, 5 };

    auto hash = hv::json::to_text(state_hash_view(network));
    EXPECT_TRUE(hash.starts_with(R"({"cache":{"a\u0000files":{"addresses":["10.0.0.1"],"expires":5}},"config":{"allow_internet":true,"allow_local":true,"denied_pairs":[],"dns":[],"gateway":{"allowed_cidrs":[],)")) << hash;
    // Process and service, left unset above, must appear as null, not be left out.
    EXPECT_NE(hash.find(R"("listeners":[{"address":"::","node":"a","port":80,"process":null,"protocol":"tcp","service":null}],"nodes":[{"addresses":["10.0.0.1"],"id":"a","resolver":null,"zone":"local"}])"), std::string::npos) << hash;
    EXPECT_NE(hash.find(R"("connections":{"10":{"capacity":0,"closed":false,"destination":"","destination_process":null,"id":10,)"), std::string::npos) << hash;
    EXPECT_LT(hash.find(R"("10":)"), hash.find(R"("2":)"));
    EXPECT_LT(hash.find(R"("2":)"), hash.find(R"("9":)"));
    EXPECT_TRUE(hash.ends_with(R"("current_time":0,"datagrams":[],"next_id":1,"pending_streams":[],"rng":0})")) << hash;

    // The trace and dns_ready_at reach the inspection only.
    Network traced = network;
    traced.traces.push_back(NetworkTrace { 1, 1, "a", "a", "drop", "x" });
    traced.dns_ready_at = 7;
    EXPECT_EQ(state_hash_view(traced), state_hash_view(network));
    EXPECT_NE(inspection_view(traced), inspection_view(network));
    auto inspection = hv::json::to_text(inspection_view(traced));
    EXPECT_NE(inspection.find(R"("dns_ready_at":7)"), std::string::npos);
    // Matching the end also pins "traces" as the last member.
    EXPECT_TRUE(inspection.ends_with(R"("traces":[{"destination":"a","detail":"x","kind":"drop","sequence":1,"source":"a","tick":1}]})")) << inspection;
}

} // namespace
