#include "hv/jsvm/lexer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/unicode/unicode.hpp"

namespace hv::jsvm {

namespace {

constexpr std::string_view punct_texts[] = {
#define HV_JS_PUNCT(name, text) text,
#include "hv/jsvm/punct.def"
#undef HV_JS_PUNCT
};

} // namespace

std::string_view punct_text(Punct punct) { return punct_texts[static_cast<std::size_t>(punct)]; }

namespace lexer {
namespace {

// The length of each punctuator's text.
constexpr std::uint8_t punct_lengths[] = {
#define HV_JS_PUNCT(name, text) static_cast<std::uint8_t>(sizeof(text) - 1),
#include "hv/jsvm/punct.def"
#undef HV_JS_PUNCT
};

} // namespace
} // namespace lexer

Tok::Tok(const Tok& other) : m_kind(other.m_kind)
{
    switch (m_kind) {
    case TokKind::Ident: new (&m_ident) Ident(other.m_ident); break;
    case TokKind::EscapedIdent: new (&m_escaped) EscapedIdent(other.m_escaped); break;
    case TokKind::PrivateName: new (&m_private) PrivateName(other.m_private); break;
    case TokKind::Num: new (&m_num) Num(other.m_num); break;
    case TokKind::BigNum: new (&m_big) BigNum(other.m_big); break;
    case TokKind::Str: new (&m_str) Str(other.m_str); break;
    case TokKind::Template: m_text = new Template(*other.as<Template>()); break;
    case TokKind::TemplateHead: m_text = new TemplateHead(*other.as<TemplateHead>()); break;
    case TokKind::TemplateMiddle: m_text = new TemplateMiddle(*other.as<TemplateMiddle>()); break;
    case TokKind::TemplateTail: m_text = new TemplateTail(*other.as<TemplateTail>()); break;
    case TokKind::Regex: new (&m_regex) Regex(other.m_regex); break;
    case TokKind::Punct: new (&m_punct) Punct(other.m_punct); break;
    case TokKind::Eof: break;
    }
}

void Tok::free_payload() noexcept
{
    switch (m_kind) {
    case TokKind::Ident: m_ident.~Ident(); break;
    case TokKind::EscapedIdent: m_escaped.~EscapedIdent(); break;
    case TokKind::PrivateName: m_private.~PrivateName(); break;
    case TokKind::BigNum: m_big.~BigNum(); break;
    case TokKind::Str: m_str.~Str(); break;
    case TokKind::Template: delete static_cast<Template*>(m_text); break;
    case TokKind::TemplateHead: delete static_cast<TemplateHead*>(m_text); break;
    case TokKind::TemplateMiddle: delete static_cast<TemplateMiddle*>(m_text); break;
    case TokKind::TemplateTail: delete static_cast<TemplateTail*>(m_text); break;
    case TokKind::Regex: m_regex.~Regex(); break;
    case TokKind::Num:
    case TokKind::Punct:
    case TokKind::Eof: break;
    }
}

} // namespace hv::jsvm

