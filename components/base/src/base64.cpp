#include "hv/base/base64.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace hv {

namespace {

// The value of each byte: 0 to 63 for the alphabet, `blank` for the white space that
// SkipBlanks passes over, `padding` for "=", `foreign` for every other byte.
constexpr std::uint8_t blank = 64;
constexpr std::uint8_t padding = 65;
constexpr std::uint8_t foreign = 0xFF;

constexpr std::array<std::uint8_t, 256> sextets = [] {
    std::array<std::uint8_t, 256> table {};
    table.fill(foreign);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'A');
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'a' + 26);
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<std::uint8_t>(c - '0' + 52);
    table['+'] = 62;
    table['/'] = 63;
    for (unsigned char c : { '\t', '\n', '\r', ' ' })
        table[c] = blank;
    table['='] = padding;
    return table;
}();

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

std::expected<Bytes, std::string> decode_base64(std::string_view text, Base64Mode mode)
{
    bool skip_blanks = mode == Base64Mode::SkipBlanks;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();

    // 1. Room for every byte the text can hold.
    Bytes out(size / 4 * 3 + 3);
    std::uint8_t* to = out.data();

    // 2. Whole groups of four alphabet characters, while nothing else interrupts them.
    std::size_t i = 0;
    while (i + 4 <= size) {
        std::uint32_t a = sextets[in[i]], b = sextets[in[i + 1]], c = sextets[in[i + 2]], d = sextets[in[i + 3]];
        if ((a | b | c | d) >= 64)
            break;
        std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        to[0] = static_cast<std::uint8_t>(group >> 16);
        to[1] = static_cast<std::uint8_t>(group >> 8);
        to[2] = static_cast<std::uint8_t>(group);
        to += 3;
        i += 4;
    }

    // 3. The rest one byte at a time: an alphabet value, a skipped blank, the padding,
    // or a failure. Bits wait in the accumulator until a whole byte is there.
    std::uint32_t accumulator = 0;
    unsigned pending = 0;
    for (; i < size; ++i) {
        std::uint8_t value = sextets[in[i]];
        if (value == padding)
            break;
        if (value >= 64) {
            if (skip_blanks && value == blank)
                continue;
            if (!skip_blanks)
                return std::unexpected("invalid base64 character");
            return std::unexpected("invalid base64 character " + quoted_byte(in[i]));
        }
        accumulator = (accumulator << 6) | value;
        if (pending < 2) {
            pending += 6;
            continue;
        }
        pending -= 2;
        *to++ = static_cast<std::uint8_t>(accumulator >> pending);
        accumulator &= (std::uint32_t(1) << pending) - 1;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));

    // 4. After the padding: ignored when stopping there; otherwise only more padding
    // and blanks, since data there would be lost.
    for (; skip_blanks && i < size; ++i) {
        std::uint8_t value = sextets[in[i]];
        if (value != padding && value != blank)
            return std::unexpected("invalid base64 character " + quoted_byte(in[i]) + " after padding");
    }

    // 5. Fewer than eight bits left over: dropped.
    return out;
}

std::string encode_base64(std::span<const std::uint8_t> bytes)
{
    std::string out;
    append_base64(out, bytes);
    return out;
}

void append_base64(std::string& out, std::span<const std::uint8_t> bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Two characters for every 12 bits at once.
    static constexpr auto pairs = [] {
        std::array<char, 8192> table {};
        for (std::size_t v = 0; v < 4096; ++v) {
            table[2 * v] = alphabet[v >> 6];
            table[2 * v + 1] = alphabet[v & 63];
        }
        return table;
    }();

    // 1. Four characters for every three bytes, a final part group included.
    std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4, '=');
    char* to = out.data() + start;

    // 2. Whole groups of three bytes.
    const std::uint8_t* in = bytes.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, to += 4) {
        std::uint32_t group = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(to, &pairs[2 * (group >> 12)], 2);
        std::memcpy(to + 2, &pairs[2 * (group & 4095)], 2);
    }

    // 3. One or two bytes left: two or three characters, the rest stays padding.
    if (std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t group = std::uint32_t(in[i]) << 16;
        if (left == 2)
            group |= std::uint32_t(in[i + 1]) << 8;
        *to++ = alphabet[group >> 18];
        *to++ = alphabet[(group >> 12) & 63];
        if (left == 2)
            *to++ = alphabet[(group >> 6) & 63];
    }
}

} // namespace hv
