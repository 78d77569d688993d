/*
 * Reads JSON text in one forward pass, as single tokens or as whole value trees, and words the
 * errors for input that does not fit. The TextReader methods share one cursor, m_pos: peek() skips
 * blanks and shows the next byte, the caller picks a reading method by it, and that method expects
 * the cursor on the token's first byte. A container is read as enter(), a loop over next_key() and
 * colon() or over next_element(), then leave(). Failures are thrown as Error with a line and
 * column computed from the cursor, so how far a method advances before failing decides the
 * position reported.
 */
#include "hv/json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"
#include "hv/json/value.hpp"
#include "hv/json/writer.hpp"

namespace hv::json {

// Sets only the message, so the position fields of the Error keep their defaults; the TextReader
// methods throw through error_at() instead to fill them in.
void fail(std::string message)
{
    throw Error { std::move(message) };
}

Error TextReader::error_at(std::size_t index, std::string message) const
{
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        if (m_text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return Error { std::move(message), line, index - line_start };
}

// Reports the last byte consumed. Callers that want the offending byte itself named step over it
// first.
void TextReader::fail_here(std::string message) const
{
    throw error_at(m_pos, std::move(message));
}

// Reports the byte at the cursor, which has been looked at but not consumed, by counting one byte
// further. At the end of the text there is no such byte, and the minimum keeps the index within
// the text.
void TextReader::fail_peek(std::string message) const
{
    throw error_at(std::min(m_pos + 1, m_text.size()), std::move(message));
}

// Moves past blanks but leaves the returned byte unconsumed, so calling it twice gives the same
// answer. The cast to unsigned char keeps bytes from 0x80 up from turning into negative numbers.
int TextReader::peek()
{
    while (m_pos < m_text.size()) {
        char c = m_text[m_pos];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
            return static_cast<unsigned char>(c);
        ++m_pos;
    }
    return end_of_input;
}

void TextReader::read_literal(std::string_view rest)
{
    // The first letter is already consumed.
    for (char expected : rest) {
        if (m_pos >= m_text.size())
            fail_here("EOF while parsing a value");
        // The byte is consumed before it is compared, so the error position covers the mismatch:
        // "nulx" fails at column 4.
        char c = m_text[m_pos++];
        if (c != expected)
            fail_here("expected ident");
    }
}

// The caller must have seen a "t" or an "f" with peek(): a byte other than "t" is taken for the
// "f" of false without a check.
bool TextReader::read_bool()
{
    char c = m_text[m_pos++];
    if (c == 't') {
        read_literal("rue");
        return true;
    }
    read_literal("alse");
    return false;
}

void TextReader::read_null()
{
    ++m_pos;
    read_literal("ull");
}

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the first significant digit of a valid number token
// without its sign (1 for "5", 0 for "0.5"), clamped to a few million either way.
long leading_digit_exponent(const char* first, const char* last)
{
    // Needed because from_chars reports overflow and underflow with the same error code; the sign
    // of this exponent tells them apart. "1e400" gives 1 + 400 = 401, too large, and "0.05e-400"
    // gives -1 - 400 = -401, too small.
    const char* p = first;
    long integer_digits = 0;
    while (p < last && is_digit(*p)) {
        ++integer_digits;
        ++p;
    }
    long position = 0; // exponent of the first nonzero digit, relative to the point
    bool found = false;
    for (const char* q = first; q < first + integer_digits && !found; ++q) {
        if (*q != '0') {
            // Counts the integer digits from this one to the point: 3 for "500", and 1 for "007"
            // if it were passed.
            position = (first + integer_digits) - q;
            found = true;
        }
    }
    if (p < last && *p == '.') {
        ++p;
        for (long k = 0; p < last && is_digit(*p); ++p, ++k) {
            if (!found && *p != '0') {
                // Zeros after the point push the exponent down: k is 0 for "0.5" and 1 for "0.05",
                // giving 0 and -1.
                position = -k;
                found = true;
            }
        }
    }
    long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        bool minus = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        for (; p < last; ++p) {
            // Further digits are dropped once the value reaches ten million, so an exponent of any
            // length cannot overflow a long.
            if (exponent < 10000000)
                exponent = exponent * 10 + (*p - '0');
        }
        if (minus)
            exponent = -exponent;
    }
    // A token of zeros only has no significant digit; -1 puts it on the too-small side.
    return found ? position + exponent : -1;
}

} // namespace

