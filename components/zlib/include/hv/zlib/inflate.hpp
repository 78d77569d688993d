// The streaming decoder of deflate data, bare or inside zlib or gzip framing.
// An Inflater is fed input in pieces and appends decoded bytes to a caller's
// list, never more than the call's limit; it resumes exactly where a call
// stopped, whether the input ran out or the limit was reached.
//
//   auto inflater = HV_TRY(Inflater::create(15));        // zlib framing
//   auto status = HV_TRY(inflater.inflate(input, out, limit));
//   if (status.kind == InflateStatus::Kind::StreamEnd) rest = inflater.take_unconsumed();
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/base/assert.hpp"
#include "hv/zlib/error.hpp"

namespace hv::zlib::inflate {

// The Data error with this message.
ZError data(std::string_view message);

// The decoding table of one canonical prefix code: a 9-bit direct table for
// short codes, backed by a bit-at-a-time canonical decoder.
class Huffman {
public:
    struct FastEntry {
        std::uint16_t symbol = 0;
        std::uint8_t length = 0; // 0: no code here
    };

    // The table of the given code lengths (0 to 15 each, 0 = no code), or
    // nothing when they do not form an acceptable code. strict (the code-length
    // code) refuses every incomplete code but the empty one; otherwise a single
    // 1-bit code is also accepted.
    static std::optional<Huffman> build(std::span<const std::uint8_t> lengths, bool strict);

    const std::array<std::uint16_t, 16>& counts() const { return m_counts; }
    const std::vector<std::uint16_t>& symbols() const { return m_symbols; }
    const std::array<FastEntry, 512>& fast() const { return m_fast; }

private:
    std::array<std::uint16_t, 16> m_counts {};
    std::vector<std::uint16_t> m_symbols;
    std::array<FastEntry, 512> m_fast {};
};

// The multi-level table the fast decoding loop reads one item from: a root table
// indexed by the next root bits of input, linking to second-level tables for
// longer codes. An entry holds everything the loop needs: the bits its code takes,
// and either one literal, two literals (two short codes in a row, taken in one
// lookup), a length or distance base with its count of extra bits, the end of the
// block, a link, or an invalid code.
class DecodeTable {
public:
    enum class Alphabet : std::uint8_t { LiteralLength, Distance };

    // Entry layout: bits 0-7 the code bits to take, bits 8-15 the operation,
    // bits 16-31 the value.
    static constexpr std::uint32_t op_literal = 0x00;     // value: the byte
    static constexpr std::uint32_t op_two_literals = 0x01; // value: first | second << 8
    static constexpr std::uint32_t op_base = 0x10;         // | extra bits; value: length or distance base
    static constexpr std::uint32_t op_end = 0x20;          // the end of the block
    static constexpr std::uint32_t op_link = 0x40;         // | index bits; value: where the table starts
    static constexpr std::uint32_t op_invalid = 0x80;

    // Whether literal/length entries may hold two literals (with a 10-bit root):
    // worth building for a block long enough to repay it; without them the root
    // is 9 bits, quicker to fill. The same decoding either way.
    enum class Pairs : std::uint8_t { No, Yes };

    // The table of a code the Huffman builder accepted.
    static DecodeTable build(const Huffman& code, Alphabet alphabet, Pairs pairs = Pairs::Yes);

    const std::uint32_t* entries() const { return m_entries.data(); }
    unsigned root_bits() const { return m_root_bits; }

private:
    std::vector<std::uint32_t> m_entries;
    unsigned m_root_bits = 0;
};

// The codes of one block: the canonical decoders of the careful path and the
// tables of the fast loop.
struct BlockCodes {
    Huffman literals;
    Huffman distances;
    DecodeTable literal_table;
    DecodeTable distance_table;

    // Both tables of a pair of codes.
    static BlockCodes of(Huffman literals, Huffman distances, DecodeTable::Pairs pairs = DecodeTable::Pairs::Yes);
};

enum class InflateWrapper : std::uint8_t { Raw = 0, Zlib = 1, Gzip = 2, Auto = 3 };

enum class InflateMode : std::uint8_t { Header = 0, BlockHeader = 1, Stored = 2, Codes = 3, Check = 4, Done = 5 };

// The result of a successful call.
struct InflateStatus {
    enum class Kind : std::uint8_t { NeedsInput, OutputFull, StreamEnd, NeedDictionary };
    Kind kind = Kind::NeedsInput;
    std::uint32_t dict_id = 0; // NeedDictionary only

    bool operator==(const InflateStatus&) const = default;
};

class Inflater {
public:
    // A decoder for a window-bits value: -15..-8 raw deflate, 0 or 8..15 zlib,
    // 24..31 gzip, 32 and above either (by the first two bytes). Any other
    // value is a Stream error.
    static ZResult<Inflater> create(int window_bits);

    // Decodes what the buffered input and these bytes allow, appending at most
    // limit bytes to out. Running out of input is NeedsInput, never an error;
    // invalid data is a Data error with the reason.
    ZResult<InflateStatus> inflate(std::span<const std::uint8_t> input, Bytes& out, std::uint64_t limit);

    // The input not consumed yet (whole bytes held by the bit reader included);
    // the buffered input is emptied.
    Bytes take_unconsumed();

