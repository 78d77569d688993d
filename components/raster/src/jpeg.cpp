/*
 * Encodes a canvas as a baseline JPEG held in memory. encode appends the header segments to one
 * buffer, then lets a BitWriter add the entropy-coded scan to the same buffer, so the segments
 * must be complete before the first block. Pixels are laid over white, turned into Y, Cb and Cr,
 * cut into 8 by 8 blocks and passed to encode_block, which transforms, quantises and Huffman-codes
 * them. The tables written in the headers are the ones used for coding; a decoder depends on that
 * match. Each colour component carries its last DC value from block to block, so block order
 * matters.
 */
#include "hv/raster/jpeg.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <span>

#include "hv/json/record.hpp"

namespace hv::raster::jpeg {

HV_JSON_ENUM(Subsampling, identifier_wording, unit_or_empty_object, { Subsampling::Full, "full" }, { Subsampling::Quartered, "quartered" });

namespace {

// The example quantisation tables of the JPEG standard (its Annex K), natural order.
constexpr std::array<std::uint8_t, 64> luminance_base = {
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};
constexpr std::array<std::uint8_t, 64> chrominance_base = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

// The natural index of each zig-zag position.
constexpr std::array<std::uint8_t, 64> zigzag = {
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The cosine table: T[u][x] = round(4096 C(u) cos((2x + 1) u pi / 16)).
constexpr std::array<std::array<std::int64_t, 8>, 8> cosine = { {
    { 2896, 2896, 2896, 2896, 2896, 2896, 2896, 2896 },
    { 4017, 3406, 2276, 799, -799, -2276, -3406, -4017 },
    { 3784, 1567, -1567, -3784, -3784, -1567, 1567, 3784 },
    { 3406, -799, -4017, -2276, 2276, 4017, 799, -3406 },
    { 2896, -2896, -2896, 2896, 2896, -2896, -2896, 2896 },
    { 2276, -4017, 799, 3406, -3406, -799, 4017, -2276 },
    { 1567, -3784, 3784, -1567, -1567, 3784, -3784, 1567 },
    { 799, -2276, 3406, -4017, 4017, -3406, 2276, -799 },
} };

// The standard Huffman tables (Annex K): 16 code counts, then the symbols.
struct HuffmanSpec {
    // counts[i] is the number of codes of length i + 1. The counts must add up to the number of
    // symbols, or codes_of would read past the list or leave symbols without a code.
    std::array<std::uint8_t, 16> counts;
    // A view, not a copy; the arrays below have static storage and outlive it.
    std::span<const std::uint8_t> symbols;
};

// A DC symbol is the bit length of the difference that follows it.
constexpr std::uint8_t dc_symbols[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
// An AC symbol packs the count of preceding zeros in the high four bits and the bit length of the
// value in the low four. 0x00 ends the block and 0xf0 stands for sixteen zeros.
constexpr std::uint8_t luminance_ac_symbols[] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
    0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
    0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa,
};
constexpr std::uint8_t chrominance_ac_symbols[] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
    0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
    0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
    0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa,
};

constexpr HuffmanSpec luminance_dc { { 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0 }, dc_symbols };
constexpr HuffmanSpec chrominance_dc { { 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0 }, dc_symbols };
constexpr HuffmanSpec luminance_ac { { 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d }, luminance_ac_symbols };
constexpr HuffmanSpec chrominance_ac { { 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77 }, chrominance_ac_symbols };

// Indexed by symbol in a CodeTable. Length 0 marks a symbol that the table doesn't have; writing
// it would emit no bits.
struct Code {
    std::uint16_t code = 0;
    std::uint8_t length = 0;
};
using CodeTable = std::array<Code, 256>;

// Canonical codes from the counts and symbols.
CodeTable codes_of(const HuffmanSpec& spec)
{
    CodeTable table {};
    std::uint32_t code = 0;
    std::size_t next = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < spec.counts[std::size_t(length - 1)]; ++i)
            table[spec.symbols[next++]] = { static_cast<std::uint16_t>(code++), static_cast<std::uint8_t>(length) };
        code <<= 1;
    }
    return table;
}

