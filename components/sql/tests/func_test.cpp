/*
 * Evaluates short SQL expressions and holds each against the exact value, type included, or the
 * error message it must give. Tables of cases go to expect_values and expect_errors. Tests that
 * need state of their own build a Harness, whose env carries the change counters and the random
 * generator's state. Random results depend on how many outputs a harness has already drawn, so the
 * order of calls matters there. Some checks call func:: directly, with no SQL text in between.
 */
#include "hv/sql/func.hpp"

#include <limits>

#include "eval_support.hpp"
#include "hv/determinism/math.hpp"

using namespace hv::sql;
using namespace sqltest;

// Positions start at 1 and count characters in text but bytes in blobs. For substr, position 0 is
// an empty slot before the first character, so ('hello', 0, 2) spends one unit on it and returns
// "h". A start of -7 in five characters lies two slots before the first one, so a length of 3 also
// reaches only "h". A negative length takes the characters before the start: (3, -2) gives "he".
TEST(Func, TextAndBlobs)
{
    // Case mapping touches ASCII letters only, so 'À' survives lower. The second argument of the
    // trim functions is a set of characters, not a string: ltrim('abcba', 'ab') drops a and b,
    // then stops at c. Without it only spaces go, and a tab stays. hex works on the text form of a
    // number, so 255 becomes the bytes 32 35 35. In soundex, c and z of 'Tymczak' share one 2,
    // while the vowel before k lets a second 2 in: T522.
    expect_values({
        { "length(12.0)", I(4) },
        { "length('é')", I(1) },
        { "octet_length('é')", I(2) },
        { "length(x'0001')", I(2) },
        { "length(NULL)", null },
        { "lower('ÀBC')", T("Àbc") },
        { "upper('abé')", T("ABé") },
        { "trim('xxaxx', 'x')", T("a") },
        { "trim('  a  ')", T("a") },
        { "rtrim('a..', '.')", T("a") },
        { "ltrim('abcba', 'ab')", T("cba") },
        { "rtrim('abcba', 'ab')", T("abc") },
        { "trim(char(9) || 'a')", T("\ta") },
        { "substr('hello', 2)", T("ello") },
        { "substr('hello', 2, 3)", T("ell") },
        { "substr('hello', 0)", T("hello") },
        { "substr('hello', 0, 2)", T("h") },
        { "substr('hello', 0, 1)", T("") },
        { "substr('hello', -3)", T("llo") },
        { "substr('hello', -7, 3)", T("h") },
        { "substr('hello', 10)", T("") },
        { "substr('hello', 3, -2)", T("he") },
        { "substr('hello', -1, -2)", T("ll") },
        { "substr('héllo', 2, 1)", T("é") },
        { "substring(x'010203', 2, 1)", B("\x02") },
        { "substr('hello', 9223372036854775807, 9223372036854775807)", T("") },
        { "substr('hello', -9223372036854775808, -9223372036854775808)", T("") },
        { "substr('hello', 2, 'x')", T("") },
        { "instr('héllo', 'l')", I(3) },
        { "instr('abc', '')", I(1) },
        { "instr('ab', '')", I(1) },
        { "instr('abc', 'z')", I(0) },
        { "instr(x'0102', x'02')", I(2) },
        { "instr(x'0102', x'')", I(0) },
        { "replace('aXbX', 'X', 'yz')", T("ayzbyz") },
        { "replace('abc', '', 'z')", T("abc") },
        { "hex(NULL)", T("") },
        { "hex(255)", T("323535") },
        { "hex(x'00ff')", T("00FF") },
        { "unhex('00ff')", B(std::string("\x00\xff", 2)) },
        { "unhex('0 0-f f', ' -')", B(std::string("\x00\xff", 2)) },
        { "unhex('0g')", null },
        { "unhex('00', NULL)", B(std::string(1, '\0')) },
        { "quote(NULL)", T("NULL") },
        { "quote('it''s')", T("'it''s'") },
        { "typeof(1.5)", T("real") },
        { "typeof(x'')", T("blob") },
        { "char(72, NULL, 105)", T("Hi") },
        { "char(-1)", T("\uFFFD") },
        { "char(55296)", T("\uFFFD") },
        { "char(1e30)", T("\uFFFD") },
        { "char()", T("") },
        { "unicode('')", null },
        { "unicode('é')", I(233) },
        { "soundex('Robert')", T("R163") },
        { "soundex('Tymczak')", T("T522") },
        { "soundex('Ashcraft')", T("A261") },
        { "soundex('')", T("?000") },
        { "soundex(NULL)", T("?000") },
        { "like('a_c', 'abc')", I(1) },
        { "like('a!%', 'a%', '!x')", I(1) },
        { "like('a!%', 'a!b', '')", I(1) },
        { "like('a%', NULL)", null },
        { "glob('a*', 'abc')", I(1) },
        { "printf()", null },
        { "printf(NULL, 1)", null },
        { "format('%d-%s', 3, 'x')", T("3-x") },
    });
}

