/*
 * Maps an OsProfile to and from a JSON object in which only the id is required and the rest has
 * defaults.
 */
#include "hv/protocol/os_profile.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

HV_JSON_RECORD(OsProfile, "OsProfile",
    field("id", &OsProfile::id),
    field("name", &OsProfile::name).or_default(),
    field("family", &OsProfile::family).or_default(),
    field("home", &OsProfile::home).or_default(),
    field("case_sensitive", &OsProfile::case_sensitive).or_default(),
    field("shell", &OsProfile::shell).or_default())

} // namespace hv::protocol
