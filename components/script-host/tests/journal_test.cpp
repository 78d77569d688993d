/*
 * Tests the stored form of a host journal, from single integers and texts through one stat answer
 * to a whole journal in bytes and in hexadecimal. A count comes first, then each entry with its
 * length before it; the integers inside use the same seven-bit encoding. The expected bytes are
 * written out in full, so a failure here means that journals already stored would be read or
 * written differently. The other cases fix which malformed input is refused and which is
 * tolerated.
 */
#include "hv/script_host/journal.hpp"

#include <gtest/gtest.h>

namespace hv::script_host {
namespace {

// Takes ints so that a list can mix hexadecimal values with characters such as 'r' without a
// narrowing error.
Bytes bytes_of(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// The one byte is the entry count, 0. Input with no bytes lacks even that count and is refused,
// not taken as empty.
TEST(Journal, EmptyJournalIsOneZeroByte)
{
    Journal empty;
    EXPECT_EQ(to_bytes(empty), bytes_of({ 0x00 }));
    EXPECT_EQ(to_hex(empty), "00");
    EXPECT_EQ(from_bytes(bytes_of({ 0x00 })), empty);
    EXPECT_EQ(from_hex("00"), empty);
    EXPECT_EQ(from_bytes(Bytes {}), std::nullopt);
    EXPECT_EQ(from_hex(""), std::nullopt);
}

// 01 is the entry count, 02 the length of the entry, and 0B 05 the entry itself. Hexadecimal is
// written in lower case but read in either.
TEST(Journal, OneRandomEntryHasItsExactForms)
{
    Journal journal { { bytes_of({ 0x0B, 0x05 }) } };
    EXPECT_EQ(to_bytes(journal), bytes_of({ 0x01, 0x02, 0x0B, 0x05 }));
    EXPECT_EQ(to_hex(journal), "01020b05");
    EXPECT_EQ(from_hex("01020b05"), journal);
    EXPECT_EQ(from_hex("01020B05"), journal);
}

// A value n of zero or more becomes 2n and a negative one -2n - 1, so small numbers of either sign
// stay short. INT64_MIN becomes the largest 64-bit value, which fills ten bytes.
TEST(Journal, SignedIntegersAreZigzagged)
{
    static constexpr struct {
        std::int64_t value;
        std::initializer_list<int> bytes;
    } cases[] = {
        { 0, { 0x00 } },
        { -1, { 0x01 } },
        { 1, { 0x02 } },
        { -2, { 0x03 } },
        { INT64_MIN, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01 } },
        { INT64_MAX, { 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        Writer w;
        w.i64(c.value);
        EXPECT_EQ(w.data(), bytes_of(c.bytes));
        Reader r(w.data());
        EXPECT_EQ(r.i64(), c.value);
        EXPECT_TRUE(r.at_end());
    }
}

TEST(Journal, UnsignedReadingLimits)
{
    // A4 03 is 0x24 + 3 * 128 = 420, or 0644. Nine bytes hold 63 bits, so the tenth has room for
    // one: its other value bits are dropped, but a set high bit asks for an eleventh byte and is
    // refused.
    static const struct {
        const char* name;
        Bytes bytes;
        std::optional<std::uint64_t> value;
    } cases[] = {
        { "one byte", bytes_of({ 0x7F }), 127 },
        { "two bytes", bytes_of({ 0xA4, 0x03 }), 0644 },
        { "tenth byte 7F reads as 01", bytes_of({ 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F }),
            std::uint64_t(1) << 63 },
        { "tenth byte with its high bit", bytes_of({ 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x81 }),
            std::nullopt },
        { "truncated", bytes_of({ 0x80 }), std::nullopt },
        { "nothing", Bytes {}, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader r(c.bytes);
        EXPECT_EQ(r.u64(), c.value);
    }
}

TEST(Journal, TextsMustBeUtf8AndByteStringsNeedNot)
{
    // 02 is the length. C3 opens a two-byte character and 28 cannot continue it, so the text is
    // refused while the byte string accepts the same data.
    Bytes invalid = bytes_of({ 0x02, 0xC3, 0x28 });
    EXPECT_EQ(Reader(invalid).str(), std::nullopt);
    EXPECT_EQ(Reader(invalid).bytes(), bytes_of({ 0xC3, 0x28 }));
    EXPECT_EQ(Reader(bytes_of({ 0x02, 0xC3, 0xA9 })).str(), "\xc3\xa9");
    EXPECT_EQ(Reader(bytes_of({ 0x05, 0x61 })).bytes(), std::nullopt); // length past the end
    // An overlong form and an encoded surrogate are not UTF-8.
    EXPECT_FALSE(is_utf8(bytes_of({ 0xC0, 0x80 })));
    EXPECT_FALSE(is_utf8(bytes_of({ 0xED, 0xA0, 0x80 })));
    // Four-byte characters are accepted.
    EXPECT_TRUE(is_utf8(bytes_of({ 0xF0, 0x9F, 0x98, 0x80 })));
}

TEST(Journal, StatAnswerHasItsExactPayload)
{
    FileStat s { 3, false, false, 0644, 0, 7, 1, "root" };
    Writer w;
    stat_w(w, s);
    // 00 marks success, 03 is the size, the next 00 holds both flags, A4 03 is 0644, and the name
    // comes last behind its length, 04.
    EXPECT_EQ(w.data(), bytes_of({ 0x00, 0x03, 0x00, 0xA4, 0x03, 0x00, 0x07, 0x01, 0x04, 'r', 'o', 'o', 't' }));
    Reader r(w.data());
    EXPECT_EQ(stat_r(r), FsResult<FileStat>(s));

    // Unknown flag bits and kinds past the last are read leniently.
    Bytes all_flags = bytes_of({ 0x00, 0x03, 0xFF, 0xA4, 0x03, 0x00, 0x07, 0x01, 0x00 });
    Reader flags(all_flags);
    auto read = stat_r(flags);
    // Two levels are checked: the outer one says whether the payload could be read, the inner one
    // whether the recorded stat succeeded.
    ASSERT_TRUE(read && *read);
    EXPECT_TRUE((*read)->is_dir && (*read)->is_symlink);
    Bytes big_kind = bytes_of({ 0x01, 0x09 });
    Reader kind(big_kind);
    EXPECT_EQ(stat_r(kind), FsResult<FileStat>(std::unexpected(FsError::Invalid)));
    Bytes short_stat = bytes_of({ 0x00, 0x03, 0x00 });
    Reader truncated(short_stat);
    // A payload that ends after the flags is unreadable, which is not the same as a recorded
    // failure.
    EXPECT_FALSE(stat_r(truncated).has_value());
}

TEST(Journal, ByteFormReadingIsStrictAboutLengthsAndLenientAfterTheEnd)
{
    static const struct {
        const char* name;
        const char* hex;
        // No value means that the whole input is refused; otherwise this is the number of entries
        // read.
        std::optional<std::size_t> entries;
    } cases[] = {
        { "extra bytes after the last entry", "01020b05ffff", 1 },
        { "zero count with trailing bytes", "00abcdef", 0 },
        { "count past the end", "02020b05", std::nullopt },
        { "entry length past the end", "01050b05", std::nullopt },
        { "odd length", "010", std::nullopt },
        { "not a digit", "0g", std::nullopt },
        { "plus sign before a single digit", "+0", 0 },
        { "split multi-byte character", "0\xc3\xa9", std::nullopt },
        { "minus sign", "-0", std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto journal = from_hex(c.hex);
        // Asserted, not just expected, so that the expected count is only read below when there is
        // one.
        ASSERT_EQ(journal.has_value(), c.entries.has_value());
        if (journal) {
            EXPECT_EQ(journal->entries.size(), *c.entries);
        }
    }
    // The extra bytes are lost when the journal is written again.
    EXPECT_EQ(to_hex(*from_hex("01020b05ffff")), "01020b05");
}

// Nine bytes of 80 add nothing, and the 01 after them sets bit 63. Reserving room for that count
// before reading would fail in the allocator, whereas the reader must reach the end of the data
// and return no value.
TEST(Journal, HugeCountsReserveLittleAndFailWhenTheDataEnds)
{
    // A count of 2^63 entries followed by one entry: unreadable, and no huge reservation.
    EXPECT_EQ(from_hex("80808080808080808001020b05"), std::nullopt);
}

} // namespace
} // namespace hv::script_host
