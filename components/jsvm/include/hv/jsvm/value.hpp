// The JavaScript engine's values: the tagged `Value`, strings held as UTF-8 and
// measured in UTF-16 code units (`JsStr`), symbols, property keys, strict equality,
// ToBoolean and the FNV-1a hash of property tables and collections.
//
// Strings never hold lone surrogates: wherever UTF-16 units become a string again
// (slicing through a pair), an unpaired half becomes U+FFFD. Values are cheap
// handles; string, BigInt, symbol and object payloads are shared, counted records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hv/jsvm/bigint.hpp"
#include "hv/jsvm/forward.hpp"
#include "hv/jsvm/rc.hpp"

namespace hv::jsvm {

struct StrInner final : Counted {
    std::string text;
    // The JavaScript length: UTF-16 code units (a character above U+FFFF counts 2).
    std::uint64_t len16 = 0;
    // Every byte is below 0x80, so UTF-16 positions are byte positions.
    bool ascii = true;
};

// A shared, immutable-to-observers string.
class JsStr {
public:
    // The empty string.
    JsStr();
    // Measures the text; ill-formed UTF-8 is repaired with U+FFFD (the standard
    // maximal-subpart rule), so a string is always well formed. O(length).
    explicit JsStr(std::string text);
    explicit JsStr(std::string_view text);
    explicit JsStr(const char* text) : JsStr(std::string_view(text)) { }

    std::string_view text() const { return m_inner->text; }
    std::string str() const { return m_inner->text; }
    std::uint64_t len16() const { return m_inner->len16; }
    bool ascii() const { return m_inner->ascii; }

    // Appends in place when this handle is the only one to its record (amortised
    // growth); otherwise this handle moves to a new record and other holders keep
    // the old text. O(appended length), plus a copy when shared.
    void append(std::string_view text);
    void append(const JsStr& other);

    // The UTF-16 units [start, end): end is clamped to the length and start to end.
    // The whole string gives back the same record. A surrogate pair cut by a bound
    // leaves its half as U+FFFD. O(end - start) for ASCII, O(length) otherwise.
    JsStr slice16(std::uint64_t start, std::uint64_t end) const;
    // The UTF-16 unit at `position` (a surrogate half for characters above U+FFFF);
    // none past the end. O(1) for ASCII, O(position) otherwise.
    std::optional<std::uint16_t> code_unit(std::uint64_t position) const;

    // Whether both handles share one record.
    bool same(const JsStr& other) const { return m_inner.same(other.m_inner); }
    // Equal texts (identity first). Well-formed UTF-8 bytes are equal exactly when
    // the UTF-16 units are.
    friend bool operator==(const JsStr& a, const JsStr& b) { return a.same(b) || a.text() == b.text(); }
    friend bool operator==(const JsStr& a, std::string_view b) { return a.text() == b; }

private:
    JsStr(Rc<StrInner> inner) : m_inner(std::move(inner)) { }
    static JsStr measured(std::string text, std::uint64_t len16, bool ascii);
    void append_measured(std::string_view text, std::uint64_t len16, bool ascii);

    Rc<StrInner> m_inner;
};

// Whether every byte is below 0x80 (eight bytes at a time, 64 at a time on long texts).
bool is_ascii(std::string_view text);
// The number of UTF-16 units of well-formed UTF-8 text.
std::uint64_t utf16_length(std::string_view text);

// A symbol, compared by identity.
struct Symbol final : Counted {
    explicit Symbol(std::optional<JsStr> description_, bool is_private_ = false, bool registered_ = false)
        : description(std::move(description_))
        , is_private(is_private_)
        , registered(registered_)
    {
    }

    // None for Symbol() without an argument.
    std::optional<JsStr> description;
    // A per-class private name (keys `#name` members, never listed).
    bool is_private = false;
    // Made by Symbol.for.
    bool registered = false;
};
using SymbolRef = Rc<Symbol>;

// A BigInt payload, shared by the values that hold it.
struct BigIntCell final : Counted {
    explicit BigIntCell(BigInt value_) : value(std::move(value_)) { }
    const BigInt value;
};
using BigIntRef = Rc<BigIntCell>;

// The value of an array-index text: 1 to 10 decimal digits, no leading zero (except
// "0" itself), below 4294967295.
std::optional<std::uint32_t> array_index(std::string_view text);

// A property key: a string (compared by text) or a symbol (by identity). Numeric
// names are string keys in canonical decimal form.
class Key {
public:
    Key(JsStr text) : m_key(std::move(text)) { }
    Key(SymbolRef symbol) : m_key(std::move(symbol)) { }

