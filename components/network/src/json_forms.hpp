// The JSON form of the connection map, whose keys must be JSON numbers in quotes,
// each number once, and of the trace (hv/json/sequences.hpp).
#pragma once

#include <map>

#include "hv/json/sequences.hpp"
#include "hv/json/codec.hpp"
#include "hv/network/records.hpp"

namespace hv::network {

inline constexpr json::MapForm connection_map_form { .numbers = json::MapForm::Numbers::JsonNumber,
    .repeats = json::MapForm::Repeats::Refuse };

} // namespace hv::network

namespace hv::json {

template <>
struct Codec<::hv::network::ConnectionMap> : MapCodec<::hv::network::ConnectionMap, ::hv::network::connection_map_form> { };

} // namespace hv::json
