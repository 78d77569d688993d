// A service's typed state: the kernel keeps each instance's state as one JSON value;
// load() decodes it into the service's state record at the start of a call and save()
// writes a changed record back. Any record declared on the JSON record layer works;
// its fields should read as their defaults when missing, so that what the writer leaves
// out comes back on the next load.
#pragma once

#include "hv/json/codec.hpp"
#include "hv/protocol/read_json.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::service_common {

// The record the state holds: JSON null is the default record; an object or an array of
// the fields is read by the record's reader. A failure is a "serialization" SimError
// with the reader's message ("invalid type: integer `7`, expected struct CalendarState").
// The state is never changed.
template <typename T>
protocol::Result<T> load(const json::Value& state)
{
    if (state.is_null())
        return T {};
    return protocol::read_json_value<T>(state);
}

// Replaces the whole state with the record's JSON form: members of the old state that
// name no field are gone afterwards. Writing a record into a value cannot fail.
template <typename T>
protocol::Result<void> save(json::Value& state, const T& record)
{
    state = json::to_value(record);
    return {};
}

} // namespace hv::service_common
