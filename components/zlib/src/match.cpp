// The LZ77 half of the compressor: the sliding window, the hash chains, the
// longest-match search and the compression routines of each level.
#include <algorithm>
#include <bit>
#include <cstring>

#include "hv/zlib/checksum.hpp"
#include "hv/zlib/deflate.hpp"

#include "adler32.hpp"
#include "deflate_inline.hpp"

namespace hv::zlib::deflate {

namespace {

constexpr std::uint64_t min_match = 3;
constexpr std::uint64_t max_match = 258;
constexpr std::uint64_t min_lookahead = max_match + min_match + 1;
constexpr std::uint64_t too_far = 4096;
constexpr std::uint64_t win_init = max_match;
constexpr std::uint64_t max_stored = 65535;

} // namespace

std::uint32_t State::read_buf(std::uint8_t* to, std::size_t size)
{
    std::size_t n = std::min<std::size_t>(input_left(), size);
    if (n == 0)
        return 0;
    std::memcpy(to, m_input.data() + m_next_in, n);
    checksum_input(to, n);
    return static_cast<std::uint32_t>(n);
}

void State::checksum_input(std::uint8_t* copied, std::size_t length)
{
    std::span<const std::uint8_t> bytes(copied, length);
    if (m_wrap == 1)
        m_adler = adler32_update(m_adler, bytes);
    else if (m_wrap == 2)
        m_adler = crc32(m_adler, bytes);
    m_next_in += length;
    m_total_in += length;
}

void State::slide_hash()
{
    const std::size_t w_size = m_w_size;
    for (auto& m : m_head)
        m = static_cast<std::uint16_t>(m >= w_size ? m - w_size : 0);
    for (auto& m : m_prev)
        m = static_cast<std::uint16_t>(m >= w_size ? m - w_size : 0);
}

void State::clear_hash() { std::fill(m_head.begin(), m_head.end(), 0); }

void State::fill_window()
{
    const std::size_t w_size = m_w_size;
    const std::uint64_t max_dist = w_size - min_lookahead;
    do {
        // 1. Room left after the data.
        std::uint64_t more = m_window_size - m_lookahead - m_strstart;

        // 2. Slide the upper half down once the current string is far enough in.
        if (m_strstart >= w_size + max_dist) {
            std::memcpy(m_window.data(), m_window.data() + w_size, w_size - more);
            m_match_start -= w_size;
            m_strstart -= w_size;
            m_block_start -= static_cast<std::int64_t>(w_size);
            m_insert = std::min(m_insert, m_strstart);
            slide_hash();
            more += w_size;
        }

        // 3. Nothing more to read.
        if (input_left() == 0)
            break;

        // 4. Read after the data.
        std::uint32_t n = read_buf(m_window.data() + m_strstart + m_lookahead, more);
        m_lookahead += n;

        // 5. Hash the bytes held back in insert, now that enough follow them.
        if (!m_word_hash) {
            if (m_lookahead + m_insert >= min_match) {
                std::uint64_t str = m_strstart - m_insert;
                m_ins_h = m_window[str];
                update_hash(m_window[str + 1]);
                while (m_insert > 0) {
                    update_hash(m_window[str + min_match - 1]);
                    m_prev[str & m_w_mask] = m_head[m_ins_h];
                    m_head[m_ins_h] = static_cast<std::uint16_t>(str);
                    str += 1;
                    m_insert -= 1;
                    if (m_lookahead + m_insert < min_match)
                        break;
                }
            }
        } else if (m_insert > 0 && m_lookahead + m_insert > 3) {
            std::uint64_t str = m_strstart - m_insert;
            for (;;) {
                insert_string(str);
                m_insert -= 1;
                if (m_insert == 0)
                    break;
                str += 1;
                if (m_lookahead + m_insert <= 3)
                    break;
            }
        }

        // 6. Until enough lookahead for a whole match, or no input.
    } while (m_lookahead < min_lookahead && input_left() != 0);

    // 7. Zero the bytes after the data that match comparisons may read.
    if (m_high_water < m_window_size) {
        std::uint64_t curr = m_strstart + m_lookahead;
        if (m_high_water < curr) {
            std::uint64_t init = std::min<std::uint64_t>(m_window_size - curr, win_init);
            std::memset(m_window.data() + curr, 0, init);
            m_high_water = curr + init;
        } else if (m_high_water < curr + win_init) {
            std::uint64_t init = std::min<std::uint64_t>(curr + win_init - m_high_water, m_window_size - m_high_water);
            std::memset(m_window.data() + m_high_water, 0, init);
            m_high_water += init;
        }
    }
}

namespace {

// How far two strings of the window agree from their fourth byte on, up to
// max_match: the first unequal position, found eight bytes at a time (the lowest
// differing byte of a little-endian word). Reads reach strend, as a byte loop
// comparing in groups of eight would.
inline std::uint64_t match_length(const std::uint8_t* scan, const std::uint8_t* match, const std::uint8_t* strend)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint64_t at = 3; at < max_match; at += 8) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, scan + at, 8);
            std::memcpy(&b, match + at, 8);
            if (std::uint64_t differ = a ^ b)
                return std::min<std::uint64_t>(max_match, at + static_cast<std::uint64_t>(std::countr_zero(differ)) / 8);
        }
        return max_match;
    } else {
        const std::uint8_t* s = scan + 2;
        const std::uint8_t* m = match + 2;
        do {
        } while (*++s == *++m && *++s == *++m && *++s == *++m && *++s == *++m && *++s == *++m && *++s == *++m
            && *++s == *++m && *++s == *++m && s < strend);
        return max_match - static_cast<std::uint64_t>(strend - s);
    }
}

} // namespace

