#include "hv/base/digest.hpp"

#include <bit>
#include <cstring>

namespace hv {

namespace {

constexpr std::uint64_t multiplier = 0x517cc1b727220a95;

// Folds one little-endian word into the running value.
std::uint64_t mix(std::uint64_t x, std::uint64_t word)
{
    return std::rotl((x ^ word) * multiplier, 31);
}

// The eight bytes as a little-endian word, in one load.
std::uint64_t load_word(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = std::byteswap(word);
    return word;
}

} // namespace

void Digest::write_all(std::string_view bytes)
{
    write_all(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void Digest::write_all(std::span<const std::uint8_t> bytes)
{
    const std::uint8_t* in = bytes.data();
    std::size_t left = bytes.size();

    // 1. Complete the pending word first, if one is under way.
    if (m_fill != 0) {
        std::size_t take = std::min<std::size_t>(8 - m_fill, left);
        std::memcpy(m_pending + m_fill, in, take);
        m_fill = static_cast<std::uint8_t>(m_fill + take);
        in += take;
        left -= take;
        if (m_fill < 8)
            return;
        m_hash = mix(m_hash, load_word(m_pending));
        m_fill = 0;
    }

    // 2. Whole words straight from the input, the running value kept in a local so
    //    the compiler need not store it after every word.
    std::uint64_t hash = m_hash;
    for (; left >= 8; in += 8, left -= 8)
        hash = mix(hash, load_word(in));
    m_hash = hash;

    // 3. Keep the tail for the next write.
    if (left != 0)
        std::memcpy(m_pending, in, left);
    m_fill = static_cast<std::uint8_t>(left);
}

std::uint64_t Digest::finish() const
{
    // 1. The pending bytes, zero-padded to a word (0 when none are pending).
    std::uint8_t tail[8] = {};
    std::memcpy(tail, m_pending, m_fill);

    // 2. Mix in that word, then the count of pending bytes: the only place the
    //    stream's length enters.
    std::uint64_t x = mix(m_hash, load_word(tail));
    x = mix(x, m_fill);

    // 3. Spread the high bits down and set the lowest bit.
    return ((x ^ (x >> 29)) * multiplier) | 1;
}

} // namespace hv
