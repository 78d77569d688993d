// The entropy-coding half of the compressor: symbol counts, length-limited
// Huffman codes per block, the choice between stored, fixed and dynamic
// blocks, and the bit writer that fills the pending buffer.
#include "hv/zlib/trees.hpp"

#include <algorithm>

#include "hv/base/assert.hpp"
#include "hv/zlib/deflate.hpp"

#include "deflate_inline.hpp"

namespace hv::zlib::trees {

namespace {

// Reverses the low length bits of code. Huffman codes go out from their top bit while the bit
// buffer empties from its low end, so codes are stored already reversed. For example, 011 with
// length 3 becomes 110. The length must be at least 1, because the loop body runs before its test.
std::uint16_t bi_reverse(unsigned code, int length)
{
    unsigned result = 0;
    do {
        result |= code & 1;
        code >>= 1;
        result <<= 1;
    } while (--length > 0);
    // The loop shifts once more than needed after the last bit; this takes that shift back.
    return static_cast<std::uint16_t>(result >> 1);
}

Tables build_tables()
{
    Tables t;

    // Length codes: length - 3 -> code; length 258 takes code 28 itself.
    unsigned length = 0;
    int code = 0;
    for (code = 0; code < length_codes - 1; ++code) {
        t.base_length[code] = length;
        for (unsigned n = 0; n < (1u << extra_lbits[code]); ++n)
            t.length_code[length++] = static_cast<std::uint8_t>(code);
    }
    // The loop above stops with length at 256 and code at 28, having given entry 255 (match length
    // 258) to code 27. Overwriting it gives the longest match a code with no extra bits.
    t.length_code[length - 1] = static_cast<std::uint8_t>(code);
    t.base_length[length_codes - 1] = 0;

    // Distance codes: the first 256 entries for distances below 257, the next
    // 256 for the larger ones in steps of 128.
    unsigned dist = 0;
    for (code = 0; code < 16; ++code) {
        t.base_dist[code] = dist;
        for (unsigned n = 0; n < (1u << extra_dbits[code]); ++n)
            t.dist_code[dist++] = static_cast<std::uint8_t>(code);
    }
    // From here dist counts steps of 128: 256 becomes 2. Code 16, with 7 extra bits, gets base 2
    // << 7 = 256 and fills the single entry 258.
    dist >>= 7;
    for (; code < d_codes; ++code) {
        t.base_dist[code] = dist << 7;
        for (unsigned n = 0; n < (1u << (extra_dbits[code] - 7)); ++n)
            t.dist_code[256 + dist++] = static_cast<std::uint8_t>(code);
    }

    // The fixed literal/length code.
    std::array<std::uint16_t, max_bits + 1> bl_count {};
    // All 288 symbols take part, even the two past l_codes that are never sent, since leaving them
    // out would change the counts from which gen_codes derives the 9-bit codes.
    for (int n = 0; n <= 287; ++n) {
        std::uint16_t len = n <= 143 ? 8 : n <= 255 ? 9 : n <= 279 ? 7 : 8;
        t.static_ltree[n].len = len;
        bl_count[len] += 1;
    }
    gen_codes(t.static_ltree.data(), l_codes + 1, bl_count);

    // The fixed distance code: five bits each.
    for (int n = 0; n < d_codes; ++n) {
        t.static_dtree[n].len = 5;
        t.static_dtree[n].code = bi_reverse(static_cast<unsigned>(n), 5);
    }
    return t;
}

} // namespace

// Built on the first call and shared by later ones; the language runs the initialization of a
// local static once, even with concurrent callers.
const Tables& tables()
{
    static const Tables value = build_tables();
    return value;
}

// Derives the codes from the lengths alone, so that a decoder can rebuild them. Codes of one
// length are consecutive in symbol order. max_code is inclusive, and bl_count must agree with the
// lengths in nodes and hold 0 at index 0.
void gen_codes(Node* nodes, int max_code, const std::array<std::uint16_t, max_bits + 1>& bl_count)
{
    std::array<std::uint16_t, max_bits + 1> next_code {};
    unsigned code = 0;
    for (int bits = 1; bits <= max_bits; ++bits) {
        // The first code of each length follows the last of the shorter one, with a bit appended.
        // With the fixed counts of 24, 152 and 112 for lengths 7, 8 and 9, the first codes are 0,
        // (0 + 24) << 1 = 48 and (48 + 152) << 1 = 400.
        code = (code + bl_count[bits - 1]) << 1;
        next_code[bits] = static_cast<std::uint16_t>(code);
    }
    for (int n = 0; n <= max_code; ++n) {
        int len = nodes[n].len;
        if (len == 0)
            continue;
        nodes[n].code = bi_reverse(next_code[len]++, len);
    }
}

} // namespace hv::zlib::trees

