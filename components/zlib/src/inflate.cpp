// The decoder's state machine: the call contract, the bit reader, and the
// decoding of stored, fixed and dynamic blocks. The framing steps (header,
// trailer, dictionary) are in framing.cpp.
#include "hv/zlib/inflate.hpp"

#include <algorithm>
#include <cstring>

#include "hv/base/try.hpp"
#include "hv/zlib/checksum.hpp"

#include "adler32.hpp"

namespace hv::zlib::inflate {

namespace {

constexpr std::uint16_t length_base[29] = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
    35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
constexpr std::uint8_t length_extra[29] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
    3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
constexpr std::uint16_t distance_base[30] = { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
constexpr std::uint8_t distance_extra[30] = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };

constexpr std::uint8_t code_length_order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

// The window is cut back to its last 32 KiB when a call ends with more than
// 128 KiB in it.
constexpr std::size_t window_trim_above = 131072;
constexpr std::size_t window_keep = 32768;

using StepResult = ZResult<std::optional<InflateStatus>>;

// The fast loop runs while this much input is left (a whole item of at most
// 48 bits always fits, with a full 8-byte load) and this much output room (the
// longest copy).
constexpr std::size_t fast_input = 8;
constexpr std::uint64_t fast_output = 258;
// Spare room added to the output at a time: zero-filled once and usually
// written before the loop leaves (the list keeps its capacity when cut back).
constexpr std::size_t fast_room = 32768;

StepResult stop(InflateStatus::Kind kind) { return std::optional<InflateStatus>(InflateStatus { kind, 0 }); }
StepResult go_on() { return std::optional<InflateStatus>(); }

} // namespace

ZError data(std::string_view message) { return ZError::data(std::string(message)); }

Inflater::Inflater(InflateWrapper wrap, unsigned wbits)
    : m_mode(wrap == InflateWrapper::Raw ? InflateMode::BlockHeader : InflateMode::Header)
    , m_wbits(wbits)
    , m_wrap(wrap)
{
}

void Inflater::restore(const Savepoint& point)
{
    m_pos = point.pos;
    m_bit_buf = point.bit_buf;
    m_bit_count = point.bit_count;
}


bool Inflater::need_bits(std::uint32_t count)
{
    while (m_bit_count < count) {
        if (!load_byte())
            return false;
    }
    return true;
}


std::optional<std::uint32_t> Inflater::bits(std::uint32_t count)
{
    if (m_bit_count < count && !load_byte())
        return std::nullopt;
    return static_cast<std::uint32_t>(take_bits(count));
}

void Inflater::align_to_byte()
{
    std::uint32_t drop = m_bit_count % 8;
    m_bit_buf >>= drop;
    m_bit_count -= drop;
}

std::int32_t Inflater::decode(const Huffman& table)
{
    // 1. Refill to at least 9 bits when the input allows.
    if (m_bit_count < 9) {
        bool was_empty = m_bit_count == 0;
        if (load_byte() && was_empty)
            load_byte();
    }

    // 2. Direct lookup of codes of up to 9 bits.
    const Huffman::FastEntry& entry = table.fast()[m_bit_buf & 511];
    if (entry.length != 0 && entry.length <= std::min<std::uint32_t>(m_bit_count, 9)) {
        take_bits(entry.length);
        return entry.symbol;
    }

    // 3. Canonical decoding, one bit at a time, consuming nothing until a code
    //    matches.
    const auto& counts = table.counts();
    std::int32_t code = 0;
    std::int32_t first = 0;
    std::int32_t index = 0;
    for (std::uint32_t length = 1; length <= 15; ++length) {
        if (!need_bits(length))
            return needs_input;
        code |= static_cast<std::int32_t>((m_bit_buf >> (length - 1)) & 1);
        std::int32_t count = counts[length];
        if (code - count < first) {
            take_bits(length);
            return table.symbols()[static_cast<std::size_t>(index + code - first)];
        }
        index += count;
        first = 2 * (first + count);
        code <<= 1;
    }
    return invalid;
}

std::uint8_t Inflater::history_at(const Bytes& out, std::size_t out_start, std::uint64_t back) const
{
    std::size_t produced = out.size() - out_start;
    if (back <= produced)
        return out[out.size() - back];
    return m_window[m_window.size() - (back - produced)];
}

ZResult<InflateStatus> Inflater::inflate(std::span<const std::uint8_t> input, Bytes& out, std::uint64_t limit)
{
    if (m_spent)
        return std::unexpected(ZError::stream());

    // 1. The input of this call: the bytes held from earlier calls (from the first
    //    whole byte the bit reader still holds) followed by the new ones, or the new
    //    ones in place when nothing is held.
    const std::size_t keep_from = m_pos - m_bit_count / 8;
    const bool holding = keep_from < m_held.size();
    if (holding) {
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(keep_from));
        m_held.insert(m_held.end(), input.begin(), input.end());
        m_pos -= keep_from;
        m_in = m_held;
    } else {
        m_held.clear();
        m_in = input;
        m_pos = 0;
    }
    const std::size_t out_start = out.size();

