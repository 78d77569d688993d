/*
 * Turns IPv4 and IPv6 text into bytes and IPv6 bytes back into text, and checks, normalises and
 * compares domain names. The IPv6 parser hands a dotted ending to the IPv4 parser, and the DNS
 * target check tries both parsers before it applies the label rules. Normalising and comparing
 * domains share one trimming helper, so they agree on trailing dots and letter case. No state is
 * kept between calls, and a failed parse is an empty optional without a reason.
 */
#include "hv/protocol/address_text.hpp"

#include <array>
#include <vector>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::protocol {

namespace {

// Drops every trailing dot, so "a.b.." gives "a.b" and "." gives empty text. The result is a view
// into the caller's text.
std::string_view without_trailing_dots(std::string_view text)
{
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return text;
}

// A label has 1 to 63 bytes, with hyphens only inside it; an underscore fails.
bool is_label(std::string_view label)
{
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label) {
        if (!ascii::is_alnum(c) && c != '-')
            return false;
    }
    return true;
}

} // namespace

std::optional<Ipv4Bytes> parse_ipv4(std::string_view text)
{
    Ipv4Bytes bytes {};
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
        std::size_t start = i;
        unsigned value = 0;
        // Stopping after three digits keeps the value at 999 or less, so it cannot overflow. A
        // fourth digit is left unread and fails the dot check of the next part or, after the last
        // part, the end check.
        while (i < text.size() && ascii::is_digit(text[i]) && i - start < 3)
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
        std::size_t digits = i - start;
        // A leading zero is refused ("01" fails, "0" passes), so each address has one accepted
        // spelling.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
            return std::nullopt;
        bytes[part] = static_cast<std::uint8_t>(value);
    }
    if (i != text.size())
        return std::nullopt;
    return bytes;
}

std::optional<Ipv6Bytes> parse_ipv6(std::string_view text)
{
    // 1. Groups before and after the "::", if there is one.
    std::vector<std::uint16_t> head;
    std::vector<std::uint16_t> tail;
    bool compressed = false;
    std::size_t i = 0;
    if (text.starts_with("::")) {
        compressed = true;
        i = 2;
    }
    // Points at the list being filled. Text that opens with "::" has no groups before the gap, so
    // it fills the tail from the start.
    auto* groups = compressed ? &tail : &head;

    // 2. Each group: hexadecimal digits, or a dotted IPv4 address ending the text.
    while (i < text.size()) {
        std::size_t end = text.find(':', i);
        std::string_view segment = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        if (segment.find('.') != std::string_view::npos) {
            if (end != std::string_view::npos)
                return std::nullopt;
            auto v4 = parse_ipv4(segment);
            if (!v4)
                return std::nullopt;
            groups->push_back(static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]));
            groups->push_back(static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]));
            i = text.size();
            break;
        }
        // An empty segment comes from a stray colon, as in ":1" or "1:::2".
        if (segment.empty() || segment.size() > 4)
            return std::nullopt;
        unsigned value = 0;
        for (char c : segment) {
            int digit = ascii::hex_value(c);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        groups->push_back(static_cast<std::uint16_t>(value));
        if (end == std::string_view::npos) {
            i = text.size();
            break;
        }
        i = end + 1;
        if (i == text.size())
            return std::nullopt; // a single trailing colon
        // The colon just passed and this one form the "::". It may end the text: "1::" leaves the
        // tail empty.
        if (text[i] == ':') {
            if (compressed)
                return std::nullopt; // a second "::"
            compressed = true;
            groups = &tail;
            ++i;
        }
    }

    // 3. Without "::" exactly eight groups; with it at most seven, the rest zeros.
    std::size_t given = head.size() + tail.size();
    // The "::" stands for at least one zero group, hence seven at most beside it.
    if (compressed ? given > 7 : given != 8)
        return std::nullopt;
    Ipv6Bytes bytes {};
    auto put = [&](std::size_t index, std::uint16_t group) {
        bytes[index * 2] = static_cast<std::uint8_t>(group >> 8);
        bytes[index * 2 + 1] = static_cast<std::uint8_t>(group & 0xFF);
    };
    for (std::size_t k = 0; k < head.size(); ++k)
        put(k, head[k]);
    // The tail is aligned to the end: in "1::2" the 2 lands at index 7, and groups 1 to 6 keep the
    // zeros bytes started with.
    for (std::size_t k = 0; k < tail.size(); ++k)
        put(8 - tail.size() + k, tail[k]);
    return bytes;
}

std::string format_ipv6(const Ipv6Bytes& bytes)
{
    // 1. The eight groups, and the first longest run of two or more zero groups.
    std::array<unsigned, 8> groups {};
    for (std::size_t i = 0; i < 8; ++i)
        groups[i] = static_cast<unsigned>(bytes[2 * i]) << 8 | bytes[2 * i + 1];
    // A start of 8 means no run, as the output loop never reaches it. The initial length of 1
    // keeps a lone zero group from being shortened, and the strict comparison below lets the first
    // of equal runs win.
    std::size_t run_start = groups.size();
    std::size_t run_length = 1;
    for (std::size_t i = 0; i < groups.size();) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < groups.size() && groups[i] == 0)
            ++i;
        if (i - start > run_length) {
            run_start = start;
            run_length = i - start;
        }
    }

    // 2. The groups in hexadecimal, the run as "::".
    std::string out;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i == run_start) {
            out += "::";
            // One less than the run, because the loop's own increment takes the last step.
            i += run_length - 1;
            continue;
        }
        if (!out.empty() && out.back() != ':')
            out += ':';
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned digit = (groups[i] >> shift) & 0xF;
            // Leading zeros are skipped, but the last digit is written regardless, so 0x00A0 gives
            // "a0" and a zero group gives "0".
            if (digit != 0 || started || shift == 0) {
                out += ascii::hex_digit(digit, ascii::Case::lower);
                started = true;
            }
        }
    }
    return out;
}

bool is_ip_address_text(std::string_view text)
{
    return parse_ipv4(text).has_value() || parse_ipv6(text).has_value();
}

// Empty text counts as blank. Decoding by code point judges a multi-byte character as a whole.
bool is_blank(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        utf8::Decoded d = utf8::decode(text, i);
        if (!utf8::is_white_space(d.code_point))
            return false;
        i += d.length;
    }
    return true;
}

std::string domain_form(std::string_view text)
{
    return ascii::to_lower(without_trailing_dots(text));
}

// Accepts an IP address or a dotted name. Just one trailing dot is dropped here, so "a.." still
// ends in an empty label and fails; the 253 byte limit applies after that dot is gone.
bool is_valid_dns_target(std::string_view text)
{
    if (is_ip_address_text(text))
        return true;
    std::string_view name = text;
    if (name.ends_with('.'))
        name.remove_suffix(1);
    if (name.empty() || name.size() > 253)
        return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        if (!is_label(name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

bool same_domain(std::string_view a, std::string_view b)
{
    return ascii::equal_ignoring_case(without_trailing_dots(a), without_trailing_dots(b));
}

} // namespace hv::protocol
