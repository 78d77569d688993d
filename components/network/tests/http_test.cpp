/*
 * Sends HTTP requests through a small simulated network in two steps. prepare_http turns a URL
 * into a ResolvedRequest with the service and arrival time, and record_response needs that result
 * to time the answer and return its arrival. Both add to the network's traces, which the tests
 * read to see how far a request got. The gateway tests set limits on hosts, ports, schemes,
 * addresses, size and time and try values on both sides of them.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "hv/protocol/http.hpp"

namespace {

using namespace hv::network;
using namespace hv::network::testing;
using hv::protocol::HttpRequest;

// Client C asks through its resolver R (150 us each way); the server S is 200 us away.
Network web(GatewayPolicy policy = {})
{
    NetworkConfig config;
    config.nodes = { node("C", "10.0.0.1"), node("S", "10.0.0.2"), node("R", "10.0.0.3"), node("V", "FD00::1") };
    config.links = { make_link("C", "S", 200), make_link("C", "R", 150), make_link("C", "V", 5) };
    config.dns = { DnsRecord { "web", { "10.0.0.2" } } };
    // The listener on 8080 names no service, which makes it a target that HTTP requests must be
    // refused on.
    config.listeners = {
        Listener { "S", "10.0.0.2", 80, Transport::Tcp, std::nullopt, "site" },
        Listener { "S", "10.0.0.2", 8080 },
        Listener { "V", "FD00::1", 80, Transport::Tcp, std::nullopt, "v6" },
    };
    config.gateway = std::move(policy);
    Network network = build(config);
    // node() leaves the resolver empty, so it is set on the built network; nodes[0] is C. Lookups
    // by C then cost the 300 us round trip to R.
    network.config.nodes[0].resolver = "R";
    return network;
}

TEST(Http, PreparationChecksRoutesAndTimes)
{
    struct Case {
        const char* url;
        const char* result; // "service@ready_at", or the error
        const char* traced; // kinds recorded
    };
    // Starting at 1000, a name costs 300 us for the lookup plus 200 us to S, so 1500; the literal
    // IPv6 address skips the lookup and needs 5 us, so 1005. WEB. matches web without regard to
    // case or the final dot. The traced column shows where a request stops: URL faults leave
    // nothing, while a wrong port is noticed after the dns entry. https without a port means 443.
    static constexpr Case cases[] = {
        { "http://web/", "site@1500", "dns,http_request" },
        { "http://WEB.:80/a?b", "site@1500", "dns,http_request" },
        { "http://[fd00::1]/", "v6@1005", "http_request" },
        { "example.com/x", "invalid network configuration: relative URL without a base", "" },
        { "http://h:70000/", "invalid network configuration: invalid port number", "" },
        { "ftp://web/", "network policy denied: unsupported scheme", "" },
        { "http://u:p@web/", "network policy denied: URL credentials unsupported", "" },
        { "http://web:8080/", "connection refused: listener is not HTTP service", "dns" },
        { "http://web:81/", "connection refused: 10.0.0.2:81", "dns" },
        { "https://web/", "connection refused: 10.0.0.2:443", "dns" },
        { "http://nowhere/", "DNS resolution failed: nowhere", "dns_error" },
        { "http://10.9.9.9/", "network policy denied: host address 10.9.9.9 requires explicit adapter", "" },
        { "http://localhost/", "connection refused: 127.0.0.1:80", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        Network network = web();
        auto resolved = network.prepare_http("C", HttpRequest::get(c.url), 1000);
        EXPECT_EQ(resolved ? resolved->service_id + "@" + std::to_string(resolved->ready_at) : resolved.error().display(), c.result);
        std::string traced;
        for (auto& kind : kinds(network))
            traced += (traced.empty() ? "" : ",") + kind;
        EXPECT_EQ(traced, c.traced);
    }

    Network network = web();
    auto resolved = network.prepare_http("C", HttpRequest { .method = "POST", .url = "http://web/x" }, 1000);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, (ResolvedRequest { "C", "S", "10.0.0.2", 80, "site", 1500 }));
    // The request is entry 2 because the lookup took 1, and it carries the start time 1000, not
    // the arrival time 1500.
    EXPECT_EQ(network.traces.back(), (NetworkTrace { 2, 1000, "C", "S", "http_request", "POST http://web/x" }));

    auto arrival = network.record_response(*resolved, 404, 10, 1600);
    ASSERT_TRUE(arrival);
    // Sent at 1600, plus 200 us on the link back, gives 1800. The response trace carries this
    // arrival time, with the two ends swapped.
    EXPECT_EQ(*arrival, 1800u);
    EXPECT_EQ(network.traces.back(), (NetworkTrace { 3, 1800, "S", "C", "http_response", "404" }));

    network.config.nodes[0].addresses.clear();
    EXPECT_EQ(outcome(network.record_response(*resolved, 200, 0, 0)), "ok") << "a client without addresses is answered on 127.0.0.1";
    EXPECT_EQ(outcome(network.record_response(ResolvedRequest { .source = "X", .destination = "S" }, 200, 0, 0)), "unknown node: X");
}

TEST(Http, TheGatewayPolicyIsEnforced)
{
    struct Case {
        const char* name;
        GatewayPolicy policy;
        const char* url;
        const char* result;
    };
    // Starts from an enabled policy and changes one thing, so the outcome depends on that setting
    // alone.
    auto with = [](auto change) {
        GatewayPolicy policy;
        policy.enabled = true;
        change(policy);
        return policy;
    };
    const Case cases[] = {
        { "default policy", {}, "http://web/", "ok" },
        { "enabled with defaults", with([](auto&) {}), "http://web/", "ok" },
        { "disabled gateway", [] { GatewayPolicy p; p.schemes = { "https" }; p.ports = { 443 }; p.hosts = { "other" }; p.denied_cidrs = { "10.0.0.0/8" }; p.timeout_us = 1; return p; }(), "http://web/", "ok" },
        { "scheme listed", with([](auto& p) { p.schemes = { "HTTP" }; }), "http://web/", "ok" },
        { "scheme not listed", with([](auto& p) { p.schemes = { "https" }; }), "http://web/", "network policy denied: scheme http not allowed" },
        { "port listed", with([](auto& p) { p.ports = { 80 }; }), "http://web/", "ok" },
        { "port not listed", with([](auto& p) { p.ports = { 443 }; }), "http://web/", "network policy denied: port 80 not allowed" },
        { "host listed", with([](auto& p) { p.hosts = { "web" }; }), "http://WEB/", "ok" },
        { "host not listed", with([](auto& p) { p.hosts = { "other" }; }), "http://web/", "network policy denied: host web not allowed" },
        { "denied range", with([](auto& p) { p.denied_cidrs = { "10.0.0.0/24" }; }), "http://web/", "network policy denied: address 10.0.0.2 in denied range 10.0.0.0/24" },
        { "denied range by mapped form", with([](auto& p) { p.denied_cidrs = { "10.0.0.0/24" }; }), "http://[::ffff:10.0.0.2]/", "network policy denied: address ::ffff:10.0.0.2 in denied range 10.0.0.0/24" },
        { "allowed range", with([](auto& p) { p.allowed_cidrs = { "10.0.0.0/30" }; }), "http://web/", "ok" },
        { "outside allowed ranges", with([](auto& p) { p.allowed_cidrs = { "192.168.0.0/16" }; }), "http://web/", "network policy denied: address 10.0.0.2 outside the allowed ranges" },
        { "within the time limit", with([](auto& p) { p.timeout_us = 500; }), "http://web/", "ok" },
        { "beyond the time limit", with([](auto& p) { p.timeout_us = 499; }), "http://web/", "network policy denied: exchange exceeded timeout of 499 us" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Network network = web(c.policy);
        auto resolved = network.prepare_http("C", HttpRequest::get(c.url), 1000);
        EXPECT_EQ(outcome(resolved), c.result);
        if (!resolved) {
            EXPECT_EQ(to_sim_error(resolved.error()).code, "network_denied");
            // An ASSERT, since back() on an empty vector is undefined behaviour. The denial must
            // be the last entry and repeat the display text of the error as its detail.
            ASSERT_FALSE(network.traces.empty());
            EXPECT_EQ(network.traces.back().kind, policy_denied_kind);
            EXPECT_EQ(network.traces.back().detail, c.result);
        }
    }
}

TEST(Http, TheGatewayPolicyBoundsResponses)
{
    GatewayPolicy policy;
    policy.enabled = true;
    policy.max_response_bytes = ByteSize { 10 };
    policy.timeout_us = 700;
    Network network = web(policy);
    auto resolved = network.prepare_http("C", HttpRequest::get("http://web/"), 1000);
    ASSERT_TRUE(resolved);

    EXPECT_EQ(outcome(network.record_response(*resolved, 200, 10, 1500)), "ok");
    // Remembers the generator state to show that a response refused for its size takes no random
    // draw.
    std::uint64_t draws = network.rng;
    EXPECT_EQ(outcome(network.record_response(*resolved, 200, 11, 1500)), "network policy denied: response of 11 bytes exceeds 10 bytes");
    // Entries 1 to 3 are the lookup, the request and the accepted response. The denial is stamped
    // with the sending time 1500, not with an arrival time.
    EXPECT_EQ(network.traces.back(), (NetworkTrace { 4, 1500, "S", "C", std::string(policy_denied_kind), "network policy denied: response of 11 bytes exceeds 10 bytes" }));
    EXPECT_EQ(network.rng, draws);

    // The timeout for the answer counts from ready_at: 2000 + 200 - 1500 is exactly 700, and
    // sending one microsecond later gives 701.
    EXPECT_EQ(outcome(network.record_response(*resolved, 200, 0, 2000)), "ok") << "arrives 700 us after the request did";
    EXPECT_EQ(outcome(network.record_response(*resolved, 200, 0, 2001)), "network policy denied: exchange exceeded timeout of 700 us");
}

// The default policy (1 MiB answers, 30 s exchanges) binds nothing until the world turns
// the gateway on: a slow link and a large answer go through, and are refused once enabled.
TEST(Http, TheGatewayBindsOnlyWhenEnabled)
{
    for (bool enabled : { false, true }) {
        SCOPED_TRACE(enabled ? "enabled" : "default");
        NetworkConfig config;
        config.nodes = { node("C", "10.0.0.1"), node("S", "10.0.0.2") };
        config.links = { make_link("C", "S", 40'000'000) };
        config.listeners = { Listener { "S", "10.0.0.2", 80, Transport::Tcp, std::nullopt, "site" } };
        config.gateway.enabled = enabled;
        Network network = build(config);

        auto resolved = network.prepare_http("C", HttpRequest::get("http://10.0.0.2/"), 0);
        EXPECT_EQ(outcome(resolved), enabled ? "network policy denied: exchange exceeded timeout of 30000000 us" : "ok");

        // A second network with a 10 us link is needed because the enabled gateway already refuses
        // the slow request, so the size limit would not be reached. 2 * 1024 * 1024 is 2097152
        // bytes, twice the limit.
        Network fast = [&] {
            NetworkConfig near = config;
            near.links = { make_link("C", "S", 10) };
            return build(near);
        }();
        auto quick = fast.prepare_http("C", HttpRequest::get("http://10.0.0.2/"), 0);
        ASSERT_TRUE(quick);
        EXPECT_EQ(outcome(fast.record_response(*quick, 200, 2 * 1024 * 1024, quick->ready_at)),
            enabled ? "network policy denied: response of 2097152 bytes exceeds 1048576 bytes" : "ok");
        // The slow request holds a value only in the disabled run; there the way back adds another
        // 40 s and still passes.
        if (!enabled) {
            ASSERT_TRUE(resolved);
            EXPECT_EQ(outcome(network.record_response(*resolved, 200, 0, resolved->ready_at)), "ok");
        }
    }
}

} // namespace
