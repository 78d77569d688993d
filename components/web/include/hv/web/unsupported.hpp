// Unsupported: how the web engine reports a feature it met and does not support (an
// unknown at-rule, a selector it parses but does not render, ...). Reports gather in
// lists that keep each distinct report once; they have no JSON form and never reach a
// world's state, only diagnostics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv::web {

enum class UnsupportedKind : std::uint8_t {
    Element,
    Attribute,
    Property,
    Value,
    Selector,
    AtRule,
    Feature,
};

struct Unsupported {
    UnsupportedKind kind = UnsupportedKind::Feature;
    std::string name;   // the feature: an at-rule, a selector, a property ...
    std::string detail; // why it is reported

    friend bool operator==(const Unsupported&, const Unsupported&) = default;
};

// The kind's value name: "Element", ..., "Feature".
const char* name_of(UnsupportedKind kind);

// The diagnostic text: Unsupported { kind: AtRule, name: "@page", detail: "unknown at-rule" },
// the texts quoted with their quotation marks and backslashes escaped.
std::string display(const Unsupported& report);

// Appends the report unless the list already holds one with the same kind, name and
// detail. Returns whether it was appended.
bool add_once(std::vector<Unsupported>& reports, Unsupported report);

} // namespace hv::web
