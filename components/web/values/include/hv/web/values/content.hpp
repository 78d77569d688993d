// Generated content: the content, quotes, counter-reset and counter-increment longhands,
// their computed values and their text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values {

namespace parse {
std::optional<Specified> content(Parser&);
std::optional<Specified> quotes(Parser&);
// "none", or counter names each with an optional integer; `default_value` for a name
// written without one.
std::optional<Specified> counters(Parser&, std::int32_t default_value);
std::optional<Specified> counter_reset(Parser&);
std::optional<Specified> counter_increment(Parser&);
} // namespace parse

namespace apply {
bool content(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool quotes(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool counter_reset(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool counter_increment(style::ComputedStyle&, const Specified&, const ComputeContext&);
} // namespace apply

namespace serialize {
std::string content(const style::Content&);
// "none", or each counter's name and value, joined by spaces.
std::string counters(const std::vector<std::pair<std::string, std::int32_t>>&);
namespace content_row {
std::string content(const style::ComputedStyle&);
std::string quotes(const style::ComputedStyle&);
std::string counter_reset(const style::ComputedStyle&);
std::string counter_increment(const style::ComputedStyle&);
} // namespace content_row
} // namespace serialize

} // namespace hv::web::values
