// Seed readers: how a service checks the seed a world definition gives it and picks
// typed values out of seeds, request bodies and the JSON parts of its state. Checks
// fail with code "invalid" and fixed messages that name the offending member; a theme
// that does not read fails with code "serialization" and the reader's message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/value.hpp"
#include "hv/protocol/page_theme.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::service_common {

using Words = std::span<const std::string_view>;

// The seed as an object: null is an empty object, any other non-object fails ("service
// state must be an object"). Each member named in `objects`, then in `arrays`, that is
// present with another type (null included) fails with "{name} must be an object" or
// "{name} must be an array", the first one found.
protocol::Result<json::Value> shape(json::Value seed, Words objects, Words arrays);

// The seed's "theme" member read as a PageTheme (an object, or an array of its fields in
// order); no such member, or a seed that is not an object, gives the empty theme.
protocol::Result<protocol::PageTheme> theme(const json::Value& seed);

// The string member `name`; the empty text when there is none.
std::string text(const json::Value& value, std::string_view name);

// The member `name` as an unsigned 64-bit number: a non-negative JSON integer, or a
// string of decimal digits after an optional "+". Anything else fails with "missing or
// invalid {name}".
protocol::Result<std::uint64_t> number(const json::Value& value, std::string_view name);

// The member `name` as texts: a string split at "," with each piece trimmed of Unicode
// white space and empty pieces dropped, or the string elements of an array. Otherwise
// an empty list.
std::vector<std::string> strings(const json::Value& value, std::string_view name);

// The string member `name` when it is one of the allowed words (exactly), the first
// allowed word when the member is missing, empty or not a string; another word fails
// with "unknown {name} {word}; expected one of {words joined by ", "}". `allowed` is
// never empty.
protocol::Result<std::string> variant(const json::Value& value, std::string_view name, Words allowed);

} // namespace hv::service_common
