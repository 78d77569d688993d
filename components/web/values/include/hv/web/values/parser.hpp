// The value cursor: every property grammar reads the component values of one declaration
// through a Parser. Readers work at the current position; on success the position stands
// just after what was read (trailing whitespace left), on failure it is restored.
//
//   Parser p(values);
//   auto url = p.parse_entirely([](Parser& q) { return q.expect_url(); });
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/web/css/token.hpp"

namespace hv::web::values {

class Parser {
public:
    explicit Parser(std::span<const css::ComponentValue> values)
        : m_values(values)
    {
    }

    std::size_t position() const { return m_pos; }
    void restore(std::size_t position) { m_pos = position; }
    bool at_end() const { return m_pos >= m_values.size(); }
    // The component at the position, or null at the end.
    const css::ComponentValue* peek() const { return at_end() ? nullptr : &m_values[m_pos]; }
    // The component at the position, consumed; null at the end.
    const css::ComponentValue* next() { return at_end() ? nullptr : &m_values[m_pos++]; }
    // Advances over whitespace tokens (never over a function or block).
    void skip_whitespace();
    // Skips whitespace; then the next component, consumed, or null at the end.
    const css::ComponentValue* next_non_whitespace();
    // The token at the position after whitespace, consumed when it is of the kind;
    // otherwise null with the position restored.
    const css::Token* expect_token(css::TokenKind kind);
    // Whether only whitespace tokens remain.
    bool only_whitespace_left() const;

    // One or more items separated by commas. After a comma the item must succeed;
    // otherwise the whole list fails with the position where that item started.
    template<typename Reader>
    auto comma_list(Reader&& read) -> std::optional<std::vector<typename decltype(read(*this))::value_type>>
    {
        using Item = typename decltype(read(*this))::value_type;
        std::vector<Item> items;
        auto first = read(*this);
        if (!first)
            return std::nullopt;
        items.push_back(std::move(*first));
        for (;;) {
            std::size_t after_item = m_pos;
            skip_whitespace();
            if (!peek() || !peek()->is(css::TokenKind::Comma)) {
                m_pos = after_item;
                return items;
            }
            ++m_pos;
            auto item = read(*this);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
    }

    // The reader's result when only whitespace remains after it (then consumed);
    // otherwise none with the position restored.
    template<typename Reader>
    auto parse_entirely(Reader&& read) -> decltype(read(*this))
    {
        std::size_t start = m_pos;
        auto result = read(*this);
        if (!result || !only_whitespace_left()) {
            m_pos = start;
            return std::nullopt;
        }
        m_pos = m_values.size();
        return result;
    }

    // A url token's text, or the string argument of url() or src().
    std::optional<std::string> expect_url();
    // Whether the next component after whitespace is the delimiter (then consumed).
    bool expect_delim(char32_t c);
    // Whether the next component after whitespace is the identifier `lower_word` (ASCII
    // case ignored); consumed when it is.
    bool expect_ident(std::string_view lower_word);
    // The next identifier after whitespace, ASCII-lower-cased.
    std::optional<std::string> expect_ident_lower();

private:
    std::span<const css::ComponentValue> m_values;
    std::size_t m_pos = 0;
};

} // namespace hv::web::values
