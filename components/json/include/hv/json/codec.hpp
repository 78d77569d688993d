// Codecs: how each C++ type is written, read from text, read from a json::Value and
// turned into a json::Value. Built in: bool, integers (checked against their width),
// floating point, std::string, std::vector, std::set (an array in ascending order, read
// in any order with repeats kept once), std::optional (null is absent),
// std::map with text keys or unsigned keys (written as decimal text; see "maps" below),
// std::pair (a two-element array), std::expected (an object with the single key "Ok"
// or "Err"), hv::Shared and std::shared_ptr<const T> (the value they hold) and
// json::Value itself. Records, enumerations and unions get theirs from
// declarations (forward.hpp, record.hpp) through argument-dependent hooks.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/base/shared.hpp"
#include "hv/json/error.hpp"
#include "hv/json/forward.hpp"
#include "hv/json/reader.hpp"
#include "hv/json/value.hpp"
#include "hv/json/writer.hpp"

namespace hv::json {

// Declared types: the hooks of HV_JSON_DECLARE and HV_JSON_DECLARE_ENUM.
template <typename T>
concept Declared = requires(Writer& w, const T& c, TextReader& r, T& m, ValueReader v) {
    json_write(w, c);
    json_read(r, m);
    json_read_value(v, m);
    json_value(c);
};

template <Declared T>
struct Codec<T> {
    static void write(Writer& w, const T& v) { json_write(w, v); }
    static void read(TextReader& r, T& v) { json_read(r, v); }
    static void read(ValueReader j, T& v) { json_read_value(j, v); }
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
    static void read(ValueReader j, bool& v)
    {
        if (!j->is_bool())
            fail("invalid type: " + describe(*j) + ", expected a boolean");
        v = j->as_bool();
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
// range the wrong value; `name` names T in the messages. Returns the message, or an
// empty string on success.
template <std::integral T>
std::string integer_from(const Number& n, T& out, std::string_view name = integer_name<T>())
{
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

// Reads an integer whose messages call its type `name` ("u64", or "usize" for a size).
template <std::integral T>
void read_integer(TextReader& r, T& v, std::string_view name)
{
    if (!starts_number(r.peek()))
        r.fail_invalid_type(name);
    auto message = integer_from(r.read_number(), v, name);
    if (!message.empty())
        r.fail_here(std::move(message));
}

template <std::integral T>
void read_integer(ValueReader j, T& v, std::string_view name)
{
    auto n = number_of(*j);
    if (!n)
        fail("invalid type: " + describe(*j) + ", expected " + std::string(name));
    auto message = integer_from(*n, v, name);
    if (!message.empty())
        fail(std::move(message));
}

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
    static void read(TextReader& r, T& v) { read_integer(r, v, integer_name<T>()); }
    static void read(ValueReader j, T& v) { read_integer(j, v, integer_name<T>()); }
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
    static void read(ValueReader j, T& v)
    {
        auto n = number_of(*j);
        if (!n)
            fail("invalid type: " + describe(*j) + ", expected " + std::string(name));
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
    static void read(ValueReader j, std::string& v)
    {
        auto* s = j->if_string();
        if (!s)
            fail("invalid type: " + describe(*j) + ", expected a string");
        v = *s;
    }
    static Value to_value(const std::string& v) { return Value(v); }
};

template <>
struct Codec<Value> {
    static void write(Writer& w, const Value& v) { w.value(v); }
    // A value carried inside a document has room of its own below its start, so any
    // record's text fits in it as free data; a document that is itself a generic value
    // keeps the document's limit.
    static void read(TextReader& r, Value& v)
    {
        if (r.depth() == 0) {
            v = r.parse_value();
            return;
        }
        int limit = r.allow_nesting(TextReader::max_carried_depth);
        v = r.parse_value();
        r.restore_depth_limit(limit);
    }
    // A buffered value may hold objects in input order with repeated keys: the copy
    // restores key order and keeps the last of repeated keys.
    static void read(ValueReader j, Value& v) { v = canonical(*j); }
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
    static void read(ValueReader j, std::optional<T>& v)
    {
        if (j->is_null()) {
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
        // Byte strings (bodies, pixels) are written from the writer's spelling table.
        if constexpr (std::same_as<T, std::uint8_t>) {
            w.byte_array(v);
        } else {
            w.begin_array();
            for (auto& element : v)
                Codec<T>::write(w, element);
            w.end_array();
        }
    }
    static void read(TextReader& r, std::vector<T>& v)
    {
        if (r.peek() != '[')
            r.fail_invalid_type("a sequence");
        v.clear();
        r.enter();
        bool first = true;
        if constexpr (std::same_as<T, std::uint8_t>)
            r.read_plain_bytes(v, first);
        while (r.next_element(first))
            Codec<T>::read(r, v.emplace_back());
        r.leave();
    }
    static void read(ValueReader j, std::vector<T>& v)
    {
        auto* array = j->if_array();
        if (!array)
            fail("invalid type: " + describe(*j) + ", expected a sequence");
        v.clear();
        v.reserve(array->size());
        for (auto& element : *array)
            Codec<T>::read(j.at(element), v.emplace_back());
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
    static void read(ValueReader j, std::set<T>& v)
    {
        auto* array = j->if_array();
        if (!array)
            fail("invalid type: " + describe(*j) + ", expected a sequence");
        v.clear();
        for (auto& item : *array) {
            T element {};
            Codec<T>::read(j.at(item), element);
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
    static void read(ValueReader j, Shared<T>& v)
    {
        T value {};
        Codec<T>::read(j, value);
        v = Shared<T>(std::move(value));
    }
    static Value to_value(const Shared<T>& v) { return Codec<T>::to_value(*v); }
};

// An immutable value behind a shared pointer (file contents shared between copies of
// a file system) is written and read as the value; a value read gets a pointer of its
// own. The pointer is never null.
template <typename T>
struct Codec<std::shared_ptr<const T>> {
    static void write(Writer& w, const std::shared_ptr<const T>& v)
    {
        HV_ASSERT(v != nullptr, "a shared value without a value");
        Codec<T>::write(w, *v);
    }
    static void read(TextReader& r, std::shared_ptr<const T>& v) { read_into(r, v); }
    static void read(ValueReader j, std::shared_ptr<const T>& v) { read_into(j, v); }
    template <typename Source>
    static void read_into(Source& source, std::shared_ptr<const T>& v)
    {
        auto value = std::make_shared<T>();
        Codec<T>::read(source, *value);
        v = std::move(value);
    }
    static Value to_value(const std::shared_ptr<const T>& v)
    {
        HV_ASSERT(v != nullptr, "a shared value without a value");
        return Codec<T>::to_value(*v);
    }
};

// ---- maps ----------------------------------------------------------------------
//
// Objects read as maps, keys as text or as unsigned numbers in decimal, values by their
// own codecs. One reader serves every map-shaped form: std::map, the maps given a form
// of their own (MapCodec with a MapForm) and the containers declared with HV_JSON_MAP
// (record.hpp).

// How a map's keys are read, and what a key given twice does.
struct MapForm {
    enum class Numbers : std::uint8_t {
        Digits,     // decimal digits ("7", "007"), others "invalid type: string ..., expected u32"
        JsonNumber, // a JSON number between the key's quotes ("7"), others "invalid value:
                    // expected key to be a number in quotes"
    };
    enum class Repeats : std::uint8_t {
        Replace, // the later value replaces the earlier one
        Refuse,  // a key met again (for number keys, its number: "01" after "1") fails
                 // with the record reader's duplicate-field message, at the key
    };
    Numbers numbers = Numbers::Digits; // unsigned keys only
    Repeats repeats = Repeats::Replace;
};

// The strict form of the documents that must never drop an entry silently (a
// world's saved state): a repeated key is refused.
inline constexpr MapForm strict_map_form { .repeats = MapForm::Repeats::Refuse };

// "duplicate field `key`": a record's member or a map's key given twice.
inline std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

template <typename K>
struct MapKey;

template <>
struct MapKey<std::string> {
    static std::string text(const std::string& k) { return k; }
    static std::string parse(std::string_view s, const MapForm&, std::string&) { return std::string(s); }
    static std::string parse(TextReader&, std::string_view s, const MapForm&) { return std::string(s); }
};

template <std::unsigned_integral K>
struct MapKey<K> {
    static std::string text(K k) { return std::to_string(k); }

    // A key of decimal digits; on failure `message` says why.
    static K digits(std::string_view s, std::string& message)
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

    // A key read from a value tree.
    static K parse(std::string_view s, const MapForm& form, std::string& message)
    {
        K k = digits(s, message);
        if (!message.empty() && form.numbers == MapForm::Numbers::JsonNumber)
            message = "invalid value: expected key to be a number in quotes";
        return k;
    }

    // A key read from text: failures are reported at the reader.
    static K parse(TextReader& r, std::string_view s, const MapForm& form)
    {
        std::string message;
        if (form.numbers == MapForm::Numbers::Digits) {
            K k = digits(s, message);
            if (!message.empty())
                r.fail_here(std::move(message));
            return k;
        }

        // A JSON number written between the key's quotes.
        if (s.empty() || !starts_number(static_cast<unsigned char>(s[0])))
            r.fail_here("invalid value: expected key to be a number in quotes");
        TextReader inner(s);
        Number number;
        bool rest = false;
        try {
            number = inner.read_number();
            auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
            rest = inner.peek() != TextReader::end_of_input || blank(s.back());
        } catch (Error& error) {
            r.fail_here(std::move(error.message));
        }
        // Further characters after the number: the key's closing quotation mark is missing.
        if (rest)
            r.fail_here("EOF while parsing a string");
        K k = 0;
        message = integer_from(number, k);
        if (!message.empty())
            r.fail_here(std::move(message));
        return k;
    }
};

// Reads an object member by member: each key parsed by the form, then
// take(key, reader of the member's value) stores the value. contains(key) tells
// whether a key came before; it is asked only when the form refuses repeats.
template <typename K, typename Contains, typename Take>
void read_keyed(TextReader& r, const MapForm& form, Contains&& contains, Take&& take)
{
    if (r.peek() != '{')
        r.fail_invalid_type("a map");
    r.enter();
    bool first = true;
    std::string_view key;
    std::string scratch;
    while (r.next_key(first, key, scratch)) {
        K k = MapKey<K>::parse(r, key, form);
        if (form.repeats == MapForm::Repeats::Refuse && contains(k))
            r.fail_here(duplicate_field(key));
        r.colon();
        take(std::move(k), r);
    }
    r.leave();
}

// The same from a value tree. A buffered object may still hold a key twice; a parsed
// one never does.
template <typename K, typename Contains, typename Take>
void read_keyed(ValueReader j, const MapForm& form, Contains&& contains, Take&& take)
{
    auto* object = j->if_object();
    if (!object)
        fail("invalid type: " + describe(*j) + ", expected a map");
    std::string message;
    for (auto& member : *object) {
        K k = MapKey<K>::parse(member.key, form, message);
        if (!message.empty())
            fail(std::move(message));
        if (form.repeats == MapForm::Repeats::Refuse && contains(k))
            fail(duplicate_field(member.key));
        ValueReader value = j.at(member.value);
        take(std::move(k), value);
    }
}

// The entries of a map-shaped container: a std::map, or a container offering
// for_each(f) (calling f(key, value) in ascending key order), size(), contains(key)
// and insert(key, value) (replacing), empty when default-constructed.
template <typename K, typename T, typename C, typename A, typename F>
void for_each_entry(const std::map<K, T, C, A>& map, F&& f)
{
    for (auto& [key, value] : map)
        f(key, value);
}

template <typename Map, typename F>
void for_each_entry(const Map& map, F&& f)
{
    map.for_each(f);
}

template <typename K, typename T, typename C, typename A, typename Key, typename Mapped>
void store_entry(std::map<K, T, C, A>& map, Key&& key, Mapped&& value)
{
    map.insert_or_assign(std::forward<Key>(key), std::forward<Mapped>(value));
}

template <typename Map, typename Key, typename Mapped>
void store_entry(Map& map, Key&& key, Mapped&& value)
{
    map.insert(std::forward<Key>(key), std::forward<Mapped>(value));
}

// A container of keys K and values T as an object from key to value.
template <typename K, typename T, typename Map>
void write_map(Writer& w, const Map& map)
{
    w.begin_object();
    for_each_entry(map, [&](const K& key, const T& value) {
        w.key(MapKey<K>::text(key));
        Codec<T>::write(w, value);
    });
    w.end_object();
}

template <typename K, typename T, typename Map, typename Source>
void read_map(Source& source, Map& map, const MapForm& form)
{
    map = Map {};
    read_keyed<K>(
        source, form, [&](const K& key) { return map.contains(key); },
        [&](K key, auto& value_source) {
            T value {};
            Codec<T>::read(value_source, value);
            store_entry(map, std::move(key), std::move(value));
        });
}

template <typename K, typename T, typename Map>
Value map_value(const Map& map)
{
    std::vector<Member> members;
    members.reserve(map.size());
    for_each_entry(map, [&](const K& key, const T& value) { members.push_back(Member { MapKey<K>::text(key), Codec<T>::to_value(value) }); });
    return Value(Object::from_members(std::move(members)));
}

// The codec of a std::map in the form `Form` (a MapForm with static storage).
template <typename Map, const MapForm& Form>
struct MapCodec {
    using K = typename Map::key_type;
    using T = typename Map::mapped_type;
    static void write(Writer& w, const Map& v) { write_map<K, T>(w, v); }
    static void read(TextReader& r, Map& v) { read_map<K, T>(r, v, Form); }
    static void read(ValueReader j, Map& v) { read_map<K, T>(j, v, Form); }
    static Value to_value(const Map& v) { return map_value<K, T>(v); }
};

inline constexpr MapForm plain_map_form {};

template <typename K, typename T>
struct Codec<std::map<K, T>> : MapCodec<std::map<K, T>, plain_map_form> { };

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
    static void read(ValueReader j, std::pair<A, B>& v)
    {
        auto* array = j->if_array();
        if (!array)
            fail("invalid type: " + describe(*j) + ", expected " + std::string(expecting));
        if (array->size() < 2)
            fail("invalid length " + std::to_string(array->size()) + ", expected " + std::string(expecting));
        if (array->size() > 2)
            fail("invalid length " + std::to_string(array->size()) + ", expected " + j.too_long_expectation(2));
        Codec<A>::read(j.at((*array)[0]), v.first);
        Codec<B>::read(j.at((*array)[1]), v.second);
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
    static void read(ValueReader j, std::expected<T, E>& v)
    {
        if (auto* s = j->if_string()) {
            if (tag_index(*s) < 0)
                fail(unknown(*s));
            fail("invalid type: unit variant, expected newtype variant");
        }
        auto* object = j->if_object();
        if (!object)
            fail("invalid type: " + describe(*j) + ", expected string or map");
        if (object->size() != 1)
            fail("invalid value: map, expected map with a single key");
        auto& member = *object->begin();
        int index = tag_index(member.key);
        if (index < 0)
            fail(unknown(member.key));
        ValueReader payload = j.at(member.value);
        read_payload(payload, v, index);
    }
    static Value to_value(const std::expected<T, E>& v)
    {
        if (v)
            return Value(Object { Member { "Ok", Codec<T>::to_value(*v) } });
        return Value(Object { Member { "Err", Codec<E>::to_value(v.error()) } });
    }
};

// Entry points. Reading needs the whole text to be one value with only white space around it.
// `enclosing_levels` reads a text as the member of a larger document that stands inside
// that many arrays and objects (the nesting limits apply as they would there).

template <typename T>
std::expected<T, Error> from_text(std::string_view text, int enclosing_levels = 0)
{
    TextReader reader(text, enclosing_levels);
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
std::expected<T, Error> from_reader(ValueReader reader)
{
    T out {};
    try {
        Codec<T>::read(reader, out);
    } catch (Error& error) {
        return std::unexpected(std::move(error));
    }
    return out;
}

template <typename T>
std::expected<T, Error> from_value(const Value& value)
{
    return from_reader<T>(ValueReader(value));
}

// The same from a value held as buffered content (read by json::parse_content, say):
// tagged unions in it may name their alternative by index, and an array longer than
// its record is "N elements in sequence".
template <typename T>
std::expected<T, Error> from_content(const Value& value)
{
    return from_reader<T>(ValueReader(value).as_content());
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
// The text read as buffered content: every object keeps its members in their order,
// repeats included, for readers that look at the order (tagged unions).
std::expected<Value, Error> parse_content(std::string_view text);

} // namespace hv::json
