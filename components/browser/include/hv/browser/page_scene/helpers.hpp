// The small helpers of the native page layout: colour texts, what a form is for, text
// primitives built from a flags word, the first text of an element list, and whether an
// element holds prose. Pure functions; none fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hv/protocol/page_element.hpp"
#include "hv/scene/node.hpp"
#include "hv/text/typeface.hpp"
#include "hv/web/page/page_html.hpp"

namespace hv::browser::page_scene {

// "#" followed by 6 or 8 hexadecimal digits of either case: red, green, blue and, with
// 8 digits, alpha (255 with 6). Any other text (3- or 4-digit forms, names, blanks) is
// no colour.
std::optional<scene::Color> parse_color(std::string_view text);

// The form title and submit label that the words of an id (split at "_" and "-") call
// for; without a known word, no title and the label "Submit". The page-to-HTML
// conversion asks the same table.
using web::page::FormPurpose;
using web::page::form_purpose;

// Whether an element is prose: a heading, text or styled element of at least 40
// characters, any input or image, a thumbnail at least 120 high, or a container
// holding prose anywhere below it.
using web::page::prose;

// The bits of a text flags word.
inline constexpr std::uint32_t text_bold = 1u << 0;
inline constexpr std::uint32_t text_italic = 1u << 8;
inline constexpr int text_lang_shift = 16; // bits 16 to 23: the language's number

// The flags word of a text style.
std::uint32_t text_flags(bool bold, bool italic, text::Lang lang);

// A `ui_text` primitive, or `ui_text_bold` when the flags say bold, holding the text,
// size, colour, italic flag, language and typeface. A language number that names no
// language counts as none.
scene::Primitive ui_text(std::optional<text::Typeface> typeface, std::string text, std::uint16_t size, scene::Color color,
                         std::uint32_t flags);

// The first non-empty text met depth first in document order: the text of a heading,
// text, link, button or styled element, the label of a badge, thumbnail or icon; forms
// and containers are searched through their children. Empty when there is none. Walks
// trees of any depth without recursion.
std::string label_of(const protocol::Elements& elements);

} // namespace hv::browser::page_scene
