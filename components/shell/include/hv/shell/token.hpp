// Tokens of a shell command line: words made of quoted parts, and operators. The
// lexer makes them; the grammar, the list executor and the expansions read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hv/shell/forward.hpp"

namespace hv::shell {

// How one piece of a word was written; it decides which expansions apply later.
enum class Quoting : std::uint8_t {
    Literal,      // single-quoted, one escaped character, or a quoted here-document body
    DoubleQuoted, // inside double quotes, or an unquoted here-document body
    Bare,         // unquoted text, substitutions copied verbatim
};

struct WordPart {
    std::string text;
    Quoting quoting = Quoting::Bare;
    friend bool operator==(const WordPart&, const WordPart&) = default;
};

struct Token {
    enum class Kind : std::uint8_t { Word, Op };
    Kind kind = Kind::Word;
    std::vector<WordPart> parts; // a word's parts, in order (may be empty)
    std::string op;              // an operator's text

    static Token word(std::vector<WordPart> parts) { return { Kind::Word, std::move(parts), {} }; }
    static Token oper(std::string text) { return { Kind::Op, {}, std::move(text) }; }

    bool is_word() const { return kind == Kind::Word; }
    bool is_op() const { return kind == Kind::Op; }
    bool is_op(std::string_view text) const { return kind == Kind::Op && op == text; }
    // A word of exactly one bare part: the only form keywords are recognised in.
    bool is_bare_word() const { return kind == Kind::Word && parts.size() == 1 && parts[0].quoting == Quoting::Bare; }
    bool is_bare_word(std::string_view text) const { return is_bare_word() && parts[0].text == text; }
    // A word's parts joined, or an operator's text.
    std::string text() const;

    friend bool operator==(const Token&, const Token&) = default;
};

using Tokens = std::vector<Token>;

} // namespace hv::shell
