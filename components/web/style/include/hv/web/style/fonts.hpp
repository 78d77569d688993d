// Font families: a font-family list written back as CSS text, and resolved to one of the
// built-in typefaces the text layer draws. Resolution never loads a font.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/text/typeface.hpp"
#include "hv/web/style/style_set.hpp"

namespace hv::web::style::fonts {

// One family name as CSS text: generic keywords and identifier-shaped names bare, any
// other name as a double-quoted CSS string (control characters as hex escapes), so the
// text always reads back as the same name.
std::string serialize_family(std::string_view name);
// The names' texts joined by ", "; the empty list gives the empty text.
std::string serialize_family_list(std::span<const std::string> names);
// The typeface of a family list. With `metric_compatible` set only the five
// metric-compatible typefaces are chosen (Arimo when no name is known); otherwise the
// text layer's resolver decides.
text::Typeface resolve_family_in(std::span<const std::string> names, bool metric_compatible);

// The face an @font-face rule declares (its family, sources, weight range and style);
// none when the rule gives no readable family.
std::optional<FontFace> font_face(std::span<const css::Declaration> declarations);

} // namespace hv::web::style::fonts
