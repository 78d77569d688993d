/*
 * Turns a flat run of shell tokens into a tree of nodes by recursive descent. program starts list,
 * list calls unit for each command, and unit handles compound forms itself or through the parse_
 * methods, which call list again for their bodies. The methods share the cursor m_position and
 * m_height, the height of whatever was parsed last, so a caller must read m_height before parsing
 * anything else. m_open counts the compounds still being parsed. An error travels up as text and
 * ends the parse.
 */
#include "hv/shell/grammar.hpp"

#include <algorithm>
#include <array>

#include "hv/shell/expansion.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

using Terminators = std::span<const std::string_view>;

// function_name refuses these, both for functions and for loop variables. As arguments they stay
// plain words, so `echo done` is one command.
constexpr std::array<std::string_view, 16> reserved_words = { "{", "}", "if", "fi", "in", "do", "for", "then", "elif",
    "else", "done", "case", "esac", "while", "until", "function" };

bool is_list_joiner(const Token& token) { return token.is_op("|") || token.is_op("&&") || token.is_op("||"); }

// list skips all three alike, so the tree does not record whether ";" or "&" followed a command.
bool is_separator(const Token& token) { return token.is_op("\n") || token.is_op(";") || token.is_op("&"); }

// Operators and words made of one unquoted part are named by their own text in error messages;
// quoted or mixed words come out as "word".
std::string describe(const Token& token)
{
    if (token.is_op())
        return token.op;
    if (token.parts.size() == 1 && token.parts[0].quoting == Quoting::Bare)
        return token.parts[0].text;
    return "word";
}

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

} // namespace

// Returns null past the last token, so callers can look ahead without a bounds check. The pointer
// refers to the token itself and stays good when m_position moves on.
const Token* Grammar::peek(std::size_t offset) const
{
    return m_position + offset < m_tokens.size() ? &m_tokens[m_position + offset] : nullptr;
}

std::expected<NodeList, std::string> Grammar::program(std::span<const Token> tokens)
{
    Grammar grammar(tokens);
    // With no terminators a stray ")" fails in unit, while a stray `fi` is parsed as a plain
    // command word.
    auto nodes = grammar.list({});
    if (!nodes)
        return nodes;
    if (!grammar.at_end())
        return fail("unexpected `" + describe(*grammar.peek()) + "`");
    return nodes;
}

// unit uses this to choose the compound path and to see whether an operator joins a compound
// command. A word added here needs its own branch in unit, because the last branch there takes
// whatever is left for "function".
bool Grammar::compound_ahead(std::size_t offset) const
{
    const Token* token = peek(offset);
    if (token == nullptr)
        return false;
    if (token->is_op("("))
        return true;
    for (std::string_view word : { "{", "if", "[[", "for", "case", "while", "until", "function" }) {
        if (token->is_bare_word(word))
            return true;
    }
    return false;
}

// Must not be called at the end of the tokens, because the first peek is used unchecked; list
// tests at_end before it.
bool Grammar::at_terminator(Terminators terminators) const
{
    const Token* token = peek();
    for (std::string_view terminator : terminators) {
        if (token->is_op(terminator) || token->is_bare_word(terminator))
            return true;
        if (terminator == ";;" && token->is_op(";") && peek(1) != nullptr && peek(1)->is_op(";"))
            return true;
    }
    return false;
}

// Called before descending, so input that is too deep is refused before list and unit recurse
// further. close_compound lowers m_open again; an error path leaves it raised, as the parse ends
// there.
std::expected<void, std::string> Grammar::open_compound()
{
    if (++m_open > max_syntax_nesting)
        return fail("syntax nesting exceeds " + std::to_string(max_syntax_nesting));
    return {};
}

// Gives the height of a node whose tallest child has height below; below = max_syntax_nesting - 1
// still passes. This catches tall trees that m_open cannot see, such as long operator chains,
// which list builds in a loop.
std::expected<std::size_t, std::string> Grammar::node_height(std::size_t below) const
{
    if (below + 1 > max_syntax_nesting)
        return fail("syntax nesting exceeds " + std::to_string(max_syntax_nesting));
    return below + 1;
}

