/*
 * Implements the string, property key and value types of the script engine. A string holds UTF-8
 * text in a reference-counted record, with its UTF-16 length and an ASCII flag that must be
 * updated whenever the text changes. ASCII text is indexed directly, while other text is decoded
 * from the front. A Value is a tagged union: factories build the payload with placement new,
 * destroy() ends it, and copies and moves go through copy_from and move_from, so the tag must
 * match the live member at all times.
 */
#include "hv/jsvm/value.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"

namespace hv::jsvm {

namespace {

// The top bit of each of eight bytes. In UTF-8 that bit is clear only for ASCII bytes.
constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

std::uint64_t load_word(const char* bytes)
{
    // Copied with memcpy because the text may start at any alignment. Byte order does not matter,
    // since the mask is the same for each byte.
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

// A 77-byte text takes one 64-byte block, one eight-byte word and five single bytes. Empty text
// passes all three loops and counts as ASCII.
bool is_ascii(std::string_view text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    // 1. Long texts: 64 bytes per test.
    while (left >= 64) {
        // OR-ing eight words first leaves one branch per block; a high bit from any of the 64
        // bytes survives into the test.
        std::uint64_t any = 0;
        for (int i = 0; i < 8; ++i)
            any |= load_word(p + i * 8);
        if (any & high_bits)
            return false;
        p += 64, left -= 64;
    }
    // 2. Eight bytes per test, then the tail.
    while (left >= 8) {
        if (load_word(p) & high_bits)
            return false;
        p += 8, left -= 8;
    }
    // The last one to seven bytes are read singly, as a whole word would reach past the end of the
    // view.
    for (; left > 0; ++p, --left) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

// Needs valid UTF-8, since it only looks at lead bytes. "a", U+20AC and U+1F600 take 1 + 3 + 4
// bytes and count as 1 + 1 + 2 = 4 units.
std::uint64_t utf16_length(std::string_view text)
{
    // Every byte that is not a continuation byte starts a character; a four-byte
    // lead adds the second unit of its surrogate pair.
    std::uint64_t units = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

JsStr::JsStr() : m_inner(Rc<StrInner>::make()) { }

JsStr::JsStr(std::string text) : m_inner(Rc<StrInner>::make())
{
    StrInner& inner = *m_inner;
    if (is_ascii(text)) {
        // The size is read before the text is moved away below.
        inner.len16 = text.size();
        inner.ascii = true;
        inner.text = std::move(text);
        return;
    }
    // Repair comes before measuring: the length count and the later decoding both rely on
    // well-formed text.
    if (!utf8::is_valid(text))
        text = utf8::lossy(text);
    inner.len16 = utf16_length(text);
    inner.ascii = false;
    inner.text = std::move(text);
}

JsStr::JsStr(std::string_view text) : JsStr(std::string(text)) { }

// Takes the length and flag on the caller's word. A length larger than the text really has would
// send code_unit past the last character and into its unreachable end.
JsStr JsStr::measured(std::string text, std::uint64_t len16, bool ascii)
{
    auto inner = Rc<StrInner>::make();
    inner->text = std::move(text);
    inner->len16 = len16;
    inner->ascii = ascii;
    return JsStr(std::move(inner));
}

// Only the added piece is scanned and measured; the existing length and flag are combined with it
// in append_measured.
void JsStr::append(std::string_view text)
{
    if (is_ascii(text))
        return append_measured(text, text.size(), true);
    if (!utf8::is_valid(text)) {
        std::string repaired = utf8::lossy(text);
        return append_measured(repaired, utf16_length(repaired), false);
    }
    append_measured(text, utf16_length(text), false);
}

void JsStr::append(const JsStr& other)
{
    // Keep the tail alive: it may be this very record.
    Rc<StrInner> tail = other.m_inner;
    // When a string is appended to itself, the extra reference held by the tail makes the record
    // shared, so append_measured joins into a new record and leaves the one being read untouched.
    append_measured(tail->text, tail->len16, tail->ascii);
}

void JsStr::append_measured(std::string_view text, std::uint64_t len16, bool ascii)
{
    // Leaving early also keeps an empty append from splitting off a copy of a shared record.
    if (text.empty())
        return;
    // 1. Nobody else can see this record: grow it in place.
    if (m_inner.unique()) {
        StrInner& inner = *m_inner;
        inner.text.append(text);
        inner.len16 += len16;
        inner.ascii = inner.ascii && ascii;
        return;
    }

    // 2. Shared: this handle moves to a new record with the joined text.
    std::string joined;
    joined.reserve(m_inner->text.size() + text.size());
    joined.append(m_inner->text).append(text);
    *this = measured(std::move(joined), m_inner->len16 + len16, m_inner->ascii && ascii);
}

// Bounds count UTF-16 units. With "a", U+1F600, "b" (length 4), slice16(2, 4) holds only the low
// half of the pair, so it gives U+FFFD and "b", still two units long.
JsStr JsStr::slice16(std::uint64_t start, std::uint64_t end) const
{
    const StrInner& inner = *m_inner;
    // The end is clamped first and the start then clamped to it, so a start beyond the end gives
    // an empty string and end - start cannot wrap.
    end = std::min(end, inner.len16);
    start = std::min(start, end);
    // The full range shares the existing record instead of copying its text.
    if (start == 0 && end == inner.len16)
        return *this;
    if (inner.ascii)
        return measured(inner.text.substr(start, end - start), end - start, true);

    // Walk the characters, keeping those inside [start, end); a pair with only one
    // half inside leaves that half as U+FFFD.
    std::string out;
    std::string_view text = inner.text;
    std::uint64_t position = 0;
    std::size_t offset = 0;
    while (offset < text.size() && position < end) {
        utf8::Decoded d = utf8::decode(text, offset);
        if (d.code_point >= 0x10000) {
            bool high = position >= start && position < end;
            bool low = position + 1 >= start && position + 1 < end;
            if (high && low)
                out.append(text.substr(offset, d.length));
            else if (high || low)
                utf8::append(out, utf8::replacement_character);
            position += 2;
        } else {
            if (position >= start)
                out.append(text.substr(offset, d.length));
            position += 1;
        }
        offset += d.length;
    }
    // A slice of non-ASCII text can itself be ASCII, and finding that out here gives later calls
    // the direct path. The length needs no recount, because a cut pair leaves one replacement
    // character of one unit.
    bool ascii = is_ascii(out);
    return measured(std::move(out), end - start, ascii);
}

// Constant time for ASCII text; otherwise it decodes from the first character on each call, so a
// loop over positions is quadratic.
std::optional<std::uint16_t> JsStr::code_unit(std::uint64_t position) const
{
    const StrInner& inner = *m_inner;
    if (position >= inner.len16)
        return std::nullopt;
    if (inner.ascii)
        return static_cast<unsigned char>(inner.text[position]);

    std::string_view text = inner.text;
    std::uint64_t at = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        utf8::Decoded d = utf8::decode(text, offset);
        if (d.code_point >= 0x10000) {
            // Splits the character into its surrogate pair. For U+1F600, v is 0xF600, giving
            // 0xD83D for the high half and 0xDC00 + 0x200 = 0xDE00 for the low half.
            char32_t v = d.code_point - 0x10000;
            if (position == at)
                return static_cast<std::uint16_t>(0xD800 + (v >> 10));
            if (position == at + 1)
                return static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF));
            at += 2;
        } else {
            if (position == at)
                return static_cast<std::uint16_t>(d.code_point);
            at += 1;
        }
        offset += d.length;
    }
    HV_UNREACHABLE("string length disagrees with its text");
}

// Accepts only the canonical decimal form, so that each index has exactly one spelling: "7" is an
// index, while "07", "+7" and "7.0" are not.
std::optional<std::uint32_t> array_index(std::string_view text)
{
    // Ten digits are enough for the largest index and keep the sum below 10^10, far from
    // overflowing 64 bits.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    if (text[0] == '0' && text.size() > 1)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // A JavaScript array is at most 4294967295 long, so the last index is 4294967294.
    if (value >= 4294967295ULL)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> Key::array_index() const
{
    if (const JsStr* text = str())
        return jsvm::array_index(text->text());
    return std::nullopt;
}

// Symbols match by identity and strings by content. The kinds are compared first because sym() and
// str() are dereferenced without a further check.
bool operator==(const Key& a, const Key& b)
{
    if (a.is_symbol() != b.is_symbol())
        return false;
    if (a.is_symbol())
        return a.sym()->same(*b.sym());
    return *a.str() == *b.str();
}

Value Value::boolean(bool value)
{
    Value v(Tag::Bool);
    v.m_bool = value;
    return v;
}

Value Value::number(double value)
{
    Value v(Tag::Number);
    v.m_number = value;
    return v;
}

Value Value::string(JsStr value)
{
    Value v(Tag::String);
    // The member is raw storage until this point, so it has to be constructed in place; assigning
    // would treat garbage as a live string.
    new (&v.m_string) JsStr(std::move(value));
    return v;
}

Value Value::bigint(BigIntRef value)
{
    HV_ASSERT(static_cast<bool>(value), "BigInt value without a payload");
    Value v(Tag::BigInt);
    new (&v.m_bigint) BigIntRef(std::move(value));
    return v;
}

Value Value::symbol(SymbolRef value)
{
    HV_ASSERT(static_cast<bool>(value), "symbol value without a payload");
    Value v(Tag::Symbol);
    new (&v.m_symbol) SymbolRef(std::move(value));
    return v;
}

Value Value::object(Obj value)
{
    HV_ASSERT(static_cast<bool>(value), "object value without a payload");
    Value v(Tag::Object);
    new (&v.m_object) Obj(std::move(value));
    return v;
}

// Resetting the tag makes a second call harmless, which the destructor relies on for values that
// were already moved from.
void Value::destroy()
{
    switch (m_tag) {
    case Tag::String: m_string.~JsStr(); break;
    case Tag::BigInt: m_bigint.~BigIntRef(); break;
    case Tag::Symbol: m_symbol.~SymbolRef(); break;
    case Tag::Object: m_object.~Obj(); break;
    default: break;
    }
    m_tag = Tag::Undefined;
    m_number = 0;
}

// Expects a value without a live payload, as it overwrites the tag and constructs over the
// storage. Callers holding a payload must end it first or its reference leaks.
void Value::copy_from(const Value& other)
{
    m_tag = other.m_tag;
    switch (m_tag) {
    case Tag::String: new (&m_string) JsStr(other.m_string); break;
    case Tag::BigInt: new (&m_bigint) BigIntRef(other.m_bigint); break;
    case Tag::Symbol: new (&m_symbol) SymbolRef(other.m_symbol); break;
    case Tag::Object: new (&m_object) Obj(other.m_object); break;
    case Tag::Bool: m_bool = other.m_bool; break;
    default: m_number = other.m_number; break;
    }
}

// Has the same precondition as copy_from. The source still holds a moved-from payload, so
// destroy() ends that and leaves the source Undefined.
void Value::move_from(Value& other)
{
    m_tag = other.m_tag;
    switch (m_tag) {
    case Tag::String: new (&m_string) JsStr(std::move(other.m_string)); break;
    case Tag::BigInt: new (&m_bigint) BigIntRef(std::move(other.m_bigint)); break;
    case Tag::Symbol: new (&m_symbol) SymbolRef(std::move(other.m_symbol)); break;
    case Tag::Object: new (&m_object) Obj(std::move(other.m_object)); break;
    case Tag::Bool: m_bool = other.m_bool; break;
    default: m_number = other.m_number; break;
    }
    other.destroy();
}

Value::Value(const Value& other) { copy_from(other); }
Value::Value(Value&& other) noexcept { move_from(other); }

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        // The copy is made before the old payload goes, since `other` may live inside an object
        // that only this value keeps alive.
        Value copy(other);
        destroy();
        move_from(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other) {
        // The old payload may own the record `other` lives in: release it last.
        Value old(std::move(*this));
        move_from(other);
    }
    return *this;
}

Value::~Value() { destroy(); }

bool Value::as_bool() const
{
    HV_ASSERT(m_tag == Tag::Bool, "value is not a boolean");
    return m_bool;
}

double Value::as_number() const
{
    HV_ASSERT(m_tag == Tag::Number, "value is not a number");
    return m_number;
}

const JsStr& Value::as_string() const
{
    HV_ASSERT(m_tag == Tag::String, "value is not a string");
    return m_string;
}

const BigInt& Value::as_bigint() const
{
    HV_ASSERT(m_tag == Tag::BigInt, "value is not a BigInt");
    return m_bigint->value;
}

const BigIntRef& Value::bigint_ref() const
{
    HV_ASSERT(m_tag == Tag::BigInt, "value is not a BigInt");
    return m_bigint;
}

const SymbolRef& Value::as_symbol() const
{
    HV_ASSERT(m_tag == Tag::Symbol, "value is not a symbol");
    return m_symbol;
}

const Obj& Value::as_object() const
{
    HV_ASSERT(m_tag == Tag::Object, "value is not an object");
    return m_object;
}

// Both zeros, NaN, the empty string and a zero BigInt are false. Symbols and objects are true
// whatever they hold.
bool Value::truthy() const
{
    switch (m_tag) {
    case Tag::Bool: return m_bool;
    case Tag::Number: return !(m_number == 0 || std::isnan(m_number));
    case Tag::String: return !m_string.text().empty();
    case Tag::BigInt: return !m_bigint->value.is_zero();
    case Tag::Symbol:
    case Tag::Object: return true;
    case Tag::Undefined:
    case Tag::Null:
    case Tag::Empty: return false;
    }
    HV_UNREACHABLE("unknown value tag");
}

bool strict_equals(const Value& a, const Value& b)
{
    if (a.tag() != b.tag())
        return false;
    switch (a.tag()) {
    case Value::Tag::Undefined:
    case Value::Tag::Null: return true;
    // Empty is not equal even to itself.
    case Value::Tag::Empty: return false;
    case Value::Tag::Bool: return a.as_bool() == b.as_bool();
    // Plain double comparison gives the JavaScript rule: NaN differs from itself, and 0 equals -0.
    case Value::Tag::Number: return a.as_number() == b.as_number();
    case Value::Tag::String: return a.as_string() == b.as_string();
    // A shared payload settles the answer without comparing magnitudes; separate payloads still
    // compare by value.
    case Value::Tag::BigInt: return a.bigint_ref().same(b.bigint_ref()) || a.as_bigint() == b.as_bigint();
    case Value::Tag::Symbol: return a.as_symbol().same(b.as_symbol());
    case Value::Tag::Object: return a.as_object().same(b.as_object());
    }
    HV_UNREACHABLE("unknown value tag");
}

} // namespace hv::jsvm
