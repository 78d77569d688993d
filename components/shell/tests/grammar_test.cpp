/*
 * Lexes each text, parses it with Grammar::program and compares a compact string form of the tree
 * with the expected one. Errors from the lexer and the grammar are turned into strings too, so one
 * table holds both trees and messages. The shape and shapes functions call each other to walk
 * nested nodes.
 */
#include "hv/shell/grammar.hpp"

#include <gtest/gtest.h>

#include "hv/shell/lexer.hpp"

namespace hv::shell {
namespace {

// The tree written compactly: node kinds with their children.
std::string shape(const Node& node);

// Siblings are parted by one space, and an empty list gives an empty string, the form expected for
// empty input.
std::string shapes(const NodeList& nodes)
{
    std::string out;
    for (const auto& node : nodes)
        out += (out.empty() ? "" : " ") + shape(node);
    return out;
}

std::string shape(const Node& node)
{
    // Only some children are written out: subshells, groups, binary nodes and redirected nodes
    // show theirs, while if, loop, case and function nodes give just a count or a name. A wrong
    // body inside those would not change the string.
    return std::visit(
        [](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            // The token count includes operators, so "echo x &" is Cmd2.
            if constexpr (std::is_same_v<T, CommandNode>)
                return "Cmd" + std::to_string(n.tokens.size());
            else if constexpr (std::is_same_v<T, IfNode>)
                return "If" + std::to_string(n.branches.size()) + (n.otherwise.empty() ? "" : "+else");
            else if constexpr (std::is_same_v<T, ForNode>)
                return "For(" + n.name + (n.items ? ":" + std::to_string(n.items->size()) : "") + ")";
            else if constexpr (std::is_same_v<T, LoopNode>)
                return n.until ? "Until" : "While";
            else if constexpr (std::is_same_v<T, CaseNode>)
                return "Case" + std::to_string(n.arms.size());
            else if constexpr (std::is_same_v<T, FunctionNode>)
                return "Fn(" + n.name + ")";
            else if constexpr (std::is_same_v<T, SubshellNode>)
                return "Sub{" + shapes(n.body) + "}";
            else if constexpr (std::is_same_v<T, GroupNode>)
                return "Group{" + shapes(n.body) + "}";
            else if constexpr (std::is_same_v<T, BinaryNode>)
                return "(" + shape(*n.left) + " " + n.op + " " + shape(*n.right) + ")";
            else if constexpr (std::is_same_v<T, RedirectedNode>) {
                // A redirection without a target, such as 2>&1, prints its operator alone; the
                // others add a colon and the target's text.
                std::string out = "Redir[" + shape(*n.node);
                for (const auto& r : n.redirections)
                    out += " " + r.op + (r.target ? ":" + r.target->text() : "");
                return out + "]";
            } else
                return "Cond" + std::to_string(n.tokens.size());
        },
        node.value);
}

// The prefix tells which stage refused the text, and a lexer error returns before the grammar sees
// any tokens.
std::string parsed(std::string_view text)
{
    auto tokens = lex(text, false);
    if (!tokens)
        return "lex error: " + tokens.error();
    auto nodes = Grammar::program(*tokens);
    return nodes ? shapes(*nodes) : "error: " + nodes.error();
}

struct Case {
    const char* text;
    const char* expected;
};

// Simple commands joined by | or && stay in one command node, so the first row is Cmd8; a binary
// node appears once a compound command is an operand. Such operators group from the left with
// equal rank, so "a && { b; } | c" puts the && inside the pipe. A quoted 'if' is an ordinary word.
// "for x" and "for x in" differ: the first has no item list, the second an empty one.
constexpr Case cases[] = {
    { "echo a | grep a && echo yes", "Cmd8" },
    { "echo a | while read x; do echo $x; done", "(Cmd2 | While)" },
    { "a && { b; } | c", "((Cmd1 && Group{Cmd1}) | Cmd1)" },
    { "{ echo a; } > out 2>&1", "Redir[Group{Cmd2} >:out 2>&1]" },
    { "f() { echo hi; }", "Fn(f)" },
    { "function f { :; } > log", "Redir[Fn(f) >:log]" },
    { "; ; echo x", "Cmd2" },
    { "echo x &", "Cmd2" },
    { "case $x in a|b) echo 1;; (c) echo 2; esac", "Case2" },
    { "for x; do :; done", "For(x)" },
    { "for x in; do :; done", "For(x:0)" },
    { "for x in a b do echo; done", "For(x:2)" },
    { "if true; then :; fi echo next", "If1 Cmd2" },
    { "if false; then a; elif b; then c; else d; fi", "If2+else" },
    { "until a; do b; done", "Until" },
    { "'if' true", "Cmd2" },
    { "[[ -n x ]]", "Cond2" },
    { "(cd /tmp; ls)", "Sub{Cmd2 Cmd1}" },
    { "", "" },
    // The grammar's messages.
    { "{ :; } >", "error: missing target for `>`" },
    { "{ :; } 2>&3", "error: missing target for `2>&3`" },
    { "{ echo a }", "error: expected `}`" },
    { "f() ( echo hi )", "error: expected `{`" },
    { "fi() { :; }", "error: invalid function name" },
    { "for 1x in a; do :; done", "error: invalid function name" },
    { "f() { :; } > log", "error: unexpected `>`" },
    { "case x in a) echo 2 esac", "error: expected `esac`" },
    { "case x in", "error: expected `esac`" },
    { "case ; in", "error: case needs a word to match" },
    { "case x in ) a;; esac", "error: case pattern expected" },
    { "case x in a b) :;; esac", "error: expected `)`" },
    { "[[ -n x", "error: expected `]]`" },
    { "(echo a", "error: expected `)`" },
    { "echo a )", "error: unexpected `)`" },
    { "if true; then :;", "error: expected `fi`" },
    { "if true; fi", "error: expected `then`" },
    { "while true; done", "error: expected `do`" },
    { "for x in a; do :;", "error: expected `done`" },
    { "case x esac", "error: expected `in`" },
    { "{ :; } &&", "error: missing command after `&&`" },
    { "a && (b)", "(Cmd1 && Sub{Cmd1})" },
    { "a | | (b)", "(Cmd2 | Sub{Cmd1})" },
};

TEST(ShellGrammar, Cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsed(c.text), c.expected);
    }
}

// The body hangs off the function node by pointer and is absent from its shape, so it is checked
// here on its own. The semicolon splits it into two command nodes of one token each.
TEST(ShellGrammar, FunctionBodyIsShared)
{
    auto tokens = lex("f() { a; b; }", false);
    auto nodes = Grammar::program(*tokens);
    // The parse must have succeeded before the first node is read below.
    ASSERT_TRUE(nodes);
    const auto& function = std::get<FunctionNode>((*nodes)[0].value);
    EXPECT_EQ(shapes(*function.body), "Cmd1 Cmd1");
}

} // namespace
} // namespace hv::shell
