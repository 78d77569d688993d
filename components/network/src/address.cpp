/*
 * Reads IP address and CIDR texts into bytes and answers equality and containment questions on
 * them. Both families share one 16-byte array, of which an IPv4 address uses the first four bytes,
 * so the family has to be checked before the bytes are read. Text enters through parse_ip, on
 * which parse_cidr builds; contains then compares leading bits, and cidr_contains runs the whole
 * path from two texts. Unreadable text gives nullopt from parse_ip and an invalid NetworkError
 * from the CIDR functions.
 */
#include "hv/network/address.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/protocol/address_text.hpp"

namespace hv::network {

bool IpAddress::is_loopback() const
{
    if (is_v4())
        return bytes[0] == 127;
    for (std::size_t i = 0; i < 15; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return bytes[15] == 1;
}

bool IpAddress::is_unspecified() const
{
    std::size_t size = is_v4() ? 4 : 16;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

std::optional<IpAddress> IpAddress::mapped_v4() const
{
    if (is_v4())
        return std::nullopt;
    for (std::size_t i = 0; i < 10; ++i) {
        if (bytes[i] != 0)
            return std::nullopt;
    }
    if (bytes[10] != 0xFF || bytes[11] != 0xFF)
        return std::nullopt;
    IpAddress v4;
    for (std::size_t i = 0; i < 4; ++i)
        v4.bytes[i] = bytes[12 + i];
    return v4;
}

std::optional<IpAddress> parse_ip(std::string_view text)
{
    IpAddress address;
    if (auto v4 = protocol::parse_ipv4(text)) {
        for (std::size_t i = 0; i < 4; ++i)
            address.bytes[i] = (*v4)[i];
        return address;
    }
    if (auto v6 = protocol::parse_ipv6(text)) {
        address.family = IpAddress::Family::V6;
        address.bytes = *v6;
        return address;
    }
    return std::nullopt;
}

std::string canonical_text(const IpAddress& address)
{
    if (address.is_v4())
        return fmt::format("{}.{}.{}.{}", address.bytes[0], address.bytes[1], address.bytes[2], address.bytes[3]);
    if (auto v4 = address.mapped_v4())
        return "::ffff:" + canonical_text(*v4);

    return protocol::format_ipv6(address.bytes);
}

bool same_address(std::string_view a, std::string_view b)
{
    // Equal texts match even when neither is an address; different spellings match only if both
    // parse.
    if (a == b)
        return true;
    auto x = parse_ip(a);
    auto y = parse_ip(b);
    return x && y && *x == *y;
}

NetResult<Cidr> parse_cidr(std::string_view text)
{
    // 1. The address and the prefix around the first "/".
    auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::unexpected(NetworkError::invalid(fmt::format("CIDR expected: {}", text)));
    auto whole_text = [&] { return std::unexpected(NetworkError::invalid(std::string(text))); };

    // 2. The address part, IPv4 first.
    auto address = parse_ip(text.substr(0, slash));
    if (!address)
        return whole_text();

    // 3. The prefix: an optional "+", then decimal digits (leading zeros allowed) up to 255.
    std::string_view prefix = text.substr(slash + 1);
    if (prefix.starts_with('+'))
        prefix.remove_prefix(1);
    if (prefix.empty())
        return whole_text();
    unsigned value = 0;
    for (char c : prefix) {
        if (c < '0' || c > '9')
            return whole_text();
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so a long run of digits can't overflow value.
        if (value > 255)
            return whole_text();
    }

    // 4. No more bits than the address has.
    if (value > (address->is_v4() ? 32u : 128u))
        return whole_text();
    return Cidr { *address, static_cast<std::uint8_t>(value) };
}

namespace {

bool prefix_equal(const std::array<std::uint8_t, 16>& a, const std::array<std::uint8_t, 16>& b, unsigned bits)
{
    std::size_t whole = bits / 8;
    for (std::size_t i = 0; i < whole; ++i) {
        if (a[i] != b[i])
            return false;
    }
    unsigned rest = bits % 8;
    // Without this return a /128 would go on to read a[16], past the end of the array.
    if (rest == 0)
        return true;
    auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    return (a[whole] & mask) == (b[whole] & mask);
}

} // namespace

bool contains(const Cidr& block, const IpAddress& address)
{
    // An IPv4 block also takes IPv4-mapped IPv6 addresses, by their last four bytes; an IPv6 block
    // never matches an IPv4 address.
    if (block.address.is_v4()) {
        if (address.is_v4())
            return prefix_equal(block.address.bytes, address.bytes, block.prefix);
        auto v4 = address.mapped_v4();
        return v4 && prefix_equal(block.address.bytes, v4->bytes, block.prefix);
    }
    return !address.is_v4() && prefix_equal(block.address.bytes, address.bytes, block.prefix);
}

NetResult<bool> cidr_contains(std::string_view cidr, std::string_view address)
{
    auto block = HV_TRY(parse_cidr(cidr));
    auto ip = parse_ip(address);
    if (!ip)
        return std::unexpected(NetworkError::invalid(std::string(address)));
    return contains(block, *ip);
}

} // namespace hv::network
