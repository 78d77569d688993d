// The record layer: one declaration per type, from which every JSON form and the
// equality derive. Include only in the .cpp that holds the declarations; headers use
// the light macros of forward.hpp.
//
// Records (HV_JSON_RECORD): written as an object of the fields in declaration order;
// read from an object (keys in any order, unknown keys skipped, a repeated key refused,
// the first missing required field in declaration order named) or from an array of the
// fields in declaration order (trailing fields with defaults may be left off).
// `HV_FIELD(member)` declares a field whose key is the member's name;
// `field("key", &Type::member)` one whose key differs.
// Field options:
//   .or_default()       a missing key reads as the default-constructed record's value
//   .null_as_default()  a JSON null reads as that default too
//   .omit_if_absent()   an empty std::optional is left out instead of written as null
//   .omit_if_empty()    an empty container or text is left out
//   .omit_if(pred)      left out when pred(value) holds
//   .required_in_array() a std::optional field that the array form must still hold
//   .number_named(name) an integer (or an optional one) whose messages call its type
//                       `name` ("usize")
//   .strict_keys()      a std::map (or one in a Shared) read in the strict form: a key
//                       given twice fails ("duplicate field `k`"), as saved state
//                       needs (codec.hpp)
//   .check(fn)          after the value is read, fn(value) gives the message that
//                       refuses it (at the reader's position in text), or an empty text
//   .null_as_nan()      a float, or a list (of lists) of floats, optionally absent:
//                       null reads as NaN wherever a float stands, so the null the
//                       writer puts for NaN and the infinities reads back
// A std::optional field may be missing (it reads as absent), and a null reads as absent.
// Record options, on the name (`record("Name").option()` in place of "Name"):
//   .as_array(expecting)   written as the array of its fields and read only from one of
//                          exactly that length; messages name it `expecting`
//                          ("an array of length 4")
//   .allow_nesting(levels) read from text, the record may nest `levels` arrays and
//                          objects deep even past the document's limit of 127
//   .long_array_is_length_error() read from text, an array form with more elements
//                          than fields fails as the value tree does ("invalid length
//                          N, expected fewer elements in array"), not with "trailing
//                          characters"
//
// Newtypes (HV_JSON_NEWTYPE): a struct of one field, written and read as that field's
// value (`HV_FIELD(value).number_named("usize")` for a size).
//
// Records of a class template (HV_JSON_TEMPLATE_RECORD), declared in its header.
//
// Tagged unions (HV_JSON_TAGGED_UNION): a struct holding a std::variant of
// alternatives, each declared with HV_JSON_VARIANT; written as an object whose tag key
// comes first, followed by the alternative's fields. Read through a buffered form, so
// the tag may stand anywhere; errors found in the buffered part are reported at the
// end of the union's value. A union read inside another union's buffered content may
// also name its alternative by index (0, 1, ...) instead of by tag; declared with
// `tagged_union("Name").tags_by_index()` for its name, it may do so wherever it is read,
// text included ("invalid value: integer `N`, expected variant index 0 <= i < V" past
// the last). An alternative that
// is no record of fields (a union of its own, say) brings the hooks of OwnContent; one
// without a default constructor (a Box) is made by its static make().
//
// Externally tagged unions (HV_JSON_EXTERNAL_UNION): {"Tag": data}, or the bare tag for
// an alternative without data.
//
// Enumerations (HV_JSON_ENUM): written as their tag text; read from the text or from
// an object holding the tag as its only key with a null value. Options, before the
// tags: `identifier_wording`, a value that is neither text nor object is "invalid
// type: ..., expected variant identifier" rather than a syntax error (text) or "...,
// expected string or map" (value tree); `unit_or_empty_object`, the object form's
// value may also be an empty object.
//
// Maps (HV_JSON_MAP): a container written as an object from key (text, or an unsigned
// number in decimal) to value, in the MapForm given (codec.hpp).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/json/codec.hpp"

namespace hv::json {

template <typename T>
struct IsOptional : std::false_type { };
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type { };
// The strict reading of a map member (.strict_keys()): a std::map with text or
// unsigned keys, or one held in a copy-on-write holder.
template <typename T>
struct StrictKeys : std::false_type { };
template <typename K, typename T, typename C, typename A>
    requires(std::same_as<K, std::string> || std::unsigned_integral<K>)
struct StrictKeys<std::map<K, T, C, A>> : std::true_type, MapCodec<std::map<K, T, C, A>, strict_map_form> { };
template <typename Map>
struct StrictKeys<Shared<Map>> : StrictKeys<Map> {
    template <typename Source>
    static void read(Source& source, Shared<Map>& v)
    {
        Map map {};
        StrictKeys<Map>::read(source, map);
        v = Shared<Map>(std::move(map));
    }
};

// Integers (not bool), plain or optional: the fields number_named() may rename.
template <typename T>
struct IsInteger : std::bool_constant<std::is_integral_v<T> && !std::is_same_v<T, bool>> { };
template <typename T>
struct IsInteger<std::optional<T>> : IsInteger<T> { };

// Floats, lists of them and optional ones: the fields null_as_nan() applies to.
template <typename T>
struct FloatsOrNull : std::is_floating_point<T> { };
template <typename T>
struct FloatsOrNull<std::vector<T>> : FloatsOrNull<T> { };
template <typename T>
struct FloatsOrNull<std::optional<T>> : FloatsOrNull<T> { };

enum class Omit : std::uint8_t { Never, IfAbsent, IfEmpty, IfPredicate };

template <typename Owner, typename M>
struct Field {
    using Member = M;

    std::string_view name;
    M Owner::*member;
    bool required = !IsOptional<M>::value; // must be present in the object form
    bool defaulted = IsOptional<M>::value; // may be left off the end of the array form
    bool null_is_default = false;
    Omit omit = Omit::Never;
    bool (*omit_predicate)(const M&) = nullptr;
    std::string_view number_name; // empty: the integer's own name
    bool refuse_repeats = false;  // a map read in the strict form
    std::string (*checker)(const M&) = nullptr;
    bool null_is_nan = false; // null reads as NaN wherever a float stands

