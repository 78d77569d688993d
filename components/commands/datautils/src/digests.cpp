/*
 * Hashes a byte span with MD5 or SHA-1 and turns the result into lowercase hexadecimal text, with
 * SHA-256 taken from the base library. A digest function hands the whole message and its
 * compression step to the shared padding helper, which calls that step once per 64-byte block, in
 * order. Each step updates a small array of 32-bit words that carries over from block to block,
 * and after the last block those words are written out as bytes. Nothing is kept between calls, so
 * the functions can be used in any order.
 */
#include "hv/commands/datautils/digests.hpp"

#include <bit>

#include "hv/base/ascii.hpp"
#include "hv/base/sha256.hpp"

namespace hv::commands::datautils {

namespace {

// The message in 64-byte blocks, padded with 0x80, zeros and the bit length in eight
// bytes (little-endian for MD5, big-endian for SHA), calling `block` for each.
template<typename Block>
void for_each_block(std::span<const std::uint8_t> bytes, bool big_endian_length, Block&& block)
{
    // Rounds down to a multiple of 64, so 150 bytes give 128 here and 22 left for the tail. Full
    // blocks are passed straight from the input without copying.
    std::size_t whole = bytes.size() / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64)
        block(bytes.data() + at);

    // Two blocks long because the padding may spill over; the zero fill supplies the padding
    // between 0x80 and the length.
    std::uint8_t tail[128] = {};
    std::size_t rest = bytes.size() - whole;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end(), tail);
    tail[rest] = 0x80;
    // The 0x80 byte and the length need 9 bytes. A rest of 55 fills one block exactly (55 + 9 =
    // 64), while 56 needs a second. An empty message, or one ending on a block boundary, still
    // gets a padding block.
    std::size_t length = rest + 1 + 8 <= 64 ? 64 : 128;
    std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) {
        auto byte = static_cast<std::uint8_t>(bits >> (8 * i));
        // Byte i = 0 is the lowest one: it goes last for big-endian and first of the final eight
        // for little-endian.
        tail[big_endian_length ? length - 1 - i : length - 8 + i] = byte;
    }
    for (std::size_t at = 0; at < length; at += 64)
        block(tail + at);
}

std::uint32_t load_little(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint32_t load_big(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// RFC 1321's table: the integer part of 2^32 × |sin(i + 1)|.
constexpr std::uint32_t md5_sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The left rotations of each round, four per round.
constexpr int md5_shifts[4][4] = { { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 } };

template<std::size_t N>
std::string hex(const std::array<std::uint8_t, N>& digest)
{
    std::string out;
    // The high half of each byte goes first, so 0x0A becomes "0a" and leading zeros are kept.
    for (std::uint8_t byte : digest) {
        out += ascii::hex_digit(byte >> 4, ascii::Case::lower);
        out += ascii::hex_digit(byte & 0xF, ascii::Case::lower);
    }
    return out;
}

} // namespace

std::array<std::uint8_t, 16> md5(std::span<const std::uint8_t> bytes)
{
    std::uint32_t state[4] = { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 };
    for_each_block(bytes, false, [&](const std::uint8_t* block) {
        std::uint32_t words[16];
        for (int i = 0; i < 16; ++i)
            words[i] = load_little(block + 4 * i);
        // The rounds work on copies, since the old state is still needed for the addition after
        // them.
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; ++i) {
            // Each round has its own function and order of message words.
            int round = i / 16;
            std::uint32_t f = 0;
            int word = 0;
            // The multipliers 1, 5, 3 and 7 are odd, so each round of 16 steps reads every message
            // word exactly once, in a different order.
            switch (round) {
            case 0: f = (b & c) | (~b & d); word = i; break;
            case 1: f = (d & b) | (~d & c); word = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; word = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); word = (7 * i) % 16; break;
            }
            // Taken before the registers shift, because it needs the old a. The sum wraps modulo
            // 2^32, as unsigned arithmetic does.
            std::uint32_t sum = a + f + md5_sines[i] + words[word];
            a = d;
            d = c;
            c = b;
            b = b + std::rotl(sum, md5_shifts[round][i % 4]);
        }
        state[0] += a, state[1] += b, state[2] += c, state[3] += d;
    });
    std::array<std::uint8_t, 16> digest {};
    // Lowest byte of each word first: a state word 0x67452301 is written as 01 23 45 67.
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
    return digest;
}

std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes)
{
    std::uint32_t state[5] = { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0 };
    for_each_block(bytes, true, [&](const std::uint8_t* block) {
        // The message schedule of 80 words.
        std::uint32_t w[80];
        for (int t = 0; t < 16; ++t)
            w[t] = load_big(block + 4 * t);
        // Must run upwards, since each word depends on ones just computed: w[19] already needs
        // w[16].
        for (int t = 16; t < 80; ++t)
            w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        for (int t = 0; t < 80; ++t) {
            std::uint32_t f = 0, k = 0;
            if (t < 20)
                f = (b & c) | (~b & d), k = 0x5A827999;
            else if (t < 40)
                f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (t < 60)
                f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else
                f = b ^ c ^ d, k = 0xCA62C1D6;
            // Uses all five registers before any is overwritten; the shifts below then go from e
            // back to a so that each reads its neighbour's old value.
            std::uint32_t temp = std::rotl(a, 5) + f + e + k + w[t];
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = temp;
        }
        state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
    });
    std::array<std::uint8_t, 20> digest {};
    // Highest byte of each word first, the reverse of MD5: i = 5 takes state[1] shifted right by
    // 16.
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

std::string digest(std::string_view command, std::span<const std::uint8_t> bytes)
{
    if (command == "md5sum")
        return hex(md5(bytes));
    if (command == "sha1sum")
        return hex(sha1(bytes));
    // Any name other than the two above gets SHA-256, so a new checksum command needs its own
    // branch before this line.
    return to_hex(sha256(bytes));
}

} // namespace hv::commands::datautils
