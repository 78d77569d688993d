// The tokens of the JavaScript front end and its one error record. The lexer turns a
// whole source into a vector of `Token`s before parsing starts; the parser indexes that
// vector freely. Token and syntax-tree texts are shared engine strings (`JsStr`), so
// handing a name from a token to a tree node copies a handle, never the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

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

// A token's kind with its payload; the alternatives follow `TokKind`. The payload is
// a hand-made tagged union of 16 bytes (template texts live in their own record), so
// a token stays small and testing or reading its kind is one comparison.
class Tok {
public:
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

    Tok() noexcept { }
    Tok(Ident v) noexcept : m_kind(TokKind::Ident) { new (&m_ident) Ident(std::move(v)); }
    Tok(EscapedIdent v) noexcept : m_kind(TokKind::EscapedIdent) { new (&m_escaped) EscapedIdent(std::move(v)); }
    Tok(PrivateName v) noexcept : m_kind(TokKind::PrivateName) { new (&m_private) PrivateName(std::move(v)); }
    Tok(Num v) noexcept : m_kind(TokKind::Num) { new (&m_num) Num(v); }
    Tok(BigNum v) noexcept : m_kind(TokKind::BigNum) { new (&m_big) BigNum(std::move(v)); }
    Tok(Str v) noexcept : m_kind(TokKind::Str) { new (&m_str) Str(std::move(v)); }
    Tok(Template v) : m_kind(TokKind::Template) { m_text = new Template(std::move(v)); }
    Tok(TemplateHead v) : m_kind(TokKind::TemplateHead) { m_text = new TemplateHead(std::move(v)); }
    Tok(TemplateMiddle v) : m_kind(TokKind::TemplateMiddle) { m_text = new TemplateMiddle(std::move(v)); }
    Tok(TemplateTail v) : m_kind(TokKind::TemplateTail) { m_text = new TemplateTail(std::move(v)); }
    Tok(Regex v) noexcept : m_kind(TokKind::Regex) { new (&m_regex) Regex(std::move(v)); }
    Tok(Punct v) noexcept : m_kind(TokKind::Punct) { new (&m_punct) Punct(v); }
    Tok(Eof) noexcept { }

    Tok(const Tok& other);
    // Leaves `other` an Eof.
    Tok(Tok&& other) noexcept : m_kind(other.m_kind) { take(other); }
    Tok& operator=(const Tok& other)
    {
        if (this != &other)
            *this = Tok(other);
        return *this;
    }
    Tok& operator=(Tok&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_kind = other.m_kind;
            take(other);
        }
        return *this;
    }
    ~Tok() { reset(); }

    TokKind kind() const { return m_kind; }
    template<typename T>
    const T* as() const
    {
        return m_kind == kind_of<T>() ? payload<T>() : nullptr;
    }
    template<typename T>
    bool is() const
    {
        return m_kind == kind_of<T>();
    }

    // The punctuator, when this is one.
    std::optional<jsvm::Punct> punct() const
    {
        if (m_kind == TokKind::Punct)
            return m_punct.id;
        return std::nullopt;
    }
    // The name of an Ident, EscapedIdent or PrivateName; none for other kinds.
    const JsStr* name() const
    {
        switch (m_kind) {
        case TokKind::Ident: return &m_ident.name;
        case TokKind::EscapedIdent: return &m_escaped.name;
        case TokKind::PrivateName: return &m_private.name;
        default: return nullptr;
        }
    }
    // The texts of the four template kinds; none for other kinds.
    const TemplateText* template_text() const
    {
        switch (m_kind) {
        case TokKind::Template:
        case TokKind::TemplateHead:
        case TokKind::TemplateMiddle:
        case TokKind::TemplateTail: return m_text;
        default: return nullptr;
        }
    }

