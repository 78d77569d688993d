// The HTML tokenizer: a state machine over one preprocessed UTF-8 text that produces
// DOCTYPE, tag, comment, character and end-of-file tokens. Character data is batched:
// everything between two other tokens comes out as one Characters token. The driver
// calls `step` until a token comes back; the tree builder switches `state` into the
// RCDATA, RAWTEXT, script data and PLAINTEXT states. Tokenizing never fails and
// records no parse errors.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/web/dom/node.hpp"

namespace hv::web::html::tokenizer {

// A start or end tag. Names are folded to ASCII lower case; a repeated attribute name
// is dropped (the first one wins).
struct Tag {
    std::string name;
    std::vector<dom::Attribute> attrs;
    bool self_closing = false;
};

// Missing texts are absent; a started quoted identifier is present, possibly empty.
struct Doctype {
    std::optional<std::string> name;
    std::optional<std::string> public_id;
    std::optional<std::string> system_id;
    bool force_quirks = false;
};

enum class TokenKind : std::uint8_t { Doctype, StartTag, EndTag, Comment, Characters, Eof };

// One token: `tag` for StartTag and EndTag, `doctype` for Doctype (held apart, so the
// frequent tokens stay small to move), `text` for Comment and Characters (never empty
// for Characters).
struct Token {
    TokenKind kind = TokenKind::Eof;
    Tag tag;
    std::unique_ptr<Doctype> doctype;
    std::string text;
};

// The 79 states, in the order of the HTML standard's tokenization section (there is
// no separate decimal character reference start state).
enum class TokenizerState : std::uint8_t {
    Data,
    Rcdata,
    Rawtext,
    ScriptData,
    Plaintext,
    TagOpen,
    EndTagOpen,
    TagName,
    RcdataLessThanSign,
    RcdataEndTagOpen,
    RcdataEndTagName,
    RawtextLessThanSign,
    RawtextEndTagOpen,
    RawtextEndTagName,
    ScriptDataLessThanSign,
    ScriptDataEndTagOpen,
    ScriptDataEndTagName,
    ScriptDataEscapeStart,
    ScriptDataEscapeStartDash,
    ScriptDataEscaped,
    ScriptDataEscapedDash,
    ScriptDataEscapedDashDash,
    ScriptDataEscapedLessThanSign,
    ScriptDataEscapedEndTagOpen,
    ScriptDataEscapedEndTagName,
    ScriptDataDoubleEscapeStart,
    ScriptDataDoubleEscaped,
    ScriptDataDoubleEscapedDash,
    ScriptDataDoubleEscapedDashDash,
    ScriptDataDoubleEscapedLessThanSign,
    ScriptDataDoubleEscapeEnd,
    BeforeAttributeName,
    AttributeName,
    AfterAttributeName,
    BeforeAttributeValue,
    AttributeValueDoubleQuoted,
    AttributeValueSingleQuoted,
    AttributeValueUnquoted,
    AfterAttributeValueQuoted,
    SelfClosingStartTag,
    BogusComment,
    MarkupDeclarationOpen,
    CommentStart,
    CommentStartDash,
    Comment,
    CommentLessThanSign,
    CommentLessThanSignBang,
    CommentLessThanSignBangDash,
    CommentLessThanSignBangDashDash,
    CommentEndDash,
    CommentEnd,
    CommentEndBang,
    Doctype,
    BeforeDoctypeName,
    DoctypeName,
    AfterDoctypeName,
    AfterDoctypePublicKeyword,
    BeforeDoctypePublicIdentifier,
    DoctypePublicIdentifierDoubleQuoted,
    DoctypePublicIdentifierSingleQuoted,
    AfterDoctypePublicIdentifier,
    BetweenDoctypePublicAndSystemIdentifiers,
    AfterDoctypeSystemKeyword,
    BeforeDoctypeSystemIdentifier,
    DoctypeSystemIdentifierDoubleQuoted,
    DoctypeSystemIdentifierSingleQuoted,
    AfterDoctypeSystemIdentifier,
    BogusDoctype,
    CdataSection,
    CdataSectionBracket,
    CdataSectionEnd,
    CharacterReference,
    NamedCharacterReference,
    AmbiguousAmpersand,
    NumericCharacterReference,
    HexadecimalCharacterReferenceStart,
    HexadecimalCharacterReference,
    DecimalCharacterReference,
    NumericCharacterReferenceEnd,
};

// A named reference found at the start of a text: its length in bytes and its
// replacement text.
struct NamedMatch {
    std::size_t length;
    std::string_view text;
};

// The longest table name the text begins with (at most 32 bytes), or nothing.
std::optional<NamedMatch> longest_named_reference(std::string_view text);

// The character a numeric reference code gives: U+FFFD for 0, surrogates and values
// past U+10FFFF; the windows-1252 mapping for 0x80..0x9F where it has one; otherwise
// the code itself.
char32_t numeric_reference_char(std::uint32_t code);

class Tokenizer {
public:
    // Over a preprocessed text, in the data state.
    explicit Tokenizer(std::string text);