    Field or_default() const
    {
        Field f = *this;
        f.required = false;
        f.defaulted = true;
        return f;
    }
    Field required_in_array() const
    {
        static_assert(IsOptional<M>::value, "required_in_array is for std::optional fields");
        Field f = *this;
        f.defaulted = false;
        return f;
    }
    Field null_as_default() const
    {
        Field f = or_default();
        f.null_is_default = true;
        return f;
    }
    Field omit_if_absent() const
    {
        static_assert(IsOptional<M>::value, "omit_if_absent needs a std::optional field");
        Field f = *this;
        f.omit = Omit::IfAbsent;
        return f;
    }
    Field omit_if_empty() const
    {
        Field f = *this;
        f.omit = Omit::IfEmpty;
        return f;
    }
    Field omit_if(bool (*predicate)(const M&)) const
    {
        Field f = *this;
        f.omit = Omit::IfPredicate;
        f.omit_predicate = predicate;
        return f;
    }
    Field number_named(std::string_view type_name) const
    {
        static_assert(IsInteger<M>::value, "number_named is for integer fields");
        Field f = *this;
        f.number_name = type_name;
        return f;
    }
    Field check(std::string (*checker)(const M&)) const
    {
        Field f = *this;
        f.checker = checker;
        return f;
    }

    Field null_as_nan() const
    {
        static_assert(FloatsOrNull<M>::value, "null_as_nan is for floats and lists of them");
        Field f = *this;
        f.null_is_nan = true;
        return f;
    }

    Field strict_keys() const
    {
        static_assert(StrictKeys<M>::value, "strict_keys is for std::map fields");
        Field f = *this;
        f.refuse_repeats = true;
        return f;
    }

    bool omitted(const M& value) const
    {
        switch (omit) {
        case Omit::Never: return false;
        case Omit::IfAbsent:
            if constexpr (IsOptional<M>::value)
                return !value.has_value();
            return false;
        case Omit::IfEmpty:
            if constexpr (requires { value.empty(); })
                return value.empty();
            return false;
        case Omit::IfPredicate: return omit_predicate(value);
        }
        return false;
    }
};

// How a record is written and read beyond its fields.
struct RecordForm {
    std::string_view name;
    std::string_view array_expecting; // set: array form only, named so in messages
    int nesting = 0;                  // levels the record may nest read from text; 0: the usual limit
    bool newtype = false;             // one field, written and read as its value
    bool counts_long_arrays = false;  // a long array form read from text: an invalid length

    RecordForm as_array(std::string_view expecting) const
    {
        RecordForm f = *this;
        f.array_expecting = expecting;
        return f;
    }
    RecordForm allow_nesting(int levels) const
    {
        RecordForm f = *this;
        f.nesting = levels;
        return f;
    }
    RecordForm long_array_is_length_error() const
    {
        RecordForm f = *this;
        f.counts_long_arrays = true;
        return f;
    }
    bool array_only() const { return !array_expecting.empty(); }
};

template <typename T, typename... Fields>
struct Record {
    static constexpr std::size_t count = sizeof...(Fields);
    static_assert(count <= 64, "a record has at most 64 fields");

    RecordForm form;
    std::string_view kind; // "struct" or "struct variant"
    std::tuple<Fields...> fields;

    std::string description() const
    {
        if (form.array_only())
            return std::string(form.array_expecting);
        return std::string(kind) + " " + std::string(form.name);
    }
    std::string with_elements() const
    {
        if (form.array_only())
            return std::string(form.array_expecting);
        return description() + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
    }

    template <typename F>
    void each(F&& f) const
    {
        std::apply([&](const auto&... field) { (f(field), ...); }, fields);
    }
    // Calls f with the field of the given index.
    template <typename F>
    void at(std::size_t index, F&& f) const
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((I == index ? (f(std::get<I>(fields)), 0) : 0), ...);
        }(std::index_sequence_for<Fields...> {});
    }
    int find(std::string_view key) const
    {
        int found = -1;
        int index = 0;
        each([&](const auto& field) {
            if (found < 0 && field.name == key)
                found = index;
            ++index;
        });
        return found;
    }
};

namespace declare {

template <typename Owner, typename M>
Field<Owner, M> field(std::string_view name, M Owner::*member)
{
    return Field<Owner, M> { name, member };
}

inline RecordForm record(std::string_view name) { return RecordForm { name }; }

} // namespace declare

inline RecordForm newtype_form(std::string_view name)
{
    RecordForm form { name };
    form.newtype = true;
    return form;
}

