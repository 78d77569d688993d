// The decoder's state machine: the call contract, the bit reader, and the
// decoding of stored, fixed and dynamic blocks. The framing steps (header,
// trailer, dictionary) are in framing.cpp.
#include "hv/zlib/inflate.hpp"

#include <algorithm>
#include <cstring>

#include "hv/base/try.hpp"
#include "hv/zlib/checksum.hpp"

#include "adler32.hpp"
#include "inflate_tables.hpp"

namespace hv::zlib::inflate {

namespace {


constexpr std::uint8_t code_length_order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

// The window is cut back to its last 32 KiB when a call ends with more than
// 128 KiB in it.
constexpr std::size_t window_trim_above = 131072;
constexpr std::size_t window_keep = 32768;

using StepResult = ZResult<std::optional<InflateStatus>>;

// The fast loop runs while this much input is left (a whole item of at most
// 48 bits always fits, with a full 8-byte load) and this much output room (what
// one turn writes at most: the literals of one refill, two bytes per bit at most,
// and the longest copy, with 8 bytes of a wide copy's overrun).
constexpr std::size_t fast_input = 8;
constexpr std::uint64_t fast_output = 2 * 64 + 258 + 8;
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
        // 4. Fixed codes: the same tables for every block, built once.
        m_fixed_codes = true;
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
    // Pairs of literals repay their table only over a block of some length; the
    // input at hand tells (a short one ends soon).
    constexpr std::size_t pairs_worth_input = 4096;
    auto pairs = m_in.size() - m_pos >= pairs_worth_input ? DecodeTable::Pairs::Yes : DecodeTable::Pairs::No;
    m_dynamic_codes = BlockCodes::of(std::move(*lit_table), std::move(*dist_table), pairs);
    m_fixed_codes = false;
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

const BlockCodes& Inflater::codes() const
{
    static const BlockCodes fixed = [] {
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
        return BlockCodes::of(std::move(*literals), std::move(*distance_codes));
    }();
    if (m_fixed_codes)
        return fixed;
    HV_ASSERT(m_dynamic_codes, "a block of dynamic codes has its codes");
    return *m_dynamic_codes;
}

ZResult<std::optional<InflateStatus>> Inflater::codes_step(Bytes& out, std::size_t out_start, std::uint64_t limit)
{
    const Huffman& lit_table = codes().literals;
    const Huffman& dist_table = codes().distances;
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


namespace {

// Copies `length` bytes from `distance` bytes back, where the source lies wholly
// in the output written so far; may write up to 7 bytes past the end (spare room,
// overwritten later). A distance below 8 repeats its pattern 8 bytes at a time.
inline void copy_match(std::uint8_t* to, std::uint64_t distance, std::uint64_t length)
{
    const std::uint8_t* from = to - distance;
    std::uint8_t* end = to + length;
    if (distance >= 8) {
        do {
            std::uint64_t word;
            std::memcpy(&word, from, 8);
            std::memcpy(to, &word, 8);
            from += 8;
            to += 8;
        } while (to < end);
        return;
    }
    if (distance == 1) {
        std::memset(to, *from, length);
        return;
    }
    // The pattern spread over 8 bytes, stored at steps that are whole periods.
    std::uint8_t pattern[8];
    for (std::size_t i = 0; i < 8; ++i)
        pattern[i] = from[i % distance];
    const std::uint64_t step = 8 - 8 % distance;
    do {
        std::memcpy(to, pattern, 8);
        to += step;
    } while (to < end);
}

} // namespace

ZResult<std::optional<InflateStatus>> Inflater::fast_codes(Bytes& out, std::size_t out_start, std::uint64_t limit)
{
    const BlockCodes& block = codes();
    const std::uint32_t* literal_table = block.literal_table.entries();
    const std::uint32_t* distance_table = block.distance_table.entries();
    const std::uint64_t literal_mask = (std::uint64_t { 1 } << block.literal_table.root_bits()) - 1;
    const std::uint64_t distance_mask = (std::uint64_t { 1 } << block.distance_table.root_bits()) - 1;
    const unsigned literal_root = block.literal_table.root_bits();
    const unsigned distance_root = block.distance_table.root_bits();
    const std::uint64_t window_limit = std::uint64_t { 1 } << m_wbits;

    // The bit reader in locals for the loop; written back on every way out.
    const std::uint8_t* input = m_in.data();
    const std::size_t input_end = m_in.size();
    std::size_t pos = m_pos;
    std::uint64_t bit_buf = m_bit_buf;
    std::uint32_t bit_count = m_bit_count;

    // Output is written through a pointer into spare room; the list is cut back
    // to what was written on every way out.
    std::size_t end = out.size();
    struct Writeback {
        Inflater& self;
        Bytes& out;
        std::size_t& end;
        std::size_t& pos;
        std::uint64_t& bit_buf;
        std::uint32_t& bit_count;
        ~Writeback()
        {
            out.resize(end);
            self.m_pos = pos;
            self.m_bit_buf = bit_buf & ((std::uint64_t { 1 } << bit_count) - 1);
            self.m_bit_count = bit_count;
        }
    } writeback { *this, out, end, pos, bit_buf, bit_count };

    // An entry's link followed: the second-level entry under the bits past the root.
    auto follow = [](const std::uint32_t* table, std::uint32_t found, std::uint64_t bits, unsigned root) {
        std::uint32_t op = (found >> 8) & 0xFF;
        if (!(op & DecodeTable::op_link))
            return found;
        std::uint64_t index = (bits >> root) & ((std::uint64_t { 1 } << (op & 0x0F)) - 1);
        return table[(found >> 16) + index];
    };

    std::uint8_t* o = out.data();
    std::size_t room_end = out.size(); // where the spare room ends
    for (;;) {
        // 1. Enough input for a whole item with one 8-byte load, and output room
        //    for one turn.
        std::uint64_t produced = end - out_start;
        if (input_end - pos < fast_input || limit - produced < fast_output)
            return go_on();
        if (room_end < end + fast_output) {
            // Room up to the list's capacity when that is enough (nothing moves),
            // else a larger block of it.
            out.resize(std::max<std::size_t>(end + fast_output, std::min(out.capacity(), end + fast_room)));
            o = out.data();
            room_end = out.size();
        }

        // 2. Refill to 56 bits or more with one 8-byte load; the bits above the
        //    count are the next input bits, loaded again by the next refill.
        std::uint64_t word;
        std::memcpy(&word, input + pos, 8);
        bit_buf |= word << bit_count;
        pos += (63 - bit_count) >> 3;
        bit_count |= 56;

        // 3. Literals, one or two per lookup, while the buffer holds a whole code;
        //    the item after them is handled here only when all of it is in the
        //    buffer, else after the next refill.
        std::uint32_t found = follow(literal_table, literal_table[bit_buf & literal_mask], bit_buf, literal_root);
        std::uint32_t op = (found >> 8) & 0xFF;
        if (op <= DecodeTable::op_two_literals) {
            for (;;) {
                std::uint32_t bits = found & 0xFF;
                bit_buf >>= bits;
                bit_count -= bits;
                if (op == DecodeTable::op_literal) {
                    o[end++] = static_cast<std::uint8_t>(found >> 16);
                } else {
                    o[end] = static_cast<std::uint8_t>(found >> 16);
                    o[end + 1] = static_cast<std::uint8_t>(found >> 24);
                    end += 2;
                }
                if (bit_count < 15)
                    break;
                // The common case first: a literal in the root table.
                found = literal_table[bit_buf & literal_mask];
                op = (found >> 8) & 0xFF;
                if (op > DecodeTable::op_two_literals) {
                    found = follow(literal_table, found, bit_buf, literal_root);
                    op = (found >> 8) & 0xFF;
                    if (op > DecodeTable::op_two_literals)
                        break;
                }
            }
            if (op <= DecodeTable::op_two_literals || bit_count < 48)
                continue;
            produced = end - out_start;
        }

        // 4. The end of the block, or a length.
        std::uint32_t bits = found & 0xFF;
        if (op == DecodeTable::op_end) {
            bit_buf >>= bits;
            bit_count -= bits;
            m_mode = InflateMode::BlockHeader;
            return go_on();
        }
        if (!(op & DecodeTable::op_base))
            return std::unexpected(data("invalid literal/length code"));
        bit_buf >>= bits;
        bit_count -= bits;
        std::uint32_t extra = op & 0x0F;
        std::uint64_t length = (found >> 16) + (bit_buf & ((std::uint64_t { 1 } << extra) - 1));
        bit_buf >>= extra;
        bit_count -= extra;

        // 5. Its distance (a code of at most 15 bits and 13 extra bits: the 48
        //    bits an item takes at most were in the buffer).
        found = follow(distance_table, distance_table[bit_buf & distance_mask], bit_buf, distance_root);
        op = (found >> 8) & 0xFF;
        if (!(op & DecodeTable::op_base))
            return std::unexpected(data("invalid distance code"));
        bits = found & 0xFF;
        bit_buf >>= bits;
        bit_count -= bits;
        extra = op & 0x0F;
        std::uint64_t distance = (found >> 16) + (bit_buf & ((std::uint64_t { 1 } << extra) - 1));
        bit_buf >>= extra;
        bit_count -= extra;
        if (distance > m_window.size() + produced || distance > window_limit)
            return std::unexpected(data("invalid distance too far back"));

        // 6. The copy: wide where it lies in this call's output, byte by byte where
        //    it reaches back into the window of earlier calls.
        if (distance <= produced) {
            copy_match(o + end, distance, length);
        } else {
            for (std::uint64_t i = 0; i < length; ++i) {
                std::uint64_t done = end + i - out_start;
                o[end + i] = distance <= done ? o[end + i - distance] : m_window[m_window.size() - (distance - done)];
            }
        }
        end += length;
    }
}

} // namespace hv::zlib::inflate