    // 2. The steps, then the closing work.
    ZResult<InflateStatus> result = run(out, out_start, limit);
    close_call(out, out_start, true);

    // 3. What is left of the caller's bytes is kept for the next call, with the
    //    whole bytes the bit reader holds, so take_unconsumed can give them back.
    if (!holding) {
        std::size_t from = m_pos - m_bit_count / 8;
        m_held.assign(input.begin() + static_cast<std::ptrdiff_t>(from), input.end());
        m_pos -= from;
    }
    m_in = m_held;
    return result;
}

ZResult<Inflater::WholeStatus> Inflater::inflate_whole(std::span<const std::uint8_t> input, Bytes& out, std::uint64_t limit)
{
    if (m_spent || m_pos < m_held.size())
        return std::unexpected(ZError::stream());
    m_spent = true;
    m_in = input;
    m_pos = 0;
    const std::size_t out_start = out.size();
    ZResult<InflateStatus> result = run(out, out_start, limit);
    close_call(out, out_start, false);
    std::size_t consumed = m_pos - m_bit_count / 8;
    m_in = {};
    if (!result)
        return std::unexpected(std::move(result.error()));
    return WholeStatus { *result, consumed };
}

ZResult<InflateStatus> Inflater::run(Bytes& out, std::size_t out_start, std::uint64_t limit)
{
    m_check_through_call.reset();
    for (;;) {
        std::uint64_t produced = out.size() - out_start;
        if (m_mode != InflateMode::Check && m_mode != InflateMode::Done && produced >= limit)
            return InflateStatus { InflateStatus::Kind::OutputFull, 0 };
        StepResult step = [&]() -> StepResult {
            switch (m_mode) {
            case InflateMode::Header:
                return header_step();
            case InflateMode::BlockHeader:
                return block_header_step();
            case InflateMode::Stored:
                return stored_step(out, out_start, limit);
            case InflateMode::Codes:
                return codes_step(out, out_start, limit);
            case InflateMode::Check:
                return check_step(out, out_start);
            case InflateMode::Done:
                return stop(InflateStatus::Kind::StreamEnd);
            }
            HV_UNREACHABLE("unknown inflate mode");
        }();
        auto finished = HV_TRY(std::move(step));
        if (finished)
            return *finished;
    }
}

void Inflater::close_call(const Bytes& out, std::size_t out_start, bool keep_window)
{
    // 1. Check value and byte count.
    std::span<const std::uint8_t> produced(out.data() + out_start, out.size() - out_start);
    if (m_check_through_call)
        m_check = *m_check_through_call; // the trailer step has just computed it
    else if (m_gzip)
        m_check = crc32(m_check, produced);
    else if (m_wrap == InflateWrapper::Zlib || m_wrap == InflateWrapper::Auto)
        m_check = adler32_update(m_check, produced);
    m_total_out += produced.size();
    if (!keep_window)
        return;

    // 2. The window takes this call's output; past 128 KiB only its last 32 KiB
    //    are kept (taken straight from the tail, without growing it first).
    std::size_t window_size = m_window.size() + produced.size();
    if (window_size <= window_trim_above) {
        m_window.insert(m_window.end(), produced.begin(), produced.end());
    } else if (produced.size() >= window_keep) {
        m_window.assign(produced.end() - static_cast<std::ptrdiff_t>(window_keep), produced.end());
    } else {
        m_window.erase(m_window.begin(), m_window.end() - static_cast<std::ptrdiff_t>(window_keep - produced.size()));
        m_window.insert(m_window.end(), produced.begin(), produced.end());
    }
}

Bytes Inflater::take_unconsumed()
{
    // 1. Hand the whole bytes of the bit reader back to the input.
    m_pos -= m_bit_count / 8;
    m_bit_count %= 8;
    m_bit_buf &= (std::uint64_t { 1 } << m_bit_count) - 1;

    // 2. The rest of the input; the partial byte's bits stay in the reader.
    Bytes rest(m_held.begin() + static_cast<std::ptrdiff_t>(m_pos), m_held.end());
    m_held.clear();
    m_in = m_held;
    m_pos = 0;
    return rest;
}

