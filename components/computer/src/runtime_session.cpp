/*
 * Maps RuntimeSession to a JSON record whose keys equal its member names; renaming a key leaves
 * records written under the old one unmatched.
 */
#include "hv/computer/runtime_session.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

HV_JSON_RECORD(RuntimeSession, "RuntimeSession",
    field("runtime", &RuntimeSession::runtime),
    field("args", &RuntimeSession::args),
    field("input", &RuntimeSession::input),
    field("journal", &RuntimeSession::journal),
    field("shown", &RuntimeSession::shown),
    field("prompt", &RuntimeSession::prompt),
    field("cwd", &RuntimeSession::cwd))

} // namespace hv::computer
