// PendingHttp: one HTTP exchange the kernel carries, from the moment a computer or a
// service submits the request until its answer is delivered. It is the content of a
// queued Http task and the `pending` member of a Delivery task (task.hpp); its id is
// the key under which the finished answer waits among the kernel's responses.
//
// JSON: an object of the members below in declaration order (or an array of their
// values); `reply` is written as null when there is none and may be left out.
#pragma once

#include <optional>
#include <string>

#include "hv/json/forward.hpp"
#include "hv/network/records.hpp"
#include "hv/protocol/http.hpp"

namespace hv::kernel {

// Where the answer of an exchange that a service sent goes.
struct ReplyTarget {
    std::string service; // the service instance that sent the request and gets the answer
    std::string token;   // the text that service attached to its request
};
HV_JSON_DECLARE(ReplyTarget);

struct PendingHttp {
    std::string id;      // "http:{n}", minted from the world's id counters; unique in a world
    std::string machine; // the sending computer, or the node of the sending service
    std::string actor;   // on whose behalf the request was sent
    protocol::HttpRequest request;
    network::ResolvedRequest resolved; // where the request goes and when it gets there
    std::optional<ReplyTarget> reply;  // none: the requester takes the answer from the responses
};
HV_JSON_DECLARE(PendingHttp);

} // namespace hv::kernel