// Expects m_height to hold the height of the body just parsed and replaces it with that of the
// finished node. Pairs with one open_compound.
std::expected<Node, std::string> Grammar::close_compound(Node node)
{
    auto height = node_height(m_height);
    if (!height)
        return std::unexpected(height.error());
    m_height = *height;
    --m_open;
    return node;
}

// Leaves the terminator for the caller to consume. Running out of tokens is no error here; the
// caller notices when the closing word it needs is missing. No commands at all give an empty list
// of height 0.
std::expected<NodeList, std::string> Grammar::list(Terminators terminators)
{
    NodeList nodes;
    std::size_t height = 0;
    bool double_semicolon_ends = false;
    for (std::string_view terminator : terminators)
        double_semicolon_ends |= terminator == ";;";

    while (!at_end()) {
        // 1. Separators and the empty commands between them are skipped.
        const Token& token = *peek();
        if (is_separator(token)) {
            // Has to come before the skip below, which would swallow the first ";" of the pair and
            // let the next arm's pattern be read as a command.
            if (double_semicolon_ends && token.is_op(";") && peek(1) != nullptr && peek(1)->is_op(";"))
                break;
            ++m_position;
            continue;
        }

        // 2. A terminator ends the list unconsumed.
        if (!terminators.empty() && at_terminator(terminators))
            break;

        // 3. One unit, then "|", "&&", "||" joining further units from the left.
        auto node = unit();
        if (!node)
            return std::unexpected(node.error());
        // The next unit overwrites m_height, so the left side's height is kept here. In `{ a; } |
        // { b; } | { c; }` each group has height 1, and the chain grows to 2 and then 3.
        std::size_t chain_height = m_height;
        // Operators between plain commands do not get here, since unit keeps `a | b` whole inside
        // one CommandNode.
        while (!at_end() && is_list_joiner(*peek())) {
            std::string op = peek()->op;
            ++m_position;
            if (at_end())
                return fail("missing command after `" + op + "`");
            auto right = unit();
            if (!right)
                return std::unexpected(right.error());
            // The chain nests from the left, one level per operator.
            auto joined = node_height(std::max(chain_height, m_height));
            if (!joined)
                return std::unexpected(joined.error());
            chain_height = *joined;
            // The old node becomes the left child, so for compound commands `A || B && C` groups
            // as `(A || B) && C`; no operator binds tighter than another.
            node = Node { BinaryNode { std::make_shared<const Node>(std::move(*node)), op,
                std::make_shared<const Node>(std::move(*right)) } };
        }
        nodes.push_back(std::move(*node));
        height = std::max(height, chain_height);

        // 4. After a node only a separator or ")" may stand (or a word).
        if (const Token* next = peek(); next != nullptr && next->is_op() && !is_separator(*next) && !next->is_op(")"))
            return fail("unexpected `" + next->op + "`");
    }
    // The height of the tallest entry, not of the last one parsed.
    m_height = height;
    return nodes;
}

