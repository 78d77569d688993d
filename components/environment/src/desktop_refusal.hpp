// Failures of the environment's own making, and desktop refusals: desktop operations
// answer English texts, which fail the environment's call with code "invalid" and
// that text.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "hv/protocol/sim_error.hpp"

namespace hv::environment {

inline protocol::SimError invalid(std::string message)
{
    return protocol::SimError::make(protocol::ErrorCode::invalid, std::move(message));
}

// A desktop operation's refusal fails the call with its text.
template <typename T>
protocol::Result<T> told(std::expected<T, std::string> result)
{
    if (!result)
        return std::unexpected(invalid(std::move(result.error())));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*result);
}

} // namespace hv::environment
