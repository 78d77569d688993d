/*
 * Compares CRC-32 and Adler-32 with fixed values, in one call and in two chained calls. Both
 * functions take the running value first: a CRC starts from 0 and an Adler-32 from 1, and feeding
 * a result back in continues the sum.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "hv/base/bytes.hpp"
#include "hv/zlib/checksum.hpp"

#include "adler32.hpp"

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

TEST(Checksum, KnownValues)
{
    struct Case {
        const char* input;
        std::uint32_t crc;
        std::uint32_t adler;
    };
    static constexpr Case cases[] = {
        { "", 0, 1 },
        { "abc", 0x352441C2, 0x024D0127 },
        { "123456789", 0xCBF43926, 0x091E01DE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(hv::zlib::crc32(0, bytes_of(c.input)), c.crc);
        EXPECT_EQ(hv::zlib::adler32_update(1, bytes_of(c.input)), c.adler);
    }
}

TEST(Checksum, ContinuesFromAnEarlierResult)
{
    auto first = hv::zlib::crc32(0, bytes_of("1234"));
    EXPECT_EQ(hv::zlib::crc32(first, bytes_of("56789")), 0xCBF43926u);
    EXPECT_EQ(hv::zlib::crc32(first, {}), first);
    auto adler = hv::zlib::adler32_update(1, bytes_of("1234"));
    EXPECT_EQ(hv::zlib::adler32_update(adler, bytes_of("56789")), 0x091E01DEu);
}

TEST(Checksum, AdlerRunBoundary)
{
    // 5,552 bytes is the longest run whose sums are sure to fit in 32 bits before reducing modulo
    // 65521; one more byte needs a reduction in between. Low half for 5,552: 1 + 5552 * 255 =
    // 1415761, which leaves 39820, or 0x9B8C.
    hv::Bytes ones(5553, 0xFF);
    EXPECT_EQ(hv::zlib::adler32_update(1, std::span(ones).first(5552)), 0xF18F9B8Cu);
    EXPECT_EQ(hv::zlib::adler32_update(1, ones), 0x8E299C8Bu);
}

TEST(Checksum, Table)
{
    const auto& table = hv::zlib::crc_table();
    EXPECT_EQ(table.size(), 256u);
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[128], 0xEDB88320u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
    EXPECT_EQ(&table, &hv::zlib::crc_table());
}

} // namespace
