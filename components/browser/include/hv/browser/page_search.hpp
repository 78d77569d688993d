// Searches of a native page's element tree by element id, in document order through
// forms, groups, rows, grids and cards: the element itself, the children of the form
// that holds it (or is it), and the action of the form that holds it. The outermost
// form wins. Iterative, like the walk.
#pragma once

#include <string_view>

#include "hv/protocol/page.hpp"

namespace hv::browser {

const protocol::PageElement* find(const protocol::Elements& elements, std::string_view id);
const protocol::Elements* find_form_scope(const protocol::Elements& elements, std::string_view id);
const protocol::PageAction* parent_form(const protocol::Elements& elements, std::string_view id);

} // namespace hv::browser
