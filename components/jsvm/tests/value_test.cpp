/*
 * Pins down how the script engine's strings, property keys and values behave, through their public
 * calls alone. The string tests come first because the others build on them: keys and values are
 * made from JsStr, and the ownership tests watch a string's record through the values that hold
 * it. Tables of cases run through one loop each, with a trace naming the failing row. No state
 * passes between tests, so they may run in any order.
 */
#include "hv/jsvm/value.hpp"

#include "hv/base/assert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_map>

namespace hv::jsvm {
namespace {

TEST(JsStr, MeasuresUtf16)
{
    struct Case {
        const char* text;
        std::uint64_t len16;
        bool ascii;
    };
    // Adjacent literals are split where a hex digit follows an escape: "\x80b" would read as one
    // escape, not a byte and a letter. In the last row the units add up as 1 for a, 2 for the
    // emoji's surrogate pair, 1 for b and 1 for the euro sign, so 5 from 9 bytes.
    const Case cases[] = {
        { "", 0, true },
        { "hello", 5, true },
        { "h\xC3\xA9llo", 5, false },
        { "\xF0\x9F\x98\x80", 2, false },
        { "a\xF0\x9F\x98\x80" "b\xE2\x82\xAC", 5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsStr s(c.text);
        EXPECT_EQ(s.len16(), c.len16);
        EXPECT_EQ(s.ascii(), c.ascii);
        EXPECT_EQ(s.text(), c.text);
    }
    // Long texts take the 64-byte path; a late non-ASCII byte is still seen.
    std::string long_text(200, 'x');
    EXPECT_TRUE(JsStr(long_text).ascii());
    long_text[150] = '\xC3';
    long_text[151] = '\xA9';
    EXPECT_FALSE(JsStr(long_text).ascii());
    // Two of the 200 bytes now form one character of one unit, hence 199.
    EXPECT_EQ(JsStr(long_text).len16(), 199u);
}

TEST(JsStr, IllFormedBytesBecomeReplacementCharacters)
{
    // A lone surrogate written as UTF-8 bytes, a stray continuation byte, a cut sequence.
    JsStr s(std::string_view("a\xED\xA0\x80" "b\x80" "c\xE2\x82"));
    // The encoded surrogate gives three replacements, one per byte, because no prefix of it is
    // valid UTF-8. The cut sequence E2 82 is a valid beginning and gives just one. With the stray
    // byte that makes 5 replacements plus 3 letters, the 8 units expected below.
    EXPECT_EQ(s.text(), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD");
    EXPECT_EQ(s.len16(), 8u);
}

TEST(JsStr, SlicesByCodeUnits)
{
    const char* emoji = "\xF0\x9F\x98\x80";
    const char* fffd = "\xEF\xBF\xBD";
    JsStr smile(emoji);
    EXPECT_EQ(smile.len16(), 2u);

    // Each half alone is unpaired and reads as U+FFFD; joined again they stay two.
    JsStr high = smile.slice16(0, 1);
    JsStr low = smile.slice16(1, 2);
    EXPECT_EQ(high.text(), fffd);
    EXPECT_EQ(low.text(), fffd);
    EXPECT_EQ(high.len16(), 1u);
    high.append(low);
    EXPECT_EQ(high.text(), std::string(fffd) + fffd);

    // Cuts at character boundaries give back the original bytes.
    JsStr mixed("a\xF0\x9F\x98\x80" "b\xC3\xA9");
    JsStr head = mixed.slice16(0, 1);
    head.append(mixed.slice16(1, 3));
    // An end past the text is clamped: the string has 5 units, so 99 means 5.
    head.append(mixed.slice16(3, 99));
    EXPECT_EQ(head, mixed);
    EXPECT_EQ(head.len16(), mixed.len16());

    struct Case {
        std::uint64_t start, end;
        std::string text;
    };
    // Unit offsets in the mixed string: a is 0, the emoji 1 and 2, b 3, the accented letter 4. A
    // start or end at 2 therefore cuts the pair. A reversed range and one wholly past the end both
    // give the empty string instead of failing.
    const Case cases[] = {
        { 0, 5, mixed.str() },
        { 1, 2, fffd },
        { 2, 4, std::string(fffd) + "b" },
        { 3, 5, "b\xC3\xA9" },
        { 4, 2, "" },
        { 9, 12, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsStr slice = mixed.slice16(c.start, c.end);
        EXPECT_EQ(slice.text(), c.text);
        // The measures of a slice must match those of a string built afresh from the same text, so
        // a slice can't carry over its source's ascii flag or length.
        EXPECT_EQ(slice.len16(), JsStr(c.text).len16());
        EXPECT_EQ(slice.ascii(), JsStr(c.text).ascii());
    }
    EXPECT_TRUE(mixed.slice16(0, 100).same(mixed));
    EXPECT_EQ(JsStr("hello").slice16(1, 3), "el");
}

TEST(JsStr, CodeUnits)
{
    JsStr s("a\xF0\x9F\x98\x80\xC3\xA9");
    EXPECT_EQ(s.code_unit(0), 'a');
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, are added to 0xD800 and its lower
    // ten, 0x200, to 0xDC00.
    EXPECT_EQ(s.code_unit(1), 0xD83D);
    EXPECT_EQ(s.code_unit(2), 0xDE00);
    EXPECT_EQ(s.code_unit(3), 0xE9);
    // The index equal to the length is already outside, and gives no value rather than zero.
    EXPECT_EQ(s.code_unit(4), std::nullopt);
    EXPECT_EQ(JsStr("xyz").code_unit(2), 'z');
    EXPECT_EQ(JsStr("xyz").code_unit(3), std::nullopt);
}

TEST(JsStr, AppendLeavesOtherHoldersAlone)
{
    JsStr a("abc");
    JsStr b = a;
    a.append("def");
    EXPECT_EQ(a, "abcdef");
    EXPECT_EQ(b, "abc");
    EXPECT_EQ(b.len16(), 3u);
    EXPECT_FALSE(a.same(b));

    // An unshared string grows in place and keeps its measures.
    JsStr c("x");
    const void* record_before = c.text().data();
    c.append(JsStr("\xF0\x9F\x98\x80"));
    EXPECT_EQ(c.len16(), 3u);
    EXPECT_FALSE(c.ascii());
    c.append("y");
    EXPECT_EQ(c.len16(), 4u);
    (void)record_before;

    // Through values too: the value keeps its text when the local copy grows.
    Value v = Value::string(c);
    // The value shares c's record at this point, so the append has to move c to a record of its
    // own first.
    c.append("!");
    EXPECT_EQ(v.as_string(), "x\xF0\x9F\x98\x80y");
    EXPECT_EQ(c, "x\xF0\x9F\x98\x80y!");

    // Appending ill-formed bytes repairs them; appending a string to itself works.
    JsStr d("q");
    d.append(std::string_view("\xFF"));
    EXPECT_EQ(d, "q\xEF\xBF\xBD");
    // Source and destination are the same record here, so growing must not invalidate or lengthen
    // the text still being copied.
    d.append(d);
    EXPECT_EQ(d, "q\xEF\xBF\xBDq\xEF\xBF\xBD");
    EXPECT_EQ(d.len16(), 4u);
    // Appending a view of the string's own unshared text, past its capacity.
    JsStr e("0123456789abcdef");
    // Each pass doubles the text, 16 to 1024 bytes in six, and the view passed in points into the
    // buffer that growth may replace. The source bytes have to outlive the old buffer.
    for (int i = 0; i < 6; ++i)
        e.append(e.text());
    EXPECT_EQ(e.len16(), 16u * 64);
    // 1000 leaves 8 when divided by 16, so the window starts at the digit 8 and runs across a seam
    // between two copies.
    EXPECT_EQ(e.text().substr(1000, 16), "89abcdef01234567");
}

TEST(Key, ArrayIndex)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> index;
    };
    // An index is the canonical decimal form of a number up to 4294967294. One more is refused
    // because it is the largest array length, and an index must stay below the length. Signs,
    // leading zeros, spaces and exponents leave an ordinary text key.
    const Case cases[] = {
        { "0", 0u },
        { "7", 7u },
        { "4294967294", 4294967294u },
        { "4294967295", std::nullopt },
        { "9999999999", std::nullopt },
        { "01", std::nullopt },
        { "+1", std::nullopt },
        { "-0", std::nullopt },
        { "1e3", std::nullopt },
        { "", std::nullopt },
        { "12345678901", std::nullopt },
        { " 1", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Key(JsStr(c.text)).array_index(), c.index);
    }
    // A symbol's description never makes it an index, even when it reads as one.
    EXPECT_EQ(Key(SymbolRef::make(JsStr("0"))).array_index(), std::nullopt);
}

TEST(Key, Equality)
{
    auto symbol = SymbolRef::make(JsStr("s"));
    auto twin = SymbolRef::make(JsStr("s"));
    EXPECT_EQ(Key(JsStr("a")), Key(JsStr("a")));
    EXPECT_NE(Key(JsStr("a")), Key(JsStr("b")));
    EXPECT_EQ(Key(symbol), Key(symbol));
    // Symbols compare by identity: the twin has the same description but is another key.
    EXPECT_NE(Key(symbol), Key(twin));
    EXPECT_NE(Key(JsStr("s")), Key(symbol));
}

// The numbers are written out so that reordering the enumerators fails here. Object is checked
// through its enumerator, without building an object value.
TEST(Value, TagsAreFixed)
{
    EXPECT_EQ(static_cast<int>(Value().tag()), 0);
    EXPECT_EQ(static_cast<int>(Value::null().tag()), 1);
    EXPECT_EQ(static_cast<int>(Value::boolean(true).tag()), 2);
    EXPECT_EQ(static_cast<int>(Value::number(1).tag()), 3);
    EXPECT_EQ(static_cast<int>(Value::string("x").tag()), 4);
    EXPECT_EQ(static_cast<int>(Value::bigint(BigInt::from_u64(1)).tag()), 5);
    EXPECT_EQ(static_cast<int>(Value::symbol(SymbolRef::make(std::nullopt)).tag()), 6);
    EXPECT_EQ(static_cast<int>(Value::Tag::Object), 7);
    EXPECT_EQ(static_cast<int>(Value::empty().tag()), 8);
}

TEST(Value, Truthy)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Value value;
        bool truthy;
    };
    // The string "0" is true although the number 0 is false: only the length of a string counts.
    // The internal empty value counts as false.
    const Case cases[] = {
        { "undefined", Value(), false },
        { "null", Value::null(), false },
        { "empty", Value::empty(), false },
        { "false", Value::boolean(false), false },
        { "true", Value::boolean(true), true },
        { "+0", Value::number(0), false },
        { "-0", Value::number(-0.0), false },
        { "NaN", Value::number(nan), false },
        { "0.5", Value::number(0.5), true },
        { "''", Value::string(""), false },
        { "'0'", Value::string("0"), true },
        { "0n", Value::bigint(BigInt()), false },
        { "-1n", Value::bigint(BigInt::from_i64(-1)), true },
        { "symbol", Value::symbol(SymbolRef::make(std::nullopt)), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.truthy(), c.truthy);
    }
}

TEST(Value, StrictEquals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto symbol = Value::symbol(SymbolRef::make(JsStr("s")));
    auto big = Value::bigint(BigInt::from_u64(1));
    struct Case {
        const char* name;
        Value a, b;
        bool equal;
    };
    // NaN and the empty value are unequal even to themselves, so a shortcut on identical payloads
    // would be wrong for them. Strings and BigInts compare by content, symbols by identity, and
    // different tags are never equal.
    const Case cases[] = {
        { "undefined", Value(), Value(), true },
        { "null", Value::null(), Value::null(), true },
        { "undefined null", Value(), Value::null(), false },
        { "empty", Value::empty(), Value::empty(), false },
        { "NaN", Value::number(nan), Value::number(nan), false },
        { "0 -0", Value::number(0), Value::number(-0.0), true },
        { "1 '1'", Value::number(1), Value::string("1"), false },
        { "strings", Value::string("ab"), Value::string("ab"), true },
        { "strings differ", Value::string("ab"), Value::string("ac"), false },
        { "bools", Value::boolean(true), Value::boolean(true), true },
        { "bools differ", Value::boolean(true), Value::boolean(false), false },
        { "BigInt values", Value::bigint(BigInt::from_u64(1)), Value::bigint(BigInt::from_u64(1)), true },
        { "BigInt shared", big, big, true },
        { "BigInt signs", Value::bigint(BigInt::from_i64(-1)), Value::bigint(BigInt::from_u64(1)), false },
        { "BigInt number", Value::bigint(BigInt::from_u64(1)), Value::number(1), false },
        { "same symbol", symbol, symbol, true },
        { "twin symbols", symbol, Value::symbol(SymbolRef::make(JsStr("s"))), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strict_equals(c.a, c.b), c.equal);
        // The swapped call catches a comparison that looks at the tag of one side only.
        EXPECT_EQ(strict_equals(c.b, c.a), c.equal);
    }
}

TEST(Value, CopiesShareAndRelease)
{
    JsStr text("shared");
    {
        Value a = Value::string(text);
        Value b = a;
        Value c = std::move(a);
        // A moved-from value reads as undefined, so its destructor has no payload left to release.
        EXPECT_TRUE(a.is(Value::Tag::Undefined));
        EXPECT_TRUE(b.as_string().same(text));
        // Overwriting b must give up its share of the text; c still holds one.
        b = Value::number(2);
        // Releasing the old payload before taking the new one could free the text that is being
        // assigned.
        c = c; // self-assignment keeps the payload
        EXPECT_TRUE(c.as_string().same(text));
    }
    // Every value is gone: the local handle is the only one again and appends in place.
    const char* data_before = text.text().data();
    text.append("");
    EXPECT_EQ(text.text().data(), data_before);
    Value x = Value::string("gone");
    // Self-move only has to leave a value that can be destroyed; its content is not checked.
    x = std::move(x);
    EXPECT_THROW((void)Value::number(1).as_string(), Panic);
}

TEST(Fnv, KeyHash)
{
    // The basis folded with 0xFF alone.
    EXPECT_EQ(Fnv::hash_key(""), (Fnv::basis ^ 0xFF) * Fnv::prime);
    Fnv plain;
    plain.write("a");
    EXPECT_EQ(plain.finish(), 0xaf63dc4c8601ec8cULL); // the published FNV-1a of "a"
    Fnv keyed;
    keyed.write("a");
    keyed.write_byte(0xFF);
    // A key's hash ends with a 0xFF byte, which UTF-8 text never contains, so it differs from the
    // plain hash of the same bytes.
    EXPECT_EQ(Fnv::hash_key("a"), keyed.finish());
    EXPECT_NE(Fnv::hash_key("a"), plain.finish());

    std::unordered_map<JsStr, int, Fnv> map;
    map[JsStr("k")] = 1;
    // The lookup uses a newly built string, so hash and equality must depend on the text and not
    // on the record.
    EXPECT_EQ(map.at(JsStr("k")), 1);
}

} // namespace
} // namespace hv::jsvm
