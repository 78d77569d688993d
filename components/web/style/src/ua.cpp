#include "hv/web/style/ua.hpp"

#include "hv/base/assert.hpp"
#include "ua_text.hpp"

namespace hv::web::style {

namespace {

css::Stylesheet parse_builtin(std::string_view text)
{
    auto parsed = css::parse_stylesheet(text, false, false);
    HV_ASSERT(parsed.has_value(), "lenient parse cannot fail");
    return std::move(*parsed);
}

} // namespace

// Function-local statics: initialised once (the language makes concurrent first calls
// wait), never changed afterwards.
const css::Stylesheet& sheet()
{
    static const css::Stylesheet parsed = parse_builtin(user_agent_text);
    return parsed;
}

const css::Stylesheet& quirks_sheet()
{
    static const css::Stylesheet parsed = parse_builtin(quirks_text);
    return parsed;
}

} // namespace hv::web::style
