/*
 * Runs the SQL lexer over short texts and compares the tokens, byte offsets and error messages
 * with fixed tables. The first test flattens a token list into one string through describe, so
 * kind, payload and position are checked together. The later tests cover the helpers around
 * tokenize: keyword lookup, cutting a script into statements, and deciding whether a text is
 * complete or blank. Their trigger cases matter most, because semicolons inside a trigger body
 * must not end the statement.
 */
#include <gtest/gtest.h>

#include "hv/sql/lexer.hpp"
#include "hv/sql/value.hpp"

using namespace hv::sql;

namespace {

// Tokens as "Kind:payload@start-end", blank-separated; Eof last.
std::string describe(const std::vector<Token>& tokens)
{
    std::string out;
    for (const Token& t : tokens) {
        // The lambda is instantiated once for each token alternative. The final else takes
        // whatever kind is not named, so a new kind would print as Eof until it gets a branch of
        // its own.
        std::string item = std::visit(
            [](const auto& v) -> std::string {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, Tok::Word>)
                    return (v.quoted ? "QWord:" : "Word:") + v.text;
                else if constexpr (std::is_same_v<V, Tok::Str>)
                    return "Str:" + v.text;
                else if constexpr (std::is_same_v<V, Tok::Blob>)
                    return "Blob:" + hex(v.bytes);
                else if constexpr (std::is_same_v<V, Tok::Integer>)
                    return "Int:" + v.text;
                else if constexpr (std::is_same_v<V, Tok::Real>)
                    return "Real:" + v.text;
                else if constexpr (std::is_same_v<V, Tok::Param>)
                    return "Param:" + v.text;
                else if constexpr (std::is_same_v<V, Tok::Op>)
                    return "Op:" + std::string(v.text);
                else if constexpr (std::is_same_v<V, Tok::Semi>)
                    return "Semi";
                else
                    return "Eof";
            },
            t.tok.value);
        // Offsets count bytes and the end is exclusive: the word "été" at 7-12 has three
        // characters but five bytes.
        out += (out.empty() ? "" : " ") + item + "@" + std::to_string(t.start) + "-" + std::to_string(t.end);
    }
    return out;
}

