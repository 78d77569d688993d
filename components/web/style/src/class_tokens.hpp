// The class names of a class attribute: its value cut at runs of ASCII white space (tab,
// line feed, form feed, carriage return, space), empty pieces skipped.
#pragma once

#include <cstddef>
#include <string_view>

#include "hv/base/ascii.hpp"

namespace hv::web::style {

template<typename Each>
void for_each_class(std::string_view value, Each each)
{
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && ascii::is_html_space(value[i]))
            ++i;
        std::size_t start = i;
        while (i < value.size() && !ascii::is_html_space(value[i]))
            ++i;
        if (i > start)
            each(value.substr(start, i - start));
    }
}

} // namespace hv::web::style
