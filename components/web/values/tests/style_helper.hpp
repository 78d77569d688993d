// Test helper: declarations applied in order to a style (the cascade's application of a
// winning value, CSS-wide keywords by the row copies), then a property serialized.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "hv/web/css/parser.hpp"
#include "hv/web/values/longhands.hpp"

namespace hv::web::values::testing {

// Applies each declaration of the block ("a: 1; b: 2") to `style`, in order, with the
// initial style as parent; a declaration that does not parse is dropped. Returns how
// many were applied.
inline int apply_declarations(style::ComputedStyle& style, std::string_view block, const style::ComputedStyle& parent)
{
    int applied = 0;
    ComputeContext context;
    context.parent = &parent;
    for (const css::Declaration& d : css::parse_declaration_block(block)) {
        auto id = longhand_id(normalize_property_name(d.name));
        if (!id)
            continue;
        auto value = parse_longhand(*id, d.value);
        if (!value)
            continue;
        const Longhand& row = LONGHANDS[*id];
        bool done = false;
        if (const auto* wide = value->get<spec::CssWide>()) {
            bool from_parent = wide->keyword == CssWideKeyword::Inherit
                || (wide->keyword != CssWideKeyword::Initial && row.inherited);
            row.copy(style, from_parent ? parent : style::ComputedStyle::initial());
            done = true;
        } else if (row.applier) {
            done = row.applier(style, *value, context);
        }
        applied += done;
    }
    return applied;
}

enum class SameRecord : bool { No, Yes };

// The serialized property after the declarations; none when a declaration was dropped or
// the property has no serializer. Also checks the second round: the written text,
// declared again after the same declarations, is written the same and (with
// SameRecord::Yes) computes to the same style.
inline std::optional<std::string> round_trip(std::string_view block, std::string_view property, std::string* second_round_error,
    SameRecord same_record)
{
    style::ComputedStyle parent = style::ComputedStyle::initial();
    style::ComputedStyle style = style::ComputedStyle::initial();
    int count = static_cast<int>(css::parse_declaration_block(block).size());
    if (apply_declarations(style, block, parent) != count)
        return std::nullopt;
    auto text = style.serialize(property);
    if (!text)
        return std::nullopt;
    style::ComputedStyle again = style::ComputedStyle::initial();
    std::string second = std::string(block) + "; " + std::string(property) + ": " + *text;
    bool applied = apply_declarations(again, second, parent) == count + 1;
    if (!applied || again.serialize(property) != text || (same_record == SameRecord::Yes && !(again == style))) {
        if (second_round_error)
            *second_round_error = "second round differs for " + second;
    }
    return text;
}

// One declaration and the text of its property after it; a null text: the declaration
// is dropped.
struct TextCase {
    const char* property;
    const char* value;
    const char* text;
};

// Expects the case's text, and that the text, declared again, is written the same (and
// with SameRecord::Yes computes to the same style).
inline void expect_text(const TextCase& c, SameRecord same_record = SameRecord::Yes)
{
    SCOPED_TRACE(std::string(c.property) + ": " + c.value);
    std::string error;
    auto text = round_trip(std::string(c.property) + ": " + c.value, c.property, &error, same_record);
    EXPECT_EQ(text, c.text ? std::optional<std::string>(c.text) : std::nullopt);
    EXPECT_EQ(error, "");
}

// A shorthand reader over the whole value, its declarations applied in order to an initial
// style, then the properties written joined by " | "; "invalid" when the value is refused.
template<typename Reader>
std::string expand_and_write(Reader read, std::string_view value, std::initializer_list<std::string_view> properties)
{
    auto values = css::parse_component_value_list(value);
    Parser p(values);
    auto declarations = p.parse_entirely(read);
    if (!declarations)
        return "invalid";
    style::ComputedStyle parent = style::ComputedStyle::initial();
    style::ComputedStyle st = parent;
    ComputeContext context;
    context.parent = &parent;
    for (const auto& [id, specified] : *declarations)
        EXPECT_TRUE(LONGHANDS[id].applier(st, specified, context)) << LONGHANDS[id].name;
    std::string out;
    for (std::string_view name : properties)
        out += (out.empty() ? "" : " | ") + st.serialize(name).value_or("?");
    return out;
}

} // namespace hv::web::values::testing
