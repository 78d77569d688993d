// The streaming deflate compressor: raw deflate, zlib streams or gzip members.
// For the same parameters and the same sequence of calls (input, output limit,
// flush mode) it produces the same bytes as the zlib library, so compressed
// data can be part of the hashed world state.
//
//   auto state = HV_TRY(State::create(6, 15, 8, Z_DEFAULT_STRATEGY, false));
//   auto bytes = HV_TRY(deflate_all(state, input, Z_FINISH, {}, cursor));
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/zlib/error.hpp"
#include "hv/zlib/trees.hpp"

namespace hv::zlib::deflate {

// Flush modes, ordered Z_NO_FLUSH < Z_BLOCK < Z_PARTIAL_FLUSH < Z_SYNC_FLUSH <
// Z_FULL_FLUSH < Z_FINISH.
inline constexpr int Z_NO_FLUSH = 0;
inline constexpr int Z_PARTIAL_FLUSH = 1;
inline constexpr int Z_SYNC_FLUSH = 2;
inline constexpr int Z_FULL_FLUSH = 3;
inline constexpr int Z_FINISH = 4;
inline constexpr int Z_BLOCK = 5;

// Strategies.
inline constexpr int Z_DEFAULT_STRATEGY = 0;
inline constexpr int Z_FILTERED = 1;
inline constexpr int Z_HUFFMAN_ONLY = 2;
inline constexpr int Z_RLE = 3;
inline constexpr int Z_FIXED = 4;

// The optional contents of a gzip header.
struct GzHeader {
    bool text = false;
    bool hcrc = false;
    std::optional<Bytes> extra;
    std::optional<Bytes> name;    // written up to its first zero byte
    std::optional<Bytes> comment; // likewise
    std::uint32_t time = 0;
    std::uint8_t os = 0;

    bool operator==(const GzHeader&) const = default;
};

// What one call of State::deflate gives back.
struct Deflated {
    Bytes output;
    bool stream_end = false;
    std::size_t consumed = 0; // input bytes read; the rest must be passed again
};

class State {
public:
    // A compressor. level -1 means 6; window_bits -15..-9 raw, 8..15 zlib,
    // 25..31 gzip; mem_level 1..9; strategy 0..4. word_hash selects the
    // four-byte hash (other candidate chains, so other bytes than zlib's).
    // Any parameter out of range is a Stream error.
    static ZResult<State> create(int level, int window_bits, int mem_level, int strategy, bool word_hash);

    // Stores the gzip header to write; a Stream error (header dropped) unless
    // this is a gzip compressor.
    ZResult<void> set_header(GzHeader header);

    // Primes the window with a dictionary; for zlib streams before the header is
    // written. A Stream error for gzip, after the zlib header, or with input
    // pending in the window.
    ZResult<void> set_dictionary(std::span<const std::uint8_t> dictionary);

    // Changes level and strategy, first flushing the data compressed so far
    // when the routine changes; returns the bytes that flush produced. Errors:
    // Stream for a parameter out of range; any error of the flush (nothing
    // changed then); Buf when the flush could not empty the window.
    ZResult<Bytes> params(int level, int strategy);

    // Compresses input with the flush mode, producing at most avail_out bytes.
    // Input not consumed (see Deflated::consumed) is not kept: pass it again.
    // Errors: Stream after the stream was finished (except Z_FINISH); Buf for
    // avail_out 0, for a call that can make no progress, or for input after
    // the stream was finished.
    ZResult<Deflated> deflate(std::span<const std::uint8_t> input, std::uint64_t avail_out, int flush);

    int level() const { return m_level; }
    int strategy() const { return m_strategy; }
    std::uint32_t adler() const { return m_adler; }
    std::uint64_t total_in() const { return m_total_in; }
    std::uint64_t total_out() const { return m_total_out; }

private:
    enum class Status : std::uint8_t {
        InitState,
        GzipState,
        ExtraState,
        NameState,
        CommentState,
        HcrcState,
        BusyState,
        FinishState,
    };
    enum class BlockState : std::uint8_t { NeedMore, BlockDone, FinishStarted, FinishDone };
    enum class Routine : std::uint8_t { Stored, Fast, Slow };

    State() = default;
    void reset();
    void set_configuration(int level);

    // Output of the current call.
    void flush_pending();
    void put_byte(std::uint8_t value) { m_pending.push_back(value); }
    void put_short_msb(std::uint32_t value);
    std::size_t pending_count() const { return m_pending.size() - m_pending_out; }
    std::uint64_t input_left() const { return m_input.size() - m_next_in; }

