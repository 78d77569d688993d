// Determinism: the world's only source of random numbers and minted ids. Each named
// stream is a SplitMix64 generator started from a SHA-256 digest of a fixed tag, the
// seed and the stream's name, so a stream's values depend only on the seed, its name
// and how many values were drawn from it before. Clock: the world's logical time.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"

namespace hv::determinism {

struct Determinism {
    std::uint64_t seed = 0;
    std::map<std::string, std::uint64_t> streams; // name -> generator state after the last draw
    std::map<std::string, std::uint64_t> ids;     // prefix -> number of the next id

    static Determinism with_seed(std::uint64_t seed);

    // The next value of the named stream, which starts on first use. Never fails.
    std::uint64_t next_u64(std::string_view stream);

    // A new id "prefix:n" with n counting from 0 per prefix. Fails with
    // "id counter overflow", changing nothing, once the counter is exhausted.
    std::expected<std::string, std::string> next_id(std::string_view prefix);
};
HV_JSON_DECLARE(Determinism);

// One SplitMix64 step: advances state and returns the next output.
std::uint64_t splitmix64(std::uint64_t& state);

struct Clock {
    std::uint64_t tick = 0; // microseconds of world time
};
HV_JSON_DECLARE(Clock);

} // namespace hv::determinism
