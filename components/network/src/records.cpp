#include "hv/network/records.hpp"

#include "hv/json/record.hpp"
#include "hv/network/network.hpp"
#include "json_forms.hpp"

namespace hv::network {

// ---- enumerations: read from a name or a one-member object, anything else is the
// wrong type for a variant identifier ----

namespace {

template <typename E>
void read_variant_name(json::TextReader& r, E& v, const json::EnumTable<E>& table)
{
    int c = r.peek();
    if (c != '"' && c != '{')
        r.fail_invalid_type("variant identifier");
    json::read_enum(r, v, table);
}

template <typename E>
void read_variant_name(const json::Value& j, E& v, const json::EnumTable<E>& table)
{
    if (!j.is_string() && !j.is_object())
        json::fail("invalid type: " + json::describe(j) + ", expected variant identifier");
    json::read_enum(j, v, table);
}

const json::EnumTable<Zone>& zones()
{
    static const json::EnumTable<Zone> table { { Zone::Local, "local" }, { Zone::Internet, "internet" }, { Zone::Host, "host" } };
    return table;
}

const json::EnumTable<Transport>& transports()
{
    static const json::EnumTable<Transport> table { { Transport::Tcp, "tcp" }, { Transport::Udp, "udp" } };
    return table;
}

} // namespace

void json_write(json::Writer& w, const Zone& v) { w.string(zones().tag(v)); }
void json_read(json::TextReader& r, Zone& v) { read_variant_name(r, v, zones()); }
void json_read_value(const json::Value& j, Zone& v) { read_variant_name(j, v, zones()); }
json::Value json_value(const Zone& v) { return json::Value(zones().tag(v)); }

void json_write(json::Writer& w, const Transport& v) { w.string(transports().tag(v)); }
void json_read(json::TextReader& r, Transport& v) { read_variant_name(r, v, transports()); }
void json_read_value(const json::Value& j, Transport& v) { read_variant_name(j, v, transports()); }
json::Value json_value(const Transport& v) { return json::Value(transports().tag(v)); }

// ---- sizes ----

namespace {

// A number read for a size: a fraction is the wrong type, a negative number the wrong value.
std::string size_from(const json::Number& n, ByteSize& v)
{
    if (n.kind == json::Number::Kind::Float)
        return "invalid type: " + json::describe(n) + ", expected usize";
    if (n.kind == json::Number::Kind::Signed)
        return "invalid value: " + json::describe(n) + ", expected usize";
    v.value = n.u;
    return {};
}

} // namespace

void json_write(json::Writer& w, const ByteSize& v) { w.number(v.value); }

void json_read(json::TextReader& r, ByteSize& v)
{
    if (!json::starts_number(r.peek()))
        r.fail_invalid_type("usize");
    auto message = size_from(r.read_number(), v);
    if (!message.empty())
        r.fail_here(std::move(message));
}

void json_read_value(const json::Value& j, ByteSize& v)
{
    auto n = json::number_of(j);
    if (!n)
        json::fail("invalid type: " + json::describe(j) + ", expected usize");
    auto message = size_from(*n, v);
    if (!message.empty())
        json::fail(std::move(message));
}

json::Value json_value(const ByteSize& v) { return json::Value(v.value); }

// ---- records ----

HV_JSON_RECORD(Node, "Node",
    field("id", &Node::id),
    field("addresses", &Node::addresses),
    field("zone", &Node::zone).or_default(),
    field("resolver", &Node::resolver))

HV_JSON_RECORD(Link, "Link",
    field("a", &Link::a),
    field("b", &Link::b),
    field("bidirectional", &Link::bidirectional).or_default(),
    field("latency_us", &Link::latency_us).or_default(),
    field("loss_per_million", &Link::loss_per_million).or_default(),
    field("enabled", &Link::enabled).or_default())

HV_JSON_RECORD(Route, "Route",
    field("source", &Route::source),
    field("destination", &Route::destination),
    field("via", &Route::via))

HV_JSON_RECORD(DnsRecord, "DnsRecord",
    field("name", &DnsRecord::name),
    field("addresses", &DnsRecord::addresses).or_default(),
    field("cname", &DnsRecord::cname),
    field("ttl_us", &DnsRecord::ttl_us).or_default(),
    field("resolver", &DnsRecord::resolver))

HV_JSON_RECORD(Listener, "Listener",
    field("node", &Listener::node),
    field("address", &Listener::address),
    field("port", &Listener::port),
    field("protocol", &Listener::protocol).or_default(),
    field("process", &Listener::process),
    field("service", &Listener::service))

HV_JSON_RECORD(NetworkTrace, "NetworkTrace",
    field("sequence", &NetworkTrace::sequence),
    field("tick", &NetworkTrace::tick),
    field("source", &NetworkTrace::source),
    field("destination", &NetworkTrace::destination),
    field("kind", &NetworkTrace::kind),
    field("detail", &NetworkTrace::detail))

HV_JSON_RECORD(Connection, "Connection",
    field("id", &Connection::id),
    field("source", &Connection::source),
    field("destination", &Connection::destination),
    field("source_process", &Connection::source_process).required_in_array(),
    field("destination_process", &Connection::destination_process).required_in_array(),
    field("port", &Connection::port),
    field("closed", &Connection::closed),
    field("ready_at", &Connection::ready_at),
    field("incoming", &Connection::incoming),
    field("outgoing", &Connection::outgoing),
    field("capacity", &Connection::capacity))

HV_JSON_RECORD(PendingStream, "PendingStream",
    field("id", &PendingStream::id),
    field("from_server", &PendingStream::from_server),
    field("bytes", &PendingStream::bytes),
    field("ready_at", &PendingStream::ready_at))

HV_JSON_RECORD(Datagram, "Datagram",
    field("source", &Datagram::source),
    field("destination", &Datagram::destination),
    field("port", &Datagram::port),
    field("body", &Datagram::body),
    field("ready_at", &Datagram::ready_at))

HV_JSON_RECORD(CacheEntry, "CacheEntry",
    field("addresses", &CacheEntry::addresses),
    field("expires", &CacheEntry::expires))

HV_JSON_RECORD(GatewayPolicy, "GatewayPolicy",
    field("enabled", &GatewayPolicy::enabled).or_default(),
    field("sources", &GatewayPolicy::sources).or_default(),
    field("hosts", &GatewayPolicy::hosts).or_default(),
    field("ports", &GatewayPolicy::ports).or_default(),
    field("schemes", &GatewayPolicy::schemes).or_default(),
    field("allowed_cidrs", &GatewayPolicy::allowed_cidrs).or_default(),
    field("denied_cidrs", &GatewayPolicy::denied_cidrs).or_default(),
    field("max_response_bytes", &GatewayPolicy::max_response_bytes).or_default(),
    field("timeout_us", &GatewayPolicy::timeout_us).or_default())

HV_JSON_RECORD(NetworkConfig, "NetworkConfig",
    field("nodes", &NetworkConfig::nodes).or_default(),
    field("links", &NetworkConfig::links).or_default(),
    field("routes", &NetworkConfig::routes).or_default(),
    field("dns", &NetworkConfig::dns).or_default(),
    field("implicit_lan", &NetworkConfig::implicit_lan).or_default(),
    field("gateway", &NetworkConfig::gateway).or_default(),
    field("listeners", &NetworkConfig::listeners).or_default(),
    field("allow_local", &NetworkConfig::allow_local).or_default(),
    field("allow_internet", &NetworkConfig::allow_internet).or_default(),
    field("denied_pairs", &NetworkConfig::denied_pairs).or_default())

HV_JSON_RECORD(ResolvedRequest, "ResolvedRequest",
    field("source", &ResolvedRequest::source),
    field("destination", &ResolvedRequest::destination),
    field("address", &ResolvedRequest::address),
    field("port", &ResolvedRequest::port),
    field("service_id", &ResolvedRequest::service_id),
    field("ready_at", &ResolvedRequest::ready_at))

HV_JSON_RECORD(Network, "Network",
    field("config", &Network::config),
    field("cache", &Network::cache),
    field("connections", &Network::connections),
    field("datagrams", &Network::datagrams),
    field("traces", &Network::traces),
    field("next_id", &Network::next_id),
    field("rng", &Network::rng),
    field("current_time", &Network::current_time),
    field("dns_ready_at", &Network::dns_ready_at),
    field("pending_streams", &Network::pending_streams))

} // namespace hv::network