// The caller must make sure that a token is left. On success m_height holds the height of the
// returned node.
std::expected<Node, std::string> Grammar::unit()
{
    // 1. Compound commands, each one level above what it holds.
    if (compound_ahead(0)) {
        if (auto opened = open_compound(); !opened)
            return std::unexpected(opened.error());
        const Token& token = *peek();
        std::expected<Node, std::string> node;
        if (token.is_op("(")) {
            ++m_position;
            static constexpr std::array<std::string_view, 1> close = { ")" };
            auto body = list(close);
            if (!body)
                return std::unexpected(body.error());
            if (auto closed = expect_op(")"); !closed)
                return std::unexpected(closed.error());
            node = Node { SubshellNode { std::move(*body) } };
        } else if (token.is_bare_word("{")) {
            ++m_position;
            static constexpr std::array<std::string_view, 1> close = { "}" };
            // A closing "}" counts only where a command could start: `{ a; }` closes, but in `{ a
            // }` the brace becomes an argument of a and expect_word fails.
            auto body = list(close);
            if (!body)
                return std::unexpected(body.error());
            if (auto closed = expect_word("}"); !closed)
                return std::unexpected(closed.error());
            node = Node { GroupNode { std::move(*body) } };
        } else if (token.is_bare_word("if")) {
            node = parse_if();
        } else if (token.is_bare_word("for")) {
            node = parse_for();
        } else if (token.is_bare_word("while")) {
            node = parse_loop(false);
        } else if (token.is_bare_word("until")) {
            node = parse_loop(true);
        } else if (token.is_bare_word("[[")) {
            // The tokens up to the first unquoted "]]" are copied without being parsed, which
            // keeps "&&" or "(" in a condition from being taken as shell operators.
            std::size_t close = m_position + 1;
            while (close < m_tokens.size() && !m_tokens[close].is_bare_word("]]"))
                ++close;
            if (close >= m_tokens.size())
                return fail("expected `]]`");
            Tokens inner(m_tokens.begin() + static_cast<std::ptrdiff_t>(m_position + 1),
                m_tokens.begin() + static_cast<std::ptrdiff_t>(close));
            m_position = close + 1;
            // Clears the height an earlier command may have left; close_compound then makes it 1.
            m_height = 0;
            node = Node { CondNode { std::move(inner) } };
        } else if (token.is_bare_word("case")) {
            node = parse_case();
        } else {
            ++m_position; // "function"
            auto name = function_name();
            if (!name)
                return std::unexpected(name.error());
            // The parentheses are optional here, but only as a pair: a lone "(" stays in place and
            // parse_body fails on it.
            if (peek() != nullptr && peek()->is_op("(") && peek(1) != nullptr && peek(1)->is_op(")"))
                m_position += 2;
            node = parse_body(std::move(*name));
        }
        if (!node)
            return node;
        auto closed = close_compound(std::move(*node));
        if (!closed)
            return closed;
        return trailing_redirections(std::move(*closed));
    }

    // 2. NAME() { ... }: a function definition without trailing redirections.
    if (peek()->is_bare_word() && peek(1) != nullptr && peek(1)->is_op("(") && peek(2) != nullptr
        && peek(2)->is_op(")")) {
        auto name = function_name();
        if (!name)
            return std::unexpected(name.error());
        m_position += 2;
        if (auto opened = open_compound(); !opened)
            return std::unexpected(opened.error());
        auto node = parse_body(std::move(*name));
        if (!node)
            return node;
        // Since no redirections are read here, a ">" after the closing brace fails in list.
        return close_compound(std::move(*node));
    }

    // 3. A run of plain commands, up to a separator, ")" or an operator that joins a
    //    compound command.
    std::size_t start = m_position;
    while (!at_end()) {
        const Token& token = *peek();
        if (is_separator(token) || token.is_op(")"))
            break;
        // `a | b && { c; }` stops at "&&": the run `a | b` becomes one CommandNode and list joins
        // the group to it.
        if (is_list_joiner(token) && compound_ahead(1))
            break;
        ++m_position;
    }
    // The loop can stop at once only on an operator, so there is a token with op text to report.
    if (m_position == start)
        return fail("unexpected `" + peek()->op + "`");
    m_height = 0;
    return Node { CommandNode { Tokens(m_tokens.begin() + static_cast<std::ptrdiff_t>(start),
        m_tokens.begin() + static_cast<std::ptrdiff_t>(m_position)) } };
}

// Keeps the redirections in the order written and wraps the node once for all of them, which adds
// a single level. Without any, the node and m_height pass through unchanged.
std::expected<Node, std::string> Grammar::trailing_redirections(Node node)
{
    std::vector<Redirect> redirections;
    while (const Token* token = peek()) {
        if (!token->is_op() || !(token->op == "<" || token->op == "<<" || token->op.find('>') != std::string::npos))
            break;
        std::string op = token->op;
        ++m_position;
        // "2>&1" names its target in the operator itself and is stored without one; "2>" takes the
        // next word.
        bool duplicate = op.size() >= 2 && (op.ends_with("&1") || op.ends_with("&2"));
        if (duplicate) {
            redirections.push_back({ std::move(op), std::nullopt });
            continue;
        }
        const Token* target = peek();
        if (target == nullptr || !target->is_word())
            return fail("missing target for `" + op + "`");
        redirections.push_back({ std::move(op), *target });
        ++m_position;
    }
    if (redirections.empty())
        return node;
    auto height = node_height(m_height);
    if (!height)
        return std::unexpected(height.error());
    m_height = *height;
    return Node { RedirectedNode { std::make_shared<const Node>(std::move(node)), std::move(redirections) } };
}

