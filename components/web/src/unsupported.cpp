/*
 * Writes reports of unsupported features as text and gathers them without repeats. display joins
 * the kind's name with the quoted name and detail; add_once keeps the caller's list unique.
 */
#include "hv/web/unsupported.hpp"

#include <algorithm>
#include <string_view>

namespace hv::web {

namespace {

// Only quotes and backslashes are escaped; a line break passes through unchanged.
void append_quoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

} // namespace

const char* name_of(UnsupportedKind kind)
{
    switch (kind) {
    case UnsupportedKind::Element: return "Element";
    case UnsupportedKind::Attribute: return "Attribute";
    case UnsupportedKind::Property: return "Property";
    case UnsupportedKind::Value: return "Value";
    case UnsupportedKind::Selector: return "Selector";
    case UnsupportedKind::AtRule: return "AtRule";
    case UnsupportedKind::Feature: return "Feature";
    }
    // Reached only for a value outside the listed kinds.
    return "Feature";
}

std::string display(const Unsupported& report)
{
    std::string out = "Unsupported { kind: ";
    out += name_of(report.kind);
    out += ", name: ";
    append_quoted(out, report.name);
    out += ", detail: ";
    append_quoted(out, report.detail);
    out += " }";
    return out;
}

// Searches the list from the front with ==, and returns true only if the report was added.
bool add_once(std::vector<Unsupported>& reports, Unsupported report)
{
    if (std::ranges::find(reports, report) != reports.end())
        return false;
    reports.push_back(std::move(report));
    return true;
}

} // namespace hv::web