namespace hv::jsvm::lexer {

namespace {

constexpr std::string_view reserved_words[] = {
    "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
    "do", "else", "export", "extends", "false", "finally", "for", "function", "if",
    "import", "in", "instanceof", "new", "null", "return", "super", "switch", "this",
    "throw", "true", "try", "typeof", "var", "void", "while", "with", "enum",
};

constexpr const char* invalid_token = "Invalid or unexpected token";

bool is_line_terminator(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; }

bool is_whitespace(char32_t c)
{
    return c == U'\t' || c == 0x0B || c == 0x0C || c == U' ' || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_decimal_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

int hex_value(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a' + 10);
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A' + 10);
    return -1;
}

// "$", "_", an ASCII letter or an Alphabetic code point from U+00AA: what may follow a
// number, or begin a private name.
bool is_name_letter(char32_t c)
{
    return c == U'$' || c == U'_' || is_ascii_letter(c) || (c >= 0xAA && unicode::is_alphabetic(c));
}

// Whether each ASCII character may continue an identifier.
constexpr std::array<bool, 128> ascii_name_char = [] {
    std::array<bool, 128> table {};
    for (char32_t c = 0; c < 128; ++c)
        table[c] = c == U'$' || c == U'_' || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')
            || (c >= U'0' && c <= U'9');
    return table;
}();

// What an ASCII character begins, for the main loop's common cases.
enum class AsciiClass : std::uint8_t {
    Other,
    // "$", "_" or a letter.
    NameStart,
    // A punctuator whatever precedes it: not "/" (perhaps a regular expression), "}"
    // (perhaps a template's end), "." (perhaps a number) or "#" (perhaps a private name).
    Punct,
    // Such a punctuator that is the character alone, whatever follows.
    SinglePunct,
};

constexpr std::array<AsciiClass, 128> ascii_class = [] {
    std::array<AsciiClass, 128> table {};
    for (char32_t c = 0; c < 128; ++c) {
        if (c == U'$' || c == U'_' || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
            table[c] = AsciiClass::NameStart;
        else if (std::string_view("{()[];,~:@").find(static_cast<char>(c)) != std::string_view::npos)
            table[c] = AsciiClass::SinglePunct;
        else if (std::string_view("=!*<>&|?+-%^").find(static_cast<char>(c)) != std::string_view::npos)
            table[c] = AsciiClass::Punct;
    }
    return table;
}();

// The punctuator of each SinglePunct character.
constexpr std::array<Punct, 128> single_punct = [] {
    std::array<Punct, 128> table {};
    for (std::size_t k = 0; k < std::size(punct_texts); ++k)
        if (punct_texts[k].size() == 1)
            table[static_cast<unsigned char>(punct_texts[k][0])] = static_cast<Punct>(k);
    return table;
}();

// Every ASCII character above the space except "/" begins a token: all trivia is a
// control character, a space, "/" or from U+0080.
bool plain_token_start(char32_t c) { return c > U' ' && c < 0x80 && c != U'/'; }

// Code points as UTF-8 text.
std::string utf8_of(std::u32string_view chars)
{
    std::string out;
    for (char32_t c : chars)
        utf8::append(out, c);
    return out;
}

// The ASCII characters that end a run of plain characters in a string literal of
// each quote: the quote, a backslash and the line ends.
constexpr std::array<bool, 128> string_stops(char quote)
{
    std::array<bool, 128> table {};
    table[static_cast<unsigned char>(quote)] = true;
    table['\\'] = table['\n'] = table['\r'] = true;
    return table;
}
constexpr std::array<bool, 128> single_quoted_stops = string_stops('\'');
constexpr std::array<bool, 128> double_quoted_stops = string_stops('"');

// Writes `count` ASCII code points as bytes.
void narrow_ascii(const char32_t* in, std::size_t count, char* out)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    // Eight at a time: the saturating packs keep values below 0x80 as they are.
    for (; k + 8 <= count; k += 8) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 4));
        __m128i halves = _mm_packs_epi32(low, high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(halves, halves));
    }
#endif
    for (; k < count; ++k)
        out[k] = static_cast<char>(in[k]);
}

// Widens 16 bytes to code points when all are ASCII; false (nothing written) otherwise.
bool widen_ascii16(const char* in, char32_t* out)
{
#if defined(__SSE2__)
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    if (_mm_movemask_epi8(bytes) != 0)
        return false;
    __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_unpacklo_epi8(bytes, zero);
    __m128i high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(high, zero));
    return true;
#else
    std::uint64_t words[2];
    std::memcpy(words, in, 16);
    if (((words[0] | words[1]) & 0x8080808080808080ULL) != 0)
        return false;
    for (int k = 0; k < 16; ++k)
        out[k] = static_cast<unsigned char>(in[k]);
    return true;
#endif
}

} // namespace

bool is_reserved_word(std::string_view text)
{
    // Every reserved word is 2 to 10 lower-case ASCII letters long: most names are
    // turned away before the words of the same first letter and length are compared.
    if (text.size() < 2 || text.size() > 10 || text[0] < 'b' || text[0] > 'w')
        return false;
    // Per first letter, a bit per length for which some reserved word exists.
    static constexpr auto lengths = [] {
        std::array<std::uint16_t, 26> table {};
        for (std::string_view word : reserved_words)
            table[static_cast<std::size_t>(word[0] - 'a')] |= static_cast<std::uint16_t>(1U << word.size());
        return table;
    }();
    if ((lengths[static_cast<std::size_t>(text[0] - 'a')] & (1U << text.size())) == 0)
        return false;
    return std::find(std::begin(reserved_words), std::end(reserved_words), text) != std::end(reserved_words);
}

bool is_strict_reserved_word(std::string_view text)
{
    return text == "let" || text == "yield" || text == "static" || text == "public" || text == "package"
        || text == "private" || text == "interface" || text == "protected" || text == "implements";
}

std::u32string characters(std::string_view source)
{
    std::u32string chars;
    // At most one character per byte; written in place, then cut to the count.
    chars.resize_and_overwrite(source.size(), [&](char32_t* out, std::size_t) {
        std::size_t count = 0;
        std::size_t offset = 0;
        while (offset < source.size()) {
            // Sixteen ASCII bytes at a time.
            if (offset + 16 <= source.size() && widen_ascii16(source.data() + offset, out + count)) {
                count += 16;
                offset += 16;
                continue;
            }
            auto byte = static_cast<unsigned char>(source[offset]);
            if (byte < 0x80) {
                out[count++] = byte;
                ++offset;
                continue;
            }
            utf8::Decoded d = utf8::decode(source, offset);
            out[count++] = d.code_point;
            offset += d.length;
        }
        return count;
    });
    return chars;
}

