// Reading a record from JSON at a world boundary: the JSON failure becomes the
// SimError of code "serialization" whose message ends with the position.
#pragma once

#include <string_view>

#include "hv/json/codec.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {

template <typename T>
[[nodiscard]] Result<T> read_json(std::string_view text)
{
    auto read = json::from_text<T>(text);
    if (!read)
        return std::unexpected(SimError::from_json(read.error()));
    return std::move(*read);
}

// The same from a JSON value tree (its failures carry no position).
template <typename T>
[[nodiscard]] Result<T> read_json_value(const json::Value& value)
{
    auto read = json::from_value<T>(value);
    if (!read)
        return std::unexpected(SimError::from_json(read.error()));
    return std::move(*read);
}

} // namespace hv::protocol