private:
    template<typename T>
    static constexpr TokKind kind_of()
    {
        if constexpr (std::is_same_v<T, Ident>)
            return TokKind::Ident;
        else if constexpr (std::is_same_v<T, EscapedIdent>)
            return TokKind::EscapedIdent;
        else if constexpr (std::is_same_v<T, PrivateName>)
            return TokKind::PrivateName;
        else if constexpr (std::is_same_v<T, Num>)
            return TokKind::Num;
        else if constexpr (std::is_same_v<T, BigNum>)
            return TokKind::BigNum;
        else if constexpr (std::is_same_v<T, Str>)
            return TokKind::Str;
        else if constexpr (std::is_same_v<T, Template>)
            return TokKind::Template;
        else if constexpr (std::is_same_v<T, TemplateHead>)
            return TokKind::TemplateHead;
        else if constexpr (std::is_same_v<T, TemplateMiddle>)
            return TokKind::TemplateMiddle;
        else if constexpr (std::is_same_v<T, TemplateTail>)
            return TokKind::TemplateTail;
        else if constexpr (std::is_same_v<T, Regex>)
            return TokKind::Regex;
        else if constexpr (std::is_same_v<T, Punct>)
            return TokKind::Punct;
        else {
            static_assert(std::is_same_v<T, Eof>, "not a token alternative");
            return TokKind::Eof;
        }
    }
    template<typename T>
    const T* payload() const
    {
        if constexpr (std::is_same_v<T, Ident>)
            return &m_ident;
        else if constexpr (std::is_same_v<T, EscapedIdent>)
            return &m_escaped;
        else if constexpr (std::is_same_v<T, PrivateName>)
            return &m_private;
        else if constexpr (std::is_same_v<T, Num>)
            return &m_num;
        else if constexpr (std::is_same_v<T, BigNum>)
            return &m_big;
        else if constexpr (std::is_same_v<T, Str>)
            return &m_str;
        else if constexpr (std::is_base_of_v<TemplateText, T>)
            return static_cast<const T*>(m_text);
        else if constexpr (std::is_same_v<T, Regex>)
            return &m_regex;
        else if constexpr (std::is_same_v<T, Punct>)
            return &m_punct;
        else
            return &m_eof;
    }
    // Moves the payload of `other` (of kind `m_kind`) here and makes `other` an Eof;
    // the moved-from payload holds nothing left to free.
    void take(Tok& other) noexcept
    {
        switch (m_kind) {
        case TokKind::Ident: new (&m_ident) Ident(std::move(other.m_ident)); break;
        case TokKind::EscapedIdent: new (&m_escaped) EscapedIdent(std::move(other.m_escaped)); break;
        case TokKind::PrivateName: new (&m_private) PrivateName(std::move(other.m_private)); break;
        case TokKind::Num: new (&m_num) Num(other.m_num); break;
        case TokKind::BigNum: new (&m_big) BigNum(std::move(other.m_big)); break;
        case TokKind::Str: new (&m_str) Str(std::move(other.m_str)); break;
        case TokKind::Template:
        case TokKind::TemplateHead:
        case TokKind::TemplateMiddle:
        case TokKind::TemplateTail: m_text = other.m_text; break;
        case TokKind::Regex: new (&m_regex) Regex(std::move(other.m_regex)); break;
        case TokKind::Punct: new (&m_punct) Punct(other.m_punct); break;
        case TokKind::Eof: break;
        }
        other.m_kind = TokKind::Eof;
    }
    // Ends the payload; the kind is left for the caller to set. Numbers, punctuators
    // and Eof hold nothing to free.
    void reset() noexcept
    {
        if (m_kind != TokKind::Punct && m_kind != TokKind::Num && m_kind != TokKind::Eof)
            free_payload();
    }
    void free_payload() noexcept;

    union {
        Ident m_ident;
        EscapedIdent m_escaped;
        PrivateName m_private;
        Num m_num;
        BigNum m_big;
        Str m_str;
        // The four template kinds: their own record, of the type `m_kind` names.
        TemplateText* m_text;
        Regex m_regex;
        Punct m_punct;
        Eof m_eof {};
    };
    TokKind m_kind = TokKind::Eof;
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
