// The CSS texts of the built-in sheets.
#pragma once

#include <string_view>

namespace hv::web::style {

extern const std::string_view user_agent_text;
extern const std::string_view quirks_text;

} // namespace hv::web::style
