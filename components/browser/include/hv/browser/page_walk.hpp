// The walk over a native page's element tree: every element in document order, going
// into the children of forms, groups, rows, grids and cards only. Iterative, so a page
// of any depth is walked without deep recursion.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "hv/protocol/page.hpp"

namespace hv::browser {

// The children the walk goes into, or nothing for the other kinds.
const protocol::Elements* walked_children(const protocol::PageElement& element);

template <typename Visit>
void walk(const protocol::Elements& elements, Visit&& visit)
{
    std::vector<std::pair<const protocol::Elements*, std::size_t>> stack { { &elements, 0 } };
    while (!stack.empty()) {
        auto& [list, index] = stack.back();
        if (index == list->size()) {
            stack.pop_back();
            continue;
        }
        const protocol::PageElement& element = (*list)[index++];
        visit(element);
        if (const protocol::Elements* children = walked_children(element); children && !children->empty())
            stack.emplace_back(children, 0);
    }
}

} // namespace hv::browser
