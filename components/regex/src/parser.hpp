// The pattern parser: recursive descent over one grammar with switches for the
// ECMAScript and Python syntaxes, each error with its language's text. Recursion
// follows the nesting of groups only, which is bounded by MAX_NESTED_GROUPS.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/base/try.hpp"
#include "hv/regex/regex.hpp"
#include "tree.hpp"

namespace hv::regex {

using Parsed = std::expected<NodeId, RegexError>;

class Parser {
public:
    Parser(std::u32string chars, std::string_view pattern, Syntax syntax, Flags flags);

    // Alternatives separated by `|`, up to the end or a `)` it leaves unread.
    Parsed alternation();

    // The error for `message` at `position`, wrapped as the syntax shows errors.
    RegexError err(std::string_view message, std::size_t position) const;

    bool at_end() const { return m_pos >= m_chars.size(); }
    std::size_t pos() const { return m_pos; }

    Tree tree;
    std::vector<GroupName> names;
    std::size_t group_count = 0;
    Flags flags;

private:
    struct Quantifier {
        std::uint32_t min = 0;
        std::optional<std::uint32_t> max;
    };
    // A class escape: one code point, or a predefined item with its text as written.
    struct ClassMember {
        std::optional<char32_t> code_point;
        ClassItem item;
        std::size_t start = 0, end = 0; // the member's text, for messages
    };

    bool is_js() const { return m_syntax == Syntax::JavaScript; }
    std::optional<char32_t> peek(std::size_t offset = 0) const
    {
        return m_pos + offset < m_chars.size() ? std::optional(m_chars[m_pos + offset]) : std::nullopt;
    }
    bool next_is(char32_t c, std::size_t offset = 0) const { return peek(offset) == c; }
    std::string text(std::size_t start, std::size_t end) const;
    RegexError err2(std::string_view python, std::string_view javascript, std::size_t position) const
    {
        return err(is_js() ? javascript : python, position);
    }

    // What `(` opened: a body to parse before `close_opened`, or an atom already done.
    struct Opened {
        enum class Kind : std::uint8_t {
            Done,
            Capture,
            Plain,
            Look,
            Atomic,
            Scoped,
        };
        Kind kind = Kind::Done;
        bool ahead = true, negate = false; // Look
        std::size_t s = 0;                 // the `(`
        std::size_t number = 0;            // Capture
        Flags outer;                       // Scoped: the flags to restore
        NodeId done = 0;                   // Done
    };

    Parsed concat();
    [[gnu::noinline]] Parsed quantified(NodeId atom);
    [[gnu::noinline]] NodeId join(NodeKind kind, std::vector<NodeId> nodes);
    [[gnu::noinline]] Parsed atom(char32_t c, std::size_t at);
    void skip_verbose();
    std::optional<Quantifier> parse_brace();
    std::optional<Quantifier> quantifier();

    // Groups.
    [[gnu::noinline]] std::expected<Opened, RegexError> open_group(std::size_t s);
    std::expected<Opened, RegexError> open_capture(std::size_t s, std::optional<std::string> name);
    [[gnu::noinline]] Parsed close_opened(const Opened& opened, Parsed body);
    std::expected<void, RegexError> close_group(std::size_t s);
    std::expected<std::string, RegexError> group_name(char32_t terminator);
    std::expected<Opened, RegexError> inline_flags(std::size_t s);
    bool global_flags_ok(std::size_t end) const;

    // Escapes and classes.
    Parsed escape(std::size_t b);
    Parsed python_backreference(std::size_t b);
    std::expected<char32_t, RegexError> char_escape(std::size_t b, bool in_class);
    std::expected<char32_t, RegexError> hex_escape(std::size_t b, char32_t letter, std::size_t digits);
    std::expected<char32_t, RegexError> braced_escape(std::size_t b);
    std::expected<ClassMember, RegexError> class_escape(std::size_t b);
    std::expected<ClassItem, RegexError> unicode_property(std::size_t b, bool negated);
    Parsed class_body(std::size_t o);
    Node char_node(char32_t c) const;

    std::u32string m_chars;
    std::string_view m_pattern;
    Syntax m_syntax;
    std::size_t m_pos = 0;
    std::vector<std::size_t> m_open_groups;
    std::size_t m_depth = 0;
    std::size_t m_class_members = 0;
};

} // namespace hv::regex
