/*
 * Reads number text into fixed-point millionths, compares and inspects component values, and
 * writes tokens back as CSS text. The serializers append to a caller's string, and identifiers and
 * strings also have overloads that return a new one. serialize_token() picks the written form by
 * token kind and calls the identifier, string and escape helpers where text may need escaping.
 * Several of its forms are chosen to suit what the tokenizer does when it reads them again, so the
 * two must change together.
 */
#include "hv/web/css/token.hpp"

#include <algorithm>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::web::css {

namespace {

constexpr std::int64_t max_value = std::numeric_limits<std::int64_t>::max();

// Overflow yields the maximum whatever the signs, which suits only operands that are not negative;
// Number::parse() keeps the sign apart for this reason.
std::int64_t saturating_add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? max_value : sum;
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b)
{
    std::int64_t product;
    return __builtin_mul_overflow(a, b, &product) ? max_value : product;
}

bool is_name_start(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool is_name(char32_t c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-'; }

// Writes the hex form, for example U+001F as "\1f" and a space. The space ends the escape, so a
// hex digit that follows in the text is not drawn into it.
void code_point_escape(char32_t c, std::string& out)
{
    out += '\\';
    // Eight digits hold any 32-bit value. They are produced lowest first, so the second loop
    // copies them out in reverse.
    char digits[8];
    int n = 0;
    do {
        digits[n++] = ascii::hex_digit(c & 0xF, ascii::Case::lower);
        c >>= 4;
    } while (c != 0);
    while (n > 0)
        out += digits[--n];
    out += ' ';
}

// Each code point as it is when it is a name code point, else after a backslash.
void serialize_unrestricted(std::u32string_view text, std::string& out)
{
    for (char32_t c : text) {
        if (!is_name(c))
            out += '\\';
        utf8::append(out, c);
    }
}

} // namespace

// Reads the whole text or gives nullopt: an optional sign, digits with an optional fraction, an
// optional exponent. The value is in millionths, so "1.5" gives 1500000, and "-25e-1" gives
// 25000000 / 10 = 2500000, negated at the end.
std::optional<Number> Number::parse(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // 1. Integer digits, saturating.
    std::int64_t integer = 0;
    // Counts the digits on both sides of the point, so ".5" passes while "+" and "." fail.
    std::size_t digits = 0;
    while (i < text.size() && ascii::is_digit(text[i])) {
        integer = saturating_add(saturating_mul(integer, 10), text[i] - '0');
        ++i, ++digits;
    }

    // 2. Fraction: the first six digits count, scaled to millionths.
    bool is_integer = true;
    std::int64_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        // The notation decides is_integer, not the value: "1.0" and "1e3" are both non-integers.
        is_integer = false;
        ++i;
        std::int64_t scale = 100000;
        while (i < text.size() && ascii::is_digit(text[i])) {
            // scale runs from 100000 down to 1 and then stays 0, so the seventh digit and later
            // ones add nothing: ".1234567" gives 123456, cut off and not rounded.
            fraction += (text[i] - '0') * scale;
            scale /= 10;
            ++i, ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;

    // 3. Exponent, saturating in 32 bits.
    std::int32_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        is_integer = false;
        ++i;
        bool exponent_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i] == '-';
            ++i;
        }
        std::size_t exponent_digits = 0;
        while (i < text.size() && ascii::is_digit(text[i])) {
            std::int32_t next;
            // Once at the maximum, a further digit overflows again and the value stays there,
            // while the digits are still consumed.
            if (__builtin_mul_overflow(exponent, 10, &next) || __builtin_add_overflow(next, text[i] - '0', &next))
                next = std::numeric_limits<std::int32_t>::max();
            exponent = next;
            ++i, ++exponent_digits;
        }
        if (exponent_digits == 0)
            return std::nullopt;
        // Saturation stops at 2147483647, whose negative still fits in 32 bits.
        if (exponent_negative)
            exponent = -exponent;
    }
    // Trailing text such as the "px" of "12px" is refused; the tokenizer passes the number part
    // alone.
    if (i != text.size())
        return std::nullopt;

    // 4. value = integer part in millionths + fraction, scaled by the exponent in at most
    //    18 steps each way.
    std::int64_t value = saturating_add(saturating_mul(integer, 1000000), fraction);
    // The clamp bounds the loops: an exponent of 2147483647 costs 18 steps, not two billion.
    std::int64_t up = std::clamp<std::int64_t>(exponent, 0, 18);
    std::int64_t down = std::clamp<std::int64_t>(-static_cast<std::int64_t>(exponent), 0, 18);
    for (std::int64_t step = 0; step < up; ++step)
        value = saturating_mul(value, 10);
    // Integer division drops what falls below a millionth: "1e-7" goes from 1000000 to 1 in six
    // steps and to 0 in the seventh.
    for (std::int64_t step = 0; step < down; ++step)
        value /= 10;
    // value is never negative at this point, so negating it cannot overflow, even at the maximum.
    return Number { negative ? -value : value, is_integer };
}

bool ComponentValue::is_ident(std::string_view word) const
{
    const Token* t = if_token();
    return t && t->kind == TokenKind::Ident && ascii::equal_ignoring_case(t->text, word);
}

// Names compare exactly, so two functions whose names differ only in case are unequal, although
// keyword matching elsewhere ignores case.
bool operator==(const ComponentValue::Function& a, const ComponentValue::Function& b)
{
    return a.name == b.name && a.too_deep == b.too_deep && a.value == b.value;
}

bool operator==(const ComponentValue::Block& a, const ComponentValue::Block& b)
{
    return a.open == b.open && a.too_deep == b.too_deep && a.value == b.value;
}

bool operator==(const ComponentValue& a, const ComponentValue& b) { return a.value == b.value; }