bool is_id_start(char32_t c) { return is_name_letter(c); }

bool is_id_continue(char32_t c)
{
    return c == U'$' || c == U'_' || is_ascii_letter(c) || is_decimal_digit(c)
        || (c >= 0xAA && unicode::is_alphabetic(c)) || (c >= 0xB2 && unicode::is_number(c)) || c == 0x200C
        || c == 0x200D;
}

Lexer::Lexer(std::u32string_view chars) : m_chars(chars) { }

ParseError Lexer::error_at(std::size_t index, std::string_view message, std::uint32_t len) const
{
    return error_at(pos_of(index), message, len);
}

ParseError Lexer::error_at(Pos pos, std::string_view message, std::uint32_t len)
{
    return ParseError { std::string(message), pos.line, pos.col, len, ErrorKind::Syntax };
}

void Lexer::new_line()
{
    if (at(m_i) == U'\r' && at(m_i + 1) == U'\n')
        ++m_i;
    ++m_i;
    ++m_line;
    m_line_start = m_i;
}

namespace {

// The hash of a name given as zero-padded 8-byte words: a multiply and a shift per word,
// so a typical name costs one or two steps instead of one per byte.
std::uint32_t name_hash(const std::uint64_t* words, std::size_t size)
{
    std::uint64_t hash = size * 0x9E37'79B9'7F4A'7C15ULL;
    for (std::size_t k = 0; k * 8 < size; ++k) {
        hash = (hash ^ words[k]) * 0xFF51'AFD7'ED55'8CCDULL;
        hash ^= hash >> 32;
    }
    return static_cast<std::uint32_t>(hash);
}

} // namespace