    // For a caller that holds all the input there is and keeps it: decodes from
    // `input` in place, appending at most limit bytes to out, and answers the
    // status with how many bytes of `input` the decoding took (whole bytes left in
    // the bit reader given back, as take_unconsumed does). Nothing is copied or
    // kept, so the decoder is spent afterwards: a later inflate or inflate_whole is
    // a Stream error. Only for a decoder that has been given no input before.
    struct WholeStatus {
        InflateStatus status;
        std::size_t consumed = 0;
    };
    ZResult<WholeStatus> inflate_whole(std::span<const std::uint8_t> input, Bytes& out, std::uint64_t limit);

    // Gives a preset dictionary: after NeedDictionary (its Adler-32 must match
    // the id, else Data "invalid dictionary"), or at any time for raw deflate;
    // otherwise a Stream error.
    ZResult<void> set_dictionary(std::span<const std::uint8_t> dictionary);

    InflateMode mode() const { return m_mode; }
    InflateWrapper wrapper() const { return m_wrap; }
    unsigned window_bits() const { return m_wbits; }
    std::uint64_t total_out() const { return m_total_out; }
    std::size_t window_size() const { return m_window.size(); }

private:
    // What a read that may run out of input gives: a value, or nothing when the
    // input ended first.
    enum class Step : std::uint8_t { Continue, Stop };
    struct Savepoint {
        std::uint64_t pos;
        std::uint64_t bit_buf;
        std::uint32_t bit_count;
    };
    static constexpr std::int32_t needs_input = -1;
    static constexpr std::int32_t invalid = -2;

    Inflater(InflateWrapper wrap, unsigned wbits);

    Savepoint save() const { return { m_pos, m_bit_buf, m_bit_count }; }
    void restore(const Savepoint& point);

    bool load_byte()
    {
        if (m_pos >= m_in.size())
            return false;
        m_bit_buf |= static_cast<std::uint64_t>(m_in[m_pos++]) << m_bit_count;
        m_bit_count += 8;
        return true;
    }
    bool need_bits(std::uint32_t count);
    std::uint64_t take_bits(std::uint32_t count)
    {
        std::uint64_t value = m_bit_buf & ((std::uint64_t { 1 } << count) - 1);
        m_bit_buf >>= count;
        m_bit_count -= count;
        return value;
    }
    std::optional<std::uint32_t> bits(std::uint32_t count);
    std::optional<std::uint32_t> byte() { return bits(8); }
    void align_to_byte();
    std::int32_t decode(const Huffman& table);

    // The byte `back` positions before the end of the history: the window of
    // earlier calls followed by this call's output.
    std::uint8_t history_at(const Bytes& out, std::size_t out_start, std::uint64_t back) const;

    ZResult<std::optional<InflateStatus>> header_step();
    ZResult<std::optional<InflateStatus>> zlib_header(std::uint32_t cmf, std::uint32_t flg);
    ZResult<std::optional<InflateStatus>> gzip_header();
    ZResult<std::optional<InflateStatus>> block_header_step();
    ZResult<std::optional<InflateStatus>> dynamic_header();
    ZResult<std::optional<InflateStatus>> stored_step(Bytes& out, std::size_t out_start, std::uint64_t limit);
    ZResult<std::optional<InflateStatus>> codes_step(Bytes& out, std::size_t out_start, std::uint64_t limit);
    ZResult<std::optional<InflateStatus>> fast_codes(Bytes& out, std::size_t out_start, std::uint64_t limit);
    ZResult<std::optional<InflateStatus>> check_step(const Bytes& out, std::size_t out_start);
    // Runs the steps over m_in until one ends the call.
    ZResult<InflateStatus> run(Bytes& out, std::size_t out_start, std::uint64_t limit);
    // The closing work of a call, errors included: check value and byte count, and,
    // when the decoder goes on, the window.
    void close_call(const Bytes& out, std::size_t out_start, bool keep_window);

    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_pending_copy; // (length, distance)
    InflateMode m_mode = InflateMode::BlockHeader;
    std::uint64_t m_stored_left = 0;
    Bytes m_held;                      // input kept between calls, from m_pos on
    std::span<const std::uint8_t> m_in; // the input of the running call (m_held or the caller's)
    Bytes m_window; // history of earlier calls; this call's output is appended when it ends
    // The codes of the current block: the fixed ones (shared, built once) or the
    // block's own.
    const BlockCodes& codes() const;
    std::optional<BlockCodes> m_dynamic_codes;
    bool m_fixed_codes = false;
    bool m_dict_needed = false;
    std::uint32_t m_dict_id = 0;
    std::uint64_t m_pos = 0;
    std::uint64_t m_bit_buf = 0;
    std::uint32_t m_bit_count = 0;
    std::uint64_t m_total_out = 0;
    unsigned m_wbits = 15;
    std::uint32_t m_check = 0;
    std::optional<std::uint32_t> m_check_through_call; // check over this call's output, once the trailer matched it
    bool m_last_block = false;
    bool m_gzip = false;
    bool m_have_dict = false;
    bool m_spent = false; // inflate_whole ran
    InflateWrapper m_wrap = InflateWrapper::Raw;
};

} // namespace hv::zlib::inflate
