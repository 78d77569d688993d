// The in-memory JSON value: null, boolean, three kinds of number (a non-negative
// integer, a negative integer, a floating-point number: 1 and 1.0 differ), text,
// array and object. Objects keep their members in ascending byte order of their
// keys, each key once, so a value written out is always in one canonical order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace hv::json {

class Value;
struct Member;

// An object's members, sorted by key (plain unsigned byte order), keys unique.
class Object {
public:
    Object() = default;
    Object(std::initializer_list<Member> members);

    // Builds an object from members in any order; a repeated key keeps its last value.
    static Object from_members(std::vector<Member> members);

    // Keeps members exactly as given (order and repeats). Only the buffered reading of
    // tagged unions uses such an object: it is iterated, never searched.
    static Object unsorted(std::vector<Member> members);

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Sets a member, replacing one with the same key.
    void insert_or_assign(std::string key, Value value);
    // Removes the member with the key; false when there was none.
    bool erase(std::string_view key);

    using const_iterator = std::vector<Member>::const_iterator;
    using iterator = std::vector<Member>::iterator;
    std::size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;
    iterator begin();
    iterator end();

    friend bool operator==(const Object&, const Object&);

private:
    std::vector<Member> m_members;
};

using Array = std::vector<Value>;

class Value {
public:
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool b) : m_data(b) { }
    // Integers keep their sign class: non-negative values are Unsigned, negative ones Signed.
    Value(int n) : Value(static_cast<std::int64_t>(n)) { }
    Value(unsigned n) : m_data(static_cast<std::uint64_t>(n)) { }
    Value(std::int64_t n);
    Value(std::uint64_t n) : m_data(n) { }
    Value(long long n) : Value(static_cast<std::int64_t>(n)) { }
    Value(unsigned long long n) : m_data(static_cast<std::uint64_t>(n)) { }
    Value(double d) : m_data(d) { }
    Value(std::string s) : m_data(std::move(s)) { }
    Value(std::string_view s) : m_data(std::string(s)) { }
    Value(const char* s) : m_data(std::string(s)) { }
    Value(Array a) : m_data(std::move(a)) { }
    Value(Object o) : m_data(std::move(o)) { }

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_number() const { return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    // Accessors of the held alternative; asking for another kind is a bug and panics.
    bool as_bool() const;
    std::uint64_t as_unsigned() const;
    std::int64_t as_signed() const;
    double as_float() const;
    const std::string& as_string() const;
    const Array& as_array() const;
    Array& as_array();
    const Object& as_object() const;
    Object& as_object();

    // Pointer accessors: null when the value is of another kind.
    const std::string* if_string() const { return std::get_if<std::string>(&m_data); }
    const Array* if_array() const { return std::get_if<Array>(&m_data); }
    const Object* if_object() const { return std::get_if<Object>(&m_data); }

    // Member lookup on an object; null for a missing key or a value that is not an object.
    const Value* find(std::string_view key) const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> m_data;
};

struct Member {
    std::string key;
    Value value;
    friend bool operator==(const Member&, const Member&) = default;
};

inline bool operator==(const Object& a, const Object& b) { return a.m_members == b.m_members; }

// A deep copy whose objects are in key order with each key once (the last of repeated
// keys kept), whatever order the original's objects were built in.
Value canonical(const Value& value);
inline std::size_t Object::size() const { return m_members.size(); }
inline bool Object::empty() const { return m_members.empty(); }
inline Object::const_iterator Object::begin() const { return m_members.begin(); }
inline Object::const_iterator Object::end() const { return m_members.end(); }
inline Object::iterator Object::begin() { return m_members.begin(); }
inline Object::iterator Object::end() { return m_members.end(); }

} // namespace hv::json
