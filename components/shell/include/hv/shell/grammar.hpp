// The shell grammar: tokens into the syntax tree of node.hpp. The first error ends
// parsing; errors are short English texts ("unexpected `)`", "expected `fi`") to
// which the caller adds "shell: " and a line break. The tree is at most
// max_syntax_nesting nodes high, so parsing, running, copying and destroying it
// recurse at most that deep.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "hv/shell/node.hpp"

namespace hv::shell {

// The most nodes on any path from a top-level node down (compound commands nested in
// each other, and compound commands joined by "|", "&&" or "||", which nest from the
// left). A line past it is refused with "syntax nesting exceeds 256".
inline constexpr std::size_t max_syntax_nesting = 256;

class Grammar {
public:
    // The top-level nodes of a whole token list.
    [[nodiscard]] static std::expected<NodeList, std::string> program(std::span<const Token> tokens);

private:
    explicit Grammar(std::span<const Token> tokens) : m_tokens(tokens) { }

    std::expected<NodeList, std::string> list(std::span<const std::string_view> terminators);
    std::expected<Node, std::string> unit();
    std::expected<Node, std::string> parse_if();
    std::expected<Node, std::string> parse_for();
    std::expected<Node, std::string> parse_loop(bool until);
    std::expected<Node, std::string> parse_case();
    std::expected<Node, std::string> parse_body(std::string name);
    std::expected<std::string, std::string> function_name();
    std::expected<Node, std::string> trailing_redirections(Node node);
    bool compound_ahead(std::size_t offset) const;
    bool at_terminator(std::span<const std::string_view> terminators) const;
    std::expected<void, std::string> expect_word(std::string_view text);
    std::expected<void, std::string> expect_op(std::string_view text);
    void skip_separators(bool semicolons);

    const Token* peek(std::size_t offset = 0) const;
    bool at_end() const { return m_position >= m_tokens.size(); }

    // Compound commands open around the position; past the limit parsing stops before
    // it recurses further. Closing one makes it one level higher than what it holds.
    std::expected<void, std::string> open_compound();
    std::expected<Node, std::string> close_compound(Node node);
    // The height of a node over the heights below it; fails past the limit.
    std::expected<std::size_t, std::string> node_height(std::size_t below) const;

    std::span<const Token> m_tokens;
    std::size_t m_position = 0;
    std::size_t m_open = 0;
    std::size_t m_height = 0; // height of the node or node list parsed last
};

} // namespace hv::shell
