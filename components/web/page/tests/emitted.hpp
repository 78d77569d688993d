// What the element writer makes of one element on a page without theme (accent
// #2270cd, ink #252b36, surface #ffffff, border #e1e5eb).
#pragma once

#include <string>

#include "emitter.hpp"

namespace page_tests {

using hv::protocol::Page;
using hv::protocol::PageAction;
using hv::protocol::PageElement;
using hv::protocol::Style;
using namespace hv::web::page;

struct Emitted {
    std::string html;
    std::string rules; // the responsive rules grids added
};

inline Emitted emitted(const PageElement& element)
{
    Emitter emitter(resolve_theme(Page {}));
    emitter.element(element);
    return { emitter.out(), emitter.responsive() };
}

} // namespace page_tests
