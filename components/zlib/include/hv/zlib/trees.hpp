// The Huffman trees of the deflate compressor: per-node records of one code,
// and the static tables of the fixed codes and of the length and distance
// codes, built once per process.
#pragma once

#include <array>
#include <cstdint>

namespace hv::zlib::trees {

inline constexpr int length_codes = 29;
inline constexpr int literals = 256;
inline constexpr int l_codes = literals + 1 + length_codes; // 286
inline constexpr int d_codes = 30;
inline constexpr int bl_codes = 19;
inline constexpr int heap_size = 2 * l_codes + 1; // 573
inline constexpr int max_bits = 15;
inline constexpr int max_bl_bits = 7;
inline constexpr int end_block = 256;

// One node of a tree: a symbol (below the alphabet size) or an internal node.
struct Node {
    std::uint32_t freq = 0; // symbol frequency; for internal nodes the sum of the children
    std::uint16_t code = 0; // the code, bit-reversed for sending least significant bit first
    std::uint16_t dad = 0;  // parent node while the tree is built
    std::uint16_t len = 0;  // code length in bits (0: symbol absent)
};

// One code of a block. Every tree has room for the largest node count (573),
// so the three trees of a block share one shape.
struct Tree {
    std::array<Node, heap_size> nodes {};
    int max_code = 0; // largest symbol with a non-zero frequency
};

struct Tables {
    std::array<Node, l_codes + 2> static_ltree {}; // 288 codes of the fixed literal/length code
    std::array<Node, d_codes> static_dtree {};
    std::array<std::uint8_t, 256> length_code {}; // match length - 3 -> length code
    std::array<std::uint8_t, 512> dist_code {};   // see d_code
    std::array<std::uint32_t, length_codes> base_length {};
    std::array<std::uint32_t, d_codes> base_dist {};
};

inline constexpr std::array<std::uint8_t, length_codes> extra_lbits = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
inline constexpr std::array<std::uint8_t, d_codes> extra_dbits = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7,
    7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };
inline constexpr std::array<std::uint8_t, bl_codes> extra_blbits = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2,
    3, 7 };
inline constexpr std::array<std::uint8_t, bl_codes> bl_order = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13,
    2, 14, 1, 15 };

// The static tables, built on first use and shared read-only afterwards.
const Tables& tables();

// Assigns canonical codes, bit-reversed, to symbols 0..max_code of nodes from
// the count of codes of each length.
void gen_codes(Node* nodes, int max_code, const std::array<std::uint16_t, max_bits + 1>& bl_count);

// The distance code of d = distance - 1.
inline std::uint8_t d_code(const Tables& t, unsigned d) { return d < 256 ? t.dist_code[d] : t.dist_code[256 + (d >> 7)]; }

} // namespace hv::zlib::trees
