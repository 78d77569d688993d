// Small reads of the document arena shared by matching and the element state
// predicates: the element record of a node and its attributes by exact name.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "hv/base/ascii.hpp"
#include "hv/web/dom/document.hpp"

namespace hv::web::css::detail {

using Element = dom::NodeKind::Element;

// The element record of a node; null for any other kind of node.
inline const Element* element_of(const dom::Document& document, dom::NodeId node)
{
    return document.node(node).kind.if_element();
}

// The value of the element's first attribute named exactly `name`; null without one.
inline const std::string* attribute(const Element& element, std::string_view name)
{
    for (const dom::Attribute& a : element.attrs) {
        if (a.name == name)
            return &a.value;
    }
    return nullptr;
}

// Whether the node is an element whose local name is exactly `tag`.
inline bool is_element_named(const dom::Document& document, dom::NodeId node, std::string_view tag)
{
    const Element* element = element_of(document, node);
    return element && element->tag == tag;
}

// Calls `visit` with each non-empty piece of the text cut at runs of ASCII white space
// (tab, line feed, form feed, carriage return, space); stops early when it returns true.
template<typename Visit>
bool for_each_token(std::string_view text, Visit visit)
{
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && ascii::is_html_space(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !ascii::is_html_space(text[end]))
            ++end;
        if (end > at) {
            if constexpr (std::is_same_v<decltype(visit(text)), bool>) {
                if (visit(text.substr(at, end - at)))
                    return true;
            } else {
                visit(text.substr(at, end - at));
            }
        }
        at = end;
    }
    return false;
}

} // namespace hv::web::css::detail
