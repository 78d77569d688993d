/*
 * Follows HTTP requests through the simulated network, from submission over the links to the
 * service and back, and then the effects that a service asks for. http submits a request and runs
 * the clock until its answer is there. submit_http only starts one, so the caller moves the clock
 * with advance and collects the answer with take_response. The tests read the outcome from the
 * returned result, the event log and the state that the test services keep. Expected ticks come
 * from adding up the delays of links and timers.
 */
#include <gtest/gtest.h>

#include "hv/json/sequences.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/codec.hpp"
#include "hv/kernel/runtime.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using protocol::HttpRequest;
using testing::build;
using testing::emit;
using testing::event_kinds;
using testing::http_effect;
using testing::service_state;
using testing::timer;
using testing::World;

std::string body_text(const protocol::HttpResponse& response) { return std::string(response.body.begin(), response.body.end()); }

// A workstation 100 µs from the web node, which serves the echo "site" and the
// recorder "rec"; a second computer whose only link loses everything.
protocol::WorldDefinition echo_world()
{
    return World()
        .computer("ws")
        .computer("lossy")
        .node("web")
        .link("ws", "web", 100)
        .link("lossy", "web", 5, 1000000)
        .service("site", "echo", "web")
        .service("rec", "recorder", "web", 81)
        .definition;
}