// Field names and tags are written without escaping, so they must need none.
inline bool plain_name(std::string_view name)
{
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

template <typename T, typename... Fields>
Record<T, Fields...> make_record(RecordForm form, std::string_view kind, Fields... fields)
{
    HV_ASSERT((plain_name(fields.name) && ...), "a field name that JSON text would have to escape");
    HV_ASSERT(!form.newtype || sizeof...(Fields) == 1, "a newtype has one field");
    return Record<T, Fields...> { form, kind, std::tuple<Fields...>(fields...) };
}

template <typename T, typename... Fields>
Record<T, Fields...> make_record(std::string_view name, std::string_view kind, Fields... fields)
{
    return make_record<T>(RecordForm { name }, kind, fields...);
}

// Equality of two field values: values behind shared pointers compare by value.
template <typename M>
bool same_value(const M& a, const M& b)
{
    return a == b;
}

template <typename M>
bool same_value(const std::shared_ptr<const M>& a, const std::shared_ptr<const M>& b)
{
    return a == b || (a && b && *a == *b);
}

// ---- records ---------------------------------------------------------------------

template <typename T, typename F>
void write_member(Writer& w, const T& v, const F& field)
{
    Codec<typename F::Member>::write(w, v.*field.member);
}

template <typename T, typename F>
Value member_value(const T& v, const F& field)
{
    return Codec<typename F::Member>::to_value(v.*field.member);
}

template <typename T, typename R>
void write_fields(Writer& w, const T& v, const R& record)
{
    record.each([&](const auto& field) {
        if (field.omitted(v.*field.member))
            return;
        w.plain_key(field.name);
        write_member(w, v, field);
    });
}

template <typename T, typename R>
void write_record(Writer& w, const T& v, const R& record)
{
    if (record.form.newtype) {
        record.each([&](const auto& field) { write_member(w, v, field); });
        return;
    }
    if (record.form.array_only()) {
        w.begin_array();
        record.each([&](const auto& field) { write_member(w, v, field); });
        w.end_array();
        return;
    }
    w.begin_object();
    write_fields(w, v, record);
    w.end_object();
}

template <typename T, typename R>
void add_field_members(std::vector<Member>& members, const T& v, const R& record)
{
    record.each([&](const auto& field) {
        if (!field.omitted(v.*field.member))
            members.push_back(Member { std::string(field.name), member_value(v, field) });
    });
}

template <typename T, typename R>
Value record_value(const T& v, const R& record)
{
    if (record.form.newtype) {
        Value value;
        record.each([&](const auto& field) { value = member_value(v, field); });
        return value;
    }
    if (record.form.array_only()) {
        Array array;
        array.reserve(R::count);
        record.each([&](const auto& field) { array.push_back(member_value(v, field)); });
        return Value(std::move(array));
    }
    std::vector<Member> members;
    members.reserve(R::count);
    add_field_members(members, v, record);
    return Value(Object::from_members(std::move(members)));
}

template <typename T, typename R>
bool records_equal(const T& a, const T& b, const R& record)
{
    bool equal = true;
    record.each([&](const auto& field) { equal = equal && same_value(a.*field.member, b.*field.member); });
    return equal;
}

// An integer whose messages name its type `name`; an optional one reads null as absent.
template <typename Source, typename M>
void read_named_integer(Source& source, M& out, std::string_view name)
{
    if constexpr (IsOptional<M>::value) {
        bool null;
        if constexpr (std::is_same_v<Source, TextReader>)
            null = source.peek() == 'n';
        else
            null = source->is_null();
        if (null) {
            if constexpr (std::is_same_v<Source, TextReader>)
                source.read_null();
            out.reset();
            return;
        }
        read_integer(source, out.emplace(), name);
    } else {
        read_integer(source, out, name);
    }
}

// Reads a float, a list of them or an optional one, null standing for NaN in every
// float's place (and for absence in an optional's).
template <typename Source, typename M>
void read_null_as_nan(Source& source, M& out)
{
    bool null;
    if constexpr (std::is_same_v<Source, TextReader>)
        null = source.peek() == 'n';
    else
        null = source->is_null();
    if constexpr (IsOptional<M>::value) {
        if (null)
            return Codec<M>::read(source, out);
        read_null_as_nan(source, out.emplace());
    } else if constexpr (std::is_floating_point_v<M>) {
        if (!null)
            return Codec<M>::read(source, out);
        if constexpr (std::is_same_v<Source, TextReader>)
            source.read_null();
        out = std::numeric_limits<M>::quiet_NaN();
    } else if constexpr (std::is_same_v<Source, TextReader>) {
        if (source.peek() != '[')
            source.fail_invalid_type("a sequence");
        out.clear();
        source.enter();
        bool first = true;
        while (source.next_element(first))
            read_null_as_nan(source, out.emplace_back());
        source.leave();
    } else {
        auto* array = source->if_array();
        if (!array)
            fail("invalid type: " + describe(*source) + ", expected a sequence");
        out.clear();
        out.reserve(array->size());
        for (auto& element : *array) {
            ValueReader inner = source.at(element);
            read_null_as_nan(inner, out.emplace_back());
        }
    }
}

template <typename Source, typename T, typename F>
void read_field(Source& source, T& out, const F& field)
{
    using M = typename F::Member;
    if constexpr (std::is_same_v<Source, TextReader>) {
        if (field.null_is_default && source.peek() == 'n') {
            source.read_null(); // the member still holds its default
            return;
        }
    } else {
        if (field.null_is_default && source->is_null())
            return;
    }
    bool read = false;
    if constexpr (IsInteger<M>::value) {
        if (!field.number_name.empty()) {
            read_named_integer(source, out.*field.member, field.number_name);
            read = true;
        }
    }
    if constexpr (StrictKeys<M>::value) {
        if (field.refuse_repeats) {
            StrictKeys<M>::read(source, out.*field.member);
            read = true;
        }
    }
    if constexpr (FloatsOrNull<M>::value) {
        if (field.null_is_nan) {
            read_null_as_nan(source, out.*field.member);
            read = true;
        }
    }
    if (!read)
        Codec<M>::read(source, out.*field.member);
    if (field.checker) {
        auto message = field.checker(out.*field.member);
        if (message.empty())
            return;
        if constexpr (std::is_same_v<Source, TextReader>)
            source.fail_here(std::move(message));
        else
            fail(std::move(message));
    }
}

// A record that keeps a value in step with its fields (one that is no field of its
// own) declares `void json_after_read(T&)` beside it, found by argument-dependent
// lookup: it runs after every read of the record, from text or from a value.
template <typename T>
void after_read(T& value)
{
    if constexpr (requires { json_after_read(value); })
        json_after_read(value);
}

template <typename T, typename R>
void read_record(TextReader& r, T& out, const R& record)
{
    // A newtype is its one field's value.
    if (record.form.newtype) {
        out = T {};
        record.each([&](const auto& field) { read_field(r, out, field); });
        return;
    }

    int c = r.peek();
    if (c != '[' && (c != '{' || record.form.array_only()))
        r.fail_invalid_type(record.description());
    int limit = record.form.nesting > 0 ? r.allow_nesting(record.form.nesting) : 0;
    out = T {};
    r.enter();
    if (c == '{') {
        // 1. Members in any order; unknown keys skipped, repeated ones refused.
        std::uint64_t seen = 0;
        bool first = true;
        std::string_view key;
        std::string scratch;
        while (r.next_key(first, key, scratch)) {
            int index = record.find(key);
            if (index < 0) {
                r.colon();
                r.skip_value();
                continue;
            }
            std::uint64_t bit = std::uint64_t(1) << index;
            if (seen & bit)
                r.fail_here("duplicate field `" + std::string(key) + "`");
            seen |= bit;
            r.colon();
            record.at(index, [&](const auto& field) { read_field(r, out, field); });
        }

        // 2. The first required field that did not come, in declaration order.
        int index = 0;
        record.each([&](const auto& field) {
            if (field.required && !(seen & (std::uint64_t(1) << index)))
                r.fail_here("missing field `" + std::string(field.name) + "`");
            ++index;
        });
    } else {
        // The fields in declaration order; trailing ones with defaults may be left off.
        // A short array names the position of the first field it lacks that has no default.
        bool first = true;
        bool ended = false;
        std::size_t position = 0;
        record.each([&](const auto& field) {
            if (!ended && r.next_element(first)) {
                read_field(r, out, field);
                ++position;
                return;
            }
            ended = true;
            if (!field.defaulted)
                r.fail_here("invalid length " + std::to_string(position) + ", expected " + record.with_elements());
            ++position;
        });
        if (!ended && record.form.counts_long_arrays) {
            // Elements past the fields are counted, then refused as the value tree
            // refuses them.
            std::size_t length = position;
            while (r.next_element(first)) {
                r.skip_value();
                ++length;
            }
            if (length > R::count)
                r.fail_here("invalid length " + std::to_string(length) + ", expected fewer elements in array");
            ended = true;
        }
        if (!ended)
            r.end_fixed_array();
    }
    r.leave();
    if (record.form.nesting > 0)
        r.restore_depth_limit(limit);
}

template <typename T, typename R>
void read_record(ValueReader j, T& out, const R& record)
{
    out = T {};
    if (record.form.newtype) {
        record.each([&](const auto& field) { read_field(j, out, field); });
        return;
    }
    if (auto* object = j->if_object(); object && !record.form.array_only()) {
        std::uint64_t seen = 0;
        for (auto& member : *object) {
            int index = record.find(member.key);
            if (index < 0)
                continue;
            std::uint64_t bit = std::uint64_t(1) << index;
            if (seen & bit)
                fail("duplicate field `" + member.key + "`");
            seen |= bit;
            ValueReader value = j.at(member.value);
            record.at(index, [&](const auto& field) { read_field(value, out, field); });
        }
        int index = 0;
        record.each([&](const auto& field) {
            if (field.required && !(seen & (std::uint64_t(1) << index)))
                fail("missing field `" + std::string(field.name) + "`");
            ++index;
        });
        return;
    }
    if (auto* array = j->if_array()) {
        // An array-only record takes exactly its fields, its length checked first.
        if (record.form.array_only() && array->size() != R::count)
            fail("invalid length " + std::to_string(array->size()) + ", expected " + record.with_elements());
        std::size_t index = 0;
        record.each([&](const auto& field) {
            if (index < array->size()) {
                ValueReader element = j.at((*array)[index]);
                read_field(element, out, field);
            } else if (!field.defaulted) {
                fail("invalid length " + std::to_string(index) + ", expected " + record.with_elements());
            }
            ++index;
        });
        if (array->size() > R::count)
            fail("invalid length " + std::to_string(array->size()) + ", expected " + j.too_long_expectation(R::count));
        return;
    }
    fail("invalid type: " + describe(*j) + ", expected " + record.description());
}

// ---- tagged unions ---------------------------------------------------------------

template <typename Alt>
struct Alternative {
    using Type = Alt;
    std::string_view tag;
};

namespace declare {

template <typename Alt>
Alternative<Alt> alternative(std::string_view tag)
{
    return Alternative<Alt> { tag };
}

} // namespace declare

// How a tagged union is read beyond its alternatives: its name in messages, and
// whether an index names an alternative wherever the union is read.
struct UnionForm {
    std::string_view name;
    bool by_index = false;

    UnionForm tags_by_index() const
    {
        UnionForm f = *this;
        f.by_index = true;
        return f;
    }
};

namespace declare {

inline UnionForm tagged_union(std::string_view name) { return UnionForm { name }; }

} // namespace declare

template <typename U, typename V, typename... Alts>
struct TaggedUnion {
    std::string_view name;
    bool by_index;
    std::string_view tag_key;
    V U::*member;
    std::tuple<Alternative<Alts>...> alternatives;
    std::vector<std::string_view> tags;

    int find(std::string_view tag) const
    {
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i] == tag)
                return static_cast<int>(i);
        }
        return -1;
    }
    std::string unknown(std::string_view tag) const
    {
        return "unknown variant `" + std::string(tag) + "`, expected " + expected_variants(tags.data(), tags.size());
    }
    // An index past the last alternative.
    std::string past_last(std::uint64_t index) const
    {
        return "invalid value: integer `" + std::to_string(index) + "`, expected variant index 0 <= i < " + std::to_string(tags.size());
    }
};

