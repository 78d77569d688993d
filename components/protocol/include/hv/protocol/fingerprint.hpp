// Fingerprints: a record's compact JSON text streamed into the hashing writer Digest,
// so that changes are detected by comparing 64-bit digests. Records with equal text
// forms have equal fingerprints.
#pragma once

#include <string_view>
#include <vector>

#include "hv/base/digest.hpp"
#include "hv/json/writer.hpp"

namespace hv::protocol {

struct Page;
struct PageAction;
struct PageElement;
struct Style;

// A JSON writer sink that feeds a Digest: json::Writer(sink) writes the same bytes into
// the digest that it would write as text.
class DigestSink final : public json::Sink {
public:
    explicit DigestSink(Digest& digest) : m_digest(digest) { }
    void write(std::string_view bytes) override { m_digest.write_all(bytes); }

private:
    Digest& m_digest;
};

// Write the compact JSON text of the record into the digest. Cannot fail.
void write_fingerprint(Digest& digest, const Page& page);
void write_fingerprint(Digest& digest, const Style& style);
void write_fingerprint(Digest& digest, const PageAction& action);
void write_fingerprint(Digest& digest, const std::vector<PageElement>& elements);

} // namespace hv::protocol
