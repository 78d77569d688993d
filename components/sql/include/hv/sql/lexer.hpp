// The SQL lexer: one SQL text into tokens with exact byte spans, plus two scans that
// build no tokens: `classes`, the coarse classification that finds where statements
// end (shared with the shell's completeness test), and `split_statements`, which cuts
// a script into statement pieces. All offsets are byte offsets into the UTF-8 text;
// every byte of 0x80 or above counts as a letter, so multi-byte characters are taken
// whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/sql/error.hpp"

namespace hv::sql {

// The kind and payload of one token.
struct Tok {
    // A name or keyword. Unquoted: the word as written. Quoted ("x", `x`, [x]): what
    // stands between the delimiters, doubled quotes reduced. Keywords are unquoted words.
    struct Word {
        std::string text;
        bool quoted = false;
        friend bool operator==(const Word&, const Word&) = default;
    };
    // A string literal's contents, doubled single quotes reduced.
    struct Str {
        std::string text;
        friend bool operator==(const Str&, const Str&) = default;
    };
    // A blob literal X'...', decoded.
    struct Blob {
        Bytes bytes;
        friend bool operator==(const Blob&, const Blob&) = default;
    };
    // An integer literal: decimal digits with underscores removed, or hexadecimal
    // exactly as written ("0x1F").
    struct Integer {
        std::string text;
        friend bool operator==(const Integer&, const Integer&) = default;
    };
    // A real literal, underscores removed.
    struct Real {
        std::string text;
        friend bool operator==(const Real&, const Real&) = default;
    };
    // A parameter as written, marker included: "?", "?3", ":name", "@name", "$name".
    struct Param {
        std::string text;
        friend bool operator==(const Param&, const Param&) = default;
    };
    // One of the fixed operator texts of `operators`.
    struct Op {
        std::string_view text;
        friend bool operator==(const Op&, const Op&) = default;
    };
    struct Semi {
        friend bool operator==(const Semi&, const Semi&) = default;
    };
    struct Eof {
        friend bool operator==(const Eof&, const Eof&) = default;
    };

    std::variant<Word, Str, Blob, Integer, Real, Param, Op, Semi, Eof> value;

    friend bool operator==(const Tok&, const Tok&) = default;
};

struct Token {
    Tok tok;
    std::size_t start = 0; // first byte (the opening quote, bracket or X of quoted forms)
    std::size_t end = 0;   // just past the last byte

    const Tok::Word* word() const { return std::get_if<Tok::Word>(&tok.value); }
    // Whether this is the operator with exactly this text.
    bool is_op(std::string_view text) const;
    bool is_eof() const { return std::holds_alternative<Tok::Eof>(tok.value); }
    bool is_semi() const { return std::holds_alternative<Tok::Semi>(tok.value); }
    // Whether this is an unquoted word equal to `upper` (given in upper case) in any case.
    bool is_keyword(std::string_view upper) const;
    // An unquoted word's text in upper case (ASCII letters only); none for any other token.
    std::optional<std::string> keyword() const;

    friend bool operator==(const Token&, const Token&) = default;
};

// The value named by a token that is one of the listed keywords (unquoted, any case).
template <typename E>
std::optional<E> keyword_value(const Token& token, std::initializer_list<std::pair<std::string_view, E>> words)
{
    for (const auto& [word, value] : words) {
        if (token.is_keyword(word))
            return value;
    }
    return std::nullopt;
}

// The 25 operator texts, longest match first within each length.
inline constexpr std::array<std::string_view, 25> operators = {
    "||", "<<", ">>", "<=", ">=", "==", "!=", "<>", "->>", "->", "(", ")", ",", ".", "+", "-", "*", "/", "%",
    "<", ">", "=", "&", "|", "~",
};

// The 76 words that may not serve as an unquoted name, in ascending order.
extern const std::array<std::string_view, 76> reserved_words;
// Whether an unquoted word is reserved (compared in upper case).
bool is_reserved(std::string_view word);

// The whole token list of the text, ending with exactly one Eof at the text's length,
// or the first lexical error ('unrecognized token: "..."' at the token's offset).
Result<std::vector<Token>> tokenize(std::string_view text);

// The quoted run whose opening quote byte `quote` stands at `start`: its contents with
// doubled quotes reduced and the offset just past the closing quote.
Result<std::pair<std::string, std::size_t>> quoted(std::string_view text, std::size_t start, char quote);

// Statement-end classes of `classes`.
enum class EndClass : std::uint8_t {
    Semicolon = 0,
    Blank = 1,
    Other = 2,
    Explain = 3,
    Create = 4,
    Temp = 5,
    Trigger = 6,
    End = 7,
};

struct ClassEntry {
    EndClass end_class;
    std::size_t end; // offset just past the element
    friend bool operator==(const ClassEntry&, const ClassEntry&) = default;
};

struct Classes {
    std::vector<ClassEntry> entries;
    bool complete = true; // false when a quote, bracket or block comment is left open
};

// The coarse scan of a text into statement-end classes. Never fails.
Classes classes(std::string_view text);

// The statement-end machine: next state by current state and class. States: 0 blanks
// so far, 1 after a statement-ending ";", 2 inside a statement, 3 after EXPLAIN, 4 after
// CREATE, 5 inside a trigger body, 6 after ";" in a trigger body, 7 after END there.
inline constexpr std::uint8_t statement_transitions[8][8] = {
    { 1, 0, 2, 3, 4, 2, 2, 2 },
    { 1, 1, 2, 3, 4, 2, 2, 2 },
    { 1, 2, 2, 2, 2, 2, 2, 2 },
    { 1, 3, 3, 2, 4, 2, 2, 2 },
    { 1, 4, 2, 2, 2, 4, 5, 2 },
    { 6, 5, 5, 5, 5, 5, 5, 5 },
    { 6, 6, 5, 5, 5, 5, 5, 7 },
    { 1, 7, 5, 5, 5, 5, 5, 5 },
};

struct Piece {
    std::size_t start = 0;
    std::string text;
    friend bool operator==(const Piece&, const Piece&) = default;
};

// The statement pieces of a script, contiguous from offset 0; each piece ends with
// its ";" (leading blanks and comments included). Semicolons inside a trigger body do
// not cut. A rest of white space only is dropped. Never fails.
std::vector<Piece> split_statements(std::string_view text);

// Whether the text holds nothing but blanks, comments and semicolons (false when it
// does not tokenize).
bool is_blank(std::string_view text);

// Whether the lines typed so far form complete statements: the scan is complete, has
// at least one entry and ends just after a statement-ending semicolon.
bool is_complete(std::string_view text);

} // namespace hv::sql