ZResult<std::optional<InflateStatus>> Inflater::block_header_step()
{
    // 1. After the last block comes the trailer.
    if (m_last_block) {
        m_mode = InflateMode::Check;
        return go_on();
    }

    // 2. BFINAL and BTYPE, under a savepoint that covers the whole block header.
    Savepoint point = save();
    if (!need_bits(3)) {
        restore(point);
        return stop(InflateStatus::Kind::NeedsInput);
    }
    bool final_block = take_bits(1) != 0;
    std::uint32_t type = static_cast<std::uint32_t>(take_bits(2));

    switch (type) {
    case 0: {
        // 3. Stored: LEN and its complement, from the next byte boundary.
        align_to_byte();
        if (!need_bits(32)) {
            restore(point);
            return stop(InflateStatus::Kind::NeedsInput);
        }
        std::uint32_t len = static_cast<std::uint32_t>(take_bits(16));
        std::uint32_t nlen = static_cast<std::uint32_t>(take_bits(16));
        if ((len ^ nlen) != 0xFFFF)
            return std::unexpected(data("invalid stored block lengths"));
        m_last_block = final_block;
        m_stored_left = len;
        m_mode = InflateMode::Stored;
        return go_on();
    }
    case 1: {
        // 4. Fixed codes: the same two tables for every block, built once.
        static const std::pair<Huffman, Huffman> fixed = [] {
            std::uint8_t lengths[288];
            std::fill(lengths, lengths + 144, 8);
            std::fill(lengths + 144, lengths + 256, 9);
            std::fill(lengths + 256, lengths + 280, 7);
            std::fill(lengths + 280, lengths + 288, 8);
            std::uint8_t distances[32];
            std::fill(distances, distances + 32, 5);
            auto literals = Huffman::build(lengths, false);
            auto distance_codes = Huffman::build(distances, false);
            HV_ASSERT(literals && distance_codes, "the fixed codes always build");
            return std::pair { std::move(*literals), std::move(*distance_codes) };
        }();
        m_lit_table = fixed.first;
        m_dist_table = fixed.second;
        m_last_block = final_block;
        m_mode = InflateMode::Codes;
        return go_on();
    }
    case 2: {
        // 5. Dynamic codes.
        auto header = HV_TRY(dynamic_header());
        if (header.has_value()) {
            restore(point);
            return header;
        }
        m_last_block = final_block;
        m_mode = InflateMode::Codes;
        return go_on();
    }
    default:
        // 6. The reserved type.
        return std::unexpected(data("invalid block type"));
    }
}

