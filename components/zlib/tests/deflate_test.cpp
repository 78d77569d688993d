/*
 * Pins down the deflate side: exact bytes for small inputs, wrapper headers, refused parameters,
 * and the rules for calling deflate repeatedly on one State. make opens a State and finish runs it
 * to its end through deflate_all, so a State given to finish cannot take more input. Window bits
 * choose the format: -15 gives raw deflate, 15 a zlib stream and 31 a gzip stream. Here
 * set_dictionary and set_header have to come before the first deflate call to take effect.
 */
#include <gtest/gtest.h>

#include "hv/zlib/buffer.hpp"
#include "hv/zlib/deflate.hpp"

#include "corpus.hpp"

namespace {

using namespace hv::zlib::deflate;
using hv::Bytes;
using hv::zlib::ZError;

State make(int level, int window_bits, int strategy = 0)
{
    auto state = State::create(level, window_bits, 8, strategy, false);
    EXPECT_TRUE(state.has_value());
    return std::move(*state);
}

Bytes finish(State& state, const Bytes& input)
{
    std::uint64_t cursor = 0;
    return *hv::zlib::deflate_all(state, input, Z_FINISH, {}, cursor);
}

TEST(Deflate, KnownStreams)
{
    struct Case {
        const char* name;
        int level;
        int window_bits;
        int strategy;
        const char* input;
        Bytes expected;
    };
    // An empty fixed block is 10 bits, 03 00. The stored block has length 3 and its complement
    // FFFC, both low byte first. Ten a's become two literals and a match of length 8 at distance
    // 1: 3 header bits, 16 for the literals, 7 and 5 for the match and 7 for the end make 38 bits,
    // so five bytes.
    const Case cases[] = {
        { "empty raw", 6, -15, 0, "", { 0x03, 0x00 } },
        { "empty zlib", 6, 15, 0, "", { 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 } },
        { "empty gzip", 6, 31, 0, "",
            { 0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0x00, 0x03, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "stored abc", 0, -15, 0, "abc", { 0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c' } },
        { "ten a, level 1", 1, -15, 0, "aaaaaaaaaa", { 0x4B, 0x4C, 0x84, 0x01, 0x00 } },
        { "ten a, level 6", 6, -15, 0, "aaaaaaaaaa", { 0x4B, 0x4C, 0x84, 0x01, 0x00 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State state = make(c.level, c.window_bits, c.strategy);
        EXPECT_EQ(finish(state, hv::to_bytes(c.input)), c.expected);
    }
}

TEST(Deflate, HeaderBytes)
{
    struct Case {
        int level;
        int window_bits;
        int strategy;
        std::uint8_t first;
        std::uint8_t second; // zlib: FLG; gzip: XFL
    };
    // The second zlib byte holds a level class in its top two bits, and the pair must divide by
    // 31: level 6 gives 0x1880, or 6272, which leaves 10, so 21 is added for 0x95. Huffman-only is
    // marked as fastest even at level 9. In gzip, XFL is 2 for level 9 and 4 for levels 0 and 1
    // and for Z_RLE.
    static constexpr Case cases[] = {
        { 6, 8, 0, 0x18, 0x95 }, // an 8-bit window is written as 9 bits
        { 1, 15, 0, 0x78, 0x01 }, { 9, 15, 0, 0x78, 0xDA }, { 9, 15, Z_HUFFMAN_ONLY, 0x78, 0x01 },
        { 9, 31, 0, 0x1F, 2 }, { 0, 31, 0, 0x1F, 4 }, { 1, 31, 0, 0x1F, 4 }, { 6, 31, Z_RLE, 0x1F, 4 },
        { 6, 31, 0, 0x1F, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level * 100 + c.window_bits * 10 + c.strategy);
        State state = make(c.level, c.window_bits, c.strategy);
        Bytes out = finish(state, hv::to_bytes("x"));
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(c.window_bits > 15 ? out[8] : out[1], c.second);
    }
}

TEST(Deflate, ParametersOutOfRange)
{
    struct Case {
        int level, window_bits, mem_level, strategy;
    };
    // Mostly values just past the accepted ranges: level -1 to 9, memory level 1 to 9, strategy 0
    // to 4. An 8-bit window is taken for zlib only, so -8 and 24 are refused while 8 is accepted
    // below.
    static constexpr Case refused[] = {
        { 6, -8, 8, 0 }, { 6, 24, 8, 0 }, { 6, 7, 8, 0 }, { 6, 16, 8, 0 }, { 6, 32, 8, 0 }, { 6, -16, 8, 0 },
        { 10, 15, 8, 0 }, { -2, 15, 8, 0 }, { 6, 15, 0, 0 }, { 6, 15, 10, 0 }, { 6, 15, 8, 5 }, { 6, 15, 8, -1 },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.level * 1000 + c.window_bits);
        auto state = State::create(c.level, c.window_bits, c.mem_level, c.strategy, false);
        ASSERT_FALSE(state.has_value());
        EXPECT_EQ(state.error(), ZError::stream());
    }
    EXPECT_TRUE(State::create(-1, 8, 8, 0, false).has_value());
    EXPECT_EQ(make(6, 15).params(10, 0).error(), ZError::stream());
    EXPECT_EQ(make(6, 15).params(6, 5).error(), ZError::stream());
}

TEST(Deflate, CallContract)
{
    State state = make(6, 15);
    const Bytes text = corpus::text(2000, 31);
    ASSERT_TRUE(state.deflate(text, 1 << 16, Z_SYNC_FLUSH).has_value());
    // A second flush with nothing new makes no progress.
    EXPECT_EQ(state.deflate({}, 1 << 16, Z_SYNC_FLUSH).error(), ZError::buf());
    // Room 0 is refused.
    EXPECT_EQ(state.deflate({}, 0, Z_FINISH).error(), ZError::buf());
    auto end = state.deflate({}, 1 << 16, Z_FINISH);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->stream_end);
    // After the end: Z_FINISH returns nothing more, other flushes are refused,
    // and new input is refused.
    auto again = state.deflate({}, 1 << 16, Z_FINISH);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->stream_end);
    EXPECT_TRUE(again->output.empty());
    EXPECT_EQ(state.deflate({}, 1 << 16, Z_NO_FLUSH).error(), ZError::stream());
    EXPECT_EQ(state.deflate(text, 1 << 16, Z_FINISH).error(), ZError::buf());
}

TEST(Deflate, OneByteOfOutputPerCall)
{
    State state = make(6, 31);
    const Bytes text = corpus::text(3000, 32);
    Bytes stream;
    std::span<const std::uint8_t> input = text;
    // The cap turns a stream that does not end into a failed comparison instead of a hang.
    for (int calls = 0; calls < 100000; ++calls) {
        auto step = state.deflate(input, 1, Z_FINISH);
        ASSERT_TRUE(step.has_value());
        ASSERT_LE(step->output.size(), 1u);
        stream.insert(stream.end(), step->output.begin(), step->output.end());
        // Each call continues from what was consumed; once the input is used up, the calls go on
        // with an empty span until the trailer is out.
        input = input.subspan(step->consumed);
        if (step->stream_end)
            break;
    }
    State whole = make(6, 31);
    EXPECT_EQ(stream, finish(whole, text));
}

TEST(Deflate, DictionaryHeader)
{
    State state = make(6, 15);
    ASSERT_TRUE(state.set_dictionary(hv::to_bytes("hello")).has_value());
    Bytes out = finish(state, hv::to_bytes("hello"));
    // 0xBB is the level 6 bits plus the dictionary flag, 0xA0, raised by 27 so that 0x78BB divides
    // by 31. The next four bytes are the Adler-32 of "hello", most significant first.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes { 0x78, 0xBB, 0x06, 0x2C, 0x02, 0x15 }));

    // Not for gzip, not after the zlib header, not on a finished zlib stream.
    EXPECT_EQ(make(6, 31).set_dictionary(hv::to_bytes("x")).error(), ZError::stream());
    State started = make(6, 15);
    ASSERT_TRUE(started.deflate(hv::to_bytes("abc"), 100, Z_SYNC_FLUSH).has_value());
    EXPECT_EQ(started.set_dictionary(hv::to_bytes("x")).error(), ZError::stream());
}

TEST(Deflate, GzipHeaderFields)
{
    GzHeader header;
    header.name = Bytes { 'a', 0, 'b' };
    header.comment = hv::to_bytes("note");
    header.time = 0x01020304;
    header.os = 7;
    State state = make(6, 31);
    ASSERT_TRUE(state.set_header(header).has_value());
    Bytes out = finish(state, hv::to_bytes("x"));
    // FLG: name and comment; MTIME least significant first; the name cut at its zero.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 17),
        (Bytes { 0x1F, 0x8B, 8, 0x18, 4, 3, 2, 1, 0, 7, 'a', 0, 'n', 'o', 't', 'e', 0 }));
    EXPECT_EQ(make(6, 15).set_header(header).error(), ZError::stream());
    EXPECT_EQ(make(6, -15).set_header(header).error(), ZError::stream());
}

TEST(Deflate, DeflateAllOutputLimits)
{
    const Bytes data = corpus::random(100000, 33);

    // Limits [a, b]: a for the first call, b for every later one; the loop ends
    // with the first call that leaves room.
    const std::uint64_t limits[] = { 1000, 5000 };
    State state = make(0, -15);
    std::uint64_t cursor = 0;
    Bytes limited = *hv::zlib::deflate_all(state, data, Z_FINISH, limits, cursor);
    ASSERT_GE(cursor, 2u);
    // cursor counts the calls. All but the last must have filled their room: a stream of 100,105
    // bytes would take 21 calls, since 96,000 is too little and 101,000 is enough.
    EXPECT_LT(1000 + (cursor - 2) * 5000, limited.size());
    EXPECT_GE(1000 + (cursor - 1) * 5000, limited.size());
    EXPECT_EQ(hv::zlib::decompress(limited, -15)->output, data);

    // No limits: 16,384 per call.
    State defaults = make(0, -15);
    cursor = 0;
    Bytes standard = *hv::zlib::deflate_all(defaults, data, Z_FINISH, {}, cursor);
    EXPECT_EQ(cursor, (standard.size() + 16383) / 16384);

    // At level 0 the room sizes the stored blocks: one per 65,535 bytes with
    // ample room.
    State ample = make(0, -15);
    const std::uint64_t large[] = { 1 << 20 };
    cursor = 0;
    // 100,000 bytes split into stored blocks of 65,535 and 34,465, each with five bytes of
    // overhead: one for the padded block bits, four for the length and its complement.
    EXPECT_EQ(hv::zlib::deflate_all(ample, data, Z_FINISH, large, cursor)->size(), data.size() + 2 * 5);
    EXPECT_NE(standard.size(), data.size() + 2 * 5);
}

TEST(Deflate, ParameterChangeRightAfterAFlushIsRefused)
{
    State state = make(6, 15);
    ASSERT_TRUE(state.deflate(corpus::text(1000, 34), 1 << 16, Z_SYNC_FLUSH).has_value());
    // Moving from level 6 to 1 has to flush first, and right after a sync flush that makes no
    // progress. The refusal must leave the old level in force.
    EXPECT_EQ(state.params(1, 0).error(), ZError::buf());
    EXPECT_EQ(state.level(), 6);
    // The same level's routine needs no flush.
    EXPECT_TRUE(state.params(7, 0).has_value());
    EXPECT_EQ(state.level(), 7);
}

TEST(Deflate, CopiesContinueIndependently)
{
    const Bytes a = corpus::text(40000, 35);
    const Bytes b = corpus::binary(30000, 36);
    State state = make(9, 15);
    ASSERT_TRUE(state.deflate(a, 1 << 20, Z_NO_FLUSH).has_value());
    // Copied in mid-stream, so both must own their window and tables; shared ones would let
    // finishing the first disturb the second.
    State copy = state;
    Bytes first = state.deflate(b, 1 << 20, Z_FINISH)->output;
    Bytes second = copy.deflate(b, 1 << 20, Z_FINISH)->output;
    EXPECT_EQ(first, second);
}

TEST(Deflate, FourByteHashRoundTrips)
{
    for (const auto& input : corpus::inputs()) {
        SCOPED_TRACE(input.name);
        for (int level : { 1, 6, 9 }) {
            // The last argument turns on the four-byte hash, which may find other matches; only
            // the round trip is checked, not the bytes.
            auto state = State::create(level, 31, 8, 0, true);
            auto back = hv::zlib::gunzip_members(finish(*state, input.bytes));
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(*back, input.bytes);
        }
    }
}

} // namespace
