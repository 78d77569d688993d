// CSS tokens and component values: what the tokenizer produces and every CSS parser of
// the engine reads. A number is never held as floating point: `Number` is a signed
// 64-bit count of millionths with the integer flag, and numeric tokens keep their
// source text (`repr`), which is what they write back.
//
//   for (const Token& t : tokenize("a { color: red }")) ...
//   std::string text; serialize_token(token, text);
//
// Component values are plain owned trees. The parser never builds one deeper than
// `max_nesting` functions and blocks: a function or block opened past that depth is
// kept empty with its `too_deep` flag set, and whatever holds it is dropped by the
// parsers above (see `holds_too_deep`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hv::web::css {

// How many functions and blocks may nest inside each other in one parsed text.
inline constexpr std::size_t max_nesting = 128;

// A CSS number: the value times 1,000,000, truncated toward zero and saturated at the
// 64-bit limits, and whether the source had neither "." nor an exponent.
struct Number {
    std::int64_t value = 0;
    bool is_integer = true;

    // The number that the whole text spells ("1.5e3", "-.5", "1."); none when the text
    // is not exactly one number.
    static std::optional<Number> parse(std::string_view text);

    friend bool operator==(const Number&, const Number&) = default;
};

enum class TokenKind : std::uint8_t {
    Ident,
    Function,
    AtKeyword,
    Hash,
    String,
    BadString,
    Url,
    BadUrl,
    Delim,
    Number,
    Percentage,
    Dimension,
    Whitespace,
    Cdo,
    Cdc,
    Colon,
    Semicolon,
    Comma,
    OpenSquare,
    CloseSquare,
    OpenParen,
    CloseParen,
    OpenCurly,
    CloseCurly,
};

// One token. Fields a kind does not use keep their defaults, so two tokens are equal
// exactly when kind and payload are.
struct Token {
    TokenKind kind = TokenKind::Whitespace;
    bool is_id = false;             // Hash: the text starts an identifier
    std::uint32_t repr_length = 0;  // Number, Percentage, Dimension: the length of repr()
    char32_t delim = 0;             // Delim
    Number number;
    // Ident, Function (the name), AtKeyword (without "@"), Hash (without "#"), String,
    // Url: the decoded text. Number and Percentage: repr(); Dimension: repr() followed by
    // unit(). (One text per token keeps tokens cheap to move.)
    std::string text;

    static Token of(TokenKind kind) { return Token { kind }; }
    static Token with_text(TokenKind kind, std::string text)
    {
        Token t { kind };
        t.text = std::move(text);
        return t;
    }
    static Token ident(std::string text) { return with_text(TokenKind::Ident, std::move(text)); }
    static Token delim_of(char32_t c)
    {
        Token t { TokenKind::Delim };
        t.delim = c;
        return t;
    }

    bool is(TokenKind k) const { return kind == k; }
    bool is_delim(char32_t c) const { return kind == TokenKind::Delim && delim == c; }
    bool is_numeric() const { return kind == TokenKind::Number || kind == TokenKind::Percentage || kind == TokenKind::Dimension; }
    // The number as written, without "%" or unit (numeric tokens; empty for others).
    std::string_view repr() const { return is_numeric() ? std::string_view(text).substr(0, repr_length) : std::string_view(); }
    // The unit of a Dimension, decoded like an identifier, case kept.
    std::string_view unit() const { return kind == TokenKind::Dimension ? std::string_view(text).substr(repr_length) : std::string_view(); }

    friend bool operator==(const Token&, const Token&) = default;
};

// A token, a function with its arguments, or a simple block with its contents.
struct ComponentValue {
    struct Function {
        std::string name;                  // without "("
        std::vector<ComponentValue> value; // the arguments, without ")"
        bool too_deep = false;             // opened past max_nesting: arguments dropped
    };
    struct Block {
        TokenKind open = TokenKind::OpenParen; // the opening token: OpenSquare, OpenParen or OpenCurly
        std::vector<ComponentValue> value; // the contents, without the closing bracket
        bool too_deep = false;             // opened past max_nesting: contents dropped
    };

    std::variant<Token, Function, Block> value;

    ComponentValue() = default;
    ComponentValue(Token token) : value(std::move(token)) { }
    ComponentValue(Function function) : value(std::move(function)) { }
    ComponentValue(Block block) : value(std::move(block)) { }

    const Token* if_token() const { return std::get_if<Token>(&value); }
    const Function* if_function() const { return std::get_if<Function>(&value); }
    const Block* if_block() const { return std::get_if<Block>(&value); }
    Function* if_function() { return std::get_if<Function>(&value); }
    Block* if_block() { return std::get_if<Block>(&value); }

    // Whether this is a token of the kind.
    bool is(TokenKind kind) const
    {
        const Token* t = if_token();
        return t && t->kind == kind;
    }
    bool is_delim(char32_t c) const
    {
        const Token* t = if_token();
        return t && t->is_delim(c);
    }
    // Whether this is a block opened by the given token kind.
    bool is_block(TokenKind open) const
    {
        const Block* b = if_block();
        return b && b->open == open;
    }
    // Whether this is an identifier equal to `word` ignoring ASCII case.
    bool is_ident(std::string_view word) const;
};

bool operator==(const ComponentValue::Function& a, const ComponentValue::Function& b);
bool operator==(const ComponentValue::Block& a, const ComponentValue::Block& b);
bool operator==(const ComponentValue& a, const ComponentValue& b);

// A declaration: "name: value !important". Names other than custom property names are
// ASCII-lowercased; the value holds no leading or trailing whitespace and no
// "!important".
struct Declaration {
    std::string name;
    std::vector<ComponentValue> value;
    bool important = false;

    friend bool operator==(const Declaration&, const Declaration&) = default;
};

// Whether a function or block among the values (at any depth) was opened past
// max_nesting and so lost its contents.
bool holds_too_deep(std::span<const ComponentValue> values);
bool holds_too_deep(const ComponentValue& value);

// Appends the token's CSS text. Tokens written one after another get nothing between
// them, and a URL token is written in its quoted form.
void serialize_token(const Token& token, std::string& out);

// The text escaped as a CSS identifier.
std::string serialize_identifier(std::string_view text);
void serialize_identifier(std::string_view text, std::string& out);

// The text as a double-quoted CSS string.
std::string serialize_string(std::string_view text);
void serialize_string(std::string_view text, std::string& out);

} // namespace hv::web::css