// The high four bits of id give the class, 0 for DC and 1 for AC; the low four give the table
// number that the scan header refers to.
Bytes dht_payload(std::uint8_t id, const HuffmanSpec& spec)
{
    Bytes payload { id };
    payload.insert(payload.end(), spec.counts.begin(), spec.counts.end());
    payload.insert(payload.end(), spec.symbols.begin(), spec.symbols.end());
    return payload;
}

// Packs bits into bytes, highest bit first, and appends them to a buffer it doesn't own. The last
// bits stay pending until finish is called.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : m_out(out) { }

    // Writes the low count bits of bits; higher bits are ignored and a count of 0 writes nothing.
    void write(std::uint32_t bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_accumulator = (m_accumulator << 1) | ((bits >> i) & 1);
            if (++m_pending == 8)
                flush_byte();
        }
    }
    void code(const Code& code) { write(code.code, code.length); }
    // Completes the last byte with 1-bits.
    void finish()
    {
        while (m_pending != 0)
            write(1, 1);
    }

private:
    void flush_byte()
    {
        auto byte = static_cast<std::uint8_t>(m_accumulator & 0xFF);
        m_out.push_back(byte);
        // Within scan data 0xFF would start a marker, so a zero byte is stuffed after it, which
        // decoders drop.
        if (byte == 0xFF)
            m_out.push_back(0);
        m_accumulator = 0;
        m_pending = 0;
    }

    Bytes& m_out;
    std::uint32_t m_accumulator = 0;
    int m_pending = 0;
};

// The references must outlive the component. quantisation is in natural order, matching the
// coefficient index, unlike the zig-zag order in the file.
struct Component {
    const CodeTable& dc;
    const CodeTable& ac;
    const std::array<std::uint8_t, 64>& quantisation;
    // The predictor for the next block's DC value. It starts at 0 for the scan and is changed by
    // encode_block.
    std::int32_t previous_dc = 0;
};

int bit_length(std::uint32_t value) { return value == 0 ? 0 : 32 - std::countl_zero(value); }

// Takes samples centred on zero, in row order. Blocks of a component must be passed in the order
// they appear in the scan, because each updates the DC predictor.
void encode_block(BitWriter& writer, const std::array<std::int64_t, 64>& samples, Component& component)
{
    // Rows, then columns, in the separable matrix form.
    std::array<std::int64_t, 64> rows {};
    for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u) {
            std::int64_t sum = 0;
            for (int x = 0; x < 8; ++x)
                sum += samples[std::size_t(y * 8 + x)] * cosine[std::size_t(u)][std::size_t(x)];
            rows[std::size_t(y * 8 + u)] = sum;
        }
    std::array<std::int32_t, 64> coefficients {};
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            std::int64_t sum = 0;
            for (int y = 0; y < 8; ++y)
                sum += cosine[std::size_t(v)][std::size_t(y)] * rows[std::size_t(y * 8 + u)];
            std::int64_t q = component.quantisation[std::size_t(v * 8 + u)];
            // Both passes carry a factor of 4096, together 2^24, and the transform's own 1/4 makes
            // it 2^26. Dividing by q in the same step means a single rounding, half away from
            // zero. A flat block of 100 with q = 16 gives a DC of 49.99, rounded to 50.
            std::int64_t half = q << 25, whole = q << 26;
            coefficients[std::size_t(v * 8 + u)] = static_cast<std::int32_t>(sum >= 0 ? (sum + half) / whole : -((half - sum) / whole));
        }

    std::int32_t dc = coefficients[0];
    std::int32_t diff = dc - component.previous_dc;
    component.previous_dc = dc;
    int size = bit_length(static_cast<std::uint32_t>(std::abs(diff)));
    writer.code(component.dc[std::size_t(size)]);
    // A negative value is sent as the low bits of value - 1, so its first bit is 0: 5 goes out as
    // 101 and -5 as 010. A zero difference has size 0 and no extra bits.
    if (size > 0)
        writer.write(static_cast<std::uint32_t>(diff > 0 ? diff : diff - 1) & ((1u << size) - 1), size);

    int run = 0;
    for (int k = 1; k < 64; ++k) {
        std::int32_t value = coefficients[zigzag[std::size_t(k)]];
        if (value == 0) {
            ++run;
            continue;
        }
        // The symbol has room for a run of 15 at most. Twenty zeros before a 3 give 0xF0, then
        // 0x42 for four zeros and two bits, then 11. Done only once a non-zero value turns up, so
        // trailing zeros cost nothing here.
        while (run >= 16) {
            writer.code(component.ac[0xF0]);
            run -= 16;
        }
        int bits = bit_length(static_cast<std::uint32_t>(std::abs(value)));
        writer.code(component.ac[std::size_t((run << 4) | bits)]);
        writer.write(static_cast<std::uint32_t>(value > 0 ? value : value - 1) & ((1u << bits) - 1), bits);
        run = 0;
    }
    // The end-of-block code stands for all trailing zeros. If the last coefficient is non-zero the
    // block is already full, and an extra code would be read as part of the next block.
    if (coefficients[zigzag[63]] == 0)
        writer.code(component.ac[0x00]);
}

