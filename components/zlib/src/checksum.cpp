#include "hv/zlib/checksum.hpp"

namespace hv::zlib {

namespace {

constexpr CrcTable build_crc_table()
{
    CrcTable table {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// A constant: built by the compiler, so there is nothing to guard at run time.
constexpr CrcTable table = build_crc_table();

// Slicing by eight: slices[k][n] is the CRC of byte n followed by k zero bytes, so
// eight bytes advance the CRC with eight independent lookups.
constexpr std::array<CrcTable, 8> build_slices()
{
    std::array<CrcTable, 8> slices {};
    slices[0] = table;
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::uint32_t n = 0; n < 256; ++n)
            slices[k][n] = table[slices[k - 1][n] & 0xFF] ^ (slices[k - 1][n] >> 8);
    }
    return slices;
}

constexpr std::array<CrcTable, 8> slices = build_slices();

} // namespace

const CrcTable& crc_table() { return table; }

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return crc;
    std::uint32_t c = ~crc;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    // Eight bytes per turn (the first four folded into the CRC, little-endian
    // order), then the rest one at a time.
    for (; n >= 8; n -= 8, p += 8) {
        std::uint32_t low = c ^ (std::uint32_t { p[0] } | std::uint32_t { p[1] } << 8 | std::uint32_t { p[2] } << 16
                                    | std::uint32_t { p[3] } << 24);
        c = slices[7][low & 0xFF] ^ slices[6][(low >> 8) & 0xFF] ^ slices[5][(low >> 16) & 0xFF] ^ slices[4][low >> 24]
            ^ slices[3][p[4]] ^ slices[2][p[5]] ^ slices[1][p[6]] ^ slices[0][p[7]];
    }
    for (; n > 0; --n, ++p)
        c = table[(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

} // namespace hv::zlib