// Moves the cursor only when the name is accepted. parse_for calls it too, so a bad loop variable
// gives the same message as a bad function name.
std::expected<std::string, std::string> Grammar::function_name()
{
    const Token* token = peek();
    if (token == nullptr || !token->is_bare_word())
        return fail("invalid function name");
    const std::string& text = token->parts[0].text;
    for (std::string_view reserved : reserved_words) {
        if (text == reserved)
            return fail("invalid function name");
    }
    if (!valid_name(text))
        return fail("invalid function name");
    ++m_position;
    return text;
}

// Treats the end of the tokens as a mismatch, so callers need no at_end test, and moves the cursor
// only on a match.
std::expected<void, std::string> Grammar::expect_word(std::string_view text)
{
    if (peek() == nullptr || !peek()->is_bare_word(text))
        return fail("expected `" + std::string(text) + "`");
    ++m_position;
    return {};
}

std::expected<void, std::string> Grammar::expect_op(std::string_view text)
{
    if (peek() == nullptr || !peek()->is_op(text))
        return fail("expected `" + std::string(text) + "`");
    ++m_position;
    return {};
}

// Unlike list, this never skips "&". Function and `for` headers allow ";" here; before the "in" of
// a case it is an error.
void Grammar::skip_separators(bool semicolons)
{
    while (peek() != nullptr && (peek()->is_op("\n") || (semicolons && peek()->is_op(";"))))
        ++m_position;
}

// Starts after the name and any "()". It leaves m_height at the body's height, to which the
// caller's close_compound adds one level.
std::expected<Node, std::string> Grammar::parse_body(std::string name)
{
    skip_separators(true);
    if (auto open = expect_word("{"); !open)
        return std::unexpected(open.error());
    static constexpr std::array<std::string_view, 1> close = { "}" };
    auto body = list(close);
    if (!body)
        return std::unexpected(body.error());
    if (auto closed = expect_word("}"); !closed)
        return std::unexpected(closed.error());
    return Node { FunctionNode { std::move(name), std::make_shared<const NodeList>(std::move(*body)) } };
}

// Each turn of the loop reads one condition and one body, and "elif" starts another turn. If the
// tokens run out inside a body, list still succeeds and the final check for "fi" reports it.
std::expected<Node, std::string> Grammar::parse_if()
{
    if (auto keyword = expect_word("if"); !keyword)
        return std::unexpected(keyword.error());
    static constexpr std::array<std::string_view, 1> then = { "then" };
    static constexpr std::array<std::string_view, 3> branch_end = { "elif", "else", "fi" };
    static constexpr std::array<std::string_view, 1> fi = { "fi" };
    IfNode node;
    std::size_t height = 0;
    while (true) {
        auto condition = list(then);
        if (!condition)
            return std::unexpected(condition.error());
        // Each list call overwrites m_height, so the maximum over all conditions and bodies is
        // collected here.
        height = std::max(height, m_height);
        if (auto keyword = expect_word("then"); !keyword)
            return std::unexpected(keyword.error());
        auto body = list(branch_end);
        if (!body)
            return std::unexpected(body.error());
        height = std::max(height, m_height);
        node.branches.push_back({ std::move(*condition), std::move(*body) });
        if (peek() != nullptr && peek()->is_bare_word("elif")) {
            ++m_position;
            continue;
        }
        break;
    }
    if (peek() != nullptr && peek()->is_bare_word("else")) {
        ++m_position;
        auto otherwise = list(fi);
        if (!otherwise)
            return std::unexpected(otherwise.error());
        height = std::max(height, m_height);
        node.otherwise = std::move(*otherwise);
    }
    if (auto keyword = expect_word("fi"); !keyword)
        return std::unexpected(keyword.error());
    m_height = height;
    return Node { std::move(node) };
}