// The cursor must be on the opening quote. The returned view points either into the text or into
// scratch, so it holds only while the text lives and until scratch is next changed; a caller that
// keeps the string must copy it.
std::string_view TextReader::read_string(std::string& scratch)
{
    // Fast path: a run of plain ASCII up to the closing quote is returned as a view.
    std::size_t start = ++m_pos;
    while (m_pos < m_text.size()) {
        auto c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '"') {
            ++m_pos;
            return m_text.substr(start, m_pos - 1 - start);
        }
        // A backslash, a control character or a byte outside ASCII needs decoding or checking. The
        // slow path takes over at this byte with the cursor unmoved, and start tells it where the
        // content began.
        if (c == '\\' || c < 0x20 || c >= 0x80)
            return read_string_slow(scratch, start);
        ++m_pos;
    }
    fail_here("EOF while parsing a string");
}

std::uint32_t TextReader::read_hex4()
{
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
        if (m_pos >= m_text.size())
            fail_here("EOF while parsing a string");
        char c = m_text[m_pos++];
        int digit = ascii::hex_value(c);
        if (digit < 0)
            fail_here("invalid escape");
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Continues a string that read_string() began: the bytes from start to the cursor are already
// known to be plain and are copied over first. From there scratch receives the decoded content,
// while the cursor moves through the raw text.
std::string_view TextReader::read_string_slow(std::string& scratch, std::size_t start)
{
    scratch.assign(m_text.substr(start, m_pos - start));
    bool escaped = false;
    while (true) {
        if (m_pos >= m_text.size())
            fail_here("EOF while parsing a string");
        auto c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '"') {
            ++m_pos;
            // Text with non-ASCII characters but no escapes is only validated, not altered, so the
            // view can still point into the text and does not depend on scratch.
            if (!escaped) // no escapes: the text itself holds the content
                return m_text.substr(start, m_pos - 1 - start);
            return scratch;
        }
        if (c < 0x20) {
            ++m_pos;
            fail_here("control character (\\u0000-\\u001F) found while parsing a string");
        }
        if (c >= 0x80) {
            // A length of 0 means no well-formed UTF-8 sequence starts here. Otherwise the whole
            // sequence is copied at once, so its later bytes are not examined again by the loop.
            std::size_t length = utf8::well_formed_length(m_text, m_pos);
            if (length == 0) {
                ++m_pos;
                fail_here("invalid unicode code point");
            }
            scratch.append(m_text.substr(m_pos, length));
            m_pos += length;
            continue;
        }
        if (c != '\\') {
            scratch.push_back(static_cast<char>(c));
            ++m_pos;
            continue;
        }
        escaped = true;
        ++m_pos;
        if (m_pos >= m_text.size())
            fail_here("EOF while parsing a string");
        char e = m_text[m_pos++];
        switch (e) {
        case '"': scratch.push_back('"'); break;
        case '\\': scratch.push_back('\\'); break;
        case '/': scratch.push_back('/'); break;
        case 'b': scratch.push_back('\b'); break;
        case 'f': scratch.push_back('\f'); break;
        case 'n': scratch.push_back('\n'); break;
        case 'r': scratch.push_back('\r'); break;
        case 't': scratch.push_back('\t'); break;
        case 'u': {
            std::uint32_t cp = read_hex4();
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                fail_here("lone leading surrogate in hex escape");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // A leading surrogate must be followed by an escaped trailing one.
                if (m_pos + 1 >= m_text.size() || m_text[m_pos] != '\\' || m_text[m_pos + 1] != 'u') {
                    if (m_pos >= m_text.size())
                        fail_here("EOF while parsing a string");
                    fail_here("unexpected end of hex escape");
                }
                m_pos += 2;
                std::uint32_t low = read_hex4();
                if (low < 0xDC00 || low > 0xDFFF)
                    fail_here("lone leading surrogate in hex escape");
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(scratch, static_cast<char32_t>(cp));
            break;
        }
        default:
            fail_here("invalid escape");
        }
    }
}

