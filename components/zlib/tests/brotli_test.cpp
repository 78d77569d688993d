/*
 * Checks the one-shot brotli compressor and decompressor against each other: what one writes, the
 * other must return unchanged. No compressed bytes are spelled out; streams come from
 * brotli_compress and are then extended, shortened or decoded under a limit. Failures are compared
 * by their exact message, so rewording an error breaks these tests.
 */
#include <gtest/gtest.h>

#include "hv/zlib/brotli.hpp"

#include "corpus.hpp"

namespace {

using hv::Bytes;

TEST(Brotli, RoundTripsThroughSeveralStagingBuffers)
{
    const Bytes input = corpus::text(200000, 21);
    Bytes stream = hv::zlib::brotli_compress(input, 5, 22, 1, input.size());
    ASSERT_FALSE(stream.empty());
    auto back = hv::zlib::brotli_decompress(stream);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, input);

    // Bytes after the end of the stream are ignored.
    stream.push_back(0x55);
    EXPECT_EQ(hv::zlib::brotli_decompress(stream).value(), input);
}

TEST(Brotli, ParametersAreClamped)
{
    const Bytes input = corpus::text(30000, 22);
    struct Case {
        std::uint32_t quality, window;
        std::int32_t mode;
        std::uint32_t same_quality, same_window;
        std::int32_t same_mode;
    };
    // The first three columns are passed in, the last three are what they must act like: quality
    // 20 as 11, window 5 as 10, window 30 as 24, and mode 7 as 0. Equal output stands for equal
    // settings.
    static constexpr Case cases[] = {
        { 20, 22, 0, 11, 22, 0 },
        { 5, 5, 0, 5, 10, 0 },
        { 5, 30, 0, 5, 24, 0 },
        { 5, 22, 7, 5, 22, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality * 1000 + c.window);
        EXPECT_EQ(hv::zlib::brotli_compress(input, c.quality, c.window, c.mode, 0),
            hv::zlib::brotli_compress(input, c.same_quality, c.same_window, c.same_mode, 0));
    }
}

TEST(Brotli, DecompressionFailures)
{
    const Bytes empty_stream = hv::zlib::brotli_compress({}, 11, 22, 0, 0);
    ASSERT_FALSE(empty_stream.empty());
    EXPECT_EQ(hv::zlib::brotli_decompress(empty_stream).value(), Bytes {});

    // Dropping one byte leaves a stream that is valid so far but does not reach its end, hence the
    // same error as for no input at all.
    Bytes cut = hv::zlib::brotli_compress(corpus::text(5000, 23), 11, 22, 0, 0);
    cut.pop_back();
    struct Case {
        const char* name;
        Bytes data;
        const char* error;
    };
    const Case cases[] = {
        { "empty", {}, "unexpected end of file" },
        { "last byte cut", cut, "unexpected end of file" },
        { "not brotli", hv::to_bytes("this is not a brotli stream at all"), "Decompression failed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = hv::zlib::brotli_decompress(c.data);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST(Brotli, OutputIsBounded)
{
    const Bytes zeros(5'000'000, 0);
    const Bytes stream = hv::zlib::brotli_compress(zeros, 9, 22, 0, 0);
    ASSERT_LT(stream.size(), 10000u);
    // A limit equal to the output size must pass; the bound is inclusive.
    EXPECT_EQ(hv::zlib::brotli_decompress(stream, zeros.size()).value().size(), zeros.size());
    auto over = hv::zlib::brotli_decompress(stream, 100000);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "decompressed data exceeds the limit of 100000 bytes");
}

} // namespace
