// Digest: the 64-bit hashing writer of change detection. Records are fingerprinted by
// streaming their compact JSON text into it and taking finish(); equal texts give equal
// digests on every run and machine. Not for security: it only has to tell changes apart.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hv {

class Digest {
public:
    // A digest in its start state, holding an empty stream.
    Digest() = default;

    // Appends bytes to the stream. The state depends only on the concatenation of
    // everything written, never on how it was cut into writes; an empty write
    // changes nothing. Cannot fail.
    void write_all(std::span<const std::uint8_t> bytes);
    void write_all(std::string_view bytes);

    // The digest of everything written so far. Always odd, so never 0. The stream may
    // be continued afterwards.
    std::uint64_t finish() const;

private:
    std::uint64_t m_hash = 0xcbf29ce484222325; // the running value over complete words
    std::uint8_t m_pending[8] = {};            // bytes since the last complete word
    std::uint8_t m_fill = 0;                   // how many of m_pending are valid, 0 to 7
};

} // namespace hv