ZResult<std::optional<InflateStatus>> Inflater::dynamic_header()
{
    // 1. The three counts, all read before any test.
    if (!need_bits(14))
        return stop(InflateStatus::Kind::NeedsInput);
    std::uint32_t hlit = static_cast<std::uint32_t>(take_bits(5));
    std::uint32_t hdist = static_cast<std::uint32_t>(take_bits(5));
    std::uint32_t hclen = static_cast<std::uint32_t>(take_bits(4));
    if (hlit > 29 || hdist > 29)
        return std::unexpected(data("too many length or distance symbols"));

    // 2. The code-length code.
    std::uint8_t code_lengths[19] = {};
    for (std::uint32_t i = 0; i < hclen + 4; ++i) {
        auto value = bits(3);
        if (!value)
            return stop(InflateStatus::Kind::NeedsInput);
        code_lengths[code_length_order[i]] = static_cast<std::uint8_t>(*value);
    }
    auto code_table = Huffman::build(code_lengths, true);
    if (!code_table)
        return std::unexpected(data("invalid code lengths set"));

    // 3. The code lengths of both codes, in one list.
    const std::size_t total = hlit + 257 + hdist + 1;
    std::uint8_t lengths[320] = {};
    std::size_t filled = 0;
    while (filled < total) {
        std::int32_t symbol = decode(*code_table);
        if (symbol == needs_input)
            return stop(InflateStatus::Kind::NeedsInput);
        if (symbol == invalid)
            return std::unexpected(data("invalid code lengths set"));
        if (symbol < 16) {
            lengths[filled++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t repeated = 0;
        std::uint32_t count = 0;
        if (symbol == 16) {
            if (filled == 0)
                return std::unexpected(data("invalid bit length repeat"));
            auto extra = bits(2);
            if (!extra)
                return stop(InflateStatus::Kind::NeedsInput);
            repeated = lengths[filled - 1];
            count = 3 + *extra;
        } else if (symbol == 17) {
            auto extra = bits(3);
            if (!extra)
                return stop(InflateStatus::Kind::NeedsInput);
            count = 3 + *extra;
        } else {
            auto extra = bits(7);
            if (!extra)
                return stop(InflateStatus::Kind::NeedsInput);
            count = 11 + *extra;
        }
        if (filled + count > total)
            return std::unexpected(data("invalid bit length repeat"));
        std::fill(lengths + filled, lengths + filled + count, repeated);
        filled += count;
    }

    // 4. A block must be able to end.
    if (lengths[256] == 0)
        return std::unexpected(data("invalid code -- missing end-of-block"));

    // 5. The two tables of the block.
    auto lit_table = Huffman::build(std::span<const std::uint8_t>(lengths, hlit + 257), false);
    if (!lit_table)
        return std::unexpected(data("invalid literal/lengths set"));
    auto dist_table = Huffman::build(std::span<const std::uint8_t>(lengths + hlit + 257, hdist + 1), false);
    if (!dist_table)
        return std::unexpected(data("invalid distances set"));
    m_lit_table = std::move(lit_table);
    m_dist_table = std::move(dist_table);
    return go_on();
}

ZResult<std::optional<InflateStatus>> Inflater::stored_step(Bytes& out, std::size_t out_start, std::uint64_t limit)
{
    while (m_stored_left > 0) {
        std::uint64_t produced = out.size() - out_start;
        if (produced >= limit)
            return stop(InflateStatus::Kind::OutputFull);
        if (m_bit_count >= 8) {
            out.push_back(static_cast<std::uint8_t>(take_bits(8)));
            m_stored_left -= 1;
            continue;
        }
        if (m_pos >= m_in.size())
            return stop(InflateStatus::Kind::NeedsInput);
        // The reader is byte-aligned and empty: copy straight from the input.
        std::uint64_t n = std::min<std::uint64_t>({ m_stored_left, limit - produced, m_in.size() - m_pos });
        const std::uint8_t* from = m_in.data() + m_pos;
        out.insert(out.end(), from, from + n);
        m_pos += n;
        m_stored_left -= n;
    }
    m_mode = InflateMode::BlockHeader;
    return go_on();
}

ZResult<std::optional<InflateStatus>> Inflater::codes_step(Bytes& out, std::size_t out_start, std::uint64_t limit)
{
    const Huffman& lit_table = *m_lit_table;
    const Huffman& dist_table = *m_dist_table;
    for (;;) {
        // 1. Finish a copy that stopped at the output limit.
        if (m_pending_copy) {
            auto [length, distance] = *m_pending_copy;
            m_pending_copy.reset();
            std::uint64_t room = limit - (out.size() - out_start);
            std::uint64_t n = std::min(length, room);
            // Each byte is appended before the next is taken, so a distance
            // below the length repeats the last distance bytes.
            for (std::uint64_t i = 0; i < n; ++i)
                out.push_back(history_at(out, out_start, distance));
            if (n < length) {
                m_pending_copy.emplace(length - n, distance);
                return stop(InflateStatus::Kind::OutputFull);
            }
        }

        // 2. The output limit.
        if (out.size() - out_start >= limit)
            return stop(InflateStatus::Kind::OutputFull);

        // With ample input and output room, whole items cannot be cut short:
        // decode them in the fast loop, which needs no savepoints.
        if (m_in.size() - m_pos >= fast_input && limit - (out.size() - out_start) >= fast_output) {
            auto fast = fast_codes(out, out_start, limit);
            if (!fast || fast->has_value() || m_mode != InflateMode::Codes)
                return fast;
            continue;
        }

        // 3. A literal/length symbol, under a savepoint that covers the whole
        //    item (symbol, extra bits, distance and its extra bits).
        Savepoint point = save();
        std::int32_t symbol = decode(lit_table);
        if (symbol == needs_input)
            return stop(InflateStatus::Kind::NeedsInput);
        if (symbol == invalid)
            return std::unexpected(data("invalid literal/length code"));

        // 4. A literal.
        if (symbol < 256) {
            out.push_back(static_cast<std::uint8_t>(symbol));
            continue;
        }

        // 5. The end of the block.
        if (symbol == 256) {
            m_mode = InflateMode::BlockHeader;
            return go_on();
        }

        // 6. A length.
        if (symbol > 285)
            return std::unexpected(data("invalid literal/length code"));
        std::uint32_t code = static_cast<std::uint32_t>(symbol - 257);
        std::uint64_t length = length_base[code];
        if (length_extra[code] > 0) {
            if (!need_bits(length_extra[code])) {
                restore(point);
                return stop(InflateStatus::Kind::NeedsInput);
            }
            length += take_bits(length_extra[code]);
        }

        // 7. A distance.
        std::int32_t dist_symbol = decode(dist_table);
        if (dist_symbol == needs_input) {
            restore(point);
            return stop(InflateStatus::Kind::NeedsInput);
        }
        if (dist_symbol == invalid || dist_symbol > 29)
            return std::unexpected(data("invalid distance code"));
        std::uint64_t distance = distance_base[dist_symbol];
        if (distance_extra[dist_symbol] > 0) {
            if (!need_bits(distance_extra[dist_symbol])) {
                restore(point);
                return stop(InflateStatus::Kind::NeedsInput);
            }
            distance += take_bits(distance_extra[dist_symbol]);
        }

        // 8. The history must reach that far back.
        if (distance > m_window.size() + (out.size() - out_start) || distance > (std::uint64_t { 1 } << m_wbits))
            return std::unexpected(data("invalid distance too far back"));

        // 9. Copy.
        m_pending_copy.emplace(length, distance);
    }
}


ZResult<std::optional<InflateStatus>> Inflater::fast_codes(Bytes& out, std::size_t out_start, std::uint64_t limit)
{
    const Huffman& lit_table = *m_lit_table;
    const Huffman& dist_table = *m_dist_table;
    const std::uint64_t window_limit = std::uint64_t { 1 } << m_wbits;

    // Output is written through a pointer into spare room; the list is cut back
    // to what was written on every way out.
    std::size_t end = out.size();
    struct Trim {
        Bytes& out;
        std::size_t& end;
        ~Trim() { out.resize(end); }
    } trim { out, end };

    for (;;) {
        std::uint64_t produced = end - out_start;
        if (m_in.size() - m_pos < fast_input || limit - produced < fast_output)
            return go_on();
        if (out.size() < end + fast_output + 8)
            out.resize(end + fast_room);
        std::uint8_t* o = out.data();

        // Refill to at least 56 bits with one 8-byte load.
        if (m_bit_count < 48) {
            std::uint64_t word;
            std::memcpy(&word, m_in.data() + m_pos, 8);
            std::uint32_t bytes = (63 - m_bit_count) >> 3;
            m_bit_buf |= word << m_bit_count;
            m_pos += bytes;
            m_bit_count += bytes * 8;
            m_bit_buf &= (std::uint64_t { 1 } << m_bit_count) - 1;
        }

        // A literal/length symbol.
        std::int32_t symbol;
        const Huffman::FastEntry& entry = lit_table.fast()[m_bit_buf & 511];
        if (entry.length != 0) {
            take_bits(entry.length);
            symbol = entry.symbol;
        } else {
            symbol = decode(lit_table);
            if (symbol == invalid)
                return std::unexpected(data("invalid literal/length code"));
        }
        if (symbol < 256) {
            o[end++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        if (symbol == 256) {
            m_mode = InflateMode::BlockHeader;
            return go_on();
        }
        if (symbol > 285)
            return std::unexpected(data("invalid literal/length code"));
        std::uint32_t code = static_cast<std::uint32_t>(symbol - 257);
        std::uint64_t length = length_base[code] + take_bits(length_extra[code]);

        // Its distance.
        std::int32_t dist_symbol;
        const Huffman::FastEntry& dist_entry = dist_table.fast()[m_bit_buf & 511];
        if (dist_entry.length != 0) {
            take_bits(dist_entry.length);
            dist_symbol = dist_entry.symbol;
        } else {
            dist_symbol = decode(dist_table);
        }
        if (dist_symbol == invalid || dist_symbol > 29)
            return std::unexpected(data("invalid distance code"));
        std::uint64_t distance = distance_base[dist_symbol] + take_bits(distance_extra[dist_symbol]);
        if (distance > m_window.size() + produced || distance > window_limit)
            return std::unexpected(data("invalid distance too far back"));

        // The copy, byte by byte where it overlaps itself or reaches back into
        // the window of earlier calls.
        if (distance <= produced) {
            const std::uint8_t* from = o + end - distance;
            std::uint8_t* to = o + end;
            if (distance >= 8) {
                // Eight bytes at a time; the copy may run up to 7 bytes past its
                // end into the spare room, which later writes overwrite.
                for (std::uint64_t i = 0; i < length; i += 8)
                    std::memcpy(to + i, from + i, 8);
            } else {
                for (std::uint64_t i = 0; i < length; ++i)
                    to[i] = from[i];
            }
        } else {
            for (std::uint64_t i = 0; i < length; ++i) {
                std::uint64_t back = distance;
                std::uint64_t done = end + i - out_start;
                o[end + i] = back <= done ? o[end + i - back] : m_window[m_window.size() - (back - done)];
            }
        }
        end += length;
    }
}

} // namespace hv::zlib::inflate