// Checks the digits after a decimal point or an exponent, where at least one is required: "1." at
// the end of the text and "1.x" both fail. The wrong byte is stepped over so that the position
// names it.
void TextReader::require_digits()
{
    if (m_pos >= m_text.size())
        fail_here("EOF while parsing a value");
    if (!is_digit(static_cast<unsigned char>(m_text[m_pos]))) {
        ++m_pos;
        fail_here("invalid number");
    }
    while (m_pos < m_text.size() && is_digit(static_cast<unsigned char>(m_text[m_pos])))
        ++m_pos;
}

// Accepts nothing but the closing brace, then leaves the nesting level, so the caller must have
// entered the object and must not call leave() for it again.
void TextReader::end_variant_object()
{
    int c = peek();
    if (c == end_of_input)
        fail_peek("EOF while parsing an object");
    if (c != '}')
        fail_here("expected value");
    ++m_pos;
    leave();
}

// The cursor must be on a minus sign or a digit. The token is checked against the JSON grammar
// first, with the integer value gathered along the way, and only a token that is not kept as an
// integer is converted again by from_chars.
Number TextReader::read_number()
{
    std::size_t start = m_pos;
    bool negative = m_text[m_pos] == '-';
    if (negative)
        ++m_pos;
    // Lets the grammar checks look at the cursor without a bounds test at each place; past the end
    // it yields end_of_input, which matches none of the expected characters.
    auto at = [&](std::size_t i) -> int { return i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : end_of_input; };

    // 1. The integer part: one 0, or digits not starting with 0.
    if (at(m_pos) == end_of_input)
        fail_here("EOF while parsing a value");
    if (!is_digit(at(m_pos))) {
        ++m_pos;
        fail_here("invalid number");
    }
    std::uint64_t magnitude = 0;
    bool overflow = false;
    if (at(m_pos) == '0') {
        ++m_pos;
        if (is_digit(at(m_pos)))
            fail_peek("invalid number");
    } else {
        while (is_digit(at(m_pos))) {
            unsigned digit = at(m_pos) - '0';
            // Tests before multiplying whether the next digit still fits. With 1844674407370955161
            // gathered, a 5 fits exactly (the largest 64-bit value), while a 6 lowers the limit to
            // ...160 and sets overflow. The loop goes on regardless, since the token's end is
            // still needed.
            if (magnitude > (UINT64_MAX - digit) / 10)
                overflow = true;
            else
                magnitude = magnitude * 10 + digit;
            ++m_pos;
        }
    }

    // 2. An optional fraction and exponent, each needing at least one digit.
    bool is_float = false;
    if (at(m_pos) == '.') {
        is_float = true;
        ++m_pos;
        require_digits();
    }
    if (at(m_pos) == 'e' || at(m_pos) == 'E') {
        is_float = true;
        ++m_pos;
        if (at(m_pos) == '+' || at(m_pos) == '-')
            ++m_pos;
        require_digits();
    }

    // 3. Integers keep their sign class; -0 and integers beyond 64 bits become floats.
    Number number {};
    if (!is_float && !overflow) {
        if (!negative) {
            number.kind = Number::Kind::Unsigned;
            number.u = magnitude;
            return number;
        }
        // The lowest signed value has magnitude 2^63, one more than the highest positive one, so
        // the negation is done in unsigned arithmetic, where it wraps instead of overflowing.
        // -9223372036854775808 stays an integer and -9223372036854775809 becomes a float.
        if (magnitude != 0 && magnitude <= (std::uint64_t(1) << 63)) {
            number.kind = Number::Kind::Signed;
            number.i = static_cast<std::int64_t>(0 - magnitude);
            return number;
        }
    }
    number.kind = Number::Kind::Float;
    // The minus sign is left out here and applied after the conversion, which also turns -0 into a
    // negative zero and lets leading_digit_exponent() start at a digit.
    const char* first = m_text.data() + start + (negative ? 1 : 0);
    const char* last = m_text.data() + m_pos;
    auto [end, ec] = std::from_chars(first, last, number.f);
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is refused.
        if (leading_digit_exponent(first, last) > 0)
            fail_here("number out of range");
        number.f = 0;
    } else {
        // The grammar checked above is a subset of what from_chars accepts, so it must consume the
        // token to its last byte.
        HV_ASSERT(ec == std::errc() && end == last, "number token did not convert");
    }
    if (negative)
        number.f = -number.f;
    return number;
}