std::uint64_t State::longest_match(std::uint64_t cur_match)
{
    // 1. Search bounds.
    const std::uint64_t max_dist = m_w_size - min_lookahead;
    std::uint64_t chain_length = m_max_chain_length;
    if (m_prev_length >= m_good_match)
        chain_length >>= 2;
    std::uint64_t best_len = m_prev_length;
    std::uint64_t nice_match = std::min(m_nice_match, m_lookahead);
    const std::uint64_t limit = m_strstart > max_dist ? m_strstart - max_dist : 0;
    const std::uint8_t* window = m_window.data();
    const std::uint16_t* prev = m_prev.data();
    const std::size_t wmask = m_w_mask;
    const std::uint8_t* scan = window + m_strstart;
    const std::uint8_t* strend = scan + max_match;
    // Two bytes at a time: the first two, and the last of the best match with the
    // one that would lengthen it.
    auto pair_at = [](const std::uint8_t* at) {
        std::uint16_t value;
        std::memcpy(&value, at, 2);
        return value;
    };
    const std::uint16_t scan_start = pair_at(scan);
    std::uint16_t scan_end = pair_at(scan + best_len - 1);

    do {
        // 2. Cheap tests first: the byte that would lengthen the best match with
        //    the one before it, then the first two bytes.
        const std::uint8_t* match = window + cur_match;
        if (pair_at(match + best_len - 1) != scan_end || pair_at(match) != scan_start)
            continue;

        // The third byte is equal whenever the first two are and the hashes
        // agree; compare on from the fourth, capped at max_match.
        std::uint64_t len = match_length(scan, match, strend);

        // 3. A longer match.
        if (len > best_len) {
            m_match_start = cur_match;
            best_len = len;
            if (len >= nice_match)
                break;
            scan_end = pair_at(scan + best_len - 1);
        }

        // 4. The next candidate.
    } while ((cur_match = prev[cur_match & wmask]) > limit && --chain_length != 0);

    // 5. Never longer than the data.
    return std::min(best_len, m_lookahead);
}

void State::flush_block_only(bool last)
{
    std::optional<std::size_t> start;
    if (m_block_start >= 0)
        start = static_cast<std::size_t>(m_block_start);
    tr_flush_block(start, static_cast<std::uint64_t>(static_cast<std::int64_t>(m_strstart) - m_block_start), last);
    m_block_start = static_cast<std::int64_t>(m_strstart);
    flush_pending();
}

#define HV_FLUSH_BLOCK(last)                                                           \
    do {                                                                               \
        flush_block_only(last);                                                        \
        if (m_avail_out == 0)                                                          \
            return (last) ? BlockState::FinishStarted : BlockState::NeedMore;          \
    } while (false)

