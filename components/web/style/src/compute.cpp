// Computing one element's style from its winners: inherited values first, then the
// longhands in three phases (fonts, then line height and colour, then the rest) so that
// font-relative units see the right font, then the fix-ups that read several properties.
#include "hv/web/style/engine.hpp"

#include <algorithm>

#include "hv/text/metrics/tables.hpp"
#include "hv/web/values/expand.hpp"
#include "hv/web/values/number.hpp"

namespace hv::web::style {

namespace {

using values::ComputeContext;
using values::i128;

const ComputedStyle& initial_style()
{
    static const ComputedStyle initial = ComputedStyle::initial();
    return initial;
}

LonghandId id_of(std::string_view name) { return *values::longhand_id(name); }

bool is_keyword(const Specified& value, values::CssWideKeyword keyword)
{
    const auto* wide = value.get<values::spec::CssWide>();
    return wide && wide->keyword == keyword;
}

// Copies the longhand back to what it is without a declaration.
void reset(ComputedStyle& style, const values::Longhand& row, const ComputedStyle& parent)
{
    row.copy(style, row.inherited ? parent : initial_style());
}

ComputeContext context_of(const values::LengthContext& current, const values::LengthContext& parent, const ComputedStyle& parent_style,
    bool metric_fonts)
{
    return ComputeContext { current, parent, &parent_style, static_cast<std::uint8_t>(metric_fonts ? 1 : 0) };
}

bool has_line(const TextDecoration& d) { return d.underline || d.overline || d.line_through; }

// The display an element takes when it must be a block box.
Display blockified(Display d)
{
    switch (d) {
    case Display::Inline:
    case Display::InlineBlock: return Display::Block;
    case Display::InlineFlex: return Display::Flex;
    case Display::InlineGrid: return Display::Grid;
    case Display::InlineTable: return Display::Table;
    default: return d;
    }
}

bool out_of_flow(const ComputedStyle& s) { return s.position == Position::Absolute || s.position == Position::Fixed; }

} // namespace

std::int32_t normal_line_height(std::int32_t font_size)
{
    i128 twelve = static_cast<i128>(font_size) * 12;
    i128 rounded = (twelve + (twelve < 0 ? -5 : 5)) / 10;
    return values::clamp_length(rounded);
}

values::LengthContext unit_metrics(const Font& font, std::int32_t root_font_size, std::int32_t viewport_width, std::int32_t viewport_height)
{
    values::LengthContext m;
    m.em = font.size;
    m.rem = root_font_size;
    // FIXME: layout's font metrics are not built; until they are, 1ex is half the font
    // size and 1ch the advance of "0" from the text tables.
    m.ex = font.size / 2;
    constexpr std::uint16_t reference_px = 1000;
    text::Style text_style(font.weight >= 600, font.style != FontStyle::Normal, font.lang);
    i128 advance = text::metrics::advance(font.typeface, text_style, U'0', reference_px);
    m.ch = values::clamp_length(advance * font.size / (static_cast<i128>(reference_px) * 64));
    m.lh = normal_line_height(font.size);
    m.rlh = normal_line_height(root_font_size);
    m.viewport_width = viewport_width;
    m.viewport_height = viewport_height;
    return m;
}

void Winners::set_ref(LonghandId id, const Specified& value, std::uint8_t level)
{
    static const Specified unset { values::spec::CssWide { values::CssWideKeyword::Unset } };
    bool author = level >= level_hint && level <= level_style_attribute_important;
    const Specified* chosen = &value;

    // 1. revert: what the user-agent levels gave, for an author declaration.
    if (is_keyword(value, values::CssWideKeyword::Revert))
        chosen = author && reverted[id] ? reverted[id] : &unset;

    // 2. revert-layer: whatever was ranked below this declaration.
    else if (is_keyword(value, values::CssWideKeyword::RevertLayer))
        chosen = values[id] ? values[id] : &unset;

    // 3. The user-agent levels remember their value for a later revert.
    if (!author)
        reverted[id] = chosen;

    // 4. The value wins for now.
    values[id] = chosen;
    levels[id] = level;
}

void Winners::set(LonghandId id, Specified value, std::uint8_t level)
{
    owned.push_back(std::make_unique<Specified>(std::move(value)));
    set_ref(id, *owned.back(), level);
}

void apply_value(ComputedStyle& style, const values::Longhand& row, const Specified& value, const ComputeContext& context,
    const ComputedStyle& parent)
{
    // 1. CSS-wide keywords.
    if (const auto* wide = value.get<values::spec::CssWide>()) {
        switch (wide->keyword) {
        case values::CssWideKeyword::Initial: row.copy(style, initial_style()); break;
        case values::CssWideKeyword::Inherit: row.copy(style, parent); break;
        default: reset(style, row, parent); break;
        }
        return;
    }

    // 2. A value holding var(): substituted and parsed again for this row.
    if (const auto* unparsed = value.get<values::spec::Unparsed>()) {
        auto substituted = substitute_var(unparsed->values, style.custom_properties);
        if (!substituted)
            return reset(style, row, parent);
        bool rtl = style.direction == Direction::Rtl;
        std::optional<Specified> parsed;
        if (auto id = values::shorthands::resolve_longhand(unparsed->name, rtl)) {
            if (*id == row.id)
                parsed = values::parse_longhand(row.id, *substituted);
        } else if (auto pairs = values::shorthands::expand(unparsed->name, *substituted, rtl)) {
            for (auto& [id, v] : *pairs)
                if (id == row.id)
                    parsed = std::move(v);
        }
        if (!parsed || parsed->get<values::spec::Unparsed>())
            return reset(style, row, parent);
        return apply_value(style, row, *parsed, context, parent);
    }

    // 3. Any other value goes to the row's applier.
    if (!row.applier(style, value, context))
        reset(style, row, parent);
}

ComputedStyle Engine::compute(dom::NodeId node, const Winners& winners, const ComputedStyle& parent,
    std::optional<std::int32_t> root_font_size, bool pseudo) const
{
    ComputedStyle style;
    compute_into(style, node, winners, parent, root_font_size, pseudo);
    return style;
}

std::shared_ptr<ComputedStyle> Engine::compute_shared(dom::NodeId node, const Winners& winners, const ComputedStyle& parent,
    std::optional<std::int32_t> root_font_size, bool pseudo) const
{
    auto style = std::make_shared<ComputedStyle>();
    compute_into(*style, node, winners, parent, root_font_size, pseudo);
    return style;
}

void Engine::compute_into(ComputedStyle& style, dom::NodeId node, const Winners& winners, const ComputedStyle& parent,
    std::optional<std::int32_t> root_font_size, bool pseudo) const
{
    const bool root = !root_font_size;
    const auto& rows = values::LONGHANDS;
    auto apply_group = [&](ComputedStyle& style, std::uint8_t group, const ComputeContext& context) {
        for (const values::Longhand& row : rows)
            if (row.group == group && winners.values[row.id])
                apply_value(style, row, *winners.values[row.id], context, parent);
    };

    // 1. Start from the parent's inherited values.
    ComputedStyle::inherit_into(style, parent);

    // 2. Custom properties: the inherited ones, changed by the element's declarations,
    // with var() references between them resolved and cycles dropped.
    CustomProperties working = parent.custom_properties;
    CustomProperties declared;
    for (const auto& [name, value] : winners.custom) {
        if (const auto* tokens = std::get_if<CustomDeclared::Tokens>(&value.value)) {
            declared.emplace(name, tokens->values);
            continue;
        }
        auto inherited = parent.custom_properties.find(name);
        bool initial = std::get<CustomDeclared::Keyword>(value.value).keyword == values::CssWideKeyword::Initial;
        if (!initial && inherited != parent.custom_properties.end())
            working.insert_or_assign(name, inherited->second);
        else
            working.erase(name);
    }
    if (!declared.empty()) {
        CustomResolution resolution { declared, parent.custom_properties, {}, {} };
        for (const auto& entry : declared)
            resolve_one(entry.first, resolution);
        for (auto& [name, result] : resolution.memo) {
            if (result)
                working.insert_or_assign(name, std::move(*result));
            else
                working.erase(name);
        }
    }
    style.custom_properties = std::move(working);

    // 3. Fonts, with the parent's metrics on both sides.
    values::LengthContext parent_metrics = unit_metrics(parent.font, root_font_size.value_or(parent.font.size), viewport_width, viewport_height);
    apply_group(style, 0, context_of(parent_metrics, parent_metrics, parent, metric_compatible_fonts));

    // 4. The element's language.
    if (!pseudo) {
        auto lang = document->attr(node, "lang");
        if (!lang)
            lang = document->attr(node, "xml:lang");
        if (lang)
            style.font.lang = text::lang_from_tag(*lang);
    }

    // 5. Line height and colour, with the element's own font.
    values::LengthContext current = unit_metrics(style.font, root_font_size.value_or(style.font.size), viewport_width, viewport_height);
    apply_group(style, 1, context_of(current, parent_metrics, parent, metric_compatible_fonts));

    // 6. Everything else, with the computed line height.
    switch (style.line_height.kind) {
    case LineHeight::Kind::Normal: current.lh = normal_line_height(style.font.size); break;
    case LineHeight::Kind::Number: {
        i128 product = static_cast<i128>(style.line_height.value) * style.font.size;
        i128 floored = product >= 0 ? product / 1000 : -((-product + 999) / 1000);
        current.lh = values::clamp_length(floored);
        break;
    }
    case LineHeight::Kind::Length: current.lh = style.line_height.value; break;
    }
    if (root)
        current.rlh = current.lh;
    apply_group(style, 2, context_of(current, parent_metrics, parent, metric_compatible_fonts));

    // 7. Border and outline colours nobody declared follow the colour.
    static const std::array<std::pair<LonghandId, BorderSide ComputedStyle::*>, 5> colour_sides {
        std::pair { id_of("border-top-color"), &ComputedStyle::border_top },
        std::pair { id_of("border-right-color"), &ComputedStyle::border_right },
        std::pair { id_of("border-bottom-color"), &ComputedStyle::border_bottom },
        std::pair { id_of("border-left-color"), &ComputedStyle::border_left },
        std::pair { id_of("outline-color"), &ComputedStyle::outline },
    };
    for (auto [id, side] : colour_sides)
        if (!winners.has(id))
            (style.*side).color = style.color;

    // 8. A side without a style has no width.
    for (auto [id, side] : colour_sides)
        if ((style.*side).style == BorderStyle::None || (style.*side).style == BorderStyle::Hidden)
            (style.*side).width = 0;

    // 9. Absolute and fixed boxes do not float.
    if (out_of_flow(style))
        style.float_ = Float::None;

    // 10. One scrolling axis makes the other one scroll too.
    auto scrolls = [](Overflow o) { return o == Overflow::Hidden || o == Overflow::Scroll || o == Overflow::Auto; };
    auto pair_with = [](Overflow& o) {
        if (o == Overflow::Visible)
            o = Overflow::Auto;
        else if (o == Overflow::Clip)
            o = Overflow::Hidden;
    };
    if (scrolls(style.overflow_x) && !scrolls(style.overflow_y))
        pair_with(style.overflow_y);
    else if (scrolls(style.overflow_y) && !scrolls(style.overflow_x))
        pair_with(style.overflow_x);

    // 11. A vertical line-clamped flex box lays out as a block.
    if (style.line_clamp && style.webkit_box_orient == BoxOrient::Vertical) {
        if (style.display == Display::Flex)
            style.display = Display::FlowRoot;
        else if (style.display == Display::InlineFlex)
            style.display = Display::InlineBlock;
    }

    // 12. Blockification: the root, flex and grid items, out-of-flow and floating boxes.
    auto parent_lays_out_items = [&] {
        return parent.display == Display::Flex || parent.display == Display::InlineFlex || parent.display == Display::Grid
            || parent.display == Display::InlineGrid;
    };
    if (root) {
        style.display = style.display == Display::Contents ? Display::Block : blockified(style.display);
    } else if (parent_lays_out_items() || out_of_flow(style) || style.float_ != Float::None) {
        style.display = blockified(style.display);
    }

    // 13. Tables do not centre their content the legacy way.
    if ((style.display == Display::Table || style.display == Display::InlineTable) && style.text_align == TextAlign::WebkitCenter)
        style.text_align = TextAlign::Start;

    // 14. In quirks mode a table without an author colour takes the document's text colour.
    static const LonghandId color_id = id_of("color");
    if (!pseudo && quirks) {
        const auto* element = document->node(node).kind.if_element();
        std::uint8_t level = winners.levels[color_id];
        if (element && element->tag == "table"
            && (level == level_user_agent || level == level_user_agent_important || level == level_none))
            style.color = text_color;
    }

    // 15. Text decorations drawn through this element from its ancestors.
    const TextDecoration& own = style.text_decoration;
    const TextDecoration& inherited = parent.propagated_decoration;
    bool blocked = style.display == Display::InlineBlock || style.display == Display::InlineFlex
        || style.display == Display::InlineGrid || style.display == Display::InlineTable || out_of_flow(style)
        || style.float_ != Float::None;
    TextDecoration propagated;
    propagated.underline = own.underline || (!blocked && inherited.underline);
    propagated.overline = own.overline || (!blocked && inherited.overline);
    propagated.line_through = own.line_through || (!blocked && inherited.line_through);
    if (own.color) {
        propagated.color = own.color;
        propagated.style = own.style;
    } else if (has_line(own)) {
        propagated.color = style.color;
        propagated.style = own.style;
    } else if (!blocked && has_line(inherited)) {
        propagated.color = inherited.color.value_or(style.color);
        propagated.style = inherited.style;
    } else {
        propagated.style = own.style;
    }
    style.propagated_decoration = propagated;
}

} // namespace hv::web::style