    // One transition of the state machine; a token when the transition produced one.
    // Not called once `eof_emitted` is set and `queued` is empty.
    std::optional<Token> step();
    // The next token into `out`: the queued one, or the first that repeated steps
    // produce. Not called once `eof_emitted` is set and `queued` is empty.
    void next(Token& out);

    // Appends the code points consumed as a character reference (`temp_buffer`) to
    // the attribute value or to the character data, by `return_state`.
    void flush_char_ref();
    // Appends one character by the same rule.
    void char_ref_char(char32_t c);

    std::string input;
    std::size_t pos = 0;
    TokenizerState state = TokenizerState::Data;
    TokenizerState return_state = TokenizerState::Data;
    std::string pending_text;
    std::string tag_name;
    std::vector<dom::Attribute> attrs;
    bool self_closing = false;
    bool is_end_tag = false;
    // The one-character text U+0000 marks a repeated name whose attribute is dropped.
    std::string attr_name;
    std::string attr_value;
    std::string comment;
    std::string temp_buffer;
    std::string last_start_tag;
    Doctype doctype;
    std::optional<Token> queued;
    std::uint32_t char_ref_code = 0;
    // Built once a tag reaches 32 attributes.
    std::optional<std::set<std::string, std::less<>>> attr_name_set;
    bool cdata_allowed = false;
    bool eof_emitted = false;

private:
    static constexpr std::int32_t end_of_input = -1;

    std::int32_t consume();
    void reconsume() { pos -= m_last_length; }
    void take_until(std::string_view stops, std::string& into);
    bool starts_with(std::string_view prefix) const;
    bool starts_with_ci(std::string_view prefix) const;
    void emit_char(std::int32_t c);
    void append_name_run(std::string& name);
    void emit_str(std::string_view text) { pending_text += text; }
    void start_tag(bool end);
    void start_attribute();
    void finish_attribute_name();
    void finish_attribute();
    bool appropriate_end_tag() const { return !last_start_tag.empty() && tag_name == last_start_tag; }
    bool in_attribute() const;

    Token& produce(std::optional<Token>& out, TokenKind kind);
    std::optional<Token> emit_tag();
    std::optional<Token> emit_comment();
    std::optional<Token> emit_doctype();
    std::optional<Token> emit_eof();
    std::optional<Token> comment_eof();
    std::optional<Token> doctype_eof();
    std::optional<Token> doctype_done();
    std::optional<Token> comment_done();
    std::optional<Token> doctype_cut_off();

    std::optional<Token> end_tag_name(TokenizerState fallback);
    std::optional<Token> character_reference_step();
    std::optional<Token> transition();

    std::size_t m_last_length = 0;
};

} // namespace hv::web::html::tokenizer