State::BlockState State::deflate_stored(int flush)
{
    // 1. The smallest block worth writing directly to the output.
    std::uint64_t min_block = std::min<std::uint64_t>(m_pending_buf_size - 5, m_w_size);
    const std::uint64_t input_at_start = input_left();
    bool last = false;

    // 2. Copy stored blocks straight to the output while it has room for them.
    do {
        std::uint64_t have = static_cast<std::uint64_t>(m_bi_valid + 42) >> 3;
        if (m_avail_out < have)
            break;
        have = m_avail_out - have;
        std::uint64_t left = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_strstart) - m_block_start);
        std::uint64_t len = std::min({ max_stored, left + input_left(), have });
        if (len < min_block && ((len == 0 && flush != Z_FINISH) || flush == Z_NO_FLUSH || len != left + input_left()))
            break;
        last = flush == Z_FINISH && len == left + input_left();
        tr_stored_block(std::nullopt, 0, last);
        std::size_t at = m_pending.size() - 4;
        m_pending[at] = static_cast<std::uint8_t>(len);
        m_pending[at + 1] = static_cast<std::uint8_t>(len >> 8);
        m_pending[at + 2] = static_cast<std::uint8_t>(~len);
        m_pending[at + 3] = static_cast<std::uint8_t>(~len >> 8);
        flush_pending();
        if (left > 0) {
            left = std::min(left, len);
            const std::uint8_t* from = m_window.data() + m_block_start;
            m_output->insert(m_output->end(), from, from + left);
            m_avail_out -= left;
            m_total_out += left;
            m_block_start += static_cast<std::int64_t>(left);
            len -= left;
        }
        if (len > 0) {
            const std::uint8_t* from = m_input.data() + m_next_in;
            m_output->insert(m_output->end(), from, from + len);
            checksum_input(m_output->data() + m_output->size() - len, len);
            m_avail_out -= len;
            m_total_out += len;
        }
    } while (!last);

    // 3. Keep the last w_size bytes of what was copied as history.
    std::uint64_t used = input_at_start - input_left();
    if (used > 0) {
        const std::uint8_t* consumed_end = m_input.data() + m_next_in;
        if (used >= m_w_size) {
            m_matches = 2; // the hash is stale: clear it before the next match search
            std::memcpy(m_window.data(), consumed_end - m_w_size, m_w_size);
            m_strstart = m_w_size;
            m_insert = m_strstart;
        } else {
            if (m_window_size - m_strstart <= used) {
                m_strstart -= m_w_size;
                std::memmove(m_window.data(), m_window.data() + m_w_size, m_strstart);
                if (m_matches < 2)
                    m_matches += 1;
                m_insert = std::min(m_insert, m_strstart);
            }
            std::memcpy(m_window.data() + m_strstart, consumed_end - used, used);
            m_strstart += used;
            m_insert += std::min<std::uint64_t>(used, m_w_size - m_insert);
        }
        m_block_start = static_cast<std::int64_t>(m_strstart);
    }
    m_high_water = std::max(m_high_water, m_strstart);

    // 4. Done, or a flush with everything written.
    if (last)
        return BlockState::FinishDone;
    if (flush != Z_NO_FLUSH && flush != Z_FINISH && input_left() == 0
        && static_cast<std::int64_t>(m_strstart) == m_block_start)
        return BlockState::BlockDone;

    // 5. Read what fits into the window, sliding it first when that makes room.
    std::uint64_t have = m_window_size - m_strstart;
    if (input_left() > have && m_block_start >= static_cast<std::int64_t>(m_w_size)) {
        m_block_start -= static_cast<std::int64_t>(m_w_size);
        m_strstart -= m_w_size;
        std::memmove(m_window.data(), m_window.data() + m_w_size, m_strstart);
        if (m_matches < 2)
            m_matches += 1;
        have += m_w_size;
        m_insert = std::min(m_insert, m_strstart);
    }
    have = std::min(have, input_left());
    if (have > 0) {
        read_buf(m_window.data() + m_strstart, have);
        m_strstart += have;
        m_insert += std::min<std::uint64_t>(have, m_w_size - m_insert);
    }
    m_high_water = std::max(m_high_water, m_strstart);

    // 6. Write a stored block through the pending buffer when one is due.
    have = static_cast<std::uint64_t>(m_bi_valid + 42) >> 3;
    have = std::min<std::uint64_t>(m_pending_buf_size - have, max_stored);
    min_block = std::min<std::uint64_t>(have, m_w_size);
    std::uint64_t left = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_strstart) - m_block_start);
    if (left >= min_block
        || ((left > 0 || flush == Z_FINISH) && flush != Z_NO_FLUSH && input_left() == 0 && left <= have)) {
        std::uint64_t len = std::min(left, have);
        last = flush == Z_FINISH && input_left() == 0 && len == left;
        tr_stored_block(static_cast<std::size_t>(m_block_start), len, last);
        m_block_start += static_cast<std::int64_t>(len);
        flush_pending();
    }

    // 7. Finishing, or wanting more.
    return last ? BlockState::FinishStarted : BlockState::NeedMore;
}

