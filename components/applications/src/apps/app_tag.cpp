/*
 * Splits the JSON of a native window into its application tag and the record's own values.
 * find_tag takes the content by value and moves the pieces out; it reads the tag through
 * tag_from_value, which accepts a name or an index and hands names to tag_from_text. A failure at
 * any step comes back as an error text.
 */
#include "hv/applications/app_tag.hpp"

#include <iterator>
#include <optional>
#include <utility>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/json/reader.hpp"
#include "hv/json/value.hpp"

namespace hv::applications {

namespace {

constexpr std::string_view tag_key = "app";

std::string missing_tag() { return "missing field `" + std::string(tag_key) + "`"; }

} // namespace

std::expected<AppTag, std::string> tag_from_text(std::string_view text)
{
    // A name's position in app_tags is the enum's value, so the two must keep the same order.
    for (std::size_t i = 0; i < app_count; ++i) {
        if (app_tags[i] == text)
            return static_cast<AppTag>(i);
    }
    return std::unexpected("unknown variant `" + utf8::lossy(text) + "`, expected " + json::expected_variants(app_tags.data(), app_count));
}

std::expected<AppTag, std::string> tag_from_value(const json::Value& value)
{
    if (auto* text = value.if_string())
        return tag_from_text(*text);
    if (value.kind() == json::Value::Kind::Unsigned) {
        auto index = value.as_unsigned();
        // Checked before the cast, so no AppTag outside the table is made; an index equal to
        // app_count is already too large.
        if (index >= app_count)
            return std::unexpected("invalid value: integer `" + std::to_string(index) + "`, expected variant index 0 <= i < " + std::to_string(app_count));
        return static_cast<AppTag>(index);
    }
    return std::unexpected("invalid type: " + json::describe(value) + ", expected variant identifier");
}

std::expected<TaggedContent, std::string> find_tag(json::Value content)
{
    // 1. An object: the "app" entry anywhere, every other entry set aside in its order.
    if (content.is_object()) {
        std::optional<AppTag> tag;
        std::vector<json::Member> rest;
        for (auto& member : content.as_object()) {
            if (member.key != tag_key) {
                rest.push_back(std::move(member));
                continue;
            }
            // Tested before the second value is read, so a repeated tag is reported as a duplicate
            // even when that value is itself invalid.
            if (tag)
                return std::unexpected("duplicate field `" + std::string(tag_key) + "`");
            tag = HV_TRY(tag_from_value(member.value));
        }
        if (!tag)
            return std::unexpected(missing_tag());
        return TaggedContent { *tag, json::Value(json::Object::unsorted(std::move(rest))) };
    }

    // 2. An array: the tag first, the record's values after it.
    if (content.is_array()) {
        auto& elements = content.as_array();
        if (elements.empty())
            return std::unexpected(missing_tag());
        auto tag = HV_TRY(tag_from_value(elements.front()));
        // ["x", 1, 2] gives the tag of "x" and the record [1, 2]; a lone tag gives an empty array.
        // The empty case returned above, which keeps begin() + 1 within range.
        return TaggedContent { tag, json::Value(json::Array(std::make_move_iterator(elements.begin() + 1), std::make_move_iterator(elements.end()))) };
    }

    // 3. Nothing else holds a native window's content.
    return std::unexpected("invalid type: " + json::describe(content) + ", expected internally tagged enum NativeApp");
}

} // namespace hv::applications
