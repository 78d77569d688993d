// Shadows: the box-shadow and text-shadow lists (offsets, blur, spread, colour and inset
// in any order), computed against the element's colour, and their text.
#pragma once

#include <optional>
#include <string>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values {

enum class BoxShadow : bool { No, Yes };

namespace parse {
std::optional<ShadowSpec> shadow(Parser&, BoxShadow box);
std::optional<Specified> box_shadow(Parser&);
std::optional<Specified> text_shadow(Parser&);
} // namespace parse

namespace apply {
bool box_shadow(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool text_shadow(style::ComputedStyle&, const Specified&, const ComputeContext&);
} // namespace apply

namespace serialize {
// The colour, then "x y blur", then the spread when given, then " inset" when set.
std::string shadow_common(std::int32_t x, std::int32_t y, std::int32_t blur, std::optional<std::int32_t> spread, Color color, bool inset);
namespace shadow_row {
std::string box_shadow(const style::ComputedStyle&);
std::string text_shadow(const style::ComputedStyle&);
} // namespace shadow_row
} // namespace serialize

} // namespace hv::web::values
