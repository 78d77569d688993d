/*
 * Gives each kind of network error its name, message and protocol error code, all from one
 * constant table. The display text, the JSON form and the conversion to a SimError look their kind
 * up there through info, so they can't disagree about it.
 */
#include "hv/network/error.hpp"

#include <array>

#include "hv/json/value.hpp"

namespace hv::network {

namespace {

using Code = protocol::ErrorCode;

struct KindInfo {
    std::string_view name;
    std::string_view prefix; // display text before the carried value, or the whole text
    protocol::ErrorCode code;
};

// Indexed by NetworkError::Kind.
constexpr std::array<KindInfo, 9> kinds { {
    { "UnknownNode", "unknown node: ", Code::network },
    { "Dns", "DNS resolution failed: ", Code::dns },
    { "Unreachable", "unreachable: ", Code::unreachable },
    { "Refused", "connection refused: ", Code::connection_refused },
    { "Denied", "network policy denied: ", Code::network_denied },
    { "Invalid", "invalid network configuration: ", Code::network },
    { "Closed", "transport closed or unknown: ", Code::network },
    { "WouldBlock", "transport buffer full", Code::would_block },
    { "PacketLoss", "simulated packet loss", Code::packet_loss },
} };

// The kind's number is the index, unchecked, so the table must keep the order of the enum and have
// a row for each kind.
const KindInfo& info(NetworkError::Kind kind) { return kinds[static_cast<std::size_t>(kind)]; }

} // namespace

std::string NetworkError::display() const
{
    std::string out(info(kind).prefix);
    // Closed carries a transport number instead of a text, as in "transport closed or unknown: 7";
    // the two kinds after it carry nothing, and their prefix is the full message.
    switch (kind) {
    case Kind::Closed: out += std::to_string(transport); break;
    case Kind::WouldBlock:
    case Kind::PacketLoss: break;
    default: out += text; break;
    }
    return out;
}

std::string_view NetworkError::code() const { return protocol::code_text(info(kind).code); }

std::string_view NetworkError::kind_name() const { return info(kind).name; }

json::Value error_value(const NetworkError& error)
{
    std::string name(error.kind_name());
    // Kinds without a carried value become a bare string, "PacketLoss"; the others an object with
    // one member, such as {"Closed": 7}.
    switch (error.kind) {
    case NetworkError::Kind::WouldBlock:
    case NetworkError::Kind::PacketLoss: return json::Value(name);
    case NetworkError::Kind::Closed: return json::Value(json::Object { { name, json::Value(error.transport) } });
    default: return json::Value(json::Object { { name, json::Value(error.text) } });
    }
}

protocol::SimError to_sim_error(const NetworkError& error)
{
    return protocol::SimError::make(info(error.kind).code, error.display());
}

} // namespace hv::network
