// Codecs: how each C++ type is written, read from text, read from a json::Value and
// turned into a json::Value. Built in: bool, integers (checked against their width),
// floating point, std::string, std::vector, std::set (an array in ascending order, read
// in any order with repeats kept once), std::optional (null is absent),
// std::map with text keys or unsigned keys (written as decimal text), std::pair
// (a two-element array), std::expected (an object with the single key "Ok" or "Err"),
// hv::Shared (the value it holds) and json::Value itself. Records, enumerations and unions get theirs from
// declarations (forward.hpp, record.hpp) through argument-dependent hooks.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "hv/base/shared.hpp"
#include "hv/json/error.hpp"
#include "hv/json/forward.hpp"
#include "hv/json/reader.hpp"
#include "hv/json/value.hpp"
#include "hv/json/writer.hpp"

namespace hv::json {

// How many tagged unions are being read from their buffered content right now. Below
// such a union the content rules apply: a nested union may name its alternative by
// index, and an array longer than its record is "N elements in sequence" rather than
// the value tree's "fewer elements in array". Reading runs on one thread at a time (the
// Python module holds the interpreter lock throughout), and the counter is back to zero
// after every read, so a plain counter serves.
inline int buffered_content_depth = 0;

struct BufferedContentScope {
    BufferedContentScope() { ++buffered_content_depth; }
    ~BufferedContentScope() { --buffered_content_depth; }
    BufferedContentScope(const BufferedContentScope&) = delete;
    BufferedContentScope& operator=(const BufferedContentScope&) = delete;
};

// The expectation named when an array read from a value holds more than `count` items.
inline std::string too_long_expectation(std::size_t count)
{
    if (buffered_content_depth == 0)
        return "fewer elements in array";
    return std::to_string(count) + (count == 1 ? " element in sequence" : " elements in sequence");
}

// Declared types: the hooks of HV_JSON_DECLARE and HV_JSON_DECLARE_ENUM.
template <typename T>
concept Declared = requires(Writer& w, const T& c, TextReader& r, T& m, const Value& v) {
    json_write(w, c);
    json_read(r, m);
    json_read_value(v, m);
    json_value(c);
};

template <Declared T>
struct Codec<T> {
    static void write(Writer& w, const T& v) { json_write(w, v); }
    static void read(TextReader& r, T& v) { json_read(r, v); }
    static void read(const Value& j, T& v) { json_read_value(j, v); }
    static Value to_value(const T& v) { return json_value(v); }
};

template <>
struct Codec<bool> {
    static void write(Writer& w, bool v) { w.boolean(v); }
    static void read(TextReader& r, bool& v)
    {
        int c = r.peek();
        if (c != 't' && c != 'f')
            r.fail_invalid_type("a boolean");
        v = r.read_bool();
    }
    static void read(const Value& j, bool& v)
    {
        if (!j.is_bool())
            fail("invalid type: " + describe(j) + ", expected a boolean");
        v = j.as_bool();
    }
    static Value to_value(bool v) { return Value(v); }
};

template <typename T>
constexpr std::string_view integer_name()
{
    if constexpr (std::is_signed_v<T>) {
        switch (sizeof(T)) {
        case 1: return "i8";
        case 2: return "i16";
        case 4: return "i32";
        default: return "i64";
        }
    } else {
        switch (sizeof(T)) {
        case 1: return "u8";
        case 2: return "u16";
        case 4: return "u32";
        default: return "u64";
        }
    }
}

// Converts a read number into T: a float is the wrong type, an integer outside T's
// range the wrong value. Returns the message, or an empty string on success.
template <std::integral T>
std::string integer_from(const Number& n, T& out)
{
    constexpr auto name = integer_name<T>();
    if (n.kind == Number::Kind::Float)
        return "invalid type: " + describe(n) + ", expected " + std::string(name);
    if (n.kind == Number::Kind::Unsigned) {
        if (n.u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return "invalid value: " + describe(n) + ", expected " + std::string(name);
        out = static_cast<T>(n.u);
        return {};
    }
    if constexpr (std::is_unsigned_v<T>) {
        return "invalid value: " + describe(n) + ", expected " + std::string(name);
    } else {
        if (n.i < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
            return "invalid value: " + describe(n) + ", expected " + std::string(name);
        out = static_cast<T>(n.i);
        return {};
    }
}

inline std::optional<Number> number_of(const Value& j)
{
    switch (j.kind()) {
    case Value::Kind::Unsigned: return Number { Number::Kind::Unsigned, j.as_unsigned(), 0, 0 };
    case Value::Kind::Signed: return Number { Number::Kind::Signed, 0, j.as_signed(), 0 };
    case Value::Kind::Float: return Number { Number::Kind::Float, 0, 0, j.as_float() };
    default: return std::nullopt;
    }
}

inline bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

template <typename T>
    requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
struct Codec<T> {
    static void write(Writer& w, T v)
    {
        if constexpr (std::is_signed_v<T>)
            w.number(static_cast<std::int64_t>(v));
        else
            w.number(static_cast<std::uint64_t>(v));
    }
    static void read(TextReader& r, T& v)
    {
        if (!starts_number(r.peek()))
            r.fail_invalid_type(integer_name<T>());
        auto message = integer_from(r.read_number(), v);
        if (!message.empty())
            r.fail_here(std::move(message));
    }
    static void read(const Value& j, T& v)
    {
        auto n = number_of(j);
        if (!n)
            fail("invalid type: " + describe(j) + ", expected " + std::string(integer_name<T>()));
        auto message = integer_from(*n, v);
        if (!message.empty())
            fail(std::move(message));
    }
    static Value to_value(T v)
    {
        if constexpr (std::is_signed_v<T>)
            return Value(static_cast<std::int64_t>(v));
        else
            return Value(static_cast<std::uint64_t>(v));
    }
};

template <std::floating_point T>
struct Codec<T> {
    static constexpr std::string_view name = sizeof(T) == 4 ? "f32" : "f64";
    static T from(const Number& n)
    {
        switch (n.kind) {
        case Number::Kind::Unsigned: return static_cast<T>(n.u);
        case Number::Kind::Signed: return static_cast<T>(n.i);
        case Number::Kind::Float: return static_cast<T>(n.f);
        }
        return 0;
    }
    static void write(Writer& w, T v) { w.number(static_cast<double>(v)); }
    static void read(TextReader& r, T& v)
    {
        if (!starts_number(r.peek()))
            r.fail_invalid_type(name);
        v = from(r.read_number());
    }
    static void read(const Value& j, T& v)
    {
        auto n = number_of(j);
        if (!n)
            fail("invalid type: " + describe(j) + ", expected " + std::string(name));
        v = from(*n);
    }
    static Value to_value(T v) { return Value(static_cast<double>(v)); }
};

template <>
struct Codec<std::string> {
    static void write(Writer& w, const std::string& v) { w.string(v); }
    static void read(TextReader& r, std::string& v)
    {
        if (r.peek() != '"')
            r.fail_invalid_type("a string");
        std::string scratch;
        auto s = r.read_string(scratch);
        if (s.data() == scratch.data())
            v = std::move(scratch);
        else
            v.assign(s);
    }
    static void read(const Value& j, std::string& v)
    {
        auto* s = j.if_string();
        if (!s)
            fail("invalid type: " + describe(j) + ", expected a string");
        v = *s;
    }
    static Value to_value(const std::string& v) { return Value(v); }
};

template <>
struct Codec<Value> {
    static void write(Writer& w, const Value& v) { w.value(v); }
    static void read(TextReader& r, Value& v) { v = r.parse_value(); }
    // A buffered value may hold objects in input order with repeated keys: the copy
    // restores key order and keeps the last of repeated keys.
    static void read(const Value& j, Value& v) { v = canonical(j); }
    static Value to_value(const Value& v) { return v; }
};

template <typename T>
struct Codec<std::optional<T>> {
    static void write(Writer& w, const std::optional<T>& v)
    {
        if (v)
            Codec<T>::write(w, *v);
        else
            w.null();
    }
    static void read(TextReader& r, std::optional<T>& v)
    {
        if (r.peek() == 'n') {
            r.read_null();
            v.reset();
            return;
        }
        v.emplace();
        Codec<T>::read(r, *v);
    }
    static void read(const Value& j, std::optional<T>& v)
    {
        if (j.is_null()) {
            v.reset();
            return;
        }
        v.emplace();
        Codec<T>::read(j, *v);
    }
    static Value to_value(const std::optional<T>& v) { return v ? Codec<T>::to_value(*v) : Value(); }
};

template <typename T>
struct Codec<std::vector<T>> {
    static void write(Writer& w, const std::vector<T>& v)
    {
        w.begin_array();
        for (auto& element : v)
            Codec<T>::write(w, element);
        w.end_array();
    }
    static void read(TextReader& r, std::vector<T>& v)
    {
        if (r.peek() != '[')
            r.fail_invalid_type("a sequence");
        v.clear();
        r.enter();
        bool first = true;
        while (r.next_element(first))
            Codec<T>::read(r, v.emplace_back());
        r.leave();
    }
    static void read(const Value& j, std::vector<T>& v)
    {
        auto* array = j.if_array();
        if (!array)
            fail("invalid type: " + describe(j) + ", expected a sequence");
        v.clear();
        v.reserve(array->size());
        for (auto& element : *array)
            Codec<T>::read(element, v.emplace_back());
    }
    static Value to_value(const std::vector<T>& v)
    {
        Array array;
        array.reserve(v.size());
        for (auto& element : v)
            array.push_back(Codec<T>::to_value(element));
        return Value(std::move(array));
    }
};

template <typename T>
struct Codec<std::set<T>> {
    static void write(Writer& w, const std::set<T>& v)
    {
        w.begin_array();
        for (auto& element : v)
            Codec<T>::write(w, element);
        w.end_array();
    }
    static void read(TextReader& r, std::set<T>& v)
    {
        if (r.peek() != '[')
            r.fail_invalid_type("a sequence");
        v.clear();
        r.enter();
        bool first = true;
        while (r.next_element(first)) {
            T element {};
            Codec<T>::read(r, element);
            v.insert(std::move(element));
        }
        r.leave();
    }
    static void read(const Value& j, std::set<T>& v)
    {
        auto* array = j.if_array();
        if (!array)
            fail("invalid type: " + describe(j) + ", expected a sequence");
        v.clear();
        for (auto& item : *array) {
            T element {};
            Codec<T>::read(item, element);
            v.insert(std::move(element));
        }
    }
    static Value to_value(const std::set<T>& v)
    {
        Array array;
        array.reserve(v.size());
        for (auto& element : v)
            array.push_back(Codec<T>::to_value(element));
        return Value(std::move(array));
    }
};

// A copy-on-write holder is written and read as the value it holds; a value read is a
// new holder of its own.
template <typename T>
struct Codec<Shared<T>> {
    static void write(Writer& w, const Shared<T>& v) { Codec<T>::write(w, *v); }
    static void read(TextReader& r, Shared<T>& v)
    {
        T value {};
        Codec<T>::read(r, value);
        v = Shared<T>(std::move(value));
    }
    static void read(const Value& j, Shared<T>& v)
    {
        T value {};
        Codec<T>::read(j, value);
        v = Shared<T>(std::move(value));
    }
    static Value to_value(const Shared<T>& v) { return Codec<T>::to_value(*v); }
};

// Map keys: text as it is, or unsigned integers as their decimal text.
template <typename K>
struct MapKey;

template <>
struct MapKey<std::string> {
    static std::string text(const std::string& k) { return k; }
    static std::string parse(std::string_view s, std::string& message)
    {
        (void)message;
        return std::string(s);
    }
};

template <std::unsigned_integral K>
struct MapKey<K> {
    static std::string text(K k) { return std::to_string(k); }
    static K parse(std::string_view s, std::string& message)
    {
        K k = 0;
        bool ok = !s.empty();
        for (char c : s) {
            if (c < '0' || c > '9' || k > (std::numeric_limits<K>::max() - (c - '0')) / 10) {
                ok = false;
                break;
            }
            k = static_cast<K>(k * 10 + (c - '0'));
        }
        if (!ok)
            message = "invalid type: " + describe_string(s) + ", expected " + std::string(integer_name<K>());
        return k;
    }
};

template <typename K, typename T>
struct Codec<std::map<K, T>> {
    static void write(Writer& w, const std::map<K, T>& v)
    {
        w.begin_object();
        for (auto& [key, value] : v) {
            w.key(MapKey<K>::text(key));
            Codec<T>::write(w, value);
        }
        w.end_object();
    }
    static void read(TextReader& r, std::map<K, T>& v)
    {
        if (r.peek() != '{')
            r.fail_invalid_type("a map");
        v.clear();
        r.enter();
        bool first = true;
        std::string_view key;
        std::string scratch;
        std::string message;
        while (r.next_key(first, key, scratch)) {
            K k = MapKey<K>::parse(key, message);
            if (!message.empty())
                r.fail_here(std::move(message));
            r.colon();
            // A repeated key keeps its last value.
            T value {};
            Codec<T>::read(r, value);
            v.insert_or_assign(std::move(k), std::move(value));
        }
        r.leave();
    }
    static void read(const Value& j, std::map<K, T>& v)
    {
        auto* object = j.if_object();
        if (!object)
            fail("invalid type: " + describe(j) + ", expected a map");
        v.clear();
        std::string message;
        for (auto& member : *object) {
            K k = MapKey<K>::parse(member.key, message);
            if (!message.empty())
                fail(std::move(message));
            T value {};
            Codec<T>::read(member.value, value);
            v.insert_or_assign(std::move(k), std::move(value));
        }
    }
    static Value to_value(const std::map<K, T>& v)
    {
        std::vector<Member> members;
        members.reserve(v.size());
        for (auto& [key, value] : v)
            members.push_back(Member { MapKey<K>::text(key), Codec<T>::to_value(value) });
        return Value(Object::from_members(std::move(members)));
    }
};

template <typename A, typename B>
struct Codec<std::pair<A, B>> {
    static constexpr std::string_view expecting = "a tuple of size 2";
    static void write(Writer& w, const std::pair<A, B>& v)
    {
        w.begin_array();
        Codec<A>::write(w, v.first);
        Codec<B>::write(w, v.second);
        w.end_array();
    }
    static void read(TextReader& r, std::pair<A, B>& v)
    {
        if (r.peek() != '[')
            r.fail_invalid_type(expecting);
        r.enter();
        bool first = true;
        if (!r.next_element(first))
            r.fail_here("invalid length 0, expected " + std::string(expecting));
        Codec<A>::read(r, v.first);
        if (!r.next_element(first))
            r.fail_here("invalid length 1, expected " + std::string(expecting));
        Codec<B>::read(r, v.second);
        r.end_fixed_array();
        r.leave();
    }
    static void read(const Value& j, std::pair<A, B>& v)
    {
        auto* array = j.if_array();
        if (!array)
            fail("invalid type: " + describe(j) + ", expected " + std::string(expecting));
        if (array->size() < 2)
            fail("invalid length " + std::to_string(array->size()) + ", expected " + std::string(expecting));
        if (array->size() > 2)
            fail("invalid length " + std::to_string(array->size()) + ", expected " + too_long_expectation(2));
        Codec<A>::read((*array)[0], v.first);
        Codec<B>::read((*array)[1], v.second);
    }
    static Value to_value(const std::pair<A, B>& v)
    {
        return Value(Array { Codec<A>::to_value(v.first), Codec<B>::to_value(v.second) });
    }
};

// std::expected: {"Ok": value} or {"Err": error}.
template <typename T, typename E>
struct Codec<std::expected<T, E>> {
    static constexpr std::string_view tags[] = { "Ok", "Err" };

    static void write(Writer& w, const std::expected<T, E>& v)
    {
        w.begin_object();
        if (v) {
            w.key("Ok");
            Codec<T>::write(w, *v);
        } else {
            w.key("Err");
            Codec<E>::write(w, v.error());
        }
        w.end_object();
    }
    static int tag_index(std::string_view tag)
    {
        return tag == "Ok" ? 0 : tag == "Err" ? 1 : -1;
    }
    static std::string unknown(std::string_view tag)
    {
        return "unknown variant `" + std::string(tag) + "`, expected " + expected_variants(tags, 2);
    }
    static void read(TextReader& r, std::expected<T, E>& v)
    {
        std::string scratch;
        int c = r.peek();
        if (c == '"') {
            auto tag = r.read_string(scratch);
            if (tag_index(tag) < 0)
                r.fail_here(unknown(tag));
            r.fail_here("invalid type: unit variant, expected newtype variant");
        }
        if (c != '{')
            r.fail_peek("expected value");
        r.enter();
        if (r.peek() != '"')
            r.fail_invalid_type("variant identifier");
        auto tag = r.read_string(scratch);
        int index = tag_index(tag);
        if (index < 0)
            r.fail_here(unknown(tag));
        r.colon();
        read_payload(r, v, index);
        r.end_variant_object();
    }
    template <typename Source>
    static void read_payload(Source& source, std::expected<T, E>& v, int index)
    {
        if (index == 0) {
            T value {};
            Codec<T>::read(source, value);
            v = std::move(value);
        } else {
            E error {};
            Codec<E>::read(source, error);
            v = std::unexpected(std::move(error));
        }
    }
    static void read(const Value& j, std::expected<T, E>& v)
    {
        if (auto* s = j.if_string()) {
            if (tag_index(*s) < 0)
                fail(unknown(*s));
            fail("invalid type: unit variant, expected newtype variant");
        }
        auto* object = j.if_object();
        if (!object)
            fail("invalid type: " + describe(j) + ", expected string or map");
        if (object->size() != 1)
            fail("invalid value: map, expected map with a single key");
        auto& member = *object->begin();
        int index = tag_index(member.key);
        if (index < 0)
            fail(unknown(member.key));
        read_payload(member.value, v, index);
    }
    static Value to_value(const std::expected<T, E>& v)
    {
        if (v)
            return Value(Object { Member { "Ok", Codec<T>::to_value(*v) } });
        return Value(Object { Member { "Err", Codec<E>::to_value(v.error()) } });
    }
};

// Entry points. Reading needs the whole text to be one value with only white space around it.

template <typename T>
std::expected<T, Error> from_text(std::string_view text)
{
    TextReader reader(text);
    T out {};
    try {
        Codec<T>::read(reader, out);
        reader.finish();
    } catch (Error& error) {
        return std::unexpected(std::move(error));
    }
    return out;
}

template <typename T>
std::expected<T, Error> from_value(const Value& value)
{
    T out {};
    try {
        Codec<T>::read(value, out);
    } catch (Error& error) {
        return std::unexpected(std::move(error));
    }
    return out;
}

template <typename T>
std::string to_text(const T& v)
{
    Writer writer;
    Codec<T>::write(writer, v);
    return writer.take();
}

template <typename T>
Value to_value(const T& v)
{
    return Codec<T>::to_value(v);
}

// The text read as a value (objects sorted, the last of repeated keys kept).
std::expected<Value, Error> parse(std::string_view text);

} // namespace hv::json