TEST(Lexer, Tokens)
{
    struct Case {
        const char* text;
        const char* tokens;
    };
    // The payload is normalised while the span keeps the source, so 1_000 yields 1000 over five
    // bytes. Operators take the longest match, but "--" starts a comment before "->" is
    // considered: in "a-->b\nc" everything up to the line feed vanishes. An unclosed block comment
    // simply runs to the end. A hex literal stops at the first other character, so 0x1g is two
    // tokens, whereas 1abc is an error. A null expectation marks a text whose outcome is pinned in
    // the Errors test.
    const Case cases[] = {
        { "", "Eof@0-0" },
        { " \t\n-- note\n/* block */ ", "Eof@23-23" },
        { "/* open", "Eof@7-7" },
        { "SELECT a;", "Word:SELECT@0-6 Word:a@7-8 Semi@8-9 Eof@9-9" },
        { "'it''s'", "Str:it's@0-7 Eof@7-7" },
        { "\"a\"\"b\"", "QWord:a\"b@0-6 Eof@6-6" },
        { "`x``y`", "QWord:x`y@0-6 Eof@6-6" },
        { "[a b]", "QWord:a b@0-5 Eof@5-5" },
        { "x'0A1b'", "Blob:0A1B@0-7 Eof@7-7" },
        { "X''", "Blob:@0-3 Eof@3-3" },
        { "x", "Word:x@0-1 Eof@1-1" },
        { "1_000 1e5 1.5e-3 1. .5 1.e5", "Int:1000@0-5 Real:1e5@6-9 Real:1.5e-3@10-16 Real:1.@17-19 Real:.5@20-22 "
                                          "Real:1.e5@23-27 Eof@27-27" },
        { "0x 0XfF 0x1g", "Int:0x@0-2 Int:0XfF@3-7 Int:0x1@8-11 Word:g@11-12 Eof@12-12" },
        { "a->>'x'", "Word:a@0-1 Op:->>@1-4 Str:x@4-7 Eof@7-7" },
        { "a-->b\nc", "Word:a@0-1 Word:c@6-7 Eof@7-7" },
        { "a->b", "Word:a@0-1 Op:->@1-3 Word:b@3-4 Eof@4-4" },
        { "? ?12 :a @a1 $a", "Param:?@0-1 Param:?12@2-5 Param::a@6-8 Param:@a1@9-12 Param:$a@13-15 Eof@15-15" },
        { "$a$b", "Param:$a@0-2 Param:$b@2-4 Eof@4-4" },
        { "_x a$b \xC3\xA9t\xC3\xA9", "Word:_x@0-2 Word:a$b@3-6 Word:\xC3\xA9t\xC3\xA9@7-12 Eof@12-12" },
        { "1\xC3\xA9", "Int:1@0-1 Word:\xC3\xA9@1-3 Eof@3-3" },
        { "<=>=<>!===||<<>>", "Op:<=@0-2 Op:>=@2-4 Op:<>@4-6 Op:!=@6-8 Op:==@8-10 Op:||@10-12 Op:<<@12-14 "
                              "Op:>>@14-16 Eof@16-16" },
        { "(),.+-*/%<>=&|~", "Op:(@0-1 Op:)@1-2 Op:,@2-3 Op:.@3-4 Op:+@4-5 Op:-@5-6 Op:*@6-7 Op:/@7-8 Op:%@8-9 "
                             "Op:<>@9-11 Op:=@11-12 Op:&@12-13 Op:|@13-14 Op:~@14-15 Eof@15-15" },
        { "[a]]", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tokens = tokenize(c.text);
        if (!c.tokens)
            continue;
        // The result is dereferenced below, so a failed tokenize has to end the test here.
        ASSERT_TRUE(tokens.has_value()) << tokens.error().message;
        EXPECT_EQ(describe(*tokens), c.tokens);
    }
}

TEST(Lexer, Errors)
{
    struct Case {
        const char* text;
        std::size_t offset;
        const char* message;
    };
    // The offset is where the bad token starts, and the message quotes its text. How much is
    // quoted depends on the case: an unclosed bracket reports only "[", an unclosed quote all the
    // rest. Without a closing quote, x'0A is not read as a blob, so the error starts at the quote,
    // offset 3, not at the x. In "[a]]" the first bracket closes the name and the second is stray.
    const Case cases[] = {
        { "1e", 0, "unrecognized token: \"1e\"" },
        { "1e+2x", 0, "unrecognized token: \"1e+2x\"" },
        { "1abc", 0, "unrecognized token: \"1abc\"" },
        { "a 1e5x", 2, "unrecognized token: \"1e5x\"" },
        { "2.5_0", 0, "unrecognized token: \"2.5_0\"" },
        { "x'0A1'", 0, "unrecognized token: \"x'0A1'\"" },
        { "x'zz' ", 0, "unrecognized token: \"x'zz'\"" },
        { "a x'0A", 3, "unrecognized token: \"'0A\"" },
        { "[abc", 0, "unrecognized token: \"[\"" },
        { "[a]]", 3, "unrecognized token: \"]\"" },
        { "'abc", 0, "unrecognized token: \"'abc\"" },
        { "\"ab", 0, "unrecognized token: \"\"ab\"" },
        { "a :", 2, "unrecognized token: \":\"" },
        { "::", 0, "unrecognized token: \":\"" },
        { "$ a", 0, "unrecognized token: \"$\"" },
        { "a\vb", 1, "unrecognized token: \"\v\"" },
        { "!x", 0, "unrecognized token: \"!\"" },
        { "#", 0, "unrecognized token: \"#\"" },
        { "{", 0, "unrecognized token: \"{\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tokens = tokenize(c.text);
        ASSERT_FALSE(tokens.has_value());
        EXPECT_EQ(tokens.error().message, c.message);
        EXPECT_EQ(tokens.error().offset, c.offset);
        EXPECT_EQ(tokens.error().code, 1);
        EXPECT_FALSE(tokens.error().raise.has_value());
    }
}

TEST(Lexer, Keywords)
{
    // keyword() gives the upper-case form of a bare word. Quoting the same word makes it a plain
    // name, and strings and operators have no keyword.
    auto tokens = *tokenize("select \"select\" 'x' +");
    EXPECT_EQ(tokens[0].keyword(), "SELECT");
    EXPECT_EQ(tokens[1].keyword(), std::nullopt);
    EXPECT_EQ(tokens[2].keyword(), std::nullopt);
    EXPECT_EQ(tokens[3].keyword(), std::nullopt);
    EXPECT_TRUE(is_reserved("select"));
    EXPECT_TRUE(is_reserved("ReFeReNcEs"));
    // BEGIN and TEMP have a meaning in statements but are not reserved.
    EXPECT_FALSE(is_reserved("BEGIN"));
    EXPECT_FALSE(is_reserved("TEMP"));
    // New words must go in at their sorted place, not at the end of the table.
    EXPECT_TRUE(std::is_sorted(reserved_words.begin(), reserved_words.end()));
}

TEST(Lexer, SplitStatements)
{
    struct Case {
        const char* text;
        std::vector<Piece> pieces;
    };
    // The first "END;" here closes a CASE and must not end the trigger. It follows the 2, while
    // the END that closes the body comes directly after a semicolon.
    const char* trigger = "CREATE TRIGGER t AFTER INSERT ON x BEGIN UPDATE y SET a = CASE WHEN 1 THEN 2 END; "
                          "DELETE FROM z; END;";
    // Pieces keep their leading blanks, so the last case starts at 46 with " z", right behind the
    // 46 bytes before it. A blank remainder yields no piece, even when the blank is the three-byte
    // ideographic space, but a lone comment or semicolon does.
    const Case cases[] = {
        { "", {} },
        { "  \n\t", {} },
        { "\xE3\x80\x80", {} },
        { "-- only", { { 0, "-- only" } } },
        { "SELECT 1;;SELECT 2", { { 0, "SELECT 1;" }, { 9, ";" }, { 10, "SELECT 2" } } },
        { ";SELECT 1; ", { { 0, ";" }, { 1, "SELECT 1;" } } },
        { "SELECT ';';", { { 0, "SELECT ';';" } } },
        { "EXPLAIN CREATE TEMP TRIGGER a BEGIN x; y; END; z",
            { { 0, "EXPLAIN CREATE TEMP TRIGGER a BEGIN x; y; END;" }, { 46, " z" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_statements(c.text), c.pieces);
    }
    std::string script = std::string(trigger) + " SELECT 3;";
    auto pieces = split_statements(script);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, trigger);
    EXPECT_EQ(pieces[1].start, std::string(trigger).size());
}

TEST(Lexer, ClassesAndCompleteness)
{
    auto scan = classes("END temporary x;");
    // Each entry holds a class and the offset where it ends, so one entry starts where the
    // previous one stopped: "temporary" covers 4 to 13.
    std::vector<ClassEntry> expected = { { EndClass::End, 3 }, { EndClass::Blank, 4 }, { EndClass::Temp, 13 },
        { EndClass::Blank, 14 }, { EndClass::Other, 15 }, { EndClass::Semicolon, 16 } };
    EXPECT_EQ(scan.entries, expected);
    EXPECT_TRUE(scan.complete);
    // This flag is true for an empty text although is_complete("") is false, so the two are not
    // interchangeable.
    EXPECT_TRUE(classes("").complete);
    EXPECT_TRUE(classes("").entries.empty());

    struct Case {
        const char* text;
        bool complete;
    };
    // A text is complete when its last semicolon really ends a statement. Blanks and comments may
    // follow it, but a semicolon within an open quote, bracket or comment does not count, and a
    // trigger needs its closing END as well.
    const Case cases[] = {
        { "SELECT 1;", true },
        { "SELECT 1", false },
        { "SELECT 1; -- done", true },
        { "SELECT 1; x", false },
        { "", false },
        { ";", true },
        { "/* open ;", false },
        { "SELECT 'a;", false },
        { "SELECT [a;", false },
        { "CREATE TRIGGER t BEGIN SELECT 1;", false },
        { "CREATE TRIGGER t BEGIN SELECT 1; END;", true },
        { "EXPLAIN SELECT 1;", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_complete(c.text), c.complete);
    }
}

TEST(Lexer, Blank)
{
    // Semicolons and comments count as blank, even an unclosed comment. An unclosed string gives
    // false rather than an error.
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" ;; -- x\n"));
    EXPECT_TRUE(is_blank("/* open"));
    EXPECT_FALSE(is_blank("SELECT"));
    EXPECT_FALSE(is_blank("'open"));
}

} // namespace
