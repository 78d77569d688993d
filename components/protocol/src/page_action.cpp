/*
 * Maps a PageAction to JSON; method and url are required, fields has a default.
 */
#include "hv/protocol/page_action.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

HV_JSON_RECORD(PageAction, "PageAction",
    field("method", &PageAction::method),
    field("url", &PageAction::url),
    field("fields", &PageAction::fields).or_default())

} // namespace hv::protocol
