/*
 * Runs JavaScript sources through tokenize alone, without the parser, and checks the token list or
 * the ParseError that comes back. Results are compared either as one line of text from
 * describe_tokens, which leaves out the closing Eof, or field by field where positions, offsets
 * and shared names matter. Fixed tables cover the ordinary forms and the refusals; where a limit
 * or a whole range has to be covered, the sources are built from repeated pieces or in loops. The
 * tests share no state and can run in any order.
 */
#include "hv/jsvm/lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/jsvm/numconv.hpp"
#include "syntax_support.hpp"

namespace hv::jsvm::lexer {
namespace {

using testing::describe_tokens;

// The lexer decides from the previous token whether a slash opens a regular expression. After a
// plain name, a number, ), ], } or ++ the slash is a punctuator; at the start, after an operator
// such as =, and after words such as return and typeof it begins a regular expression.
TEST(Lexer, Tokens)
{
    struct Case {
        const char* name;
        const char* source;
        // A template piece shows its raw text only when that differs from the cooked one. The
        // cooked text is absent when an escape is not valid, which in a template is no error of
        // the lexer.
        const char* tokens; // without the final Eof
    };
    const Case cases[] = {
        // Regular expression or division, by the previous token.
        { "division chain", "a / b / c", "Ident a | Punct / | Ident b | Punct / | Ident c" },
        { "regex after =", "x = /a/g", "Ident x | Punct = | Regex /a/g" },
        { "regex after return", "return /a/", "Ident return | Regex /a/" },
        { "division after )", "(a) / 2", "Punct ( | Ident a | Punct ) | Punct / | Num 2" },
        { "division after ]", "a[0] /b/ c", "Ident a | Punct [ | Num 0 | Punct ] | Punct / | Ident b | Punct / | Ident c" },
        { "regex after }", "{} /a/", "Punct { | Punct } | Punct / | Ident a | Punct /" },
        { "division after ++", "a++ /b/ c", "Ident a | Punct ++ | Punct / | Ident b | Punct / | Ident c" },
        { "regex after typeof", "typeof /a/", "Ident typeof | Regex /a/" },
        { "division after a number", "1 /a/ 2", "Num 1 | Punct / | Ident a | Punct / | Num 2" },
        { "regex first", "/a/i", "Regex /a/i" },
        { "division assignment", "a /= 2", "Ident a | Punct /= | Num 2" },
        { "slash in a class", "x = /[/]/", "Ident x | Punct = | Regex /[/]/" },
        { "escaped slash", "x = /a\\/b/", "Ident x | Punct = | Regex /a\\/b/" },
        { "regex in a substitution", "`${/a/}`", "TemplateHead \"\" | Regex /a/ | TemplateTail \"\"" },
        { "every flag", "/a/dgimsuvy", "Regex /a/dgimsuvy" },
        // Templates.
        { "template", "`a`", "Template \"a\"" },
        { "substitution", "`a${b}c`", "TemplateHead \"a\" | Ident b | TemplateTail \"c\"" },
        { "object in a substitution", "`a${ {b: 1} }c`",
          "TemplateHead \"a\" | Punct { | Ident b | Punct : | Num 1 | Punct } | TemplateTail \"c\"" },
        { "middle piece", "`a${b}c${d}e`", "TemplateHead \"a\" | Ident b | TemplateMiddle \"c\" | Ident d | TemplateTail \"e\"" },
        { "nested template", "`a${`b${c}`}d`",
          "TemplateHead \"a\" | TemplateHead \"b\" | Ident c | TemplateTail \"\" | TemplateTail \"d\"" },
        { "lone dollar", "`$a$`", "Template \"$a$\"" },
        { "no cooked text", "`\\unicode`", "Template absent raw \"\\\\unicode\"" },
        { "bad hex escape in a template", "`\\xg`", "Template absent raw \"\\\\xg\"" },
        { "octal escape in a template", "`\\01`", "Template absent raw \"\\\\01\"" },
        { "\\0 in a template", "`\\0`", "Template \"\\u0000\" raw \"\\\\0\"" },
        { "CR LF in a template", "`a\r\nb`", "Template \"a\\nb\"" },
        { "lone CR in a template", "`a\rb`", "Template \"a\\nb\"" },
        { "escaped CR LF in a template", "`a\\\r\nb`", "Template \"ab\" raw \"a\\\\\\nb\"" },
        { "unfinished escape stops before the backquote", "`\\u{`", "Template absent raw \"\\\\u{\"" },
        // Numbers.
        { "hex", "0x1F", "Num 31" },
        { "binary BigInt", "0b101n", "BigNum 5" },
        { "octal prefix", "0o17", "Num 15" },
        { "upper-case prefix", "0XfF", "Num 255" },
        { "hex BigInt", "0xFFn", "BigNum 255" },
        { "zero BigInt with a prefix", "0x00n", "BigNum 0" },
        { "separators", "1_000", "Num 1000" },
        { "separators in a prefix", "0x_F_F", "Num 255" },
        { "legacy octal", "010", "Num 8" },
        { "leading zero decimal", "08", "Num 8" },
        { "leading zero with a fraction", "07.5", "Num 7.5" },
        { "leading point", ".5", "Num 0.5" },
        { "legacy octal before n", "007n", "Num 7 | Ident n" },
        { "legacy octal zero before n", "00n", "Num 0 | Ident n" },
        { "decimal BigInt drops zeros", "0089n", "BigNum 89" },
        { "zero BigInt", "0n", "BigNum 0" },
        { "exponent", "1e3", "Num 1000" },
        { "signed exponent", "25E-1", "Num 2.5" },
        { "trailing point", "1.", "Num 1" },
        { "member of a number", "1..toString", "Num 1 | Punct . | Ident toString" },
        { "overflow", "1e400", "Num Infinity" },
        { "radix digits are not checked against the radix", "0b12", "Num 1 | Num 2" },
        { "optional chain before a digit", "a?.5:1", "Ident a | Punct ? | Num 0.5 | Punct : | Num 1" },
        { "optional chain", "a?.b", "Ident a | Punct ?. | Ident b" },
        // Strings and escapes.
        { "simple escapes", R"("\b\f\n\r\t\v")", "Str \"\\u0008\\u000c\\n\\r\\t\\u000b\"" },
        { "legacy octal escapes", R"('\101\0\08\377\400')", "Str \"A\\u0000\\u00008\u00ff 0\"" },
        { "eight and nine", R"('\8\9')", "Str \"89\"" },
        { "hex escape", R"('\x41')", "Str \"A\"" },
        { "surrogate pair", R"('\uD83D\uDE00')", "Str \"\xF0\x9F\x98\x80\"" },
        { "braced surrogate pair", R"('\u{D83D}\uDE00')", "Str \"\xF0\x9F\x98\x80\"" },
        { "lone high surrogate", R"('\uD83Dx')", "Str \"\xEF\xBF\xBDx\"" },
        { "lone low surrogate", R"('\uDE00')", "Str \"\xEF\xBF\xBD\"" },
        { "high surrogate before a non-low escape", R"('\uD83D\u0041')", "Str \"\xEF\xBF\xBD" "A\"" },
        { "braced escape", R"('\u{1F600}')", "Str \"\xF0\x9F\x98\x80\"" },
        { "line continuation", "'a\\\nb'", "Str \"ab\"" },
        { "line separator in a string", "'a\xE2\x80\xA8" "b'", "Str \"a\xE2\x80\xA8" "b\"" },
        { "other escaped character", R"('\q\'')", "Str \"q'\"" },
        // Identifiers and private names.
        { "escaped identifier", R"(\u0061b)", "EscapedIdent ab" },
        { "escaped keyword", R"(\u0069f)", "EscapedIdent if" },
        { "braced escape in a name", R"(a\u{62})", "EscapedIdent ab" },
        { "keyword", "if", "Ident if" },
        { "unicode letters", "\xC3\xA9t\xC3\xA9", "Ident \xC3\xA9t\xC3\xA9" },
        { "zero-width joiner continues", "a\xE2\x80\x8D", "Ident a\xE2\x80\x8D" },
        { "superscript two continues", "x\xC2\xB2", "Ident x\xC2\xB2" },
        { "private name", "#x", "PrivateName x" },
        { "private name with an escape", R"(#a\u0062)", "PrivateName ab" },
        { "hash before a space", "# x", "Punct # | Ident x" },
        { "at sign", "@x", "Punct @ | Ident x" },
        { "hashbang", "#!/usr/bin/env node\nx", "Ident x" },
        { "longest punctuators", "a >>>= b ?? c ?\?= d ...e", "Ident a | Punct >>>= | Ident b | Punct ?? | Ident c | Punct ?\?= | Ident d | Punct ... | Ident e" },
        { "white space", "\t\v\f \xC2\x85\xC2\xA0\xE3\x80\x80\xEF\xBB\xBF" "a", "Ident a" },
        { "comments", "a /* b */ c // d", "Ident a | Ident c" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tokens = tokenize(c.source);
        // ASSERT leaves the whole test, so the cases after a refused source are not run; the lines
        // below may read the list only when there is one.
        ASSERT_TRUE(tokens.has_value()) << tokens.error().msg;
        EXPECT_EQ(describe_tokens(*tokens), c.tokens);
        ASSERT_FALSE(tokens->empty());
        EXPECT_EQ(tokens->back().tok.kind(), TokKind::Eof);
    }
}

TEST(Lexer, PositionsAndLineBreaks)
{
    // Columns count code points: the accented letter is one column.
    auto tokens = *tokenize("\xC3\xA9 x\n  y /*\n*/ z\r\nw\xE2\x80\xA8v");
    ASSERT_EQ(tokens.size(), 7u);
    // Lines and columns count from 1, start and end are offsets from 0, and the end values lie one
    // past the last character. Offsets count code points as well: x starts at 2 although the
    // accented letter takes two bytes. CR LF takes two offsets but ends one line, so w is at 17
    // after z at 14.
    struct Expect {
        std::uint32_t line, col, end_col;
        std::size_t start, end;
        bool nl_before;
    };
    const Expect expected[] = {
        { 1, 1, 2, 0, 1, false }, // é
        { 1, 3, 4, 2, 3, false }, // x
        { 2, 3, 4, 6, 7, true },  // y
        { 3, 4, 5, 14, 15, true }, // z after a comment holding a line break
        { 4, 1, 2, 17, 18, true }, // w after CR LF
        { 5, 1, 2, 19, 20, true }, // v after U+2028
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Token& t = tokens[i];
        EXPECT_EQ(t.pos, (Pos { expected[i].line, expected[i].col }));
        EXPECT_EQ(t.end_pos, (Pos { expected[i].line, expected[i].end_col }));
        EXPECT_EQ(t.start, expected[i].start);
        EXPECT_EQ(t.end, expected[i].end);
        EXPECT_EQ(t.nl_before, expected[i].nl_before);
    }
    const Token& eof = tokens.back();
    EXPECT_TRUE(eof.nl_before);
    EXPECT_EQ(eof.start, 20u);
    EXPECT_EQ(eof.end, 20u);
    EXPECT_EQ(eof.pos, (Pos { 5, 2 }));

    // A line comment sets the flag through its line break; Eof always has it.
    auto after_comment = *tokenize("a // c\nb");
    EXPECT_TRUE(after_comment[1].nl_before);
    auto same_line = *tokenize("a b");
    EXPECT_FALSE(same_line[1].nl_before);
    EXPECT_TRUE(same_line[2].nl_before);

    // A template spanning lines ends on its last line; line continuations in strings and
    // templates move the line on.
    auto spanning = *tokenize("`a\nbc` 'd\\\ne' f");
    EXPECT_EQ(spanning[0].end_pos, (Pos { 2, 4 }));
    EXPECT_EQ(spanning[1].pos, (Pos { 2, 5 }));
    EXPECT_EQ(spanning[2].pos, (Pos { 3, 4 }));

    // The empty source is one Eof.
    auto empty = *tokenize("");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].pos, (Pos { 1, 1 }));
}

TEST(Lexer, Failures)
{
    struct Case {
        const char* name;
        const char* source;
        const char* msg;
        std::uint32_t line, col, len;
    };
    const char* invalid = "Invalid or unexpected token";
    // An unclosed string is marked from its opening quote up to the break, so 'ab has length 3; a
    // continued line counts in full, and quote, a, backslash, line feed, b and c make 6. An
    // unclosed comment or regular expression is marked at its first character, and an unclosed
    // template at the end of the input with length 0.
    const Case cases[] = {
        { "unclosed comment", "a\n /* b\n c", invalid, 2, 2, 1 },
        { "string cut by a line feed", "x = 'ab\nc'", invalid, 1, 5, 3 },
        { "string cut by a CR", "'ab\rc'", invalid, 1, 1, 3 },
        { "string cut by the end", "\"abc", invalid, 1, 1, 4 },
        { "string after a continuation", "'a\\\nbc", invalid, 1, 1, 6 },
        { "backslash in a name without u", "ab\\x", invalid, 1, 3, 1 },
        { "non-hex in a unicode escape", "'\\u00g0'", "Invalid Unicode escape sequence", 1, 6, 1 },
        { "unicode escape cut by the end", "'\\u{12", "Invalid Unicode escape sequence", 1, 7, 1 },
        { "empty braces", "'\\u{}'", "Undefined Unicode code-point", 1, 6, 1 },
        { "value past U+10FFFF", "'\\u{110000}'", "Undefined Unicode code-point", 1, 12, 1 },
        { "value growing past 0xFFFFFFF", "'\\u{100000000}'", "Undefined Unicode code-point", 1, 13, 1 },
        { "bad escape in a name", "a\\u{zz}", "Invalid Unicode escape sequence", 1, 5, 1 },
        { "hex escape without two digits", "'\\x4'", "Invalid hexadecimal escape sequence", 1, 4, 1 },
        { "radix prefix without digits", "0x", invalid, 1, 3, 1 },
        { "radix prefix before a letter", "0xg", invalid, 1, 3, 1 },
        { "letter after radix digits", "0x1g", invalid, 1, 4, 1 },
        { "dollar after radix digits", "0b1$", invalid, 1, 4, 1 },
        { "exponent without digits", "1e+", invalid, 1, 2, 1 },
        { "exponent before a letter", "x = 2Ex", invalid, 1, 6, 1 },
        { "letter after a decimal", "x = 3in y", invalid, 1, 5, 1 },
        { "letter after a fraction", "1.5a", invalid, 1, 1, 1 },
        { "BigInt with a fraction", ".5n", invalid, 1, 1, 1 },
        { "template not closed", "`abc${x}", "Unexpected end of input", 1, 9, 0 },
        { "template ends after a backslash", "`a\\", "Unexpected end of input", 1, 4, 0 },
        { "template over lines not closed", "`a\nb", "Unexpected end of input", 2, 2, 0 },
        { "regex cut by a line", "x = /ab\n/", "Invalid regular expression: missing /", 1, 5, 1 },
        { "regex cut by the end", "/a[/]", "Invalid regular expression: missing /", 1, 1, 1 },
        { "regex escape before a line break", "/a\\\n/", "Invalid regular expression: missing /", 1, 1, 1 },
        { "unknown flag", "x = /a/x", "Invalid regular expression flags", 1, 5, 1 },
        { "repeated flag", "/a/gg", "Invalid regular expression flags", 1, 1, 1 },
        { "no punctuator", "a \xC2\xA7 b", invalid, 1, 3, 1 },
        { "backslash after a closing brace", "a }\\", invalid, 1, 4, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tokens = tokenize(c.source);
        ASSERT_FALSE(tokens.has_value());
        EXPECT_EQ(tokens.error(), (ParseError { c.msg, c.line, c.col, c.len, ErrorKind::Syntax }));
    }
}

TEST(Lexer, BigIntLiteralsAreCapped)
{
    auto lex_one = [](const std::string& source) { return tokenize(source); };

    // A prefixed literal of exactly 65,536 bits is read; one more bit is refused.
    std::string hex_max = "0x" + std::string(16'384, 'f') + "n";
    // 16,384 hexadecimal digits of 4 bits make 65,536 bits, all ones, so the value is 2 to the
    // power 65,536 less 1; it is kept in decimal, as 19,729 digits.
    auto max = lex_one(hex_max);
    ASSERT_TRUE(max.has_value());
    std::string_view digits = (*max)[0].tok.as<Tok::BigNum>()->digits.text();
    EXPECT_EQ(digits.size(), 19'729u);
    EXPECT_TRUE(digits.starts_with("200352993040684646497907235156025575044782547556975141926501"));
    EXPECT_TRUE(digits.ends_with("45587895905719156735"));

    std::string over = "x = 0x1" + std::string(16'384, '0') + "n";
    auto refused = lex_one(over);
    ASSERT_FALSE(refused.has_value());
    // The error spans the literal with its n, that is the source less the four characters before
    // it. The kind is Range, since the literal is well formed and only its size is refused.
    EXPECT_EQ(refused.error(), (ParseError { "Maximum BigInt size exceeded", 1, 5, static_cast<std::uint32_t>(over.size() - 4),
                                             ErrorKind::Range }));

    // Leading zeros do not count.
    EXPECT_TRUE(lex_one("0b" + std::string(100'000, '0') + "1n").has_value());
    // An octal digit has three bits, so 21,845 sevens fill 65,535. A leading 1 adds one bit and
    // reaches the limit exactly; a leading 2 adds two and passes it.
    EXPECT_TRUE(lex_one("0o1" + std::string(21'845, '7') + "n").has_value());
    EXPECT_FALSE(lex_one("0o2" + std::string(21'845, '7') + "n").has_value());

    // Decimal literals: 19,728 significant digits at most.
    EXPECT_TRUE(lex_one("000" + std::string(19'728, '9') + "n").has_value());
    // The decimal limit counts digits, not bits: 19,729 ones are a smaller number than the one
    // accepted above in hexadecimal, and are still refused.
    auto decimal = lex_one(std::string(19'729, '1') + "n");
    ASSERT_FALSE(decimal.has_value());
    EXPECT_EQ(decimal.error().msg, "Maximum BigInt size exceeded");
    EXPECT_EQ(decimal.error().kind, ErrorKind::Range);
}

TEST(Lexer, PunctuatorsAreTheLongestMatch)
{
    // Every text of one to four characters drawn from those that continue a longer
    // punctuator lexes as the longest listed punctuator at each step.
    constexpr std::string_view texts[] = {
#define HV_JS_PUNCT(name, text) text,
#include "hv/jsvm/punct.def"
#undef HV_JS_PUNCT
    };
    // Thirteen characters give 13 + 169 + 2,197 + 28,561 = 30,940 sources. The slash has to stay
    // out, because it could open a comment or a regular expression. The sources include the
    // HTML-like comment marks of old scripts, which must come out as plain punctuators.
    constexpr std::string_view alphabet = "<>=!*&|?.+-%^";
    std::string source;
    for (std::size_t length = 1; length <= 4; ++length) {
        std::size_t count = 1;
        for (std::size_t k = 0; k < length; ++k)
            count *= alphabet.size();
        // n is read as a number in base 13 with its lowest digit first, so each combination occurs
        // once: for length 2, n = 14 gives the digits 1 and 1, that is >>.
        for (std::size_t n = 0; n < count; ++n) {
            source.clear();
            for (std::size_t k = 0, rest = n; k < length; ++k, rest /= alphabet.size())
                source.push_back(alphabet[rest % alphabet.size()]);
            std::string expected;
            // Relies on each character of the alphabet being a punctuator by itself: longest then
            // has at least one character and rest gets shorter. A character without its own entry
            // would leave longest empty, and the loop would not end.
            for (std::string_view rest = source; !rest.empty();) {
                std::string_view longest;
                for (std::string_view text : texts)
                    if (rest.starts_with(text) && text.size() > longest.size())
                        longest = text;
                expected += fmt::format("{}Punct {}", expected.empty() ? "" : " | ", longest);
                rest.remove_prefix(longest.size());
            }
            auto tokens = tokenize(source);
            ASSERT_TRUE(tokens.has_value()) << source;
            ASSERT_EQ(describe_tokens(*tokens), expected) << source;
        }
    }
}

TEST(Lexer, NamesShareOneRecordPerText)
{
    // Names alike in their first words, of every length around a word, long ones
    // (past the fast path's buffer), and the same names written with escapes or
    // followed by a non-ASCII character.
    std::vector<std::string> names;
    // Lengths 1 to 17 cross the borders at 8 and 16 bytes. Each length gives two names that differ
    // in the last character alone, so a comparison that skipped the bytes after the last whole
    // word would mix them up.
    for (std::size_t length = 1; length <= 17; ++length) {
        names.push_back(std::string(length, 'a'));
        names.push_back(std::string(length - 1, 'a') + "b");
    }
    names.push_back(std::string(600, 'x') + "1");
    names.push_back(std::string(600, 'x') + "2");
    std::string source;
    // The list is written twice, so name i is token i and again token names.size() + i.
    for (int round = 0; round < 2; ++round)
        for (const std::string& name : names)
            source += name + " ";
    source += "\\u0061 a\\u0061 \xC3\xA9 \xC3\xA9";
    auto tokens = tokenize(source);
    ASSERT_TRUE(tokens.has_value());
    ASSERT_EQ(tokens->size(), 2 * names.size() + 5);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].substr(0, 20));
        const JsStr& first = *(*tokens)[i].tok.name();
        const JsStr& second = *(*tokens)[names.size() + i].tok.name();
        EXPECT_EQ(first.text(), names[i]);
        EXPECT_TRUE(first.same(second));
        if (i > 0) {
            EXPECT_FALSE(first.same(*(*tokens)[i - 1].tok.name()));
        }
    }
    // From here stand the escaped a, the half-escaped aa and the two accented letters. In the list
    // a is at index 0, b at 1 and aa at 2, which is why the checks look there.
    std::size_t tail = 2 * names.size();
    EXPECT_TRUE((*tokens)[tail].tok.name()->same(*(*tokens)[0].tok.name())); // \u0061 is "a"
    // The name is shared, but the kind still records the escape: JavaScript does not let a word
    // written with an escape act as a keyword.
    EXPECT_TRUE((*tokens)[tail].tok.is<Tok::EscapedIdent>());
    EXPECT_TRUE((*tokens)[tail + 1].tok.name()->same(*(*tokens)[2].tok.name())); // "aa"
    EXPECT_TRUE((*tokens)[tail + 2].tok.name()->same(*(*tokens)[tail + 3].tok.name()));
    EXPECT_EQ((*tokens)[tail + 2].tok.name()->text(), "\xC3\xA9");
}

TEST(Lexer, TokensCopyAndMoveWithTheirPayloads)
{
    // One token of every kind; copies hold the same texts, a moved-from token is Eof.
    auto tokens = tokenize("a \\u0062 #c 1 2n 'd' `e` `f${g}h${i}j` /k/g ;");
    ASSERT_TRUE(tokens.has_value());
    std::string original = describe_tokens(*tokens);
    std::vector<Token> copied = *tokens;
    EXPECT_EQ(describe_tokens(copied), original);
    std::vector<Token> assigned(1);
    assigned = copied;
    EXPECT_EQ(describe_tokens(assigned), original);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        SCOPED_TRACE(i);
        // The payload leaves by a move, which must turn the source into Eof, and returns by copy
        // assignment over that Eof. The untouched list in tokens serves as the reference.
        Tok moved = std::move(copied[i].tok);
        EXPECT_TRUE(copied[i].tok.is<Tok::Eof>());
        copied[i].tok = moved;
        EXPECT_EQ(copied[i].tok.kind(), (*tokens)[i].tok.kind());
        // A token without a name gives null here, so only named tokens have their names compared.
        if (const JsStr* name = (*tokens)[i].tok.name()) {
            EXPECT_TRUE(copied[i].tok.name()->same(*name));
        }
    }
    EXPECT_EQ(describe_tokens(copied), original);
}

TEST(Lexer, ReservedWordsAndIdentifierClasses)
{
    EXPECT_TRUE(is_reserved_word("enum"));
    EXPECT_TRUE(is_reserved_word("instanceof"));
    // let and await are reserved only in some contexts, such as strict code or modules, and the
    // function is given nothing but the word, so it answers no for them.
    EXPECT_FALSE(is_reserved_word("let"));
    EXPECT_FALSE(is_reserved_word("await"));
    EXPECT_TRUE(is_id_start(U'\u00AA'));
    // Superscript two may continue a name but not start one, as in the Tokens case that puts it
    // after an x; the Arabic-Indic digit below behaves the same.
    EXPECT_FALSE(is_id_start(U'\u00B2'));
    EXPECT_TRUE(is_id_continue(U'\u00B2'));
    EXPECT_FALSE(is_id_continue(U'\u00B7')); // a middle dot is punctuation here
    EXPECT_TRUE(is_id_continue(U'\u0663'));  // Arabic-Indic digit three
    EXPECT_FALSE(is_id_start(U'\u0663'));
}

} // namespace
} // namespace hv::jsvm::lexer
