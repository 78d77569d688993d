/*
 * Turns HTML text into tokens with the state machine of the HTML standard. `next` hands out a
 * queued token first, otherwise it runs `transition` until a token comes out; a transition reads
 * at `pos`, may change `state`, and adds to the tag, comment, DOCTYPE or `pending_text` being
 * built. Text gathers across transitions until another token is due, which then waits in `queued`
 * behind it. Character references go through `character_reference_step`, where `return_state`
 * selects text or attribute value and the way back. No transition leads from the data state into
 * RCDATA, RAWTEXT, script data or PLAINTEXT.
 */
#include "hv/web/html/tokenizer.hpp"

#include <algorithm>
#include <cstring>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/web/html/entities.hpp"

namespace hv::web::html::tokenizer {

namespace {

using State = TokenizerState;

// U+FFFD is put in place of U+0000 in most states, and of numeric references that name no valid
// character.
constexpr char32_t replacement = 0xFFFD;

// These tests take the wide result of `consume`, so the end of input can be passed and matches
// none of them. Carriage return is not in the set, because the standard normalizes newlines before
// tokenizing.
constexpr bool is_ws(std::int32_t c) { return c == '\t' || c == '\n' || c == '\f' || c == ' '; }
constexpr bool is_upper(std::int32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_alpha(std::int32_t c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }
constexpr bool is_digit(std::int32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_alnum(std::int32_t c) { return is_alpha(c) || is_digit(c); }
constexpr bool is_hex(std::int32_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Folds ASCII letters only; any other code point comes back unchanged, as the standard asks for
// tag, attribute and DOCTYPE names.
constexpr std::int32_t lower(std::int32_t c) { return is_upper(c) ? c + 0x20 : c; }

// `c` has to be a code point. The end of input must be ruled out first, since it would be written
// as if it were a character.
void append(std::string& out, std::int32_t c)
{
    if (c < 0x80)
        out.push_back(static_cast<char>(c));
    else
        append_utf8(out, static_cast<char32_t>(c));
}

// Bytes that never end a tag or attribute name run.
constexpr bool name_byte(unsigned char b)
{
    // Controls, space and non-ASCII bytes are left out as well, so the states read those one
    // decoded character at a time.
    return b >= 0x21 && b < 0x80 && b != '/' && b != '>' && b != '=';
}

} // namespace

// `text` starts just after the "&". For "notit;" the whole run with ";" is no name, then "notit"
// and "noti" fail and "not" matches with length 3, leaving "it;" as plain text.
std::optional<NamedMatch> longest_named_reference(std::string_view text)
{
    // 1. A name starts with an ASCII alphanumeric.
    if (text.empty() || !is_alnum(static_cast<unsigned char>(text[0])))
        return std::nullopt;

    // 2. The alphanumeric run, within the first 32 bytes.
    std::size_t n = 0;
    // The longest name in the standard, "CounterClockwiseContourIntegral;", has 31 alphanumerics,
    // so the limit loses no name and keeps the prefix search to at most 32 lookups.
    while (n < text.size() && n < 32 && is_alnum(static_cast<unsigned char>(text[n])))
        ++n;

    // 3. The run with its ";".
    if (n < text.size() && text[n] == ';') {
        // Comes before the prefixes because a name with its ";" is longer than any of them, and
        // the ";" must be counted in the length so that the caller skips it.
        if (auto hit = entities::lookup(text.substr(0, n + 1)))
            return NamedMatch { n + 1, *hit };
    }

    // 4. The prefixes, longest first (legacy names without ";").
    for (std::size_t length = n; length > 0; --length) {
        if (auto hit = entities::lookup(text.substr(0, length)))
            return NamedMatch { length, *hit };
    }

    // 5. No match.
    return std::nullopt;
}

// Expects the code as capped by the digit loop, so a number too large for Unicode arrives as
// 0x110000 and gives U+FFFD.
char32_t numeric_reference_char(std::uint32_t code)
{
    static constexpr char32_t c1[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Zero, values above the Unicode range and surrogates are no characters; a surrogate could not
    // be written as valid UTF-8 either.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return replacement;
    // The standard remaps this range through a table: code 0x80 reads c1[0] and gives 0x20AC, code
    // 0x9F reads c1[31]. Entries such as 0x81 map to themselves.
    if (code >= 0x80 && code <= 0x9F)
        return c1[code - 0x80];
    return static_cast<char32_t>(code);
}

Tokenizer::Tokenizer(std::string text)
    : input(std::move(text))
{
}

// Reads one character at `pos`, decoding UTF-8 only when the byte is not ASCII. The end can be
// read again and again, since `pos` then stays where it is.
[[gnu::always_inline]] inline std::int32_t Tokenizer::consume()
{
    if (pos >= input.size()) {
        // `m_last_length` is the width of the last read in bytes. It must be zero here because
        // nothing was taken, so undoing the read must not move `pos`.
        m_last_length = 0;
        return end_of_input;
    }
    auto byte = static_cast<unsigned char>(input[pos]);
    if (byte < 0x80) {
        m_last_length = 1;
        ++pos;
        return byte;
    }
    auto decoded = utf8::decode(input, pos);
    m_last_length = decoded.length;
    pos += decoded.length;
    return static_cast<std::int32_t>(decoded.code_point);
}

// Copies raw bytes up to the nearest stop or the end, leaving `pos` on the stop for the `consume`
// that follows. If U+0000 is among the stops it must be the last byte; a set without it may hold
// one byte only, as just `stops[0]` is searched.
void Tokenizer::take_until(std::string_view stops, std::string& into)
{
    // Stop bytes are ASCII, so a run never ends inside a multi-byte character. A set
    // that holds U+0000 is searched with strcspn, which stops at U+0000 anyway (also
    // at the text's terminating one); a single byte with memchr.
    const std::size_t size = input.size();
    const char* data = input.data();
    std::size_t end;
    if (!stops.empty() && stops.back() == '\0') {
        // The set's own bytes end at its U+0000, so its text is the C string of the rest.
        end = pos + std::strcspn(data + pos, stops.data());
    } else {
        const void* hit = std::memchr(data + pos, stops[0], size - pos);
        // No hit means the rest of the input belongs to the run, and the next `consume` reports
        // the end.
        end = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : size;
    }
    into.append(data + pos, end - pos);
    pos = end;
}

// Looks ahead without moving `pos`; the caller adds the prefix length itself after a match. A
// prefix longer than the rest does not match.
bool Tokenizer::starts_with(std::string_view prefix) const
{
    return std::string_view(input).substr(pos).starts_with(prefix);
}

bool Tokenizer::starts_with_ci(std::string_view prefix) const
{
    return ascii::starts_with_ignoring_case(std::string_view(input).substr(pos), prefix);
}

void Tokenizer::emit_char(std::int32_t c) { append(pending_text, c); }

// Takes nothing when the next byte is not a name byte, so callers always follow it with a
// `consume` that handles whatever stopped the run.
void Tokenizer::append_name_run(std::string& name)
{
    // Printable ASCII other than "/", ">" and "=" goes straight in, upper case folded
    // (in a second pass only when the run has any).
    const std::size_t size = input.size();
    const char* data = input.data();
    std::size_t end = pos;
    bool upper = false;
    while (end < size && name_byte(static_cast<unsigned char>(data[end]))) {
        upper |= data[end] >= 'A' && data[end] <= 'Z';
        ++end;
    }
    // Only the newly added part is folded, because earlier characters of the name went through
    // this method or `lower` already.
    const std::size_t start = name.size();
    name.append(data + pos, end - pos);
    if (upper) {
        for (std::size_t i = start; i < name.size(); ++i) {
            if (name[i] >= 'A' && name[i] <= 'Z')
                name[i] = static_cast<char>(name[i] + 0x20);
        }
    }
    pos = end;
}

// Must run before the first name character is stored. It also throws away what is left of a tag
// that was given up, such as a "</b" in RCDATA that turned out to be text.
void Tokenizer::start_tag(bool end)
{
    tag_name.clear();
    attrs.clear();
    self_closing = false;
    attr_name_set.reset();
    attr_name.clear();
    attr_value.clear();
    is_end_tag = end;
}

void Tokenizer::start_attribute()
{
    attr_name.clear();
    attr_value.clear();
}

// Called once, when the name is complete and before its value is read. The value of a repeated
// attribute is still tokenized as usual, and `finish_attribute` then discards it, so the first one
// on the tag wins.
void Tokenizer::finish_attribute_name()
{
    // A name already on the tag marks the attribute for dropping.
    bool repeated = false;
    // Up to 31 attributes are compared one by one; from 32 on a set is used, so that a tag with
    // very many attributes does not take quadratic time.
    if (attrs.size() < 32) {
        repeated = std::ranges::any_of(attrs, [&](const dom::Attribute& a) { return a.name == attr_name; });
    } else {
        // Built once per tag from the attributes finished so far; `finish_attribute` adds the
        // later ones, and `start_tag` and `emit_tag` drop the set.
        if (!attr_name_set) {
            attr_name_set.emplace();
            for (const auto& a : attrs)
                attr_name_set->insert(a.name);
        }
        repeated = attr_name_set->contains(attr_name);
    }
    // A lone U+0000 byte cannot be a real name, since the attribute name state stores U+FFFD for
    // U+0000, so it can serve as the mark.
    if (repeated)
        attr_name.assign(1, '\0');
}

// Moves the current attribute to the tag. It may be called with no attribute pending: in "<br >"
// the ">" arrives through the after attribute name state with an empty name, and nothing is added.
void Tokenizer::finish_attribute()
{
    if (!attr_name.empty() && !(attr_name.size() == 1 && attr_name[0] == '\0')) {
        // The name has to go into the set before it is moved out below.
        if (attr_name_set)
            attr_name_set->insert(attr_name);
        if (attrs.capacity() == 0)
            attrs.reserve(4);
        attrs.push_back(dom::Attribute { std::move(attr_name), std::move(attr_value) });
    }
    // Clearing also after the move matters, because an empty name is what tells a second call that
    // nothing is pending.
    attr_name.clear();
    attr_value.clear();
}

// Meaningful only while a character reference is read, as `return_state` keeps its old value
// afterwards.
bool Tokenizer::in_attribute() const
{
    return return_state == State::AttributeValueDoubleQuoted || return_state == State::AttributeValueSingleQuoted
        || return_state == State::AttributeValueUnquoted;
}

// Sends `temp_buffer` to wherever the reference stood. It holds either the source text read so
// far, for a reference that failed, or the decoded characters.
void Tokenizer::flush_char_ref()
{
    if (in_attribute())
        attr_value += temp_buffer;
    else
        pending_text += temp_buffer;
    temp_buffer.clear();
}

void Tokenizer::char_ref_char(char32_t c)
{
    append(in_attribute() ? attr_value : pending_text, static_cast<std::int32_t>(c));
}

// Returns the token for the caller to fill, either inside `out` or inside `queued`, so the caller
// must fill it before giving `out` away. `queued` has to be empty at this point, since `emplace`
// would overwrite it; `next` makes sure of that by draining it before any transition.
Token& Tokenizer::produce(std::optional<Token>& out, TokenKind kind)
{
    // Character data gathered so far goes first; the new token waits in `queued`. The
    // token is built in place, where it will be read.
    out.emplace();
    Token* token = &*out;
    if (!pending_text.empty()) {
        out->kind = TokenKind::Characters;
        out->text = std::move(pending_text);
        // A moved-from string has no specified content, so it is emptied explicitly before new
        // text is added.
        pending_text.clear();
        token = &queued.emplace();
    }
    token->kind = kind;
    return *token;
}

// Attributes must be finished before this call, because the list is moved into the token here.
std::optional<Token> Tokenizer::emit_tag()
{
    std::optional<Token> out;
    Token& token = produce(out, is_end_tag ? TokenKind::EndTag : TokenKind::StartTag);
    // In RCDATA, RAWTEXT and script data the standard accepts only an end tag that matches the
    // last start tag, so the name is copied here, before the move below empties it.
    if (!is_end_tag)
        last_start_tag = tag_name;
    token.tag.name = std::move(tag_name);
    token.tag.attrs = std::move(attrs);
    token.tag.self_closing = self_closing;
    tag_name.clear();
    attrs.clear();
    self_closing = false;
    attr_name_set.reset();
    return out;
}

std::optional<Token> Tokenizer::emit_comment()
{
    std::optional<Token> out;
    Token& token = produce(out, TokenKind::Comment);
    token.text = std::move(comment);
    comment.clear();
    return out;
}

std::optional<Token> Tokenizer::emit_doctype()
{
    std::optional<Token> out;
    Token& token = produce(out, TokenKind::Doctype);
    token.doctype = std::make_unique<Doctype>(std::move(doctype));
    // A fresh value keeps identifiers and the quirks flag of this DOCTYPE from reaching a later
    // one.
    doctype = Doctype {};
    return out;
}

// With text pending, that text is returned now and the Eof token follows from `queued` on the next
// call of `next`.
std::optional<Token> Tokenizer::emit_eof()
{
    eof_emitted = true;
    std::optional<Token> out;
    produce(out, TokenKind::Eof);
    return out;
}

// The construct ends with ">": it comes out and the data state follows.
std::optional<Token> Tokenizer::doctype_done()
{
    state = State::Data;
    return emit_doctype();
}

std::optional<Token> Tokenizer::comment_done()
{
    state = State::Data;
    return emit_comment();
}

// The input ends inside a DOCTYPE that the standard marks for quirks mode.
std::optional<Token> Tokenizer::doctype_cut_off()
{
    doctype.force_quirks = true;
    return doctype_eof();
}

// The construct being built comes out, then the end of input from the data state.
std::optional<Token> Tokenizer::comment_eof()
{
    state = State::Data;
    return emit_comment();
}

// Leaves `force_quirks` as it stands. The bogus DOCTYPE state comes here directly, because the
// state that led to it has already decided on the flag.
std::optional<Token> Tokenizer::doctype_eof()
{
    state = State::Data;
    return emit_doctype();
}

// Needs `start_tag(true)` and an empty `temp_buffer` beforehand. `tag_name` gets the folded
// letters for comparison and `temp_buffer` the original ones. With "</B>" inside a textarea, "b"
// is no appropriate end tag, so "</B" goes out as text and ">" is read again in `fallback`.
std::optional<Token> Tokenizer::end_tag_name(State fallback)
{
    // The RCDATA, RAWTEXT, script data and script data escaped end tag name states.
    std::int32_t c = consume();
    if (is_ws(c) && appropriate_end_tag()) {
        state = State::BeforeAttributeName;
        return std::nullopt;
    }
    if (c == '/' && appropriate_end_tag()) {
        state = State::SelfClosingStartTag;
        return std::nullopt;
    }
    if (c == '>' && appropriate_end_tag()) {
        state = State::Data;
        return emit_tag();
    }
    if (is_alpha(c)) {
        tag_name.push_back(static_cast<char>(lower(c)));
        temp_buffer.push_back(static_cast<char>(c));
        return std::nullopt;
    }
    // Reached also by a space, "/" or ">" after a name that does not match, and by the end of
    // input, which `fallback` then sees again.
    emit_str("</");
    emit_str(temp_buffer);
    reconsume();
    state = fallback;
    return std::nullopt;
}

// Runs one step of a character reference. `return_state` must be set before the first step.
// `temp_buffer` keeps the source text, so that a failed reference such as "&#;" comes out
// unchanged.
std::optional<Token> Tokenizer::character_reference_step()
{
    switch (state) {
    case State::CharacterReference: {
        temp_buffer.assign(1, '&');
        std::int32_t c = consume();
        if (is_alnum(c)) {
            reconsume();
            state = State::NamedCharacterReference;
        } else if (c == '#') {
            temp_buffer.push_back('#');
            state = State::NumericCharacterReference;
        } else {
            // An "&" before anything else, as in "a & b", is plain text, and the character after
            // it is read again by the state that met the "&".
            flush_char_ref();
            reconsume();
            state = return_state;
        }
        return std::nullopt;
    }
    // The whole name is matched by lookahead from `pos`, so nothing has to be put back when it
    // fails.
    case State::NamedCharacterReference: {
        std::string_view rest = std::string_view(input).substr(pos);
        auto match = longest_named_reference(rest);
        if (!match) {
            // Only the "&" is written here; the letters after it are still unread and are copied
            // by the ambiguous ampersand state.
            flush_char_ref();
            state = State::AmbiguousAmpersand;
            return std::nullopt;
        }
        std::size_t length = match->length;
        bool semicolon = rest[length - 1] == ';';
        bool literal = false;
        if (!semicolon && in_attribute() && length < rest.size()) {
            auto next = static_cast<unsigned char>(rest[length]);
            literal = next == '=' || is_alnum(next);
        }
        if (literal)
            temp_buffer.append(rest.substr(0, length));
        else
            temp_buffer.assign(match->text);
        // Skips only the matched part, so for "&notit;" reading goes on at "it;".
        pos += length;
        flush_char_ref();
        state = return_state;
        return std::nullopt;
    }
    // Copies the letters and digits of an unknown name one at a time. For "&foo;" the "&" is
    // already out, "foo" is added here, and ";" goes back to `return_state` as an ordinary
    // character.
    case State::AmbiguousAmpersand: {
        std::int32_t c = consume();
        if (is_alnum(c)) {
            char_ref_char(static_cast<char32_t>(c));
            return std::nullopt;
        }
        reconsume();
        state = return_state;
        return std::nullopt;
    }
    case State::NumericCharacterReference: {
        // Reset for each reference, since the digit loop adds to the value it finds.
        char_ref_code = 0;
        std::int32_t c = consume();
        if (c == 'x' || c == 'X') {
            // Kept in its original case so that "&#X" without digits comes out as written.
            temp_buffer.push_back(static_cast<char>(c));
            state = State::HexadecimalCharacterReferenceStart;
        } else if (is_digit(c)) {
            reconsume();
            state = State::DecimalCharacterReference;
        } else {
            flush_char_ref();
            reconsume();
            state = return_state;
        }
        return std::nullopt;
    }
    // Only checks that a digit follows, then puts it back for the digit loop. Without one, "&#x"
    // is flushed as text.
    case State::HexadecimalCharacterReferenceStart: {
        std::int32_t c = consume();
        reconsume();
        if (is_hex(c)) {
            state = State::HexadecimalCharacterReference;
        } else {
            flush_char_ref();
            state = return_state;
        }
        return std::nullopt;
    }
    case State::HexadecimalCharacterReference:
    case State::DecimalCharacterReference: {
        const bool hex = state == State::HexadecimalCharacterReference;
        for (;;) {
            std::int32_t c = consume();
            if (hex ? is_hex(c) : is_digit(c)) {
                std::uint32_t digit = static_cast<std::uint32_t>(ascii::hex_value(static_cast<char>(c)));
                // The cap is one above the last code point and sticks: further digits are reduced
                // to it again. It also prevents wrapping, since 0x110000 * 16 + 15 still fits in
                // 32 bits. For "&#65;" the value goes 6, then 6 * 10 + 5 = 65.
                char_ref_code = std::min<std::uint32_t>(char_ref_code * (hex ? 16 : 10) + digit, 0x110000);
                continue;
            }
            // A closing ";" is swallowed; any other character ends the number too but belongs to
            // what follows.
            if (c != ';')
                reconsume();
            state = State::NumericCharacterReferenceEnd;
            return std::nullopt;
        }
    }
    case State::NumericCharacterReferenceEnd: {
        // Drops the source text "&#..." first, so that only the resulting character is flushed.
        temp_buffer.clear();
        append(temp_buffer, static_cast<std::int32_t>(numeric_reference_char(char_ref_code)));
        flush_char_ref();
        state = return_state;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// One transition; inlined into both `step` and the loop of `next`, so the loop runs
// transitions without a call and a returned empty token each.
[[gnu::always_inline]] inline std::optional<Token> Tokenizer::transition()
{
    switch (state) {
    // After the run, `consume` can only meet a stop or the end, so the last branch sees just
    // U+0000. It is passed on unchanged here, unlike in the other text states, and is left to the
    // consumer of the tokens, as in the standard.
    case State::Data: {
        take_until(std::string_view("&<\0", 3), pending_text);
        std::int32_t c = consume();
        if (c == '&') {
            return_state = State::Data;
            state = State::CharacterReference;
        } else if (c == '<') {
            state = State::TagOpen;
        } else if (c == end_of_input) {
            return emit_eof();
        } else {
            emit_char(c);
        }
        return std::nullopt;
    }
    // References are decoded here, but "<" can start only an end tag, so other markup stays text.
    case State::Rcdata: {
        take_until(std::string_view("&<\0", 3), pending_text);
        std::int32_t c = consume();
        if (c == '&') {
            return_state = State::Rcdata;
            state = State::CharacterReference;
        } else if (c == '<') {
            state = State::RcdataLessThanSign;
        } else if (c == 0) {
            emit_char(replacement);
        } else if (c == end_of_input) {
            return emit_eof();
        } else {
            emit_char(c);
        }
        return std::nullopt;
    }
    // "&" is not among the stops, so character references remain as written.
    case State::Rawtext:
    case State::ScriptData: {
        take_until(std::string_view("<\0", 2), pending_text);
        std::int32_t c = consume();
        if (c == '<')
            state = state == State::Rawtext ? State::RawtextLessThanSign : State::ScriptDataLessThanSign;
        else if (c == 0)
            emit_char(replacement);
        else if (c == end_of_input)
            return emit_eof();
        else
            emit_char(c);
        return std::nullopt;
    }
    // Nothing but the end of input leaves this state, so tags and references after it are text.
    case State::Plaintext: {
        take_until(std::string_view("\0", 1), pending_text);
        std::int32_t c = consume();
        if (c == 0)
            emit_char(replacement);
        else if (c == end_of_input)
            return emit_eof();
        else
            emit_char(c);
        return std::nullopt;
    }
    case State::TagOpen: {
        std::int32_t c = consume();
        if (c == '!') {
            state = State::MarkupDeclarationOpen;
        } else if (c == '/') {
            state = State::EndTagOpen;
        } else if (is_alpha(c)) {
            // Clears the old tag before the first letter is put back for the tag name state.
            start_tag(false);
            reconsume();
            state = State::TagName;
        } else if (c == '?') {
            comment.clear();
            // The "?" is read again so that it becomes part of the comment: "<?xml?>" gives a
            // comment with the text "?xml?".
            reconsume();
            state = State::BogusComment;
        } else if (c == end_of_input) {
            emit_char('<');
            return emit_eof();
        } else {
            // A "<" that starts no markup, as in "a < b", is text. The next character is read
            // again because it may itself be "<" or "&".
            emit_char('<');
            reconsume();
            state = State::Data;
        }
        return std::nullopt;
    }
    case State::EndTagOpen: {
        std::int32_t c = consume();
        if (is_alpha(c)) {
            start_tag(true);
            reconsume();
            state = State::TagName;
        } else if (c == '>') {
            // "</>" produces no token and no text.
            state = State::Data;
        } else if (c == end_of_input) {
            emit_str("</");
            return emit_eof();
        } else {
            // An end tag must start with a letter, so "</3>" becomes a comment with the text "3".
            comment.clear();
            reconsume();
            state = State::BogusComment;
        }
        return std::nullopt;
    }
    case State::TagName: {
        // The plain part of the name in one run.
        append_name_run(tag_name);
        std::int32_t c = consume();
        if (is_ws(c)) {
            state = State::BeforeAttributeName;
        } else if (c == '/') {
            state = State::SelfClosingStartTag;
        } else if (c == '>') {
            state = State::Data;
            return emit_tag();
        } else if (c == 0) {
            // Still part of the name. The state stays the same, so the next transition takes up
            // the run after this character.
            append(tag_name, replacement);
        } else if (c == end_of_input) {
            // A tag cut off by the end of input is dropped: "<di" at the end gives no tag token
            // and no text for it.
            return emit_eof();
        } else {
            append(tag_name, lower(c));
        }
        return std::nullopt;
    }
    case State::RcdataLessThanSign:
    case State::RawtextLessThanSign: {
        const bool rcdata = state == State::RcdataLessThanSign;
        std::int32_t c = consume();
        if (c == '/') {
            // Emptied here because the end tag name states collect the letters in it and write it
            // out if the tag does not match.
            temp_buffer.clear();
            state = rcdata ? State::RcdataEndTagOpen : State::RawtextEndTagOpen;
        } else {
            emit_char('<');
            reconsume();
            state = rcdata ? State::Rcdata : State::Rawtext;
        }
        return std::nullopt;
    }
    // These four states differ only in the name state they lead to and the text state they fall
    // back to. The first letter is put back for the name state, so it lands in both `tag_name` and
    // `temp_buffer`.
    case State::RcdataEndTagOpen:
    case State::RawtextEndTagOpen:
    case State::ScriptDataEndTagOpen:
    case State::ScriptDataEscapedEndTagOpen: {
        State name_state = state == State::RcdataEndTagOpen ? State::RcdataEndTagName
            : state == State::RawtextEndTagOpen             ? State::RawtextEndTagName
            : state == State::ScriptDataEndTagOpen          ? State::ScriptDataEndTagName
                                                            : State::ScriptDataEscapedEndTagName;
        State fallback = state == State::RcdataEndTagOpen ? State::Rcdata
            : state == State::RawtextEndTagOpen           ? State::Rawtext
            : state == State::ScriptDataEndTagOpen        ? State::ScriptData
                                                          : State::ScriptDataEscaped;
        std::int32_t c = consume();
        reconsume();
        if (is_alpha(c)) {
            start_tag(true);
            state = name_state;
        } else {
            emit_str("</");
            state = fallback;
        }
        return std::nullopt;
    }
    case State::RcdataEndTagName:
        return end_tag_name(State::Rcdata);
    case State::RawtextEndTagName:
        return end_tag_name(State::Rawtext);
    case State::ScriptDataEndTagName:
        return end_tag_name(State::ScriptData);
    case State::ScriptDataEscapedEndTagName:
        return end_tag_name(State::ScriptDataEscaped);
    case State::ScriptDataLessThanSign: {
        std::int32_t c = consume();
        if (c == '/') {
            temp_buffer.clear();
            state = State::ScriptDataEndTagOpen;
        } else if (c == '!') {
            // "<!" is written out at once, since whatever follows it is still script text; only
            // the state remembers that an escape may begin.
            state = State::ScriptDataEscapeStart;
            emit_str("<!");
        } else {
            emit_char('<');
            reconsume();
            state = State::ScriptData;
        }
        return std::nullopt;
    }
    // Both dashes must directly follow "<!". Success leads to the dash-dash state and not to the
    // plain escaped one, so in "<!-->" the ">" already ends the escape.
    case State::ScriptDataEscapeStart:
    case State::ScriptDataEscapeStartDash: {
        std::int32_t c = consume();
        if (c == '-') {
            state = state == State::ScriptDataEscapeStart ? State::ScriptDataEscapeStartDash
                                                          : State::ScriptDataEscapedDashDash;
            emit_char('-');
        } else {
            reconsume();
            state = State::ScriptData;
        }
        return std::nullopt;
    }
    // In the escaped state "</script>" still ends the script, while in the double escaped state,
    // entered by a "<script" inside "<!--", it only leads back to the escaped state.
    case State::ScriptDataEscaped:
    case State::ScriptDataDoubleEscaped: {
        const bool twice = state == State::ScriptDataDoubleEscaped;
        take_until(std::string_view("-<\0", 3), pending_text);
        std::int32_t c = consume();
        if (c == '-') {
            state = twice ? State::ScriptDataDoubleEscapedDash : State::ScriptDataEscapedDash;
            emit_char('-');
        } else if (c == '<') {
            // In the double escaped state "<" can never begin a tag, so it is text right away. In
            // the escaped state it is held back until the next character shows whether an end tag
            // follows.
            if (twice) {
                state = State::ScriptDataDoubleEscapedLessThanSign;
                emit_char('<');
            } else {
                state = State::ScriptDataEscapedLessThanSign;
            }
        } else if (c == 0) {
            emit_char(replacement);
        } else if (c == end_of_input) {
            return emit_eof();
        } else {
            emit_char(c);
        }
        return std::nullopt;
    }
    // Counts the dashes just seen, to find "-->". Further dashes stay in the dash-dash state, so
    // "--->" closes as well, and it closes single and double escapes alike.
    case State::ScriptDataEscapedDash:
    case State::ScriptDataEscapedDashDash:
    case State::ScriptDataDoubleEscapedDash:
    case State::ScriptDataDoubleEscapedDashDash: {
        const bool twice = state == State::ScriptDataDoubleEscapedDash || state == State::ScriptDataDoubleEscapedDashDash;
        const bool dashdash = state == State::ScriptDataEscapedDashDash || state == State::ScriptDataDoubleEscapedDashDash;
        const State body = twice ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
        std::int32_t c = consume();
        if (c == '-') {
            state = twice ? State::ScriptDataDoubleEscapedDashDash : State::ScriptDataEscapedDashDash;
            emit_char('-');
        } else if (c == '<') {
            if (twice) {
                state = State::ScriptDataDoubleEscapedLessThanSign;
                emit_char('<');
            } else {
                state = State::ScriptDataEscapedLessThanSign;
            }
        } else if (c == '>' && dashdash) {
            state = State::ScriptData;
            emit_char('>');
        } else if (c == 0) {
            // Any other character breaks the row of dashes, so the count starts again from the
            // body state.
            state = body;
            emit_char(replacement);
        } else if (c == end_of_input) {
            return emit_eof();
        } else {
            state = body;
            emit_char(c);
        }
        return std::nullopt;
    }
    case State::ScriptDataEscapedLessThanSign: {
        std::int32_t c = consume();
        if (c == '/') {
            temp_buffer.clear();
            state = State::ScriptDataEscapedEndTagOpen;
        } else if (is_alpha(c)) {
            // `temp_buffer` will gather the name after "<" to see whether it is "script". The
            // letters also go out as text, so here the buffer is never written out.
            temp_buffer.clear();
            emit_char('<');
            reconsume();
            state = State::ScriptDataDoubleEscapeStart;
        } else {
            emit_char('<');
            reconsume();
            state = State::ScriptDataEscaped;
        }
        return std::nullopt;
    }
    // Handles both directions: "<script" enters the double escape and "</script" leaves it. The
    // name counts only when a space, "/" or ">" follows, so "<scripts>" is compared as "scripts"
    // and changes nothing.
    case State::ScriptDataDoubleEscapeStart:
    case State::ScriptDataDoubleEscapeEnd: {
        const bool start = state == State::ScriptDataDoubleEscapeStart;
        std::int32_t c = consume();
        if (is_ws(c) || c == '/' || c == '>') {
            bool script = temp_buffer == "script";
            if (start)
                state = script ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
            else
                state = script ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped;
            emit_char(c);
        } else if (is_alpha(c)) {
            // Folded for the comparison only, while the text keeps its original case.
            temp_buffer.push_back(static_cast<char>(lower(c)));
            emit_char(c);
        } else {
            reconsume();
            state = start ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped;
        }
        return std::nullopt;
    }
    // The "<" was already written when this state was entered, so only "/" is added here and other
    // characters are simply read again.
    case State::ScriptDataDoubleEscapedLessThanSign: {
        std::int32_t c = consume();
        if (c == '/') {
            temp_buffer.clear();
            state = State::ScriptDataDoubleEscapeEnd;
            emit_char('/');
        } else {
            reconsume();
            state = State::ScriptDataDoubleEscaped;
        }
        return std::nullopt;
    }
    case State::BeforeAttributeName: {
        std::int32_t c = consume();
        if (is_ws(c))
            return std::nullopt;
        // Handed on with no attribute pending, so that "/", ">" and the end are handled in one
        // place; `finish_attribute` adds nothing there.
        if (c == '/' || c == '>' || c == end_of_input) {
            reconsume();
            state = State::AfterAttributeName;
        } else if (c == '=') {
            start_attribute();
            // An "=" before any name is the first character of a name: "<a =b>" gives an attribute
            // called "=b". Put back instead, it would end an empty name.
            attr_name.push_back('=');
            state = State::AttributeName;
        } else {
            start_attribute();
            reconsume();
            state = State::AttributeName;
        }
        return std::nullopt;
    }
    case State::AttributeName: {
        append_name_run(attr_name);
        std::int32_t c = consume();
        if (is_ws(c) || c == '/' || c == '>' || c == end_of_input) {
            // The duplicate check belongs on both exits from the name, this one and the "=" below;
            // the attribute itself is added later, when its value is known.
            finish_attribute_name();
            reconsume();
            state = State::AfterAttributeName;
        } else if (c == '=') {
            finish_attribute_name();
            state = State::BeforeAttributeValue;
        } else if (c == 0) {
            // Besides following the standard, this keeps a real name from looking like the mark
            // for repeated attributes.
            append(attr_name, replacement);
        } else {
            append(attr_name, lower(c));
        }
        return std::nullopt;
    }
    // The attribute is not added yet, because an "=" may still follow after spaces, as in "a = b".
    // Only when something else comes is it finished, with an empty value.
    case State::AfterAttributeName: {
        std::int32_t c = consume();
        if (is_ws(c))
            return std::nullopt;
        if (c == '/') {
            finish_attribute();
            state = State::SelfClosingStartTag;
        } else if (c == '=') {
            state = State::BeforeAttributeValue;
        } else if (c == '>') {
            finish_attribute();
            state = State::Data;
            return emit_tag();
        } else if (c == end_of_input) {
            return emit_eof();
        } else {
            // In "<input disabled checked>" the "c" finishes "disabled" and starts the next name.
            finish_attribute();
            start_attribute();
            reconsume();
            state = State::AttributeName;
        }
        return std::nullopt;
    }
    case State::BeforeAttributeValue: {
        std::int32_t c = consume();
        if (is_ws(c))
            return std::nullopt;
        if (c == '"') {
            state = State::AttributeValueDoubleQuoted;
        } else if (c == '\'') {
            state = State::AttributeValueSingleQuoted;
        } else if (c == '>') {
            // "<a b=>" gives the attribute "b" an empty value. It has to be finished before
            // `emit_tag`, which takes the list.
            finish_attribute();
            state = State::Data;
            return emit_tag();
        } else {
            // The end of input also goes this way and is handled by the unquoted state.
            reconsume();
            state = State::AttributeValueUnquoted;
        }
        return std::nullopt;
    }
    case State::AttributeValueDoubleQuoted:
    case State::AttributeValueSingleQuoted: {
        const char quote = state == State::AttributeValueDoubleQuoted ? '"' : '\'';
        // The final U+0000 makes the set usable as a C string in `take_until`, besides being a
        // stop itself.
        const char stops[3] = { quote, '&', '\0' };
        take_until(std::string_view(stops, 3), attr_value);
        std::int32_t c = consume();
        if (c == quote) {
            finish_attribute();
            state = State::AfterAttributeValueQuoted;
        } else if (c == '&') {
            // Saved before `state` changes. The reference adds to `attr_value`, and the rest of
            // the value is then appended after it.
            return_state = state;
            state = State::CharacterReference;
        } else if (c == 0) {
            append(attr_value, replacement);
        } else if (c == end_of_input) {
            // The unfinished tag is dropped together with its attributes, so a quote that is never
            // closed swallows the rest of the input.
            return emit_eof();
        } else {
            append(attr_value, c);
        }
        return std::nullopt;
    }
    // Quotes, "=", "<" and "/" do not end the value: "<a href=/x/>" gives "/x/" and the tag is not
    // marked as self-closing.
    case State::AttributeValueUnquoted: {
        take_until(std::string_view("\t\n\f &>\0", 7), attr_value);
        std::int32_t c = consume();
        if (is_ws(c)) {
            finish_attribute();
            state = State::BeforeAttributeName;
        } else if (c == '&') {
            return_state = State::AttributeValueUnquoted;
            state = State::CharacterReference;
        } else if (c == '>') {
            finish_attribute();
            state = State::Data;
            return emit_tag();
        } else if (c == 0) {
            append(attr_value, replacement);
        } else if (c == end_of_input) {
            return emit_eof();
        } else {
            append(attr_value, c);
        }
        return std::nullopt;
    }
    // The attribute was finished at the closing quote. A missing space is tolerated: in a="1"b="2"
    // the "b" is read again as the start of a name.
    case State::AfterAttributeValueQuoted: {
        std::int32_t c = consume();
        if (is_ws(c)) {
            state = State::BeforeAttributeName;
        } else if (c == '/') {
            state = State::SelfClosingStartTag;
        } else if (c == '>') {
            state = State::Data;
            return emit_tag();
        } else if (c == end_of_input) {
            return emit_eof();
        } else {
            reconsume();
            state = State::BeforeAttributeName;
        }
        return std::nullopt;
    }
    case State::SelfClosingStartTag: {
        std::int32_t c = consume();
        if (c == '>') {
            // Set for end tags as well as start tags; the flag is carried on the token without any
            // check here.
            self_closing = true;
            state = State::Data;
            return emit_tag();
        }
        if (c == end_of_input)
            return emit_eof();
        // A "/" without ">" right after it acts like a space, so "<br / id=x>" still gets its
        // attribute.
        reconsume();
        state = State::BeforeAttributeName;
        return std::nullopt;
    }
    // The first ">" ends it, whatever stands before. `comment` must be set up by the state that
    // leads here, since "[CDATA[" may already be in it.
    case State::BogusComment: {
        take_until(std::string_view(">\0", 2), comment);
        std::int32_t c = consume();
        if (c == '>') {
            return comment_done();
        }
        if (c == end_of_input)
            return comment_eof();
        if (c == 0)
            append(comment, replacement);
        else
            append(comment, c);
        return std::nullopt;
    }
    // Decides by lookahead just after "<!", with nothing read yet. "doctype" matches in any letter
    // case, "[CDATA[" only as written.
    case State::MarkupDeclarationOpen: {
        if (starts_with("--")) {
            pos += 2;
            comment.clear();
            state = State::CommentStart;
        } else if (starts_with_ci("doctype")) {
            pos += 7;
            state = State::Doctype;
        } else if (starts_with("[CDATA[")) {
            pos += 7;
            if (cdata_allowed) {
                state = State::CdataSection;
            } else {
                // Where CDATA is not allowed the opening is kept as comment text: "<![CDATA[x]]>"
                // gives a comment with the text "[CDATA[x]]".
                comment = "[CDATA[";
                state = State::BogusComment;
            }
        } else {
            // Nothing has been consumed, so "<!foo>" gives the comment "foo".
            comment.clear();
            state = State::BogusComment;
        }
        return std::nullopt;
    }
    case State::CommentStart: {
        std::int32_t c = consume();
        if (c == '-') {
            state = State::CommentStartDash;
        } else if (c == '>') {
            // "<!-->" is a complete, empty comment, and the next state accepts "<!--->" in the
            // same way.
            return comment_done();
        } else {
            reconsume();
            state = State::Comment;
        }
        return std::nullopt;
    }
    case State::CommentStartDash: {
        std::int32_t c = consume();
        if (c == '-') {
            state = State::CommentEnd;
        } else if (c == '>') {
            return comment_done();
        } else if (c == end_of_input) {
            return comment_eof();
        } else {
            // The dash was held back in case it began the end of the comment; now it is known to
            // be text.
            comment.push_back('-');
            reconsume();
            state = State::Comment;
        }
        return std::nullopt;
    }
    // A "-" is not stored when read: the state records how many dashes are held, and they are
    // added only if the comment goes on. A "<" is stored at once.
    case State::Comment: {
        take_until(std::string_view("<-\0", 3), comment);
        std::int32_t c = consume();
        if (c == '<') {
            comment.push_back('<');
            state = State::CommentLessThanSign;
        } else if (c == '-') {
            state = State::CommentEndDash;
        } else if (c == 0) {
            append(comment, replacement);
        } else if (c == end_of_input) {
            return comment_eof();
        } else {
            append(comment, c);
        }
        return std::nullopt;
    }
    case State::CommentLessThanSign: {
        std::int32_t c = consume();
        if (c == '!') {
            comment.push_back('!');
            state = State::CommentLessThanSignBang;
        } else if (c == '<') {
            // The state stays the same, so in "<<!" the second "<" can still lead to the "!".
            comment.push_back('<');
        } else {
            reconsume();
            state = State::Comment;
        }
        return std::nullopt;
    }
    case State::CommentLessThanSignBang: {
        std::int32_t c = consume();
        reconsume();
        if (c == '-') {
            // Steps over the dash without storing it. It is held from here on, and the comment end
            // dash state adds it if no second dash follows.
            pos += 1;
            state = State::CommentLessThanSignBangDash;
        } else {
            state = State::Comment;
        }
        return std::nullopt;
    }
    case State::CommentLessThanSignBangDash: {
        std::int32_t c = consume();
        if (c == '-') {
            state = State::CommentLessThanSignBangDashDash;
        } else {
            reconsume();
            state = State::CommentEndDash;
        }
        return std::nullopt;
    }
    // The read is undone, so `pos` does not change and the comment end state decides with two
    // dashes held. Thus "<!--<!-->" ends at its ">" with the text "<!", and comments do not nest.
    case State::CommentLessThanSignBangDashDash: {
        consume();
        reconsume();
        state = State::CommentEnd;
        return std::nullopt;
    }
    case State::CommentEndDash: {
        std::int32_t c = consume();
        if (c == '-') {
            state = State::CommentEnd;
        } else if (c == end_of_input) {
            // Held dashes are dropped at the end of input: "<!--a-" and "<!--a--" both give "a".
            return comment_eof();
        } else {
            comment.push_back('-');
            reconsume();
            state = State::Comment;
        }
        return std::nullopt;
    }
    case State::CommentEnd: {
        std::int32_t c = consume();
        if (c == '>') {
            return comment_done();
        }
        if (c == '!') {
            state = State::CommentEndBang;
        } else if (c == '-') {
            // Of three dashes the first is text and two are still held, so "<!--a--->" gives "a-".
            comment.push_back('-');
        } else if (c == end_of_input) {
            return comment_eof();
        } else {
            comment += "--";
            reconsume();
            state = State::Comment;
        }
        return std::nullopt;
    }
    // "--!>" closes a comment like "-->". Otherwise the three held characters are text and have to
    // be added before reading goes on.
    case State::CommentEndBang: {
        std::int32_t c = consume();
        if (c == '-') {
            comment += "--!";
            // The dash just read is held as a possible first dash of a new ending.
            state = State::CommentEndDash;
        } else if (c == '>') {
            return comment_done();
        } else if (c == end_of_input) {
            return comment_eof();
        } else {
            comment += "--!";
            reconsume();
            state = State::Comment;
        }
        return std::nullopt;
    }
    case State::Doctype: {
        std::int32_t c = consume();
        if (c == end_of_input) {
            // No name state has run yet, so the value is reset here before the quirks flag is set
            // on it.
            doctype = Doctype {};
            return doctype_cut_off();
        }
        // Only a space is used up, so "<!doctypehtml>" works too and gets the name "html".
        if (!is_ws(c))
            reconsume();
        state = State::BeforeDoctypeName;
        return std::nullopt;
    }
    case State::BeforeDoctypeName: {
        std::int32_t c = consume();
        if (is_ws(c))
            return std::nullopt;
        doctype = Doctype {};
        if (c == '>') {
            doctype.force_quirks = true;
            return doctype_done();
        }
        if (c == end_of_input) {
            return doctype_cut_off();
        }
        // The name comes into being only with its first character, so "<!DOCTYPE>" has no name
        // rather than an empty one. The next state dereferences it and relies on this.
        doctype.name.emplace();
        append(*doctype.name, c == 0 ? static_cast<std::int32_t>(replacement) : lower(c));
        state = State::DoctypeName;
        return std::nullopt;
    }
    case State::DoctypeName: {
        std::int32_t c = consume();
        if (is_ws(c)) {
            state = State::AfterDoctypeName;
        } else if (c == '>') {
            return doctype_done();
        } else if (c == end_of_input) {
            return doctype_cut_off();
        } else {
            append(*doctype.name, c == 0 ? static_cast<std::int32_t>(replacement) : lower(c));
        }
        return std::nullopt;
    }
    case State::AfterDoctypeName: {
        std::int32_t c = consume();
        if (is_ws(c))
            return std::nullopt;
        if (c == '>') {
            return doctype_done();
        }
        if (c == end_of_input) {
            return doctype_cut_off();
        }
        // `starts_with_ci` looks from `pos`, so the first letter of the keyword has to be put back
        // before the test.
        reconsume();
        if (starts_with_ci("public")) {
            pos += 6;
            state = State::AfterDoctypePublicKeyword;
        } else if (starts_with_ci("system")) {
            pos += 6;
            state = State::AfterDoctypeSystemKeyword;
        } else {
            doctype.force_quirks = true;
            state = State::BogusDoctype;
        }
        return std::nullopt;
    }
    // Four states in one: they differ in the identifier they fill and in whether the keyword was
    // just read. A quote directly after the keyword is accepted, while a missing identifier sets
    // the quirks flag.
    case State::AfterDoctypePublicKeyword:
    case State::BeforeDoctypePublicIdentifier:
    case State::AfterDoctypeSystemKeyword:
    case State::BeforeDoctypeSystemIdentifier: {
        const bool is_public = state == State::AfterDoctypePublicKeyword || state == State::BeforeDoctypePublicIdentifier;
        const bool keyword = state == State::AfterDoctypePublicKeyword || state == State::AfterDoctypeSystemKeyword;
        std::int32_t c = consume();
        if (is_ws(c)) {
            if (keyword)
                state = is_public ? State::BeforeDoctypePublicIdentifier : State::BeforeDoctypeSystemIdentifier;
        } else if (c == '"' || c == '\'') {
            (is_public ? doctype.public_id : doctype.system_id).emplace();
            if (is_public)
                state = c == '"' ? State::DoctypePublicIdentifierDoubleQuoted : State::DoctypePublicIdentifierSingleQuoted;
            else
                state = c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted : State::DoctypeSystemIdentifierSingleQuoted;
        } else if (c == '>') {
            doctype.force_quirks = true;
            return doctype_done();
        } else if (c == end_of_input) {
            return doctype_cut_off();
        } else {
            // The offending character is dropped, and so is the rest up to ">".
            doctype.force_quirks = true;
            state = State::BogusDoctype;
        }
        return std::nullopt;
    }
    case State::DoctypePublicIdentifierDoubleQuoted:
    case State::DoctypePublicIdentifierSingleQuoted:
    case State::DoctypeSystemIdentifierDoubleQuoted:
    case State::DoctypeSystemIdentifierSingleQuoted: {
        const bool is_public = state == State::DoctypePublicIdentifierDoubleQuoted || state == State::DoctypePublicIdentifierSingleQuoted;
        const char quote = state == State::DoctypePublicIdentifierDoubleQuoted || state == State::DoctypeSystemIdentifierDoubleQuoted ? '"' : '\'';
        // Engaged by every state that leads here, so the dereference holds. An identifier may be
        // present and empty, which differs from a missing one.
        std::string& id = is_public ? *doctype.public_id : *doctype.system_id;
        std::int32_t c = consume();
        if (c == quote) {
            state = is_public ? State::AfterDoctypePublicIdentifier : State::AfterDoctypeSystemIdentifier;
        } else if (c == 0) {
            append(id, replacement);
        } else if (c == '>') {
            // ">" ends the DOCTYPE even inside the quotes, and the identifier keeps what was read
            // so far.
            doctype.force_quirks = true;
            return doctype_done();
        } else if (c == end_of_input) {
            return doctype_cut_off();
        } else {
            append(id, c);
        }
        return std::nullopt;
    }
    // The system identifier is optional after a public one, so ">" here does not set the quirks
    // flag. A quote may follow the public identifier without a space.
    case State::AfterDoctypePublicIdentifier:
    case State::BetweenDoctypePublicAndSystemIdentifiers: {
        std::int32_t c = consume();
        if (is_ws(c)) {
            state = State::BetweenDoctypePublicAndSystemIdentifiers;
        } else if (c == '>') {
            return doctype_done();
        } else if (c == '"' || c == '\'') {
            doctype.system_id.emplace();
            state = c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted : State::DoctypeSystemIdentifierSingleQuoted;
        } else if (c == end_of_input) {
            return doctype_cut_off();
        } else {
            doctype.force_quirks = true;
            state = State::BogusDoctype;
        }
        return std::nullopt;
    }
    case State::AfterDoctypeSystemIdentifier: {
        std::int32_t c = consume();
        if (is_ws(c))
            return std::nullopt;
        if (c == '>') {
            return doctype_done();
        }
        if (c == end_of_input) {
            return doctype_cut_off();
        }
        // Trailing characters after a complete system identifier are ignored without setting the
        // quirks flag, unlike on the other ways into the bogus state.
        state = State::BogusDoctype;
        return std::nullopt;
    }
    case State::BogusDoctype: {
        std::int32_t c = consume();
        if (c == '>') {
            return doctype_done();
        }
        if (c == end_of_input)
            return doctype_eof();
        return std::nullopt;
    }
    // Only "]" is special, so tags, references and U+0000 pass through as text. The section makes
    // no token of its own, and its text joins whatever text stands around it.
    case State::CdataSection: {
        take_until("]", pending_text);
        std::int32_t c = consume();
        if (c == ']')
            state = State::CdataSectionBracket;
        else if (c == end_of_input)
            return emit_eof();
        else
            emit_char(c);
        return std::nullopt;
    }
    case State::CdataSectionBracket: {
        std::int32_t c = consume();
        if (c == ']') {
            state = State::CdataSectionEnd;
        } else {
            // The held "]" turned out to be text, and the character after it is read again since
            // it may be the end of input.
            emit_char(']');
            reconsume();
            state = State::CdataSection;
        }
        return std::nullopt;
    }
    case State::CdataSectionEnd: {
        std::int32_t c = consume();
        if (c == ']') {
            // One "]" goes out and two stay held, so "]]]>" ends the section with "]" as its last
            // character.
            emit_char(']');
        } else if (c == '>') {
            state = State::Data;
        } else {
            emit_str("]]");
            reconsume();
            state = State::CdataSection;
        }
        return std::nullopt;
    }
    // The character reference states all land here. They lie outside this function, which keeps
    // the inlined part smaller.
    default:
        return character_reference_step();
    }
}

// An empty result means that the transition completed no token, not that the input has ended. A
// token placed in `queued` is not returned here but by `next`.
std::optional<Token> Tokenizer::step() { return transition(); }

// Gives exactly one token per call and overwrites `out`. The queued token must go first, both to
// keep the source order and because the next transition may need the place.
void Tokenizer::next(Token& out)
{
    if (queued) {
        out = std::move(*queued);
        queued.reset();
        return;
    }
    for (;;) {
        if (auto token = transition()) {
            out = std::move(*token);
            return;
        }
    }
}

} // namespace hv::web::html::tokenizer
