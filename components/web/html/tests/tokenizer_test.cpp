// The tokenizer and its input steps: decoding, preprocessing, batching of character
// data, attributes (first of a name wins, also past the 32 attributes where the name
// set takes over) and character references.
#include <gtest/gtest.h>

#include "hv/web/html/entities.hpp"
#include "hv/web/html/input.hpp"
#include "hv/web/html/tokenizer.hpp"
#include "next_token.hpp"

namespace {

using namespace hv::web::html;
using namespace hv::web::html::tokenizer;

// Runs the whole input through one tokenizer and keeps the Eof token as the last entry, so the
// result is never empty and tests can count it. The loop tests its condition last because
// `out.back()` needs a token to look at.
std::vector<Token> tokens_of(std::string_view text, bool cdata_allowed = false)
{
    Tokenizer tokenizer(preprocess(text));
    // Set before the first token is asked for, since a CDATA opening may stand at the very start
    // of the text.
    tokenizer.cdata_allowed = cdata_allowed;
    std::vector<Token> out;
    do
        out.push_back(hv::web::html::testing::next_token(tokenizer));
    while (out.back().kind != TokenKind::Eof);
    return out;
}

// A short text form: C(text) S(name a=v /) E(name) M(comment) D(...) and F for the end.
std::string describe(const std::vector<Token>& tokens)
{
    std::string out;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case TokenKind::Characters:
            out += "C(" + t.text + ")";
            break;
        case TokenKind::Comment:
            out += "M(" + t.text + ")";
            break;
        case TokenKind::StartTag:
        case TokenKind::EndTag:
            out += std::string(t.kind == TokenKind::StartTag ? "S(" : "E(") + t.tag.name;
            for (const auto& a : t.tag.attrs)
                out += " " + a.name + "=" + a.value;
            out += t.tag.self_closing ? " /)" : ")";
            break;
        case TokenKind::Doctype:
            // A missing name or identifier prints as "-" while an empty one prints as nothing, so
            // `PUBLIC ''` gives "D(html,,-)" and the two cases stay apart.
            out += "D(" + t.doctype->name.value_or("-") + "," + t.doctype->public_id.value_or("-") + ","
                + t.doctype->system_id.value_or("-") + (t.doctype->force_quirks ? ",quirks)" : ")");
            break;
        case TokenKind::Eof:
            out += "F";
            break;
        }
    }
    return out;
}

TEST(HtmlInput, DecodeReplacesEachMaximalInvalidSubsequence)
{
    // 0xFF can't begin a sequence, so it alone becomes U+FFFD (EF BF BD) and the "A" after it
    // survives. The expected literal is split because "A" is a hex digit and would be read into
    // the escape before it.
    EXPECT_EQ(decode(std::string_view("\xFF\x41", 2)), "\xEF\xBF\xBD" "A");
    // Two bytes of an unfinished three-byte sequence give one replacement character, not one for
    // each byte.
    EXPECT_EQ(decode(std::string_view("\xE2\x82", 2)), "\xEF\xBF\xBD");
    // Decoding keeps a byte order mark; dropping it is left to `preprocess`.
    EXPECT_EQ(decode(std::string_view("\xEF\xBB\xBFx", 4)), "\xEF\xBB\xBFx");
    EXPECT_EQ(decode(std::string_view("\xF0\x9F\x98\x80", 4)), "\xF0\x9F\x98\x80");
}

TEST(HtmlInput, PreprocessNormalisesLineBreaksAndDropsALeadingMark)
{
    EXPECT_EQ(preprocess("A\r\nB\rC"), "A\nB\nC");
    EXPECT_EQ(preprocess("x\r"), "x\n");
    // Only the mark at the very start goes, the later one is text. The break after the first mark
    // keeps "a" out of the hex escape.
    EXPECT_EQ(preprocess("\xEF\xBB\xBF" "a\xEF\xBB\xBF"), "a\xEF\xBB\xBF");
    // The length is given because a plain literal would end at the null, which must pass through
    // here unchanged.
    EXPECT_EQ(preprocess(std::string_view("a\0b", 3)), std::string_view("a\0b", 3));
}

