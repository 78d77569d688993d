// Small pieces every handler of desktop actions shares: a desktop operation's English
// refusal turned into the action's failure, and the session's grant test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "hv/base/decimal.hpp"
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

// A window target: "window:", a decimal window id (a leading "+" allowed), ":" and an
// interaction ("close", "content:<control>", ...).
struct WindowTarget {
    std::uint64_t window;
    std::string_view interaction; // points into the target
};

// Reads a text that begins with "window:"; "invalid window id" when the id does not
// parse, "invalid window interaction" when no ":" follows it.
inline protocol::Result<WindowTarget> window_target(std::string_view target)
{
    auto rest = target.substr(std::string_view("window:").size());
    auto colon = rest.find(':');
    auto id = parse_decimal(rest.substr(0, colon));
    if (!id)
        return std::unexpected(invalid("invalid window id"));
    if (colon == std::string_view::npos)
        return std::unexpected(invalid("invalid window interaction"));
    return WindowTarget { *id, rest.substr(colon + 1) };
}

} // namespace hv::environment