namespace hv::zlib::deflate {

using namespace trees;

void State::init_block()
{
    for (int n = 0; n < l_codes; ++n)
        m_dyn_ltree.nodes[n].freq = 0;
    for (int n = 0; n < d_codes; ++n)
        m_dyn_dtree.nodes[n].freq = 0;
    for (int n = 0; n < bl_codes; ++n)
        m_bl_tree.nodes[n].freq = 0;
    // compress_block ends with this symbol once per block, so it is counted in advance and is sure
    // to get a code.
    m_dyn_ltree.nodes[end_block].freq = 1;
    m_opt_len = m_static_len = 0;
    m_sym_next = 0;
    m_matches = 0;
}

// Writes out only whole bytes, low byte first. Up to 7 bits stay in the buffer and are joined by
// whatever is sent next.
void State::bi_flush()
{
    if (m_bi_valid == 16) {
        put_byte(static_cast<std::uint8_t>(m_bi_buf & 0xFF));
        put_byte(static_cast<std::uint8_t>(m_bi_buf >> 8));
        m_bi_buf = 0;
        m_bi_valid = 0;
    } else if (m_bi_valid >= 8) {
        put_byte(static_cast<std::uint8_t>(m_bi_buf & 0xFF));
        m_bi_buf >>= 8;
        m_bi_valid -= 8;
    }
}

// Unlike bi_flush, this also writes a partly filled byte, so output continues on a byte boundary:
// 3 waiting bits take one byte, 9 take two.
void State::bi_windup()
{
    if (m_bi_valid > 8) {
        put_byte(static_cast<std::uint8_t>(m_bi_buf & 0xFF));
        put_byte(static_cast<std::uint8_t>(m_bi_buf >> 8));
    } else if (m_bi_valid > 0) {
        put_byte(static_cast<std::uint8_t>(m_bi_buf & 0xFF));
    }
    m_bi_buf = 0;
    m_bi_valid = 0;
}

// Restores heap order below k, assuming both subtrees are already in order. The heap starts at
// index 1, so the children of k are 2k and 2k + 1. Smaller children move up into the hole until v
// fits.
void State::pqdownheap(const Node* tree, int k)
{
    // Equal frequencies are ordered by subtree depth, so that the trees stay
    // shallow where it costs nothing.
    auto smaller = [&](int n, int m) {
        return tree[n].freq < tree[m].freq || (tree[n].freq == tree[m].freq && m_depth[n] <= m_depth[m]);
    };
    int v = m_heap[k];
    int j = k << 1;
    while (j <= m_heap_len) {
        if (j < m_heap_len && smaller(m_heap[j + 1], m_heap[j]))
            j += 1;
        if (smaller(v, m_heap[j]))
            break;
        m_heap[k] = m_heap[j];
        k = j;
        j <<= 1;
    }
    m_heap[k] = static_cast<std::uint16_t>(v);
}

// Turns the frequencies in the tree into code lengths and codes, and adds the block's cost to
// m_opt_len and m_static_len. m_heap serves twice: the live heap shrinks at its low end while
// finished nodes pile up from its high end. Joined nodes are numbered from elems up, so nodes
// needs room beyond the symbols.
void State::build_tree(Tree& tree_record, const Node* static_tree, const std::uint8_t* extra, int extra_base,
    int elems, int max_length)
{
    Node* tree = tree_record.nodes.data();

    // 1. The symbols that occur go into the heap.
    m_heap_len = 0;
    m_heap_max = heap_size;
    int max_code = -1;
    for (int n = 0; n < elems; ++n) {
        if (tree[n].freq != 0) {
            m_heap[++m_heap_len] = static_cast<std::uint16_t>(n);
            max_code = n;
            m_depth[n] = 0;
        } else {
            tree[n].len = 0;
        }
    }

    // 2. At least two codes, so that no code is shorter than one bit.
    while (m_heap_len < 2) {
        // With no symbol in use, 0 and 1 are added; with only symbol 5 in use, 0 is added.
        int node = max_code < 2 ? ++max_code : 0;
        m_heap[++m_heap_len] = static_cast<std::uint16_t>(node);
        tree[node].freq = 1;
        m_depth[node] = 0;
        // Step 7 will charge the added symbol one bit, although it is never sent. Taking it off
        // beforehand cancels that; the unsigned total may wrap below zero for a moment and comes
        // back.
        m_opt_len -= 1;
        if (static_tree)
            m_static_len -= static_tree[node].len;
    }

    // 3. The largest symbol that occurs.
    tree_record.max_code = max_code;

    // 4. Heap order.
    for (int n = m_heap_len / 2; n >= 1; --n)
        pqdownheap(tree, n);

    // 5. Join the two least frequent nodes until one is left; the removed nodes
    //    are stored downward from heap_max, sorted by frequency.
    int node = elems;
    do {
        int n = m_heap[1];
        m_heap[1] = m_heap[m_heap_len--];
        pqdownheap(tree, 1);
        int m = m_heap[1];
        m_heap[--m_heap_max] = static_cast<std::uint16_t>(n);
        m_heap[--m_heap_max] = static_cast<std::uint16_t>(m);
        tree[node].freq = tree[n].freq + tree[m].freq;
        m_depth[node] = static_cast<std::uint8_t>(std::max(m_depth[n], m_depth[m]) + 1);
        tree[n].dad = tree[m].dad = static_cast<std::uint16_t>(node);
        m_heap[1] = static_cast<std::uint16_t>(node++);
        pqdownheap(tree, 1);
    } while (m_heap_len >= 2);

    // 6. The root.
    m_heap[--m_heap_max] = m_heap[1];

    // 7. Bit lengths, from the root down, cut at max_length; the block's cost
    //    under this code and under the fixed one.
    m_bl_count.fill(0);
    tree[m_heap[m_heap_max]].len = 0;
    int overflow = 0;
    // Parents were stored after their children, hence at lower indices, so walking upward finds
    // the parent's length already set.
    for (int h = m_heap_max + 1; h < heap_size; ++h) {
        int n = m_heap[h];
        int bits = tree[tree[n].dad].len + 1;
        if (bits > max_length) {
            bits = max_length;
            overflow += 1;
        }
        tree[n].len = static_cast<std::uint16_t>(bits);
        if (n > max_code)
            continue; // an internal node
        m_bl_count[bits] += 1;
        int xbits = n >= extra_base ? extra[n - extra_base] : 0;
        std::uint64_t f = tree[n].freq;
        m_opt_len += f * static_cast<std::uint64_t>(bits + xbits);
        if (static_tree)
            m_static_len += f * static_cast<std::uint64_t>(static_tree[n].len + xbits);
    }

    // 8. Repair lengths cut at max_length: move leaves down the count table,
    //    then hand the lengths out again from the least frequent symbols up.
    if (overflow > 0) {
        // Each pass moves a leaf from the deepest level above the limit one level down and gives
        // it a cut leaf as its brother. With a limit of 7 and that leaf at 5, level 5 loses one,
        // level 6 gains two and level 7 loses one, so the number of leaves stays the same.
        do {
            int bits = max_length - 1;
            while (m_bl_count[bits] == 0)
                bits -= 1;
            m_bl_count[bits] -= 1;
            m_bl_count[bits + 1] += 2;
            m_bl_count[max_length] -= 1;
            overflow -= 2;
        } while (overflow > 0);
        int h = heap_size;
        for (int bits = max_length; bits != 0; --bits) {
            int n = m_bl_count[bits];
            while (n != 0) {
                int m = m_heap[--h];
                if (m > max_code)
                    continue;
                if (tree[m].len != bits) {
                    // The difference may be negative and wrap, but the sum is still right modulo
                    // 2^64: going from 7 to 6 at frequency 3 takes off 3.
                    m_opt_len += (static_cast<std::uint64_t>(bits) - tree[m].len) * tree[m].freq;
                    tree[m].len = static_cast<std::uint16_t>(bits);
                }
                n -= 1;
            }
        }
    }

    // 9. The codes.
    gen_codes(tree, max_code, m_bl_count);
}

// Counts the symbols that send_tree will use to write these lengths in run-length form. Both walk
// the runs with the same limits and must change together, or send_tree could need a symbol that
// got no code. Nine lengths of 8 count as one 8, one 16 for six repeats, then two more 8s.
void State::scan_tree(Tree& tree_record, int max_code)
{
    Node* tree = tree_record.nodes.data();
    Node* bl = m_bl_tree.nodes.data();
    int prevlen = -1;
    int nextlen = tree[0].len;
    int count = 0;
    int max_count = 7;
    int min_count = 4;
    if (nextlen == 0) {
        max_count = 138;
        min_count = 3;
    }
    // No real length equals this value, so the last run ends at max_code.
    tree[max_code + 1].len = 0xFFFF; // guard, read by send_tree as well
    for (int n = 0; n <= max_code; ++n) {
        int curlen = nextlen;
        nextlen = tree[n + 1].len;
        if (++count < max_count && curlen == nextlen)
            continue;
        if (count < min_count) {
            bl[curlen].freq += static_cast<std::uint32_t>(count);
        } else if (curlen != 0) {
            if (curlen != prevlen)
                bl[curlen].freq += 1;
            bl[16].freq += 1;
        } else if (count <= 10) {
            bl[17].freq += 1;
        } else {
            bl[18].freq += 1;
        }
        count = 0;
        prevlen = curlen;
        if (nextlen == 0) {
            max_count = 138;
            min_count = 3;
        } else if (curlen == nextlen) {
            // The length has just been sent, so a 16 can repeat it at once: 3 to 6 repeats. A new
            // length needs one more at both ends, 4 to 7, as it must first be sent itself.
            max_count = 6;
            min_count = 3;
        } else {
            max_count = 7;
            min_count = 4;
        }
    }
}

// Needs the same max_code as scan_tree, whose guard ends the last run, and the bit-length codes
// made by build_bl_tree.
void State::send_tree(const Tree& tree_record, int max_code)
{
    const Node* tree = tree_record.nodes.data();
    const Node* bl = m_bl_tree.nodes.data();
    int prevlen = -1;
    int nextlen = tree[0].len;
    int count = 0;
    int max_count = 7;
    int min_count = 4;
    if (nextlen == 0) {
        max_count = 138;
        min_count = 3;
    }
    for (int n = 0; n <= max_code; ++n) {
        int curlen = nextlen;
        nextlen = tree[n + 1].len;
        if (++count < max_count && curlen == nextlen)
            continue;
        if (count < min_count) {
            do {
                send_code(curlen, bl);
            } while (--count != 0);
        } else if (curlen != 0) {
            if (curlen != prevlen) {
                send_code(curlen, bl);
                // The length sent just now is part of the run; the 16 covers the rest, 3 to 6,
                // written as 0 to 3.
                count -= 1;
            }
            send_code(16, bl);
            send_bits(static_cast<std::uint32_t>(count - 3), 2);
        } else if (count <= 10) {
            send_code(17, bl);
            send_bits(static_cast<std::uint32_t>(count - 3), 3);
        } else {
            send_code(18, bl);
            send_bits(static_cast<std::uint32_t>(count - 11), 7);
        }
        count = 0;
        prevlen = curlen;
        if (nextlen == 0) {
            max_count = 138;
            min_count = 3;
        } else if (curlen == nextlen) {
            max_count = 6;
            min_count = 3;
        } else {
            max_count = 7;
            min_count = 4;
        }
    }
}

// Runs after the literal and distance trees are built, since their lengths are its input. Both
// scans must precede build_tree, which needs the counts of the two together.
int State::build_bl_tree()
{
    scan_tree(m_dyn_ltree, m_dyn_ltree.max_code);
    scan_tree(m_dyn_dtree, m_dyn_dtree.max_code);
    build_tree(m_bl_tree, nullptr, extra_blbits.data(), 0, bl_codes, max_bl_bits);

    // The bit-length code lengths are sent in bl_order; trailing zeros are cut.
    int max_blindex = bl_codes - 1;
    for (; max_blindex >= 3; --max_blindex) {
        if (m_bl_tree.nodes[bl_order[max_blindex]].len != 0)
            break;
    }
    // Adds the header: 3 bits for each length sent and 14 for the three counts. With max_blindex
    // 18 that is 57 + 14 = 71 bits.
    m_opt_len += 3 * (static_cast<std::uint64_t>(max_blindex) + 1) + 5 + 5 + 4;
    return max_blindex;
}

// Takes counts, not highest indices. lcodes is at least 257 because end_block is always in use, so
// the subtraction cannot go below zero.
void State::send_all_trees(int lcodes, int dcodes, int blcodes)
{
    send_bits(static_cast<std::uint32_t>(lcodes - 257), 5);
    send_bits(static_cast<std::uint32_t>(dcodes - 1), 5);
    send_bits(static_cast<std::uint32_t>(blcodes - 4), 4);
    for (int rank = 0; rank < blcodes; ++rank)
        send_bits(m_bl_tree.nodes[bl_order[rank]].len, 3);
    send_tree(m_dyn_ltree, lcodes - 1);
    send_tree(m_dyn_dtree, dcodes - 1);
}

// Replays the buffered symbols, where distance 0 marks a literal and lc is otherwise the match
// length minus 3. Length 14 at distance 100 gives lc 11: symbol 266 with extra bit 1, then
// distance code 13 with 99 - 96 = 3 in five extra bits.
void State::compress_block(const Node* ltree, const Node* dtree)
{
    const Tables& t = *m_tables;
    for (std::size_t sx = 0; sx < m_sym_next; ++sx) {
        unsigned dist = m_d_buf[sx];
        unsigned lc = m_l_buf[sx];
        if (dist == 0) {
            send_code(static_cast<int>(lc), ltree);
            continue;
        }
        unsigned code = t.length_code[lc];
        send_code(static_cast<int>(code + literals + 1), ltree);
        int extra = extra_lbits[code];
        if (extra != 0)
            send_bits(lc - t.base_length[code], extra);
        dist -= 1;
        code = d_code(t, dist);
        send_code(static_cast<int>(code), dtree);
        extra = extra_dbits[code];
        if (extra != 0)
            send_bits(dist - t.base_dist[code], extra);
    }
    send_code(end_block, ltree);
}

// The length field has 16 bits, so stored_len must not exceed 65535. Without a start only the
// header is written; deflate_stored relies on the length bytes being the last four in m_pending
// and overwrites them. A length of 5 is written as 05 00 FA FF.
void State::tr_stored_block(std::optional<std::size_t> start, std::uint64_t stored_len, bool last)
{
    send_bits(last ? 1 : 0, 3);
    bi_windup();
    put_byte(static_cast<std::uint8_t>(stored_len & 0xFF));
    put_byte(static_cast<std::uint8_t>((stored_len >> 8) & 0xFF));
    put_byte(static_cast<std::uint8_t>(~stored_len & 0xFF));
    put_byte(static_cast<std::uint8_t>((~stored_len >> 8) & 0xFF));
    if (stored_len > 0 && start) {
        const std::uint8_t* from = m_window.data() + *start;
        m_pending.insert(m_pending.end(), from, from + stored_len);
    }
}

// Sends an empty block in the fixed code, ten bits in all, which pushes earlier bits out to the
// decoder without ending the stream.
void State::tr_align()
{
    send_bits(2, 3);
    send_code(end_block, m_tables->static_ltree.data());
    bi_flush();
}

void State::tr_flush_block(std::optional<std::size_t> start, std::uint64_t stored_len, bool last)
{
    const Tables& t = *m_tables;

    // 1. The cost of the block under each kind of code.
    std::uint64_t opt_lenb = 0;
    std::uint64_t static_lenb = 0;
    int max_blindex = 0;
    if (m_level > 0) {
        build_tree(m_dyn_ltree, t.static_ltree.data(), extra_lbits.data(), literals + 1, l_codes, max_bits);
        build_tree(m_dyn_dtree, t.static_dtree.data(), extra_dbits.data(), 0, d_codes, max_bits);
        max_blindex = build_bl_tree();
        // Adds the 3 bits of the block header and rounds up to bytes: 100 bits give 110 >> 3 = 13.
        opt_lenb = (m_opt_len + 3 + 7) >> 3;
        static_lenb = (m_static_len + 3 + 7) >> 3;
        // On a tie the fixed code wins. Making both costs equal is also what selects the fixed
        // branch below.
        if (static_lenb <= opt_lenb || m_strategy == Z_FIXED)
            opt_lenb = static_lenb;
    } else {
        // No trees are built at level 0. This cost always exceeds stored_len + 4, so the block is
        // stored whenever start is set.
        opt_lenb = static_lenb = stored_len + 5;
    }

    // The 4 stands for the length and its complement. start is empty when the block began before
    // the bytes the window still holds, and then the symbols are all that is left to send.
    if (start && stored_len + 4 <= opt_lenb) {
        // 2. Stored, when that is not longer and the data is still in the window.
        tr_stored_block(start, stored_len, last);
    } else if (static_lenb == opt_lenb) {
        // 3. The fixed codes.
        send_bits(2 + (last ? 1 : 0), 3);
        compress_block(t.static_ltree.data(), t.static_dtree.data());
    } else {
        // 4. The block's own codes.
        send_bits(4 + (last ? 1 : 0), 3);
        send_all_trees(m_dyn_ltree.max_code + 1, m_dyn_dtree.max_code + 1, max_blindex + 1);
        compress_block(m_dyn_ltree.nodes.data(), m_dyn_dtree.nodes.data());
    }

    // 5. A new block.
    init_block();
    if (last)
        bi_windup();
}

} // namespace hv::zlib::deflate
