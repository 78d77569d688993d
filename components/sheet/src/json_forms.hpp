// The JSON forms the spreadsheet records need beyond the record layer's own options,
// built on the layer's hooks:
//   - enumerations read from their name, from an object holding the name as its one
//     key with null or {} as its value, or from their position (0 for the first);
//   - a number written with a signed exponent ("1e+16", "1.5e-6");
//   - reading a custom form from text through its buffered content, so the text and
//     the value readers give the same messages.
// The spreadsheet records are read from their buffered content (the workbook arrives
// inside the application's buffered state), whose messages are the ones reported; the
// text hooks read straight from the text where they can, for speed, and buffer the
// rest. (from_text in json_io.hpp reads a failed text again from its buffered form.)
#pragma once

#include <string>

#include "hv/json/record.hpp"

namespace hv::sheet::json_forms {

// Reads the value at the reader with read_value(ValueReader, T&) from its buffered
// content; a failure is reported at the end of the value.
template <typename T, typename ReadValue>
void read_buffered(json::TextReader& r, T& out, ReadValue&& read_value)
{
    json::Value content = r.parse_content();
    try {
        read_value(json::ValueReader(content).as_content(), out);
    } catch (json::Error& error) {
        if (error.line == 0)
            throw r.positioned(std::move(error.message));
        throw;
    }
}

template <typename E>
void read_enum(json::ValueReader j, E& out, const json::EnumTable<E>& table)
{
    auto by_name = [&](const std::string& name) {
        auto* e = table.find(name);
        if (!e)
            json::fail(table.unknown(name));
        out = *e;
    };
    if (auto* name = j->if_string())
        return by_name(*name);
    if (j->kind() == json::Value::Kind::Unsigned) {
        std::uint64_t position = j->as_unsigned();
        if (position >= table.entries.size())
            json::fail("invalid value: integer `" + std::to_string(position) + "`, expected variant index 0 <= i < "
                + std::to_string(table.entries.size()));
        out = table.entries[position].first;
        return;
    }
    auto* object = j->if_object();
    if (!object)
        json::fail("invalid type: " + json::describe(*j) + ", expected variant identifier");
    if (object->size() != 1)
        json::fail("invalid value: map, expected map with a single key");
    auto& member = *object->begin();
    by_name(member.key);
    auto* inner = member.value.if_object();
    if (!member.value.is_null() && !(inner && inner->empty()))
        json::fail("invalid type: " + json::describe(member.value) + ", expected unit");
}

// An enumeration from text: its name read straight, other forms from their buffered
// content.
template <typename E>
void read_enum(json::TextReader& r, E& out, const json::EnumTable<E>& table)
{
    if (r.peek() != '"')
        return read_buffered(r, out, [&](json::ValueReader j, E& e) { json_forms::read_enum(j, e, table); });
    std::string scratch;
    auto name = r.read_string(scratch);
    auto* e = table.find(name);
    if (!e)
        r.fail_here(table.unknown(name));
    out = *e;
}

// A finite number with a signed exponent, into `out` (room for 48 bytes): the shortest
// digits that read back, plain from 1e-5 up to below 1e16 ("3.0", "0.00001"), else
// "1e+16" or "1.5e-6". Returns the length.
std::size_t format_number(double x, char* out);

} // namespace hv::sheet::json_forms

// An enumeration of the spreadsheet records: `{Type::Value, "Name"}, ...` in declaration
// order (the positions the reader accepts). Use in the type's namespace.
#define HV_SHEET_ENUM(Type, ...)                                                                 \
    [[maybe_unused]] static const ::hv::json::EnumTable<Type>& hv_sheet_enum_of(const Type*)     \
    {                                                                                            \
        static const ::hv::json::EnumTable<Type> table { __VA_ARGS__ };                          \
        return table;                                                                            \
    }                                                                                            \
    HV_SHEET_ENUM_HOOKS(Type)

// The hooks of an enumeration whose table hv_sheet_enum_of(const Type*) gives.
#define HV_SHEET_ENUM_HOOKS(Type)                                                                \
    void json_write(::hv::json::Writer& w, const Type& v) { w.string(hv_sheet_enum_of(&v).tag(v)); } \
    void json_read_value(::hv::json::ValueReader j, Type& v) { ::hv::sheet::json_forms::read_enum(j, v, hv_sheet_enum_of(&v)); } \
    void json_read(::hv::json::TextReader& r, Type& v) { ::hv::sheet::json_forms::read_enum(r, v, hv_sheet_enum_of(&v)); } \
    ::hv::json::Value json_value(const Type& v) { return ::hv::json::Value(hv_sheet_enum_of(&v).tag(v)); }
