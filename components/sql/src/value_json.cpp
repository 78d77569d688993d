/*
 * Turns SQL values, keys and rows into JSON and back. Null, integers, finite reals and text map
 * onto plain JSON; blobs and infinities have no plain form and become objects with the single
 * member "blob" or "real". There are two routes each way: json_write and json_read work on a
 * stream of text, json_value and json_read_value on a parsed tree, and both must keep to the same
 * shapes. The two readers share value_from for objects, which leads on to encoded. Not everything
 * survives the round trip: NaN is written as null, and booleans are read as 1 or 0.
 */
#include "hv/sql/value_json.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "hv/json/codec.hpp"
#include "hv/protocol/fingerprint.hpp"

namespace hv::sql {

namespace {

constexpr std::uint64_t largest_integer = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// The shortest digits that read back, plain for decimal exponents -5 to 15 and with
// a signed exponent otherwise: 3.0, 0.00001, 1e+16, 2.5e-7.
void write_real(json::Writer& w, double d)
{
    // JSON numbers can express neither NaN nor infinity, so both must be dealt with before the
    // digits are formatted.
    if (std::isnan(d)) {
        w.null();
        return;
    }
    if (std::isinf(d)) {
        w.begin_object();
        w.plain_key("real");
        w.string(d > 0 ? "inf" : "-inf");
        w.end_object();
        return;
    }
    char buffer[48];
    std::size_t n = json::format_float(d, buffer, json::FloatStyle::signed_exponent);
    // The view is cut to the returned length n, since the rest of the buffer is uninitialized.
    w.raw_value(std::string_view(buffer, n));
}

std::expected<Value, std::string> integer_of(std::uint64_t u)
{
    // An unsigned number can exceed the signed range: 9223372036854775808 is refused here, where
    // the cast would have made it negative.
    if (u > largest_integer)
        return std::unexpected("integer out of range");
    return Value::integer(static_cast<std::int64_t>(u));
}

// A value written as a one-member object: a blob or an infinite real.
std::expected<Value, std::string> encoded(const json::Object& object)
{
    if (object.empty())
        return std::unexpected("empty value");
    // The first member alone decides the encoding, and the member count is checked last. An object
    // with an unknown first key is therefore reported as an unknown encoding even when it has
    // further members.
    const auto& member = *object.begin();
    auto* text = member.value.if_string();
    if (!text)
        return std::unexpected("invalid type: " + json::describe(member.value) + ", expected a string");
    Value out;
    if (member.key == "blob") {
        auto bytes = unhex(*text);
        if (!bytes)
            return std::unexpected("invalid blob");
        out = Value::blob(std::move(*bytes));
    } else if (member.key == "real" && (*text == "inf" || *text == "-inf")) {
        out = Value::real(*text == "inf" ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
    } else {
        return std::unexpected("unknown value encoding");
    }
    if (object.size() > 1)
        return std::unexpected("invalid length " + std::to_string(object.size()) + ", expected 1 element in map");
    return out;
}

// Only the unsigned kind needs a range check, as a signed number already has the type SQL integers
// use. Arrays are the one kind with no SQL meaning and fall out to the error.
std::expected<Value, std::string> value_from(const json::Value& j)
{
    switch (j.kind()) {
    case json::Value::Kind::Null: return Value();
    case json::Value::Kind::Bool: return Value::integer(j.as_bool() ? 1 : 0);
    case json::Value::Kind::Unsigned: return integer_of(j.as_unsigned());
    case json::Value::Kind::Signed: return Value::integer(j.as_signed());
    case json::Value::Kind::Float: return Value::real(j.as_float());
    case json::Value::Kind::String: return Value::text(*j.if_string());
    case json::Value::Kind::Object: return encoded(*j.if_object());
    case json::Value::Kind::Array: break;
    }
    return std::unexpected("invalid type: " + json::describe(j) + ", expected an SQL value");
}

} // namespace

void json_write(json::Writer& w, const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null: w.null(); return;
    case Value::Kind::Integer: w.number(*v.if_integer()); return;
    case Value::Kind::Real: write_real(w, *v.if_real()); return;
    case Value::Kind::Text: w.string(*v.if_text()); return;
    case Value::Kind::Blob:
        w.begin_object();
        w.plain_key("blob");
        // The blob travels as upper-case hex, which encoded turns back into bytes with unhex.
        w.string(hex(*v.if_blob()));
        w.end_object();
        return;
    }
}

// The first character picks the route. Scalars are read straight from the text, and only an object
// is parsed into a tree for value_from. Errors from either route meet at the end, so v is not
// assigned from a failed read.
void json_read(json::TextReader& r, Value& v)
{
    std::expected<Value, std::string> read;
    std::string scratch;
    switch (r.peek()) {
    case 'n': r.read_null(); v = Value(); return;
    case 't':
    case 'f': v = Value::integer(r.read_bool() ? 1 : 0); return;
    // The string is copied out, so v does not depend on the scratch buffer.
    case '"': v = Value::text(std::string(r.read_string(scratch))); return;
    // This call must not return: the case has no break, and control would run on into the object
    // case.
    case '[': r.fail_invalid_type("an SQL value");
    case '{': read = value_from(r.parse_content()); break;
    default: {
        if (!json::starts_number(r.peek()))
            r.fail_invalid_type("an SQL value");
        json::Number n = r.read_number();
        if (n.kind == json::Number::Kind::Unsigned)
            read = integer_of(n.u);
        else
            read = n.kind == json::Number::Kind::Signed ? Value::integer(n.i) : Value::real(n.f);
    }
    }
    // Here too the failing call must not return, because the next statement dereferences read.
    if (!read)
        r.fail_here(std::move(read.error()));
    v = std::move(*read);
}

void json_read_value(json::ValueReader j, Value& v)
{
    auto read = value_from(*j);
    if (!read)
        json::fail(std::move(read.error()));
    v = std::move(*read);
}

// The tree counterpart of json_write. A change to the form of a kind has to be made in both, and
// in encoded for the object forms.
json::Value json_value(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null: return json::Value();
    case Value::Kind::Integer: return json::Value(*v.if_integer());
    case Value::Kind::Real: {
        double d = *v.if_real();
        if (std::isinf(d))
            return json::Value(json::Object { json::Member { "real", json::Value(d > 0 ? "inf" : "-inf") } });
        return std::isnan(d) ? json::Value() : json::Value(d);
    }
    case Value::Kind::Text: return json::Value(*v.if_text());
    case Value::Kind::Blob: return json::Value(json::Object { json::Member { "blob", json::Value(hex(*v.if_blob())) } });
    }
    return json::Value();
}

