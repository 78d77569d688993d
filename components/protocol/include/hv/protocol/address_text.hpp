// The address and name terms of world definitions: IP address texts, host names that
// may stand as DNS targets, the domain form under which names are compared, and the
// blank test for ids. Validation uses them, and the network reads addresses with the
// same parsers, so a text passes both or neither.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hv::protocol {

using Ipv4Bytes = std::array<std::uint8_t, 4>;
using Ipv6Bytes = std::array<std::uint8_t, 16>;

// An IPv4 address in dotted-decimal form: exactly four numbers from 0 to 255 joined
// by dots, none with a leading zero, nothing else. Nothing for any other text.
std::optional<Ipv4Bytes> parse_ipv4(std::string_view text);

// An IPv6 address in the standard text form: groups of one to four hexadecimal
// digits, at most one "::" standing for one or more zero groups, optionally a dotted
// IPv4 address as the last 32 bits; no brackets, zone index or prefix length.
std::optional<Ipv6Bytes> parse_ipv6(std::string_view text);

// The compressed text form of an IPv6 address: eight groups of lower-case hexadecimal
// digits without leading zeros joined by ":", the first longest run of two or more zero
// groups written as "::". No IPv4 tail, no brackets.
std::string format_ipv6(const Ipv6Bytes& bytes);

// Whether the whole text is an IPv4 or an IPv6 address as above.
bool is_ip_address_text(std::string_view text);

// Whether the text is empty or only Unicode White_Space characters (UTF-8).
bool is_blank(std::string_view text);

// The text with every trailing dot removed and ASCII letters in lower case; other
// bytes as they are.
std::string domain_form(std::string_view text);

// Whether the text is an IP address text or a host name: after one trailing dot is
// removed, 1 to 253 characters of dot-separated labels of 1 to 63 ASCII letters,
// digits and hyphens, no label starting or ending with a hyphen.
bool is_valid_dns_target(std::string_view text);

// Whether two names are equal once trailing dots are removed, ASCII letters compared
// without regard to case.
bool same_domain(std::string_view a, std::string_view b);

} // namespace hv::protocol
