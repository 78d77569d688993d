// The JSON form of a cell value: adjacently tagged, the kind under "t" and the payload
// under "v" ({"t":"number","v":3.0}), or the array of the two.
#include "hv/sheet/value.hpp"

#include <cmath>
#include <cstring>

#include "hv/json/record.hpp"
#include "json_forms.hpp"

namespace hv::sheet {

namespace {

// The pointer is never read; its type alone selects the overload. The table is built on the first
// call, so it does not depend on the order in which source files are initialised.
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

namespace {

std::string_view json_name(ErrorKind kind)
{
    return hv_sheet_enum_of(&kind).tag(kind);
}

} // namespace

namespace json_forms {

// Does not check for space: the caller must supply a buffer that holds the longest number, for
// which json_write() sets aside 48 bytes along with the closing brace.
std::size_t format_number(double x, char* out)
{
    return json::format_float(x, out, json::FloatStyle::signed_exponent);
}

} // namespace json_forms

namespace {

// The position is the numeric value of Value::Kind: kind_named() casts one way and json_value()
// the other, so the order must match the enumerators. A new kind also needs the count of 5 raised
// in unknown_kind() and kind_named().
constexpr std::string_view kind_tags[] = { "empty", "number", "text", "bool", "error" };
constexpr std::string_view expecting = "adjacently tagged enum Value";

std::string unknown_kind(std::string_view tag)
{
    return "unknown variant `" + std::string(tag) + "`, expected " + json::expected_variants(kind_tags, 5);
}

std::optional<Value::Kind> kind_named(std::string_view tag)
{
    for (std::size_t i = 0; i < 5; ++i) {
        if (kind_tags[i] == tag)
            return static_cast<Value::Kind>(i);
    }
    return std::nullopt;
}

// Counts on json::fail() to throw, since what each check has tested is dereferenced right after
// it.
Value::Kind kind_of(json::ValueReader tag)
{
    auto* text = tag->if_string();
    if (!text)
        json::fail("invalid type: " + json::describe(*tag) + ", expected variant identifier");
    auto kind = kind_named(*text);
    if (!kind)
        json::fail(unknown_kind(*text));
    return *kind;
}

// The payload of a value of a kind other than empty, from text or from a value.
template <typename Source>
Value payload_of(Source& source, Value::Kind kind)
{
    // Serves both the text reader and the buffered value, so the two paths accept the same
    // payloads.
    switch (kind) {
    case Value::Kind::Number: {
        double x = 0;
        json::Codec<double>::read(source, x);
        return Value::number(x);
    }
    case Value::Kind::Text: {
        std::string text;
        json::Codec<std::string>::read(source, text);
        return Value::text(std::move(text));
    }
    case Value::Kind::Bool: {
        bool b = false;
        json::Codec<bool>::read(source, b);
        return Value::boolean(b);
    }
    case Value::Kind::Error: {
        ErrorKind error {};
        json::Codec<ErrorKind>::read(source, error);
        return Value::error(error);
    }
    // Neither caller passes this kind; each payload() overload settles it beforehand.
    case Value::Kind::Empty: break;
    }
    return Value();
}

// The payload of a value of the given kind; null stands for none.
Value payload(Value::Kind kind, const json::Value* found, json::ValueReader parent)
{
    // An empty value may come without a payload or with a JSON null, and with nothing else.
    if (kind == Value::Kind::Empty) {
        if (found && !found->is_null())
            json::fail("invalid type: " + json::describe(*found) + ", expected unit");
        return Value();
    }
    // Only an absent member counts as missing. A JSON null is present and goes to the codec of the
    // kind, which decides about it.
    if (!found)
        json::fail("missing field `v`");
    json::ValueReader j = parent.at(*found);
    return payload_of(j, kind);
}

} // namespace

// Every kind but text is written as one piece of text.
void json_write(json::Writer& w, const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Empty: return w.raw_value(R"({"t":"empty"})");
    case Value::Kind::Bool: return w.raw_value(*v.if_bool() ? R"({"t":"bool","v":true})" : R"({"t":"bool","v":false})");
    case Value::Kind::Error: {
        constexpr std::string_view head = R"({"t":"error","v":")";
        std::string_view name = json_name(*v.if_error());
        // The 16 extra bytes hold the name and the closing quote and brace, so a JSON name in
        // error_kinds.def may have at most 14 bytes.
        char text[head.size() + 16];
        std::memcpy(text, head.data(), head.size());
        std::memcpy(text + head.size(), name.data(), name.size());
        std::memcpy(text + head.size() + name.size(), "\"}", 2);
        return w.raw_value(std::string_view(text, head.size() + name.size() + 2));
    }
    case Value::Kind::Number: {
        double x = *v.if_number();
        // JSON has no notation for NaN or infinity, so null takes their place.
        if (!std::isfinite(x))
            return w.raw_value(R"({"t":"number","v":null})");
        constexpr std::string_view head = R"({"t":"number","v":)";
        char text[head.size() + 48];
        std::memcpy(text, head.data(), head.size());
        // The length returned gives the place of the closing brace, so the number needs no
        // terminator.
        std::size_t length = head.size() + json_forms::format_number(x, text + head.size());
        text[length++] = '}';
        return w.raw_value(std::string_view(text, length));
    }
    case Value::Kind::Text:
        // Text can have any length and may need escaping, so it goes through the writer rather
        // than a fixed buffer.
        w.begin_object();
        w.plain_key("t");
        w.raw_value(R"("text")");
        w.plain_key("v");
        w.string(*v.if_text());
        return w.end_object();
    }
}

