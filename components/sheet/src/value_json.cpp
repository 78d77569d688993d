// The JSON form of a cell value: adjacently tagged, the kind under "t" and the payload
// under "v" ({"t":"number","v":3.0}), or the array of the two.
#include <cmath>
#include <cstring>

#include "hv/sheet/value.hpp"
#include "json_forms.hpp"

namespace hv::sheet {

namespace {

const json::EnumTable<ErrorKind>& hv_sheet_enum_of(const ErrorKind*)
{
    static const json::EnumTable<ErrorKind> table {
#define HV_SHEET_ERROR_KIND(member, literal, json_name) { ErrorKind::member, json_name },
#include "hv/sheet/error_kinds.def"
#undef HV_SHEET_ERROR_KIND
    };
    return table;
}

} // namespace

HV_SHEET_ENUM_HOOKS(ErrorKind)

namespace json_forms {

void write_number(json::Writer& w, double x)
{
    if (!std::isfinite(x))
        return w.null();
    char text[48];
    std::size_t length = json::format_float(x, text);
    char* e = static_cast<char*>(std::memchr(text, 'e', length));
    if (e && e[1] != '-') {
        std::memmove(e + 2, e + 1, length - static_cast<std::size_t>(e + 1 - text));
        e[1] = '+';
        ++length;
    }
    w.raw_value(std::string_view(text, length));
}

} // namespace json_forms

namespace {

constexpr std::string_view kind_tags[] = { "empty", "number", "text", "bool", "error" };
constexpr std::string_view expecting = "adjacently tagged enum Value";

std::string unknown_kind(std::string_view tag)
{
    return "unknown variant `" + std::string(tag) + "`, expected " + json::expected_variants(kind_tags, 5);
}

Value::Kind kind_of(json::ValueReader tag)
{
    auto* text = tag->if_string();
    if (!text)
        json::fail("invalid type: " + json::describe(*tag) + ", expected variant identifier");
    for (std::size_t i = 0; i < 5; ++i) {
        if (kind_tags[i] == *text)
            return static_cast<Value::Kind>(i);
    }
    json::fail(unknown_kind(*text));
}

// The payload of a value of the given kind; null stands for none.
Value payload(Value::Kind kind, const json::Value* found, json::ValueReader parent)
{
    if (kind == Value::Kind::Empty) {
        if (found && !found->is_null())
            json::fail("invalid type: " + json::describe(*found) + ", expected unit");
        return Value();
    }
    if (!found)
        json::fail("missing field `v`");
    json::ValueReader j = parent.at(*found);
    switch (kind) {
    case Value::Kind::Number: {
        double x = 0;
        json::Codec<double>::read(j, x);
        return Value::number(x);
    }
    case Value::Kind::Text: {
        std::string text;
        json::Codec<std::string>::read(j, text);
        return Value::text(std::move(text));
    }
    case Value::Kind::Bool: {
        bool b = false;
        json::Codec<bool>::read(j, b);
        return Value::boolean(b);
    }
    case Value::Kind::Error: {
        ErrorKind error {};
        json_read_value(j, error);
        return Value::error(error);
    }
    case Value::Kind::Empty: break;
    }
    return Value();
}

} // namespace

void json_write(json::Writer& w, const Value& v)
{
    w.begin_object();
    w.plain_key("t");
    w.string(kind_tags[static_cast<std::size_t>(v.kind())]);
    switch (v.kind()) {
    case Value::Kind::Empty: break;
    case Value::Kind::Number:
        w.plain_key("v");
        json_forms::write_number(w, *v.if_number());
        break;
    case Value::Kind::Text:
        w.plain_key("v");
        w.string(*v.if_text());
        break;
    case Value::Kind::Bool:
        w.plain_key("v");
        w.boolean(*v.if_bool());
        break;
    case Value::Kind::Error:
        w.plain_key("v");
        json_write(w, *v.if_error());
        break;
    }
    w.end_object();
}

void json_read_value(json::ValueReader j, Value& v)
{
    if (auto* array = j->if_array()) {
        if (array->size() != 2)
            json::fail("invalid length " + std::to_string(array->size()) + ", expected " + std::string(expecting));
        v = payload(kind_of(j.at((*array)[0])), &(*array)[1], j);
        return;
    }
    auto* object = j->if_object();
    if (!object)
        json::fail("invalid type: " + json::describe(*j) + ", expected " + std::string(expecting));
    const json::Value* tag = nullptr;
    const json::Value* content = nullptr;
    for (auto& member : *object) {
        const json::Value** slot = member.key == "t" ? &tag : member.key == "v" ? &content : nullptr;
        if (!slot)
            continue;
        if (*slot)
            json::fail("duplicate field `" + member.key + "`");
        *slot = &member.value;
    }
    if (!tag)
        json::fail("missing field `t`");
    v = payload(kind_of(j.at(*tag)), content, j);
}

void json_read(json::TextReader& r, Value& v)
{
    json_forms::read_buffered(r, v, [](json::ValueReader j, Value& out) { json_read_value(j, out); });
}

json::Value json_value(const Value& v)
{
    std::vector<json::Member> members;
    members.push_back({ "t", json::Value(kind_tags[static_cast<std::size_t>(v.kind())]) });
    switch (v.kind()) {
    case Value::Kind::Empty: break;
    case Value::Kind::Number:
        members.push_back({ "v", std::isfinite(*v.if_number()) ? json::Value(*v.if_number()) : json::Value() });
        break;
    case Value::Kind::Text: members.push_back({ "v", json::Value(*v.if_text()) }); break;
    case Value::Kind::Bool: members.push_back({ "v", json::Value(*v.if_bool()) }); break;
    case Value::Kind::Error: members.push_back({ "v", json_value(*v.if_error()) }); break;
    }
    return json::Value(json::Object::from_members(std::move(members)));
}

} // namespace hv::sheet
