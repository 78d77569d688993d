// ImageAsset: a picture as services answer it and the browser draws it, its width and
// height in pixels and its RGBA bytes (rows top to bottom, four bytes a pixel: red,
// green, blue, alpha). JSON: {"width", "height", "rgba"}, the bytes as an array of
// numbers from 0 to 255; the answer's media type is "application/vnd.halvane.rgba+json".
// Nothing here checks that the bytes number width x height x 4.
#pragma once

#include <atomic>
#include <cstdint>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"

namespace hv::protocol {

// A 64-bit digest kept beside the value it was computed from, 0 until then (a Digest
// is never 0). Copies keep it, since they hold the same value; it takes no part in
// equality. Atomic, so holders on several threads may fill it at once.
class DigestMemo {
public:
    DigestMemo() = default;
    DigestMemo(const DigestMemo& other) : m_value(other.m_value.load(std::memory_order_relaxed)) { }
    DigestMemo& operator=(const DigestMemo& other)
    {
        m_value.store(other.m_value.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    std::uint64_t get() const { return m_value.load(std::memory_order_relaxed); }
    void set(std::uint64_t value) const { m_value.store(value, std::memory_order_relaxed); }
    void clear() const { set(0); }

private:
    mutable std::atomic<std::uint64_t> m_value { 0 };
};

struct ImageAsset {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rgba;

    // The Digest of this asset's compact JSON text, computed on the first call and kept,
    // so that change detection over shared assets passes their pixels once. Assets are
    // immutable once made: whoever changes a field after asking calls forget_digest().
    std::uint64_t json_digest() const;
    void forget_digest() const { digest_memo.clear(); }

    DigestMemo digest_memo {};
};
HV_JSON_DECLARE(ImageAsset);

} // namespace hv::protocol
