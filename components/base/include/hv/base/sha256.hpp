// SHA-256 digests (state hashes, trajectory chains, random-stream seeds).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hv {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Incremental hashing: feed bytes with update(), then finish() once.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    // A copy goes on from the bytes fed so far; each finishes on its own.
    Sha256(const Sha256& other);
    Sha256& operator=(const Sha256& other);

    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view text);
    Sha256Digest finish();

private:
    void* m_context;
};

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
Sha256Digest sha256(std::string_view text);

// Lowercase hexadecimal of a digest (64 characters).
std::string to_hex(const Sha256Digest& digest);

} // namespace hv
