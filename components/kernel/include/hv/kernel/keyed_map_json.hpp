// The JSON codec of KeyedMap (keyed_map.hpp). Include where a kernel map is written or
// read; the value type needs a codec of its own.
#pragma once

#include "hv/json/codec.hpp"
#include "hv/kernel/keyed_map.hpp"

namespace hv::kernel {

// Text keys; a key met twice is refused.
inline constexpr json::MapForm keyed_map_form { .repeated = [](std::string_view key, std::uint64_t) { return duplicate_key_message(key); } };

} // namespace hv::kernel

namespace hv::json {

template <typename T>
struct Codec<std::map<std::string, T, ::hv::kernel::KeyOrder>>
    : MapCodec<std::map<std::string, T, ::hv::kernel::KeyOrder>, ::hv::kernel::keyed_map_form> { };

} // namespace hv::json
