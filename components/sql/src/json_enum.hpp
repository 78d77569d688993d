// The JSON form of the engine's enumerations: the variant's name as a string, read
// from that string or from a one-member object naming the variant whose value is null
// or an empty object (letter case counts).
#pragma once

#include <expected>
#include <string>

#include "hv/json/record.hpp"

namespace hv::sql {

template <typename E>
std::expected<E, std::string> enum_from(const json::EnumTable<E>& table, const json::Value& j)
{
    const std::string* tag = j.if_string();
    if (!tag) {
        auto* object = j.if_object();
        if (!object)
            return std::unexpected("invalid type: " + json::describe(j) + ", expected string or map");
        if (object->size() != 1)
            return std::unexpected("invalid value: map, expected map with a single key");
        const auto& member = *object->begin();
        auto* inner = member.value.if_object();
        if (!member.value.is_null() && !(inner && inner->size() == 0))
            return std::unexpected("invalid type: " + json::describe(member.value) + ", expected unit");
        tag = &member.key;
    }
    auto* e = table.find(*tag);
    if (!e)
        return std::unexpected(table.unknown(*tag));
    return *e;
}

template <typename E>
void read_enum_text(json::TextReader& r, E& out, const json::EnumTable<E>& table)
{
    auto e = enum_from(table, r.parse_content());
    if (!e)
        r.fail_here(e.error());
    out = *e;
}

template <typename E>
void read_enum_value(json::ValueReader j, E& out, const json::EnumTable<E>& table)
{
    auto e = enum_from(table, *j);
    if (!e)
        json::fail(e.error());
    out = *e;
}

} // namespace hv::sql