// The alternative a tag value names, for a union read from a json::Value.
template <typename D>
int find_tag(ValueReader tag, const D& d)
{
    if (auto* text = tag->if_string()) {
        int index = d.find(*text);
        if (index < 0)
            fail(d.unknown(*text));
        return index;
    }
    if ((tag.in_buffered_content() || d.by_index) && tag->kind() == Value::Kind::Unsigned) {
        if (tag->as_unsigned() >= d.tags.size())
            fail(d.past_last(tag->as_unsigned()));
        return static_cast<int>(tag->as_unsigned());
    }
    fail("invalid type: " + describe(*tag) + ", expected variant identifier");
}

template <typename U, typename V, typename... Alts>
TaggedUnion<U, V, Alts...> make_tagged_union(UnionForm form, std::string_view tag_key, V U::*member, Alternative<Alts>... alternatives)
{
    static_assert(std::is_same_v<V, std::variant<Alts...>>, "alternatives must list the variant's types in order");
    HV_ASSERT(plain_name(tag_key), "a tag key that JSON text would have to escape");
    return TaggedUnion<U, V, Alts...> { form.name, form.by_index, tag_key, member, std::tuple(alternatives...), { alternatives.tag... } };
}

template <typename U, typename V, typename... Alts>
TaggedUnion<U, V, Alts...> make_tagged_union(std::string_view name, std::string_view tag_key, V U::*member, Alternative<Alts>... alternatives)
{
    return make_tagged_union(UnionForm { name }, tag_key, member, alternatives...);
}

// An alternative of a tagged union that is not a record of fields, with hooks of its
// own found by argument-dependent lookup: json_write_content writes its members after
// the union's tag, json_content_members adds them for the value form, and
// json_read_content reads it from the union's buffered content without the tag (the
// other members of the object, or the array's later elements), failing with fail().
template <typename Alt>
concept OwnContent = requires(Writer& w, const Alt& c, ValueReader j, Alt& m, std::vector<Member>& members) {
    json_write_content(w, c);
    json_content_members(c, members);
    json_read_content(j, m);
};

template <typename U, typename D>
void write_tagged_union(Writer& w, const U& v, const D& d)
{
    const auto& variant = v.*d.member;
    w.begin_object();
    w.plain_key(d.tag_key);
    w.string(d.tags[variant.index()]);
    std::visit(
        [&]<typename Alt>(const Alt& alt) {
            if constexpr (OwnContent<Alt>)
                json_write_content(w, alt);
            else
                write_fields(w, alt, hv_json_record_of(&alt));
        },
        variant);
    w.end_object();
}

template <typename U, typename D>
Value tagged_union_value(const U& v, const D& d)
{
    const auto& variant = v.*d.member;
    std::vector<Member> members;
    members.push_back(Member { std::string(d.tag_key), Value(d.tags[variant.index()]) });
    std::visit(
        [&]<typename Alt>(const Alt& alt) {
            if constexpr (OwnContent<Alt>)
                json_content_members(alt, members);
            else
                add_field_members(members, alt, hv_json_record_of(&alt));
        },
        variant);
    return Value(Object::from_members(std::move(members)));
}

