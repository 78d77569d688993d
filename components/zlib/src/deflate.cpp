// The compressor's record, its creation and parameter changes, the per-call
// contract with its flush modes, the wrapper headers and trailers, and the
// whole-buffer driver.
#include "hv/zlib/deflate.hpp"

#include <algorithm>

#include "hv/base/try.hpp"
#include "hv/zlib/checksum.hpp"

#include "adler32.hpp"
#include "deflate_inline.hpp"

namespace hv::zlib::deflate {

namespace {

struct Configuration {
    std::uint16_t good_length;
    std::uint16_t max_lazy;
    std::uint16_t nice_length;
    std::uint16_t max_chain;
    std::uint8_t routine; // 0 stored, 1 fast, 2 slow
};

// One row per level: the search effort and the routine that uses it.
constexpr Configuration configuration_table[10] = {
    { 0, 0, 0, 0, 0 },
    { 4, 4, 8, 4, 1 },
    { 4, 5, 16, 8, 1 },
    { 4, 6, 32, 32, 1 },
    { 4, 4, 16, 16, 2 },
    { 8, 16, 32, 32, 2 },
    { 8, 16, 128, 128, 2 },
    { 8, 32, 128, 256, 2 },
    { 32, 128, 258, 1024, 2 },
    { 32, 258, 258, 4096, 2 },
};

// Flush modes in the order of their strength.
int rank(int flush) { return flush * 2 - (flush > 4 ? 9 : 0); }

} // namespace

ZResult<State> State::create(int level, int window_bits, int mem_level, int strategy, bool word_hash)
{
    // 1. The default level.
    if (level == -1)
        level = 6;

    // 2. The wrapper from the window-bits value.
    int wrap = 1;
    int w = window_bits;
    if (window_bits < 0) {
        if (window_bits < -15)
            return std::unexpected(ZError::stream());
        wrap = 0;
        w = -window_bits;
    } else if (window_bits > 15) {
        wrap = 2;
        w = window_bits - 16;
    }

    // 3. Ranges; an 8-bit window only with the zlib wrapper.
    if (level < 0 || level > 9 || mem_level < 1 || mem_level > 9 || w < 8 || w > 15 || strategy < 0
        || strategy > Z_FIXED || (w == 8 && wrap != 1))
        return std::unexpected(ZError::stream());

    // 4. An 8-bit window is run as a 9-bit one.
    if (w == 8)
        w = 9;

    State s;
    s.m_level = level;
    s.m_strategy = strategy;
    s.m_wrap = wrap;
    s.m_word_hash = word_hash;
    s.m_tables = &trees::tables();
    s.m_w_bits = static_cast<unsigned>(w);
    s.m_w_size = std::size_t { 1 } << w;
    s.m_w_mask = s.m_w_size - 1;

    // 5. Hash geometry.
    s.m_hash_bits = static_cast<unsigned>(mem_level + 7);
    if (word_hash && s.m_hash_bits < 16)
        s.m_hash_bits = 15;
    s.m_hash_size = std::size_t { 1 } << s.m_hash_bits;
    s.m_hash_mask = static_cast<std::uint32_t>(s.m_hash_size - 1);
    s.m_hash_shift = (s.m_hash_bits + 2) / 3;

    // 6. Symbol and pending buffers.
    s.m_lit_bufsize = std::size_t { 1 } << (mem_level + 6);
    s.m_pending_buf_size = 4 * s.m_lit_bufsize;
    s.m_pending.reserve(s.m_pending_buf_size);
    s.m_d_buf.assign(s.m_lit_bufsize, 0);
    s.m_l_buf.assign(s.m_lit_bufsize, 0);
    s.m_sym_end = s.m_lit_bufsize - 1;

    // 7. Window and hash chains, zeroed.
    s.m_window.assign(2 * s.m_w_size + 8, 0);
    s.m_prev.assign(s.m_w_size, 0);
    s.m_head.assign(s.m_hash_size, 0);
    s.m_gzhead.reset();
    s.m_high_water = 0;
    s.m_matches = 0;

    // 8. A fresh stream.
    s.reset();
    return s;
}

void State::set_configuration(int level)
{
    const Configuration& row = configuration_table[level];
    m_good_match = row.good_length;
    m_max_lazy_match = row.max_lazy;
    m_nice_match = row.nice_length;
    m_max_chain_length = row.max_chain;
    m_routine = static_cast<Routine>(row.routine);
}

void State::reset()
{
    m_total_in = m_total_out = 0;
    m_pending.clear();
    m_pending_out = 0;
    if (m_wrap < 0)
        m_wrap = -m_wrap;
    m_status = m_wrap == 2 ? Status::GzipState : Status::InitState;
    m_adler = m_wrap == 2 ? 0 : 1;
    m_last_flush = -2;
    m_bi_buf = 0;
    m_bi_valid = 0;
    init_block();
    m_window_size = 2 * m_w_size;
    clear_hash();
    set_configuration(m_level);
    m_strstart = 0;
    m_block_start = 0;
    m_lookahead = 0;
    m_insert = 0;
    m_match_length = m_prev_length = 2;
    m_match_available = false;
    m_ins_h = 0;
}

ZResult<void> State::set_header(GzHeader header)
{
    if (m_wrap != 2)
        return std::unexpected(ZError::stream());
    m_gzhead = std::move(header);
    return {};
}

ZResult<void> State::set_dictionary(std::span<const std::uint8_t> dictionary)
{
    // 1. Only before the zlib header, never for gzip, never with data in hand.
    int wrap = m_wrap;
    if (wrap == 2 || (wrap == 1 && m_status != Status::InitState) || m_lookahead != 0)
        return std::unexpected(ZError::stream());

    // 2. The zlib header carries the dictionary's id.
    if (wrap == 1)
        m_adler = adler32_update(m_adler, dictionary);

    // 3. No check value is computed over the dictionary itself.
    m_wrap = 0;

    // 4. Only the last window's worth can be referred to.
    if (dictionary.size() >= m_w_size) {
        if (wrap == 0) {
            clear_hash();
            m_strstart = 0;
            m_block_start = 0;
            m_insert = 0;
        }
        dictionary = dictionary.subspan(dictionary.size() - m_w_size);
    }

    // 5. Read it as input and hash every string in it.
    auto saved_input = m_input;
    std::size_t saved_next_in = m_next_in;
    std::uint64_t saved_total_in = m_total_in;
    m_input = dictionary;
    m_next_in = 0;
    fill_window();
    while (m_lookahead >= 3) {
        std::uint64_t str = m_strstart;
        std::uint64_t n = m_lookahead - 2;
        do {
            insert_string(str);
            str += 1;
        } while (--n != 0);
        m_strstart = str;
        m_lookahead = 2;
        fill_window();
    }

    // 6. The dictionary is history, not data of the stream.
    m_strstart += m_lookahead;
    m_block_start = static_cast<std::int64_t>(m_strstart);
    m_insert = m_lookahead;
    m_lookahead = 0;
    m_match_length = m_prev_length = 2;
    m_match_available = false;

    // 7. The caller's input and the wrapper come back.
    m_input = saved_input;
    m_next_in = saved_next_in;
    m_total_in = saved_total_in;
    m_wrap = wrap;
    return {};
}

ZResult<Bytes> State::params(int level, int strategy)
{
    // 1. Ranges.
    if (level == -1)
        level = 6;
    if (level < 0 || level > 9 || strategy < 0 || strategy > Z_FIXED)
        return std::unexpected(ZError::stream());

    // 2. A change of routine first compresses what was read with the old one.
    Bytes flushed;
    Routine routine = static_cast<Routine>(configuration_table[level].routine);
    if ((strategy != m_strategy || routine != m_routine) && m_last_flush != -2) {
        auto result = HV_TRY(deflate({}, std::uint64_t { INT64_MAX }, Z_BLOCK));
        if ((static_cast<std::int64_t>(m_strstart) - m_block_start) + static_cast<std::int64_t>(m_lookahead) != 0)
            return std::unexpected(ZError::buf());
        flushed = std::move(result.output);
    }

    // 3. Leaving level 0, whose window was filled without hashing, repairs the
    //    hash first.
    if (m_level != level) {
        if (m_level == 0 && m_matches != 0) {
            if (m_matches == 1)
                slide_hash();
            else
                clear_hash();
            m_matches = 0;
        }
        m_level = level;
        set_configuration(level);
    }

    // 4. The strategy.
    m_strategy = strategy;
    return flushed;
}

void State::put_short_msb(std::uint32_t value)
{
    put_byte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    put_byte(static_cast<std::uint8_t>(value & 0xFF));
}

void State::flush_pending()
{
    bi_flush();
    std::size_t len = std::min<std::uint64_t>(pending_count(), m_avail_out);
    if (len == 0)
        return;
    const std::uint8_t* from = m_pending.data() + m_pending_out;
    m_output->insert(m_output->end(), from, from + len);
    m_pending_out += len;
    m_total_out += len;
    m_avail_out -= len;
    if (m_pending_out == m_pending.size()) {
        m_pending.clear();
        m_pending_out = 0;
    }
}

ZResult<Deflated> State::deflate(std::span<const std::uint8_t> input, std::uint64_t avail_out, int flush)
{
    // 1. The call's input and output.
    Deflated result;
    m_input = input;
    m_next_in = 0;
    m_output = &result.output;
    m_avail_out = avail_out;
    struct CallEnd {
        State& s;
        ~CallEnd()
        {
            s.m_input = {};
            s.m_next_in = 0;
            s.m_output = nullptr;
            s.m_avail_out = 0;
        }
    } call_end { *this };
    auto done = [&](bool stream_end) -> ZResult<Deflated> {
        result.stream_end = stream_end;
        result.consumed = m_next_in;
        return std::move(result);
    };
    auto full = [&]() -> ZResult<Deflated> {
        m_last_flush = -1;
        return done(false);
    };

    // 2. Calls the state does not allow.
    if (m_status == Status::FinishState && flush != Z_FINISH)
        return std::unexpected(ZError::stream());
    if (avail_out == 0)
        return std::unexpected(ZError::buf());

    // 3. Remember the previous flush.
    int old_flush = m_last_flush;
    m_last_flush = flush;

    // 4. Pending output first; a repeated flush with nothing new is no progress.
    if (pending_count() != 0) {
        flush_pending();
        if (m_avail_out == 0)
            return full();
    } else if (input.empty() && rank(flush) <= rank(old_flush) && flush != Z_FINISH) {
        return std::unexpected(ZError::buf());
    }

    // 5. No input after the stream was finished.
    if (m_status == Status::FinishState && !input.empty())
        return std::unexpected(ZError::buf());

    // 6. Raw deflate has no header.
    if (m_status == Status::InitState && m_wrap == 0)
        m_status = Status::BusyState;

    // 7. The zlib header.
    if (m_status == Status::InitState) {
        std::uint32_t header = (8 + ((m_w_bits - 8) << 4)) << 8;
        std::uint32_t level_flags = 0;
        if (m_strategy >= Z_HUFFMAN_ONLY || m_level < 2)
            level_flags = 0;
        else if (m_level < 6)
            level_flags = 1;
        else if (m_level == 6)
            level_flags = 2;
        else
            level_flags = 3;
        header |= level_flags << 6;
        if (m_strstart != 0)
            header |= 0x20; // a preset dictionary
        header += 31 - (header % 31);
        put_short_msb(header);
        if (m_strstart != 0) {
            put_short_msb(m_adler >> 16);
            put_short_msb(m_adler & 0xFFFF);
        }
        m_adler = 1;
        m_status = Status::BusyState;
        flush_pending();
        if (pending_count() != 0)
            return full();
    }

    // 8. The gzip header.
    if (m_status == Status::GzipState) {
        m_adler = 0;
        put_byte(0x1F);
        put_byte(0x8B);
        put_byte(8);
        std::uint8_t xfl = m_level == 9 ? 2 : (m_strategy >= Z_HUFFMAN_ONLY || m_level < 2) ? 4 : 0;
        if (!m_gzhead) {
            for (int i = 0; i < 5; ++i)
                put_byte(0); // FLG and MTIME
            put_byte(xfl);
            put_byte(3); // OS: Unix
            m_status = Status::BusyState;
            flush_pending();
            if (pending_count() != 0)
                return full();
        } else {
            const GzHeader& h = *m_gzhead;
            put_byte(static_cast<std::uint8_t>((h.text ? 1 : 0) | (h.hcrc ? 2 : 0) | (h.extra ? 4 : 0)
                | (h.name ? 8 : 0) | (h.comment ? 16 : 0)));
            for (int shift = 0; shift < 32; shift += 8)
                put_byte(static_cast<std::uint8_t>(h.time >> shift));
            put_byte(xfl);
            put_byte(h.os);
            if (h.extra) {
                put_byte(static_cast<std::uint8_t>(h.extra->size() & 0xFF));
                put_byte(static_cast<std::uint8_t>((h.extra->size() >> 8) & 0xFF));
            }
            if (h.hcrc)
                m_adler = crc32(m_adler, std::span<const std::uint8_t>(m_pending.data() + m_pending_out, pending_count()));
            m_gzindex = 0;
            m_status = Status::ExtraState;
        }
    }

    // Appends header bytes to pending, under the header CRC when asked.
    auto append_header_bytes = [&](std::span<const std::uint8_t> bytes) {
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
        if (m_gzhead->hcrc)
            m_adler = crc32(m_adler, bytes);
    };

    // 9. The extra field, up to its 16-bit length.
    if (m_status == Status::ExtraState) {
        if (m_gzhead->extra) {
            const Bytes& extra = *m_gzhead->extra;
            std::size_t length = extra.size() & 0xFFFF;
            if (m_gzindex < length)
                append_header_bytes(std::span<const std::uint8_t>(extra.data() + m_gzindex, length - m_gzindex));
            m_gzindex = 0;
        }
        m_status = Status::NameState;
    }

    // 10. The name and the comment, each cut at a zero byte and ended by one.
    auto append_text = [&](const std::optional<Bytes>& text) {
        if (!text)
            return;
        auto end = std::find(text->begin(), text->end(), std::uint8_t { 0 });
        Bytes bytes(text->begin(), end);
        bytes.push_back(0);
        append_header_bytes(bytes);
    };
    if (m_status == Status::NameState) {
        append_text(m_gzhead->name);
        m_status = Status::CommentState;
    }
    if (m_status == Status::CommentState) {
        append_text(m_gzhead->comment);
        m_status = Status::HcrcState;
    }

    // 11. The header CRC.
    if (m_status == Status::HcrcState) {
        if (m_gzhead->hcrc) {
            put_byte(static_cast<std::uint8_t>(m_adler & 0xFF));
            put_byte(static_cast<std::uint8_t>((m_adler >> 8) & 0xFF));
            m_adler = 0;
        }
        m_status = Status::BusyState;
        flush_pending();
        if (pending_count() != 0)
            return full();
    }

    // 12. Compress.
    if (!input.empty() || m_lookahead != 0 || (flush != Z_NO_FLUSH && m_status != Status::FinishState)) {
        BlockState state = BlockState::NeedMore;
        if (m_level == 0)
            state = deflate_stored(flush);
        else if (m_strategy == Z_HUFFMAN_ONLY)
            state = deflate_huff(flush);
        else if (m_strategy == Z_RLE)
            state = deflate_rle(flush);
        else if (m_routine == Routine::Fast)
            state = deflate_fast(flush);
        else if (m_routine == Routine::Slow)
            state = deflate_slow(flush);
        else
            state = deflate_stored(flush);

        if (state == BlockState::FinishStarted || state == BlockState::FinishDone)
            m_status = Status::FinishState;
        if (state == BlockState::NeedMore || state == BlockState::FinishStarted) {
            if (m_avail_out == 0)
                m_last_flush = -1;
            return done(false);
        }
        if (state == BlockState::BlockDone) {
            if (flush == Z_PARTIAL_FLUSH) {
                tr_align();
            } else if (flush != Z_BLOCK) {
                // An empty stored block ends on a byte boundary for the reader.
                tr_stored_block(std::nullopt, 0, false);
                if (flush == Z_FULL_FLUSH) {
                    clear_hash();
                    if (m_lookahead == 0) {
                        m_strstart = 0;
                        m_block_start = 0;
                        m_insert = 0;
                    }
                }
            }
            flush_pending();
            if (m_avail_out == 0)
                return full();
        }
    }

    // 13. Only a finishing call writes the trailer.
    if (flush != Z_FINISH)
        return done(false);

    // 14. Raw deflate has none, and a trailer is written once.
    if (m_wrap <= 0)
        return done(true);

    // 15. The trailer.
    if (m_wrap == 2) {
        for (int shift = 0; shift < 32; shift += 8)
            put_byte(static_cast<std::uint8_t>(m_adler >> shift));
        for (int shift = 0; shift < 32; shift += 8)
            put_byte(static_cast<std::uint8_t>(m_total_in >> shift));
    } else {
        put_short_msb(m_adler >> 16);
        put_short_msb(m_adler & 0xFFFF);
    }
    flush_pending();
    m_wrap = -m_wrap;
    return done(pending_count() == 0);
}

} // namespace hv::zlib::deflate

