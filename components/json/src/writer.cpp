#include "hv/json/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/json/error.hpp"
#include "hv/json/value.hpp"

namespace hv::json {

std::string Error::display() const
{
    if (line == 0)
        return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace {

// 0: the byte is written as it is; otherwise the letter of its short escape, or 'u'.
constexpr std::array<char, 256> escape_table = [] {
    std::array<char, 256> table {};
    for (int c = 0; c < 0x20; ++c)
        table[c] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

// Whether any of eight bytes needs an escape: one below 0x20, a quotation mark or a
// backslash (each test exact for "any").
bool word_needs_escape(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    auto has_zero_byte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return ((word - ones * 0x20) & ~word & highs) | has_zero_byte(word ^ (ones * '"')) | has_zero_byte(word ^ (ones * '\\'));
}

// The index of the first byte of s at or after `from` that needs an escape, or s.size():
// eight bytes at a time while none does.
std::size_t next_escape(std::string_view s, std::size_t from)
{
    std::size_t i = from;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word_needs_escape(word))
            break;
    }
    for (; i < s.size(); ++i) {
        if (escape_table[static_cast<unsigned char>(s[i])] != 0)
            return i;
    }
    return i;
}

} // namespace

// Writes the quoted, escaped form of s through put(text) and put(char).
template <typename Out>
void write_escaped(Out& out, std::string_view s)
{
    out.put('"');
    std::size_t run_start = 0;
    for (std::size_t i = next_escape(s, 0); i < s.size(); i = next_escape(s, i + 1)) {
        char escape = escape_table[static_cast<unsigned char>(s[i])];
        out.put(s.substr(run_start, i - run_start));
        run_start = i + 1;
        char sequence[6] = { '\\', escape, '0', '0', 0, 0 };
        if (escape == 'u') {
            auto byte = static_cast<unsigned char>(s[i]);
            sequence[4] = ascii::hex_digit(byte >> 4, ascii::Case::lower);
            sequence[5] = ascii::hex_digit(byte & 15, ascii::Case::lower);
            out.put(std::string_view(sequence, 6));
        } else {
            out.put(std::string_view(sequence, 2));
        }
    }
    out.put(s.substr(run_start));
    out.put('"');
}

void append_escaped(std::string& out, std::string_view s)
{
    struct Appender {
        std::string& out;
        void put(char c) { out.push_back(c); }
        void put(std::string_view text) { out.append(text); }
    } appender { out };
    write_escaped(appender, s);
}

std::size_t format_float(double d, char* buffer, FloatStyle style)
{
    char* out = buffer;
    if (std::signbit(d)) {
        *out++ = '-';
        d = -d;
    }
    if (d == 0) {
        std::memcpy(out, "0.0", 3);
        return out + 3 - buffer;
    }

    // 1. The shortest round-trip digits and their decimal exponent.
    char scientific[32];
    auto [end, ec] = std::to_chars(scientific, scientific + sizeof scientific, d, std::chars_format::scientific);
    HV_ASSERT(ec == std::errc(), "float formatting failed");
    char digits[20];
    int count = 0;
    const char* p = scientific;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);

    // 2. Lay them out: plain decimals for moderate magnitudes, an exponent otherwise.
    int point = exponent + 1; // digits before the decimal point
    int last = exponent - (count - 1); // decimal exponent of the last digit
    if (last >= 0 && point <= 16) {
        std::memcpy(out, digits, count);
        out += count;
        std::memset(out, '0', last);
        out += last;
        std::memcpy(out, ".0", 2);
        out += 2;
    } else if (point > 0 && point <= 16) {
        std::memcpy(out, digits, point);
        out += point;
        *out++ = '.';
        std::memcpy(out, digits + point, count - point);
        out += count - point;
    } else if (point > -5 && point <= 0) {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', -point);
        out += -point;
        std::memcpy(out, digits, count);
        out += count;
    } else {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, count - 1);
            out += count - 1;
        }
        *out++ = 'e';
        if (style == FloatStyle::signed_exponent && point - 1 >= 0)
            *out++ = '+';
        out = std::to_chars(out, out + 8, point - 1).ptr;
    }
    return out - buffer;
}

Writer::~Writer()
{
    if (m_sink)
        flush();
}

void Writer::put(std::string_view text)
{
    if (!text.empty())
        std::memcpy(claim(text.size()), text.data(), text.size());
}

void Writer::put_escaped(std::string_view text)
{
    write_escaped(*this, text);
}

void Writer::grow(std::size_t count)
{
    // The room is not filled in first: every byte of it is written before it is read,
    // and zeroing megabytes of text only to overwrite them costs as much as the writing.
    m_out.resize_and_overwrite(std::max(m_length + count, m_out.size() * 2 + 256), [](char*, std::size_t size) { return size; });
}

void Writer::null()
{
    separate();
    put("null");
    wrote_value();
}

void Writer::boolean(bool b)
{
    separate();
    put(b ? std::string_view("true") : std::string_view("false"));
    wrote_value();
}

void Writer::number(std::uint64_t n)
{
    separate();
    char* at = claim(24);
    m_length -= 24 - static_cast<std::size_t>(std::to_chars(at, at + 24, n).ptr - at);
    wrote_value();
}

void Writer::number(std::int64_t n)
{
    separate();
    char* at = claim(24);
    m_length -= 24 - static_cast<std::size_t>(std::to_chars(at, at + 24, n).ptr - at);
    wrote_value();
}

