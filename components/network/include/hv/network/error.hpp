// NetworkError: how every operation of the simulated network fails. Nine kinds, each
// with a fixed display text and an error code; the kernel turns one into its SimError
// with to_sim_error(). NetResult<T> is what fallible network operations return.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::network {

struct NetworkError {
    // In this order; the JSON value form names each kind as written here.
    enum class Kind : std::uint8_t { UnknownNode, Dns, Unreachable, Refused, Denied, Invalid, Closed, WouldBlock, PacketLoss };

    Kind kind = Kind::Invalid;
    std::string text;            // carried by UnknownNode, Dns, Unreachable, Refused, Denied, Invalid
    std::uint64_t transport = 0; // carried by Closed

    static NetworkError unknown_node(std::string node) { return { Kind::UnknownNode, std::move(node) }; }
    static NetworkError dns(std::string text) { return { Kind::Dns, std::move(text) }; }
    static NetworkError unreachable(std::string text) { return { Kind::Unreachable, std::move(text) }; }
    static NetworkError refused(std::string text) { return { Kind::Refused, std::move(text) }; }
    static NetworkError denied(std::string text) { return { Kind::Denied, std::move(text) }; }
    static NetworkError invalid(std::string text) { return { Kind::Invalid, std::move(text) }; }
    static NetworkError closed(std::uint64_t transport) { return { Kind::Closed, {}, transport }; }
    static NetworkError would_block() { return { Kind::WouldBlock }; }
    static NetworkError packet_loss() { return { Kind::PacketLoss }; }

    // The display text, such as "unknown node: a" or "simulated packet loss".
    std::string display() const;
    // The code of the SimError it becomes: "network", "dns", "unreachable", ...
    std::string_view code() const;
    // The kind's name as written in the JSON value form ("UnknownNode", ...).
    std::string_view kind_name() const;

    friend bool operator==(const NetworkError&, const NetworkError&) = default;
};

template <typename T>
using NetResult = std::expected<T, NetworkError>;

// The JSON value form: a kind with a carried value is an object with the kind's name
// as its only member ({"Dns":"CNAME cycle"}, {"Closed":7}); WouldBlock and PacketLoss
// are the strings "WouldBlock" and "PacketLoss".
json::Value error_value(const NetworkError& error);

// The SimError of a network failure: its code, its display text as the message, no
// reason. Cannot fail.
protocol::SimError to_sim_error(const NetworkError& error);

} // namespace hv::network
