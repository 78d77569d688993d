// The compressor's hot helpers, inlined into the block writer and the match
// finder: the bit writer, the symbol tallies and the hash insertion.
#pragma once

#include "hv/zlib/deflate.hpp"

namespace hv::zlib::deflate {

inline void State::send_bits(std::uint32_t value, int length)
{
    // Value must have no bits set above length, or they would spoil the codes that follow. With 14
    // bits held and length 5, the low 2 bits of value fill the buffer, two bytes go out low byte
    // first, and value >> 2 leaves 3 bits (14 + 5 - 16).
    if (m_bi_valid > 16 - length) {
        m_bi_buf = static_cast<std::uint16_t>(m_bi_buf | (value << m_bi_valid));
        put_byte(static_cast<std::uint8_t>(m_bi_buf & 0xFF));
        put_byte(static_cast<std::uint8_t>(m_bi_buf >> 8));
        m_bi_buf = static_cast<std::uint16_t>(value >> (16 - m_bi_valid));
        m_bi_valid += length - 16;
    } else {
        m_bi_buf = static_cast<std::uint16_t>(m_bi_buf | (value << m_bi_valid));
        m_bi_valid += length;
    }
}

inline bool State::tally_lit(std::uint8_t c)
{
    // A zero distance marks the entry as a literal, so tally_dist needs a distance of at least 1.
    m_d_buf[m_sym_next] = 0;
    m_l_buf[m_sym_next] = c;
    m_sym_next += 1;
    m_dyn_ltree.nodes[c].freq += 1;
    return m_sym_next == m_sym_end;
}

inline bool State::tally_dist(unsigned distance, unsigned length)
{
    const trees::Tables& t = *m_tables;
    m_d_buf[m_sym_next] = static_cast<std::uint16_t>(distance);
    m_l_buf[m_sym_next] = static_cast<std::uint8_t>(length);
    m_sym_next += 1;
    // The + 1 steps over the end-of-block symbol between the literals and the length codes.
    m_dyn_ltree.nodes[t.length_code[length] + trees::literals + 1].freq += 1;
    m_dyn_dtree.nodes[trees::d_code(t, distance - 1)].freq += 1;
    return m_sym_next == m_sym_end;
}

inline std::uint16_t State::insert_string(std::size_t position)
{
    if (m_word_hash) {
        const std::uint8_t* p = m_window.data() + position;
        std::uint32_t v = p[0] | (std::uint32_t { p[1] } << 8) | (std::uint32_t { p[2] } << 16)
            | (std::uint32_t { p[3] } << 24);
        m_ins_h = ((v * 66521u + 66521u) >> 16) & m_hash_mask;
    } else {
        // Only one byte is added, so m_ins_h must already cover the two before it.
        update_hash(m_window[position + 2]); // the third byte of the string
    }
    std::uint16_t head = m_head[m_ins_h];
    // The old head is linked here before the next line replaces it, keeping older positions
    // reachable.
    m_prev[position & m_w_mask] = head;
    m_head[m_ins_h] = static_cast<std::uint16_t>(position);
    return head;
}

} // namespace hv::zlib::deflate
