/*
 * Checks the JSON library from outside: text is parsed into a Value, written back and compared
 * with exact bytes, so parser and writer are tested against each other as well as against
 * literals. The Writer is also driven by hand, filling either its own buffer, which take() hands
 * over, or a Sink that receives the text in pieces. A parse result must be tested before it is
 * dereferenced, hence ASSERT_TRUE ahead of most uses. Tables of cases run under SCOPED_TRACE, so a
 * failure names the input that caused it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "hv/json/codec.hpp"

namespace {

using hv::json::Value;

TEST(Value, ObjectsSortByBytesAndKeepTheLastRepeat)
{
    // The escaped key becomes the bytes c3 a9 and so sorts after ASCII, while "A" (0x41) precedes
    // "a" (0x61). The second "b" replaces the value 1 with 4 and adds no second entry.
    auto value = hv::json::parse(R"({"b":1,"A":2,"a":3,"b":4,"\u00e9":5})");
    ASSERT_TRUE(value);
    EXPECT_EQ(hv::json::to_text(*value), "{\"A\":2,\"a\":3,\"b\":4,\"\xc3\xa9\":5}");
}

TEST(Value, NumberKindsDiffer)
{
    auto one = *hv::json::parse("1");
    auto one_float = *hv::json::parse("1.0");
    auto minus = *hv::json::parse("-1");
    EXPECT_EQ(one.kind(), Value::Kind::Unsigned);
    EXPECT_EQ(one_float.kind(), Value::Kind::Float);
    EXPECT_EQ(minus.kind(), Value::Kind::Signed);
    // Equality takes the kind into account, so 1 and 1.0 differ although they are numerically
    // equal. A Value built from a non-negative int still equals the parsed Unsigned one.
    EXPECT_NE(one, one_float);
    EXPECT_EQ(one, Value(1));
    EXPECT_EQ(Value(-1), minus);
}

TEST(Value, NumberClassification)
{
    struct Case {
        const char* text;
        Value::Kind kind;
        const char* written;
    };
    // Integers keep an exact kind up to the 64-bit limits: 2^64-1 is Unsigned and -2^63 is Signed,
    // while one step beyond either becomes a rounded Float. "-0" is a Float because an integer
    // would lose the sign. A fraction or exponent also makes a Float, even for a whole number such
    // as 1e2, and 1e-400 underflows to zero instead of failing.
    static const Case cases[] = {
        { "0", Value::Kind::Unsigned, "0" },
        { "18446744073709551615", Value::Kind::Unsigned, "18446744073709551615" },
        { "18446744073709551616", Value::Kind::Float, "1.8446744073709552e19" },
        { "-9223372036854775808", Value::Kind::Signed, "-9223372036854775808" },
        { "-9223372036854775809", Value::Kind::Float, "-9.223372036854776e18" },
        { "-0", Value::Kind::Float, "-0.0" },
        { "1e2", Value::Kind::Float, "100.0" },
        { "1e-400", Value::Kind::Float, "0.0" },
        { "2.5E+3", Value::Kind::Float, "2500.0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = hv::json::parse(c.text);
        ASSERT_TRUE(value) << value.error().display();
        EXPECT_EQ(value->kind(), c.kind);
        // Whole Floats are written with ".0", so 1e2 comes back as 100.0 and would parse as a
        // Float again, not as an Unsigned.
        EXPECT_EQ(hv::json::to_text(*value), c.written);
    }
}

TEST(Writer, ShortestFloats)
{
    struct Case {
        double value;
        const char* text;
    };
    // The rows sit on both sides of the switch in notation: 0.00001 and 1e15 are written out in
    // full, 1e-6 and 1e16 with an exponent. 0.30000000000000004 needs all 17 digits, since 0.3
    // would read back as a different double.
    static const Case cases[] = {
        { 1.0, "1.0" },
        { 0.1, "0.1" },
        { -2.5, "-2.5" },
        { 0.0001, "0.0001" },
        { 0.00001, "0.00001" },
        { 0.000001, "1e-6" },
        { 1.5e-7, "1.5e-7" },
        { 123456.789, "123456.789" },
        { 1e15, "1000000000000000.0" },
        { 1e16, "1e16" },
        { 1.7976931348623157e308, "1.7976931348623157e308" },
        { 5e-324, "5e-324" },
        { 0.30000000000000004, "0.30000000000000004" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hv::json::to_text(Value(c.value)), c.text);
        auto back = hv::json::parse(c.text);
        ASSERT_TRUE(back);
        // Exact comparison is intended: the shortest text must still identify the very same
        // double.
        EXPECT_EQ(back->as_float(), c.value);
    }
    // JSON has no spelling for NaN or infinity, so both become null and, unlike the rows above,
    // cannot be read back as numbers.
    EXPECT_EQ(hv::json::to_text(Value(std::numeric_limits<double>::quiet_NaN())), "null");
    EXPECT_EQ(hv::json::to_text(Value(-std::numeric_limits<double>::infinity())), "null");
}

TEST(Writer, Escapes)
{
    std::string text = "q\" b\\ \b\t\n\f\r \x01\x1f \x7f \xc3\xa9 /";
    // Control characters without a short form use four lowercase hex digits. DEL, the slash and
    // UTF-8 bytes pass through unescaped.
    EXPECT_EQ(hv::json::to_text(Value(text)), "\"q\\\" b\\\\ \\b\\t\\n\\f\\r \\u0001\\u001f \x7f \xc3\xa9 /\"");
    auto back = hv::json::parse(hv::json::to_text(Value(text)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->as_string(), text);
}

// Strings are scanned eight bytes at a time: every byte at every place of a word, and
// past the last whole word, is escaped as the rule says.
TEST(Writer, EscapesAnywhereInAWord)
{
    // A plain byte-by-byte model of the escaping rule, independent of the word scan it is compared
    // with.
    auto expected = [](std::string_view text) {
        std::string out = "\"";
        for (char c : text) {
            // Without the unsigned cast, a byte such as 0xff would be negative where char is
            // signed, and would wrongly count as a control character.
            auto byte = static_cast<unsigned char>(c);
            const char* shorts = "btn?fr";
            if (c == '"' || c == '\\')
                out += std::string("\\") + c;
            else if (byte >= 8 && byte <= 13 && byte != 11)
                out += std::string("\\") + shorts[byte - 8];
            else if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out += escape;
            }
            else
                out += c;
        }
        return out + "\"";
    };
    for (int byte = 0; byte < 256; ++byte) {
        // Nineteen bytes make two whole words and a tail of three, so positions 16 to 18 exercise
        // the code after the last whole word.
        for (std::size_t at = 0; at < 19; ++at) {
            std::string text(19, 'a');
            text[at] = static_cast<char>(byte);
            SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(at));
            EXPECT_EQ(hv::json::to_text(Value(text)), expected(text));
        }
    }
    // Puts the neighbours of the quote (0x21, 0x23), of the backslash (0x5b, 0x5d) and of the
    // control range (0x20) next to bytes with the high bit set. Only 0x1f, 0x5c and 0x22 may be
    // escaped.
    std::string mixed = "\xff\x80\x7f\x21\x23\x5b\x5d\x1f\xc0\x20\x5c\x22";
    EXPECT_EQ(hv::json::to_text(Value(mixed)), expected(mixed));
}

TEST(Writer, CompactNesting)
{
    auto value = hv::json::parse(" { \"a\" : [ 1 , { } , [ ] , null , true ] , \"b\" : { \"c\" : \"d\" } } ");
    ASSERT_TRUE(value);
    EXPECT_EQ(hv::json::to_text(*value), R"({"a":[1,{},[],null,true],"b":{"c":"d"}})");
}

TEST(Writer, PrettyLayout)
{
    auto value = hv::json::parse(R"({"a":[1,{},[],null,{"b":"c"}],"d":{"e":[2.5]}})");
    ASSERT_TRUE(value);
    hv::json::Writer writer;
    writer.set_pretty("  ");
    writer.value(*value);
    // Empty arrays and objects stay on one line, and no newline follows the last brace.
    EXPECT_EQ(writer.take(), "{\n  \"a\": [\n    1,\n    {},\n    [],\n    null,\n    {\n      \"b\": \"c\"\n    }\n  ],\n"
                             "  \"d\": {\n    \"e\": [\n      2.5\n    ]\n  }\n}");

    // A value standing two levels deep in a document the caller writes, with a unit of
    // its own; record keys (plain_key) lay out alike.
    writer.set_pretty("\t", 2);
    // The writer is used again after take(), which must leave it ready for a new document. With
    // base depth 2, members get 2 + 1 = 3 tabs and the closing brace 2, while the opening brace
    // gets none.
    writer.begin_object();
    writer.plain_key("k");
    writer.begin_array();
    writer.end_array();
    writer.plain_key("l");
    writer.number(std::uint64_t(1));
    writer.end_object();
    EXPECT_EQ(writer.take(), "{\n\t\t\t\"k\": [],\n\t\t\t\"l\": 1\n\t\t}");

    hv::json::Writer scalar;
    scalar.set_pretty("  ");
    scalar.string("x");
    EXPECT_EQ(scalar.take(), "\"x\"");
}

TEST(Writer, SignedExponentStyle)
{
    struct Case {
        double value;
        const char* text;
    };
    // The style adds a plus sign to positive exponents only; negative exponents and the range
    // written without an exponent stay as in the default style.
    static const Case cases[] = {
        { 1e16, "1e+16" },
        { -1.5e300, "-1.5e+300" },
        { 1.5e-7, "1.5e-7" },
        { 5e-324, "5e-324" },
        { 1e15, "1000000000000000.0" },
        { 0.00001, "0.00001" },
        { -0.0, "-0.0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        hv::json::Writer writer;
        writer.set_float_style(hv::json::FloatStyle::signed_exponent);
        writer.number(c.value);
        std::string text = writer.take();
        EXPECT_EQ(text, c.text);
        auto back = hv::json::parse(text);
        ASSERT_TRUE(back);
        // -0.0 == 0.0 holds, so the comparison of values below would miss a lost sign.
        EXPECT_EQ(std::signbit(back->as_float()), std::signbit(c.value));
        EXPECT_EQ(back->as_float(), c.value);
    }
}

TEST(Writer, StreamsIntoASink)
{
    struct Collect : hv::json::Sink {
        std::string bytes;
        int calls = 0;
        void write(std::string_view b) override
        {
            bytes.append(b);
            ++calls;
        }
    } sink;
    // Each element takes 12 bytes with its quotes, so the text is about 65,000 bytes, enough to
    // require more than one write to the sink.
    hv::json::Array big(5000, Value("0123456789"));
    {
        // Nothing flushes explicitly, so all text must have reached the sink by the time this
        // scope destroys the writer. The sink has to outlive it.
        hv::json::Writer writer(sink);
        writer.value(Value(big));
    }
    EXPECT_GT(sink.calls, 1);
    EXPECT_EQ(sink.bytes, hv::json::to_text(Value(big)));
}

TEST(Object, InsertFindErase)
{
    hv::json::Object object;
    object.insert_or_assign("b", 1);
    object.insert_or_assign("a", 2);
    object.insert_or_assign("b", 3);
    ASSERT_EQ(object.size(), 2u);
    // Iteration follows key order, not insertion order: "a" was inserted after "b".
    EXPECT_EQ(object.begin()->key, "a");
    EXPECT_EQ(*object.find("b"), Value(3));
    EXPECT_TRUE(object.erase("a"));
    EXPECT_FALSE(object.erase("a"));
    EXPECT_EQ(object.find("a"), nullptr);
}

TEST(Strings, EscapesAndUnicode)
{
    struct Case {
        const char* text;
        const char* content;
    };
    // The surrogate pair d83d de00 joins into the single code point U+1F600, four bytes in UTF-8,
    // rather than two three-byte sequences. Raw UTF-8 in the input is kept as it is.
    static const Case cases[] = {
        { R"("a\/b")", "a/b" },
        { R"("\u00e9")", "\xc3\xa9" },
        { R"("\ud83d\ude00")", "\xf0\x9f\x98\x80" },
        { "\"\xe2\x82\xac\"", "\xe2\x82\xac" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = hv::json::parse(c.text);
        ASSERT_TRUE(value) << value.error().display();
        EXPECT_EQ(value->as_string(), c.content);
    }
}

} // namespace

// Byte arrays come from a spelling table in chunks: every byte value, lengths around the
// chunk size, inside other values, into a string and through a sink that takes the text
// in pieces, all as the element-by-element form writes them.
TEST(Writer, ByteArraysMatchTheElementForm)
{
    struct Collect final : hv::json::Sink {
        std::string text;
        void write(std::string_view bytes) override { text += bytes; }
    };
    for (std::size_t length : { 0u, 1u, 2u, 255u, 256u, 4096u, 4097u, 4098u, 40000u }) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> bytes(length);
        hv::json::Array elements;
        for (std::size_t i = 0; i < length; ++i) {
            // As 7 is odd, each full run of 256 indices yields every byte value once. The i / 256
            // term shifts the next run (index 0 gives 0, index 256 gives 1), so a repeated or
            // misplaced chunk would show.
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
            elements.push_back(Value(std::uint64_t { bytes[i] }));
        }
        // The numbers on either side reveal a missing or doubled comma around the array, also when
        // it is empty: [1,[],2].
        std::string expected = "[1," + hv::json::to_text(Value(std::move(elements))) + ",2]";

        hv::json::Writer text;
        text.begin_array();
        text.number(std::uint64_t { 1 });
        text.byte_array(bytes);
        text.number(std::uint64_t { 2 });
        text.end_array();
        EXPECT_EQ(text.take(), expected);

        Collect sink;
        {
            hv::json::Writer streamed(sink);
            streamed.begin_array();
            streamed.number(std::uint64_t { 1 });
            // Goes through the Codec instead of calling byte_array directly, so this entry point
            // is held to the same text.
            hv::json::Codec<std::vector<std::uint8_t>>::write(streamed, bytes);
            streamed.number(std::uint64_t { 2 });
            streamed.end_array();
        }
        EXPECT_EQ(sink.text, expected);
    }
}
