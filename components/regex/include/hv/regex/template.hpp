// Replacement templates and quoting: the `$` templates of JavaScript's replace, the
// backslash templates of Python's sub and expand, and Python's re.escape.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/regex/regex.hpp"

namespace hv::regex {

// Captures: entry 0 the whole match, entry n group n, absent when the group took no part.
using Captures = std::span<const std::optional<std::string>>;

// Expands a JavaScript replacement template for one match. Never fails: malformed `$`
// sequences are copied as text.
std::string expand_js_replacement(std::string_view replacement, std::string_view matched, std::string_view before,
    std::string_view after, Captures captures, std::span<const GroupName> names);

// Expands a Python template. Fails with the message (with its " at position N" suffix,
// except for an unknown group name) and the code-point position in the template.
std::expected<std::string, RegexError> expand_python_template(
    std::string_view replacement, Captures captures, std::span<const GroupName> names);

// Python's re.escape: a backslash before each special character and white space.
std::string escape_python(std::string_view text);

} // namespace hv::regex
