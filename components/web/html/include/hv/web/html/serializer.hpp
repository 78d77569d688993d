// The HTML serializer: nodes of a Document back into HTML text, as the page's
// innerHTML (serialize_children) and outerHTML (serialize_one) getters give it. Names
// are written as stored; every attribute value is quoted; void HTML elements get no end
// tag and no children; text under script, style and the other raw-text elements is
// written as it is. Every operation only appends to the caller's text, walks the tree
// without recursion and cannot fail (a node id outside the document panics).
#pragma once

#include <string>
#include <string_view>

#include "hv/web/dom/document.hpp"

namespace hv::web::html {

// Appends the node with its subtree.
void serialize_one(const dom::Document& document, dom::NodeId node, std::string& out);

// Appends the node's children: nothing for a void HTML element, the contents' children
// for an HTML template that has contents.
void serialize_children(const dom::Document& document, dom::NodeId node, std::string& out);

// Appends the text escaped: "&" and U+00A0 always, then the quotation mark in
// attribute mode, "<" and ">" in text mode. Other bytes are copied as they are.
enum class EscapeMode : bool { Text, Attribute };
void escape_into(std::string& out, std::string_view text, EscapeMode mode);

// Whether the tag names one of the 18 elements that serialize as void.
bool serializes_as_void(std::string_view tag);

} // namespace hv::web::html