std::expected<Node, std::string> Grammar::parse_for()
{
    if (auto keyword = expect_word("for"); !keyword)
        return std::unexpected(keyword.error());
    auto name = function_name();
    if (!name)
        return std::unexpected(name.error());
    // Items start as nullopt, which keeps `for x; do` apart from `for x in; do`, where an empty
    // list is stored.
    ForNode node { std::move(*name), std::nullopt, {} };
    if (peek() != nullptr && peek()->is_bare_word("in")) {
        ++m_position;
        Tokens items;
        // Items end at an operator or an unquoted "do", so the separator before "do" is optional
        // and a quoted "do" is still an item.
        while (peek() != nullptr && peek()->is_word() && !peek()->is_bare_word("do"))
            items.push_back(m_tokens[m_position++]);
        node.items = std::move(items);
    }
    skip_separators(true);
    if (auto keyword = expect_word("do"); !keyword)
        return std::unexpected(keyword.error());
    static constexpr std::array<std::string_view, 1> done = { "done" };
    auto body = list(done);
    if (!body)
        return std::unexpected(body.error());
    if (auto keyword = expect_word("done"); !keyword)
        return std::unexpected(keyword.error());
    node.body = std::move(*body);
    return Node { std::move(node) };
}

std::expected<Node, std::string> Grammar::parse_loop(bool until)
{
    if (auto keyword = expect_word(until ? "until" : "while"); !keyword)
        return std::unexpected(keyword.error());
    static constexpr std::array<std::string_view, 1> do_word = { "do" };
    static constexpr std::array<std::string_view, 1> done = { "done" };
    auto condition = list(do_word);
    if (!condition)
        return std::unexpected(condition.error());
    // Saved because the body overwrites it: a condition of height 2 and a body of height 0 must
    // give 2.
    std::size_t height = m_height;
    if (auto keyword = expect_word("do"); !keyword)
        return std::unexpected(keyword.error());
    auto body = list(done);
    if (!body)
        return std::unexpected(body.error());
    m_height = std::max(height, m_height);
    if (auto keyword = expect_word("done"); !keyword)
        return std::unexpected(keyword.error());
    return Node { LoopNode { std::move(*condition), std::move(*body), until } };
}

std::expected<Node, std::string> Grammar::parse_case()
{
    // 1. The subject word.
    ++m_position; // "case"
    if (peek() == nullptr || !peek()->is_word())
        return fail("case needs a word to match");
    CaseNode node { m_tokens[m_position++], {} };

    // 2. "in", after newlines only.
    skip_separators(false);
    if (auto keyword = expect_word("in"); !keyword)
        return std::unexpected(keyword.error());

    // 3. Arms until "esac".
    static constexpr std::array<std::string_view, 2> arm_end = { ";;", "esac" };
    std::size_t height = 0;
    while (true) {
        if (at_end())
            return fail("expected `esac`");
        // Tested before the patterns, so a pattern spelled `esac` is accepted only when quoted or
        // after "(".
        if (peek()->is_bare_word("esac")) {
            ++m_position;
            m_height = height;
            return Node { std::move(node) };
        }
        if (peek()->is_op("\n") || peek()->is_op(";")) {
            ++m_position;
            continue;
        }
        if (peek()->is_op("("))
            ++m_position;

        CaseNode::Arm arm;
        while (true) {
            if (peek() == nullptr || !peek()->is_word())
                return fail("case pattern expected");
            arm.patterns.push_back(m_tokens[m_position++]);
            if (peek() != nullptr && peek()->is_op("|")) {
                ++m_position;
                continue;
            }
            if (peek() != nullptr && peek()->is_op(")")) {
                ++m_position;
                break;
            }
            return fail("expected `)`");
        }
        // For `a) echo 1;; b) ...` list parses `echo 1` and stops on the two ";" tokens. An arm
        // with nothing before them gets an empty body.
        auto body = list(arm_end);
        if (!body)
            return std::unexpected(body.error());
        height = std::max(height, m_height);
        arm.body = std::move(*body);
        // The pair may be absent before "esac", so the last arm can end without it.
        if (peek() != nullptr && peek()->is_op(";") && peek(1) != nullptr && peek(1)->is_op(";"))
            m_position += 2;
        node.arms.push_back(std::move(arm));
    }
}

} // namespace hv::shell