State::BlockState State::deflate_fast(int flush)
{
    const std::uint64_t max_dist = m_w_size - min_lookahead;
    for (;;) {
        // 1. Keep a whole match of lookahead when the input allows.
        if (m_lookahead < min_lookahead) {
            fill_window();
            if (m_lookahead < min_lookahead && flush == Z_NO_FLUSH)
                return BlockState::NeedMore;
            if (m_lookahead == 0)
                break;
        }

        // 2. Enter the current string into the hash.
        std::uint64_t hash_head = 0;
        if (m_lookahead >= min_match)
            hash_head = insert_string(m_strstart);

        // 3. Search its chain.
        if (hash_head != 0 && m_strstart - hash_head <= max_dist)
            m_match_length = longest_match(hash_head);

        bool full = false;
        if (m_match_length >= min_match) {
            // 4. A match; short ones get their strings hashed.
            full = tally_dist(static_cast<unsigned>(m_strstart - m_match_start),
                static_cast<unsigned>(m_match_length - min_match));
            m_lookahead -= m_match_length;
            if (m_match_length <= m_max_lazy_match && m_lookahead >= min_match) {
                m_match_length -= 1;
                do {
                    m_strstart += 1;
                    insert_string(m_strstart);
                } while (--m_match_length != 0);
                m_strstart += 1;
            } else {
                m_strstart += m_match_length;
                m_match_length = 0;
                if (!m_word_hash) {
                    m_ins_h = m_window[m_strstart];
                    update_hash(m_window[m_strstart + 1]);
                }
            }
        } else {
            // 5. A literal.
            full = tally_lit(m_window[m_strstart]);
            m_lookahead -= 1;
            m_strstart += 1;
        }

        // 6. A full symbol buffer ends the block.
        if (full)
            HV_FLUSH_BLOCK(false);
    }

    // 7. The input is used up.
    m_insert = std::min<std::uint64_t>(m_strstart, min_match - 1);
    if (flush == Z_FINISH) {
        HV_FLUSH_BLOCK(true);
        return BlockState::FinishDone;
    }
    if (m_sym_next > 0)
        HV_FLUSH_BLOCK(false);
    return BlockState::BlockDone;
}

State::BlockState State::deflate_slow(int flush)
{
    const std::uint64_t max_dist = m_w_size - min_lookahead;
    for (;;) {
        // 1. Keep a whole match of lookahead when the input allows.
        if (m_lookahead < min_lookahead) {
            fill_window();
            if (m_lookahead < min_lookahead && flush == Z_NO_FLUSH)
                return BlockState::NeedMore;
            if (m_lookahead == 0)
                break;
        }

        // 2. Enter the current string into the hash.
        std::uint64_t hash_head = 0;
        if (m_lookahead >= min_match)
            hash_head = insert_string(m_strstart);

        // 3. The match found at the previous position waits for this one.
        m_prev_length = m_match_length;
        m_prev_match = m_match_start;
        m_match_length = min_match - 1;

        // 4. Search, unless the previous match is already long enough; drop
        //    short matches that cost more than their literals.
        if (hash_head != 0 && m_prev_length < m_max_lazy_match && m_strstart - hash_head <= max_dist) {
            m_match_length = longest_match(hash_head);
            if (m_match_length <= 5
                && (m_strategy == Z_FILTERED
                    || (m_match_length == min_match && m_strstart - m_match_start > too_far)))
                m_match_length = min_match - 1;
        }

        if (m_prev_length >= min_match && m_match_length <= m_prev_length) {
            // 5. The previous match is at least as good: emit it.
            std::uint64_t max_insert = m_strstart + m_lookahead - min_match;
            bool full = tally_dist(static_cast<unsigned>(m_strstart - 1 - m_prev_match),
                static_cast<unsigned>(m_prev_length - min_match));
            m_lookahead -= m_prev_length - 1;
            m_prev_length -= 2;
            do {
                if (++m_strstart <= max_insert)
                    insert_string(m_strstart);
            } while (--m_prev_length != 0);
            m_match_available = false;
            m_match_length = min_match - 1;
            m_strstart += 1;
            if (full)
                HV_FLUSH_BLOCK(false);
        } else if (m_match_available) {
            // 6. This position's match is better: the previous byte is a literal.
            bool full = tally_lit(m_window[m_strstart - 1]);
            if (full)
                flush_block_only(false);
            m_strstart += 1;
            m_lookahead -= 1;
            if (m_avail_out == 0)
                return BlockState::NeedMore;
        } else {
            // 7. Wait for the next position to decide.
            m_match_available = true;
            m_strstart += 1;
            m_lookahead -= 1;
        }
    }

    // 8. The input is used up.
    if (m_match_available) {
        tally_lit(m_window[m_strstart - 1]);
        m_match_available = false;
    }
    m_insert = std::min<std::uint64_t>(m_strstart, min_match - 1);
    if (flush == Z_FINISH) {
        HV_FLUSH_BLOCK(true);
        return BlockState::FinishDone;
    }
    if (m_sym_next > 0)
        HV_FLUSH_BLOCK(false);
    return BlockState::BlockDone;
}