// Y, Cb, Cr of a pixel laid over white, at clamped coordinates.
struct Ycc {
    // y is shifted down by 128, giving -128 to 127; cb and cr are centred on 0 without an offset.
    std::int64_t y, cb, cr;
};

} // namespace

// Returns the luminance table, then the chrominance table, in natural order. Quality 50 keeps the
// base values; 75 halves them, so 16 becomes (800 + 50) / 100 = 8.
std::array<std::array<std::uint8_t, 64>, 2> quantisation_tables(std::uint8_t quality)
{
    // Raising 0 to 1 also keeps the division below from dividing by zero.
    std::uint32_t q = std::clamp<std::uint32_t>(quality, 1, 100);
    std::uint32_t scale = q < 50 ? 5000 / q : 200 - 2 * q;
    std::array<std::array<std::uint8_t, 64>, 2> tables;
    for (std::size_t i = 0; i < 64; ++i) {
        for (std::size_t t = 0; t < 2; ++t) {
            std::uint32_t v = std::uint32_t(t == 0 ? luminance_base[i] : chrominance_base[i]) * scale;
            // Entries are held to 1 to 255: a zero would make encode_block divide by zero, and the
            // table format here has one byte per entry. Quality 100 has scale 0, so its entries
            // are all 1.
            tables[t][i] = static_cast<std::uint8_t>(v < 50 ? 1 : std::min<std::uint32_t>((v + 50) / 100, 255));
        }
    }
    return tables;
}

void segment(Bytes& output, std::uint8_t marker, const Bytes& payload)
{
    // The length field counts its own two bytes but not the marker. It has 16 bits, so a payload
    // may hold at most 65533 bytes.
    std::size_t length = payload.size() + 2;
    output.insert(output.end(), { 0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF) });
    output.insert(output.end(), payload.begin(), payload.end());
}

