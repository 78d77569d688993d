// Transforms: the 2D transform function list (translate, scale, rotate, skew and matrix();
// z-only parts validated and dropped), computed in fixed point, and transform-origin. The
// list is written back as one matrix() when every translation is a plain length, folded
// with the deterministic trigonometry; a rotated or skewed matrix() is kept as written, so
// that text reads back.
#pragma once

#include <string>
#include <vector>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values {

namespace parse {
std::optional<Specified> transform(Parser&);
std::optional<Specified> transform_origin(Parser&);
} // namespace parse

namespace apply {
bool transform(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool transform_origin(style::ComputedStyle&, const Specified&, const ComputeContext&);
} // namespace apply

namespace serialize {
// "none", "matrix(a, b, c, d, e, f)", or the functions one by one when a translation
// holds a percentage (or the matrix would not be finite).
std::string transform(const std::vector<style::TransformFunction>& functions);
namespace transform_row {
std::string transform(const style::ComputedStyle&);
std::string transform_origin(const style::ComputedStyle&);
} // namespace transform_row
} // namespace serialize

} // namespace hv::web::values