// The type of a result matters as much as its number: ceil(5) stays an integer while ceil('5') is
// real, and min(3, 1.0, 1) returns the real because the earlier of two equal arguments wins. One
// NULL makes the whole min NULL. The collation of the first argument decides max('a' COLLATE
// NOCASE, 'B').
TEST(Func, NumbersAndComparison)
{
    // round sends exact ties away from zero, so 0.125 gives 0.13, but 2.675 is stored slightly
    // below the tie and gives 2.67. A negative digit count acts as zero. sign needs text that is
    // wholly numeric apart from surrounding spaces, hence NULL for '12abc'. randomblob bends its
    // size into range, 0 to 1 byte and 1e10 to 1000000, and zeroblob turns a negative size into an
    // empty blob.
    expect_values({
        { "min(3, NULL, 1)", null },
        { "min(3, 1.0, 1)", R(1.0) },
        { "max(1, 'a', x'00')", B(std::string(1, '\0')) },
        { "max('a', 'B')", T("a") },
        { "max('a' COLLATE NOCASE, 'B')", T("B") },
        { "nullif(NULL, 1)", null },
        { "nullif(1, NULL)", I(1) },
        { "nullif(1, 1.0)", null },
        { "nullif('a' COLLATE NOCASE, 'A')", null },
        { "abs('-5')", I(5) },
        { "abs(-2.5)", R(2.5) },
        { "abs(NULL)", null },
        { "sign('12abc')", null },
        { "sign('-3')", I(-1) },
        { "sign(' 4 ')", I(1) },
        { "sign(0.0)", I(0) },
        { "ceil(5)", I(5) },
        { "ceil('5')", R(5.0) },
        { "ceiling(1.2)", R(2.0) },
        { "floor(-1.5)", R(-2.0) },
        { "trunc(-1.5)", R(-1.0) },
        { "round(2.675, 2)", R(2.67) },
        { "round(1.005, 2)", R(1.0) },
        { "round(0.125, 2)", R(0.13) },
        { "round(-2.5)", R(-3.0) },
        { "round(-0.5)", R(-1.0) },
        { "round(2.5)", R(3.0) },
        { "round(1.23456, 100)", R(1.23456) },
        { "round(1.5, -2)", R(2.0) },
        { "round(5)", R(5.0) },
        { "round(1e300, 2)", R(1e300) },
        { "zeroblob(-5)", B("") },
        { "length(zeroblob(16777216))", I(16777216) },
        { "length(randomblob(0))", I(1) },
        { "length(randomblob(9))", I(9) },
        { "length(randomblob(1e10))", I(1000000) },
    });
}

// Arguments outside a function's domain give NULL rather than NaN or an error, while overflow is
// kept as infinity, as in exp(1000). log with one argument is base 10; with two, the base comes
// first, so log(2, 8) is 3. Base 1 gives NULL because its logarithm, the divisor, is zero.
TEST(Func, Mathematics)
{
    // Expected values for sin, pow and atan2 come from hv::math, so the SQL functions must agree
    // with that library to the last bit. sin and pi accept surplus arguments, unlike sqrt and exp
    // in the Errors test. The result of mod takes the sign of the dividend: mod(-7, 3) is -1.
    expect_values({
        { "pi(1, 2)", R(3.141592653589793) },
        { "sqrt(4)", R(2.0) },
        { "sqrt('16abc')", R(4.0) },
        { "sqrt(-1)", null },
        { "log(0)", null },
        { "log10(-5)", null },
        { "log10(1000)", R(3.0) },
        { "log(100)", R(2.0) },
        { "log2(0)", null },
        { "log2(8)", R(3.0) },
        { "log2(0.25)", R(-2.0) },
        { "log(2, 8)", R(3.0) },
        { "log(10, 1000)", R(3.0) },
        { "log(1, 10)", null },
        { "log(-2, 8)", null },
        { "ln(0)", null },
        { "ln(1)", R(0.0) },
        { "asin(2)", null },
        { "acos(-1.5)", null },
        { "acos(1)", R(0.0) },
        { "acos(-1)", R(3.141592653589793) },
        { "asin(1)", R(1.5707963267948966) },
        { "sin(NULL)", null },
        { "sin('abc')", R(0.0) },
        { "sin(1, 2)", R(hv::math::sin(1)) },
        { "exp(1000)", R(std::numeric_limits<double>::infinity()) },
        { "tanh(50)", R(1.0) },
        { "tanh(-50)", R(-1.0) },
        { "sinh(0)", R(0.0) },
        { "cosh(0)", R(1.0) },
        { "degrees(3.141592653589793)", R(180.0) },
        { "radians(180)", R(3.141592653589793) },
        { "mod(7, 0)", null },
        { "mod(-7, 3)", R(-1.0) },
        { "mod(5.5, 2)", R(1.5) },
        { "pow(2, 10)", R(1024.0) },
        { "power(2, 0.5)", R(hv::math::pow(2, 0.5)) },
        { "atan2(1, 1)", R(hv::math::atan2(1, 1)) },
    });
}

