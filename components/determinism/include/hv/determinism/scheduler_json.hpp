// JSON form of the scheduler: {"next_sequence":n,"queue":{"<due>":[entries]}} with
// each entry {"due","phase","sequence","value"}. Include where a scheduler of a
// concrete task type is written or read; the task type needs a codec of its own.
#pragma once

#include "hv/determinism/scheduler.hpp"
#include "hv/json/sequences.hpp"
#include "hv/json/record.hpp"

namespace hv::determinism {

HV_JSON_TEMPLATE_RECORD(typename Task, Scheduled<Task>, "Scheduled",
    HV_FIELD(due),
    HV_FIELD(phase),
    HV_FIELD(sequence),
    HV_FIELD(value))

HV_JSON_TEMPLATE_RECORD(typename Task, Scheduler<Task>, "Scheduler",
    HV_FIELD(next_sequence),
    HV_FIELD(queue))

} // namespace hv::determinism