// Reads one alternative from the buffered content: its record (which passes over the
// tag as an unknown key), or its own hook, which gets the content without the tag.
template <typename Alt>
void read_alternative_content(ValueReader content, Alt& alt, std::string_view tag_key)
{
    if constexpr (OwnContent<Alt>) {
        auto* object = content->if_object();
        if (object && std::any_of(object->begin(), object->end(), [&](const Member& m) { return m.key == tag_key; })) {
            std::vector<Member> rest;
            for (auto& member : *object) {
                if (member.key != tag_key)
                    rest.push_back(member);
            }
            Value without(Object::unsorted(std::move(rest)));
            return json_read_content(content.at(without), alt);
        }
        json_read_content(content, alt);
    } else {
        read_record(content, alt, hv_json_record_of(static_cast<const Alt*>(nullptr)));
    }
}

// Makes alternative I the variant's value: default-constructed, or by the
// alternative's static make() when it has no default constructor (a Box).
template <std::size_t I, typename V>
auto& emplace_alternative(V& variant)
{
    using Alt = std::variant_alternative_t<I, V>;
    if constexpr (std::is_default_constructible_v<Alt>)
        return variant.template emplace<I>();
    else
        return variant.template emplace<I>(Alt::make());
}

// Reads the alternative of the given index from its buffered content (a reader whose
// buffered depth already counts this union).
template <typename U, typename D>
void read_alternative(ValueReader content, U& out, const D& d, int index)
{
    auto& variant = out.*d.member;
    using V = std::remove_cvref_t<decltype(variant)>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((I == static_cast<std::size_t>(index) ? (read_alternative_content(content, emplace_alternative<I>(variant), d.tag_key), 0) : 0), ...);
    }(std::make_index_sequence<std::variant_size_v<V>> {});
}

template <typename U, typename D>
void read_tagged_union(TextReader& r, U& out, const D& d)
{
    int c = r.peek();
    if (c != '{' && c != '[')
        r.fail_invalid_type("internally tagged enum " + std::string(d.name));
    std::string scratch;
    auto read_tag = [&]() {
        if (d.by_index && starts_number(r.peek())) {
            Number n = r.read_number();
            if (n.kind != Number::Kind::Unsigned)
                r.fail_here("invalid type: " + describe(n) + ", expected variant identifier");
            if (n.u >= d.tags.size())
                r.fail_here(d.past_last(n.u));
            return static_cast<int>(n.u);
        }
        if (r.peek() != '"')
            r.fail_invalid_type("variant identifier");
        auto tag = r.read_string(scratch);
        int index = d.find(tag);
        if (index < 0)
            r.fail_here(d.unknown(tag));
        return index;
    };

    // 1. Find the tag, setting everything else aside in its order.
    int index = -1;
    Value content;
    r.enter();
    if (c == '{') {
        std::vector<Member> aside;
        bool first = true;
        std::string_view key;
        while (r.next_key(first, key, scratch)) {
            if (key == d.tag_key) {
                if (index >= 0)
                    r.fail_here("duplicate field `" + std::string(d.tag_key) + "`");
                r.colon();
                index = read_tag();
                continue;
            }
            std::string owned(key);
            r.colon();
            aside.push_back(Member { std::move(owned), r.parse_content() });
        }
        if (index < 0)
            r.fail_here("missing field `" + std::string(d.tag_key) + "`");
        content = Value(Object::unsorted(std::move(aside)));
    } else {
        bool first = true;
        if (!r.next_element(first))
            r.fail_here("missing field `" + std::string(d.tag_key) + "`");
        index = read_tag();
        Array aside;
        while (r.next_element(first))
            aside.push_back(r.parse_content());
        content = Value(std::move(aside));
    }
    r.leave();

    // 2. Read the alternative from what was set aside: a read of its own, starting
    //    inside this union's buffered content.
    try {
        read_alternative(ValueReader(content).as_content(), out, d, index);
    } catch (Error& error) {
        if (error.line == 0)
            throw r.positioned(std::move(error.message));
        throw;
    }
}

template <typename U, typename D>
void read_tagged_union(ValueReader j, U& out, const D& d)
{
    if (auto* object = j->if_object()) {
        // A buffered object may repeat keys. As in text, the first tag is read when met,
        // and a second one is refused when met.
        int index = -1;
        for (auto& member : *object) {
            if (member.key != d.tag_key)
                continue;
            if (index >= 0)
                fail("duplicate field `" + std::string(d.tag_key) + "`");
            index = find_tag(j.at(member.value), d);
        }
        if (index < 0)
            fail("missing field `" + std::string(d.tag_key) + "`");
        return read_alternative(j.as_content(), out, d, index);
    }
    if (auto* array = j->if_array()) {
        if (array->empty())
            fail("missing field `" + std::string(d.tag_key) + "`");
        int index = find_tag(j.at((*array)[0]), d);
        Value rest(Array(array->begin() + 1, array->end()));
        return read_alternative(j.at(rest).as_content(), out, d, index);
    }
    fail("invalid type: " + describe(*j) + ", expected internally tagged enum " + std::string(d.name));
}

// ---- externally tagged unions ----------------------------------------------------

// How an alternative of an externally tagged union carries its data: not at all (the
// bare tag text), as one value ({"Tag": value}, the alternative in its own JSON form),
// or as the fields of a variant record ({"Tag": {fields}}).
enum class Carries : std::uint8_t { Nothing, Value, Fields };

template <typename Alt>
struct ExternalAlternative {
    using Type = Alt;
    std::string_view tag;
    Carries carries;
};

namespace declare {

template <typename Alt>
ExternalAlternative<Alt> unit_variant(std::string_view tag) { return { tag, Carries::Nothing }; }
template <typename Alt>
ExternalAlternative<Alt> newtype_variant(std::string_view tag) { return { tag, Carries::Value }; }
template <typename Alt>
ExternalAlternative<Alt> struct_variant(std::string_view tag) { return { tag, Carries::Fields }; }

} // namespace declare

// Whether T has a codec of its own (built in or declared).
template <typename T>
concept HasCodec = requires { sizeof(Codec<T>); };

template <typename U, typename V, typename... Alts>
struct ExternalUnion {
    V U::*member;
    std::vector<std::string_view> tags;
    std::vector<Carries> carries;

