// The JSON codec of KeyedMap (keyed_map.hpp). Include where a kernel map is written or
// read; the value type needs a codec of its own.
#pragma once

#include "hv/json/codec.hpp"
#include "hv/kernel/keyed_map.hpp"

namespace hv::json {

template <typename T>
struct Codec<std::map<std::string, T, ::hv::kernel::KeyOrder>>
    : MapCodec<std::map<std::string, T, ::hv::kernel::KeyOrder>, strict_map_form> { }; // a key met twice is refused

} // namespace hv::json
