// Native page helpers: the elements the services' native pages share (headings, links,
// forms posting their inputs' current values, links made from the web addresses in a
// text) and the answer that carries a native page.
#pragma once

#include <span>
#include <string_view>

#include "hv/protocol/http.hpp"
#include "hv/protocol/page_element.hpp"

namespace hv::service_common {

// The page {version 1, title, elements}, without theme or language, answered as a
// native page.
protocol::Result<protocol::HttpResponse> page(std::string_view title, protocol::Elements elements);

// One field of form(): its name, its input's label and its initial value.
struct FormField {
    std::string_view name;
    std::string_view label;
    std::string_view value;
};

// A form posting to `action`: one input "{id}-{name}" per field, in order, then the
// button "{id}-submit" ("Submit"). The action sends each field under its name with the
// text "${id}-{name}", which the browser replaces by that input's current value.
protocol::PageElement form(std::string_view id, std::string_view action, std::span<const FormField> fields);

// A link for each word of the text (split at Unicode white space, words numbered from 0)
// that, without trailing ",", ".", ")", ";" and "]", parses as an absolute http or https
// URL: id "{prefix}-link-{number}", caption and target the word as written.
protocol::Elements links(std::string_view prefix, std::string_view text);

protocol::PageElement link(std::string_view id, std::string_view caption, std::string_view url);

// A heading of level 1.
protocol::PageElement heading(std::string_view id, std::string_view text);

} // namespace hv::service_common
