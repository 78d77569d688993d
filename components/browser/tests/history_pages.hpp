// Page elements and entries shared by the browser state tests.
#pragma once

#include <string>
#include <utility>

#include "page_scene/pages.hpp"

namespace hv::browser::testing {

// An input element whose initial value is given.
inline protocol::PageElement valued_input(std::string id, std::string value)
{
    protocol::PageElement element = page_scene::testing::input(std::move(id), "label");
    std::get<protocol::PageElement::Input>(element.value).value = std::move(value);
    return element;
}

} // namespace hv::browser::testing