// Called when a value of another type was expected. Scalars are read in full, both to quote them
// in the message and to put the position at their end; a malformed one throws its own syntax error
// instead. Arrays and objects are not entered, so the cursor stays before the bracket: for "[1]"
// the column is 0, for "true" it is 4.
void TextReader::fail_invalid_type(std::string_view expected)
{
    std::string found;
    std::string scratch;
    switch (peek()) {
    case 'n':
        read_null();
        found = "null";
        break;
    case 't':
    case 'f':
        found = read_bool() ? "boolean `true`" : "boolean `false`";
        break;
    case '"':
        found = describe_string(read_string(scratch));
        break;
    case '[':
        found = "sequence";
        break;
    case '{':
        found = "map";
        break;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        found = describe(read_number());
        break;
    case end_of_input:
        fail_peek("EOF while parsing a value");
    default:
        fail_peek("expected value");
    }
    fail_here("invalid type: " + found + ", expected " + std::string(expected));
}

// Raises the depth limit so that the given number of levels fits below the current one, and never
// lowers it. At depth 100 with a limit of 128, 50 levels make it 150 and 10 leave it at 128. The
// old limit is returned so that the caller can put it back.
int TextReader::allow_nesting(int levels)
{
    int previous = m_max_depth;
    m_max_depth = std::max(m_max_depth, m_depth + levels);
    return previous;
}

// The cursor must be on the opening bracket. The depth is checked before the bracket is consumed,
// so the error names the bracket that goes too deep. The recursive methods rely on this limit to
// bound their use of the stack.
void TextReader::enter()
{
    if (++m_depth > m_max_depth)
        fail_peek("recursion limit exceeded");
    ++m_pos;
}

// Starts with first set to true and is called until it returns false. It consumes the comma
// between members and the key, leaving the colon to colon(); on false the closing brace is
// consumed but the nesting level is not left, which is the caller's part. The key has the lifetime
// of a read_string() result, so the next call may overwrite it.
bool TextReader::next_key(bool& first, std::string_view& key, std::string& scratch)
{
    int c = peek();
    if (c == '}') {
        ++m_pos;
        return false;
    }
    // No comma is expected before the first member, so a stray one, as in "{,", falls through to
    // the check for a quotation mark below.
    if (first) {
        first = false;
    } else if (c == ',') {
        ++m_pos;
        c = peek();
        if (c == '}')
            fail_peek("trailing comma");
        if (c == end_of_input)
            fail_peek("EOF while parsing a value");
    } else if (c == end_of_input) {
        fail_peek("EOF while parsing an object");
    } else {
        fail_peek("expected `,` or `}`");
    }
    if (c == end_of_input)
        fail_peek("EOF while parsing an object");
    if (c != '"')
        fail_peek("key must be a string");
    key = read_string(scratch);
    return true;
}

void TextReader::colon()
{
    int c = peek();
    if (c == ':') {
        ++m_pos;
        return;
    }
    if (c == end_of_input)
        fail_peek("EOF while parsing an object");
    fail_peek("expected `:`");
}

// On true the cursor is before an element that the caller must read; on false the closing bracket
// is consumed and leave() is still due. What follows a comma is checked only for a closing
// bracket: for "[1," the element's own reader reports the end of the text.
bool TextReader::next_element(bool& first)
{
    int c = peek();
    if (c == ']') {
        ++m_pos;
        return false;
    }
    if (first) {
        if (c == end_of_input)
            fail_peek("EOF while parsing a list");
        first = false;
        return true;
    }
    if (c == ',') {
        ++m_pos;
        if (peek() == ']')
            fail_peek("trailing comma");
        return true;
    }
    if (c == end_of_input)
        fail_peek("EOF while parsing a list");
    fail_peek("expected `,` or `]`");
}

