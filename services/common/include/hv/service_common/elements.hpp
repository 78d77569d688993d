// The element constructors services build their HTML with: a plain element, div and
// span with a class, the form controls, links, labels and buttons, each with its
// attributes in a fixed order, and href(), which writes link and form targets with a
// query string. None of them fails; texts are stored as given and escaped when written.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "hv/service_common/html.hpp"

namespace hv::service_common::html {

// An element of the tag, its ASCII letters lowered, with no attributes or children.
Html el(std::string_view tag);
// A div or span with the class (none when the class is empty).
Html div(std::string_view class_name);
Html span(std::string_view class_name);
// <input id type="text" name value>.
Html text_input(std::string_view id, std::string_view name, std::string_view value);
// <input type="hidden" name value>.
Html hidden(std::string_view name, std::string_view value);
// <form id action method>, the method's ASCII letters lowered ("POST" writes "post").
Html form(std::string_view id, std::string action, std::string_view method);
// <a id href> holding the caption.
Html link(std::string_view id, std::string target, std::string caption);
// <label for> holding the caption.
Html label(std::string_view control_id, std::string_view caption);
// <button id type="submit"> holding the caption.
Html button(std::string_view id, std::string caption);

using QueryPair = std::pair<std::string_view, std::string_view>;

// The path followed by the pairs as a query string: "?" (or "&" when the path already
// holds a "?"), then key=value for each pair in order, joined by "&", keys and values
// in the form-urlencoded byte form ("a b&c" is "a+b%26c"). No pairs: the path as it is.
std::string href(std::string_view path, std::span<const QueryPair> pairs);
std::string href(std::string_view path, std::initializer_list<QueryPair> pairs);

} // namespace hv::service_common::html
