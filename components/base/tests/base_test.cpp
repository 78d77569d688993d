/*
 * Checks SHA-256 hashing, decimal parsing, the HV_TRY and HV_MUST macros and HV_ASSERT against
 * fixed expected results. The hashing tests compare the one-shot function with a hasher fed piece
 * by piece through update and closed by finish, and both must give the same digest. Two small
 * fallible functions, half and quarter, give the error macros something to pass along. The tests
 * share no mutable state, so they may run in any order.
 */
#include <gtest/gtest.h>

#include "hv/base/assert.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/sha256.hpp"
#include "hv/base/try.hpp"

#include <expected>
#include <string>

namespace {

TEST(Sha256, KnownDigests)
{
    struct Case {
        const char* input;
        const char* hex;
    };
    static constexpr Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(hv::to_hex(hv::sha256(std::string_view(c.input))), c.hex);
    }
}

// Messages around the padding boundaries (55 bytes fit one block with the length, 56
// need a second); digests from the machine's sha256sum.
TEST(Sha256, PaddingBoundaries)
{
    struct Case {
        std::size_t length;
        const char* hex;
    };
    static constexpr Case cases[] = {
        { 55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318" },
        { 56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a" },
        { 63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34" },
        { 64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb" },
        { 65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string message(c.length, 'a');
        EXPECT_EQ(hv::to_hex(hv::sha256(std::string_view(message))), c.hex);
        hv::Sha256 hasher;
        // Cutting at a third keeps each piece below a 64-byte block, so the hasher has to join
        // buffered bytes itself. For 65 bytes the pieces are 21 and 44: the second one completes a
        // block and leaves one byte over.
        hasher.update(std::string_view(message).substr(0, c.length / 3));
        hasher.update(std::string_view(message).substr(c.length / 3));
        EXPECT_EQ(hv::to_hex(hasher.finish()), c.hex);
    }
}

TEST(Sha256, IncrementalMatchesOneShot)
{
    hv::Sha256 hasher;
    hasher.update(std::string_view("ab"));
    hasher.update(std::string_view("c"));
    EXPECT_EQ(hasher.finish(), hv::sha256(std::string_view("abc")));
}

// A copy goes on from where the original stood; both finish on their own bytes.
TEST(Sha256, CopyGoesOnFromTheSameBytes)
{
    hv::Sha256 hasher;
    hasher.update(std::string_view("ab"));
    // The copy is taken with two bytes still short of a full block, so it must carry those pending
    // bytes along with the hash state.
    hv::Sha256 copy = hasher;
    hasher.update(std::string_view("c"));
    copy.update(std::string_view("d"));
    EXPECT_EQ(hasher.finish(), hv::sha256(std::string_view("abc")));
    EXPECT_EQ(copy.finish(), hv::sha256(std::string_view("abd")));

    hv::Sha256 assigned;
    assigned.update(std::string_view("unrelated"));
    hv::Sha256 start;
    start.update(std::string_view("ab"));
    // Assignment must drop what the target had already absorbed; if any of "unrelated" stayed
    // behind, the digest of "abc" would not come out.
    assigned = start;
    assigned.update(std::string_view("c"));
    EXPECT_EQ(assigned.finish(), hv::sha256(std::string_view("abc")));
}

std::expected<int, std::string> half(int n)
{
    // The remainder of a negative odd number is -1, which also counts as true, so those are
    // refused too.
    if (n % 2)
        return std::unexpected("odd");
    return n / 2;
}

std::expected<int, std::string> quarter(int n)
{
    // HV_TRY yields the value, or leaves quarter with half's error. With 6, this line gives 3 and
    // the next one fails with "odd"; with 8, the steps give 4 and then 2.
    int h = HV_TRY(half(n));
    return HV_TRY(half(h));
}

TEST(Try, PropagatesTheFirstError)
{
    EXPECT_EQ(quarter(8).value(), 2);
    EXPECT_EQ(quarter(6).error(), "odd");
    EXPECT_EQ(HV_MUST(half(4)), 2);
    // Where HV_TRY hands the error to the caller, HV_MUST turns it into a thrown Panic.
    EXPECT_THROW(HV_MUST(half(3)), hv::Panic);
}

TEST(Decimal, CountsWithAnOptionalPlus)
{
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    };
    // 18446744073709551615 is the largest 64-bit value; one more must be refused rather than wrap
    // round to 0. A lone sign, a second sign, leading space or trailing text fails the whole parse
    // instead of yielding a partial number.
    static const Case cases[] = {
        { "0", 0 },
        { "+42", 42 },
        { "18446744073709551615", 18446744073709551615ull },
        { "18446744073709551616", std::nullopt },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "-1", std::nullopt },
        { " 1", std::nullopt },
        { "1x", std::nullopt },
        { "++1", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hv::parse_decimal(c.text), c.value);
    }
}

TEST(Assert, RaisesPanicWithItsReason)
{
    try {
        HV_ASSERT(1 + 1 == 3, "arithmetic is broken");
        // Reached only if the assertion above did not throw.
        FAIL();
    } catch (const hv::Panic& panic) {
        EXPECT_NE(std::string(panic.what()).find("arithmetic is broken"), std::string::npos);
    }
}

} // namespace
