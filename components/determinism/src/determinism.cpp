/*
 * Derives named random streams and numbered ids from one seed. The first draw from a stream hashes
 * seed and name into a state kept in streams; each draw then advances only that state, so streams
 * do not disturb one another. All three fields go into the JSON form, since together they decide
 * every later value.
 */
#include "hv/determinism/determinism.hpp"

#include <array>
#include <limits>

#include "hv/base/sha256.hpp"
#include "hv/json/record.hpp"

namespace hv::determinism {

namespace {

// Part of the hashed message: changing it changes the values of every stream not yet started.
constexpr std::string_view stream_tag = "sha256-named-splitmix64-v1";

void append_le64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t initial_state(std::uint64_t seed, std::string_view name)
{
    // 1. The message: tag, seed, name length (both 8 bytes little-endian), name.
    std::string message;
    message.reserve(stream_tag.size() + 16 + name.size());
    message.append(stream_tag);
    append_le64(message, seed);
    append_le64(message, name.size());
    message.append(name);

    // 2. The state is the digest's first 8 bytes, read little-endian.
    auto digest = sha256(message);
    std::uint64_t state = 0;
    // Runs from byte 7 down so that digest[0] ends lowest: bytes 01 02 followed by zeros give
    // 0x0201.
    for (int i = 7; i >= 0; --i)
        state = (state << 8) | digest[i];
    return state;
}

} // namespace

std::uint64_t splitmix64(std::uint64_t& state)
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Determinism Determinism::with_seed(std::uint64_t seed)
{
    return Determinism { .seed = seed };
}

std::uint64_t Determinism::next_u64(std::string_view stream)
{
    auto it = streams.find(std::string(stream));
    if (it == streams.end())
        it = streams.emplace(std::string(stream), initial_state(seed, stream)).first;
    return splitmix64(it->second);
}

std::expected<std::string, std::string> Determinism::next_id(std::string_view prefix)
{
    // First use inserts 0, so prefix "a" yields "a:0" and stores 1. An exhausted counter already
    // has its entry, so nothing is inserted before the failure.
    auto it = ids.try_emplace(std::string(prefix), 0).first;
    std::uint64_t n = it->second;
    if (n == std::numeric_limits<std::uint64_t>::max())
        return std::unexpected("id counter overflow");
    it->second = n + 1;
    return std::string(prefix) + ":" + std::to_string(n);
}

HV_JSON_RECORD(Determinism, "Determinism",
    field("seed", &Determinism::seed),
    field("streams", &Determinism::streams).strict_keys(),
    field("ids", &Determinism::ids).strict_keys())

HV_JSON_RECORD(Clock, "Clock",
    field("tick", &Clock::tick))

} // namespace hv::determinism
