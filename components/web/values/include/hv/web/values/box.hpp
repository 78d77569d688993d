// Box lengths: margins, insets, paddings, sizes, border and outline widths and styles,
// radii, border-spacing, gaps, flex factors, order, z-index, opacity, aspect-ratio and
// line-clamp. Parsers (parse::), appliers (apply::) and the serializers of their computed
// values (serialize::). A parser restores the position when it fails; an applier
// returns false, writing nothing, for a variant it does not take or a value it cannot
// compute.
#pragma once

#include <optional>
#include <string>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values {

namespace parse {
std::optional<Specified> lpa(Parser&);
std::optional<Specified> lp(Parser&);
std::optional<Specified> lp_non_negative(Parser&);
std::optional<Specified> length(Parser&);
std::optional<Specified> gap(Parser&);
std::optional<Specified> sizing(Parser&);
std::optional<Specified> max_sizing(Parser&);
std::optional<Specified> flex_basis(Parser&);
std::optional<Specified> border_width(Parser&);
std::optional<Specified> border_style(Parser&);
std::optional<Specified> outline_style(Parser&);
std::optional<Specified> radius(Parser&);
std::optional<Specified> border_spacing(Parser&);
std::optional<Specified> non_negative_number(Parser&);
std::optional<Specified> opacity(Parser&);
std::optional<Specified> integer(Parser&);
std::optional<Specified> z_index(Parser&);
std::optional<Specified> line_clamp(Parser&);
std::optional<Specified> aspect_ratio(Parser&);
std::optional<Specified> color(Parser&);
std::optional<Specified> outline_color(Parser&);

// Helpers the shorthands share.
std::optional<LpaSpec> lpa_spec(Parser&);
enum class AllowNone : bool { No, Yes };
std::optional<SizingSpec> sizing_spec(Parser&, AllowNone allow_none);
std::optional<BorderWidthSpec> border_width_spec(Parser&);
std::optional<style::BorderStyle> border_style_keyword(Parser&);
// 100% minus the offset when `far_edge` is set (background positions from the far edge).
LpSpec offset_from(bool far_edge, LpSpec offset);
} // namespace parse

namespace apply {
enum class NonNegative : bool { No, Yes };
// The computed length-percentage of an LpSpec; none when a calc() does not evaluate to
// a length-percentage. With NonNegative, a negative plain length or percentage is 0.
std::optional<LengthPercentage> compute_lp(const LpSpec& spec, const LengthContext& context, NonNegative non_negative);
std::optional<LengthPercentage> lp_value(const Specified&, const LengthContext&, NonNegative);
// Outer none: not computable; inner none: auto.
std::optional<std::optional<LengthPercentage>> lpa_value(const Specified&, const LengthContext&);
std::optional<style::Sizing> sizing_value(const Specified&, const LengthContext&);
std::optional<style::LengthPercentagePair> radius_value(const Specified&, const LengthContext&);
} // namespace apply

namespace serialize {
std::string sizing(const style::Sizing& value);
std::string radius(const style::LengthPercentagePair& value);
} // namespace serialize

} // namespace hv::web::values
