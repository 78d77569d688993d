/*
 * Feeds a record's JSON text into a digest while it is being written, so the whole text need not
 * be built first.
 */
#include "hv/protocol/fingerprint.hpp"

#include "hv/json/codec.hpp"
#include "hv/protocol/page.hpp"

namespace hv::protocol {

namespace {

template <typename T>
void stream_text(Digest& digest, const T& record)
{
    DigestSink sink(digest);
    json::Writer writer(sink);
    json::Codec<T>::write(writer, record);
    // Bytes the writer still holds must reach the sink here, or the digest would miss the end of
    // the text.
    writer.flush();
}

} // namespace

void write_fingerprint(Digest& digest, const Page& page) { stream_text(digest, page); }
void write_fingerprint(Digest& digest, const Style& style) { stream_text(digest, style); }
void write_fingerprint(Digest& digest, const PageAction& action) { stream_text(digest, action); }
void write_fingerprint(Digest& digest, const std::vector<PageElement>& elements) { stream_text(digest, elements); }

} // namespace hv::protocol
