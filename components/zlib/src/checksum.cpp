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

} // namespace

const CrcTable& crc_table() { return table; }

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return crc;
    std::uint32_t c = ~crc;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    // Two bytes per turn, then the odd one.
    for (; n >= 2; n -= 2, p += 2) {
        c = table[(c ^ p[0]) & 0xFF] ^ (c >> 8);
        c = table[(c ^ p[1]) & 0xFF] ^ (c >> 8);
    }
    if (n > 0)
        c = table[(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

} // namespace hv::zlib
