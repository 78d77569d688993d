/*
 * Exercises whole-buffer decompression: decompress for one stream, which hands back the output and
 * the unread bytes, and gunzip_members for a chain of gzip members joined into one output. Inputs
 * are made by compress, joined with concat, then cut, damaged or padded. Window bits choose the
 * wrapper: 15 is zlib and 31 is gzip. A failure yields a ZError in place of output, even when
 * earlier members decoded well.
 */
#include <gtest/gtest.h>

#include "hv/zlib/buffer.hpp"
#include "hv/zlib/deflate.hpp"

#include "corpus.hpp"

namespace {

using hv::Bytes;
using hv::zlib::ZError;

// Compresses in one go at level 6. A dictionary must be set before the first deflate call, because
// its checksum goes into the zlib header. The state is dereferenced unchecked, so window_bits has
// to be a value State::create accepts.
Bytes compress(const Bytes& input, int window_bits, const Bytes* dictionary = nullptr)
{
    auto state = hv::zlib::deflate::State::create(6, window_bits, 8, 0, false);
    if (dictionary) {
        EXPECT_TRUE(state->set_dictionary(*dictionary).has_value());
    }
    std::uint64_t cursor = 0;
    return *hv::zlib::deflate_all(*state, input, hv::zlib::deflate::Z_FINISH, {}, cursor);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(Decompress, OutputAndRest)
{
    const Bytes text = corpus::text(10000, 11);
    const Bytes rest { 1, 2, 3 };
    auto result = hv::zlib::decompress(concat({ compress(text, 15), rest }), 15);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->output, text);
    EXPECT_EQ(result->rest, rest);
}

TEST(Decompress, Failures)
{
    const Bytes text = corpus::text(10000, 12);
    Bytes truncated = compress(text, 15);
    truncated.pop_back();
    const Bytes dictionary = hv::to_bytes("dictionary");
    const Bytes with_dictionary = compress(text, 15, &dictionary);
    struct Case {
        const char* name;
        Bytes data;
        int window_bits;
        ZError error;
        const char* message;
    };
    // A trailer one byte short counts as missing input, not as bad data. The dictionary id is read
    // from bytes 2 to 5, most significant first, right behind the two header bytes. 0x78 0x9D
    // fails because 0x789D is 30877, which leaves 1 when divided by 31, and a zlib header must
    // leave 0.
    const Case cases[] = {
        { "truncated trailer", truncated, 15, ZError::buf(), "buffer error" },
        { "empty", {}, 15, ZError::buf(), "buffer error" },
        { "window bits 16", compress(text, 15), 16, ZError::stream(), "stream error" },
        { "preset dictionary", with_dictionary, 15,
            ZError::need_dict(static_cast<std::uint32_t>(with_dictionary[2] << 24 | with_dictionary[3] << 16
                | with_dictionary[4] << 8 | with_dictionary[5])),
            "need dictionary" },
        { "bad header", { 0x78, 0x9D, 0, 0 }, 15, ZError::data("incorrect header check"), "incorrect header check" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = hv::zlib::decompress(c.data, c.window_bits);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(result.error().message(), c.message);
    }
    EXPECT_EQ(ZError::data("").message(), "data error");
    EXPECT_EQ(ZError::data("x\"y").debug(), "Data(\"x\\\"y\")");
    EXPECT_EQ(ZError::need_dict(7).debug(), "NeedDict(7)");
}

TEST(Decompress, OutputIsBounded)
{
    // 10 MB of zeros in a stream of about 10 KB.
    const Bytes zeros(10'000'000, 0);
    const Bytes stream = compress(zeros, 15);
    ASSERT_LT(stream.size(), 20000u);

    auto exact = hv::zlib::decompress(stream, 15, zeros.size());
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->output.size(), zeros.size());

    auto over = hv::zlib::decompress(stream, 15, 1'000'000);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message(), "decompressed data exceeds the limit of 1000000 bytes");