void Lexer::grow_names()
{
    std::vector<NameSlot> slots(std::max<std::size_t>(64, m_name_slots.size() * 2));
    std::size_t mask = slots.size() - 1;
    for (const NameSlot& slot : m_name_slots) {
        if (slot.index == 0)
            continue;
        std::size_t at = slot.hash & mask;
        while (slots[at].index != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_name_slots = std::move(slots);
}

void Lexer::pack_name(std::string_view text)
{
    std::size_t words = text.size() / 8 + 1;
    if (m_name_words.size() < words)
        m_name_words.resize(2 * words);
    m_name_words[words - 1] = 0;
    std::memcpy(m_name_words.data(), text.data(), text.size());
    m_name_size = text.size();
}

const Lexer::Interned& Lexer::intern()
{
    if ((m_names.size() + 1) * 2 > m_name_slots.size())
        grow_names();
    std::size_t size = m_name_size;
    const std::uint64_t* words = m_name_words.data();
    std::size_t word_count = (size + 7) / 8;
    std::uint32_t hash = name_hash(words, size);
    std::size_t mask = m_name_slots.size() - 1;
    std::size_t at = hash & mask;
    for (;; at = (at + 1) & mask) {
        NameSlot slot = m_name_slots[at];
        if (slot.index == 0)
            break;
        if (slot.hash != hash)
            continue;
        const Interned& entry = m_names[slot.index - 1];
        if (entry.size != size || entry.first != words[0])
            continue;
        const std::uint64_t* rest = m_name_bytes.data() + entry.offset;
        std::size_t k = 1;
        while (k < word_count && rest[k - 1] == words[k])
            ++k;
        if (k == word_count)
            return entry;
    }
    auto offset = static_cast<std::uint32_t>(m_name_bytes.size());
    m_name_bytes.insert(m_name_bytes.end(), words + 1, words + word_count);
    std::string_view text(reinterpret_cast<const char*>(words), size);
    m_names.push_back({ JsStr(text), words[0], offset, static_cast<std::uint32_t>(size), is_reserved_word(text),
                        is_strict_reserved_word(text) });
    m_name_slots[at] = { hash, static_cast<std::uint32_t>(m_names.size()) };
    return m_names.back();
}

namespace {

// The longest punctuator beginning with `c` followed by `c1`, `c2` and `c3`; none when
// no punctuator begins with `c`.
std::optional<Punct> longest_punct(char32_t c, char32_t c1, char32_t c2, char32_t c3)
{
    auto choose = [](bool cond, Punct yes, Punct no) { return cond ? yes : no; };
    Punct id;
    switch (c) {
    case U'{': id = Punct::LBrace; break;
    case U'}': id = Punct::RBrace; break;
    case U'(': id = Punct::LParen; break;
    case U')': id = Punct::RParen; break;
    case U'[': id = Punct::LBracket; break;
    case U']': id = Punct::RBracket; break;
    case U';': id = Punct::Semicolon; break;
    case U',': id = Punct::Comma; break;
    case U'~': id = Punct::Tilde; break;
    case U':': id = Punct::Colon; break;
    case U'@': id = Punct::At; break;
    case U'#': id = Punct::Hash; break;
    case U'.': id = choose(c1 == U'.' && c2 == U'.', Punct::Ellipsis, Punct::Dot); break;
    case U'=':
        id = c1 == U'=' ? choose(c2 == U'=', Punct::StrictEq, Punct::Eq) : choose(c1 == U'>', Punct::Arrow, Punct::Assign);
        break;
    case U'!': id = c1 == U'=' ? choose(c2 == U'=', Punct::StrictNe, Punct::Ne) : Punct::Bang; break;
    case U'*':
        id = c1 == U'*' ? choose(c2 == U'=', Punct::ExpAssign, Punct::Exp) : choose(c1 == U'=', Punct::MulAssign, Punct::Star);
        break;
    case U'<':
        id = c1 == U'<' ? choose(c2 == U'=', Punct::ShlAssign, Punct::Shl) : choose(c1 == U'=', Punct::Le, Punct::Lt);
        break;
    case U'>':
        if (c1 == U'>') {
            if (c2 == U'>')
                id = choose(c3 == U'=', Punct::UShrAssign, Punct::UShr);
            else
                id = choose(c2 == U'=', Punct::ShrAssign, Punct::Shr);
        } else {
            id = choose(c1 == U'=', Punct::Ge, Punct::Gt);
        }
        break;
    case U'&':
        id = c1 == U'&' ? choose(c2 == U'=', Punct::AndAssign, Punct::AndAnd)
                        : choose(c1 == U'=', Punct::BitAndAssign, Punct::Amp);
        break;
    case U'|':
        id = c1 == U'|' ? choose(c2 == U'=', Punct::OrAssign, Punct::OrOr)
                        : choose(c1 == U'=', Punct::BitOrAssign, Punct::Pipe);
        break;
    case U'?':
        // "?." before a digit is "?" and a number (a?.5:1).
        if (c1 == U'?')
            id = choose(c2 == U'=', Punct::NullishAssign, Punct::Nullish);
        else
            id = choose(c1 == U'.' && !is_decimal_digit(c2), Punct::OptChain, Punct::Question);
        break;
    case U'+': id = c1 == U'+' ? Punct::Inc : choose(c1 == U'=', Punct::AddAssign, Punct::Plus); break;
    case U'-': id = c1 == U'-' ? Punct::Dec : choose(c1 == U'=', Punct::SubAssign, Punct::Minus); break;
    case U'/': id = choose(c1 == U'=', Punct::DivAssign, Punct::Slash); break;
    case U'%': id = choose(c1 == U'=', Punct::ModAssign, Punct::Percent); break;
    case U'^': id = choose(c1 == U'=', Punct::BitXorAssign, Punct::Caret); break;
    default: return std::nullopt;
    }
    return id;
}

} // namespace

std::expected<std::vector<Token>, ParseError> Lexer::tokenize() &&
{
    // Real code holds about one token per five characters, minified code up to one per
    // three; one reservation saves the copies of growing the list many times (pages of
    // it that stay unused are never touched).
    m_tokens.reserve(m_chars.size() / 3 + 16);
    // Distinct names run to about one per 250 characters; sizing the table once
    // saves rehashing it as it fills, and keeping it no larger keeps it in cache.
    m_names.reserve(m_chars.size() / 256 + 16);
    m_name_slots.resize(std::bit_ceil(2 * m_names.capacity()));

    // 1. A hashbang line is skipped up to its line terminator.
    if (at(0) == U'#' && at(1) == U'!') {
        while (!at_end() && !is_line_terminator(at(m_i)))
            ++m_i;
    }

    while (true) {
        // 2. White space, line terminators and comments (not looked for when the
        //    next character plainly begins a token, as it does after most tokens).
        //    One space before such a character, the most common trivia, is passed
        //    over here.
        bool newline = false;
        if (m_i + 1 < m_chars.size() && m_chars[m_i] == U' ' && plain_token_start(m_chars[m_i + 1]))
            ++m_i;
        else if (at_end() || !plain_token_start(m_chars[m_i]))
            newline = HV_TRY(skip_trivia());

        // 3. The end of input.
        if (at_end()) {
            Token eof;
            eof.start = eof.end = m_chars.size();
            eof.pos = eof.end_pos = pos_here();
            eof.nl_before = true;
            m_tokens.push_back(std::move(eof));
            return std::move(m_tokens);
        }

        // 4. One token, dispatched on its first code point and built in its place.
        Token& token = m_tokens.emplace_back();
        token.start = m_i;
        token.pos = pos_here();
        token.nl_before = newline;
        char32_t c = m_chars[m_i];
        if (c < 128 && ascii_class[c] == AsciiClass::NameStart && ascii_name()) {
            // The common cases inline: a name of ASCII characters alone...
            const Interned& name = intern();
            token.tok = Tok(Tok::Ident { name.name, name.reserved, name.strict_reserved });
        } else if (c < 128 && ascii_class[c] == AsciiClass::SinglePunct) {
            // ... and a punctuator that depends on nothing before it, of one character
            // or more.
            Punct id = single_punct[c];
            ++m_i;
            if (id == Punct::LBrace)
                m_braces.push_back(false);
            token.tok = Tok(Tok::Punct { id });
        } else if (c < 128 && ascii_class[c] == AsciiClass::Punct) {
            take_punct(*longest_punct(c, at(m_i + 1), at(m_i + 2), at(m_i + 3)), token.tok);
        } else {
            HV_TRY(read_token(c, token.tok));
        }
        token.end = m_i;
        token.end_pos = pos_here();
        TokKind kind = token.tok.kind();
        if (kind == TokKind::TemplateHead || kind == TokKind::TemplateMiddle)
            m_braces.push_back(true);
    }
}

std::expected<bool, ParseError> Lexer::skip_trivia()
{
    bool newline = false;
    while (!at_end()) {
        char32_t c = m_chars[m_i];
        if (plain_token_start(c))
            break;
        // The common white space first.
        if (c == U' ' || c == U'\t') {
            ++m_i;
            continue;
        }
        if (c == U'\n') {
            ++m_i;
            ++m_line;
            m_line_start = m_i;
            newline = true;
            continue;
        }
        if (is_line_terminator(c)) {
            new_line();
            newline = true;
        } else if (is_whitespace(c)) {
            ++m_i;
        } else if (c == U'/' && at(m_i + 1) == U'/') {
            // Up to the line terminator; code points other than the four terminators
            // are passed over at once.
            std::size_t size = m_chars.size();
            while (m_i < size) {
                char32_t d = m_chars[m_i];
                if (d == U'\n' || d == U'\r' || d == 0x2028 || d == 0x2029)
                    break;
                ++m_i;
            }
        } else if (c == U'/' && at(m_i + 1) == U'*') {
            Pos open = pos_here();
            m_i += 2;
            std::size_t size = m_chars.size();
            while (true) {
                // Past everything that neither ends the comment nor a line.
                while (m_i < size) {
                    char32_t d = m_chars[m_i];
                    if (d == U'*' || d == U'\n' || d == U'\r' || d == 0x2028 || d == 0x2029)
                        break;
                    ++m_i;
                }
                if (at_end())
                    return std::unexpected(error_at(open, invalid_token, 1));
                if (at(m_i) == U'*' && at(m_i + 1) == U'/') {
                    m_i += 2;
                    break;
                }
                if (is_line_terminator(at(m_i))) {
                    new_line();
                    newline = true;
                } else {
                    ++m_i;
                }
            }
        } else {
            break;
        }
    }
    return newline;
}

std::expected<void, ParseError> Lexer::read_token(char32_t c, Tok& out)
{
    // Identifiers (reserved words included).
    if ((c < 128 ? ascii_name_char[c] && !is_decimal_digit(c) : is_id_start(c)) || c == U'\\') {
        bool escaped = ascii_name() ? false : HV_TRY(ident());
        const Interned& interned = intern();
        if (escaped)
            out = Tok(Tok::EscapedIdent { interned.name });
        else
            out = Tok(Tok::Ident { interned.name, interned.reserved, interned.strict_reserved });
        return {};
    }
    if (c == U'"' || c == U'\'') {
        out = HV_TRY(string(pos_here()));
        return {};
    }
    if (c == U'#') {
        if (is_name_letter(at(m_i + 1))) {
            ++m_i;
            HV_TRY(ident());
            out = Tok(Tok::PrivateName { intern().name });
            return {};
        }
        return punctuator(out);
    }
    if (is_decimal_digit(c) || (c == U'.' && is_decimal_digit(at(m_i + 1)))) {
        out = HV_TRY(number());
        return {};
    }
    if (c == U'/' && regex_allowed()) {
        out = HV_TRY(regex());
        return {};
    }
    if (c == U'`') {
        ++m_i;
        out = HV_TRY(template_piece(true));
        return {};
    }
    if (c == U'}' && !m_braces.empty() && m_braces.back()) {
        m_braces.pop_back();
        ++m_i;
        out = HV_TRY(template_piece(false));
        return {};
    }
    return punctuator(out);
}

bool Lexer::ascii_name()
{
    // A run of ASCII name characters, copied into the name buffer as it is read; the
    // buffer keeps room for a zero word past the longest name taken here (longer
    // names take the general path).
    std::size_t room = m_name_words.size() * 8 - 8;
    std::size_t limit = std::min(m_chars.size() - m_i, room);
    const char32_t* in = m_chars.data() + m_i;
    auto* out = reinterpret_cast<char*>(m_name_words.data());
    std::size_t length = 0;
    while (length < limit) {
        char32_t c = in[length];
        if (c >= 128 || !ascii_name_char[c])
            break;
        out[length++] = static_cast<char>(c);
    }
    // It must end the name: not cut by the buffer, no escape or other code point after.
    std::size_t end = m_i + length;
    if (length == 0 || length == room
        || (end < m_chars.size() && (m_chars[end] >= 128 || m_chars[end] == U'\\')))
        return false;
    std::memset(out + length, 0, 8);
    m_name_size = length;
    m_i = end;
    return true;
}

std::expected<bool, ParseError> Lexer::ident()
{
    if (ascii_name())
        return false;

    // Otherwise: escapes and other code points, as UTF-8.
    std::string name;
    bool escaped = false;
    while (true) {
        char32_t c = at(m_i);
        if (c == U'\\') {
            if (at(m_i + 1) != U'u')
                return std::unexpected(error_at(m_i, invalid_token));
            m_i += 2;
            char32_t value = HV_TRY(unicode_escape());
            utf8::append(name, value);
            escaped = true;
        } else if (c < 128 && ascii_name_char[c]) {
            name.push_back(static_cast<char>(c));
            ++m_i;
        } else if (!at_end() && is_id_continue(c)) {
            utf8::append(name, c);
            ++m_i;
        } else {
            pack_name(name);
            return escaped;
        }
    }
}

std::expected<char32_t, ParseError> Lexer::unicode_escape()
{
    char32_t value = 0;
    if (at(m_i) == U'{') {
        // 1. Braced: hex digits up to "}".
        ++m_i;
        std::size_t digits = 0;
        std::uint64_t braced = 0;
        while (at_end() || at(m_i) != U'}') {
            int digit = at_end() ? -1 : hex_value(at(m_i));
            if (digit < 0)
                return std::unexpected(error_at(m_i, "Invalid Unicode escape sequence"));
            if (braced > 0xFFFFFFF)
                return std::unexpected(error_at(m_i, "Undefined Unicode code-point"));
            braced = braced * 16 + static_cast<std::uint64_t>(digit);
            ++digits;
            ++m_i;
        }
        ++m_i;
        if (digits == 0 || braced > 0x10FFFF)
            return std::unexpected(error_at(m_i, "Undefined Unicode code-point"));
        value = static_cast<char32_t>(braced);
    } else {
        // 2. Exactly four hex digits.
        for (int k = 0; k < 4; ++k) {
            int digit = at_end() ? -1 : hex_value(at(m_i));
            if (digit < 0)
                return std::unexpected(error_at(m_i, "Invalid Unicode escape sequence"));
            value = value * 16 + static_cast<char32_t>(digit);
            ++m_i;
        }
    }

    // 3. Surrogates: a high one directly followed by an escaped low one combine; any
    //    other surrogate becomes U+FFFD.
    if (value >= 0xD800 && value <= 0xDBFF && at(m_i) == U'\\' && at(m_i + 1) == U'u') {
        char32_t low = 0;
        bool four = true;
        for (std::size_t k = 0; k < 4; ++k) {
            int digit = m_i + 2 + k < m_chars.size() ? hex_value(at(m_i + 2 + k)) : -1;
            if (digit < 0) {
                four = false;
                break;
            }
            low = low * 16 + static_cast<char32_t>(digit);
        }
        if (four && low >= 0xDC00 && low <= 0xDFFF) {
            m_i += 6;
            return 0x10000 + (value - 0xD800) * 0x400 + (low - 0xDC00);
        }
    }
    if (value >= 0xD800 && value <= 0xDFFF)
        return utf8::replacement_character;
    return value;
}

std::expected<bool, ParseError> Lexer::escape(std::string& text, bool template_mode)
{
    if (at_end())
        return true;
    char32_t c = at(m_i);

    // Line continuations.
    if (is_line_terminator(c)) {
        new_line();
        return true;
    }
    switch (c) {
    case U'b': ++m_i; text.push_back('\b'); return true;
    case U'f': ++m_i; text.push_back('\f'); return true;
    case U'n': ++m_i; text.push_back('\n'); return true;
    case U'r': ++m_i; text.push_back('\r'); return true;
    case U't': ++m_i; text.push_back('\t'); return true;
    case U'v': ++m_i; text.push_back('\v'); return true;
    default: break;
    }

    // "\0" alone is U+0000; "\0" before a digit and "\1" to "\7" are legacy octal.
    if (c == U'0' && !is_decimal_digit(at(m_i + 1))) {
        ++m_i;
        text.push_back('\0');
        return true;
    }
    if (c >= U'0' && c <= U'7') {
        if (template_mode)
            return false;
        unsigned value = static_cast<unsigned>(c - U'0');
        int more = c <= U'3' ? 2 : 1;
        ++m_i;
        for (; more > 0 && at(m_i) >= U'0' && at(m_i) <= U'7'; --more, ++m_i)
            value = value * 8 + static_cast<unsigned>(at(m_i) - U'0');
        utf8::append(text, static_cast<char32_t>(value));
        return true;
    }
    if (c == U'8' || c == U'9') {
        if (template_mode)
            return false;
        ++m_i;
        text.push_back(static_cast<char>(c));
        return true;
    }
    if (c == U'x') {
        int high = m_i + 1 < m_chars.size() ? hex_value(at(m_i + 1)) : -1;
        int low = m_i + 2 < m_chars.size() ? hex_value(at(m_i + 2)) : -1;
        if (high < 0 || low < 0) {
            if (template_mode) {
                ++m_i;
                return false;
            }
            return std::unexpected(error_at(m_i + 1, "Invalid hexadecimal escape sequence"));
        }
        m_i += 3;
        utf8::append(text, static_cast<char32_t>(high * 16 + low));
        return true;
    }
    if (c == U'u') {
        ++m_i;
        auto value = unicode_escape();
        if (!value) {
            if (template_mode)
                return false;
            return std::unexpected(std::move(value).error());
        }
        utf8::append(text, *value);
        return true;
    }
    ++m_i;
    utf8::append(text, c);
    return true;
}

std::expected<Tok, ParseError> Lexer::string(Pos quote_pos)
{
    char32_t quote = at(m_i);
    std::size_t quote_index = m_i;
    ++m_i;
    std::string text;
    while (true) {
        char32_t c = at(m_i);
        if (at_end() || c == U'\n' || c == U'\r') {
            auto len = static_cast<std::uint32_t>(m_i - quote_index);
            return std::unexpected(error_at(quote_pos, invalid_token, len));
        }
        if (c == quote) {
            ++m_i;
            return Tok { Tok::Str { JsStr(std::move(text)) } };
        }
        if (c == U'\\') {
            ++m_i;
            HV_TRY(escape(text, false));
            continue;
        }
        if (c >= 0x80) {
            utf8::append(text, c);
            ++m_i;
            continue;
        }
        // A run of plain ASCII characters is appended at once.
        const std::array<bool, 128>& stops = quote == U'"' ? double_quoted_stops : single_quoted_stops;
        std::size_t end = m_i + 1;
        while (end < m_chars.size() && m_chars[end] < 0x80 && !stops[m_chars[end]])
            ++end;
        std::size_t size = text.size();
        text.resize(size + (end - m_i));
        narrow_ascii(m_chars.data() + m_i, end - m_i, text.data() + size);
        m_i = end;
    }
}

std::expected<Tok, ParseError> Lexer::template_piece(bool start)
{
    std::string cooked;
    std::string raw;
    bool cooked_valid = true;
    while (true) {
        if (at_end())
            return std::unexpected(error_at(pos_here(), "Unexpected end of input", 0));
        char32_t c = at(m_i);

        // 1. A backquote ends the template.
        if (c == U'`') {
            ++m_i;
            TemplateText text { cooked_valid ? std::optional<JsStr>(JsStr(std::move(cooked))) : std::nullopt,
                                JsStr(std::move(raw)) };
            if (start)
                return Tok { Tok::Template { std::move(text) } };
            return Tok { Tok::TemplateTail { std::move(text) } };
        }

        // 2. "${" opens a substitution.
        if (c == U'$' && at(m_i + 1) == U'{') {
            m_i += 2;
            TemplateText text { cooked_valid ? std::optional<JsStr>(JsStr(std::move(cooked))) : std::nullopt,
                                JsStr(std::move(raw)) };
            if (start)
                return Tok { Tok::TemplateHead { std::move(text) } };
            return Tok { Tok::TemplateMiddle { std::move(text) } };
        }

        // 3. Escapes: the raw text keeps the escape as written, line ends made LF.
        if (c == U'\\') {
            std::size_t from = m_i;
            ++m_i;
            if (at_end())
                return std::unexpected(error_at(pos_here(), "Unexpected end of input", 0));
            if (!HV_TRY(escape(cooked, true)))
                cooked_valid = false;
            for (std::size_t k = from; k < m_i; ++k) {
                char32_t r = m_chars[k];
                if (r == U'\r') {
                    if (k + 1 < m_i && m_chars[k + 1] == U'\n')
                        ++k;
                    r = U'\n';
                }
                utf8::append(raw, r);
            }
            continue;
        }

        // 4. CR and CR LF become LF.
        if (c == U'\r') {
            cooked.push_back('\n');
            raw.push_back('\n');
            new_line();
            continue;
        }

        // 5. Other line terminators are kept.
        if (is_line_terminator(c)) {
            utf8::append(cooked, c);
            utf8::append(raw, c);
            new_line();
            continue;
        }

        // 6. Any other character.
        utf8::append(cooked, c);
        utf8::append(raw, c);
        ++m_i;
    }
}

bool Lexer::regex_allowed() const
{
    // The last token is the one being read.
    if (m_tokens.size() < 2)
        return true;
    const Tok& previous = m_tokens[m_tokens.size() - 2].tok;
    switch (previous.kind()) {
    case TokKind::TemplateHead:
    case TokKind::TemplateMiddle:
        return true;
    case TokKind::Ident: {
        static constexpr std::string_view words[] = {
            "in", "of", "do", "new", "void", "case", "else", "throw", "yield", "await", "return", "typeof",
            "delete", "instanceof",
        };
        std::string_view name = previous.as<Tok::Ident>()->name.text();
        return std::find(std::begin(words), std::end(words), name) != std::end(words);
    }
    case TokKind::Punct: {
        Punct p = previous.as<Tok::Punct>()->id;
        return p != Punct::RParen && p != Punct::RBracket && p != Punct::RBrace && p != Punct::Inc
            && p != Punct::Dec;
    }
    default:
        return false;
    }
}

std::expected<Tok, ParseError> Lexer::regex()
{
    std::size_t open = m_i;
    const char* missing = "Invalid regular expression: missing /";

    // 1. The body, up to a "/" outside a class.
    ++m_i;
    std::size_t body_start = m_i;
    bool in_class = false;
    while (true) {
        char32_t c = at(m_i);
        if (at_end() || is_line_terminator(c))
            return std::unexpected(error_at(open, missing));
        if (c == U'\\') {
            if (m_i + 1 >= m_chars.size() || is_line_terminator(at(m_i + 1)))
                return std::unexpected(error_at(open, missing));
            m_i += 2;
            continue;
        }
        if (c == U'[')
            in_class = true;
        else if (c == U']')
            in_class = false;
        else if (c == U'/' && !in_class)
            break;
        ++m_i;
    }
    std::size_t body_end = m_i;
    ++m_i;

    // 2. Flags: identifier characters, each one of d g i m s u v y, none twice.
    std::size_t flags_start = m_i;
    bool bad_flags = false;
    std::string seen;
    while (!at_end() && is_id_continue(at(m_i))) {
        char32_t c = at(m_i);
        if (std::u32string_view(U"dgimsuvy").find(c) == std::u32string_view::npos
            || seen.find(static_cast<char>(c)) != std::string::npos)
            bad_flags = true;
        else
            seen.push_back(static_cast<char>(c));
        ++m_i;
    }
    if (bad_flags)
        return std::unexpected(error_at(open, "Invalid regular expression flags"));

    std::u32string_view chars(m_chars);
    return Tok { Tok::Regex { JsStr(utf8_of(chars.substr(body_start, body_end - body_start))),
                              JsStr(utf8_of(chars.substr(flags_start, m_i - flags_start))) } };
}

std::expected<void, ParseError> Lexer::punctuator(Tok& out)
{
    // Past the end `at` reads U+0000, which continues no punctuator.
    std::optional<Punct> id = longest_punct(at(m_i), at(m_i + 1), at(m_i + 2), at(m_i + 3));
    if (!id)
        return std::unexpected(error_at(m_i, invalid_token));
    take_punct(*id, out);
    return {};
}

void Lexer::take_punct(Punct id, Tok& out)
{
    m_i += punct_lengths[static_cast<std::size_t>(id)];
    if (id == Punct::LBrace)
        m_braces.push_back(false);
    else if (id == Punct::RBrace && !m_braces.empty())
        m_braces.pop_back();
    out = Tok(Tok::Punct { id });
}

std::expected<Tok, ParseError> Lexer::number()
{
    std::size_t start = m_i;
    char32_t c = at(m_i);
    char32_t next = at(m_i + 1);

    // 1. Radix prefixes.
    if (c == U'0') {
        if (next == U'x' || next == U'X')
            return prefixed_number(16, start);
        if (next == U'o' || next == U'O')
            return prefixed_number(8, start);
        if (next == U'b' || next == U'B')
            return prefixed_number(2, start);
    }

    // 2. Legacy octal: "0" and octal digits, no "." after them.
    if (c == U'0' && is_decimal_digit(next)) {
        std::size_t end = m_i + 1;
        bool octal = true;
        while (is_decimal_digit(at(end))) {
            if (at(end) > U'7')
                octal = false;
            ++end;
        }
        if (octal && at(end) != U'.') {
            double value = 0;
            for (std::size_t k = m_i + 1; k < end; ++k)
                value = value * 8 + static_cast<double>(at(k) - U'0');
            m_i = end;
            return Tok { Tok::Num { value } };
        }
    }

    // 3. Decimal.
    return decimal_number(start);
}

} // namespace hv::jsvm::lexer

namespace hv::jsvm::lexer {

std::expected<std::vector<Token>, ParseError> tokenize(std::string_view source)
{
    std::u32string chars = characters(source);
    return Lexer(chars).tokenize();
}

} // namespace hv::jsvm::lexer