// A fast path for arrays of bytes written without blanks. It never fails: at the first element it
// does not recognise it stops, with cursor and first as next_element() expects them, and the
// general path reads on or reports the error. From "12,7, 9]" it takes 12 and 7 and stops on the
// second comma because of the blank.
void TextReader::read_plain_bytes(std::vector<std::uint8_t>& out, bool& first)
{
    const char* text = m_text.data();
    const std::size_t size = m_text.size();
    auto digit = [&](std::size_t at) { return at < size && text[at] >= '0' && text[at] <= '9'; };
    for (;;) {
        // 1. After the first element, a comma right after the last one.
        std::size_t at = m_pos;
        if (!first) {
            if (at >= size || text[at] != ',')
                return;
            ++at;
        }

        // 2. One to three digits, without a leading zero, at most 255.
        if (!digit(at))
            return;
        unsigned value = static_cast<unsigned>(text[at++] - '0');
        if (value != 0) {
            for (int more = 0; more < 2 && digit(at); ++more)
                value = value * 10 + static_cast<unsigned>(text[at++] - '0');
        }
        // A digit still following means a leading zero, as in "07", or more than three digits;
        // such an element is left to the general path.
        if (value > 255 || digit(at))
            return;

        // 3. The element must end right there.
        if (at >= size || (text[at] != ',' && text[at] != ']'))
            return;
        out.push_back(static_cast<std::uint8_t>(value));
        // The cursor moves only once an element is complete, so a rejected one is left whole,
        // together with the comma before it.
        m_pos = at;
        first = false;
    }
}

// For arrays of a fixed length, once the last expected element is read: only the closing bracket
// may follow. Another element is refused without being read. The nesting level is left to the
// caller.
void TextReader::end_fixed_array()
{
    int c = peek();
    if (c == ']') {
        ++m_pos;
        return;
    }
    if (c == ',') {
        ++m_pos;
        if (peek() == ']')
            fail_peek("trailing comma");
        fail_peek("trailing characters");
    }
    if (c == end_of_input)
        fail_peek("EOF while parsing a list");
    fail_peek("trailing characters");
}

// Reads the value by the same methods as parse(), so a skipped value must be just as valid: bad
// escapes, numbers out of range and too deep nesting still fail. Only the building of a Value is
// saved.
void TextReader::skip_value()
{
    std::string scratch;
    switch (peek()) {
    case 'n':
        return read_null();
    case 't':
    case 'f':
        read_bool();
        return;
    case '"':
        read_string(scratch);
        return;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        read_number();
        return;
    case '[': {
        enter();
        bool first = true;
        while (next_element(first))
            skip_value();
        return leave();
    }
    case '{': {
        enter();
        bool first = true;
        std::string_view key;
        while (next_key(first, key, scratch)) {
            colon();
            skip_value();
        }
        return leave();
    }
    case end_of_input:
        fail_peek("EOF while parsing a value");
    default:
        fail_peek("expected value");
    }
}

// The two differ only in their objects, at every level: parse_value() sorts the members and keeps
// the last of repeated keys, parse_content() keeps them as they stand in the text.
Value TextReader::parse_value() { return parse(true); }
Value TextReader::parse_content() { return parse(false); }

Value TextReader::parse(bool sorted)
{
    std::string scratch;
    switch (peek()) {
    case 'n':
        read_null();
        return Value();
    case 't':
    case 'f':
        return Value(read_bool());
    case '"':
        return Value(std::string(read_string(scratch)));
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
        Number n = read_number();
        switch (n.kind) {
        case Number::Kind::Unsigned: return Value(n.u);
        case Number::Kind::Signed: return Value(n.i);
        case Number::Kind::Float: return Value(n.f);
        }
        HV_UNREACHABLE("unknown number kind");
    }
    case '[': {
        enter();
        Array array;
        bool first = true;
        while (next_element(first))
            array.push_back(parse(sorted));
        leave();
        return Value(std::move(array));
    }
    case '{': {
        enter();
        std::vector<Member> members;
        bool first = true;
        std::string_view key;
        while (next_key(first, key, scratch)) {
            // The view may point into scratch, which this loop reuses for the next key, so the
            // member gets its own copy.
            std::string owned(key);
            colon();
            members.push_back(Member { std::move(owned), parse(sorted) });
        }
        leave();
        return Value(sorted ? Object::from_members(std::move(members)) : Object::unsorted(std::move(members)));
    }
    case end_of_input:
        fail_peek("EOF while parsing a value");
    default:
        fail_peek("expected value");
    }
}

