/*
 * Checks the CSS tokenizer, its serializer, the number parser and the input preprocessing against
 * tables of input and expected text. Token lists are flattened into one string, so a single
 * comparison covers kinds, payloads and order. The serialization test writes tokens back to text
 * and, where writing keeps the meaning, tokenizes that text again and compares both descriptions.
 * The tests share no state, and numeric values are expected in millionths throughout.
 */
#include "hv/web/css/tokenizer.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"

namespace {

using namespace hv::web::css;

// Tokens in a short readable form: kind letters and payloads, space-separated.
std::string describe_tokens(const std::vector<Token>& tokens)
{
    // Indexed by the numeric value of TokenKind, so the order here must follow the enumeration; a
    // kind added in the middle shifts every later name.
    static const char* names[] = { "ident", "function", "at", "hash", "string", "bad-string", "url", "bad-url", "delim",
        "number", "percentage", "dimension", "ws", "cdo", "cdc", ":", ";", ",", "[", "]", "(", ")", "{", "}" };
    std::string out;
    for (const Token& t : tokens) {
        if (!out.empty())
            out += ' ';
        out += names[static_cast<int>(t.kind)];
        switch (t.kind) {
        case TokenKind::Ident:
        case TokenKind::Function:
        case TokenKind::AtKeyword:
        case TokenKind::String:
        case TokenKind::Url: out += "(" + t.text + ")"; break;
        // The id flag is shown because it separates hashes that otherwise look alike: "#a1" gives
        // hash(id a1), while "#-1" gives hash(-1).
        case TokenKind::Hash: out += std::string(t.is_id ? "(id " : "(") + t.text + ")"; break;
        // The cast keeps one byte, so only ASCII delimiters print faithfully.
        case TokenKind::Delim: out += "(" + std::string(1, static_cast<char>(t.delim)) + ")"; break;
        case TokenKind::Number:
        // Shows the number as written, then its value in millionths: "+.5%" gives
        // percentage(+.5=500000).
        case TokenKind::Percentage: out += "(" + std::string(t.repr()) + "=" + std::to_string(t.number.value) + ")"; break;
        case TokenKind::Dimension: out += "(" + std::string(t.repr()) + "=" + std::to_string(t.number.value) + " " + std::string(t.unit()) + ")"; break;
        default: break;
        }
    }
    return out;
}

std::string round_trip(std::string_view text)
{
    std::string out;
    for (const Token& t : tokenize(text))
        serialize_token(t, out);
    return out;
}

TEST(Tokenizer, TokensOfTexts)
{
    struct Case {
        const char* text;
        const char* tokens;
    };
    // Some rows rest on where a token stops. In "'ab\ncd'" the newline ends the bad string but
    // stays in the input as whitespace, and the last quote opens a new, empty string closed by the
    // end of input. Digits past the seventh place are cut, not rounded (0.1234567 gives 123456),
    // and huge values stop at plus or minus 9223372036854775807.
    const Case cases[] = {
        { "", "" },
        { "/* only a comment */", "" },
        { "x /* open", "ident(x) ws" },
        { " /* c */ ", "ws ws" },
        { "a/**/b", "ident(a) ident(b)" },
        { "/*/ still a comment */a", "ident(a)" },
        { "'abc", "string(abc)" },
        { "'ab\ncd'", "bad-string ws ident(cd) string()" },
        { "\"a\\\"b\\\nc\"", "string(a\"bc)" },
        { "url( a )", "url(a)" },
        { "url(a b)", "bad-url" },
        { "url(a\"b) x", "bad-url ws ident(x)" },
        { "url(a(b)", "bad-url" },
        { "url(a\\)b) x", "url(a)b) ws ident(x)" },
        { "url(a b\\) c) d", "bad-url ws ident(d)" },
        { "url( 'x')", "function(url) ws string(x) )" },
        { "URL(x)", "url(x)" },
        { "url(", "url()" },
        { "1.5e3px", "dimension(1.5e3=1500000000 px)" },
        { "+.5%", "percentage(+.5=500000)" },
        { "1e-7", "number(1e-7=0)" },
        { "0.1234567", "number(0.1234567=123456)" },
        { "99999999999999999999", "number(99999999999999999999=9223372036854775807)" },
        { "-99999999999999999999", "number(-99999999999999999999=-9223372036854775807)" },
        { "10e", "dimension(10=10000000 e)" },
        { "2e-x", "dimension(2=2000000 e-x)" },
        { "1.", "number(1=1000000) delim(.)" },
        { "-", "delim(-)" },
        { "--", "ident(--)" },
        { "-->", "cdc" },
        { "<!--", "cdo" },
        { "<!-", "delim(<) delim(!) delim(-)" },
        { "@-1", "delim(@) number(-1=-1000000)" },
        { "@media", "at(media)" },
        { "#-1", "hash(-1)" },
        { "#a1", "hash(id a1)" },
        { "# a", "delim(#) ws ident(a)" },
        { "\\", "ident(\xEF\xBF\xBD)" },
        { "\\30 x", "ident(0x)" },
        { "\\\nx", "delim(\\) ws ident(x)" },
        { "\\0 a", "ident(\xEF\xBF\xBD" "a)" },
        { "\\110000", "ident(\xEF\xBF\xBD)" },
        { "a\r\nb\fc", "ident(a) ws ident(b) ws ident(c)" },
        { "f(x)", "function(f) ident(x) )" },
        { "a:b;c,[]{}()", "ident(a) : ident(b) ; ident(c) , [ ] { } ( )" },
        { "+a -a .a", "delim(+) ident(a) ws ident(-a) ws delim(.) ident(a)" },
    };
    for (const Case& c : cases) {
        // Names the input of a failing row, since every row fails at the same source line.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe_tokens(tokenize(c.text)), c.tokens);
    }
}

TEST(Tokenizer, DimensionKeepsRepresentationAndFlags)
{
    std::vector<Token> tokens = tokenize("1.5e3px");
    // Stops the test here on a wrong count, before tokens[0] is read.
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].repr(), "1.5e3");
    EXPECT_EQ(tokens[0].number.value, 1500000000);
    // The flag follows the notation, not the value: 1.5e3 equals 1500 but is written with a point
    // and an exponent.
    EXPECT_FALSE(tokens[0].number.is_integer);
    EXPECT_EQ(tokens[0].unit(), "px");
    EXPECT_TRUE(tokenize("12")[0].number.is_integer);
    // Both are worth 1000000 millionths, so token equality must look beyond the value.
    EXPECT_NE(tokenize("1.0")[0], tokenize("1")[0]);
}

