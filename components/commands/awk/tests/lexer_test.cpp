/*
 * Compares the awk tokenizer's whole result, tokens or error, with a literal line of text. lexed()
 * calls tokenize() and writes a tagged word for each token, so a table row needs just a program
 * and the line expected from it. Programs that tokenize and programs that are refused take the
 * same path; the `error: ` in front of a message matches none of the tags, so a refusal cannot
 * pass for a token list.
 */
#include "hv/commands/awk/lexer.hpp"

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

namespace hv::commands::awk {
namespace {

// The tokens of a program in one line: `num:1 str:"a" re:/x/ call:f name:x fn:length
// kw:if op:+ NL`.
std::string lexed(std::string_view program)
{
    auto tokens = tokenize(program);
    if (!tokens)
        return "error: " + tokens.error();
    std::string out;
    for (const Tok& token : *tokens) {
        // The space goes before a token, not after it, so the line has no trailing blank. This
        // works because the first token has already written its tag.
        if (!out.empty())
            out += ' ';
        // A kind without a case here would add a space or nothing at all, and the expected lines
        // could not show it.
        switch (token.kind) {
        case Tok::Kind::Num: out += fmt::format("num:{}", token.number); break;
        case Tok::Kind::Str: out += fmt::format("str:\"{}\"", token.text); break;
        // In a regex `\/` has become a plain `/`, while `\.` still has its backslash for the regex
        // translation.
        case Tok::Kind::Regex: out += fmt::format("re:/{}/", token.text); break;
        // `foo(1)` gives this kind, but `foo (1)` gives a plain name: the parenthesis must touch
        // the name.
        case Tok::Kind::FuncName: out += "call:" + token.text; break;
        case Tok::Kind::Name: out += "name:" + token.text; break;
        case Tok::Kind::Builtin: out += "fn:" + token.text; break;
        case Tok::Kind::Keyword: out += "kw:" + token.text; break;
        case Tok::Kind::Op: out += "op:" + token.text; break;
        case Tok::Kind::Newline: out += "NL"; break;
        }
    }
    return out;
}

TEST(AwkLexer, Tokens)
{
    struct Case {
        const char* program;
        const char* tokens;
    };
    // Newlines after `{`, `;`, `,`, `&&`, `?`, `:`, `do` and `else` vanish, and a run of them
    // gives one NL. A slash divides after a name, a number, `)` or `++`, but opens a regex after
    // `~`, `=` or a bare `length`. Octal escapes stop at three digits: `\1234` is octal 123, the
    // letter S, followed by a 4.
    const Case cases[] = {
        { "", "" },
        { " \t\r# only a comment\n\n# another", "" },
        { "BEGIN{x=1}\n\n\n{print}", "kw:BEGIN op:{ name:x op:= num:1 op:} NL op:{ kw:print op:}" },
        { "a &&\nb", "name:a op:&& name:b" },
        { "a\n&& b", "name:a NL op:&& name:b" },
        { "x = 1 \\\n+ 2", "name:x op:= num:1 op:+ num:2" },
        { "x # comment", "name:x" },
        { "foo(1)", "call:foo op:( num:1 op:)" },
        { "foo (1)", "name:foo op:( num:1 op:)" },
        { "length(x) length x", "fn:length op:( name:x op:) fn:length name:x" },
        { "func f(a)", "kw:function call:f op:( name:a op:)" },
        { "Begin begin BEGIN", "name:Begin name:begin kw:BEGIN" },
        { "a / b / c", "name:a op:/ name:b op:/ name:c" },
        { "(a) / b", "op:( name:a op:) op:/ name:b" },
        { "$1 ~ /x/", "op:$ num:1 op:~ re:/x/" },
        { "x = /re/", "name:x op:= re:/re/" },
        { "length / 2 /", "fn:length re:/ 2 /" },
        { "i++ / 2", "name:i op:++ op:/ num:2" },
        { "/[/]/", "re:/[/]/" },
        { "/a\\/b/", "re:/a/b/" },
        { "/a\\.b/", "re:/a\\.b/" },
        { "/\\[/]/", "re:/\\[/ op:] op:/" },
        { "\"a\\tb\"", "str:\"a\tb\"" },
        { "\"\\q\"", "str:\"\\q\"" },
        { "\"\\101\"", "str:\"A\"" },
        { "\"\\351\"", "str:\"\xc3\xa9\"" },
        { "\"\\1234\"", "str:\"S4\"" },
        { "\"\\8\"", "str:\"\\8\"" },
        { "\"a\\\nb\"", "str:\"a\\\nb\"" },
        { ".5 5. 1e3 1E+3 2.5e-1", "num:0.5 num:5 num:1000 num:1000 num:0.25" },
        { "1e", "num:1 name:e" },
        { "2e+x", "num:2 name:e op:+ name:x" },
        { "0x1A", "num:0 name:x1A" },
        { "1.2.3", "num:1.2 num:0.3" },
        { "1e999", "num:inf" },
        { "a+=1 a+ =1", "name:a op:+= num:1 name:a op:+ op:= num:1" },
        { "x**2 a**=2 a ** 2", "name:x op:^ num:2 name:a op:^= num:2 name:a op:^ num:2" },
        { "!~ != ! ~", "op:!~ op:!= op:! op:~" },
        { "x >> y | z & w", "name:x op:>> name:y op:| name:z op:& name:w" },
        { "do\nx\nelse\ny", "kw:do name:x NL kw:else name:y" },
        { "x$\ny++\nz--\n", "name:x op:$ NL name:y op:++ NL name:z op:-- NL" },
        { "{\n;\nx,\ny?\nz:\nw}", "op:{ op:; name:x op:, name:y op:? name:z op:: name:w op:}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lexed(c.program), c.tokens) << c.program;
}

TEST(AwkLexer, Failures)
{
    struct Case {
        const char* program;
        const char* message;
    };
    // A slash inside an open bracket does not close the regex, so `/[/` is unterminated. An
    // unexpected character is quoted whole, with both bytes of a two-byte one.
    const Case cases[] = {
        { "a ' b", "awk: unexpected character `'` in program" },
        { "a \\ b", "awk: unexpected character `\\` in program" },
        { "x @", "awk: unexpected character `@` in program" },
        { "\xc3\xa9t\xc3\xa9", "awk: unexpected character `\xc3\xa9` in program" },
        { "\"abc", "awk: unterminated string" },
        { "\"abc\\", "awk: unterminated string" },
        { "\"a\nb\"", "awk: newline in string" },
        { "/abc", "awk: unterminated regular expression" },
        { "/a\nb/", "awk: newline in regular expression" },
        { "/[/", "awk: unterminated regular expression" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lexed(c.program), std::string("error: ") + c.message) << c.program;
}

} // namespace
} // namespace hv::commands::awk