namespace hv::zlib {

ZResult<Bytes> deflate_all(deflate::State& state, std::span<const std::uint8_t> input, int flush,
    std::span<const std::uint64_t> limits, std::uint64_t& cursor)
{
    // 1. Nothing produced yet.
    Bytes result;
    std::span<const std::uint8_t> remaining = input;
    for (;;) {
        // 2. This call's output limit.
        std::uint64_t limit = 16384;
        if (cursor < limits.size())
            limit = limits[cursor];
        else if (!limits.empty())
            limit = limits.back();
        cursor += 1;

        // 3. One call.
        auto call = state.deflate(remaining, limit, flush);

        // 4. No progress ends the loop; other errors pass on.
        if (!call) {
            if (call.error().kind == ZError::Kind::Buf)
                return result;
            return std::unexpected(call.error());
        }

        // 5. Gather the output; the unread input goes to the next call.
        result.insert(result.end(), call->output.begin(), call->output.end());
        remaining = remaining.subspan(call->consumed);

        // 6. Until the stream ends or a call leaves room and input. A call that
        //    neither wrote nor read anything would only repeat itself.
        if (call->stream_end)
            return result;
        if (call->output.size() != limit && remaining.empty())
            return result;
        if (call->output.empty() && call->consumed == 0)
            return result;
    }
}

} // namespace hv::zlib
