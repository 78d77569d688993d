/*
 * Pins the JSON forms and default values of a network description: its nodes, links, DNS records,
 * routes and gateway policy. Each record type has tables run through round_trip, which yields the
 * rewritten text or the error, and the whole definition is tested both empty and with nested
 * records. Tests of equality and of the sorted value form take their objects from read. The
 * expected gateway defaults are shared between the definition and policy tests, so both follow one
 * text.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/testing.hpp"
#include "hv/protocol/network_definition.hpp"

namespace {

using namespace hv::protocol;

using hv::json::testing::round_trip;

// Records a failure instead of aborting, since an ASSERT macro cannot leave a function that
// returns a value. The default T handed back then keeps the caller from dereferencing a failed
// result, at the price of follow-up failures in the same test.
template <typename T>
T read(const std::string& text)
{
    auto result = hv::json::from_text<T>(text);
    EXPECT_TRUE(result) << text;
    return result ? *result : T {};
}

struct Case {
    const char* name;
    const char* text;
    const char* result; // the text written back, or the error displayed
};

// The text of a gateway policy with nothing set, in declaration order; the adjacent literals join
// into one string. A changed default has to be changed here and also in the GatewayPolicy rows and
// the value form below, which spell out their texts in full.
constexpr const char* default_gateway = R"({"sources":[],"ports":[],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],)"
                                        R"("max_response_bytes":1048576,"timeout_us":30000000,"allow_local":true,"allow_internet":true,)"
                                        R"("allow_host":false,"host_allowlist":[],"denied_pairs":[]})";

TEST(NetworkDefinition, ReadsAndWrites)
{
    const std::string defaults = std::string(R"({"implicit_lan":false,"nodes":[],"links":[],"dns":[],"routes":[],"gateway":)") + default_gateway + "}";
    const std::string lan = std::string(R"({"implicit_lan":true,"nodes":[],"links":[],"dns":[],"routes":[],"gateway":)") + default_gateway + "}";
    // Not constexpr, because result points into the strings defaults and lan. Both are const and
    // outlive the loop, which keeps the c_str pointers valid. Every field has a default, so even
    // an empty array reads, and [true] sets just the first field, implicit_lan. The seventh value
    // is refused at its own column, 23. The map given for dns is reported at column 7, the colon
    // before it.
    const Case cases[] = {
        { "empty object", "{}", defaults.c_str() },
        { "empty array", "[]", defaults.c_str() },
        { "one-value array", "[true]", lan.c_str() },
        { "unknown key", R"({"extra":{"a":1}})", defaults.c_str() },
        { "seven values", R"([false,[],[],[],[],{},1])", "trailing characters at line 1 column 23" },
        { "null list", R"({"nodes":null})", "invalid type: null, expected a sequence at line 1 column 13" },
        { "dns as object", R"({"dns":{}})", "invalid type: map, expected a sequence at line 1 column 7" },
        { "text for the record", R"("lan")", "invalid type: string \"lan\", expected struct NetworkDefinition at line 1 column 5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<NetworkDefinition>(c.text), c.result);
    }
}

TEST(NetworkNode, ReadsAndWrites)
{
    // A zone can be given as a plain tag or as an object with the tag as its one key and null as
    // the value; both are written back as the plain tag. The object form with 1 instead of null
    // fails, because a zone carries no data. Tags are case sensitive. The address is taken as
    // text, so "a" reads without complaint.
    static constexpr Case cases[] = {
        { "zone defaults to local", R"({"id":"gw","address":"10.0.0.1","x":1})", R"({"id":"gw","address":"10.0.0.1","zone":"local"})" },
        { "two-value array", R"(["gw","10.0.0.1"])", R"({"id":"gw","address":"10.0.0.1","zone":"local"})" },
        { "zone as one-key object", R"({"id":"h","address":"a","zone":{"host":null}})", R"({"id":"h","address":"a","zone":"host"})" },
        { "internet", R"(["w","a","internet"])", R"({"id":"w","address":"a","zone":"internet"})" },
        { "tag case matters", R"({"id":"a","address":"b","zone":"Local"})",
            "unknown variant `Local`, expected one of `local`, `internet`, `host` at line 1 column 38" },
        { "object zone with a value", R"({"id":"a","address":"b","zone":{"host":1}})", "invalid type: integer `1`, expected unit at line 1 column 40" },
        { "missing id", R"({"address":"b"})", "missing field `id` at line 1 column 15" },
        { "one-value array", R"(["gw"])", "invalid length 1, expected struct NetworkNode with 3 elements at line 1 column 6" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<NetworkNode>(c.text), c.result);
    }
}

TEST(NetworkLink, ReadsAndWrites)
{
    // Only the two ends are required; a link is bidirectional with no latency and no loss unless
    // told otherwise. Reading limits loss_per_million by its u32 width alone: 1000001 reads and is
    // written back unchanged, while 4294967296 no longer fits. latency_us is a u64, so it is
    // bounded below by 0.
    static constexpr Case cases[] = {
        { "ends only", R"({"from":"a","to":"b"})", R"({"from":"a","to":"b","bidirectional":true,"latency_us":0,"loss_per_million":0})" },
        { "array form", R"(["a","b",false,1500])", R"({"from":"a","to":"b","bidirectional":false,"latency_us":1500,"loss_per_million":0})" },
        { "loss above a million reads", R"({"from":"a","to":"b","loss_per_million":1000001})",
            R"({"from":"a","to":"b","bidirectional":true,"latency_us":0,"loss_per_million":1000001})" },
        { "missing to", R"({"from":"a"})", "missing field `to` at line 1 column 12" },
        { "latency twice", R"({"from":"a","to":"b","latency_us":1,"latency_us":2})", "duplicate field `latency_us` at line 1 column 48" },
        { "negative latency", R"({"from":"a","to":"b","latency_us":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 36" },
        { "loss wider than 32 bits", R"({"from":"a","to":"b","loss_per_million":4294967296})",
            "invalid value: integer `4294967296`, expected u32 at line 1 column 50" },
        { "one-value array", R"(["a"])", "invalid length 1, expected struct NetworkLink with 5 elements at line 1 column 5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<NetworkLink>(c.text), c.result);
    }
}

TEST(DnsRecordAndRoute, ReadAndWrite)
{
    // The address can be a name such as web, as reading does not check its shape. ttl_us defaults
    // to 0, and an absent resolver is written as null rather than left out. A fraction is the
    // wrong type for ttl_us, whereas -1 is an integer with a value out of range.
    static constexpr Case dns[] = {
        { "name and address", R"({"name":"shop","address":"10.0.0.1"})", R"({"name":"shop","address":"10.0.0.1","ttl_us":0,"resolver":null})" },
        { "two-value array", R"(["shop","web"])", R"({"name":"shop","address":"web","ttl_us":0,"resolver":null})" },
        { "everything", R"(["shop","web",5,"ns"])", R"({"name":"shop","address":"web","ttl_us":5,"resolver":"ns"})" },
        { "missing address", R"({"name":"shop"})", "missing field `address` at line 1 column 15" },
        { "ttl twice", R"({"name":"a","address":"b","ttl_us":1,"ttl_us":1})", "duplicate field `ttl_us` at line 1 column 45" },
        { "negative ttl", R"({"name":"a","address":"b","ttl_us":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 37" },
        { "fractional ttl", R"({"name":"a","address":"b","ttl_us":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 38" },
        { "one-value array", R"(["a"])", "invalid length 1, expected struct DnsRecord with 4 elements at line 1 column 5" },
        { "five-value array", R"(["a","b",0,null,1])", "trailing characters at line 1 column 17" },
        { "null name", R"({"name":null,"address":"b"})", "invalid type: null, expected a string at line 1 column 12" },
    };
    for (const auto& c : dns) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<DnsRecord>(c.text), c.result);
    }
    // via behaves like resolver: optional when reading, written as null when absent. The two ends
    // accept no null.
    static constexpr Case routes[] = {
        { "no via", R"({"from":"a","to":"b","x":[]})", R"({"from":"a","to":"b","via":null})" },
        { "three texts", R"(["a","b","c"])", R"({"from":"a","to":"b","via":"c"})" },
        { "one text", R"(["a"])", "invalid length 1, expected struct Route with 3 elements at line 1 column 5" },
        { "null from", R"({"from":null,"to":"b"})", "invalid type: null, expected a string at line 1 column 12" },
    };
    for (const auto& c : routes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Route>(c.text), c.result);
    }

    // Null and absent give equal records, so nothing remembers which spelling was read.
    EXPECT_EQ(read<DnsRecord>(R"({"name":"a","address":"b","resolver":null})"), read<DnsRecord>(R"({"name":"a","address":"b"})"));
    EXPECT_FALSE(read<DnsRecord>(R"({"name":"a","address":"b","resolver":"n"})") == read<DnsRecord>(R"({"name":"a","address":"b"})"));
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(read<DnsRecord>(R"(["a","b"])"))), R"({"address":"b","name":"a","resolver":null,"ttl_us":0})");
}

TEST(GatewayPolicy, ReadsAndWrites)
{
    // No field is required, so an empty object and an empty array both give the defaults, and
    // naming one field leaves the others as they were. A denied pair is an array of exactly two
    // texts: one is too short, a third is refused where it starts, column 27, and an object is not
    // accepted. Ports keep their given order, here 65535 before 0, and must fit a u16. The policy
    // has twelve fields, so a thirteenth value is trailing.
    const Case cases[] = {
        { "empty object", "{}", default_gateway },
        { "empty array", "[]", default_gateway },
        { "unknown key", R"({"other":true})", default_gateway },
        { "one-value array", R"([["a"]])",
            R"({"sources":["a"],"ports":[],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],"max_response_bytes":1048576,"timeout_us":30000000,"allow_local":true,"allow_internet":true,"allow_host":false,"host_allowlist":[],"denied_pairs":[]})" },
        { "only allow_internet", R"({"allow_internet":false,"ports":[65535,0],"denied_pairs":[["a","b"]]})",
            R"({"sources":[],"ports":[65535,0],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],"max_response_bytes":1048576,"timeout_us":30000000,"allow_local":true,"allow_internet":false,"allow_host":false,"host_allowlist":[],"denied_pairs":[["a","b"]]})" },
        { "thirteen values", R"([[],[],[],[],[],0,0,true,true,false,[],[],1])", "trailing characters at line 1 column 43" },
        { "port too large", R"({"ports":[65536]})", "invalid value: integer `65536`, expected u16 at line 1 column 15" },
        { "port negative", R"({"ports":[-1]})", "invalid value: integer `-1`, expected u16 at line 1 column 12" },
        { "fractional timeout", R"({"timeout_us":2.5})", "invalid type: floating point `2.5`, expected u64 at line 1 column 17" },
        { "pair of one", R"({"denied_pairs":[["a"]]})", "invalid length 1, expected a tuple of size 2 at line 1 column 22" },
        { "pair of three", R"({"denied_pairs":[["a","b","c"]]})", "trailing characters at line 1 column 27" },
        { "pair as object", R"({"denied_pairs":[{"a":"b"}]})", "invalid type: map, expected a tuple of size 2 at line 1 column 17" },
        { "null boolean", R"({"allow_host":null})", "invalid type: null, expected a boolean at line 1 column 18" },
        { "null list", R"({"sources":null})", "invalid type: null, expected a sequence at line 1 column 15" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<GatewayPolicy>(c.text), c.result);
    }
    // Lists compare by position, so the same ports in another order make a different policy.
    EXPECT_FALSE(read<GatewayPolicy>(R"({"ports":[1,2]})") == read<GatewayPolicy>(R"({"ports":[2,1]})"));
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(GatewayPolicy {})),
        R"({"allow_host":false,"allow_internet":true,"allow_local":true,"allowed_cidrs":[],"denied_cidrs":[],"denied_pairs":[],)"
        R"("host_allowlist":[],"max_response_bytes":1048576,"ports":[],"schemes":[],"sources":[],"timeout_us":30000000})");
}

TEST(NetworkDefinition, ValueFormAndEquality)
{
    auto node = read<NetworkNode>(R"({"id":"gw","address":"10.0.0.1"})");
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(node)), R"({"address":"10.0.0.1","id":"gw","zone":"local"})");
    // Converting a vector gives an array in the same order; only the keys within each link are
    // sorted.
    std::vector<NetworkLink> links { read<NetworkLink>(R"(["a","b"])") };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(links)), R"([{"bidirectional":true,"from":"a","latency_us":0,"loss_per_million":0,"to":"b"}])");

    // Nested records may use the array form inside an object, so each node here is an id and an
    // address with the zone left to its default.
    auto ab = read<NetworkDefinition>(R"({"nodes":[["a","10.0.0.1"],["b","10.0.0.2"]]})");
    auto ba = read<NetworkDefinition>(R"({"nodes":[["b","10.0.0.2"],["a","10.0.0.1"]]})");
    EXPECT_FALSE(ab == ba);
    // Three spellings come to the same record: an empty gateway object equals an absent one, a
    // node as an object equals a node as an array, and an explicit local zone equals the default.
    // Node order, by contrast, made ab and ba differ above.
    EXPECT_EQ(ab, read<NetworkDefinition>(R"({"gateway":{},"nodes":[{"address":"10.0.0.1","id":"a"},["b","10.0.0.2","local"]]})"));
    EXPECT_FALSE(ab == read<NetworkDefinition>(R"({"nodes":[["a","10.0.0.1"],["b","10.0.0.2"]],"routes":[["a","b"]]})"));
}

} // namespace