void Writer::number(double d)
{
    if (!std::isfinite(d))
        return null();
    separate();
    char* at = claim(40);
    m_length -= 40 - format_float(d, at, m_float_style);
    wrote_value();
}

void Writer::string(std::string_view s)
{
    separate();
    put_escaped(s);
    wrote_value();
}

namespace {

// Each byte's decimal spelling after a comma, and its length with the comma.
struct ByteSpelling {
    char text[4];
    std::uint8_t length;
};

constexpr std::array<ByteSpelling, 256> byte_spellings = [] {
    std::array<ByteSpelling, 256> table {};
    for (int b = 0; b < 256; ++b) {
        ByteSpelling& s = table[b];
        int n = 0;
        s.text[n++] = ',';
        if (b >= 100)
            s.text[n++] = static_cast<char>('0' + b / 100);
        if (b >= 10)
            s.text[n++] = static_cast<char>('0' + b / 10 % 10);
        s.text[n++] = static_cast<char>('0' + b % 10);
        s.length = static_cast<std::uint8_t>(n);
    }
    return table;
}();

} // namespace

void Writer::byte_array(std::span<const std::uint8_t> bytes)
{
    begin_array();
    if (!bytes.empty()) {
        // The first byte without its comma.
        const ByteSpelling& first = byte_spellings[bytes[0]];
        put(std::string_view(first.text + 1, first.length - 1u));
    }
    // Chunks of the rest, each written into room claimed for its longest spellings (four
    // characters a byte) and handed to the sink between chunks, so the buffer stays small.
    constexpr std::size_t chunk = flush_threshold / 4;
    for (std::size_t start = 1; start < bytes.size(); start += chunk) {
        std::size_t count = std::min(chunk, bytes.size() - start);
        char* begin = claim(count * 4);
        char* out = begin;
        for (std::uint8_t b : bytes.subspan(start, count)) {
            // Four characters are always copied; the length says how many count.
            std::memcpy(out, byte_spellings[b].text, 4);
            out += byte_spellings[b].length;
        }
        m_length -= count * 4 - static_cast<std::size_t>(out - begin);
        if (m_sink && m_length >= flush_threshold)
            flush();
    }
    end_array();
}

void Writer::begin_object()
{
    separate();
    put('{');
    m_need_comma = false;
    if (m_pretty)
        ++m_depth;
}

void Writer::set_pretty(std::string_view indent_unit, int depth)
{
    m_pretty = true;
    m_indent_unit = indent_unit;
    m_depth = depth;
    m_continues_line = true;
}

void Writer::new_line()
{
    put('\n');
    for (int level = 0; level < m_depth; ++level)
        put(m_indent_unit);
}

// Before a value or key in the pretty layout: a value after its key stays on the
// key's line; anything else inside a container starts a line of its own.
void Writer::pretty_separate()
{
    if (m_continues_line) {
        m_continues_line = false;
        return;
    }
    if (m_need_comma)
        put(',');
    new_line();
}

// Ends a container; in the pretty layout a non-empty one closes on a line of its own.
void Writer::close(char bracket)
{
    if (m_pretty) {
        --m_depth;
        if (m_need_comma)
            new_line();
    }
    put(bracket);
    wrote_value();
}

void Writer::key(std::string_view k)
{
    separate();
    put_escaped(k);
    put(':');
    m_need_comma = false;
    if (m_pretty) {
        put(' ');
        m_continues_line = true;
    }
}

void Writer::plain_key(std::string_view k)
{
    if (m_pretty) [[unlikely]]
        return key(k);
    separate();
    char* at = claim(k.size() + 3);
    at[0] = '"';
    std::memcpy(at + 1, k.data(), k.size());
    at[k.size() + 1] = '"';
    at[k.size() + 2] = ':';
    m_need_comma = false;
}

void Writer::end_object()
{
    close('}');
}

void Writer::begin_array()
{
    separate();
    put('[');
    m_need_comma = false;
    if (m_pretty)
        ++m_depth;
}

void Writer::end_array()
{
    close(']');
}

void Writer::raw_value(std::string_view json)
{
    separate();
    put(json);
    wrote_value();
}

void Writer::value(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return null();
    case Value::Kind::Bool:
        return boolean(v.as_bool());
    case Value::Kind::Unsigned:
        return number(v.as_unsigned());
    case Value::Kind::Signed:
        return number(v.as_signed());
    case Value::Kind::Float:
        return number(v.as_float());
    case Value::Kind::String:
        return string(v.as_string());
    case Value::Kind::Array:
        begin_array();
        for (auto& element : v.as_array())
            value(element);
        return end_array();
    case Value::Kind::Object:
        begin_object();
        for (auto& member : v.as_object()) {
            key(member.key);
            value(member.value);
        }
        return end_object();
    }
    HV_UNREACHABLE("unknown JSON value kind");
}

std::string Writer::take()
{
    m_need_comma = false;
    m_continues_line = true;
    m_out.resize(m_length);
    m_length = 0;
    return std::exchange(m_out, {});
}

void Writer::flush()
{
    if (m_sink && m_length > 0) {
        m_sink->write(std::string_view(m_out.data(), m_length));
        m_length = 0;
    }
}

std::string to_text(const Value& v)
{
    Writer writer;
    writer.value(v);
    return writer.take();
}

} // namespace hv::json
