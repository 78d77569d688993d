// Backgrounds: the eight layered background longhands (image, repeat, size, position-x
// and -y, origin, clip, attachment), which fill the style's list of background layers,
// and the background shorthand's grammar. background-image decides how many layers there
// are; the other lists repeat over the layers.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values {

namespace parse {
std::optional<std::uint8_t> repeat_style(Parser&);
std::optional<BgSizeSpec> bg_size(Parser&);
std::optional<style::BackgroundBox> background_box_keyword(Parser&);
std::optional<bool> attachment_keyword(Parser&);

std::optional<Specified> background_image(Parser&);
std::optional<Specified> background_repeat(Parser&);
std::optional<Specified> background_size(Parser&);
std::optional<Specified> background_position_x(Parser&);
std::optional<Specified> background_position_y(Parser&);
std::optional<Specified> background_box(Parser&);
std::optional<Specified> background_clip(Parser&);
std::optional<Specified> background_attachment(Parser&);
} // namespace parse

namespace apply {
// The computed length-percentages of a Positions list; none when one cannot be computed.
std::optional<std::vector<LengthPercentage>> lp_list(const Specified&, const LengthContext&);

bool background_image(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool background_repeat(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool background_size(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool background_position_x(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool background_position_y(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool background_origin(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool background_clip(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool background_attachment(style::ComputedStyle&, const Specified&, const ComputeContext&);
} // namespace apply

namespace shorthands {
// The background shorthand: background-color and the eight layered longhands, in that
// order, one list item per layer; none when the value is not a background.
std::optional<std::vector<std::pair<LonghandId, Specified>>> background(Parser&);
} // namespace shorthands

namespace serialize {
// A double-quoted CSS string; quotes, backslashes and newline characters escaped.
std::string quote(std::string_view text);
// A background image: none, url("..."), linear-gradient(...) or radial-gradient(...).
std::string background_image(const style::BackgroundImage& image);
namespace background_row {
std::string background_image(const style::ComputedStyle&);
std::string background_repeat(const style::ComputedStyle&);
std::string background_size(const style::ComputedStyle&);
std::string background_position_x(const style::ComputedStyle&);
std::string background_position_y(const style::ComputedStyle&);
std::string background_origin(const style::ComputedStyle&);
std::string background_clip(const style::ComputedStyle&);
std::string background_attachment(const style::ComputedStyle&);
} // namespace background_row
} // namespace serialize

} // namespace hv::web::values
