// The text of a native page, flattened for the agent: every title, text, label and
// value of its elements, depth first, each line once in a row, one per line.
#pragma once

#include <string>
#include <vector>

#include "hv/json/value.hpp"

namespace hv::protocol {
struct Page;
}

namespace hv::applications {

namespace page_text {

// Walks `value` depth first, without recursion: arrays element by element; in an
// object its string members "title", "text", "label" and "value", in this order, are
// added to `texts` when they are not blank and differ from the last text added, then
// every other member is walked in key order.
void walk(const json::Value& value, std::vector<std::string>& texts);

// The page's text: the texts of its elements, walked in their JSON form, joined with
// "\n".
std::string of(const protocol::Page& page);

} // namespace page_text

} // namespace hv::applications
