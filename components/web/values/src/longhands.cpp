/*
 * Holds the table of CSS longhand properties and the functions that fill its rows. A LONGHANDS row
 * joins a parser, an applier that turns a specified value into a computed field, a copy between
 * two styles and a serializer back to text. longhand_id finds a row from a name already put
 * through normalize_property_name, and parse_longhand produces the Specified value that the row's
 * applier takes. The appliers write into one ComputedStyle, and some read its colour, so color has
 * to be applied before the other colours. Macros generate the repetitive functions, and
 * longhands.def decides which rows exist.
 */
#include "hv/web/values/longhands.hpp"

#include <algorithm>
#include <vector>

#include "hv/base/ascii.hpp"
#include "hv/web/values/animation.hpp"
#include "hv/web/values/background.hpp"
#include "hv/web/values/box.hpp"
#include "hv/web/values/content.hpp"
#include "hv/web/values/font.hpp"
#include "hv/web/values/grid.hpp"
#include "hv/web/values/keywords.hpp"
#include "hv/web/values/shadow.hpp"
#include "hv/web/values/transform.hpp"

namespace hv::web::values {

using style::ComputedStyle;

// Each row's value copy: the target takes the source's computed value of that longhand.
namespace copy {

// Defines a static function of the target t and the source s whose body is the remaining
// arguments. It is variadic because a body may hold commas outside parentheses, as the template
// arguments of the background copies do. Both parameters are maybe_unused since list_style_image
// has an empty body. The name must match the ident of the row in longhands.def, where the table
// looks it up as copy::ident.
#define HV_COPY(ident, ...) \
    static void ident([[maybe_unused]] ComputedStyle& t, [[maybe_unused]] const ComputedStyle& s) { __VA_ARGS__; }
#define HV_COPY_FIELD(ident, field) HV_COPY(ident, t.field = s.field)

// font-family and font-size carry a second field: the typeface goes with the family and the size
// keyword with the size. Copying one without the other would leave the target with a pair taken
// from two different styles.
HV_COPY(font_family, t.font.family = s.font.family; t.font.typeface = s.font.typeface)
HV_COPY(font_size, t.font.size = s.font.size; t.font_size_keyword = s.font_size_keyword)
HV_COPY_FIELD(font_weight, font.weight)
HV_COPY_FIELD(font_style, font.style)
HV_COPY_FIELD(font_variant, font.variant)
HV_COPY_FIELD(line_height, line_height)
HV_COPY_FIELD(color, color)
HV_COPY_FIELD(display, display)
HV_COPY_FIELD(position, position)
HV_COPY_FIELD(float_, float_)
HV_COPY_FIELD(clear, clear)
HV_COPY_FIELD(visibility, visibility)
HV_COPY_FIELD(box_sizing, box_sizing)
HV_COPY_FIELD(overflow_x, overflow_x)
HV_COPY_FIELD(overflow_y, overflow_y)
HV_COPY_FIELD(z_index, z_index)
HV_COPY_FIELD(direction, direction)
HV_COPY_FIELD(width, width)
HV_COPY_FIELD(height, height)
HV_COPY_FIELD(min_width, min_width)
HV_COPY_FIELD(min_height, min_height)
HV_COPY_FIELD(max_width, max_width)
HV_COPY_FIELD(max_height, max_height)
HV_COPY_FIELD(margin_top, margin_top)
HV_COPY_FIELD(margin_right, margin_right)
HV_COPY_FIELD(margin_bottom, margin_bottom)
HV_COPY_FIELD(margin_left, margin_left)
HV_COPY_FIELD(padding_top, padding_top)
HV_COPY_FIELD(padding_right, padding_right)
HV_COPY_FIELD(padding_bottom, padding_bottom)
HV_COPY_FIELD(padding_left, padding_left)
HV_COPY_FIELD(border_top_width, border_top.width)
HV_COPY_FIELD(border_right_width, border_right.width)
HV_COPY_FIELD(border_bottom_width, border_bottom.width)
HV_COPY_FIELD(border_left_width, border_left.width)
HV_COPY_FIELD(border_top_style, border_top.style)
HV_COPY_FIELD(border_right_style, border_right.style)
HV_COPY_FIELD(border_bottom_style, border_bottom.style)
HV_COPY_FIELD(border_left_style, border_left.style)
HV_COPY_FIELD(border_top_color, border_top.color)
HV_COPY_FIELD(border_right_color, border_right.color)
HV_COPY_FIELD(border_bottom_color, border_bottom.color)
HV_COPY_FIELD(border_left_color, border_left.color)
HV_COPY_FIELD(border_top_left_radius, border_top_left_radius)
HV_COPY_FIELD(border_top_right_radius, border_top_right_radius)
HV_COPY_FIELD(border_bottom_right_radius, border_bottom_right_radius)
HV_COPY_FIELD(border_bottom_left_radius, border_bottom_left_radius)
HV_COPY_FIELD(top, top)
HV_COPY_FIELD(right, right)
HV_COPY_FIELD(bottom, bottom)
HV_COPY_FIELD(left, left)
HV_COPY_FIELD(text_align, text_align)
HV_COPY_FIELD(text_indent, text_indent)
HV_COPY_FIELD(text_transform, text_transform)
HV_COPY(text_decoration_line, t.text_decoration.underline = s.text_decoration.underline;
    t.text_decoration.overline = s.text_decoration.overline; t.text_decoration.line_through = s.text_decoration.line_through)
HV_COPY_FIELD(text_decoration_color, text_decoration.color)
HV_COPY_FIELD(text_decoration_style, text_decoration.style)
HV_COPY_FIELD(text_overflow, text_overflow)
HV_COPY_FIELD(white_space, white_space)
HV_COPY_FIELD(word_break, word_break)
HV_COPY_FIELD(overflow_wrap, overflow_wrap)
HV_COPY_FIELD(scrollbar_width, scrollbar_width)
HV_COPY_FIELD(letter_spacing, letter_spacing)
HV_COPY_FIELD(word_spacing, word_spacing)
HV_COPY_FIELD(vertical_align, vertical_align)
HV_COPY_FIELD(text_shadow, text_shadow)
HV_COPY_FIELD(tab_size, tab_size)
HV_COPY_FIELD(list_style_type, list_style_type)
HV_COPY_FIELD(list_style_position, list_style_position)
HV_COPY(list_style_image, ) // no computed field
HV_COPY_FIELD(table_layout, table_layout)
HV_COPY_FIELD(border_collapse, border_collapse)
HV_COPY_FIELD(border_spacing, border_spacing)
HV_COPY_FIELD(caption_side, caption_side)
HV_COPY_FIELD(empty_cells, empty_cells)
HV_COPY_FIELD(background_color, background_color)
HV_COPY_FIELD(box_shadow, box_shadow)
HV_COPY_FIELD(opacity, opacity)
HV_COPY_FIELD(transform, transform)
HV_COPY_FIELD(transform_origin, transform_origin)
HV_COPY_FIELD(outline_width, outline.width)
HV_COPY_FIELD(outline_style, outline.style)
HV_COPY_FIELD(outline_color, outline.color)
HV_COPY_FIELD(outline_offset, outline_offset)
HV_COPY_FIELD(flex_direction, flex_direction)
HV_COPY_FIELD(flex_wrap, flex_wrap)
HV_COPY_FIELD(flex_grow, flex_grow)
HV_COPY_FIELD(flex_shrink, flex_shrink)
HV_COPY_FIELD(flex_basis, flex_basis)
HV_COPY_FIELD(order, order)
HV_COPY_FIELD(justify_content, justify_content)
HV_COPY_FIELD(align_items, align_items)
HV_COPY_FIELD(align_self, align_self)
HV_COPY_FIELD(align_content, align_content)
HV_COPY_FIELD(row_gap, row_gap)
HV_COPY_FIELD(column_gap, column_gap)
HV_COPY_FIELD(grid_template_rows, grid_template_rows)
HV_COPY_FIELD(grid_template_columns, grid_template_columns)
HV_COPY_FIELD(grid_template_areas, grid_template_areas)
HV_COPY_FIELD(grid_auto_rows, grid_auto_rows)
HV_COPY_FIELD(grid_auto_columns, grid_auto_columns)
HV_COPY_FIELD(grid_auto_flow, grid_auto_flow)
HV_COPY_FIELD(grid_row_start, grid_row_start)
HV_COPY_FIELD(grid_row_end, grid_row_end)
HV_COPY_FIELD(grid_column_start, grid_column_start)
HV_COPY_FIELD(grid_column_end, grid_column_end)
HV_COPY_FIELD(justify_items, justify_items)
HV_COPY_FIELD(justify_self, justify_self)
HV_COPY_FIELD(cursor, cursor)
HV_COPY_FIELD(pointer_events, pointer_events)
HV_COPY_FIELD(user_select, user_select)
HV_COPY_FIELD(appearance, appearance)
HV_COPY_FIELD(object_fit, object_fit)
HV_COPY_FIELD(aspect_ratio, aspect_ratio)
HV_COPY_FIELD(line_clamp, line_clamp)
HV_COPY_FIELD(webkit_box_orient, webkit_box_orient)
HV_COPY_FIELD(content, content)
HV_COPY_FIELD(quotes, quotes)
HV_COPY_FIELD(counter_reset, counter_reset)
HV_COPY_FIELD(counter_increment, counter_increment)
HV_COPY_FIELD(transition_property, transition_list.properties)
HV_COPY_FIELD(transition_duration, transition_list.durations)
HV_COPY_FIELD(transition_timing_function, transition_list.timing_functions)
HV_COPY_FIELD(transition_delay, transition_list.delays)
HV_COPY_FIELD(animation_name, animation_list.names)
HV_COPY_FIELD(animation_duration, animation_list.durations)
HV_COPY_FIELD(animation_timing_function, animation_list.timing_functions)
HV_COPY_FIELD(animation_delay, animation_list.delays)
HV_COPY_FIELD(animation_iteration_count, animation_list.iteration_counts)
HV_COPY_FIELD(animation_direction, animation_list.directions)
HV_COPY_FIELD(animation_fill_mode, animation_list.fill_modes)
HV_COPY_FIELD(animation_play_state, animation_list.play_states)

// The background longhands share one layer list. The source repeats cyclically over the
// target's layers; background-image decides how many layers there are.
template<auto Member, bool decides_count>
static void background_member(ComputedStyle& t, const ComputedStyle& s)
{
    // Writes one member of the layers and leaves the other members of existing layers untouched.
    // Layers added by resize start from defaults, so a member copied before the image is not
    // spread over layers that the image copy adds later; copying the image first avoids that.
    const auto& source = s.background_layers;
    auto& target = t.background_layers;

    // 1. A source without layers: the image copy drops every layer, the others reset
    //    their member to the default layer's.
    if (source.empty()) {
        // After the clear the loop below has nothing to visit, so the member reset matters for the
        // copies that keep the layer count.
        if (decides_count)
            target.clear();
        for (auto& layer : target)
            layer.*Member = style::BackgroundLayer {}.*Member;
        return;
    }

    // 2. The image copy makes the layer counts equal; the others give a target without
    //    layers as many default layers as the source has.
    if (decides_count || target.empty())
        target.resize(source.size());

    // 3. Layer i takes the member of source layer i mod n.
    for (std::size_t i = 0; i < target.size(); ++i)
        target[i].*Member = source[i % source.size()].*Member;
}

// The one copy that sets the layer count: a source of two layers leaves the target with two.
// Copying background-repeat from that source into a target of three layers writes the source
// members 0, 1, 0 and keeps three.
HV_COPY(background_image, background_member<&style::BackgroundLayer::image, true>(t, s))
HV_COPY(background_repeat, background_member<&style::BackgroundLayer::repeat, false>(t, s))
HV_COPY(background_size, background_member<&style::BackgroundLayer::size, false>(t, s))
HV_COPY(background_position_x, background_member<&style::BackgroundLayer::position_x, false>(t, s))
HV_COPY(background_position_y, background_member<&style::BackgroundLayer::position_y, false>(t, s))
HV_COPY(background_origin, background_member<&style::BackgroundLayer::origin, false>(t, s))
HV_COPY(background_clip, background_member<&style::BackgroundLayer::clip, false>(t, s))
HV_COPY(background_attachment, background_member<&style::BackgroundLayer::attachment, false>(t, s))

#undef HV_COPY_FIELD
#undef HV_COPY

} // namespace copy

// The appliers of the rows built here.
namespace apply {

using style::ComputedStyle;

// Defines a static applier whose result tells whether the value was usable. The bodies return
// false before writing to st when v holds another alternative or the computation fails, so a
// rejected value leaves the style as it was. Keep that order in new ones. A body can use the names
// st, v and c.
#define HV_APPLIER(ident, ...) \
    static bool ident([[maybe_unused]] ComputedStyle& st, [[maybe_unused]] const Specified& v, [[maybe_unused]] const ComputeContext& c) { __VA_ARGS__ }
// An applier that computes with `compute` and stores the result in `field`.
#define HV_APPLY_WITH(ident, field, compute) \
    HV_APPLIER(ident, auto r = compute; if (!r) return false; st.field = *r; return true;)

// The compute argument is pasted in as an expression and must yield something that can be tested
// and dereferenced like std::optional. Margins and the four offsets use lpa_value because their
// fields can be absent, which is written as auto; paddings and gaps ask lp_value for a
// non-negative result.
HV_APPLY_WITH(margin_top, margin_top, lpa_value(v, c.lengths))
HV_APPLY_WITH(margin_right, margin_right, lpa_value(v, c.lengths))
HV_APPLY_WITH(margin_bottom, margin_bottom, lpa_value(v, c.lengths))
HV_APPLY_WITH(margin_left, margin_left, lpa_value(v, c.lengths))
HV_APPLY_WITH(top, top, lpa_value(v, c.lengths))
HV_APPLY_WITH(right, right, lpa_value(v, c.lengths))
HV_APPLY_WITH(bottom, bottom, lpa_value(v, c.lengths))
HV_APPLY_WITH(left, left, lpa_value(v, c.lengths))
HV_APPLY_WITH(padding_top, padding_top, lp_value(v, c.lengths, NonNegative::Yes))
HV_APPLY_WITH(padding_right, padding_right, lp_value(v, c.lengths, NonNegative::Yes))
HV_APPLY_WITH(padding_bottom, padding_bottom, lp_value(v, c.lengths, NonNegative::Yes))
HV_APPLY_WITH(padding_left, padding_left, lp_value(v, c.lengths, NonNegative::Yes))
HV_APPLY_WITH(row_gap, row_gap, lp_value(v, c.lengths, NonNegative::Yes))
HV_APPLY_WITH(column_gap, column_gap, lp_value(v, c.lengths, NonNegative::Yes))
HV_APPLY_WITH(width, width, sizing_value(v, c.lengths))
HV_APPLY_WITH(height, height, sizing_value(v, c.lengths))
HV_APPLY_WITH(min_width, min_width, sizing_value(v, c.lengths))
HV_APPLY_WITH(min_height, min_height, sizing_value(v, c.lengths))
HV_APPLY_WITH(max_width, max_width, sizing_value(v, c.lengths))
HV_APPLY_WITH(max_height, max_height, sizing_value(v, c.lengths))
HV_APPLY_WITH(flex_basis, flex_basis, sizing_value(v, c.lengths))
HV_APPLY_WITH(border_top_left_radius, border_top_left_radius, radius_value(v, c.lengths))
HV_APPLY_WITH(border_top_right_radius, border_top_right_radius, radius_value(v, c.lengths))
HV_APPLY_WITH(border_bottom_right_radius, border_bottom_right_radius, radius_value(v, c.lengths))
HV_APPLY_WITH(border_bottom_left_radius, border_bottom_left_radius, radius_value(v, c.lengths))

// Border and outline widths: keywords 1, 3 and 5 px; a length computed plainly, never negative.
static std::optional<std::int32_t> border_width_value(const Specified& v, const LengthContext& context)
{
    const auto* w = v.get<BorderWidthSpec>();
    if (!w)
        return std::nullopt;
    switch (w->kind) {
    // Computed lengths are in 1/64 pixel, so 192 / 64 is the 3px of medium.
    case BorderWidthSpec::Kind::Thin: return 64;
    case BorderWidthSpec::Kind::Medium: return 192;
    case BorderWidthSpec::Kind::Thick: return 320;
    case BorderWidthSpec::Kind::Length: break;
    }
    // Only Kind::Length gets here, and length is dereferenced without a test, so a spec of that
    // kind must carry one.
    auto units = w->length->compute_length(context);
    if (!units)
        return std::nullopt;
    return std::max(*units, 0);
}

HV_APPLY_WITH(border_top_width, border_top.width, border_width_value(v, c.lengths))
HV_APPLY_WITH(border_right_width, border_right.width, border_width_value(v, c.lengths))
HV_APPLY_WITH(border_bottom_width, border_bottom.width, border_width_value(v, c.lengths))
HV_APPLY_WITH(border_left_width, border_left.width, border_width_value(v, c.lengths))
HV_APPLY_WITH(outline_width, outline.width, border_width_value(v, c.lengths))

static std::optional<style::BorderStyle> border_style_value(const Specified& v)
{
    const auto* s = v.get<spec::BorderStyle>();
    return s ? std::optional(s->value) : std::nullopt;
}

HV_APPLY_WITH(border_top_style, border_top.style, border_style_value(v))
HV_APPLY_WITH(border_right_style, border_right.style, border_style_value(v))
HV_APPLY_WITH(border_bottom_style, border_bottom.style, border_style_value(v))
HV_APPLY_WITH(border_left_style, border_left.style, border_style_value(v))
HV_APPLY_WITH(outline_style, outline.style, border_style_value(v))

// A colour resolved against `current`.
static std::optional<Color> color_value(const Specified& v, Color current)
{
    // The caller picks what currentcolor stands for. The background, border and outline rows read
    // st.color at the moment they run, so color must already be applied to st; run earlier, they
    // would store the colour st held before. color itself cannot use st.color, since that is the
    // field being set.
    const auto* spec = v.get<ColorSpec>();
    return spec ? std::optional(spec->resolve(current)) : std::nullopt;
}

// color's currentcolor is the parent's colour; the other colours' is the element's own.
HV_APPLY_WITH(color, color, color_value(v, c.parent ? c.parent->color : ComputedStyle::initial().color))
HV_APPLY_WITH(background_color, background_color, color_value(v, st.color))
HV_APPLY_WITH(border_top_color, border_top.color, color_value(v, st.color))
HV_APPLY_WITH(border_right_color, border_right.color, color_value(v, st.color))
HV_APPLY_WITH(border_bottom_color, border_bottom.color, color_value(v, st.color))
HV_APPLY_WITH(border_left_color, border_left.color, color_value(v, st.color))
HV_APPLY_WITH(outline_color, outline.color, color_value(v, st.color))

// text-decoration-color: a bare currentcolor stays absent and follows color.
HV_APPLIER(text_decoration_color, const auto* spec = v.get<ColorSpec>(); if (!spec) return false;
    st.text_decoration.color = std::holds_alternative<ColorSpec::CurrentColor>(spec->value) ? std::nullopt
                                                                                             : std::optional(spec->resolve(st.color));
    return true;)

HV_APPLIER(outline_offset, const auto* lp = v.get<spec::Lp>(); if (!lp) return false; auto units = lp->value.compute_length(c.lengths);
    if (!units) return false; st.outline_offset = *units; return true;)

HV_APPLIER(border_spacing, const auto* pair = v.get<spec::LpPair>(); if (!pair) return false;
    auto h = pair->first.compute_length(c.lengths); auto w = pair->second.compute_length(c.lengths); if (!h || !w) return false;
    st.border_spacing = { std::max(*h, 0), std::max(*w, 0) }; return true;)

// Flex factors: millionths to thousandths, never negative.
static std::optional<std::int32_t> flex_factor(const Specified& v)
{
    const auto* n = v.get<Number>();
    if (!n)
        return std::nullopt;
    // Number counts millionths, so 1.5 arrives as 1500000 and is stored as 1500. A factor under
    // half a thousandth becomes 0: 0.0004 is 400, and 400 / 1000 rounds to 0. Huge values stop at
    // the int32 maximum instead of wrapping.
    return std::max(sat_i32(round_div(n->value, 1000)), 0);
}

HV_APPLY_WITH(flex_grow, flex_grow, flex_factor(v))
HV_APPLY_WITH(flex_shrink, flex_shrink, flex_factor(v))

HV_APPLIER(order, const auto* n = v.get<spec::Integer>(); if (!n) return false; st.order = n->value; return true;)
HV_APPLIER(z_index, const auto* z = v.get<spec::ZIndex>(); if (!z) return false; st.z_index = z->value; return true;)
HV_APPLIER(line_clamp, const auto* l = v.get<spec::LineClamp>(); if (!l) return false; st.line_clamp = l->value; return true;)
HV_APPLIER(aspect_ratio, const auto* a = v.get<style::AspectRatio>(); if (!a) return false; st.aspect_ratio = *a; return true;)

// Opacity: the nearest 1/255 step, halves up.
HV_APPLIER(opacity, const auto* n = v.get<Number>(); if (!n) return false;
    auto clamped = std::clamp<std::int64_t>(n->value, 0, 1000000);
    st.opacity = static_cast<std::uint8_t>((clamped * 255 + 500000) / 1000000); return true;)

#undef HV_APPLY_WITH
#undef HV_APPLIER

} // namespace apply

// The serializers of the rows built here.
namespace serialize_row {

// The argument is an expression over the computed style s. No specified value is at hand, so a
// rounded field has to lead back to the expected text: opacity 0.5 is stored as (500000 * 255 +
// 500000) / 1000000 = 128 and written from (128 * 100 + 127) / 255 = 50 hundredths, again 0.5.
#define HV_SERIALIZER(ident, ...) \
    static std::string ident(const ComputedStyle& s) { return __VA_ARGS__; }

// The choice of helper follows the field: lpa writes auto for an absent value, lp takes fields
// that always hold one. Percentages and calc mixes are written unresolved, since no basis is known
// here.
HV_SERIALIZER(margin_top, serialize::lpa(s.margin_top))
HV_SERIALIZER(margin_right, serialize::lpa(s.margin_right))
HV_SERIALIZER(margin_bottom, serialize::lpa(s.margin_bottom))
HV_SERIALIZER(margin_left, serialize::lpa(s.margin_left))
HV_SERIALIZER(top, serialize::lpa(s.top))
HV_SERIALIZER(right, serialize::lpa(s.right))
HV_SERIALIZER(bottom, serialize::lpa(s.bottom))
HV_SERIALIZER(left, serialize::lpa(s.left))
HV_SERIALIZER(padding_top, serialize::lp(s.padding_top))
HV_SERIALIZER(padding_right, serialize::lp(s.padding_right))
HV_SERIALIZER(padding_bottom, serialize::lp(s.padding_bottom))
HV_SERIALIZER(padding_left, serialize::lp(s.padding_left))
HV_SERIALIZER(row_gap, serialize::lp(s.row_gap))
HV_SERIALIZER(column_gap, serialize::lp(s.column_gap))
HV_SERIALIZER(width, serialize::sizing(s.width))
HV_SERIALIZER(height, serialize::sizing(s.height))
HV_SERIALIZER(min_width, serialize::sizing(s.min_width))
HV_SERIALIZER(min_height, serialize::sizing(s.min_height))
HV_SERIALIZER(max_width, serialize::sizing(s.max_width))
HV_SERIALIZER(max_height, serialize::sizing(s.max_height))
HV_SERIALIZER(flex_basis, serialize::sizing(s.flex_basis))

// A side's width is written 0px while its style draws no border.
static std::string side_width(const style::BorderSide& side)
{
    // The stored width is left alone and only the text changes. A 3px side with style none keeps
    // its 192 units, so giving it a visible style later brings the width back without applying it
    // again. outline-width follows outline-style by the same rule.
    bool drawn = side.style != style::BorderStyle::None && side.style != style::BorderStyle::Hidden;
    return serialize::px(drawn ? side.width : 0);
}

HV_SERIALIZER(border_top_width, side_width(s.border_top))
HV_SERIALIZER(border_right_width, side_width(s.border_right))
HV_SERIALIZER(border_bottom_width, side_width(s.border_bottom))
HV_SERIALIZER(border_left_width, side_width(s.border_left))
HV_SERIALIZER(outline_width, side_width(s.outline))
HV_SERIALIZER(border_top_style, std::string(style::keyword_text(s.border_top.style)))
HV_SERIALIZER(border_right_style, std::string(style::keyword_text(s.border_right.style)))
HV_SERIALIZER(border_bottom_style, std::string(style::keyword_text(s.border_bottom.style)))
HV_SERIALIZER(border_left_style, std::string(style::keyword_text(s.border_left.style)))
HV_SERIALIZER(outline_style, std::string(style::keyword_text(s.outline.style)))
HV_SERIALIZER(color, serialize::color(s.color))
HV_SERIALIZER(background_color, serialize::color(s.background_color))
HV_SERIALIZER(border_top_color, serialize::color(s.border_top.color))
HV_SERIALIZER(border_right_color, serialize::color(s.border_right.color))
HV_SERIALIZER(border_bottom_color, serialize::color(s.border_bottom.color))
HV_SERIALIZER(border_left_color, serialize::color(s.border_left.color))
HV_SERIALIZER(outline_color, serialize::color(s.outline.color))
HV_SERIALIZER(text_decoration_color, serialize::color(s.text_decoration.color.value_or(s.color)))
HV_SERIALIZER(border_top_left_radius, serialize::radius(s.border_top_left_radius))
HV_SERIALIZER(border_top_right_radius, serialize::radius(s.border_top_right_radius))
HV_SERIALIZER(border_bottom_right_radius, serialize::radius(s.border_bottom_right_radius))
HV_SERIALIZER(border_bottom_left_radius, serialize::radius(s.border_bottom_left_radius))
HV_SERIALIZER(outline_offset, serialize::px(s.outline_offset))
HV_SERIALIZER(border_spacing, serialize::px(s.border_spacing.first) + " " + serialize::px(s.border_spacing.second))
HV_SERIALIZER(flex_grow, serialize::milli_to_string(s.flex_grow, 1000))
HV_SERIALIZER(flex_shrink, serialize::milli_to_string(s.flex_shrink, 1000))
HV_SERIALIZER(order, std::to_string(s.order))
HV_SERIALIZER(z_index, s.z_index ? std::to_string(*s.z_index) : std::string("auto"))
HV_SERIALIZER(line_clamp, s.line_clamp ? std::to_string(*s.line_clamp) : std::string("none"))
HV_SERIALIZER(opacity, serialize::milli_to_string((s.opacity * 100 + 127) / 255, 100))

static std::string aspect_ratio_text(const style::AspectRatio& a)
{
    // has_ratio is tested first, so without a ratio the text is auto whatever the other members
    // hold. A ratio of 16 by 9 is written 16 / 9, or auto 16 / 9 when is_auto is set as well.
    if (!a.has_ratio)
        return "auto";
    return (a.is_auto ? "auto " : "") + number_text(a.width) + " / " + number_text(a.height);
}

HV_SERIALIZER(aspect_ratio, aspect_ratio_text(s.aspect_ratio))

using serialize::font_row::font_family, serialize::font_row::font_size, serialize::font_row::font_weight, serialize::font_row::line_height,
    serialize::font_row::text_indent, serialize::font_row::text_decoration_line, serialize::font_row::letter_spacing,
    serialize::font_row::word_spacing, serialize::font_row::vertical_align, serialize::font_row::tab_size;
using serialize::background_row::background_image, serialize::background_row::background_repeat,
    serialize::background_row::background_size, serialize::background_row::background_position_x,
    serialize::background_row::background_position_y, serialize::background_row::background_origin,
    serialize::background_row::background_clip, serialize::background_row::background_attachment;
using serialize::animation_row::transition_property, serialize::animation_row::transition_duration, serialize::animation_row::transition_timing_function, serialize::animation_row::transition_delay, serialize::animation_row::animation_name, serialize::animation_row::animation_duration, serialize::animation_row::animation_timing_function, serialize::animation_row::animation_delay, serialize::animation_row::animation_iteration_count, serialize::animation_row::animation_direction, serialize::animation_row::animation_fill_mode, serialize::animation_row::animation_play_state;
using serialize::content_row::content, serialize::content_row::quotes, serialize::content_row::counter_reset,
    serialize::content_row::counter_increment;
using serialize::grid_row::grid_template_rows, serialize::grid_row::grid_template_columns, serialize::grid_row::grid_template_areas,
    serialize::grid_row::grid_auto_rows, serialize::grid_row::grid_auto_columns, serialize::grid_row::grid_auto_flow,
    serialize::grid_row::grid_row_start, serialize::grid_row::grid_row_end, serialize::grid_row::grid_column_start,
    serialize::grid_row::grid_column_end;
// list-style-image keeps no computed value.
static std::string list_style_image(const ComputedStyle&) { return "none"; }
using serialize::shadow_row::box_shadow, serialize::shadow_row::text_shadow;
using serialize::transform_row::transform, serialize::transform_row::transform_origin;
// keywords.def is expanded here just for its row names: an entry turns into a using declaration,
// and the other arguments are dropped. That brings the keyword serializers into this namespace,
// where the table looks them up. The macro is undefined afterwards so that the list can be
// expanded again with another meaning.
#define HV_KEYWORD_LONGHAND(ident, parser, type, field) using serialize::keyword_row::ident;
#include "hv/web/values/keywords.def"
#undef HV_KEYWORD_LONGHAND

#undef HV_SERIALIZER

} // namespace serialize_row

// The rows stand in the order of longhands.def. parse_longhand indexes the table with the id,
// while longhand_id returns the id stored in the row, so entry n must carry id n; otherwise one
// property would be parsed by another's rules. The initialisers are positional and have to follow
// the member order of Longhand. More entries than longhand_count do not compile, but fewer would
// leave blank rows at the end. A new entry needs names that exist in parse, apply, copy and
// serialize_row.
const std::array<Longhand, longhand_count> LONGHANDS = { {
#define HV_LONGHAND(id, name, ident, inherited, group, parser, applier, serializer) \
    { name, parse::parser, apply::applier, copy::ident, serialize_row::serializer, id, inherited, group },
#include "longhands.def"
#undef HV_LONGHAND
} };

// A linear scan with an exact comparison, so the name has to be normalized first: an upper-case
// letter or a legacy alias would miss its row. A name without a row gives nothing.
std::optional<LonghandId> longhand_id(std::string_view normalized_name)
{
    for (const Longhand& row : LONGHANDS)
        if (row.name == normalized_name)
            return row.id;
    return std::nullopt;
}

// Accepts a keyword only as the whole rest of the input and otherwise leaves the parser where it
// was, so a caller can try this first and go on with another grammar.
std::optional<CssWideKeyword> parse_css_wide(Parser& p)
{
    static constexpr std::pair<std::string_view, CssWideKeyword> words[] = { { "initial", CssWideKeyword::Initial },
        { "inherit", CssWideKeyword::Inherit }, { "unset", CssWideKeyword::Unset }, { "revert", CssWideKeyword::Revert },
        { "revert-layer", CssWideKeyword::RevertLayer } };
    std::size_t start = p.position();
    // Further input rules the keyword out: inherit followed by spaces matches, inherit 1px does
    // not.
    if (auto word = p.expect_ident_lower(); word && p.only_whitespace_left()) {
        for (auto [text, keyword] : words) {
            if (*word == text) {
                // The test above lets trailing spaces through; they are consumed here so that the
                // parser ends at the end of its input.
                p.skip_whitespace();
                return keyword;
            }
        }
    }
    // Reached with no identifier, with more input after it, or with an identifier outside the
    // list. The identifier may have been consumed by then, so the position goes back before
    // reporting no match.
    p.restore(start);
    return std::nullopt;
}

// Tells whether var() is the value itself or occurs at any depth inside its functions and blocks.
// For calc(1px + (var(--x))) the walk takes calc, then the block, which was pushed last, then var,
// and stops there.
bool contains_var(const css::ComponentValue& value)
{
    // Walked with an explicit stack: component values may nest deeply.
    std::vector<const css::ComponentValue*> pending { &value };
    while (!pending.empty()) {
        // The stack holds pointers into the caller's tree, not copies, so the tree must stay
        // unchanged during the walk. The visiting order does not affect the answer, because one
        // hit is enough.
        const css::ComponentValue* v = pending.back();
        pending.pop_back();
        const std::vector<css::ComponentValue>* children = nullptr;
        if (const auto* f = v->if_function()) {
            // Compared in lower case, so VAR() counts as well. The arguments of var() need no look
            // once the name matches.
            if (ascii::to_lower(f->name) == "var")
                return true;
            children = &f->value;
        } else if (const auto* b = v->if_block()) {
            children = &b->value;
        }
        // A value that is neither function nor block has no children and is simply dropped.
        if (children)
            for (const css::ComponentValue& child : *children)
                pending.push_back(&child);
    }
    return false;
}

// The order of the checks matters. CSS-wide keywords hold for every longhand, so no row parser has
// to know them. var() must be looked for before the row's parser runs, since that would judge a
// value whose final tokens are not known yet. An empty result means that the value does not fit or
// that the row has no parser.
std::optional<Specified> parse_longhand(LonghandId id, std::span<const css::ComponentValue> values)
{
    // The id serves as the index without a range check, so it must lie below longhand_count, as
    // the ids returned by longhand_id do.
    const Longhand& row = LONGHANDS[id];

    // 1. A CSS-wide keyword.
    Parser p(values);
    // This and the var() step come before the null test on the parser, so a row without a parser
    // still takes both kinds of value.
    if (auto keyword = parse_css_wide(p))
        return Specified { spec::CssWide { *keyword } };

    // 2. A value holding var() waits for the element's custom properties.
    for (const css::ComponentValue& v : values)
        if (contains_var(v))
            return Specified { spec::Unparsed { std::string(row.name), { values.begin(), values.end() } } };

    // 3. The row's parser over the whole value.
    if (!row.parser)
        return std::nullopt;
    // A fresh parser over the same tokens, so this step does not depend on where p was left.
    Parser whole(values);
    return whole.parse_entirely(row.parser);
}

// Brings the spellings of a property name to the one form used for lookup. -WebKit-Transform
// becomes transform, word-wrap becomes overflow-wrap, and -webkit-box-orient loses its prefix and
// gets it back from the alias list. An unknown name is not reported here; it comes out in lower
// case and fails later in longhand_id.
std::string normalize_property_name(std::string_view name)
{
    // 1. Lower-case.
    std::string lower = ascii::to_lower(name);

    // 2. One -webkit- or -moz- prefix.
    std::string_view rest = lower;
    // At most one prefix goes, because the second test is skipped once the first matches. Others,
    // such as -ms-, stay. rest is a view into lower, so lower must not change while rest is in
    // use.
    if (rest.size() >= 8 && rest.starts_with("-webkit-"))
        rest.remove_prefix(8);
    else if (rest.size() >= 5 && rest.starts_with("-moz-"))
        rest.remove_prefix(5);

    // 3. Legacy aliases; prefixed names without a standard form keep their prefix.
    static constexpr std::pair<std::string_view, std::string_view> aliases[] = { { "grid-gap", "gap" }, { "grid-row-gap", "row-gap" },
        { "grid-column-gap", "column-gap" }, { "word-wrap", "overflow-wrap" }, { "box-orient", "-webkit-box-orient" } };
    // Compared after the prefix is cut, so an alias is recognised with or without one. The result
    // is returned at once, which keeps the prefix of -webkit-box-orient from being cut again.
    for (auto [from, to] : aliases)
        if (rest == from)
            return std::string(to);
    // Listed without a prefix, since rest has lost it by now: -moz-osx-font-smoothing arrives here
    // as osx-font-smoothing.
    static constexpr std::string_view prefixed_only[] = { "box-pack", "box-flex", "box-align", "font-smoothing", "osx-font-smoothing",
        "text-size-adjust", "overflow-scrolling", "tap-highlight-color" };
    // Returning lower instead of rest keeps whatever prefix was written: -webkit-box-pack stays as
    // it is, and a plain box-pack stays plain.
    for (std::string_view word : prefixed_only)
        if (rest == word)
            return lower;
    // Copied into a new string because rest points into the local lower, which ends with this
    // call.
    return std::string(rest);
}

} // namespace hv::web::values