TEST(Tokenizer, SerializationRoundTrips)
{
    struct Case {
        const char* text;
        const char* written;
    };
    // A unit starting with e or E is escaped when it could pass for an exponent: "10e" becomes
    // "10\65 ", 65 being hex for e. "3E1x" already has its exponent, so its unit x stays plain.
    const Case cases[] = {
        { "a/**/b", "ab" },
        { "10e", "10\\65 " },
        { "2e-x", "2\\65 -x" },
        { "3E1x", "3E1x" },
        { "1E", "1\\45 " },
        { "\\30 x", "\\30 x" },
        { "url( a )", "url(\"a\")" },
        { "url(a b)", "url(bad url)" },
        { "'ab\ncd'", "\"\n cd\"\"" },
        { "#-1", "#-1" },
        { "#a\\.b", "#a\\.b" },
        { "<!-- -->", "<!-- -->" },
        { "\\\n", "\\\n " },
        { "a{b:c d(e) [f]}", "a{b:c d(e) [f]}" },
        { "1.50 +2% -.5em", "1.50 +2% -.5em" },
        { "'a\"\\\\'", "\"a\\\"\\\\\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string written = round_trip(c.text);
        EXPECT_EQ(written, c.written);
        // What is written reads back as the same tokens, except where writing is lossy by
        // design: no comment between tokens, a URL in quoted form, bad strings and URLs.
        std::string_view text = c.text;
        // Matched by the text of the row, so a new row with one of these beginnings or an empty
        // comment skips the second reading.
        bool lossy = text.find("/**/") != text.npos || text.starts_with("url") || text.starts_with("'ab");
        if (!lossy) {
            EXPECT_EQ(describe_tokens(tokenize(written)), describe_tokens(tokenize(c.text)));
        }
    }
}

TEST(Tokenizer, SerializeIdentifierAndString)
{
    struct Case {
        const char* text;
        const char* identifier;
    };
    // The space after a hex escape ends it: without it, "\31 a" would read the a as another hex
    // digit. The literal "a\x01" "b" is split for the same reason, this time in C++.
    const Case cases[] = {
        { "-", "\\-" },
        { "1a", "\\31 a" },
        { "-1", "-\\31 " },
        { "a b", "a\\ b" },
        { "--x", "--x" },
        { "_a-b\xC3\xA9", "_a-b\xC3\xA9" },
        { "a\x01" "b", "a\\1 b" },
        { "a\x7F", "a\\7f " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serialize_identifier(c.text), c.identifier);
    }
    // The explicit length keeps the null inside the view; a plain C string would end at it.
    EXPECT_EQ(serialize_identifier(std::string_view("a\0b", 3)), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(serialize_string("a\"b\\c\nd"), "\"a\\\"b\\\\c\\a d\"");
    EXPECT_EQ(serialize_string(std::string_view("\0", 1)), "\"\xEF\xBF\xBD\"");
}

TEST(Number, ParsesWholeNumbersOnly)
{
    struct Case {
        const char* text;
        bool parses;
        std::int64_t value;
        bool is_integer;
    };
    // Unlike the tokenizer, which splits "1." into a number and a delimiter, parse takes the whole
    // text or refuses it. In refused rows the last two columns are not compared.
    const Case cases[] = {
        { "", false, 0, false },
        { "+", false, 0, false },
        { ".", false, 0, false },
        { "1e", false, 0, false },
        { "1e+", false, 0, false },
        { "1x", false, 0, false },
        { "1.", true, 1000000, false },
        { "-.5", true, -500000, false },
        { "42", true, 42000000, true },
        { "1e3", true, 1000000000, false },
        { "1e99", true, 9223372036854775807, false },
        { "5e-1", true, 500000, false },
        { "123e-30", true, 0, false },
        { "0.0000019", true, 1, false },
        { "99999999999999999999", true, 9223372036854775807, true },
        { "1e99999999999", true, 9223372036854775807, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto n = Number::parse(c.text);
        // A wrong outcome ends the whole test, leaving later rows unchecked; the condition below
        // only passes over rows rightly refused.
        ASSERT_EQ(n.has_value(), c.parses);
        if (n) {
            EXPECT_EQ(n->value, c.value);
            EXPECT_EQ(n->is_integer, c.is_integer);
        }
    }
}

TEST(Preprocess, NewlinesAndNulls)
{
    EXPECT_EQ(preprocess(std::string_view("a\r\nb\rc\fd\0e", 10)), "a\nb\nc\nd\xEF\xBF\xBD" "e");
    // The first \r stands alone and the second pairs with \n, hence two newlines, not three.
    EXPECT_EQ(preprocess("\r\r\n"), "\n\n");
}

} // namespace