    int find(std::string_view tag) const
    {
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i] == tag)
                return static_cast<int>(i);
        }
        return -1;
    }
    std::string unknown(std::string_view tag) const
    {
        return "unknown variant `" + std::string(tag) + "`, expected " + expected_variants(tags.data(), tags.size());
    }
    // A bare tag names only alternatives without data.
    std::string bare_tag_refused(int index) const
    {
        return std::string("invalid type: unit variant, expected ")
            + (carries[index] == Carries::Value ? "newtype variant" : "struct variant");
    }
};

template <typename U, typename V, typename... Alts>
ExternalUnion<U, V, Alts...> make_external_union(V U::*member, ExternalAlternative<Alts>... alternatives)
{
    static_assert(std::is_same_v<V, std::variant<Alts...>>, "alternatives must list the variant's types in order");
    HV_ASSERT(((alternatives.carries != Carries::Value || HasCodec<Alts>) && ...),
        "a newtype alternative needs a JSON form of its own");
    return ExternalUnion<U, V, Alts...> { member, { alternatives.tag... }, { alternatives.carries... } };
}

// The data of alternative `alt` from a reader (text or value): nothing, the value in
// the alternative's own form, or the alternative's fields.
template <typename Source, typename Alt>
void read_external_payload(Source& source, Alt& alt, Carries carries)
{
    if constexpr (HasCodec<Alt>) {
        if (carries == Carries::Value)
            return Codec<Alt>::read(source, alt);
    }
    if constexpr (requires { hv_json_record_of(static_cast<const Alt*>(nullptr)); }) {
        if (carries == Carries::Fields)
            return read_record(source, alt, hv_json_record_of(static_cast<const Alt*>(nullptr)));
    }
    if constexpr (std::is_same_v<Source, TextReader>) {
        if (source.peek() != 'n')
            source.fail_invalid_type("unit");
        source.read_null();
    } else {
        if (!source->is_null())
            fail("invalid type: " + describe(*source) + ", expected unit");
    }
}

template <typename U, typename D, typename Source>
void emplace_external(Source& source, U& out, const D& d, int index)
{
    auto& variant = out.*d.member;
    using V = std::remove_cvref_t<decltype(variant)>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((I == static_cast<std::size_t>(index) ? (read_external_payload(source, variant.template emplace<I>(), d.carries[I]), 0) : 0), ...);
    }(std::make_index_sequence<std::variant_size_v<V>> {});
}

// An alternative without data, named by its bare tag.
template <typename U, typename D>
void emplace_unit(U& out, const D& d, int index)
{
    static const Value null;
    ValueReader nothing(null);
    emplace_external(nothing, out, d, index);
}

template <typename U, typename D>
void read_external_union(TextReader& r, U& out, const D& d)
{
    std::string scratch;
    int c = r.peek();
    if (c == '"') {
        auto tag = r.read_string(scratch);
        int index = d.find(tag);
        if (index < 0)
            r.fail_here(d.unknown(tag));
        if (d.carries[index] != Carries::Nothing)
            r.fail_here(d.bare_tag_refused(index));
        return emplace_unit(out, d, index);
    }
    if (c != '{')
        r.fail_peek(c == TextReader::end_of_input ? "EOF while parsing a value" : "expected value");
    r.enter();
    if (r.peek() != '"')
        r.fail_invalid_type("variant identifier");
    auto tag = r.read_string(scratch);
    int index = d.find(tag);
    if (index < 0)
        r.fail_here(d.unknown(tag));
    r.colon();
    emplace_external(r, out, d, index);
    r.end_variant_object();
}

template <typename U, typename D>
void read_external_union(ValueReader j, U& out, const D& d)
{
    if (auto* tag = j->if_string()) {
        int index = d.find(*tag);
        if (index < 0)
            fail(d.unknown(*tag));
        if (d.carries[index] != Carries::Nothing)
            fail(d.bare_tag_refused(index));
        return emplace_unit(out, d, index);
    }
    auto* object = j->if_object();
    if (!object)
        fail("invalid type: " + describe(*j) + ", expected string or map");
    if (object->size() != 1)
        fail("invalid value: map, expected map with a single key");
    auto& member = *object->begin();
    int index = d.find(member.key);
    if (index < 0)
        fail(d.unknown(member.key));
    ValueReader payload = j.at(member.value);
    emplace_external(payload, out, d, index);
}

template <typename Alt>
void write_external_payload(Writer& w, const Alt& alt, Carries carries)
{
    if (carries == Carries::Value) {
        if constexpr (HasCodec<Alt>)
            Codec<Alt>::write(w, alt);
    } else if constexpr (requires { hv_json_record_of(&alt); }) {
        write_record(w, alt, hv_json_record_of(&alt));
    }
}

template <typename U, typename D>
void write_external_union(Writer& w, const U& v, const D& d)
{
    const auto& variant = v.*d.member;
    std::size_t index = variant.index();
    if (d.carries[index] == Carries::Nothing)
        return w.string(d.tags[index]);
    w.begin_object();
    w.plain_key(d.tags[index]);
    std::visit([&](const auto& alt) { write_external_payload(w, alt, d.carries[index]); }, variant);
    w.end_object();
}

template <typename U, typename D>
Value external_union_value(const U& v, const D& d)
{
    const auto& variant = v.*d.member;
    std::size_t index = variant.index();
    if (d.carries[index] == Carries::Nothing)
        return Value(d.tags[index]);
    Value payload;
    std::visit(
        [&](const auto& alt) {
            using Alt = std::remove_cvref_t<decltype(alt)>;
            if (d.carries[index] == Carries::Value) {
                if constexpr (HasCodec<Alt>)
                    payload = Codec<Alt>::to_value(alt);
            } else if constexpr (requires { hv_json_record_of(&alt); }) {
                payload = record_value(alt, hv_json_record_of(&alt));
            }
        },
        variant);
    return Value(Object { Member { std::string(d.tags[index]), std::move(payload) } });
}

// ---- enumerations ----------------------------------------------------------------

// How an enumeration names a value that is neither its tag text nor a one-key object.
enum class EnumWording : std::uint8_t {
    Plain,      // text: the syntax error at the value; value tree: "expected string or map"
    Identifier, // "invalid type: <value>, expected variant identifier"
};

// What the value of the one-key object form may be: null only, or also an empty object.
enum class EnumUnit : std::uint8_t {
    Null,
    NullOrEmptyObject,
};

namespace declare {

inline constexpr EnumWording identifier_wording = EnumWording::Identifier;
inline constexpr EnumUnit unit_or_empty_object = EnumUnit::NullOrEmptyObject;

} // namespace declare

