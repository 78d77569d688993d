/*
 * Gives a request under way its JSON form, with the service and token its answer returns to, so
 * that queued exchanges can be written into a snapshot.
 */
#include "hv/kernel/pending_http.hpp"

#include "hv/json/record.hpp"

namespace hv::kernel {

HV_JSON_RECORD(ReplyTarget, "ReplyTarget",
    field("service", &ReplyTarget::service),
    field("token", &ReplyTarget::token))

HV_JSON_RECORD(PendingHttp, "PendingHttp",
    field("id", &PendingHttp::id),
    field("machine", &PendingHttp::machine),
    field("actor", &PendingHttp::actor),
    field("request", &PendingHttp::request),
    field("resolved", &PendingHttp::resolved),
    field("reply", &PendingHttp::reply).required_in_array())

} // namespace hv::kernel
