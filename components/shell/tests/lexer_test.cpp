/*
 * Checks the shell lexer by comparing text: lexed runs lex on one input and turns the outcome,
 * tokens or error, into a single string, which the table test compares with the string its case
 * expects. dump fixes the notation of that string, so a change to it means rewriting the expected
 * column. Two separate tests pin the nesting limit of substitutions and the index that
 * balanced_end returns.
 */
#include "hv/shell/lexer.hpp"

#include <gtest/gtest.h>

namespace hv::shell {
namespace {

// Tokens written compactly: a word as [parts] with each part tagged b (bare),
// d (double-quoted) or l (literal); an operator as <op>; "\n" as <nl>.
std::string dump(const Tokens& tokens)
{
    // Part texts go in unescaped, so a comma or bracket inside a part looks like dump's own marks,
    // and a newline inside a part stays a real newline.
    std::string out;
    for (const auto& token : tokens) {
        if (!out.empty())
            out += " ";
        if (token.is_op()) {
            // The operator's characters stay as they are between the angle brackets, so "2>" reads
            // <2>> and "<<" reads <<<>.
            out += "<" + (token.op == "\n" ? std::string("nl") : token.op) + ">";
            continue;
        }
        // A word without parts gives [], while a word with one empty quoted part gives [l:] or
        // [d:]. The cases for a trailing escape and for empty quotes rely on that difference.
        out += "[";
        for (std::size_t i = 0; i < token.parts.size(); ++i) {
            if (i > 0)
                out += ",";
            const auto& part = token.parts[i];
            out += part.quoting == Quoting::Bare ? "b:" : part.quoting == Quoting::DoubleQuoted ? "d:" : "l:";
            out += part.text;
        }
        out += "]";
    }
    return out;
}

std::string lexed(std::string_view text, bool powershell = false)
{
    auto tokens = lex(text, powershell);
    // The prefix keeps failures apart from tokens, since a dump is either empty or starts with [
    // or <.
    return tokens ? dump(*tokens) : "error: " + tokens.error();
}

struct Case {
    const char* name;
    const char* text;
    bool powershell;
    const char* expected;
};

constexpr Case cases[] = {
    { "quoting kinds", "echo a\"b c\"'d'", false, "[b:echo] [b:a,d:b c,l:d]" },
    { "descriptor prefix", "echo 2>err.txt", false, "[b:echo] <2>> [b:err.txt]" },
    { "blank before operator", "echo 2 >err.txt", false, "[b:echo] [b:2] <>> [b:err.txt]" },
    { "digit inside word", "echo a2>x", false, "[b:echo] [b:a2] <>> [b:x]" },
    { "descriptor 3 stays a word", "echo 3>x", false, "[b:echo] [b:3] <>> [b:x]" },
    { "quoted descriptor", "echo \"2\">x", false, "[b:echo] <2>> [b:x]" },
    { "duplications", "cmd >&2 2>&1", false, "[b:cmd] <>&2> <2>&1>" },
    { "duplication needs a digit", "cmd >& file", false, "[b:cmd] <>> <&> [b:file]" },
    { "both streams", "cmd &>out &>>more", false, "[b:cmd] <&>> [b:out] <&>>> [b:more]" },
    { "backquotes", "echo `date`", false, "[b:echo] [b:$(date)]" },
    { "backquote escapes in powershell", "echo `date`", true, "[b:echo] [l:d,b:ate]" },
    { "escaped newline is a character", "echo a\\\nb", false, "[b:echo] [b:a,l:\n,b:b]" },
    { "escape kept in double quotes", "echo \"a\\\"b\"", false, "[b:echo] [d:a\\\"b]" },
    { "comment", "echo x # note", false, "[b:echo] [b:x]" },
    { "hash inside word", "echo x#y", false, "[b:echo] [b:x#y]" },
    { "double semicolon", "a ;; b", false, "[b:a] <;> <;> [b:b]" },
    { "operators", "a&&b||c|d;e&f", false, "[b:a] <&&> [b:b] <||> [b:c] <|> [b:d] <;> [b:e] <&> [b:f]" },
    { "heredoc", "cat <<EOF\none\ntwo\nEOF\n", false, "[b:cat] <<<> [d:one\ntwo\n] <nl>" },
    { "heredoc quoted strip tabs", "cat <<-'END'\n\tx\n\tEND\necho", false, "[b:cat] <<<> [l:x\n] <nl> [b:echo]" },
    { "two heredocs in order", "a <<X <<Y\n1\nX\n2\nY", false, "[b:a] <<<> [d:1\n] <<<> [d:2\n] <nl>" },
    { "substitution with quote paren", "echo $(echo \")\")", false, "[b:echo] [b:$(echo \")\")]" },
    { "arithmetic is one word", "echo $(( 1 + 2 ))", false, "[b:echo] [b:$(( 1 + 2 ))]" },
    { "substitution in double quotes", "echo \"$(echo \"x\")\"", false, "[b:echo] [d:$(echo \"x\")]" },
    { "trailing escape makes an empty word", "echo \\", false, "[b:echo] []" },
    { "dollar brace is plain", "echo ${a b}", false, "[b:echo] [b:${a] [b:b}]" },
    { "empty quotes", "echo '' \"\"", false, "[b:echo] [l:] [d:]" },
    { "powershell backslash is ordinary", "echo a\\b", true, "[b:echo] [b:a\\b]" },
    { "unicode text", "echo héllo", false, "[b:echo] [b:héllo]" },
    // The lexer's messages.
    { "unterminated quote", "echo 'abc", false, "error: unterminated quote" },
    { "unterminated double quote", "echo \"abc", false, "error: unterminated quote" },
    { "unterminated backquote", "echo `date", false, "error: unterminated backquote" },
    { "unterminated substitution", "echo $(date", false, "error: unterminated substitution" },
    { "heredoc at end", "cat <<EOF", false, "error: heredoc requires newline and body" },
    { "heredoc without end line", "cat <<EOF\nbody\n", false, "error: unterminated heredoc" },
    { "heredoc newline last", "cat <<EOF\n", false, "error: unterminated heredoc" },
    { "no here-strings", "cat <<<word", false, "error: heredoc missing delimiter" },
    { "quoted delimiter open", "cat <<'EOF", false, "error: unterminated heredoc delimiter" },
    { "empty quoted delimiter", "cat <<''\n", false, "error: heredoc missing delimiter" },
};

TEST(ShellLexer, Cases)
{
    for (const auto& c : cases) {
        // The trace puts the case's name into a failure message, as the loop goes on after a
        // mismatch.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lexed(c.text, c.powershell), c.expected);
    }
}

TEST(ShellLexer, SubstitutionNestingLimit)
{
    // The parenthesis after "$" counts: 32 open at once pass, 33 fail.
    auto nested = [](std::size_t open) {
        // For 2 this builds "echo $((x))": one dollar sign, then plain parentheses that each add a
        // level.
        return "echo $" + std::string(open, '(') + "x" + std::string(open, ')');
    };
    EXPECT_EQ(lexed(nested(32)), "[b:echo] [b:$" + std::string(32, '(') + "x" + std::string(32, ')') + "]");
    EXPECT_EQ(lexed(nested(33)), "error: substitution nesting exceeds 32");
}

TEST(ShellLexer, BalancedEndCountsCharacters)
{
    std::u32string text = U"$(é)x";
    auto end = balanced_end(text, 1);
    // The result is dereferenced below, so a failed scan has to end the test here.
    ASSERT_TRUE(end);
    // The scan starts at the "(" at index 1 and returns the index after its match: ")" is at 3, so
    // 4. Counting UTF-8 bytes would give 5, because é takes two.
    EXPECT_EQ(*end, 4u);
}

} // namespace
} // namespace hv::shell