// One item of an enumeration's declaration: a tag, or an option (the wording, or what
// the object form's value may be).
template <typename E>
struct EnumItem {
    EnumItem(E value, std::string_view tag) : value(value), tag(tag) { }
    EnumItem(EnumWording wording) : wording(wording), option(true) { }
    EnumItem(EnumUnit unit) : unit(unit), option(true), unit_option(true) { }

    E value {};
    std::string_view tag;
    EnumWording wording = EnumWording::Plain;
    EnumUnit unit = EnumUnit::Null;
    bool option = false;
    bool unit_option = false;
};

template <typename E>
struct EnumTable {
    std::vector<std::pair<E, std::string_view>> entries;
    std::vector<std::string_view> tags;
    EnumWording wording = EnumWording::Plain;
    EnumUnit unit = EnumUnit::Null;

    EnumTable(std::initializer_list<EnumItem<E>> items)
    {
        for (auto& item : items) {
            if (item.unit_option) {
                unit = item.unit;
                continue;
            }
            if (item.option) {
                wording = item.wording;
                continue;
            }
            entries.emplace_back(item.value, item.tag);
            tags.push_back(item.tag);
        }
    }
    std::string_view tag(E e) const
    {
        for (auto& entry : entries) {
            if (entry.first == e)
                return entry.second;
        }
        HV_UNREACHABLE("enumeration value without a tag");
    }
    const E* find(std::string_view tag) const
    {
        for (auto& entry : entries) {
            if (entry.second == tag)
                return &entry.first;
        }
        return nullptr;
    }
    std::string unknown(std::string_view tag) const
    {
        return "unknown variant `" + std::string(tag) + "`, expected " + expected_variants(tags.data(), tags.size());
    }
};

template <typename E>
void read_enum(TextReader& r, E& out, const EnumTable<E>& table)
{
    std::string scratch;
    int c = r.peek();
    if (table.wording == EnumWording::Identifier && c != '"' && c != '{')
        r.fail_invalid_type("variant identifier");
    if (c == '"') {
        auto tag = r.read_string(scratch);
        auto* e = table.find(tag);
        if (!e)
            r.fail_here(table.unknown(tag));
        out = *e;
        return;
    }
    if (c != '{')
        r.fail_peek(c == TextReader::end_of_input ? "EOF while parsing a value" : "expected value");
    r.enter();
    if (r.peek() != '"')
        r.fail_invalid_type("variant identifier");
    auto tag = r.read_string(scratch);
    auto* e = table.find(tag);
    if (!e)
        r.fail_here(table.unknown(tag));
    r.colon();
    if (table.unit == EnumUnit::NullOrEmptyObject && r.peek() == '{') {
        r.enter();
        bool first = true;
        std::string_view key;
        if (r.next_key(first, key, scratch))
            r.fail_here("invalid length 1, expected an empty map");
        r.leave();
    } else {
        if (r.peek() != 'n')
            r.fail_invalid_type("unit");
        r.read_null();
    }
    r.end_variant_object();
    out = *e;
}

template <typename E>
void read_enum(ValueReader j, E& out, const EnumTable<E>& table)
{
    if (table.wording == EnumWording::Identifier && !j->is_string() && !j->is_object())
        fail("invalid type: " + describe(*j) + ", expected variant identifier");
    const std::string* tag = j->if_string();
    if (!tag) {
        auto* object = j->if_object();
        if (!object)
            fail("invalid type: " + describe(*j) + ", expected string or map");
        if (object->size() != 1)
            fail("invalid value: map, expected map with a single key");
        tag = &object->begin()->key;
        auto* e = table.find(*tag);
        if (!e)
            fail(table.unknown(*tag));
        const Value& unit = object->begin()->value;
        bool empty_object = table.unit == EnumUnit::NullOrEmptyObject && unit.is_object() && unit.if_object()->size() == 0;
        if (!unit.is_null() && !empty_object)
            fail("invalid type: " + describe(unit) + ", expected unit");
        out = *e;
        return;
    }
    auto* e = table.find(*tag);
    if (!e)
        fail(table.unknown(*tag));
    out = *e;
}

} // namespace hv::json

// The field list of a record, in declaration order: `HV_FIELD(member)` or
// `field("key", &Type::member)`, with their options. Name is the record's name in
// messages, or `record("Name")` with record options. Defines the hooks of
// HV_JSON_DECLARE. Use in the type's namespace.
#define HV_JSON_RECORD(Type, Name, ...)                                                          \
    HV_JSON_FIELDS_(Type, Name, "struct", __VA_ARGS__)                                           \
    HV_JSON_RECORD_HOOKS_(Type)

// A record of a class template, in a header: Parameter is the template's one parameter
// (`typename Task`), Type the record (`Scheduled<Task>`).
#define HV_JSON_TEMPLATE_RECORD(Parameter, Type, Name, ...)                                      \
    template <Parameter>                                                                         \
    const auto& hv_json_record_of(const Type*)                                                   \
    {                                                                                            \
        static const auto hv_json_record = [] {                                                  \
            using namespace ::hv::json::declare;                                                 \
            using hv_json_self [[maybe_unused]] = Type;                                          \
            return ::hv::json::make_record<Type>(Name, "struct" __VA_OPT__(,) __VA_ARGS__);      \
        }();                                                                                     \
        return hv_json_record;                                                                   \
    }                                                                                            \
    template <Parameter>                                                                         \
    bool operator==(const Type& a, const Type& b) { return ::hv::json::records_equal(a, b, hv_json_record_of(&a)); } \
    HV_JSON_RECORD_HOOKS_(Type, template <Parameter>)

// An alternative of a tagged union: Name is "Union::Alternative".
#define HV_JSON_VARIANT(Type, Name, ...) HV_JSON_FIELDS_(Type, Name, "struct variant", __VA_ARGS__)