void json_read_value(json::ValueReader j, Value& v)
{
    if (auto* array = j->if_array()) {
        // The array form always has both places, so an empty value is given as ["empty", null].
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
    // Members may come in any order, so both are located before the payload is read. Unknown keys
    // are ignored, but a second "t" or "v" is an error.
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

namespace {

// The payload of a value of the given kind, read at the reader.
Value payload(json::TextReader& r, Value::Kind kind)
{
    if (kind != Value::Kind::Empty)
        return payload_of(r, kind);
    // Among JSON values only null starts with "n", so one character is enough to decide.
    if (r.peek() != 'n')
        r.fail_invalid_type("unit");
    r.read_null();
    return Value();
}

} // namespace

// Straight from the text when the tag comes first, as written; a payload met before
// its tag is set aside until the tag comes. Other forms are read from their buffered
// content.
void json_read(json::TextReader& r, Value& v)
{
    // The array form, and anything else that is no object, takes the buffered path, where
    // json_read_value() accepts or refuses it.
    if (r.peek() != '{')
        return json_forms::read_buffered(r, v, [](json::ValueReader j, Value& out) { json_read_value(j, out); });
    r.enter();
    std::optional<Value::Kind> kind;
    std::optional<json::Value> early; // a payload met before the tag
    bool have_payload = false;
    bool first = true;
    std::string_view key;
    std::string scratch;
    while (r.next_key(first, key, scratch)) {
        if (key == "t") {
            if (kind)
                r.fail_here("duplicate field `t`");
            r.colon();
            if (r.peek() != '"')
                r.fail_invalid_type("variant identifier");
            std::string tag_scratch;
            auto tag = r.read_string(tag_scratch);
            kind = kind_named(tag);
            if (!kind)
                r.fail_here(unknown_kind(tag));
        } else if (key == "v") {
            if (have_payload)
                r.fail_here("duplicate field `v`");
            // Set for an early payload as well, so a second "v" is refused whether or not the tag
            // has been seen.
            have_payload = true;
            r.colon();
            // With the tag known, the payload is written to v at once. A failure in a later member
            // can therefore leave v already changed.
            if (kind)
                v = payload(r, *kind);
            else
                early = r.parse_content();
        } else {
            r.colon();
            r.skip_value();
        }
    }
    r.leave();
    if (!kind)
        r.fail_here("missing field `t`");
    // Handles input such as {"v":3,"t":"number"}: the payload was buffered before its kind was
    // known and is interpreted only now.
    if (early) {
        try {
            v = payload(*kind, &*early, json::ValueReader(*early).as_content());
        } catch (json::Error& error) {
            // The buffered content is checked after the reader has moved on, so its errors are
            // thrown again through the reader to gain a position in the text.
            throw r.positioned(std::move(error.message));
        }
    } else if (!have_payload) {
        // Only an empty value can do without "v"; this also covers {"t":"empty"}, the form
        // json_write() produces.
        if (*kind != Value::Kind::Empty)
            r.fail_here("missing field `v`");
        v = Value();
    }
}

// Builds the same form as json_write(), but as a tree of values instead of text, so a change to
// one must be made in the other. An empty value gets no "v" at all.
json::Value json_value(const Value& v)
{
    std::vector<json::Member> members;
    members.push_back({ "t", json::Value(kind_tags[static_cast<std::size_t>(v.kind())]) });
    switch (v.kind()) {
    case Value::Kind::Empty: break;
    case Value::Kind::Number:
        // Non-finite numbers become null, as in the written text.
        members.push_back({ "v", std::isfinite(*v.if_number()) ? json::Value(*v.if_number()) : json::Value() });
        break;
    case Value::Kind::Text: members.push_back({ "v", json::Value(*v.if_text()) }); break;
    case Value::Kind::Bool: members.push_back({ "v", json::Value(*v.if_bool()) }); break;
    case Value::Kind::Error: members.push_back({ "v", json_value(*v.if_error()) }); break;
    }
    return json::Value(json::Object::from_members(std::move(members)));
}

} // namespace hv::sheet
