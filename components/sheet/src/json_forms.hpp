// The JSON forms the spreadsheet records need beyond the record layer's own options,
// built on the layer's hooks:
//   - enumerations read from their name, from an object holding the name as its one
//     key with null or {} as its value, or from their position (0 for the first);
//   - a number written with a signed exponent ("1e+16", "1.5e-6");
//   - reading a custom form from text through its buffered content, so the text and
//     the value readers give the same messages.
// Every record of the spreadsheet is read from its buffered content (the workbook
// arrives inside the application's buffered state), so the custom readers here work
// on values and the text hooks buffer first.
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

// A number with a signed exponent: the shortest digits that read back, plain from
// 1e-5 up to below 1e16 ("3.0", "0.00001"), else "1e+16" or "1.5e-6"; non-finite
// numbers have no JSON form and are written as null.
void write_number(json::Writer& w, double x);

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
    void json_read(::hv::json::TextReader& r, Type& v)                                           \
    {                                                                                            \
        ::hv::sheet::json_forms::read_buffered(r, v, [](::hv::json::ValueReader j, Type& out) { json_read_value(j, out); }); \
    }                                                                                            \
    ::hv::json::Value json_value(const Type& v) { return ::hv::json::Value(hv_sheet_enum_of(&v).tag(v)); }
