// The named character references of HTML: 2231 names (without the leading "&"; 2125
// end in ";", 106 are legacy names without it) and their replacement texts.
#pragma once

#include <optional>
#include <string_view>

namespace hv::web::html::entities {

// The replacement text (one or two characters, UTF-8) of the entry named exactly
// `name`, or nothing.
std::optional<std::string_view> lookup(std::string_view name);

} // namespace hv::web::html::entities
