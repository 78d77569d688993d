// BigInt arithmetic, text and parsing against node's, on random operands up to
// 4,096 bits and on boundary shapes: the texts must be identical.
#include "hv/jsvm/bigint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "node_peer.hpp"

namespace hv::jsvm {
namespace {

using testing::Random;

// Hexadecimal text of an operand, written from the limbs (independent of the
// printer under test).
std::string hex_of(const BigInt& x)
{
    // Zero is handled first because the code below reads the top limb with back().
    if (x.is_zero())
        return "0";
    std::string out = x.neg() ? "-" : "";
    // Limbs are stored lowest first. The top one is printed without padding and the rest padded to
    // eight digits, so the limbs { 1, 2 } become "200000001".
    out += fmt::format("{:x}", x.mag().back());
    for (std::size_t i = x.mag().size() - 1; i-- > 0;)
        out += fmt::format("{:08x}", x.mag()[i]);
    return out;
}

// Small operands are favoured: of twenty draws, one gives zero, one gives 1 or -1, eight stay
// within 64 bits, six within 512, and four reach up to 4,096.
BigInt random_operand(Random& random)
{
    std::uint64_t bits;
    switch (random.below(20)) {
    case 0: return BigInt();
    case 1: return BigInt::from_i64(random.chance(50) ? 1 : -1);
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: bits = 1 + random.below(64); break;
    case 10: case 11: case 12: case 13: case 14: case 15: bits = 1 + random.below(512); break;
    default: bits = 1 + random.below(4096); break;
    }
    // Rounded up to whole limbs: 33 bits need two, and the mask below then keeps a single bit of
    // the top one.
    Limbs mag((bits + 31) / 32);
    unsigned shape = static_cast<unsigned>(random.below(4));
    for (std::uint32_t& limb : mag) {
        // Random limbs, or runs of all-ones and zeros that stress carries and borrows.
        std::uint32_t r = static_cast<std::uint32_t>(random.next());
        limb = shape == 0 ? (r & 1 ? 0xFFFFFFFFu : 0) : r;
    }
    // A multiple of 32 must skip the mask, which would come out as 0 and wipe the top limb.
    if (bits % 32 != 0)
        mag.back() &= (std::uint32_t(1) << (bits % 32)) - 1;
    return BigInt(std::move(mag), random.chance(50));
}

// 0, +-1, single limbs, 2^32k +- 1, 2^32k - 2^j, and divisors whose top limbs make
// the quotient estimate one too large (the add-back step).
std::vector<BigInt> boundary_shapes()
{
    std::vector<BigInt> shapes = { BigInt(), BigInt::from_i64(1), BigInt::from_i64(-1), BigInt::from_u64(0xFFFFFFFFu),
        BigInt::from_i64(-0xFFFFFFFFLL), BigInt::from_u64(0x80000000u), BigInt::from_u64(0x100000000ULL), BigInt::from_u64(12345) };
    BigInt one = BigInt::from_i64(1);
    for (std::uint64_t k = 1; k <= 6; ++k) {
        // The magnitude 1 shifted left by 32k bits is a one in limb k with k zero limbs below it,
        // so adding or subtracting 1 sends carries and borrows through the full length.
        BigInt power(bigint::shl_mag(one.mag(), 32 * k), false);
        shapes.push_back(BigInt::add(power, one));
        shapes.push_back(BigInt::sub(power, one).negated());
        // Sets just the top seven bits of the highest limb; for k = 1 this is 2^32 - 2^25 =
        // 0xFE000000.
        shapes.push_back(BigInt::sub(power, BigInt(bigint::shl_mag(one.mag(), 32 * k - 7), false)));
    }
    shapes.push_back(BigInt(Limbs { 0xFFFFFFFFu, 0, 0x80000000u }, false));
    shapes.push_back(BigInt(Limbs { 0, 0, 0, 0x40000000u }, false));
    shapes.push_back(BigInt(Limbs { 0x12345u, 0xFFFFFFFFu, 0, 0x80000000u }, true));
    shapes.push_back(BigInt(Limbs { 0, 0, 0, 0x80000000u, 0x2468ACE0u }, false));
    return shapes;
}

// One test row: both operands, plus the shift count for >>, the exponent for ** and the radix for
// toString, the last three applied to x alone.
struct Pair {
    BigInt x, y;
    std::uint64_t shift, exponent;
    unsigned radix;
};

// The order of the results is a contract with the names table in the test and with the fields of
// each answer line; a new operation has to be added in all of them.
std::vector<std::string> our_results(const Pair& p)
{
    std::vector<std::string> out;
    auto hex = [&](const BigInt& v) { return v.to_str_radix(16); };
    out.push_back(hex(BigInt::add(p.x, p.y)));
    out.push_back(hex(BigInt::sub(p.x, p.y)));
    out.push_back(hex(BigInt::mul(p.x, p.y)));
    // BigInt division by zero throws in JavaScript, so two placeholders stand in and keep the
    // later fields in their positions.
    if (p.y.is_zero()) {
        out.push_back("-");
        out.push_back("-");
    } else {
        auto d = BigInt::divrem_trunc(p.x, p.y);
        out.push_back(hex(d.quotient));
        out.push_back(hex(d.remainder));
    }
    out.push_back(hex(BigInt::bitop(p.x, p.y, '&')));
    out.push_back(hex(BigInt::bitop(p.x, p.y, '|')));
    out.push_back(hex(BigInt::bitop(p.x, p.y, '^')));
    out.push_back(hex(BigInt::pow(p.x, p.exponent)));
    out.push_back(hex(BigInt::shr(p.x, p.shift)));
    out.push_back(p.x.to_str_radix(p.radix));
    return out;
}

class BigIntPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so machines without node report
        // a skip instead of a failure.
        if (!testing::node_available())
            GTEST_SKIP() << "node is not installed";
    }
};

