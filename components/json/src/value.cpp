/*
 * Stores a JSON value as one alternative of a variant and keeps object members in a vector sorted
 * by key. Lookup, insertion and removal share one binary search, so they depend on that order.
 * from_members establishes it, insert_or_assign and erase preserve it, and unsorted bypasses it.
 * canonical rebuilds a whole tree so that every object in it is ordered again.
 */
#include "hv/json/value.hpp"

#include <algorithm>

#include "hv/base/assert.hpp"

namespace hv::json {

// The sign picks the alternative: 5 is stored as uint64_t and -5 as int64_t. Each integer
// therefore has a single representation, and as_signed asserts on 5 even though it would fit.
Value::Value(std::int64_t n)
{
    if (n >= 0)
        m_data = static_cast<std::uint64_t>(n);
    else
        m_data = n;
}

bool Value::as_bool() const
{
    HV_ASSERT(is_bool(), "JSON value is not a boolean");
    return std::get<bool>(m_data);
}

std::uint64_t Value::as_unsigned() const
{
    HV_ASSERT(kind() == Kind::Unsigned, "JSON value is not a non-negative integer");
    return std::get<std::uint64_t>(m_data);
}

std::int64_t Value::as_signed() const
{
    HV_ASSERT(kind() == Kind::Signed, "JSON value is not a negative integer");
    return std::get<std::int64_t>(m_data);
}

double Value::as_float() const
{
    HV_ASSERT(kind() == Kind::Float, "JSON value is not a floating-point number");
    return std::get<double>(m_data);
}

const std::string& Value::as_string() const
{
    HV_ASSERT(is_string(), "JSON value is not a string");
    return std::get<std::string>(m_data);
}

const Array& Value::as_array() const
{
    HV_ASSERT(is_array(), "JSON value is not an array");
    return std::get<Array>(m_data);
}

Array& Value::as_array()
{
    HV_ASSERT(is_array(), "JSON value is not an array");
    return std::get<Array>(m_data);
}

const Object& Value::as_object() const
{
    HV_ASSERT(is_object(), "JSON value is not an object");
    return std::get<Object>(m_data);
}

Object& Value::as_object()
{
    HV_ASSERT(is_object(), "JSON value is not an object");
    return std::get<Object>(m_data);
}

// Unlike the as_ getters, this does not assert on the kind: a value that is not an object gives
// nullptr, just like an absent key.
const Value* Value::find(std::string_view key) const
{
    auto* object = if_object();
    return object ? object->find(key) : nullptr;
}

namespace {

// Yields the first member whose key is not less than the given one, or end(). Callers must still
// compare the key, since the result may be only the place where it would go. The deduced reference
// lets const and mutable vectors share the code.
auto lower_bound(auto& members, std::string_view key)
{
    return std::lower_bound(members.begin(), members.end(), key,
        [](const Member& member, std::string_view k) { return std::string_view(member.key) < k; });
}

} // namespace

Object::Object(std::initializer_list<Member> members)
    : Object(from_members(std::vector<Member>(members)))
{
}

Object Object::from_members(std::vector<Member> members)
{
    // Members already in strict key order (as every value form writes them) are taken as they are.
    bool ordered = true;
    // The comparison is strict, so two equal neighbours also count as unordered and reach the
    // merging below.
    for (std::size_t i = 1; i < members.size() && ordered; ++i)
        ordered = members[i - 1].key < members[i].key;
    if (ordered) {
        Object object;
        object.m_members = std::move(members);
        return object;
    }

    // A stable sort keeps repeated keys in input order; the last of each run wins.
    std::stable_sort(members.begin(), members.end(),
        [](const Member& a, const Member& b) { return a.key < b.key; });
    Object object;
    object.m_members.reserve(members.size());
    // Equal keys are adjacent after the sort, so comparing with the last kept member is enough.
    // For b=1, a=2, b=3 the sort gives a=2, b=1, b=3, and the loop leaves a=2, b=3.
    for (auto& member : members) {
        if (!object.m_members.empty() && object.m_members.back().key == member.key)
            object.m_members.back().value = std::move(member.value);
        else
            object.m_members.push_back(std::move(member));
    }
    return object;
}

// Keeps the members exactly as given, repeats included. The binary searches can miss keys in such
// an object; canonical produces an ordered copy.
Object Object::unsorted(std::vector<Member> members)
{
    Object object;
    object.m_members = std::move(members);
    return object;
}

const Value* Object::find(std::string_view key) const
{
    auto it = lower_bound(m_members, key);
    return it != m_members.end() && it->key == key ? &it->value : nullptr;
}

Value* Object::find(std::string_view key)
{
    auto it = lower_bound(m_members, key);
    return it != m_members.end() && it->key == key ? &it->value : nullptr;
}

// The search result doubles as the insertion point, which keeps the vector sorted. Inserting may
// move members, so pointers obtained from find must not be kept across this call.
void Object::insert_or_assign(std::string key, Value value)
{
    auto it = lower_bound(m_members, key);
    if (it != m_members.end() && it->key == key)
        it->value = std::move(value);
    else
        m_members.insert(it, Member { std::move(key), std::move(value) });
}

bool Object::erase(std::string_view key)
{
    auto it = lower_bound(m_members, key);
    if (it == m_members.end() || it->key != key)
        return false;
    m_members.erase(it);
    return true;
}

// Recurses before rebuilding each container, so nested objects are ordered too. Array elements
// keep their order, and of repeated keys the last one remains.
Value canonical(const Value& value)
{
    if (auto* array = value.if_array()) {
        Array copy;
        copy.reserve(array->size());
        for (auto& element : *array)
            copy.push_back(canonical(element));
        return Value(std::move(copy));
    }
    if (auto* object = value.if_object()) {
        std::vector<Member> members;
        members.reserve(object->size());
        for (auto& member : *object)
            members.push_back(Member { member.key, canonical(member.value) });
        return Value(Object::from_members(std::move(members)));
    }
    return value;
}

} // namespace hv::json
