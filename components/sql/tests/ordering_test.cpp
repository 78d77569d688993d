/*
 * Checks how SQL values are ordered and converted: comparison across types and under each
 * collation, keys made of several values, and the affinity derived from a declared type and
 * applied to a value. Most tests walk a table of named cases. The parts build on each other, since
 * folding a text by its collation first lets a key compare in plain binary order.
 */
#include <limits>

#include <gtest/gtest.h>

#include "hv/sql/ordering.hpp"
#include "support.hpp"

using namespace hv::sql;
using namespace sqltest;

namespace {


// Reduces an ordering to -1, 0 or 1 so that the tables can hold plain numbers and the swapped
// comparison is a simple negation.
int sign(std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

TEST(Ordering, Compare)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        Value a, b;
        Collation collation;
        int expected;
    };
    // Types rank null, number, text, blob. An integer and a real must be compared without
    // converting the integer to double: 2^53+1 would round to 2^53 and look equal, and the largest
    // integer would become 2^63. NaN counts as equal because a strong ordering has no unordered
    // result. Bytes compare unsigned, so 0xC3 comes after 'z'. NOCASE folds ASCII only, and RTRIM
    // ignores trailing spaces but not tabs.
    const Case cases[] = {
        { "null = null", Value(), Value(), Collation::Binary, 0 },
        { "null < integer", Value(), I(-5), Collation::Binary, -1 },
        { "number < text", R(1e300), T(""), Collation::Binary, -1 },
        { "text < blob", T("zzz"), B(""), Collation::Binary, -1 },
        { "3 = 3.0", I(3), R(3.0), Collation::Binary, 0 },
        { "-1 > -1.5", I(-1), R(-1.5), Collation::Binary, 1 },
        { "max < 9.3e18", I(max), R(9.3e18), Collation::Binary, -1 },
        { "max > -1e19", I(max), R(-1e19), Collation::Binary, 1 },
        { "2^53+1 > 2^53 real", I(9007199254740993), R(9007199254740992.0), Collation::Binary, 1 },
        { "2 < 2.5", I(2), R(2.5), Collation::Binary, -1 },
        { "2 > -2.5", I(2), R(-2.5), Collation::Binary, 1 },
        { "-2 < -1.5", I(-2), R(-1.5), Collation::Binary, -1 },
        { "2.5 > 2 (mirror)", R(2.5), I(2), Collation::Binary, 1 },
        { "max < 2^63 real", I(max), R(9223372036854775808.0), Collation::Binary, -1 },
        { "nan = 1.0", R(std::numeric_limits<double>::quiet_NaN()), R(1.0), Collation::Binary, 0 },
        { "abc vs ABC binary", T("abc"), T("ABC"), Collation::Binary, 1 },
        { "abc = ABC nocase", T("abc"), T("ABC"), Collation::NoCase, 0 },
        { "é vs É nocase", T("\xC3\xA9"), T("\xC3\x89"), Collation::NoCase, 1 },
        { "rtrim spaces", T("abc  "), T("abc"), Collation::RTrim, 0 },
        { "rtrim tab stays", T("abc\t"), T("abc"), Collation::RTrim, 1 },
        { "binary spaces", T("abc  "), T("abc"), Collation::Binary, 1 },
        { "blob prefix", B("ab"), B("abc"), Collation::Binary, -1 },
        { "blob unsigned", B("\x80"), B("\x7F"), Collation::Binary, 1 },
        { "text unsigned", T("\xC3\xA9"), T("z"), Collation::Binary, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sign(compare(c.a, c.b, c.collation)), c.expected);
        // Swapping the operands also runs each mixed case with the real on the left.
        EXPECT_EQ(sign(compare(c.b, c.a, c.collation)), -c.expected);
    }
}

TEST(Ordering, KeysAndFolding)
{
    // Keys compare value by value, with 1 equal to 1.0 and null lowest. When one key is a prefix
    // of the other, the shorter comes first.
    EXPECT_EQ((Key { { I(1), T("a") } }), (Key { { R(1.0), T("a") } }));
    EXPECT_LT((Key { { I(1) } }), (Key { { I(1), I(0) } }));
    EXPECT_LT((Key { { Value() } }), (Key { { I(0) } }));
    EXPECT_LT((Key { { T("a") } }), (Key { { T("b") } }));

    // Each collation folds only what it ignores: NOCASE keeps trailing spaces and RTRIM keeps
    // letter case. Values that are not text pass through.
    EXPECT_EQ(fold(T("AbC  "), Collation::NoCase), T("abc  "));
    EXPECT_EQ(fold(T("AbC  "), Collation::RTrim), T("AbC"));
    EXPECT_EQ(fold(T("AbC"), Collation::Binary), T("AbC"));
    EXPECT_EQ(fold(I(3), Collation::NoCase), I(3));
    // Folding before a key makes plain BINARY order the collation's order.
    EXPECT_EQ((Key { { fold(T("ABC"), Collation::NoCase) } }), (Key { { fold(T("abc"), Collation::NoCase) } }));
}

