// IP addresses as values and address blocks in CIDR notation. The network compares
// addresses as parsed values, never as texts, so two spellings of one IPv6 address
// (FD00::1, fd00:0::1) are the same address; an IPv4 address never equals an IPv6
// one, not even its IPv4-mapped form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hv/network/error.hpp"

namespace hv::network {

struct IpAddress {
    enum class Family : std::uint8_t { V4, V6 };
    Family family = Family::V4;
    std::array<std::uint8_t, 16> bytes {}; // network byte order; IPv4 uses the first 4

    bool is_v4() const { return family == Family::V4; }
    // 127.0.0.0/8 or ::1.
    bool is_loopback() const;
    // 0.0.0.0 or ::.
    bool is_unspecified() const;
    // The embedded IPv4 address of an IPv4-mapped IPv6 address (::ffff:a.b.c.d).
    std::optional<IpAddress> mapped_v4() const;

    friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

// The whole text as an IPv4 literal (dotted decimal, no leading zeros) or, failing
// that, as an IPv6 literal (no brackets, zone or prefix). Nothing for other texts.
std::optional<IpAddress> parse_ip(std::string_view text);

// Dotted decimal for IPv4; for IPv6 the compressed lower-case form (the longest run
// of two or more zero groups as "::", the first of equal runs), IPv4-mapped addresses
// as ::ffff: followed by dotted decimal.
std::string canonical_text(const IpAddress& address);

// Whether two texts are the same address: equal parsed values, or equal texts when
// either is no address.
bool same_address(std::string_view a, std::string_view b);

struct Cidr {
    IpAddress address; // host bits as written
    std::uint8_t prefix = 0;
};

// An address block such as 10.0.0.0/8 or fd00::/8. Fails with Invalid carrying
// "CIDR expected: {text}" when there is no "/", and the text itself for any other
// fault (address, empty or non-numeric prefix, prefix above 32 or 128).
NetResult<Cidr> parse_cidr(std::string_view text);

// Whether the address lies inside the block. An IPv4 block also holds the
// IPv4-mapped IPv6 forms of its addresses; an IPv6 block holds no IPv4 address.
bool contains(const Cidr& block, const IpAddress& address);

// parse_cidr, then the address text (Invalid carrying the text when it is no IP
// literal), then contains().
NetResult<bool> cidr_contains(std::string_view cidr, std::string_view address);

} // namespace hv::network
