/*
 * Converts network records between JSON text and C++ values and pins the text exactly in both
 * directions. A text holding a whole network must come back byte for byte, loose inputs must come
 * out in one fixed spelling, and malformed inputs must fail with an exact message and position.
 * Everything passes through from_text and to_text with the record type as template argument, so a
 * change to field order, defaults or reader wording shows up here as a string mismatch. The cases
 * share no state, so they can be reordered or extended freely.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/codec.hpp"
#include "hv/network/network.hpp"
#include "json_forms.hpp"

namespace {

using namespace hv::network;

// One record of every kind, every optional both present and absent somewhere, sets
// and maps in their written order, a text needing escapes.
constexpr const char* full_network =
    R"({"config":{"nodes":[{"id":"a","addresses":["10.0.0.1"],"zone":"local","resolver":"r"},)"
    R"({"id":"r","addresses":["fd00::1","10.0.0.2"],"zone":"internet","resolver":null}],)"
    R"("links":[{"a":"a","b":"r","bidirectional":false,"latency_us":5,"loss_per_million":7,"enabled":false}],)"
    R"("routes":[{"source":"a","destination":"10.0.0.0/8","via":"r"}],)"
    R"("dns":[{"name":"files","addresses":[],"cname":"web","ttl_us":9,"resolver":"r"},)"
    R"({"name":"web","addresses":["10.0.0.2"],"cname":null,"ttl_us":60000000,"resolver":null}],)"
    R"("implicit_lan":true,)"
    R"("gateway":{"enabled":true,"sources":["a","b"],"hosts":["x"],"ports":[80,8080],"schemes":["http","https"],)"
    R"("allowed_cidrs":["10.0.0.0/8","10.0.0.0/8"],"denied_cidrs":[],"max_response_bytes":5,"timeout_us":6},)"
    R"("listeners":[{"node":"a","address":"0.0.0.0","port":80,"protocol":"udp","process":3,"service":"web"},)"
    R"({"node":"r","address":"fd00::1","port":443,"protocol":"tcp","process":null,"service":null}],)"
    R"("allow_local":false,"allow_internet":true,"denied_pairs":[["a","r"],["r","a"]]},)"
    R"("cache":{"a\u0000files":{"addresses":["10.0.0.2"],"expires":18446744073709551615}},)"
    R"("connections":{"2":{"id":2,"source":"a","destination":"r","source_process":null,"destination_process":4,)"
    R"("port":80,"closed":true,"ready_at":1,"incoming":[1,0],"outgoing":[],"capacity":65536},)"
    R"("10":{"id":10,"source":"r","destination":"a","source_process":1,"destination_process":null,)"
    R"("port":53,"closed":false,"ready_at":0,"incoming":[],"outgoing":[255],"capacity":0}},)"
    R"("datagrams":[{"source":"a","destination":"r","port":53,"body":[1,2],"ready_at":4}],)"
    R"("traces":[{"sequence":1,"tick":2,"source":"a","destination":"r","kind":"drop","detail":"line\nquote\"\u001fé"}],)"
    R"("next_id":2,"rng":99,"current_time":7,"dns_ready_at":8,)"
    R"("pending_streams":[{"id":2,"from_server":true,"bytes":[255],"ready_at":3},{"id":10,"from_server":false,"bytes":[],"ready_at":2}]})";

// The input is already in the writer's own form, so one string serves as both input and expected
// output. If a field is added to a record or moved, full_network has to change in the same way.
// Its connection keys "2" and "10" also fix numeric key order: sorted as text, "10" would come
// first.
TEST(NetworkJson, WriteReadWriteIsByteIdentical)
{
    auto network = hv::json::from_text<Network>(full_network);
    // ASSERT stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(network) << network.error().display();
    std::string written = hv::json::to_text(*network);
    // Comparing text catches what comparing values would miss, such as member order, escaping and
    // absent optionals written as null. The cache expiry 18446744073709551615 is the largest
    // 64-bit unsigned value, so a number passed through a double on the way would come back
    // changed.
    EXPECT_EQ(written, full_network);
    auto again = hv::json::from_text<Network>(written);
    ASSERT_TRUE(again);
    // The second read compares values, which proves that the written text carries the whole state
    // and not just that the writer is consistent with itself.
    EXPECT_EQ(*again, *network);
    EXPECT_EQ(network->cache.begin()->first, std::string("a\0files", 7));
}

// Shows what the reader accepts beyond the writer's own form: missing members, positional arrays,
// unsorted sets and unknown members. Writing the value back makes every default visible, so
// changing a default in NetworkConfig or GatewayPolicy changes all the expected texts at once.
TEST(NetworkJson, ReadsLooseFormsIntoTheirCanonicalForm)
{
    struct Case {
        const char* name;
        const char* text;
        // The complete output of the writer, with the members in its order whatever order the
        // input used.
        const char* written;
    };
    // An array fills members by position and may stop early: in [[{"id":"n","addresses":[]}]] the
    // outer array is the config and its first element is the node list, so the rest takes
    // defaults. Sets are sorted and merged, turning ports [8080,80,80] into [80,8080], while
    // allowed_cidrs is a list and keeps b, a, a as given. A link given as ["a","b"] becomes
    // bidirectional and enabled, with no latency or loss.
    static constexpr Case cases[] = {
        { "empty config", R"({})",
            R"({"nodes":[],"links":[],"routes":[],"dns":[],"implicit_lan":false,"gateway":{"enabled":false,"sources":[],"hosts":[],"ports":[],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],"max_response_bytes":1048576,"timeout_us":30000000},"listeners":[],"allow_local":true,"allow_internet":true,"denied_pairs":[]})" },
        { "config positional prefix", R"([[{"id":"n","addresses":[]}]])",
            R"({"nodes":[{"id":"n","addresses":[],"zone":"local","resolver":null}],"links":[],"routes":[],"dns":[],"implicit_lan":false,"gateway":{"enabled":false,"sources":[],"hosts":[],"ports":[],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],"max_response_bytes":1048576,"timeout_us":30000000},"listeners":[],"allow_local":true,"allow_internet":true,"denied_pairs":[]})" },
        { "sets sorted and merged, zone as object, unknown member skipped",
            R"({"nodes":[{"zone":{"host":null},"id":"h","addresses":["::1"],"note":1}],"gateway":{"ports":[8080,80,80],"schemes":["https","http"],"allowed_cidrs":["b","a","a"]},"denied_pairs":[["b","a"],["a","b"],["a","b"]]})",
            R"({"nodes":[{"id":"h","addresses":["::1"],"zone":"host","resolver":null}],"links":[],"routes":[],"dns":[],"implicit_lan":false,"gateway":{"enabled":false,"sources":[],"hosts":[],"ports":[80,8080],"schemes":["http","https"],"allowed_cidrs":["b","a","a"],"denied_cidrs":[],"max_response_bytes":1048576,"timeout_us":30000000},"listeners":[],"allow_local":true,"allow_internet":true,"denied_pairs":[["a","b"],["b","a"]]})" },
        { "link defaults", R"({"links":[["a","b"]]})",
            R"({"nodes":[],"links":[{"a":"a","b":"b","bidirectional":true,"latency_us":0,"loss_per_million":0,"enabled":true}],"routes":[],"dns":[],"implicit_lan":false,"gateway":{"enabled":false,"sources":[],"hosts":[],"ports":[],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],"max_response_bytes":1048576,"timeout_us":30000000},"listeners":[],"allow_local":true,"allow_internet":true,"denied_pairs":[]})" },
    };
    for (auto& c : cases) {
        // Puts the case name into any failure message below, since the line number alone would not
        // tell which row failed.
        SCOPED_TRACE(c.name);
        auto config = hv::json::from_text<NetworkConfig>(c.text);
        // A failed read leaves the whole test at this point, so the rows after it are not tried.
        ASSERT_TRUE(config) << config.error().display();
        EXPECT_EQ(hv::json::to_text(*config), c.written);
    }

    // A policy read on its own also accepts a short array: the one element goes to the first
    // member, enabled, and the size limit keeps its default of 1048576 bytes.
    auto policy = hv::json::from_text<GatewayPolicy>("[true]");
    ASSERT_TRUE(policy);
    EXPECT_TRUE(policy->enabled);
    EXPECT_EQ(policy->max_response_bytes.value, 1048576u);

    // Object keys are text in JSON, so the numeric connection ids arrive in quotes. The entry
    // under 7 is a positional array with all 11 elements, and the entry under 3 is an object that
    // leaves out both process members.
    auto connections = hv::json::from_text<ConnectionMap>(
        R"({"7":[8,"a","b",null,null,1,false,0,[],[],0],"3":{"id":3,"source":"a","destination":"b","port":1,"closed":false,"ready_at":0,"incoming":[],"outgoing":[],"capacity":0}})");
    ASSERT_TRUE(connections) << connections.error().display();
    ASSERT_EQ(connections->size(), 2u);
    // The key and the id inside the record are read independently: the entry filed under 7 holds
    // id 8, and the reader neither rejects nor corrects the difference. Code that looks up by key
    // can't assume that the id matches.
    EXPECT_EQ(connections->at(7).id, 8u);
    // Leaving out an optional member gives the same empty value as writing null.
    EXPECT_FALSE(connections->at(3).source_process);
}

// Returns the error text of a failed read, or the word "read" on success. An input that is
// unexpectedly accepted therefore fails the comparison with a clear value, and error() is not
// called on a successful result. Each instantiation has the same function type, which lets one
// table mix record types.
template <typename T>
std::string read_error(const char* text)
{
    auto read = hv::json::from_text<T>(text);
    return read ? std::string("read") : read.error().display();
}

// Pins the wording together with the position, so both are part of the reader's contract. Several
// rows sit just past a limit: port 65536 is one more than 16 bits hold, and byte 256 one more than
// 8 bits hold.
TEST(NetworkJson, ReaderErrorsNameTheFaultAndItsPosition)
{
    struct Case {
        const char* name;
        // Points to read_error for the record type the row is about.
        std::string (*read)(const char*);
        const char* text;
        const char* error;
    };
    // Columns count from 1. A wrong scalar is reported at its last character: in {"config":"x"}
    // the string ends at column 13. A wrong array or object is reported just before it opens, a
    // repeated member at the closing quote of its second name, and a missing member at the closing
    // brace, column 14 in {"sequence":1}. When several are missing, the first in member order is
    // named, so {"source":"a"} reports id. Too few array elements give an invalid length, while
    // one too many gives trailing characters.
    static const Case cases[] = {
        { "network as number", read_error<Network>, "5", "invalid type: integer `5`, expected struct Network at line 1 column 1" },
        { "config as string", read_error<Network>, R"({"config":"x"})", "invalid type: string \"x\", expected struct NetworkConfig at line 1 column 13" },
        { "network without rng", read_error<Network>,
            R"({"config":{},"cache":{},"connections":{},"datagrams":[],"traces":[],"next_id":1,"current_time":0,"dns_ready_at":0,"pending_streams":[],"version":3})",
            "missing field `rng` at line 1 column 147" },
        { "cache twice", read_error<Network>, R"({"cache":{},"cache":{}})", "duplicate field `cache` at line 1 column 19" },
        { "network of nine", read_error<Network>, R"([{},{},{},[],[],1,2,3,4])", "invalid length 9, expected struct Network with 10 elements at line 1 column 24" },
        { "network of eleven", read_error<Network>, R"([{},{},{},[],[],1,2,3,4,[],5])", "trailing characters at line 1 column 28" },
        { "datagrams as object", read_error<Network>, R"({"datagrams":{}})", "invalid type: map, expected a sequence at line 1 column 13" },
        { "cache as array", read_error<Network>, R"({"cache":[]})", "invalid type: sequence, expected a map at line 1 column 9" },
        { "zone capitalised", read_error<Node>, R"({"id":"a","addresses":[],"zone":"Local"})", "unknown variant `Local`, expected one of `local`, `internet`, `host` at line 1 column 39" },
        { "zone as number", read_error<Node>, R"({"id":"a","addresses":[],"zone":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 33" },
        { "node of one", read_error<Node>, R"(["a"])", "invalid length 1, expected struct Node with 4 elements at line 1 column 5" },
        { "transport unknown", read_error<Listener>, R"({"node":"a","address":"::","port":1,"protocol":"sctp"})", "unknown variant `sctp`, expected `tcp` or `udp` at line 1 column 53" },
        { "listener without port", read_error<Listener>, R"({"node":"a","address":"::"})", "missing field `port` at line 1 column 27" },
        { "port too large", read_error<Listener>, R"({"node":"a","address":"::","port":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 39" },
        { "latency null", read_error<Link>, R"({"a":"a","b":"b","latency_us":null})", "invalid type: null, expected u64 at line 1 column 34" },
        { "route short", read_error<Route>, R"({"source":"a","via":"b"})", "missing field `destination` at line 1 column 24" },
        { "trace short", read_error<NetworkTrace>, R"({"sequence":1})", "missing field `tick` at line 1 column 14" },
        { "connection without closed", read_error<Connection>,
            R"({"id":1,"source":"a","destination":"b","port":1,"ready_at":0,"incoming":[],"outgoing":[],"capacity":0})",
            "missing field `closed` at line 1 column 102" },
        { "connection without id and port", read_error<Connection>, R"({"source":"a"})", "missing field `id` at line 1 column 14" },
        { "connection of three", read_error<Connection>, R"([1,"a","b"])", "invalid length 3, expected struct Connection with 11 elements at line 1 column 11" },
        { "connection of ten", read_error<Connection>, R"([1,"a","b",null,null,1,false,0,[],[]])", "invalid length 10, expected struct Connection with 11 elements at line 1 column 37" },
        { "connection of twelve", read_error<Connection>, R"([1,"a","b",null,null,1,false,0,[],[],0,0])", "trailing characters at line 1 column 40" },
        { "capacity negative", read_error<Connection>, R"([1,"a","b",null,null,1,false,0,[],[],-1])", "invalid value: integer `-1`, expected usize at line 1 column 39" },
        { "connection key not a number", read_error<ConnectionMap>, R"({"x1":[]})", "invalid value: expected key to be a number in quotes at line 1 column 5" },
        { "connection key with a tail", read_error<ConnectionMap>, R"({"1x":[]})", "EOF while parsing a string at line 1 column 5" },
        { "connection key negative", read_error<ConnectionMap>, R"({"-1":[]})", "invalid value: integer `-1`, expected u64 at line 1 column 5" },
        { "byte above 255", read_error<PendingStream>, R"({"id":1,"from_server":true,"bytes":[256],"ready_at":0})", "invalid value: integer `256`, expected u8 at line 1 column 39" },
        { "bytes as string", read_error<PendingStream>, R"({"id":1,"from_server":true,"bytes":"ab","ready_at":0})", "invalid type: string \"ab\", expected a sequence at line 1 column 39" },
        { "datagram of four", read_error<Datagram>, R"(["a","b",1,[]])", "invalid length 4, expected struct Datagram with 5 elements at line 1 column 14" },
        { "datagram without body", read_error<Datagram>, R"({"source":"a","destination":"b","port":1,"ready_at":0})", "missing field `body` at line 1 column 54" },
        { "policy enabled twice", read_error<GatewayPolicy>, R"({"enabled":true,"enabled":false})", "duplicate field `enabled` at line 1 column 25" },
        { "policy size as fraction", read_error<GatewayPolicy>, R"({"max_response_bytes":1.5})", "invalid type: floating point `1.5`, expected usize at line 1 column 25" },
        { "resolved request without ready_at", read_error<ResolvedRequest>,
            R"({"source":"a","destination":"b","address":"x","port":1,"service_id":"s"})", "missing field `ready_at` at line 1 column 72" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The left side is a std::string, so this compares characters and not the two pointers.
        EXPECT_EQ(c.read(c.text), c.error);
    }
}

} // namespace
