// Reading and writing of externally tagged unions: a unit variant is its bare name
// ("Running"), any other variant a one-key object {"Name": payload}. The helpers
// find the variant; the caller reads the payload by its own codec.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "hv/json/codec.hpp"

namespace hv::computer::external_tag {

enum class Payload : unsigned char { Unit, Newtype, Struct };

struct Variant {
    std::string_view name;
    Payload payload;
};

inline int find(std::span<const Variant> variants, std::string_view tag)
{
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (variants[i].name == tag)
            return static_cast<int>(i);
    }
    return -1;
}

inline std::string unknown(std::span<const Variant> variants, std::string_view tag)
{
    std::vector<std::string_view> names;
    for (auto& v : variants)
        names.push_back(v.name);
    return "unknown variant `" + std::string(tag) + "`, expected " + json::expected_variants(names.data(), names.size());
}

inline std::string_view payload_word(Payload payload)
{
    return payload == Payload::Newtype ? "newtype variant" : "struct variant";
}

// Reads the variant's name. With `in_object` set the reader stands before the
// payload, which the caller reads and then closes with r.end_variant_object();
// otherwise the value was a bare name and a unit variant is complete.
inline int read_tag(json::TextReader& r, std::span<const Variant> variants, bool& in_object)
{
    std::string scratch;
    int c = r.peek();
    if (c == '"') {
        auto tag = r.read_string(scratch);
        int index = find(variants, tag);
        if (index < 0)
            r.fail_here(unknown(variants, tag));
        if (variants[index].payload != Payload::Unit)
            r.fail_here("invalid type: unit variant, expected " + std::string(payload_word(variants[index].payload)));
        in_object = false;
        return index;
    }
    if (c != '{')
        r.fail_peek(c == json::TextReader::end_of_input ? "EOF while parsing a value" : "expected value");
    r.enter();
    if (r.peek() != '"')
        r.fail_invalid_type("variant identifier");
    auto tag = r.read_string(scratch);
    int index = find(variants, tag);
    if (index < 0)
        r.fail_here(unknown(variants, tag));
    r.colon();
    if (variants[index].payload == Payload::Unit) {
        if (r.peek() != 'n')
            r.fail_invalid_type("unit");
        r.read_null();
    }
    in_object = true;
    return index;
}

// The same for a value tree: the payload (null for a unit variant) through `payload`.
inline int read_tag(const json::Value& j, std::span<const Variant> variants, const json::Value*& payload)
{
    static const json::Value null;
    if (auto* tag = j.if_string()) {
        int index = find(variants, *tag);
        if (index < 0)
            json::fail(unknown(variants, *tag));
        if (variants[index].payload != Payload::Unit)
            json::fail("invalid type: unit variant, expected " + std::string(payload_word(variants[index].payload)));
        payload = &null;
        return index;
    }
    auto* object = j.if_object();
    if (!object)
        json::fail("invalid type: " + json::describe(j) + ", expected string or map");
    if (object->size() != 1)
        json::fail("invalid value: map, expected map with a single key");
    auto& member = *object->begin();
    int index = find(variants, member.key);
    if (index < 0)
        json::fail(unknown(variants, member.key));
    if (variants[index].payload == Payload::Unit && !member.value.is_null())
        json::fail("invalid type: " + json::describe(member.value) + ", expected unit");
    payload = &member.value;
    return index;
}

inline void write_unit(json::Writer& w, std::string_view name) { w.string(name); }

inline json::Value tagged_value(std::string_view name, json::Value payload)
{
    return json::Value(json::Object { json::Member { std::string(name), std::move(payload) } });
}

} // namespace hv::computer::external_tag
