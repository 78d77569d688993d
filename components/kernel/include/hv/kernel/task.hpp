// Task: one piece of the kernel's future work, queued in its scheduler (TaskQueue): an
// HTTP request on its way to a service, the answer of an exchange on its way back, or a
// call into a service's effect handler (a timer that fired, or the answer to a request
// the service sent itself). Entries of one tick run requests first, then deliveries,
// then callbacks: the phases below.
//
// JSON: an object with exactly one member named after the variant, {"Http": exchange},
// {"Delivery": {"pending", "result"}} or {"Callback": {"service", "actor", "source",
// "token", "result"}}. The queue is written as {"next_sequence", "queue"} with the due
// ticks as decimal keys in numeric order (determinism/scheduler_json.hpp); reading
// refuses two keys that denote the same tick ("9" and "09").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "hv/determinism/scheduler.hpp"
#include "hv/json/forward.hpp"
#include "hv/kernel/pending_http.hpp"
#include "hv/protocol/http.hpp"
#include "hv/sdk/service_effect_result.hpp"

namespace hv::kernel {

struct Task {
    // The answer of an exchange travelling back to its requester.
    struct Delivery {
        PendingHttp pending;
        protocol::HttpOutcome result;
    };
    // A call into the effect handler of the service instance `service`.
    struct Callback {
        std::string service;
        std::string actor;  // on whose behalf
        std::string source; // the origin of the call, handed to the service with it
        std::string token;  // the text the service gave with its timer or request
        sdk::ServiceEffectResult result;
    };

    // The phase each kind of task is scheduled with.
    static constexpr std::uint16_t http_phase = 1;
    static constexpr std::uint16_t delivery_phase = 2;
    static constexpr std::uint16_t callback_phase = 3;

    // Http: the exchange travelling to the service named in its resolution.
    std::variant<PendingHttp, Delivery, Callback> value;
};
HV_JSON_DECLARE_VARIANT(Task::Delivery);
HV_JSON_DECLARE_VARIANT(Task::Callback);
HV_JSON_DECLARE(Task);

using TaskQueue = determinism::Scheduler<Task>;

} // namespace hv::kernel

namespace hv::json {

// The queue's buckets by due tick, in a map form of their own: two keys naming one tick
// are refused instead of one bucket silently replacing the other.
template <>
struct Codec<std::map<std::uint64_t, ::hv::determinism::Bucket<::hv::kernel::Task>>> {
    using Map = std::map<std::uint64_t, ::hv::determinism::Bucket<::hv::kernel::Task>>;
    static void write(Writer& w, const Map& v);
    static void read(TextReader& r, Map& v);
    static void read(ValueReader j, Map& v);
    static Value to_value(const Map& v);
};

} // namespace hv::json