TEST(HtmlTokenizer, Cases)
{
    struct Case {
        const char* input;
        const char* expected;
        // Off unless a row asks for it: the same "<![CDATA[x]]>" is a comment without the flag and
        // the text "x" with it.
        bool cdata = false;
    };
    // A tag cut off by the end of input, as in "<p a=1", leaves no token but Eof. References
    // without a semicolon depend on their place: "&notit;" in text matches "not" and leaves "it;",
    // but in an attribute value it stays as written because a letter follows the match.
    const Case cases[] = {
        { "", "F" },
        { "a&amp;b<i>c", "C(a&b)S(i)C(c)F" },
        { "<DIV Class=x CLASS=y>", "S(div class=x)F" },
        { "<p a=1", "F" },
        { "<!-- x", "M( x)F" },
        { "ab<!-- x", "C(ab)M( x)F" },
        { "<!DOCTYPE>", "D(-,-,-,quirks)F" },
        { "<!doctype html>", "D(html,-,-)F" },
        { "<!DOCTYPE html PUBLIC ''>", "D(html,,-)F" },
        { "<![CDATA[x]]>", "M([CDATA[x]])F" },
        { "<![CDATA[x]]>", "C(x)F", true },
        { "<?xml x?>", "M(?xml x?)F" },
        { "</>", "F" },
        { "</ x>", "M( x)F" },
        { "a<", "C(a<)F" },
        { "a</", "C(a</)F" },
        { "<a b='&amp;x' c=&ampx d=\"&amp=\" e=&amp>", "S(a b=&x c=&ampx d=&amp= e=&)F" },
        { "&amp &ampx &AMP; &Amp;", "C(& &x & &Amp;)F" },
        { "&notit; <a b='&notit;'>", "C(\xC2\xACit; )S(a b=&notit;)F" },
        { "&NotNestedGreaterGreater;&CounterClockwiseContourIntegral;", "C(\xE2\xAA\xA2\xCC\xB8\xE2\x88\xB3)F" },
        { "&foo; & &#; &#x;", "C(&foo; & &#; &#x;)F" },
        { "&#65&#x41;&#X41;", "C(AAA)F" },
        { "&#x80;&#x81;", "C(\xE2\x82\xAC\xC2\x81)F" },
        { "&#0;&#xD800;&#x110000;&#99999999999999;", "C(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD)F" },
        { "&abcdefghijklmnopqrstuvwxyzabcdefghijklmn;", "C(&abcdefghijklmnopqrstuvwxyzabcdefghijklmn;)F" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(describe(tokens_of(c.input, c.cdata)), c.expected);
    }
}

TEST(HtmlTokenizer, NullInDataAndInAttributeValues)
{
    // The length counts both nulls: "a", null, then the nine characters of the tag.
    auto tokens = tokens_of(std::string_view("a\0<b c='\0'>", 11));
    ASSERT_EQ(tokens.size(), 3u);
    // The null in text is handed on as it is, while the one in the attribute value becomes U+FFFD.
    EXPECT_EQ(tokens[0].text, std::string_view("a\0", 2));
    EXPECT_EQ(tokens[1].tag.attrs[0].value, "\xEF\xBF\xBD");
    // The reference is resolved after `preprocess` has run, so the carriage return it yields is
    // not turned into a line feed.
    auto cr = tokens_of("&#13;");
    EXPECT_EQ(cr[0].text, "\r");
}

TEST(HtmlTokenizer, FortyAttributesWithARepeatKeepThirtyNine)
{
    std::string tag = "<x";
    // The 35th attribute repeats a3, beyond the 32 after which the name set takes over, so this
    // fails if the earlier names are missing from that set.
    for (int i = 1; i <= 40; ++i)
        tag += i == 35 ? " a3=second" : " a" + std::to_string(i) + "=v" + std::to_string(i);
    tag += ">";
    auto tokens = tokens_of(tag);
    ASSERT_EQ(tokens[0].kind, TokenKind::StartTag);
    const auto& attrs = tokens[0].tag.attrs;
    ASSERT_EQ(attrs.size(), 39u);
    EXPECT_EQ(attrs[2].name, "a3");
    EXPECT_EQ(attrs[2].value, "v3");
    // a1 to a34 fill indexes 0 to 33; with the repeat dropped, a36 follows directly at 34.
    EXPECT_EQ(attrs[34].name, "a36");
}

TEST(HtmlTokenizer, RcdataEndTags)
{
    Tokenizer tokenizer(preprocess("<title>a</titlex></title >b"));
    // The tree builder switches to RCDATA after the title start tag.
    auto next = [&] { return hv::web::html::testing::next_token(tokenizer); };
    Token title = next();
    EXPECT_EQ(title.tag.name, "title");
    // The state may change only between tokens, once the start tag has been read, because that tag
    // decides which end tag closes the text.
    tokenizer.state = TokenizerState::Rcdata;
    // "</titlex>" merely begins with the right name and stays text; "</title >" matches in full,
    // the space ending its name.
    EXPECT_EQ(next().text, "a</titlex>");
    EXPECT_EQ(next().kind, TokenKind::EndTag);
    EXPECT_EQ(next().text, "b");

    // Without a start tag no end tag is appropriate.
    Tokenizer fragment(preprocess("x</title>"));
    fragment.state = TokenizerState::Rcdata;
    EXPECT_EQ(hv::web::html::testing::next_token(fragment).text, "x</title>");
}

TEST(HtmlEntities, TableLookups)
{
    EXPECT_EQ(entities::lookup("amp;"), "&");
    EXPECT_EQ(entities::lookup("amp"), "&");
    // Names are case-sensitive, and "Amp;" is no entry although "amp;" is.
    EXPECT_EQ(entities::lookup("Amp;"), std::nullopt);
    EXPECT_EQ(entities::lookup("notin;"), "\xE2\x88\x89");
    EXPECT_EQ(entities::lookup("CounterClockwiseContourIntegral;"), "\xE2\x88\xB3");
    auto match = longest_named_reference("notit;");
    ASSERT_TRUE(match);
    // Only "not" is a name at the start of "notit;", and the length counts its three characters
    // without an ampersand.
    EXPECT_EQ(match->length, 3u);
    // 0x9F is among the C1 codes that are remapped, here to U+0178, while 0x8D has no replacement
    // and keeps its own value.
    EXPECT_EQ(numeric_reference_char(0x9F), U'\x0178');
    EXPECT_EQ(numeric_reference_char(0x8D), U'\x008D');
}

} // namespace
