#include "hv/base/base64.hpp"

#include <cstdint>

namespace hv {

namespace {

// The value of an alphabet byte, or -1.
int sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool skipped(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

} // namespace

std::string quoted_byte(unsigned char byte)
{
    std::string out = "'";
    if (byte == '\'' || byte == '\\') {
        out += '\\';
        out += static_cast<char>(byte);
    } else if (byte >= 0x21 && byte <= 0x7E) {
        out += static_cast<char>(byte);
    } else if (byte >= 0xA1 && byte != 0xAD) {
        // The code point equal to the byte, encoded in UTF-8 (two bytes from U+0080).
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    } else if (byte == 0) {
        out += "\\0";
    } else {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\u{";
        if (byte >= 0x10)
            out += hex[byte >> 4];
        out += hex[byte & 0xF];
        out += '}';
    }
    out += '\'';
    return out;
}

std::expected<Bytes, std::string> decode_base64(std::string_view text)
{
    // 1. Room for the usual output; it grows when the text holds more.
    Bytes out;
    out.reserve(text.size() / 4 * 3);

    // 2. Bits wait in the accumulator until a whole byte is there.
    std::uint32_t accumulator = 0;
    unsigned pending = 0;

    // 3. Each byte: an alphabet value, a skipped blank, the padding, or a failure.
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (skipped(c))
            continue;
        if (c == '=')
            break;
        int value = sextet(c);
        if (value < 0)
            return std::unexpected("invalid base64 character " + quoted_byte(c));
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        if (pending < 2) {
            pending += 6;
            continue;
        }
        pending -= 2;
        out.push_back(static_cast<std::uint8_t>(accumulator >> pending));
        accumulator &= (std::uint32_t(1) << pending) - 1;
    }

    // 4. After the padding only more padding and blanks; data there would be lost.
    for (; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c != '=' && !skipped(c))
            return std::unexpected("invalid base64 character " + quoted_byte(c) + " after padding");
    }

    // 5. Fewer than eight bits left over: dropped.
    return out;
}

} // namespace hv