    // The bound covers all members together.
    const Bytes member = compress(Bytes(600'000, 'z'), 31);
    auto two = hv::zlib::gunzip_members(concat({ member, member }), 1'000'000);
    ASSERT_FALSE(two.has_value());
    EXPECT_EQ(two.error().message(), "decompressed data exceeds the limit of 1000000 bytes");
    // Two members of 600,000 bytes make exactly 1,200,000, and reaching the limit is allowed; only
    // going past it fails.
    EXPECT_TRUE(hv::zlib::gunzip_members(concat({ member, member }), 1'200'000).has_value());

    // Output the caller made before takes its share of the bound.
    EXPECT_TRUE(hv::zlib::gunzip_members(member, 1'000'000, 400'000).has_value());
    // 400,001 made before plus 600,000 is one byte over, while the 400,000 above fits exactly.
    auto spent = hv::zlib::gunzip_members(member, 1'000'000, 400'001);
    ASSERT_FALSE(spent.has_value());
    EXPECT_EQ(spent.error().message(), "decompressed data exceeds the limit of 1000000 bytes");
    // Being over the limit beforehand is no error by itself: an empty member adds nothing and
    // passes.
    EXPECT_EQ(hv::zlib::gunzip_members(compress({}, 31), 1'000'000, 2'000'000).value(), Bytes {});
}

TEST(GunzipMembers, MembersAndWhatFollows)
{
    const Bytes a = corpus::text(3000, 13);
    const Bytes b = corpus::binary(5000, 14);
    const Bytes ga = compress(a, 31);
    const Bytes gb = compress(b, 31);
    Bytes damaged { 0x1F, 0x8B, 9, 0, 0, 0, 0, 0, 0, 3 };
    struct Case {
        const char* name;
        Bytes data;
        std::optional<Bytes> output;
        const char* error;
    };
    // Zeros, a lone 0x1F or other text behind a member end the data quietly. Input that starts
    // with both magic bytes counts as a member, and a fault in it drops the first member's output
    // too: the damaged one has method 9 where gzip uses 8. The first member gets no such leniency,
    // so zlib data and empty input fail.
    const Case cases[] = {
        { "two members", concat({ ga, gb }), concat({ a, b }), nullptr },
        { "zero padding", concat({ ga, Bytes(512, 0) }), a, nullptr },
        { "a lone magic byte", concat({ ga, Bytes { 0x1F } }), a, nullptr },
        { "garbage", concat({ ga, hv::to_bytes("garbage") }), a, nullptr },
        { "damaged second member", concat({ ga, damaged }), std::nullopt, "unknown compression method" },
        { "zlib data", compress(a, 15), std::nullopt, "incorrect header check" },
        { "empty", {}, std::nullopt, "buffer error" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = hv::zlib::gunzip_members(c.data);
        if (c.output) {
            ASSERT_TRUE(result.has_value()) << result.error().debug();
            EXPECT_EQ(*result, *c.output);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().message(), c.error);
        }
    }
}

// Each member is read where it lies: 160,000 members of 20 bytes (4 MB of empty
// members with one real member among them) decode in time linear in the input,
// where copying the rest of the input for every member took seconds.
TEST(GunzipMembers, ManyMembersInPlace)
{
    const Bytes empty = compress({}, 31);
    // Ten bytes of header, two of deflate data and eight of trailer.
    ASSERT_EQ(empty.size(), 20u);
    const Bytes text = corpus::text(1000, 15);
    const Bytes real = compress(text, 31);
    Bytes data;
    data.reserve(160'000 * empty.size() + real.size());
    for (int i = 0; i < 160'000; ++i) {
        // The real member has 80,000 empty ones on each side, so its text must survive both those
        // before it and those after.
        if (i == 80'000)
            data.insert(data.end(), real.begin(), real.end());
        data.insert(data.end(), empty.begin(), empty.end());
    }
    auto result = hv::zlib::gunzip_members(data);
    ASSERT_TRUE(result.has_value()) << result.error().debug();
    EXPECT_EQ(*result, text);

    // The same with the last member cut short: its error, every output dropped.
    data.pop_back();
    auto cut = hv::zlib::gunzip_members(data);
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error(), ZError::buf());
}

} // namespace