TEST(Func, EnvironmentAndRandom)
{
    Harness h;
    h.env.changes = 3;
    h.env.total_changes = 9;
    h.env.last_insert_rowid = 42;
    // The rows share one harness, so the second random value is the generator's next output;
    // moving or adding a random row changes what the later ones must expect. The arguments given
    // to changes and random have no effect.
    expect_values(
        {
            { "changes(5)", I(3) },
            { "total_changes()", I(9) },
            { "last_insert_rowid()", I(42) },
            { "sqlite_version()", T("3.45.1") },
            { "sqlite_source_id()", T("halvane hv-sql 3.45.1") },
            { "random('x')", I(-2152535657050944081) },
            { "random()", I(7960286522194355700) },
        },
        nullptr, &h);

    // randomblob(9) takes two outputs, little-endian.
    Harness a;
    Harness b;
    auto blob = a.run("randomblob(9)");
    ASSERT_TRUE(blob);
    // Discards the first output so that the next call yields the second, the one that fills byte 8
    // of the blob.
    b.run("random()");
    auto second = b.run("random()");
    std::uint64_t first_word = 0x9E3779B97F4A7C15ULL;
    (void)first_word;
    // A third new harness supplies the first output again. This works only because each new
    // harness starts from the same generator state.
    Harness c;
    auto r1 = *c.run("random()")->if_integer();
    const hv::Bytes& bytes = *blob->if_blob();
    ASSERT_EQ(bytes.size(), 9u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], static_cast<std::uint8_t>(static_cast<std::uint64_t>(r1) >> (8 * i)));
    // Nine bytes need one full output and only the lowest byte of the next; its other seven bytes
    // are dropped, not saved for later.
    EXPECT_EQ(bytes[8], static_cast<std::uint8_t>(*second->if_integer()));
    // Equal states show that the blob advanced the generator exactly as far as two calls of
    // random() do.
    EXPECT_EQ(a.env.rng, b.env.rng);
}

TEST(Func, Errors)
{
    // The size limit is 16777216 bytes, and results are held to it as well as arguments. hex
    // doubles its input: 9000000 bytes become 18000000 digits and fail, while 8000000 become
    // 16000000 and pass, so it is replace, doubling them again, that fails. abs has no 64-bit
    // result for the smallest integer.
    expect_errors({
        { "abs(-9223372036854775808)", "integer overflow" },
        { "zeroblob(16777217)", "string or blob too big" },
        { "min(1, 2) + max()", "wrong number of arguments to function max()" },
        { "nosuch()", "no such function: nosuch" },
        { "sin()", "wrong number of arguments to function sin()" },
        { "degrees()", "wrong number of arguments to function degrees()" },
        { "exp(1, 2)", "wrong number of arguments to function exp()" },
        { "sqrt(1, 2)", "wrong number of arguments to function sqrt()" },
        { "substr('a')", "wrong number of arguments to function substr()" },
        { "round(1, 2, 3)", "wrong number of arguments to function round()" },
        { "like('a')", "wrong number of arguments to function like()" },
        { "zeroblob(16777216) || x'00'", "string or blob too big" },
        { "replace(hex(zeroblob(8000000)), '0', '00')", "string or blob too big" },
        { "hex(zeroblob(9000000))", "string or blob too big" },
    });
    // min(1) is the aggregate, outside a grouped context.
    Harness h;
    EXPECT_EQ(h.run("min(1)").error().message, "misuse of aggregate function min()");
    // A direct call skips the aggregate check made during evaluation, so the same single argument
    // is reported as a wrong count instead.
    EXPECT_EQ(func::call(h.ctx, "min", std::vector { I(1) }, Collation::Binary).error().message,
        "wrong number of arguments to function min()");
}

TEST(Func, SoundexAndRound)
{
    EXPECT_EQ(func::soundex("Pfister"), "P236");
    EXPECT_EQ(func::soundex("  1Lloyd"), "L300");
    // The digit count comes first here, the reverse of the SQL argument order.
    EXPECT_EQ(func::round(2, 2.675), 2.67);
    // At this size, 2^52 + 1, a double has no fraction bits. Adding a half before truncating would
    // move it to the next even number, so it must come back untouched.
    EXPECT_EQ(func::round(0, -4503599627370497.0), -4503599627370497.0);
}