TEST(Http, EchoExchange)
{
    auto runtime = build(echo_world());
    auto request = HttpRequest::get("http://site.test/hello");
    request.body = { 'h', 'i' };
    auto response = runtime.http("ws", "agent", request);
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->status, 200);
    // The echo service joins method, URL and body with no separator before the body, so "hello"
    // and "hi" run together.
    EXPECT_EQ(body_text(*response), "GET http://site.test/hellohi");

    // The clock stops where the answer arrives: 100 µs there and 100 back.
    EXPECT_EQ(runtime.tick(), 200u);
    EXPECT_EQ(runtime.pending(), 0u);
    EXPECT_EQ(service_state(runtime, "site"), *json::parse(R"({"served":1})"));
    EXPECT_EQ(event_kinds(runtime),
        (std::vector<std::string> { "network.dns", "network.http_request", "http.submitted", "network.http_response", "http.completed" }));

    // Gap-free sequences, members in their order, ticks as logged.
    auto log = json::to_text(runtime.state().events);
    // The log is compared as text because this also fixes the order of the members, which a
    // comparison of values might not notice.
    EXPECT_TRUE(log.starts_with(R"([{"sequence":0,"tick":0,"kind":"network.dns","machine":"ws","actor":"agent","data":{)")) << log;
    EXPECT_NE(log.find(R"({"sequence":1,"tick":0,"kind":"network.http_request","machine":"ws","actor":"agent","data":{"destination":"web","detail":"GET http://site.test/hello","kind":"http_request",)"),
        std::string::npos) << log;
    // "due" is the tick at which the request reaches the service, 100, not when the answer is
    // back. The id is already fixed at this point.
    EXPECT_NE(log.find(R"({"sequence":2,"tick":0,"kind":"http.submitted","machine":"ws","actor":"agent","data":{"due":100,"id":"http:0","request":{"body":[104,105],"headers":{},"method":"GET","url":"http://site.test/hello"}}})"),
        std::string::npos) << log;
    // The response is logged by the node it leaves, at tick 100. Its completion is logged by the
    // machine that asked, at tick 200.
    EXPECT_NE(log.find(R"({"sequence":3,"tick":100,"kind":"network.http_response","machine":"web","actor":"agent",)"), std::string::npos) << log;
    EXPECT_NE(log.find(R"({"sequence":4,"tick":200,"kind":"http.completed","machine":"ws","actor":"agent","data":{"id":"http:0","response":{"Ok":{"body":[71,69,84,)"),
        std::string::npos) << log;

    // Taken once.
    auto again = runtime.take_response("http:0");
    ASSERT_FALSE(again);
    // http has already taken the response, so its id is now treated like one that never existed.
    EXPECT_EQ(again.error(), protocol::SimError::make("not_found", "request http:0"));

    // The next request is the world's second.
    auto second = runtime.submit_http("ws", "agent", HttpRequest::get("http://site.test/"));
    EXPECT_EQ(second, "http:1");
}

TEST(Http, ServiceContextOfARequest)
{
    auto runtime = build(echo_world());
    ASSERT_TRUE(runtime.http("ws", "agent", HttpRequest::get("http://rec.test:81/")));
    // The recorder must have been given this same seed, the one its instance got when the world
    // was built.
    auto seed = runtime.state().services.at("rec").seed;
    // The recorded tick is 100, when the request arrived, although it was sent at tick 0. The
    // source is the sending machine, not the one that hosts the service.
    EXPECT_EQ(service_state(runtime, "rec"),
        json::Value(json::Object { { "requests", json::Value(json::Array { json::Value(json::Object {
                                       { "actor", json::Value("agent") },
                                       { "source", json::Value("ws") },
                                       { "service", json::Value("rec") },
                                       { "tick", json::Value(std::uint64_t { 100 }) },
                                       { "seed", json::Value(seed) },
                                   }) }) } }));
}

// Requests the network refuses: the trace, then "http.rejected" with the error in
// its value form; no id is used up and the clock stays.
TEST(Http, RejectedRequests)
{
    struct Case {
        const char* name;
        const char* machine;
        const char* url;
        const char* code;
        const char* error; // JSON of the error in the event
        std::vector<std::string> kinds;
    };
    // The traces show how far a request came. An unknown name stops at the lookup, a closed port
    // after it, and a lost packet also logs the drop. A URL that cannot be parsed fails before the
    // lookup and leaves no trace.
    const Case cases[] = {
        { "unknown host", "ws", "http://nowhere.test/", "dns", R"({"Dns":"nowhere.test"})", { "network.dns_error", "http.rejected" } },
        { "no listener", "ws", "http://site.test:90/", "connection_refused", R"({"Refused":"10.0.0.3:90"})", { "network.dns", "http.rejected" } },
        { "lost", "lossy", "http://site.test/", "packet_loss", R"("PacketLoss")", { "network.dns", "network.drop", "http.rejected" } },
        { "bad url", "ws", "site", "network", R"({"Invalid":"relative URL without a base"})", { "http.rejected" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new runtime for each case, so that the event list holds this request alone and the id
        // check at the end starts from zero.
        auto runtime = build(echo_world());
        auto response = runtime.http(c.machine, "agent", HttpRequest::get(c.url));
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().code, c.code);
        EXPECT_EQ(event_kinds(runtime), c.kinds);
        // The traces are logged before the rejection, so the rejection is the last event.
        const auto& rejected = runtime.state().events.back();
        EXPECT_EQ(rejected.machine, c.machine);
        EXPECT_EQ(rejected.actor, "agent");
        // The event holds the network's own form of the error, while the caller gets a code and a
        // message.
        EXPECT_EQ(json::to_text(*rejected.data.find("error")), c.error);
        EXPECT_EQ(*rejected.data.find("request"), json::to_value(HttpRequest::get(c.url)));
        EXPECT_EQ(runtime.tick(), 0u);
        EXPECT_EQ(runtime.pending(), 0u);
        // A valid request still gets the first id, which proves that the rejected one used none.
        EXPECT_EQ(runtime.submit_http("ws", "agent", HttpRequest::get("http://site.test/")), "http:0");
    }
}

// A wrong sender is caught before the network is asked. Unlike a refused request, it leaves no
// "http.rejected" event.
TEST(Http, UnknownMachine)
{
    auto runtime = build(echo_world());
    // A node is not a computer.
    for (const char* machine : { "nowhere", "web" }) {
        auto response = runtime.http(machine, "agent", HttpRequest::get("http://site.test/"));
        ASSERT_FALSE(response);
        // "web" exists as a node, but requests can only start from a computer here, so it gets the
        // same error as an unknown name.
        EXPECT_EQ(response.error(), protocol::SimError::make("not_found", std::string("computer ") + machine));
    }
    EXPECT_TRUE(runtime.state().events.empty());
}

TEST(Http, ErrorStatusIsAResponseAndAServiceFailureIsTheResult)
{
    auto runtime = build(echo_world());
    auto missing = runtime.http("ws", "agent", HttpRequest::get("http://site.test/missing"));
    ASSERT_TRUE(missing);
    // Any answer the service gives is a success for http, whatever its status. Only a failed call
    // gives an error.
    EXPECT_EQ(missing->status, 404);

    // Marks the end of the first exchange, so that the kinds below cover the second request alone.
    std::size_t before = runtime.state().events.size();
    auto broken = runtime.http("ws", "agent", HttpRequest::get("http://site.test/broken"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), protocol::SimError::make("unavailable", "echo broken"));
    // Nothing of the failed call is kept; the failure travels back at once.
    EXPECT_EQ(service_state(runtime, "site"), *json::parse(R"({"served":1})"));
    EXPECT_EQ(event_kinds(runtime, before),
        (std::vector<std::string> { "network.dns_cache", "network.http_request", "http.submitted", "network.http_error", "http.completed" }));
    // The offset of 3 is the "network.http_error" entry. It names the requesting machine and puts
    // the full URL where other traces have a node.
    const auto& traced = runtime.state().events[before + 3];
    EXPECT_EQ(traced.machine, "ws");
    EXPECT_EQ(*traced.data.find("destination"), json::Value("http://site.test/broken"));
    EXPECT_EQ(*traced.data.find("detail"), json::Value("unavailable: echo broken"));
    // The first exchange ended at tick 200, and the second request needs 100 to arrive. The
    // failure takes no time to return, so the clock stops at 300 and not at 400.
    EXPECT_EQ(traced.tick, 300u);
    EXPECT_EQ(runtime.tick(), 300u);
}

// Three outcomes are told apart: an empty optional while the exchange is under way, the response
// once it has arrived, and an error for an unknown id.
TEST(Http, TakeResponseWhileUnderWay)
{
    auto runtime = build(echo_world());
    auto id = runtime.submit_http("ws", "agent", HttpRequest::get("http://site.test/"));
    ASSERT_EQ(id, "http:0");
    EXPECT_EQ(runtime.take_response("http:0"), std::optional<protocol::HttpResponse>()); // at the service
    // At tick 150 the service has answered, at 100, but the answer is not due until 200. The
    // further 50 brings the clock exactly there.
    ASSERT_TRUE(runtime.advance(150));
    EXPECT_EQ(runtime.take_response("http:0"), std::optional<protocol::HttpResponse>()); // on its way back
    ASSERT_TRUE(runtime.advance(50));
    auto taken = runtime.take_response("http:0");
    ASSERT_TRUE(taken && *taken);
    EXPECT_EQ((*taken)->status, 200);
    EXPECT_EQ(runtime.take_response("http:7").error(), protocol::SimError::make("not_found", "request http:7"));
}

TEST(Http, ListenerGoneBeforeArrival)
{
    // "web" is a computer here, not a bare node, so the service has a process that can end and
    // take its listener with it.
    auto runtime = build(World().computer("ws").computer("web").link("ws", "web", 10).service("site", "echo", "web").definition);
    auto id = runtime.submit_http("ws", "agent", HttpRequest::get("http://site.test/"));
    ASSERT_EQ(id, "http:0");
    // The service's process ends while the request travels: its listener closes.
    auto pid = runtime.state().network->config.listeners.front().process;
    ASSERT_TRUE(pid);
    runtime.close_process_network("web", *pid);
    // Exactly the delay of the link, so the request arrives now and finds the port closed.
    ASSERT_TRUE(runtime.advance(10));
    auto taken = runtime.take_response("http:0");
    ASSERT_FALSE(taken);
    // Submission succeeded, so the refusal shows up only when the response is taken. It is ready
    // at the tick of arrival, with no time added for the way back.
    EXPECT_EQ(taken.error(), protocol::SimError::make("connection_refused", "connection refused: 10.0.0.2:80"));
    // The request never reached the service, so its count is still zero.
    EXPECT_EQ(service_state(runtime, "site"), *json::parse(R"({"served":0})"));
}

// Effects of a service, in list order: the event, then the timer's callback queued,
// then the request sent from the service's node with its events; at the tick the
// callbacks run after everything of phases 1 and 2.
TEST(Effects, RunInListOrder)
{
    auto definition = World()
                          .computer("ws")
                          .node("cloud")
                          .link("ws", "cloud", 10)
                          .service("fx", "effects", "cloud")
                          .service("site", "echo", "cloud", 81)
                          .definition;
    // The effects handed to the registry are what the "effects" service returns when it is called.
    // One of each sort is used, with a target that answers and one whose name does not resolve.
    auto runtime = build(definition,
        testing::test_registry({ emit("hello", json::Value(1)), timer(0, "t0", json::Value("data")), http_effect("http://site.test:81/x", "h1"),
            http_effect("http://nowhere.test/", "h2") }));
    auto response = runtime.http("ws", "agent", HttpRequest::get("http://fx.test/"));
    ASSERT_TRUE(response);

    EXPECT_EQ(event_kinds(runtime),
        (std::vector<std::string> {
            "network.dns", "network.http_request", "http.submitted", // the agent's request
            "service.emitted", //
            "network.dns", "network.http_request", "http.submitted", // h1 from the service's node
            "network.dns_error", "http.rejected", // h2 refused: a callback at once
            "network.http_response", // the agent's answer leaves
            "network.http_response", // h1 answered (no travel: same node)
            "http.completed", // h1 delivered, then the callbacks of tick 10
            "http.completed", // the agent's answer at tick 20
        }));
    // Index 3 follows the three events of the agent's own request, so effects run when the service
    // is called and not earlier.
    const auto& emitted = runtime.state().events[3];
    EXPECT_EQ(emitted.machine, "cloud");
    EXPECT_EQ(emitted.data, *json::parse(R"({"data":1,"name":"hello","service":"fx"})"));
    // Index 8 is the rejection of h2. Requests made by a service are sent from its node, which
    // need not be a computer.
    EXPECT_EQ(runtime.state().events[8].machine, "cloud");

    // Callbacks in order: the timer and the refused request (scheduled at once), then
    // the answer of h1 (delivered first at the same tick, called back after).
    const auto& callbacks = service_state(runtime, "fx").find("callbacks")->as_array();
    // Four effects give three callbacks, because an emitted event has no answer to report.
    ASSERT_EQ(callbacks.size(), 3u);
    EXPECT_EQ(*callbacks[0].find("token"), json::Value("t0"));
    EXPECT_EQ(*callbacks[0].find("result"), *json::parse(R"({"kind":"timer","data":"data"})"));
    EXPECT_EQ(*callbacks[1].find("token"), json::Value("h2"));
    // A refused request reaches the service as an ordinary callback with an error in it, so the
    // service can react. The effects listed with it still run.
    EXPECT_EQ(*callbacks[1].find("result"),
        *json::parse(R"({"kind":"http","result":{"Err":{"code":"dns","message":"DNS resolution failed: nowhere.test"}}})"));
    EXPECT_EQ(*callbacks[2].find("token"), json::Value("h1"));
    EXPECT_EQ(callbacks[2].find("result")->find("result")->find("Ok")->find("status")->as_unsigned(), 200u);
    for (const auto& callback : callbacks) {
        // All callbacks fall on tick 10. The agent's request arrives then, the timer has no delay,
        // h2 is refused at once, and h1 stays on the same node and needs no travel.
        EXPECT_EQ(*callback.find("tick"), json::Value(std::uint64_t { 10 }));
        EXPECT_EQ(*callback.find("source"), json::Value("cloud"));
        // The actor of the first request is carried through to the callbacks it led to.
        EXPECT_EQ(*callback.find("actor"), json::Value("agent"));
    }
    // The agent's exchange takes 10 out and 10 back; the work done by the effects adds nothing to
    // it.
    EXPECT_EQ(runtime.tick(), 20u);
}

TEST(Effects, EqualTimersCallBackInListOrder)
{
    // Due time decides first, so c at 4 runs before the two at 5. Those keep the order of the
    // list, b before a, which shows that tokens are not sorted.
    auto runtime = build(World().computer("ws").service("fx", "effects", "ws").definition,
        testing::test_registry({ timer(5, "b"), timer(5, "a"), timer(4, "c") }));
    ASSERT_TRUE(runtime.http("ws", "agent", HttpRequest::get("http://fx.test/")));
    // Answering the request does not wait for the timers, so the clock has to be moved past tick 5
    // to run them.
    ASSERT_TRUE(runtime.advance(10));
    std::vector<std::string> tokens;
    for (const auto& callback : service_state(runtime, "fx").find("callbacks")->as_array())
        tokens.push_back(callback.find("token")->as_string());
    EXPECT_EQ(tokens, (std::vector<std::string> { "c", "b", "a" }));
}

TEST(Effects, FailedCallbackIsLogged)
{
    auto runtime = build(World().computer("ws").service("fx", "effects", "ws").definition,
        testing::test_registry({ timer(3, "fail", json::Value(2)) }));
    ASSERT_TRUE(runtime.http("ws", "agent", HttpRequest::get("http://fx.test/")));
    // Taken after the request and before the timer fires, so a later difference could only come
    // from the callback.
    auto before = service_state(runtime, "fx");
    // The advance itself succeeds. A failing callback is reported in the log and does not stop the
    // clock.
    ASSERT_TRUE(runtime.advance(3));
    // The state is as it was before the callback, so a failed call leaves nothing half done.
    EXPECT_EQ(service_state(runtime, "fx"), before);
    const auto& failed = runtime.state().events.back();
    EXPECT_EQ(failed.kind, "service.callback_failed");
    EXPECT_EQ(failed.machine, "ws");
    EXPECT_EQ(failed.actor, "agent");
    // The service is on the machine that asks, so the request arrives at tick 0 and a timer of 3
    // fires at 3.
    EXPECT_EQ(failed.tick, 3u);
    EXPECT_EQ(failed.data, *json::parse(R"({"error":{"code":"invalid","message":"refused callback"},"service":"fx","token":"fail"})"));
}

TEST(Effects, SourceMustBeAServiceOfTheDefinition)
{
    auto runtime = build(echo_world());
    // The list is empty, yet the call fails: the source is checked before there is any effect to
    // run.
    auto dispatched = runtime.dispatch_effects("gone", "agent", {});
    ASSERT_FALSE(dispatched);
    EXPECT_EQ(dispatched.error(), protocol::SimError::make("not_found", "effect source service"));
    // With an effect in the list the result is the same, and the empty log below shows that the
    // effect did not run.
    EXPECT_FALSE(runtime.dispatch_effects("gone", "agent", { emit("x") }));
    EXPECT_TRUE(runtime.state().events.empty());
    // Effects can also be run directly for a known service, without a request that leads to them.
    EXPECT_TRUE(runtime.dispatch_effects("site", "agent", { emit("x") }));
    EXPECT_EQ(event_kinds(runtime), (std::vector<std::string> { "service.emitted" }));
}

} // namespace
} // namespace hv::kernel
