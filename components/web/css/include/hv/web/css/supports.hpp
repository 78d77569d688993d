// Supports conditions (@supports and CSS.supports): parsing and two-valued evaluation.
// A part that matches no known form is General and false, so "not" of it is true. The
// declaration test is passed in by the caller (the cascade supplies whether a property
// is known and its value parses).
//
//   auto condition = parse_supports_condition(parse_component_value_list("(display: grid)"));
//   bool holds = condition && condition->evaluate(test);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hv/web/css/token.hpp"

namespace hv::web::css {

// Whether the engine supports a declaration: property name, value.
using SupportsTest = std::function<bool(const std::string& name, std::span<const ComponentValue> value)>;

struct SupportsCondition {
    enum class Kind : std::uint8_t {
        Not,         // children: the one negated condition
        And,         // children: at least two
        Or,          // children: at least two
        Declaration, // name, value
        Selector,    // text, supported
        General,     // text
    };

    Kind kind = Kind::General;
    std::vector<SupportsCondition> children;
    // Declaration: the property name (ASCII-lowercased unless it begins with "--") and
    // the value without surrounding whitespace.
    std::string name;
    std::vector<ComponentValue> value;
    // Selector: the arguments' text; General: the part's text.
    std::string text;
    // Selector: the list parses and ends in no pseudo-element the engine cannot style.
    bool supported = false;

    bool evaluate(const SupportsTest& test) const;
};
bool operator==(const SupportsCondition& a, const SupportsCondition& b);

// The condition the values spell, with nothing left over; none when they do not parse.
std::optional<SupportsCondition> parse_supports_condition(std::span<const ComponentValue> values);
// A condition from `pos` (left after what was read).
std::optional<SupportsCondition> parse_supports(std::span<const ComponentValue> values, std::size_t& pos);
std::optional<SupportsCondition> parse_supports_in_parens(std::span<const ComponentValue> values, std::size_t& pos);

} // namespace hv::web::css
