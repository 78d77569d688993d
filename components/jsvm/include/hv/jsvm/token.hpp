// The tokens of the JavaScript front end and its one error record. The lexer turns a
// whole source into a vector of `Token`s before parsing starts; the parser indexes that
// vector freely. Token and syntax-tree texts are shared engine strings (`JsStr`), so
// handing a name from a token to a tree node copies a handle, never the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hv/jsvm/value.hpp"

namespace hv::jsvm {

// A place in the source: line and column from 1, columns counted in code points.
struct Pos {
    std::uint32_t line = 1;
    std::uint32_t col = 1;

    friend bool operator==(const Pos&, const Pos&) = default;
};

// Whether a failed parse is a syntax error or a resource limit the runtime reports as a
// RangeError (nesting past the parser's depth, an oversized BigInt literal).
enum class ErrorKind : std::uint8_t {
    Syntax,
    Range,
};

// The first error of a lexing or parsing run: the message as scripts see it and the
// marked span (`len` columns from `line`:`col`; 0 marks the end of input).
struct ParseError {
    std::string msg;
    std::uint32_t line = 1;
    std::uint32_t col = 1;
    std::uint32_t len = 0;
    ErrorKind kind = ErrorKind::Syntax;

    friend bool operator==(const ParseError&, const ParseError&) = default;
};

enum class Punct : std::uint8_t {
#define HV_JS_PUNCT(name, text) name,
#include "hv/jsvm/punct.def"
#undef HV_JS_PUNCT
};

// The text of a punctuator ("=>", "{").
std::string_view punct_text(Punct punct);

enum class TokKind : std::uint8_t {
    Ident,
    EscapedIdent,
    PrivateName,
    Num,
    BigNum,
    Str,
    Template,
    TemplateHead,
    TemplateMiddle,
    TemplateTail,
    Regex,
    Punct,
    Eof,
};

// The texts of one template piece; `cooked` is absent when the piece holds an escape
// that has no value in templates.
struct TemplateText {
    std::optional<JsStr> cooked;
    JsStr raw;
};

// A token's kind with its payload; the alternatives follow `TokKind`.
struct Tok {
    // An identifier written without escapes; reserved words are identifiers too.
    struct Ident {
        JsStr name;
        // Whether the name is one of the reserved words, and one of the words reserved
        // in strict code only (`lexer::is_reserved_word`, `lexer::is_strict_reserved_word`).
        bool reserved = false;
        bool strict_reserved = false;
    };
    // An identifier with at least one \u escape (never a keyword).
    struct EscapedIdent {
        JsStr name;
    };
    // "#name", held without the "#".
    struct PrivateName {
        JsStr name;
    };
    struct Num {
        double value;
    };
    // A BigInt literal's value as decimal digits without leading zeros ("0" for zero).
    struct BigNum {
        JsStr digits;
    };
    // A string literal's cooked value.
    struct Str {
        JsStr value;
    };
    struct Template : TemplateText { };
    struct TemplateHead : TemplateText { };
    struct TemplateMiddle : TemplateText { };
    struct TemplateTail : TemplateText { };
    struct Regex {
        JsStr pattern;
        JsStr flags;
    };
    struct Punct {
        jsvm::Punct id;
    };
    struct Eof { };

    std::variant<Ident, EscapedIdent, PrivateName, Num, BigNum, Str, Template, TemplateHead, TemplateMiddle,
                 TemplateTail, Regex, Punct, Eof>
        v = Eof {};

    TokKind kind() const { return static_cast<TokKind>(v.index()); }
    template<typename T>
    const T* as() const { return std::get_if<T>(&v); }
    template<typename T>
    bool is() const { return std::holds_alternative<T>(v); }

    // The punctuator, when this is one.
    std::optional<jsvm::Punct> punct() const;
    // The name of an Ident, EscapedIdent or PrivateName; none for other kinds.
    const JsStr* name() const;
    // The texts of the four template kinds; none for other kinds.
    const TemplateText* template_text() const;
};

struct Token {
    Tok tok;
    // Code-point indices of the first character and just past the last.
    std::size_t start = 0;
    std::size_t end = 0;
    Pos pos;
    // Just past the last character (a later line for a template spanning lines).
    Pos end_pos;
    // A line terminator lies between the previous token and this one; always set on Eof.
    bool nl_before = false;
};

} // namespace hv::jsvm
