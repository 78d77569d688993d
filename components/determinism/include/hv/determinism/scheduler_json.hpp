// JSON form of the scheduler: {"next_sequence":n,"queue":{"<due>":[entries]}} with
// each entry {"due","phase","sequence","value"}. Include where a scheduler of a
// concrete task type is written or read; the task type needs a codec of its own.
#pragma once

#include "hv/determinism/scheduler.hpp"
#include "hv/json/record.hpp"

namespace hv::determinism {

template <typename Task>
const auto& scheduled_record()
{
    using S = Scheduled<Task>;
    using namespace json::declare;
    static const auto record = json::make_record<S>("Scheduled", "struct",
        field("due", &S::due),
        field("phase", &S::phase),
        field("sequence", &S::sequence),
        field("value", &S::value));
    return record;
}

template <typename Task>
const auto& scheduler_record()
{
    using S = Scheduler<Task>;
    using namespace json::declare;
    static const auto record = json::make_record<S>("Scheduler", "struct",
        field("next_sequence", &S::next_sequence),
        field("queue", &S::queue));
    return record;
}

template <typename Task>
void json_write(json::Writer& w, const Scheduled<Task>& v) { json::write_record(w, v, scheduled_record<Task>()); }
template <typename Task>
void json_read(json::TextReader& r, Scheduled<Task>& v) { json::read_record(r, v, scheduled_record<Task>()); }
template <typename Task>
void json_read_value(json::ValueReader j, Scheduled<Task>& v) { json::read_record(j, v, scheduled_record<Task>()); }
template <typename Task>
json::Value json_value(const Scheduled<Task>& v) { return json::record_value(v, scheduled_record<Task>()); }
template <typename Task>
bool operator==(const Scheduled<Task>& a, const Scheduled<Task>& b) { return json::records_equal(a, b, scheduled_record<Task>()); }

template <typename Task>
void json_write(json::Writer& w, const Scheduler<Task>& v) { json::write_record(w, v, scheduler_record<Task>()); }
template <typename Task>
void json_read(json::TextReader& r, Scheduler<Task>& v) { json::read_record(r, v, scheduler_record<Task>()); }
template <typename Task>
void json_read_value(json::ValueReader j, Scheduler<Task>& v) { json::read_record(j, v, scheduler_record<Task>()); }
template <typename Task>
json::Value json_value(const Scheduler<Task>& v) { return json::record_value(v, scheduler_record<Task>()); }
template <typename Task>
bool operator==(const Scheduler<Task>& a, const Scheduler<Task>& b) { return json::records_equal(a, b, scheduler_record<Task>()); }

} // namespace hv::determinism
