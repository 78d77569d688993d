// A record's compact JSON text streamed into the hashing writer Digest, never built as a
// string: the fingerprint of anything with a JSON form. Equal texts give equal values on
// every run and machine.
#pragma once

#include <cstdint>

#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/fingerprint.hpp"

namespace hv::protocol {

// Writes the record's compact JSON text into the digest. Cannot fail.
template <typename T>
void write_json_digest(Digest& digest, const T& record)
{
    DigestSink sink(digest);
    json::Writer writer(sink);
    json::Codec<T>::write(writer, record);
    writer.flush();
}

// The record's text written into a fresh Digest, finished.
template <typename T>
std::uint64_t json_digest(const T& record)
{
    Digest digest;
    write_json_digest(digest, record);
    return digest.finish();
}

} // namespace hv::protocol
