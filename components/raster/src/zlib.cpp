#include "hv/raster/zlib.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "hv/base/assert.hpp"

namespace hv::raster::zlib {

namespace {

// Lengths 3 to 258 from the symbols 257 to 285, distances 1 to 32,768 from the
// distance symbols 0 to 29: base values and extra-bit counts.
constexpr std::array<std::uint16_t, 29> length_base { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35,
    43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
constexpr std::array<std::uint8_t, 29> length_extra { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4,
    4, 4, 4, 5, 5, 5, 5, 0 };
constexpr std::array<std::uint16_t, 30> distance_base { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
constexpr std::array<std::uint8_t, 30> distance_extra { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8,
    9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };

constexpr std::uint32_t window_size = 32768;
constexpr std::uint32_t max_match = 258;
constexpr std::uint32_t max_candidates = 64;
constexpr std::uint32_t hash_size = 32768;
constexpr std::uint32_t no_position = 0xFFFFFFFF;

std::uint32_t adler32(std::span<const std::uint8_t> bytes)
{
    // Sums reduced every 5,552 bytes, the most that cannot overflow 32 bits.
    std::uint32_t a = 1, b = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t end = std::min(bytes.size(), i + 5552);
        for (; i < end; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

// ---- compression -------------------------------------------------------------

// Bits packed least significant first.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : m_out(out) { }
    void put(std::uint32_t value, unsigned count)
    {
        m_buffer |= std::uint64_t(value) << m_count;
        m_count += count;
        while (m_count >= 8) {
            m_out.push_back(static_cast<std::uint8_t>(m_buffer));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    // Fills the last byte with zero bits.
    void finish()
    {
        if (m_count > 0)
            m_out.push_back(static_cast<std::uint8_t>(m_buffer));
        m_buffer = 0;
        m_count = 0;
    }

private:
    Bytes& m_out;
    std::uint64_t m_buffer = 0;
    unsigned m_count = 0;
};

constexpr std::uint32_t reverse(std::uint32_t code, unsigned length)
{
    std::uint32_t out = 0;
    for (unsigned i = 0; i < length; ++i)
        out |= ((code >> i) & 1) << (length - 1 - i);
    return out;
}

// The fixed literal/length codes, bit-reversed so that they go out most significant
// code bit first.
struct FixedCode {
    std::uint16_t bits;
    std::uint8_t length;
};
constexpr std::array<FixedCode, 288> fixed_literal_codes = [] {
    std::array<FixedCode, 288> codes {};
    for (std::uint32_t s = 0; s < 288; ++s) {
        std::uint32_t code, length;
        if (s < 144)
            code = 0x30 + s, length = 8;
        else if (s < 256)
            code = 0x190 + (s - 144), length = 9;
        else if (s < 280)
            code = s - 256, length = 7;
        else
            code = 0xC0 + (s - 280), length = 8;
        codes[s] = FixedCode { static_cast<std::uint16_t>(reverse(code, length)), static_cast<std::uint8_t>(length) };
    }
    return codes;
}();

// Appends the fixed code of one literal/length symbol.
void literal(BitWriter& writer, std::uint32_t symbol)
{
    writer.put(fixed_literal_codes[symbol].bits, fixed_literal_codes[symbol].length);
}

void put_match(BitWriter& writer, std::uint32_t length, std::uint32_t distance)
{
    // The length symbol and its extra bits.
    std::size_t l = std::upper_bound(length_base.begin(), length_base.end(), length) - length_base.begin() - 1;
    literal(writer, 257 + static_cast<std::uint32_t>(l));
    writer.put(length - length_base[l], length_extra[l]);

    // The distance code (5 bits, most significant first) and its extra bits.
    std::size_t d = std::upper_bound(distance_base.begin(), distance_base.end(), distance) - distance_base.begin() - 1;
    writer.put(reverse(static_cast<std::uint32_t>(d), 5), 5);
    writer.put(distance - distance_base[d], distance_extra[d]);
}

} // namespace

Bytes deflate(std::span<const std::uint8_t> bytes)
{
    HV_ASSERT(bytes.size() < no_position, "deflate input past 4 GiB");
    Bytes out;
    out.reserve(bytes.size() / 2 + 16);
    BitWriter writer(out);

    // One final block with the fixed codes: the bits 1, then 01.
    writer.put(0b011, 3);

    // Greedy matching on hash chains. A position has a hash when three bytes start there.
    std::size_t n = bytes.size();
    std::vector<std::uint32_t> head(hash_size, no_position);
    std::vector<std::uint32_t> chain(n, no_position);
    auto hash = [&](std::size_t i) {
        std::uint32_t key = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        return (key * 0x9E3779B1u) >> 17;
    };
    auto enter = [&](std::size_t i) {
        if (i + 2 < n) {
            std::uint32_t h = hash(i);
            chain[i] = head[h];
            head[h] = static_cast<std::uint32_t>(i);
        }
    };

    std::size_t i = 0;
    while (i < n) {
        std::uint32_t best = 0, best_distance = 0;
        if (i + 2 < n) {
            // The candidates, nearest first: at most 64, none farther back than the window;
            // only a strictly longer match replaces the best.
            std::uint32_t limit = static_cast<std::uint32_t>(std::min<std::size_t>(max_match, n - i));
            std::uint32_t candidate = head[hash(i)];
            for (std::uint32_t walked = 0; candidate != no_position && walked < max_candidates; ++walked) {
                if (i - candidate > window_size)
                    break;
                std::uint32_t length = 0;
                while (length < limit && bytes[candidate + length] == bytes[i + length])
                    ++length;
                if (length > best) {
                    best = length;
                    best_distance = static_cast<std::uint32_t>(i - candidate);
                    if (best == limit)
                        break;
                }
                candidate = chain[candidate];
            }
        }
        if (best >= 3) {
            put_match(writer, best, best_distance);
            for (std::size_t k = i; k < i + best; ++k)
                enter(k);
            i += best;
        } else {
            literal(writer, bytes[i]);
            enter(i);
            ++i;
        }
    }

    // The end of the block, and the last byte filled with zero bits.
    literal(writer, 256);
    writer.finish();
    return out;
}

Bytes compress(std::span<const std::uint8_t> bytes)
{
    // 1. The header: deflate with a 32 KiB window, default level, no dictionary.
    Bytes out { 0x78, 0x9C };

    // 2-4. One fixed-code block.
    Bytes data = deflate(bytes);
    out.insert(out.end(), data.begin(), data.end());

    // 5. The Adler-32 of the input, most significant byte first.
    std::uint32_t check = adler32(bytes);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(check >> shift));
    return out;
}

// ---- decompression -----------------------------------------------------------

namespace {

// A canonical prefix code: how many codes each length 1 to 15 has, and the symbols
// with a code, by length and then by value. Any set of lengths is taken as it is; a bit
// sequence that forms no code fails when it is read.
struct Huffman {
    std::array<std::uint16_t, 16> counts {};
    std::vector<std::uint16_t> symbols;

    explicit Huffman(std::span<const std::uint8_t> lengths)
    {
        for (std::uint8_t length : lengths)
            ++counts[length];
        counts[0] = 0;
        std::array<std::uint16_t, 16> offsets {};
        for (int length = 1; length < 15; ++length)
            offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + counts[length]);
        symbols.resize(lengths.size() - std::count(lengths.begin(), lengths.end(), 0));
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
            if (lengths[symbol] != 0)
                symbols[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
    }
};

class Inflater {
public:
    Inflater(std::span<const std::uint8_t> input, std::uint64_t declared) : m_input(input), m_declared(declared) { }

    std::expected<Bytes, std::string> run();

private:
    bool fail(const char* message)
    {
        m_fault = message;
        return false;
    }

    // `count` bits (up to 16), least significant first.
    bool bits(unsigned count, std::uint32_t& value)
    {
        while (m_count < count) {
            if (m_position >= m_input.size())
                return fail("deflate data ends early");
            m_buffer |= std::uint32_t(m_input[m_position++]) << m_count;
            m_count += 8;
        }
        value = m_buffer & ((std::uint32_t(1) << count) - 1);
        m_buffer >>= count;
        m_count -= count;
        return true;
    }

    // One symbol, a bit at a time: after each bit, whether the bits so far form one of
    // the codes of that length.
    bool decode(const Huffman& table, std::uint32_t& symbol)
    {
        std::uint32_t code = 0, first = 0, index = 0;
        for (int length = 1; length <= 15; ++length) {
            std::uint32_t bit;
            if (!bits(1, bit))
                return false;
            code |= bit;
            std::uint32_t count = table.counts[length];
            if (code - first < count) {
                symbol = table.symbols[index + (code - first)];
                return true;
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return fail("invalid Huffman code");
    }

    bool room_for(std::uint64_t more)
    {
        if (m_declared - m_out.size() < more)
            return fail("inflated data exceeds its declared size");
        return true;
    }

    bool stored();
    bool dynamic(std::optional<Huffman>& literals, std::optional<Huffman>& distances);
    bool inflate_block(const Huffman& literals, const Huffman& distances);

    std::span<const std::uint8_t> m_input;
    std::uint64_t m_declared;
    std::size_t m_position = 0;
    std::uint32_t m_buffer = 0;
    unsigned m_count = 0;
    Bytes m_out;
    const char* m_fault = nullptr;
};

bool Inflater::stored()
{
    // The bits left in the current byte are dropped; LEN and NLEN follow, low byte first.
    m_buffer = 0;
    m_count = 0;
    if (m_input.size() - m_position < 4)
        return fail("stored block header ends early");
    const std::uint8_t* at = m_input.data() + m_position;
    std::uint32_t length = at[0] | (std::uint32_t(at[1]) << 8);
    std::uint32_t complement = at[2] | (std::uint32_t(at[3]) << 8);
    m_position += 4;
    if (length != (~complement & 0xFFFF))
        return fail("stored block length check failed");
    if (m_input.size() - m_position < length)
        return fail("stored block ends early");
    if (!room_for(length))
        return false;
    m_out.insert(m_out.end(), m_input.begin() + m_position, m_input.begin() + m_position + length);
    m_position += length;
    return true;
}

bool Inflater::dynamic(std::optional<Huffman>& literals, std::optional<Huffman>& distances)
{
    // The counts, taken as given (up to 288 and 32).
    std::uint32_t hlit, hdist, hclen;
    if (!bits(5, hlit) || !bits(5, hdist) || !bits(4, hclen))
        return false;
    std::uint32_t literal_count = hlit + 257, distance_count = hdist + 1;

    // The code-length code, its lengths in their fixed order.
    static constexpr std::array<std::uint8_t, 19> order { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    std::array<std::uint8_t, 19> code_lengths {};
    for (std::uint32_t k = 0; k < hclen + 4; ++k) {
        std::uint32_t length;
        if (!bits(3, length))
            return false;
        code_lengths[order[k]] = static_cast<std::uint8_t>(length);
    }
    Huffman length_code(code_lengths);

    // The literal/length and distance lengths in one sequence; repeats may run from one
    // into the other.
    std::array<std::uint8_t, 288 + 32> lengths {};
    std::uint32_t total = literal_count + distance_count;
    std::uint32_t index = 0;
    while (index < total) {
        std::uint32_t symbol;
        if (!decode(length_code, symbol))
            return false;
        if (symbol < 16) {
            lengths[index++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t value = 0;
        std::uint32_t repeat, extra;
        if (symbol == 16) {
            if (index == 0)
                return fail("repeat with no previous length");
            value = lengths[index - 1];
            if (!bits(2, extra))
                return false;
            repeat = 3 + extra;
        } else if (symbol == 17) {
            if (!bits(3, extra))
                return false;
            repeat = 3 + extra;
        } else {
            if (!bits(7, extra))
                return false;
            repeat = 11 + extra;
        }
        if (index + repeat > total)
            return fail("code lengths overflow");
        std::fill_n(lengths.begin() + index, repeat, value);
        index += repeat;
    }
    literals.emplace(std::span(lengths.data(), literal_count));
    distances.emplace(std::span(lengths.data() + literal_count, distance_count));
    return true;
}

bool Inflater::inflate_block(const Huffman& literals, const Huffman& distances)
{
    for (;;) {
        std::uint32_t symbol;
        if (!decode(literals, symbol))
            return false;
        if (symbol < 256) {
            if (!room_for(1))
                return false;
            m_out.push_back(static_cast<std::uint8_t>(symbol));
            continue;
        }
        if (symbol == 256)
            return true;
        if (symbol > 285)
            return fail("invalid literal/length code");

        // A copy: its length, then its distance, reaching back into the output so far.
        std::uint32_t extra, distance_symbol;
        if (!bits(length_extra[symbol - 257], extra))
            return false;
        std::uint32_t length = length_base[symbol - 257] + extra;
        if (!decode(distances, distance_symbol))
            return false;
        if (distance_symbol > 29)
            return fail("invalid distance code");
        if (!bits(distance_extra[distance_symbol], extra))
            return false;
        std::uint32_t distance = distance_base[distance_symbol] + extra;
        if (distance > m_out.size())
            return fail("distance reaches before the data");
        if (!room_for(length))
            return false;
        // One byte at a time: the copy may overlap its own output.
        std::size_t from = m_out.size() - distance;
        for (std::uint32_t k = 0; k < length; ++k)
            m_out.push_back(m_out[from + k]);
    }
}

std::expected<Bytes, std::string> Inflater::run()
{
    // 1-3. The header.
    if (m_input.size() < 2)
        return std::unexpected("zlib stream is too short");
    if ((m_input[0] & 0x0F) != 8 || (std::uint32_t(m_input[0]) * 256 + m_input[1]) % 31 != 0)
        return std::unexpected("not a zlib stream");
    if (m_input[1] & 0x20)
        return std::unexpected("zlib preset dictionaries are not supported");
    m_position = 2;

    // 4-7. The blocks, up to the one marked final.
    static const Huffman fixed_literals = [] {
        std::array<std::uint8_t, 288> lengths {};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        return Huffman(lengths);
    }();
    static const Huffman fixed_distances = [] {
        std::array<std::uint8_t, 30> lengths {};
        lengths.fill(5);
        return Huffman(lengths);
    }();
    bool last = false;
    while (!last) {
        std::uint32_t final_bit, type;
        if (!bits(1, final_bit) || !bits(2, type))
            return std::unexpected(m_fault);
        last = final_bit == 1;
        bool ok = false;
        if (type == 0) {
            ok = stored();
        } else if (type == 1) {
            ok = inflate_block(fixed_literals, fixed_distances);
        } else if (type == 2) {
            std::optional<Huffman> literals, distances;
            ok = dynamic(literals, distances) && inflate_block(*literals, *distances);
        } else {
            ok = fail("invalid block type");
        }
        if (!ok)
            return std::unexpected(m_fault);
    }

    // 8. The checksum, from the next whole byte, most significant first; anything
    // after it is ignored.
    if (m_input.size() - m_position < 4)
        return std::unexpected("zlib stream has no checksum");
    const std::uint8_t* at = m_input.data() + m_position;
    std::uint32_t check = (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
    if (check != adler32(m_out))
        return std::unexpected("zlib checksum does not match");
    return std::move(m_out);
}

} // namespace

std::expected<Bytes, std::string> decompress(std::span<const std::uint8_t> bytes, std::uint64_t declared_size)
{
    return Inflater(bytes, declared_size).run();
}

} // namespace hv::raster::zlib
