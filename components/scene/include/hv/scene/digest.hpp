// Fingerprints of records: a record's compact JSON text streamed into the hashing
// writer Digest, never built as a string. Equal texts give equal values on every run
// and machine; every value is odd, so a field holding 0 never equals one.
#pragma once

#include <cstdint>

#include "hv/base/digest.hpp"
#include "hv/protocol/json_digest.hpp"

namespace hv::scene {

// Writes the record's compact JSON text into the digest. Cannot fail.
template <typename T>
void write_json(Digest& digest, const T& record)
{
    protocol::write_json_digest(digest, record);
}

// The fingerprint of a record with a JSON form: its text written into a fresh Digest,
// finished.
template <typename T>
std::uint64_t digest(const T& record)
{
    return protocol::json_digest(record);
}

} // namespace hv::scene
