// The JavaScript lexer: one pass over a whole source, as code points, into a token
// vector ending with Eof. Whether "/" starts a regular-expression literal is decided
// from the previous token; template substitutions are tracked with a brace stack. The
// first error ends the run.
//
// Costs: linear in the source, except BigInt literals written with a radix prefix,
// whose conversion to decimal digits is quadratic in their length; such a literal is
// refused past 65,536 bits, and a decimal one past 19,728 significant digits
// ("Maximum BigInt size exceeded", a RangeError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "hv/jsvm/token.hpp"

namespace hv::jsvm::lexer {

// The largest BigInt literal: bits of a prefixed literal, significant digits of a
// decimal one.
inline constexpr std::uint64_t MAX_BIGINT_BITS = 65'536;
inline constexpr std::size_t MAX_BIGINT_DECIMAL_DIGITS = 19'728;

// The 36 words the parser treats as keywords (the lexer itself does not single them out).
bool is_reserved_word(std::string_view text);
// The nine words that are no binding names in strict code: let, yield, static, public,
// package, private, interface, protected and implements.
bool is_strict_reserved_word(std::string_view text);

// The code points of a UTF-8 source, ill-formed bytes read as U+FFFD (each maximal
// ill-formed part as one).
std::u32string characters(std::string_view source);

// The code points that may begin and continue an identifier.
bool is_id_start(char32_t c);
bool is_id_continue(char32_t c);

class Lexer {
public:
    // Reads `chars`, which must outlive the lexer.
    explicit Lexer(std::u32string_view chars);

    // Consumes the lexer: the token vector, or the first error.
    std::expected<std::vector<Token>, ParseError> tokenize() &&;

private:
    char32_t at(std::size_t index) const { return index < m_chars.size() ? m_chars[index] : U'\0'; }
    bool at_end() const { return m_i >= m_chars.size(); }
    Pos pos_here() const { return pos_of(m_i); }
    // The position of an index on the current line.
    Pos pos_of(std::size_t index) const { return { m_line, static_cast<std::uint32_t>(index - m_line_start + 1) }; }
    ParseError error_at(std::size_t index, std::string_view message, std::uint32_t len = 1) const;
    static ParseError error_at(Pos pos, std::string_view message, std::uint32_t len);
    // Steps over a line terminator at `m_i` (CR LF as one).
    void new_line();

    std::expected<bool, ParseError> skip_trivia();
    // One token starting with `c` at `m_i` into `out` (an Eof).
    std::expected<void, ParseError> read_token(char32_t c, Tok& out);
    bool regex_allowed() const;
    std::expected<Tok, ParseError> regex();
    std::expected<void, ParseError> punctuator(Tok& out);
    // Steps over the punctuator `id` at `m_i` into `out`, tracking braces.
    void take_punct(Punct id, Tok& out);
    std::expected<Tok, ParseError> string(Pos quote_pos);
    std::expected<Tok, ParseError> number();
    std::expected<Tok, ParseError> prefixed_number(unsigned radix, std::size_t start);
    std::expected<Tok, ParseError> decimal_number(std::size_t start);
    std::expected<Tok, ParseError> template_piece(bool start);

    // A name of ASCII name characters alone at `m_i` into `m_name_words`; false (and
    // nothing read) when the name holds more or does not fit the buffer as it is.
    bool ascii_name();
    // An identifier name at `m_i` into `m_name_words`; whether an escape occurred.
    std::expected<bool, ParseError> ident();
    // After a backslash: appends the decoded escape to `text`; false when the escape is
    // invalid (template mode only).
    std::expected<bool, ParseError> escape(std::string& text, bool template_mode);
    // After "\u": one code point.
    std::expected<char32_t, ParseError> unicode_escape();
    // A shared text for a name, one record per distinct name, with what the parser asks
    // of every identifier token.
    struct Interned {
        JsStr name;
        // The name's first 8-byte word (zero-padded); where its further words start
        // in `m_name_bytes`, and how many bytes it has.
        std::uint64_t first = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        bool reserved = false;
        bool strict_reserved = false;
    };
    // The record of the name last read (`m_name_words`), added when new.
    const Interned& intern();
    // Sets the name last read to `text`.
    void pack_name(std::string_view text);

    std::u32string_view m_chars;
    std::vector<Token> m_tokens;
    // One entry per open brace: true for a template substitution, false for "{".
    std::vector<bool> m_braces;
    std::size_t m_i = 0;
    std::size_t m_line_start = 0;
    std::uint32_t m_line = 1;
    // One record per distinct name, and an open-addressed table over them (a power of
    // two in size, at most half full) holding each name's hash and its index plus one
    // (0: empty), so a lookup by text copies nothing and usually touches one slot.
    struct NameSlot {
        std::uint32_t hash = 0;
        std::uint32_t index = 0;
    };
    std::vector<Interned> m_names;
    // The bytes of every distinct name past its first 8, each zero-padded to whole
    // 8-byte words, so that names hash and compare a word at a time.
    std::vector<std::uint64_t> m_name_bytes;
    std::vector<NameSlot> m_name_slots;
    // Doubles the table (called when one more name would fill it past half).
    void grow_names();
    // The UTF-8 text of the identifier last read: `m_name_size` bytes in a buffer of
    // 8-byte words (never empty), zeros after them to the end of their word.
    std::vector<std::uint64_t> m_name_words = std::vector<std::uint64_t>(64);
    std::size_t m_name_size = 0;
};

// Lexes a whole source (UTF-8; ill-formed bytes read as U+FFFD).
std::expected<std::vector<Token>, ParseError> tokenize(std::string_view source);

} // namespace hv::jsvm::lexer