// The two overloads call each other to walk the tree and stop at the first mark found; a plain
// token carries none.
bool holds_too_deep(const ComponentValue& value)
{
    if (const auto* f = value.if_function())
        return f->too_deep || holds_too_deep(f->value);
    if (const auto* b = value.if_block())
        return b->too_deep || holds_too_deep(b->value);
    return false;
}

bool holds_too_deep(std::span<const ComponentValue> values)
{
    // The parser bounds the depth of component values, so this recursion is bounded too.
    for (const ComponentValue& v : values) {
        if (holds_too_deep(v))
            return true;
    }
    return false;
}

void serialize_identifier(std::string_view text, std::string& out)
{
    std::u32string chars = utf8::to_u32(text);
    // A lone "-" would be read back as a delimiter, so it needs the backslash to remain an
    // identifier.
    if (chars.size() == 1 && chars[0] == '-') {
        out += "\\-";
        return;
    }
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // A digit at the start, or right after a leading "-", would begin a number, so it goes out
        // in hex: "1a" becomes "\31 a". A backslash before the plain digit would not do, since the
        // digit itself would be read as hex.
        char32_t c = chars[i];
        if (c == 0)
            utf8::append(out, utf8::replacement_character);
        else if ((c >= 0x01 && c <= 0x1F) || c == 0x7F)
            code_point_escape(c, out);
        else if ((c >= '0' && c <= '9') && (i == 0 || (i == 1 && chars[0] == '-')))
            code_point_escape(c, out);
        else if (c >= 0x80 || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            utf8::append(out, c);
        else {
            // Only ASCII punctuation and the space get here. None is a hex digit or a line feed,
            // so a backslash and the character itself read back as that character.
            out += '\\';
            utf8::append(out, c);
        }
    }
}

std::string serialize_identifier(std::string_view text)
{
    std::string out;
    serialize_identifier(text, out);
    return out;
}

void serialize_string(std::string_view text, std::string& out)
{
    // The quotes are double whatever the source used, so a single quote needs no escape. A line
    // feed takes the hex form below, because a raw one would end the string as a BadString.
    out += '"';
    utf8::for_each(text, [&](char32_t c, std::size_t) {
        if (c == 0)
            utf8::append(out, utf8::replacement_character);
        else if ((c >= 0x01 && c <= 0x1F) || c == 0x7F)
            code_point_escape(c, out);
        else {
            if (c == '"' || c == '\\')
                out += '\\';
            utf8::append(out, c);
        }
    });
    out += '"';
}

std::string serialize_string(std::string_view text)
{
    std::string out;
    serialize_string(text, out);
    return out;
}

void serialize_token(const Token& token, std::string& out)
{
    switch (token.kind) {
    case TokenKind::Ident: serialize_identifier(token.text, out); return;
    case TokenKind::Function:
        serialize_identifier(token.text, out);
        out += '(';
        return;
    case TokenKind::AtKeyword:
        out += '@';
        serialize_identifier(token.text, out);
        return;
    case TokenKind::Hash:
        out += '#';
        // Text that starts like an identifier gets identifier escaping. Otherwise "#1a" keeps its
        // leading digit plain, where identifier escaping would turn it into hex.
        if (token.is_id)
            serialize_identifier(token.text, out);
        else
            serialize_unrestricted(utf8::to_u32(token.text), out);
        return;
    case TokenKind::String: serialize_string(token.text, out); return;
    // The line feed right after the quote makes the tokenizer produce a BadString again.
    case TokenKind::BadString: out += "\"\n"; return;
    case TokenKind::Url:
        // This is the quoted form, which the tokenizer reads as a Function token followed by a
        // String, not as one Url token.
        out += "url(";
        serialize_string(token.text, out);
        out += ')';
        return;
    // The space followed by more text is what makes the tokenizer read this as a BadUrl again.
    case TokenKind::BadUrl: out += "url(bad url)"; return;
    case TokenKind::Delim:
        // A backslash is a delimiter only in front of a line feed; before anything else it would
        // start an escape.
        if (token.delim == '\\')
            out += "\\\n";
        else
            utf8::append(out, token.delim);
        return;
    case TokenKind::Number: out += token.repr(); return;
    case TokenKind::Percentage:
        out += token.repr();
        out += '%';
        return;
    case TokenKind::Dimension: {
        out += token.repr();
        std::u32string unit = utf8::to_u32(token.unit());
        // A unit that would read back as an exponent ("e", "e1", "e-x") escapes its "e".
        if (!unit.empty() && (unit[0] == 'e' || unit[0] == 'E')
            && (unit.size() == 1 || (unit[1] >= '0' && unit[1] <= '9') || unit[1] == '+' || unit[1] == '-')) {
            // The number 1 with the unit "e3" goes out as "1\65 3", since a plain "1e3" would read
            // back as the number 1000.
            code_point_escape(unit[0], out);
            serialize_unrestricted(std::u32string_view(unit).substr(1), out);
        } else {
            serialize_identifier(token.unit(), out);
        }
        return;
    }
    case TokenKind::Whitespace: out += ' '; return;
    case TokenKind::Cdo: out += "<!--"; return;
    case TokenKind::Cdc: out += "-->"; return;
    case TokenKind::Colon: out += ':'; return;
    case TokenKind::Semicolon: out += ';'; return;
    case TokenKind::Comma: out += ','; return;
    case TokenKind::OpenSquare: out += '['; return;
    case TokenKind::CloseSquare: out += ']'; return;
    case TokenKind::OpenParen: out += '('; return;
    case TokenKind::CloseParen: out += ')'; return;
    case TokenKind::OpenCurly: out += '{'; return;
    case TokenKind::CloseCurly: out += '}'; return;
    }
}

} // namespace hv::web::css