// To be called after the outermost value: only blanks may remain, so "1 2" fails at the 2.
void TextReader::finish()
{
    if (peek() != end_of_input)
        fail_peek("trailing characters");
}

std::string describe_string(std::string_view s)
{
    std::string out = "string \"";
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0: out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u{";
                if (c >= 16)
                    out.push_back(ascii::hex_digit(c >> 4, ascii::Case::lower));
                out.push_back(ascii::hex_digit(c & 15, ascii::Case::lower));
                out += "}";
            } else {
                out.push_back(ch);
            }
        }
    }
    out += "\"";
    return out;
}

namespace {

std::string describe_float(double d)
{
    char buffer[40];
    // Only NaN differs from itself. It and the infinities are handled first because format_float()
    // takes only finite numbers.
    if (d != d)
        return "floating point `NaN`";
    if (d == 1.0 / 0.0)
        return "floating point `inf`";
    if (d == -1.0 / 0.0)
        return "floating point `-inf`";
    return "floating point `" + std::string(buffer, format_float(d, buffer)) + "`";
}

} // namespace

std::string describe(const Number& number)
{
    switch (number.kind) {
    case Number::Kind::Unsigned: return "integer `" + std::to_string(number.u) + "`";
    case Number::Kind::Signed: return "integer `" + std::to_string(number.i) + "`";
    case Number::Kind::Float: return describe_float(number.f);
    }
    HV_UNREACHABLE("unknown number kind");
}

// Uses the same words as describe(const Number&) and fail_invalid_type(), so a mismatch reads
// alike whether it was found in text or in a value tree.
std::string describe(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Kind::Unsigned: return "integer `" + std::to_string(value.as_unsigned()) + "`";
    case Value::Kind::Signed: return "integer `" + std::to_string(value.as_signed()) + "`";
    case Value::Kind::Float: return describe_float(value.as_float());
    case Value::Kind::String: return describe_string(value.as_string());
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
    }
    HV_UNREACHABLE("unknown JSON value kind");
}

// The wording depends on where the value comes from: buffered content names the count, as in "1
// element in sequence" or "3 elements in sequence", and other values get a fixed phrase without
// it.
std::string ValueReader::too_long_expectation(std::size_t count) const
{
    if (!in_buffered_content())
        return "fewer elements in array";
    return std::to_string(count) + (count == 1 ? " element in sequence" : " elements in sequence");
}

// Words the list of accepted tags by its length: `a`, then `a` or `b`, and from three on one of
// `a`, `b`, `c`. The pointer is not read when count is 0.
std::string expected_variants(const std::string_view* tags, std::size_t count)
{
    auto quoted = [](std::string_view tag) { return "`" + std::string(tag) + "`"; };
    switch (count) {
    case 0: return "there are no variants";
    case 1: return quoted(tags[0]);
    case 2: return quoted(tags[0]) + " or " + quoted(tags[1]);
    default: {
        std::string out = "one of ";
        for (std::size_t i = 0; i < count; ++i) {
            if (i)
                out += ", ";
            out += quoted(tags[i]);
        }
        return out;
    }
    }
}

} // namespace hv::json

#include "hv/json/codec.hpp"

namespace hv::json {

std::expected<Value, Error> parse(std::string_view text)
{
    return from_text<Value>(text);
}

// Turns the reader's exception into a returned error. finish() is inside the try block, so text
// after the value is reported the same way; exceptions of other types pass through.
std::expected<Value, Error> parse_content(std::string_view text)
{
    TextReader reader(text);
    try {
        Value value = reader.parse_content();
        reader.finish();
        return value;
    } catch (Error& error) {
        return std::unexpected(std::move(error));
    }
}

} // namespace hv::json