TEST_F(BigIntPeer, OperatorsAndText)
{
    Random random(0xB16);
    std::vector<Pair> pairs;
    auto add_pair = [&](BigInt x, BigInt y) {
        // A zero operand counts as one bit, which keeps the division below from dividing by zero.
        std::uint64_t bits = std::max<std::uint64_t>(x.bit_length(), 1);
        // Keeps powers near 8,192 bits at most: a 4,096-bit base gets an exponent from 0 to 2,
        // while small bases go up to 40.
        std::uint64_t exponent = random.below(std::min<std::uint64_t>(40, 8192 / bits) + 1);
        // Decimal gets extra weight; the other draws spread evenly over radixes 2 to 36.
        unsigned radix = random.chance(30) ? 10 : 2 + static_cast<unsigned>(random.below(35));
        pairs.push_back({ std::move(x), std::move(y), random.below(200), exponent, radix });
    };
    for (int i = 0; i < 100000; ++i) {
        BigInt x = random_operand(random);
        BigInt y = random_operand(random);
        add_pair(std::move(x), std::move(y));
    }
    std::vector<BigInt> shapes = boundary_shapes();
    // Pairs each shape with each other and with itself, in both orders, so every shape serves as
    // dividend and as divisor.
    for (const BigInt& x : shapes) {
        for (const BigInt& y : shapes)
            add_pair(x, y);
    }

    std::vector<std::string> lines;
    for (const Pair& p : pairs)
        lines.push_back(fmt::format("o {} {} {} {} {}", hex_of(p.x), hex_of(p.y), p.shift, p.exponent, p.radix));
    std::vector<std::string> answers = testing::run_node("bigint_peer.js", lines);
    // Checked fatally because the loop below indexes the answers by pair.
    ASSERT_EQ(answers.size(), pairs.size());

    static const char* const names[] = { "+", "-", "*", "/", "%", "&", "|", "^", "**", ">>", "toString" };
    std::size_t failures = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::vector<std::string> ours = our_results(pairs[i]);
        std::string joined;
        for (const std::string& part : ours)
            joined += (joined.empty() ? "" : " ") + part;
        if (joined == answers[i])
            continue;
        // Finds the first differing field by walking the answer one space at a time. At the last
        // field find() returns npos, and substr then takes all that is left.
        std::size_t field = 0, at = 0;
        for (; field < ours.size(); ++field) {
            std::size_t end = answers[i].find(' ', at);
            if (answers[i].substr(at, end - at) != ours[field])
                break;
            at = end + 1;
        }
        // Every mismatch is counted but only the first 20 are printed. The index is capped at 10,
        // the last name, for answers that match all our fields and then carry on.
        if (++failures <= 20)
            ADD_FAILURE() << lines[i].substr(0, 200) << ": " << names[std::min<std::size_t>(field, 10)] << " differs";
    }
    EXPECT_EQ(failures, 0u);
}

TEST_F(BigIntPeer, Parsing)
{
    Random random(0x9A25);
    struct Text {
        std::string digits;
        std::string prefix;
        unsigned radix;
    };
    std::vector<Text> texts;
    for (int i = 0; i < 20000; ++i) {
        // The empty prefix is listed three times, so about three in seven texts are decimal.
        static const char* const prefixes[] = { "", "", "", "0x", "0X", "0o", "0b" };
        std::string prefix = prefixes[random.below(std::size(prefixes))];
        unsigned radix = prefix.empty() ? 10 : prefix[1] == 'o' ? 8 : prefix[1] == 'b' ? 2 : 16;
        // Mostly up to 40 digits, with about one text in five drawn from lengths up to 1,300.
        std::size_t length = 1 + random.below(random.chance(80) ? 40 : 1300);
        std::string digits;
        for (std::size_t j = 0; j < length; ++j) {
            char c = "0123456789abcdef"[random.below(radix)];
            // Mixed case matters for hexadecimal digits; toupper leaves 0 to 9 as they are.
            digits.push_back(random.chance(50) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        }
        texts.push_back({ digits, prefix, radix });
    }
    std::vector<std::string> lines;
    for (const Text& t : texts)
        lines.push_back("p " + t.prefix + t.digits);
    std::vector<std::string> answers = testing::run_node("bigint_peer.js", lines);
    ASSERT_EQ(answers.size(), texts.size());
    std::size_t failures = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // parse_digits takes bare digits and a radix, whereas node receives the prefix as part of
        // the text.
        auto value = BigInt::parse_digits(texts[i].digits, texts[i].radix);
        std::string ours = value ? value->to_str_radix(10) : "error";
        // The counter sits behind the comparison, so matching texts do not advance it.
        if (ours != answers[i] && ++failures <= 20)
            ADD_FAILURE() << lines[i].substr(0, 200) << ": node " << answers[i].substr(0, 100) << " | ours " << ours.substr(0, 100);
    }
    EXPECT_EQ(failures, 0u);

    // Every radix reads back what it prints (printing is compared with node above).
    for (unsigned radix = 2; radix <= 36; ++radix) {
        for (int i = 0; i < 200; ++i) {
            BigInt x = random_operand(random);
            std::string text = x.to_str_radix(radix);
            // parse_digits accepts no sign, so the minus is cut off here and put back with
            // negated() before comparing.
            auto back = BigInt::parse_digits(text.starts_with('-') ? text.substr(1) : text, radix);
            ASSERT_TRUE(back.has_value()) << text;
            EXPECT_EQ(x.neg() ? back->negated() : *back, x) << radix << " " << text;
        }
    }
}

} // namespace
} // namespace hv::jsvm