    // Trees and block writer (trees.cpp).
    void init_block();
    void send_bits(std::uint32_t value, int length);
    void send_code(int symbol, const trees::Node* tree) { send_bits(tree[symbol].code, tree[symbol].len); }
    void bi_flush();
    void bi_windup();
    void pqdownheap(const trees::Node* tree, int k);
    void build_tree(trees::Tree& tree, const trees::Node* static_tree, const std::uint8_t* extra, int extra_base,
        int elems, int max_length);
    void scan_tree(trees::Tree& tree, int max_code);
    void send_tree(const trees::Tree& tree, int max_code);
    int build_bl_tree();
    void send_all_trees(int lcodes, int dcodes, int blcodes);
    void compress_block(const trees::Node* ltree, const trees::Node* dtree);
    bool tally_lit(std::uint8_t c);
    bool tally_dist(unsigned distance, unsigned length);
    void tr_flush_block(std::optional<std::size_t> start, std::uint64_t stored_len, bool last);
    void tr_stored_block(std::optional<std::size_t> start, std::uint64_t stored_len, bool last);
    void tr_align();

    // Match finder and compression routines (match.cpp).
    void fill_window();
    void checksum_input(std::uint8_t* to, std::size_t length);
    std::uint32_t read_buf(std::uint8_t* to, std::size_t size);
    void update_hash(std::uint8_t c) { m_ins_h = ((m_ins_h << m_hash_shift) ^ c) & m_hash_mask; }
    std::uint16_t insert_string(std::size_t position);
    std::uint64_t longest_match(std::uint64_t cur_match);
    void slide_hash();
    void clear_hash();
    void flush_block_only(bool last);
    BlockState deflate_stored(int flush);
    BlockState deflate_fast(int flush);
    BlockState deflate_slow(int flush);
    BlockState deflate_huff(int flush);
    BlockState deflate_rle(int flush);

    // Parameters and stream progress.
    int m_level = 0;
    int m_strategy = 0;
    int m_wrap = 0;
    Status m_status = Status::InitState;
    std::optional<GzHeader> m_gzhead;
    std::size_t m_gzindex = 0;
    int m_last_flush = -2;
    std::uint32_t m_adler = 0;

    // The current call: its input, its output and the room left in it.
    std::span<const std::uint8_t> m_input;
    std::size_t m_next_in = 0;
    Bytes* m_output = nullptr;
    std::uint64_t m_avail_out = 0;
    std::uint64_t m_total_in = 0;
    std::uint64_t m_total_out = 0;

    // Compressed bytes not yet moved to the output.
    Bytes m_pending;
    std::size_t m_pending_out = 0;
    std::size_t m_pending_buf_size = 0;

    // Window and hash chains.
    unsigned m_w_bits = 0;
    std::size_t m_w_size = 0;
    std::size_t m_w_mask = 0;
    Bytes m_window;
    std::size_t m_window_size = 0;
    std::vector<std::uint16_t> m_prev;
    std::vector<std::uint16_t> m_head;
    unsigned m_hash_bits = 0;
    std::size_t m_hash_size = 0;
    std::uint32_t m_hash_mask = 0;
    unsigned m_hash_shift = 0;
    std::size_t m_lit_bufsize = 0;
    bool m_word_hash = false;
    const trees::Tables* m_tables = nullptr;

    // The level's configuration row.
    Routine m_routine = Routine::Stored;
    std::uint64_t m_good_match = 0;
    std::uint64_t m_max_lazy_match = 0;
    std::uint64_t m_nice_match = 0;
    std::uint64_t m_max_chain_length = 0;

    // Match finder.
    std::uint64_t m_strstart = 0;
    std::int64_t m_block_start = 0;
    std::uint64_t m_lookahead = 0;
    std::uint64_t m_match_start = 0;
    std::uint64_t m_match_length = 0;
    std::uint64_t m_prev_length = 0;
    std::uint64_t m_prev_match = 0;
    bool m_match_available = false;
    std::uint64_t m_insert = 0;
    std::uint32_t m_ins_h = 0;
    std::uint64_t m_high_water = 0;
    int m_matches = 0;

    // Trees and symbols of the current block.
    trees::Tree m_dyn_ltree;
    trees::Tree m_dyn_dtree;
    trees::Tree m_bl_tree;
    std::array<std::uint16_t, trees::heap_size> m_heap {};
    int m_heap_len = 0;
    int m_heap_max = 0;
    std::array<std::uint8_t, trees::heap_size> m_depth {};
    std::array<std::uint16_t, trees::max_bits + 1> m_bl_count {};
    std::vector<std::uint16_t> m_d_buf;
    Bytes m_l_buf;
    std::size_t m_sym_next = 0;
    std::size_t m_sym_end = 0;
    std::uint64_t m_opt_len = 0;
    std::uint64_t m_static_len = 0;
    std::uint16_t m_bi_buf = 0;
    int m_bi_valid = 0;
};

} // namespace hv::zlib::deflate

namespace hv::zlib {

// Compresses input in calls of State::deflate whose output limits come from
// limits (entry cursor, then the last entry for every later call; 16,384 when
// the list is empty), until the stream ends, a call cannot fill its limit, or
// no progress is possible. cursor is advanced by one per call.
ZResult<Bytes> deflate_all(deflate::State& state, std::span<const std::uint8_t> input, int flush,
    std::span<const std::uint64_t> limits, std::uint64_t& cursor);

} // namespace hv::zlib