State::BlockState State::deflate_rle(int flush)
{
    for (;;) {
        // 1. Keep a whole run of lookahead when the input allows.
        if (m_lookahead <= max_match) {
            fill_window();
            if (m_lookahead <= max_match && flush == Z_NO_FLUSH)
                return BlockState::NeedMore;
            if (m_lookahead == 0)
                break;
        }

        // 2. The run of the previous byte starting here.
        m_match_length = 0;
        if (m_lookahead >= min_match && m_strstart > 0) {
            const std::uint8_t* scan = m_window.data() + m_strstart - 1;
            std::uint8_t prev = *scan;
            if (prev == *++scan && prev == *++scan && prev == *++scan) {
                const std::uint8_t* strend = m_window.data() + m_strstart + max_match;
                do {
                } while (prev == *++scan && prev == *++scan && prev == *++scan && prev == *++scan && prev == *++scan
                    && prev == *++scan && prev == *++scan && prev == *++scan && scan < strend);
                m_match_length = max_match - static_cast<std::uint64_t>(strend - scan);
                m_match_length = std::min(m_match_length, m_lookahead);
            }
        }

        // 3. A run as a distance-1 match, or a literal.
        bool full = false;
        if (m_match_length >= min_match) {
            full = tally_dist(1, static_cast<unsigned>(m_match_length - min_match));
            m_lookahead -= m_match_length;
            m_strstart += m_match_length;
            m_match_length = 0;
        } else {
            full = tally_lit(m_window[m_strstart]);
            m_lookahead -= 1;
            m_strstart += 1;
        }

        // 4. A full symbol buffer ends the block.
        if (full)
            HV_FLUSH_BLOCK(false);
    }

    // 5. The input is used up.
    m_insert = 0;
    if (flush == Z_FINISH) {
        HV_FLUSH_BLOCK(true);
        return BlockState::FinishDone;
    }
    if (m_sym_next > 0)
        HV_FLUSH_BLOCK(false);
    return BlockState::BlockDone;
}

State::BlockState State::deflate_huff(int flush)
{
    for (;;) {
        // Only literals: one byte of lookahead is enough.
        if (m_lookahead == 0) {
            fill_window();
            if (m_lookahead == 0) {
                if (flush == Z_NO_FLUSH)
                    return BlockState::NeedMore;
                break;
            }
        }
        m_match_length = 0;
        bool full = tally_lit(m_window[m_strstart]);
        m_lookahead -= 1;
        m_strstart += 1;
        if (full)
            HV_FLUSH_BLOCK(false);
    }
    m_insert = 0;
    if (flush == Z_FINISH) {
        HV_FLUSH_BLOCK(true);
        return BlockState::FinishDone;
    }
    if (m_sym_next > 0)
        HV_FLUSH_BLOCK(false);
    return BlockState::BlockDone;
}

#undef HV_FLUSH_BLOCK

} // namespace hv::zlib::deflate