TEST(Ordering, CollationNames)
{
    EXPECT_EQ(Collation::parse("nocase"), Collation(Collation::NoCase));
    EXPECT_EQ(Collation::parse("Binary"), Collation(Collation::Binary));
    EXPECT_EQ(Collation::parse("RTRIM"), Collation(Collation::RTrim));
    // Names match in any letter case, but blanks around them are not trimmed.
    EXPECT_EQ(Collation::parse("NoCase "), std::nullopt);
    EXPECT_EQ(Collation::parse(""), std::nullopt);
    EXPECT_EQ(Collation(Collation::NoCase).name(), "NOCASE");
}

TEST(Ordering, AffinityFromType)
{
    struct Case {
        const char* type;
        Affinity expected;
    };
    // The type name is searched for fragments, and INT is tried first: "FLOATING POINT" is Integer
    // because of the end of POINT, and CHARINT is Integer despite CHAR. A name with no known
    // fragment is Numeric, while an empty or blank one is Blob.
    const Case cases[] = {
        { "VARCHAR(20)", Affinity::Text },
        { "FLOATING POINT", Affinity::Integer },
        { "DOUBLE PRECISION", Affinity::Real },
        { "DECIMAL(10,2)", Affinity::Numeric },
        { "BOOLEAN", Affinity::Numeric },
        { "DATE", Affinity::Numeric },
        { "", Affinity::Blob },
        { "  ", Affinity::Blob },
        { "int", Affinity::Integer },
        { "CHARINT", Affinity::Integer },
        { "clob", Affinity::Text },
        { "BLOB", Affinity::Blob },
        { "real", Affinity::Real },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Affinity::from_type(c.type), c.expected);
    }
}

TEST(Ordering, AffinityApply)
{
    struct Case {
        const char* name;
        Affinity affinity;
        Value in, out;
    };
    // Text is converted only if all of it is a number, apart from surrounding spaces, so '12abc'
    // and '0x10' stay text. Under Integer, '1e3' becomes 1000, but '3.5' and '1e20' become reals
    // since no 64-bit integer equals them. A real turns into an integer only below a size limit:
    // 2.0 does, 2^53 does not. Blobs and nulls never change.
    const Case cases[] = {
        { "text of real", Affinity::Text, R(1.5), T("1.5") },
        { "text of integer", Affinity::Text, I(7), T("7") },
        { "text keeps blob", Affinity::Text, B("x"), B("x") },
        { "real of text", Affinity::Real, T("7"), R(7.0) },
        { "real of integer", Affinity::Real, I(2), R(2.0) },
        { "real keeps word", Affinity::Real, T("abc"), T("abc") },
        { "integer of 2.0", Affinity::Integer, R(2.0), I(2) },
        { "numeric keeps hex text", Affinity::Numeric, T("0x10"), T("0x10") },
        { "integer keeps 2^53", Affinity::Integer, R(9007199254740992.0), R(9007199254740992.0) },
        { "integer of padded text", Affinity::Integer, T(" 12 "), I(12) },
        { "integer keeps 12abc", Affinity::Integer, T("12abc"), T("12abc") },
        { "integer of 1e3", Affinity::Integer, T("1e3"), I(1000) },
        { "integer of 3.0", Affinity::Integer, T("3.0"), I(3) },
        { "integer keeps 3.5", Affinity::Integer, T("3.5"), R(3.5) },
        { "integer keeps 1e20", Affinity::Integer, T("1e20"), R(1e20) },
        { "blob stays under integer", Affinity::Integer, B("1"), B("1") },
        { "blob affinity changes nothing", Affinity::Blob, T("1"), T("1") },
        { "null stays", Affinity::Real, Value(), Value() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.affinity.apply(c.in), c.out);
    }
}

} // namespace
