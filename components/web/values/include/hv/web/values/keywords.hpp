// Keyword longhands: display, position, float, overflow, the flex and alignment keywords,
// table, cursor, list-style and the other longhands whose value is one of a fixed list of
// keywords (aliases and prefixed forms included), plus list-style-image, which is read
// and accepted but not computed. A keyword computes to itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values {

namespace parse {
// The generic one-keyword reader of a keyword type (its table of accepted words).
template<typename E>
std::optional<E> keyword(Parser&);
std::optional<style::Overflow> overflow_keyword(Parser&);
std::optional<style::ListStyleType> list_style_type_keyword(Parser&);
std::optional<style::ListStylePosition> list_style_position_keyword(Parser&);

std::optional<style::FontStyle> font_style_keyword(Parser&);
std::optional<Specified> font_style(Parser&);
std::optional<Specified> font_variant(Parser&);
std::optional<Specified> text_align(Parser&);
std::optional<Specified> text_transform(Parser&);
std::optional<Specified> text_decoration_style(Parser&);
std::optional<Specified> text_overflow(Parser&);
std::optional<Specified> white_space(Parser&);
std::optional<Specified> word_break(Parser&);
std::optional<Specified> overflow_wrap(Parser&);
std::optional<Specified> display(Parser&);
std::optional<Specified> position(Parser&);
std::optional<Specified> float_(Parser&);
std::optional<Specified> clear(Parser&);
std::optional<Specified> visibility(Parser&);
std::optional<Specified> box_sizing(Parser&);
std::optional<Specified> overflow(Parser&);
std::optional<Specified> direction(Parser&);
std::optional<Specified> flex_direction(Parser&);
std::optional<Specified> flex_wrap(Parser&);
std::optional<Specified> justify_content(Parser&);
std::optional<Specified> align_items(Parser&);
std::optional<Specified> align_self(Parser&);
std::optional<Specified> align_content(Parser&);
std::optional<Specified> justify_items(Parser&);
std::optional<Specified> table_layout(Parser&);
std::optional<Specified> border_collapse(Parser&);
std::optional<Specified> caption_side(Parser&);
std::optional<Specified> empty_cells(Parser&);
std::optional<Specified> cursor(Parser&);
std::optional<Specified> pointer_events(Parser&);
std::optional<Specified> user_select(Parser&);
std::optional<Specified> appearance(Parser&);
std::optional<Specified> object_fit(Parser&);
std::optional<Specified> box_orient(Parser&);
std::optional<Specified> scrollbar_width(Parser&);
std::optional<Specified> list_style_type(Parser&);
std::optional<Specified> list_style_position(Parser&);
std::optional<Specified> list_style_image(Parser&);
} // namespace parse

namespace apply {
#define HV_KEYWORD_LONGHAND(ident, parser, type, field) bool ident(style::ComputedStyle&, const Specified&, const ComputeContext&);
#include "hv/web/values/keywords.def"
#undef HV_KEYWORD_LONGHAND
bool list_style_image(style::ComputedStyle&, const Specified&, const ComputeContext&);
} // namespace apply

namespace serialize {
// The canonical keyword of a computed keyword, in its variant order.
std::string_view display(style::Display);
// The canonical keyword of a list style: "lower-latin" reads as, and is written, "lower-alpha".
std::string_view list_style_type(style::ListStyleType);
#define HV_KEYWORD_LONGHAND(ident, parser, type, field) std::string ident(const style::ComputedStyle&);
namespace keyword_row {
#include "hv/web/values/keywords.def"
}
#undef HV_KEYWORD_LONGHAND
} // namespace serialize

} // namespace hv::web::values