    bool is_symbol() const { return m_key.index() == 1; }
    // The string of a string key; none for a symbol.
    const JsStr* str() const { return std::get_if<JsStr>(&m_key); }
    // The symbol of a symbol key; none for a string.
    const SymbolRef* sym() const { return std::get_if<SymbolRef>(&m_key); }

    // The index of an array-index string key; none for other keys.
    std::optional<std::uint32_t> array_index() const;

    friend bool operator==(const Key& a, const Key& b);

private:
    std::variant<JsStr, SymbolRef> m_key;
};

// A tagged JavaScript value. The tag numbers are fixed: the engine switches on them.
class Value {
public:
    enum class Tag : std::uint8_t {
        Undefined = 0,
        Null = 1,
        Bool = 2,
        Number = 3,
        String = 4,
        BigInt = 5,
        Symbol = 6,
        Object = 7,
        // Internal marker (uninitialised binding, array hole, unformatted stack,
        // `this` before super()); never visible to scripts.
        Empty = 8,
    };

    Value() : m_tag(Tag::Undefined), m_number(0) { }
    static Value undefined() { return Value(); }
    static Value null() { return Value(Tag::Null); }
    static Value empty() { return Value(Tag::Empty); }
    static Value boolean(bool value);
    static Value number(double value);
    static Value string(JsStr value);
    static Value string(std::string_view text) { return string(JsStr(text)); }
    static Value bigint(BigInt value) { return bigint(BigIntRef::make(std::move(value))); }
    static Value bigint(BigIntRef value);
    static Value symbol(SymbolRef value);
    static Value object(Obj value);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Tag tag() const { return m_tag; }
    bool is(Tag tag) const { return m_tag == tag; }

    // The payloads; asking for another tag's payload is a programming error (panics).
    bool as_bool() const;
    double as_number() const;
    const JsStr& as_string() const;
    const BigInt& as_bigint() const;
    const BigIntRef& bigint_ref() const;
    const SymbolRef& as_symbol() const;
    const Obj& as_object() const;

    // ToBoolean.
    bool truthy() const;

private:
    explicit Value(Tag tag) : m_tag(tag), m_number(0) { }
    void destroy();
    void copy_from(const Value& other);
    void move_from(Value& other);

    Tag m_tag;
    union {
        bool m_bool;
        double m_number;
        JsStr m_string;
        BigIntRef m_bigint;
        SymbolRef m_symbol;
        Obj m_object;
    };
};

// IsStrictlyEqual: NaN is unequal to itself, +0 equals -0, strings and BigInts by
// value, symbols and objects by identity; Empty equals nothing.
bool strict_equals(const Value& a, const Value& b);

// 64-bit FNV-1a, the hash of property-table indexes and collection keys.
class Fnv {
public:
    static constexpr std::uint64_t basis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t prime = 0x100000001b3ULL;

    void write(std::string_view bytes)
    {
        for (char c : bytes)
            write_byte(static_cast<std::uint8_t>(c));
    }
    void write_byte(std::uint8_t byte) { m_state = (m_state ^ byte) * prime; }
    std::uint64_t finish() const { return m_state; }

    // A string key: its UTF-8 bytes followed by the byte 0xFF.
    static std::uint64_t hash_key(std::string_view text)
    {
        Fnv fnv;
        fnv.write(text);
        fnv.write_byte(0xFF);
        return fnv.finish();
    }
    // Hashes a string key, so hash maps can be keyed by `JsStr`.
    std::size_t operator()(const JsStr& key) const { return static_cast<std::size_t>(hash_key(key.text())); }

private:
    std::uint64_t m_state = basis;
};

} // namespace hv::jsvm
