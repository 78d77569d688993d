// Bytes held in the site's JSON: an array of integers from 0 to 255. Anything else
// fails with the "serialization" error of the JSON reader.
#pragma once

#include "hv/base/bytes.hpp"
#include "hv/protocol/read_json.hpp"

namespace hv::service_static_site {

inline protocol::Result<Bytes> read_bytes(const json::Value& value) { return protocol::read_json_value<Bytes>(value); }

} // namespace hv::service_static_site
