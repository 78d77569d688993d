/*
 * Maps debug sessions and the table holding them to named JSON fields; done, state and next are
 * marked or_default, the other fields are not.
 */
#include "hv/computer/debug_table.hpp"

#include "hv/json/record.hpp"

namespace hv::computer::debug {

HV_JSON_RECORD(Session, "Session",
    field("id", &Session::id),
    field("kind", &Session::kind),
    field("program", &Session::program),
    field("done", &Session::done).or_default(),
    field("state", &Session::state).or_default())

HV_JSON_RECORD(DebugTable, "DebugTable",
    field("sessions", &DebugTable::sessions),
    field("next", &DebugTable::next).or_default())

} // namespace hv::computer::debug
