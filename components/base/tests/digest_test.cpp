/*
 * Pins the 64-bit Digest to fixed values and to its streaming rules. The helper digest_of hashes a
 * text in a single write, and the other tests take its result as the reference for split or
 * altered input. A change to the algorithm shows in the table of fixed values, while a buffering
 * mistake shows in the cutting test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "hv/base/digest.hpp"

namespace {

// The view carries its own length, so zero bytes inside the text are hashed instead of ending it.
std::uint64_t digest_of(std::string_view text)
{
    hv::Digest digest;
    digest.write_all(text);
    return digest.finish();
}

TEST(Digest, CheckValues)
{
    struct Case {
        const char* input;
        std::uint64_t digest;
    };
    static constexpr Case cases[] = {
        { "", 0x6376e05df878d6fd },
        { "abc", 0x3614e091ae9144d7 },
        { "abcdefgh", 0x9bff95b361b4f4df },
        { "abcdefghij", 0xbfe22cfaf21c712f },
        { R"({"type":"editor","path":"/tmp/a.txt","text":"hi","cursor":2,"dirty":false})", 0x2f16908f8a411ed1 },
        { R"({"type":"editor","path":"/tmp/a.txt","text":"hi","cursor":2,"dirty":true})", 0x7e103b736db2a7ed },
        { R"({"type":"browser","address":""})", 0xe86bace516a19d25 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(digest_of(c.input), c.digest);
    }
}

// Every way of cutting the input into two or three writes, and byte by byte, gives
// the digest of the whole.
TEST(Digest, DependsOnlyOnTheConcatenation)
{
    const std::string text = R"({"type":"editor","path":"/tmp/a.txt","text":"hi","cursor":2,"dirty":false})";
    const std::uint64_t whole = digest_of(text);
    // Both bounds are inclusive and j starts at i, so empty pieces are covered at the start,
    // middle and end. The 74-byte text gives 75 * 76 / 2 = 2850 cuts.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        for (std::size_t j = i; j <= text.size(); ++j) {
            hv::Digest digest;
            digest.write_all(std::string_view(text).substr(0, i));
            digest.write_all(std::string_view(text).substr(i, j - i));
            digest.write_all(std::string_view(text).substr(j));
            // ASSERT stops at the first bad cut, which keeps one mistake from printing thousands
            // of failures.
            ASSERT_EQ(digest.finish(), whole) << "cut at " << i << " and " << j;
        }
    }
    hv::Digest bytewise;
    for (char c : text)
        bytewise.write_all(std::string_view(&c, 1));
    EXPECT_EQ(bytewise.finish(), whole);
}

TEST(Digest, LengthAndContentBothCount)
{
    // Zero bytes and a shorter stream must differ, though the tail word pads with zeros.
    EXPECT_NE(digest_of(std::string_view("\0", 1)), digest_of(""));
    // Padded to eight bytes, seven zeros and eight zeros look the same, so only the length can
    // tell them apart.
    EXPECT_NE(digest_of(std::string(8, '\0')), digest_of(std::string(7, '\0')));
    EXPECT_NE(digest_of("abcdefgi"), digest_of("abcdefgh"));
    // The lowest bit of a finished digest is set, so the value is odd and cannot be 0; this is
    // checked for lengths 0 to 19.
    for (std::size_t n = 0; n < 20; ++n)
        EXPECT_EQ(digest_of(std::string(n, 'x')) & 1, 1u) << n;
}

} // namespace
