// Small pieces every handler of desktop actions shares: a desktop operation's English
// refusal turned into the action's failure, and the session's grant test.
#pragma once

#include <algorithm>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "hv/environment/sessions.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::environment {

// A failure of the environment's own making: code "invalid" with `message`.
inline protocol::SimError invalid(std::string message)
{
    return protocol::SimError::make(protocol::ErrorCode::invalid, std::move(message));
}

// The desktop's result, or its refusal as code "invalid" with the desktop's text.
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

// Whether the session's configuration grants the action family, by exact name.
inline bool grants(const ActorSession& session, std::string_view family)
{
    return std::ranges::find(session.config.actions, family) != session.config.actions.end();
}

} // namespace hv::environment