Bytes encode(const Canvas& canvas, std::uint8_t quality, Subsampling subsampling)
{
    const auto tables = quantisation_tables(quality);
    const bool quartered = subsampling == Subsampling::Quartered;
    const std::uint32_t width = canvas.width, height = canvas.height;

    Bytes out { 0xFF, 0xD8 };
    segment(out, 0xE0, { 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 0x48, 0, 0x48, 0, 0 });
    for (std::uint8_t t = 0; t < 2; ++t) {
        Bytes payload { t };
        // The file stores the table in zig-zag order, while tables itself stays in natural order
        // for encode_block.
        for (std::size_t k = 0; k < 64; ++k)
            payload.push_back(tables[t][zigzag[k]]);
        segment(out, 0xDB, payload);
    }
    // Baseline frame with 8-bit samples; height comes before width, each in 16 bits. Sampling 0x22
    // for component 1 against 0x11 for the others halves the chroma in both directions.
    segment(out, 0xC0, { 8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height & 0xFF),
        static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width & 0xFF), 3,
        1, static_cast<std::uint8_t>(quartered ? 0x22 : 0x11), 0, 2, 0x11, 1, 3, 0x11, 1 });
    segment(out, 0xC4, dht_payload(0x00, luminance_dc));
    segment(out, 0xC4, dht_payload(0x10, luminance_ac));
    segment(out, 0xC4, dht_payload(0x01, chrominance_dc));
    segment(out, 0xC4, dht_payload(0x11, chrominance_ac));
    // Component 1 uses DC and AC tables 0, components 2 and 3 tables 1, matching the ids above.
    // One scan covers coefficients 0 to 63.
    segment(out, 0xDA, { 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 0x3F, 0 });

    // Named locals because the components below hold references to them.
    const CodeTable dc0 = codes_of(luminance_dc), ac0 = codes_of(luminance_ac);
    const CodeTable dc1 = codes_of(chrominance_dc), ac1 = codes_of(chrominance_ac);
    Component y_component { dc0, ac0, tables[0] };
    // Cb and Cr share their tables but need separate DC predictors.
    Component cb_component { dc1, ac1, tables[1] };
    Component cr_component { dc1, ac1, tables[1] };

    auto ycc = [&](std::int64_t x, std::int64_t y) {
        // Blocks that reach past the canvas repeat its last column or row. With width 20 and a
        // cell of 16, columns 20 to 31 copy column 19.
        x = std::clamp<std::int64_t>(x, 0, width - 1);
        y = std::clamp<std::int64_t>(y, 0, height - 1);
        const std::uint8_t* p = canvas.data.data() + canvas.offset(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        std::int64_t a = p[3];
        // JPEG has no alpha, so the colour is blended with white: alpha 0 gives 255, alpha 255 the
        // colour itself.
        std::int64_t r = (p[0] * a + 255 * (255 - a) + 127) / 255;
        std::int64_t g = (p[1] * a + 255 * (255 - a) + 127) / 255;
        std::int64_t b = (p[2] * a + 255 * (255 - a) + 127) / 255;
        // Fixed point with 16 fraction bits. The Y weights add up to 65536, so white gives exactly
        // 255 before the shift by 128; each chroma row adds up to 0, so greys give 0.
        return Ycc { ((19595 * r + 38470 * g + 7471 * b + 32768) >> 16) - 128,
            (-11056 * r - 21712 * g + 32768 * b + 32768) >> 16, (32768 * r - 27440 * g - 5328 * b + 32768) >> 16 };
    };

    BitWriter writer(out);
    std::array<std::int64_t, 64> ys, cbs, crs;
    const std::uint32_t cell = quartered ? 16 : 8;
    for (std::uint32_t y0 = 0; y0 < height; y0 += cell) {
        for (std::uint32_t x0 = 0; x0 < width; x0 += cell) {
            if (!quartered) {
                for (std::size_t k = 0; k < 64; ++k) {
                    Ycc c = ycc(x0 + k % 8, y0 + k / 8);
                    ys[k] = c.y;
                    cbs[k] = c.cb;
                    crs[k] = c.cr;
                }
                encode_block(writer, ys, y_component);
                encode_block(writer, cbs, cb_component);
                encode_block(writer, crs, cr_component);
                continue;
            }
            // The format wants the four Y blocks of a cell left to right, top to bottom, followed
            // by one Cb and one Cr block.
            for (auto [dx, dy] : { std::pair { 0u, 0u }, { 8u, 0u }, { 0u, 8u }, { 8u, 8u } }) {
                for (std::size_t k = 0; k < 64; ++k)
                    ys[k] = ycc(x0 + dx + k % 8, y0 + dy + k / 8).y;
                encode_block(writer, ys, y_component);
            }
            for (std::size_t k = 0; k < 64; ++k) {
                std::int64_t sx = x0 + 2 * (k % 8), sy = y0 + 2 * (k / 8);
                Ycc a = ycc(sx, sy), b = ycc(sx + 1, sy), c = ycc(sx, sy + 1), d = ycc(sx + 1, sy + 1);
                // Each chroma sample is the rounded mean of a 2 by 2 square, so one 8 by 8 block
                // spans the 16 by 16 cell.
                cbs[k] = (a.cb + b.cb + c.cb + d.cb + 2) >> 2;
                crs[k] = (a.cr + b.cr + c.cr + d.cr + 2) >> 2;
            }
            encode_block(writer, cbs, cb_component);
            encode_block(writer, crs, cr_component);
        }
    }
    // Has to come before the end marker, which must start on a byte boundary. The marker is
    // appended directly because the writer would stuff a zero after its 0xFF.
    writer.finish();
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

} // namespace hv::raster::jpeg