// A Key has the JSON form of its list of values, with no wrapper around it.
void json_write(json::Writer& w, const Key& v) { json::Codec<std::vector<Value>>::write(w, v.values); }
void json_read(json::TextReader& r, Key& v) { json::Codec<std::vector<Value>>::read(r, v.values); }
void json_read_value(json::ValueReader j, Key& v) { json::Codec<std::vector<Value>>::read(j, v.values); }
json::Value json_value(const Key& v) { return json::Codec<std::vector<Value>>::to_value(v.values); }

std::string values_to_json(const std::vector<Value>& values) { return json::to_text(values); }

// The digest is fed the JSON text of the values as it is written, without building the whole
// string first. The fingerprint thus depends on that exact text: a change to how reals or blobs
// are written changes it, and lists differing only in NaN against null share one.
void write_fingerprint(Digest& digest, const std::vector<Value>& values)
{
    protocol::DigestSink sink(digest);
    json::Writer writer(sink);
    json::Codec<std::vector<Value>>::write(writer, values);
    // Text the writer still holds must reach the sink before the digest is used.
    writer.flush();
}

std::string rows_to_json(const std::vector<std::vector<Value>>& rows) { return json::to_text(rows); }

// Fails as a whole if one element cannot be read; only the message of the error is passed on.
std::expected<std::vector<Value>, std::string> values_from_json(const json::Value& j)
{
    auto read = json::from_value<std::vector<Value>>(j);
    if (!read)
        return std::unexpected(std::move(read.error().message));
    return std::move(*read);
}

std::expected<std::vector<std::vector<Value>>, std::string> rows_from_json(const json::Value& j)
{
    auto read = json::from_value<std::vector<std::vector<Value>>>(j);
    if (!read)
        return std::unexpected(std::move(read.error().message));
    return std::move(*read);
}

} // namespace hv::sql