// ---- the connection map ----

namespace hv::json {

namespace {

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A connection key: a JSON number written inside the member name's quotes.
std::uint64_t connection_key(TextReader& r, std::string_view key)
{
    if (key.empty() || !(key[0] == '-' || (key[0] >= '0' && key[0] <= '9')))
        r.fail_here("invalid value: expected key to be a number in quotes");
    TextReader inner(key);
    Number number;
    bool rest = false;
    try {
        number = inner.read_number();
        rest = inner.peek() != TextReader::end_of_input || is_blank_byte(key.back());
    } catch (Error& error) {
        r.fail_here(std::move(error.message));
    }
    // Further characters after the number: the key's closing quotation mark is missing.
    if (rest)
        r.fail_here("EOF while parsing a string");
    std::uint64_t id = 0;
    auto message = integer_from(number, id);
    if (!message.empty())
        r.fail_here(std::move(message));
    return id;
}

} // namespace

void Codec<std::map<std::uint64_t, ::hv::network::Connection>>::write(Writer& w, const Map& v)
{
    w.begin_object();
    for (auto& [id, connection] : v) {
        w.key(std::to_string(id));
        Codec<::hv::network::Connection>::write(w, connection);
    }
    w.end_object();
}

void Codec<std::map<std::uint64_t, ::hv::network::Connection>>::read(TextReader& r, Map& v)
{
    if (r.peek() != '{')
        r.fail_invalid_type("a map");
    v.clear();
    r.enter();
    bool first = true;
    std::string_view key;
    std::string scratch;
    while (r.next_key(first, key, scratch)) {
        std::uint64_t id = connection_key(r, key);
        r.colon();
        // A key given twice keeps the later connection.
        ::hv::network::Connection connection;
        Codec<::hv::network::Connection>::read(r, connection);
        v.insert_or_assign(id, std::move(connection));
    }
    r.leave();
}

void Codec<std::map<std::uint64_t, ::hv::network::Connection>>::read(const Value& j, Map& v)
{
    auto* object = j.if_object();
    if (!object)
        fail("invalid type: " + describe(j) + ", expected a map");
    v.clear();
    for (auto& member : *object) {
        std::string message;
        auto id = MapKey<std::uint64_t>::parse(member.key, message);
        if (!message.empty())
            fail("invalid value: expected key to be a number in quotes");
        ::hv::network::Connection connection;
        Codec<::hv::network::Connection>::read(member.value, connection);
        v.insert_or_assign(id, std::move(connection));
    }
}

Value Codec<std::map<std::uint64_t, ::hv::network::Connection>>::to_value(const Map& v)
{
    std::vector<Member> members;
    members.reserve(v.size());
    for (auto& [id, connection] : v)
        members.push_back(Member { std::to_string(id), Codec<::hv::network::Connection>::to_value(connection) });
    return Value(Object::from_members(std::move(members)));
}

} // namespace hv::json
