// Fonts and text: font-family, font-size (absolute and relative keywords, the monospace
// size table), font-weight (bolder, lighter), line-height, text-indent,
// text-decoration-line, letter- and word-spacing, vertical-align and tab-size. The
// keyword text longhands live with the other keyword longhands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values {

namespace parse {
// One family name: a string, or a run of identifiers joined by single spaces (stopping in
// front of a CSS-wide keyword or "default").
std::optional<std::string> family_name(Parser&);
std::optional<std::vector<std::string>> font_family_list(Parser&);
std::optional<FontSizeSpec> font_size_spec(Parser&);
std::optional<FontWeightSpec> font_weight_spec(Parser&);
std::optional<LineHeightSpec> line_height_spec(Parser&);

std::optional<Specified> font_family(Parser&);
std::optional<Specified> font_size(Parser&);
std::optional<Specified> font_weight(Parser&);
std::optional<Specified> line_height(Parser&);
std::optional<Specified> text_decoration_line(Parser&);
std::optional<Specified> length_or_normal(Parser&);
std::optional<Specified> vertical_align(Parser&);
} // namespace parse

namespace apply {
// Whether the family text is exactly the one generic name monospace.
bool is_monospace_family(std::string_view family);

bool font_family(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool font_size(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool font_weight(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool line_height(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool text_indent(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool text_decoration_line(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool letter_spacing(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool word_spacing(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool vertical_align(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool tab_size(style::ComputedStyle&, const Specified&, const ComputeContext&);
} // namespace apply

namespace serialize {
namespace font_row {
std::string font_family(const style::ComputedStyle&);
std::string font_size(const style::ComputedStyle&);
std::string font_weight(const style::ComputedStyle&);
std::string line_height(const style::ComputedStyle&);
std::string text_indent(const style::ComputedStyle&);
std::string text_decoration_line(const style::ComputedStyle&);
std::string letter_spacing(const style::ComputedStyle&);
std::string word_spacing(const style::ComputedStyle&);
std::string vertical_align(const style::ComputedStyle&);
std::string tab_size(const style::ComputedStyle&);
} // namespace font_row
} // namespace serialize

} // namespace hv::web::values
