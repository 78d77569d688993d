/*
 * Gives computed styles their text forms and builds a child's starting style from its parent.
 * Inheritance and serialization both go through the longhand table, so a property's behaviour
 * comes from the copy and serialize functions of its row. Transitions and animations are held as
 * parallel lists and joined into whole items on request.
 */
#include "hv/web/style/computed.hpp"

#include <array>

#include "hv/web/css/parser.hpp"
#include "hv/web/values/longhands.hpp"

namespace hv::web::style {

namespace {

// Indexed by the numeric value of Display, so the words must stay in the enumerators' order: value
// 2 gives "inline-block".
constexpr std::array<std::string_view, 21> display_words { "inline", "block", "inline-block", "list-item", "flex", "inline-flex", "grid",
    "inline-grid", "table", "inline-table", "table-row-group", "table-header-group", "table-footer-group", "table-row", "table-cell",
    "table-column-group", "table-column", "table-caption", "flow-root", "contents", "none" };
constexpr std::array<std::string_view, 10> border_style_words { "none", "hidden", "solid", "dashed", "dotted", "double", "groove",
    "ridge", "inset", "outset" };

} // namespace

std::string_view keyword_text(Display v) { return display_words[static_cast<std::size_t>(v)]; }
std::string_view keyword_text(BorderStyle v) { return border_style_words[static_cast<std::size_t>(v)]; }

// The property list sets the number of items and shorter lists repeat: with three properties and
// two durations, the third item takes durations[0]. The other lists must not be empty when a
// property is present, since their sizes are divisors.
std::vector<Transition> TransitionList::items() const
{
    std::vector<Transition> out;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        // A skipped "none" still uses up its index, so later items keep their own durations and
        // delays.
        if (properties[i] == "none")
            continue;
        out.push_back(Transition { properties[i], timing_functions[i % timing_functions.size()], durations[i % durations.size()],
            delays[i % delays.size()] });
    }
    return out;
}

std::vector<Animation> AnimationList::items() const
{
    std::vector<Animation> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "none")
            continue;
        out.push_back(Animation { names[i], iteration_counts[i % iteration_counts.size()], timing_functions[i % timing_functions.size()],
            durations[i % durations.size()], delays[i % delays.size()], play_states[i % play_states.size()],
            directions[i % directions.size()], fill_modes[i % fill_modes.size()] });
    }
    return out;
}

ComputedStyle ComputedStyle::inherit_from(const ComputedStyle& parent)
{
    ComputedStyle child;
    inherit_into(child, parent);
    return child;
}

// Rows that are not inherited are left as the child already has them.
void ComputedStyle::inherit_into(ComputedStyle& child, const ComputedStyle& parent)
{
    for (const values::Longhand& row : values::LONGHANDS)
        if (row.inherited)
            row.copy(child, parent);
    // The whole font is inherited, its language included.
    child.font = parent.font;
    child.custom_properties = parent.custom_properties;
}

std::optional<std::string> ComputedStyle::serialize(std::string_view property) const
{
    if (property.starts_with("--")) {
        auto it = custom_properties.find(std::string(property));
        // An unset custom property gives empty text, while an unknown ordinary name gives none.
        return it == custom_properties.end() ? std::string() : css::component_values_to_string(it->second);
    }
    auto id = values::longhand_id(values::normalize_property_name(property));
    if (!id)
        return std::nullopt;
    return serialize_longhand(*id);
}

std::optional<std::string> ComputedStyle::serialize_longhand(std::uint16_t id) const
{
    if (id >= values::LONGHANDS.size() || !values::LONGHANDS[id].serialize)
        return std::nullopt;
    return values::LONGHANDS[id].serialize(*this);
}

} // namespace hv::web::style
