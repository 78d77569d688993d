// PageAction: the request that a page element stands for, what pressing a button,
// submitting a form or activating a card, image, thumbnail or icon asks of the site
// that served the page. Method and url are held verbatim, never validated.
#pragma once

#include <map>
#include <string>

#include "hv/json/forward.hpp"

namespace hv::protocol {

struct PageAction {
    std::string method;                        // "GET", "POST", ... as given
    std::string url;                           // the target, never parsed here
    std::map<std::string, std::string> fields; // named values sent with the request, in byte order
};
HV_JSON_DECLARE(PageAction);

} // namespace hv::protocol
