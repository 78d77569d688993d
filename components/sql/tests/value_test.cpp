/*
 * Checks how SQL values are read from text, converted, and written back as text, first against
 * fixed tables and then against large generated inputs. The property tests draw from seeded
 * generators. One of them sends a real through its quoted form and the expression parser and
 * expects the same bits back. The others join their inputs into one text, a line per case, hand it
 * to a Python script, and pair output line i with input i. That pairing holds only while the line
 * counts match, so each asserts the count before indexing.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"
#include "hv/sql/value.hpp"
#include "peer.hpp"
#include "support.hpp"

using namespace hv::sql;
using namespace sqltest;

namespace {


// Comparing bit patterns is stricter than ==, which calls 0.0 and -0.0 equal and would hide a lost
// sign.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

TEST(Value, NumericPrefix)
{
    struct Case {
        const char* text;
        Value expected;
    };
    // Text without a leading number gives integer 0, and an incomplete exponent is left out of the
    // prefix: "1e" reads as integer 1, not real 1.0. Integers one past the 64-bit range become
    // reals, while the minimum itself stays an integer. The no-break space literal is split before
    // "3" because a hex escape takes every hex digit that follows it.
    const Case cases[] = {
        { "", I(0) },
        { "   42abc", I(42) },
        { "-", I(0) },
        { "+7", I(7) },
        { "1.5e3x", R(1500.0) },
        { "1e", I(1) },
        { "12e+", I(12) },
        { "1e+5", R(100000.0) },
        { ".5", R(0.5) },
        { "5.", R(5.0) },
        { ".", I(0) },
        { "+.", I(0) },
        { "-x", I(0) },
        { "abc", I(0) },
        { "0x1F", I(0) },
        { "12 ", I(12) },
        { "99999999999999999999", R(1e20) },
        { "9223372036854775808", R(9223372036854775808.0) },
        { "-9223372036854775808", I(std::numeric_limits<std::int64_t>::min()) },
        { "-0", I(0) },
        { "\xC2\xA0" "3", I(3) },
        { "\xE3\x80\x80-2.5", R(-2.5) },
        { "1e999", R(std::numeric_limits<double>::infinity()) },
        { "-1e999", R(-std::numeric_limits<double>::infinity()) },
        { "1e-999", R(0.0) },
        { "-1e-400", R(-0.0) },
        { "0.000e99999", R(0.0) },
    };
    for (const Case& c : cases) {
        // The trace names the failing row, and EXPECT rather than ASSERT lets the remaining rows
        // run.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numeric_prefix(c.text), c.expected);
    }
}

TEST(Value, ExactNumber)
{
    struct Case {
        const char* text;
        std::optional<Value> expected;
    };
    // Unlike the prefix reading, the whole text must be a number, with only surrounding white
    // space allowed. Failure is nullopt, so "" stays distinct from a real zero.
    const Case cases[] = {
        { " 12 ", I(12) },
        { "12abc", std::nullopt },
        { "1e", std::nullopt },
        { ".", std::nullopt },
        { "+5", I(5) },
        { "-0.0", R(-0.0) },
        { "9223372036854775807", I(std::numeric_limits<std::int64_t>::max()) },
        { "9223372036854775808", R(9223372036854775808.0) },
        { "5.", R(5.0) },
        { "1e2", R(100.0) },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "-", std::nullopt },
        { "0x10", std::nullopt },
        { "1 2", std::nullopt },
        { "\t7\n", I(7) },
        { "1e+", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(exact_number(c.text), c.expected);
    }
}

TEST(Value, Conversions)
{
    // Reals beyond the integer range clamp to its nearest end; those within it are cut toward
    // zero, so -2.7 gives -2.
    EXPECT_EQ(R(1e300).to_i64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(R(-1e300).to_i64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(R(-2.7).to_i64(), -2);
    EXPECT_EQ(T("3.9").to_i64(), 3);
    EXPECT_EQ(Value().to_i64(), std::nullopt);
    EXPECT_EQ(Value().to_f64(), std::nullopt);
    EXPECT_EQ(I(3).to_f64(), 3.0);

    // NULL has no truth value, which is a third outcome beside true and false. Text is judged by
    // its numeric prefix without rounding to an integer first, so "0.0001" is true.
    EXPECT_EQ(Value().truth(), std::nullopt);
    EXPECT_EQ(R(0.0).truth(), false);
    EXPECT_EQ(R(-0.0).truth(), false);
    EXPECT_EQ(T("0.0001").truth(), true);
    EXPECT_EQ(T("abc").truth(), false);
    EXPECT_EQ(T("1x").truth(), true);
    EXPECT_EQ(T(" 0.5").truth(), true);
    EXPECT_EQ(B("1").truth(), true);

    EXPECT_EQ(Value().to_text(), "");
    EXPECT_EQ(I(-42).to_text(), "-42");
    // The stray FF byte and the cut-off sequence E2 82 each become a single U+FFFD; the two bytes
    // of the latter do not give one each.
    EXPECT_EQ(B("a\xFF" "b\xE2\x82").to_text(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(B("12").to_number(), I(12));

    // Equality separates integer from real, 0.0 from -0.0 and text from blob. The tables in the
    // other tests rely on this: an expected R(5.0) would not accept I(5).
    EXPECT_NE(R(1.0), I(1));
    EXPECT_NE(R(0.0), R(-0.0));
    EXPECT_EQ(T("a"), T("a"));
    EXPECT_NE(T("a"), B("a"));
}

TEST(Value, FormatReal)
{
    struct Case {
        double value;
        const char* text;
    };
    // Display keeps at most 15 significant digits, so 0.1 + 0.2 shows as 0.3, and it drops the
    // sign of negative zero. Exponent form begins at 1e15 upward and below 0.00001 downward.
    const Case cases[] = {
        { 1.0, "1.0" },
        { -0.0, "0.0" },
        { 0.1, "0.1" },
        { 100.0, "100.0" },
        { 3.14159, "3.14159" },
        { 123456789012345.0, "123456789012345.0" },
        { 1e15, "1.0e+15" },
        { 1.5e20, "1.5e+20" },
        { 0.00001, "0.00001" },
        { 0.000001, "1.0e-06" },
        { 1.5e-7, "1.5e-07" },
        { 9223372036854775808.0, "9.22337203685478e+18" },
        { -2.5, "-2.5" },
        { 1e100, "1.0e+100" },
        { 0.1 + 0.2, "0.3" },
        { std::numeric_limits<double>::infinity(), "Inf" },
        { -std::numeric_limits<double>::infinity(), "-Inf" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_real(c.value), c.text);
    }
}

TEST(Value, Quoted)
{
    struct Case {
        Value value;
        const char* text;
    };
    // Quoted text must read back as the same value, so infinity is written as 1e999, which
    // overflows to infinity when parsed, and -0.0 keeps its sign. For 1e15 + 0.25, neighbouring
    // doubles are 0.125 apart, so the written ...000.2 is still nearest to ...000.25.
    const Case cases[] = {
        { Value(), "NULL" },
        { I(-7), "-7" },
        { T("O'Brien"), "'O''Brien'" },
        { Value::blob({ 0x00, 0xAB, 0xFF }), "X'00ABFF'" },
        { B(""), "X''" },
        { R(std::numeric_limits<double>::infinity()), "1e999" },
        { R(-std::numeric_limits<double>::infinity()), "-1e999" },
        { R(2.0), "2.0" },
        { R(0.1), "0.1" },
        // 15 digits would lose these values, so they are written with 17.
        { R(0.1 + 0.2), "0.30000000000000004" },
        { R(1e15 + 0.25), "1.0000000000000002e+15" },
        { R(-0.0), "-0.0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.quoted(), c.text);
    }
}

TEST(Value, Hex)
{
    EXPECT_EQ(hex(hv::Bytes { 0x01, 0xAB }), "01AB");
    EXPECT_EQ(hex(hv::Bytes {}), "");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(unhex("abC1"), (hv::Bytes { 0xAB, 0xC1 }));
    EXPECT_EQ(unhex("abc"), std::nullopt);
    EXPECT_EQ(unhex("zz"), std::nullopt);
    // Empty input is valid and gives empty bytes, not the nullopt of an odd length or a bad digit.
    EXPECT_EQ(unhex(""), hv::Bytes {});
}

// Doubles of every magnitude: random bit patterns (NaN and infinities left out) and
// short decimals.
std::vector<double> random_doubles(std::size_t count)
{
    // The generator restarts from the same seed on every call, so a shorter list is a prefix of a
    // longer one.
    std::mt19937_64 rng(20260101);
    std::vector<double> out;
    while (out.size() < count) {
        double d;
        // The choice depends on the accepted count, not on the attempts, so a rejected pattern is
        // redrawn from the same branch and the two sorts alternate exactly.
        if (out.size() % 2 == 0) {
            d = std::bit_cast<double>(rng());
        } else {
            std::uniform_int_distribution<int> digits(1, 6), exponent(-12, 20);
            // Nonzero results run from 1e-18 (1 * 1e-12 / 1e6) to just under 1e25, and none is
            // negative.
            d = static_cast<double>(rng() % 1000000) * std::pow(10.0, exponent(rng)) / std::pow(10.0, digits(rng));
        }
        if (std::isfinite(d))
            out.push_back(d);
    }
    return out;
}

TEST(ValueProperty, QuotedReadsBackBitForBit)
{
    for (double d : random_doubles(100000)) {
        std::string text = R(d).quoted();
        auto e = parse_expr(text);
        ASSERT_TRUE(e.has_value()) << text;
        auto* literal = e->as<Expr::Literal>();
        // The literal must be a real: "2.0" coming back as an integer fails here. A negative
        // number must also parse to a plain literal, not to a negation applied to one.
        ASSERT_TRUE(literal && literal->value.if_real()) << text;
        ASSERT_EQ(bits(*literal->value.if_real()), bits(d)) << text;
    }
}

TEST(ValueProperty, DecimalParsingAgreesWithPython)
{
    std::mt19937_64 rng(7);
    std::vector<std::string> texts;
    for (double d : random_doubles(50000))
        texts.push_back(R(d).quoted());
    const char* digits = "0123456789";
    while (texts.size() < 100000) {
        std::string t;
        if (rng() % 4 == 0)
            t += '-';
        // Up to 25 integer digits, more than a double can hold, put the rounding of long inputs to
        // the test.
        std::size_t n = 1 + rng() % 25;
        for (std::size_t i = 0; i < n; ++i)
            t += digits[rng() % 10];
        if (rng() % 2) {
            t += '.';
            // Zero fraction digits are possible, which yields forms such as "5.".
            std::size_t m = rng() % 25;
            for (std::size_t i = 0; i < m; ++i)
                t += digits[rng() % 10];
        }
        // Exponents run from -350 to 349, so some texts overflow to infinity and others underflow
        // to zero. The cast comes before the subtraction because unsigned arithmetic would wrap
        // instead of going negative.
        if (rng() % 2)
            t += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
        texts.push_back(t);
    }
    std::string input;
    for (const auto& t : texts)
        input += t + "\n";
    // Python prints each double's bits as an unsigned integer, so the comparison does not depend
    // on how either side formats reals.
    auto expected = peer::lines(peer::python(
        "import sys, struct\n"
        "for line in sys.stdin:\n"
        "    print(struct.unpack('<Q', struct.pack('<d', float(line)))[0])\n",
        input));
    ASSERT_EQ(expected.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto d = decimal_to_double(texts[i]);
        ASSERT_TRUE(d.has_value()) << texts[i];
        ASSERT_EQ(std::to_string(bits(*d)), expected[i]) << texts[i];
    }
}

// The digits are checked against Python's correctly rounded %.15g, the layout (plain
// or exponent form) against sqlite3's text of the real. The engine writes decimal
// exponent -5 in plain decimal, where the peer uses exponent form.
TEST(ValueProperty, FormatRealAgreesWithPeers)
{
    auto doubles = random_doubles(20000);
    std::string input;
    // Doubles travel as integer bit patterns, so the script gets the exact value without relying
    // on decimal parsing.
    for (double d : doubles)
        input += std::to_string(bits(d)) + "\n";
    auto expected = peer::lines(peer::python(
        "import sys, struct, sqlite3\n"
        "c = sqlite3.connect(':memory:')\n"
        "for line in sys.stdin:\n"
        "    d = struct.unpack('<d', struct.pack('<Q', int(line)))[0]\n"
        "    print('%.15g' % d, c.execute('SELECT CAST(? AS TEXT)', (d,)).fetchone()[0])\n",
        input));
    ASSERT_EQ(expected.size(), doubles.size());
    for (std::size_t i = 0; i < doubles.size(); ++i) {
        std::string ours = format_real(doubles[i]);
        // The %.15g field contains no blank, so the first one separates it from SQLite's text.
        auto blank = expected[i].find(' ');
        std::string digits = expected[i].substr(0, blank);
        std::string text = expected[i].substr(blank + 1);
        // Both texts are parsed before comparing because their layouts differ: "100.0" and "100"
        // must count as equal. A negative zero in the list would fail here, since format_real
        // writes "0.0" where %.15g writes "-0".
        ASSERT_EQ(bits(*decimal_to_double(ours)), bits(*decimal_to_double(digits))) << ours << " " << digits;
        bool exponent_form = text.find('e') != std::string::npos && !text.ends_with("e-05");
        ASSERT_EQ(ours.find('e') != std::string::npos, exponent_form) << ours << " " << text;
    }
}

TEST(ValueProperty, BlobTextAgreesWithPythonReplacement)
{
    std::mt19937_64 rng(99);
    std::vector<hv::Bytes> blobs;
    const std::uint8_t interesting[] = { 0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF,
        0xF0, 0xF4, 0xF5, 0xFF, 0x9F, 0xA0, 0x8F, 0x90 };
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 11, so some blobs are sent as blank lines, and the count check
        // would reveal any that were dropped.
        hv::Bytes b(rng() % 12);
        for (auto& byte : b)
            byte = rng() % 2 ? interesting[rng() % std::size(interesting)] : static_cast<std::uint8_t>(rng());
        blobs.push_back(std::move(b));
    }
    std::string input;
    for (const auto& b : blobs)
        input += hex(b) + "\n";
    // The script re-encodes the repaired text and uppercases its hex to match what hex() writes.
    auto expected = peer::lines(peer::python(
        "import sys\n"
        "for line in sys.stdin:\n"
        "    print(bytes.fromhex(line.strip()).decode('utf-8', 'replace').encode('utf-8').hex().upper())\n",
        input));
    ASSERT_EQ(expected.size(), blobs.size());
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        std::string text = Value::blob(blobs[i]).to_text();
        // Comparing in hex keeps zero bytes and control characters readable when a case fails.
        ASSERT_EQ(hex(hv::Bytes(text.begin(), text.end())), expected[i]) << hex(blobs[i]);
    }
}

} // namespace