// A struct of one field, written and read as that field's value:
// HV_JSON_NEWTYPE(ByteSize, HV_FIELD(value).number_named("usize")).
#define HV_JSON_NEWTYPE(Type, Field)                                                             \
    HV_JSON_FIELDS_(Type, ::hv::json::newtype_form(#Type), "struct", Field)                      \
    HV_JSON_RECORD_HOOKS_(Type)

// A field whose key is the member's own name: HV_FIELD(id) is field("id", &Type::id).
// Only within the field list of a declaration of this file.
#define HV_FIELD(member) ::hv::json::declare::field(#member, &hv_json_self::member)

#define HV_JSON_FIELDS_(Type, Name, Kind, ...)                                                   \
    [[maybe_unused]] static const auto& hv_json_record_of(const Type*)                           \
    {                                                                                            \
        static const auto hv_json_record = [] {                                                  \
            using namespace ::hv::json::declare;                                                 \
            using hv_json_self [[maybe_unused]] = Type;                                          \
            return ::hv::json::make_record<Type>(Name, Kind __VA_OPT__(,) __VA_ARGS__);          \
        }();                                                                                     \
        return hv_json_record;                                                                   \
    }                                                                                            \
    [[maybe_unused]] bool operator==(const Type& a, const Type& b) { return ::hv::json::records_equal(a, b, hv_json_record_of(&a)); }

#define HV_JSON_RECORD_HOOKS_(Type, ...)                                                         \
    __VA_ARGS__ void json_write(::hv::json::Writer& w, const Type& v) { ::hv::json::write_record(w, v, hv_json_record_of(&v)); } \
    __VA_ARGS__ void json_read(::hv::json::TextReader& r, Type& v) { ::hv::json::read_record(r, v, hv_json_record_of(&v)); ::hv::json::after_read(v); } \
    __VA_ARGS__ void json_read_value(::hv::json::ValueReader j, Type& v) { ::hv::json::read_record(j, v, hv_json_record_of(&v)); ::hv::json::after_read(v); } \
    __VA_ARGS__ ::hv::json::Value json_value(const Type& v) { return ::hv::json::record_value(v, hv_json_record_of(&v)); }

// A union tagged by a key: `alternative<Alt>(tag)` for each type of the variant
// member, in the variant's order.
#define HV_JSON_TAGGED_UNION(Type, Name, TagKey, Member, ...)                                    \
    [[maybe_unused]] static const auto& hv_json_union_of(const Type*)                            \
    {                                                                                            \
        static const auto d = [] {                                                               \
            using namespace ::hv::json::declare;                                                 \
            return ::hv::json::make_tagged_union(Name, TagKey, Member, __VA_ARGS__);             \
        }();                                                                                     \
        return d;                                                                                \
    }                                                                                            \
    void json_write(::hv::json::Writer& w, const Type& v) { ::hv::json::write_tagged_union(w, v, hv_json_union_of(&v)); } \
    void json_read(::hv::json::TextReader& r, Type& v) { ::hv::json::read_tagged_union(r, v, hv_json_union_of(&v)); } \
    void json_read_value(::hv::json::ValueReader j, Type& v) { ::hv::json::read_tagged_union(j, v, hv_json_union_of(&v)); } \
    ::hv::json::Value json_value(const Type& v) { return ::hv::json::tagged_union_value(v, hv_json_union_of(&v)); } \
    [[maybe_unused]] bool operator==(const Type& a, const Type& b) { return a.*hv_json_union_of(&a).member == b.*hv_json_union_of(&b).member; }

// An enumeration's tags: `{Type::Value, "tag"}, ...`, optionally after
// `identifier_wording`.
#define HV_JSON_ENUM(Type, ...)                                                                  \
    [[maybe_unused]] static const ::hv::json::EnumTable<Type>& hv_json_enum_of(const Type*)      \
    {                                                                                            \
        static const ::hv::json::EnumTable<Type> table = [] {                                    \
            using namespace ::hv::json::declare;                                                 \
            return ::hv::json::EnumTable<Type> { __VA_ARGS__ };                                  \
        }();                                                                                     \
        return table;                                                                            \
    }                                                                                            \
    void json_write(::hv::json::Writer& w, const Type& v) { w.string(hv_json_enum_of(&v).tag(v)); } \
    void json_read(::hv::json::TextReader& r, Type& v) { ::hv::json::read_enum(r, v, hv_json_enum_of(&v)); } \
    void json_read_value(::hv::json::ValueReader j, Type& v) { ::hv::json::read_enum(j, v, hv_json_enum_of(&v)); } \
    ::hv::json::Value json_value(const Type& v) { return ::hv::json::Value(hv_json_enum_of(&v).tag(v)); }

// A union written as a one-key object naming its alternative ({"Tag": data}), or as the
// bare tag for alternatives without data: `unit_variant<Alt>(tag)`,
// `newtype_variant<Alt>(tag)` (Alt in its own JSON form is the data) or
// `struct_variant<Alt>(tag)` for each type of the variant member, in the variant's order.
// Unit and struct alternatives are declared with HV_JSON_VARIANT.
#define HV_JSON_EXTERNAL_UNION(Type, Member, ...)                                                \
    [[maybe_unused]] static const auto& hv_json_union_of(const Type*)                            \
    {                                                                                            \
        static const auto d = [] {                                                               \
            using namespace ::hv::json::declare;                                                 \
            return ::hv::json::make_external_union(Member, __VA_ARGS__);                         \
        }();                                                                                     \
        return d;                                                                                \
    }                                                                                            \
    void json_write(::hv::json::Writer& w, const Type& v) { ::hv::json::write_external_union(w, v, hv_json_union_of(&v)); } \
    void json_read(::hv::json::TextReader& r, Type& v) { ::hv::json::read_external_union(r, v, hv_json_union_of(&v)); } \
    void json_read_value(::hv::json::ValueReader j, Type& v) { ::hv::json::read_external_union(j, v, hv_json_union_of(&v)); } \
    ::hv::json::Value json_value(const Type& v) { return ::hv::json::external_union_value(v, hv_json_union_of(&v)); } \
    [[maybe_unused]] bool operator==(const Type& a, const Type& b) { return a.*hv_json_union_of(&a).member == b.*hv_json_union_of(&b).member; }

// A container written as an object from key to value, read in the MapForm given:
// HV_JSON_MAP(InodeTable, std::uint64_t, Inode, json::MapForm {}). Type offers
// for_each(f) (calling f(key, value) in ascending key order), size(), contains(key) and
// insert(key, value) (replacing); a default-constructed Type is empty. Its equality is
// its own.
#define HV_JSON_MAP(Type, Key, Mapped, Form)                                                     \
    void json_write(::hv::json::Writer& w, const Type& v) { ::hv::json::write_map<Key, Mapped>(w, v); } \
    void json_read(::hv::json::TextReader& r, Type& v) { ::hv::json::read_map<Key, Mapped>(r, v, Form); } \
    void json_read_value(::hv::json::ValueReader j, Type& v) { ::hv::json::read_map<Key, Mapped>(j, v, Form); } \
    ::hv::json::Value json_value(const Type& v) { return ::hv::json::map_value<Key, Mapped>(v); }
