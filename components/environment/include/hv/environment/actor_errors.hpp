// What an agent sees of a failure, and the readers that take arguments out of an
// action's payload. Every internal error that reaches an agent passes through
// actor_error: the public code and message come from a fixed table chosen by the
// error's reason (or its code), so internal wording never reaches an agent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hv/json/value.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::environment {

// The public error of an internal one: a known reason keeps its row's code, message
// and reason; anything else falls back by code ("denied", "invalid", "not_found",
// else "action_failed"), without reason. The internal message is always dropped.
protocol::SimError actor_error(protocol::SimError internal);

// The text that tells an application why a file operation failed, by code.
std::string file_problem(const protocol::SimError& internal);

// The text member `name` of an object payload; "invalid" / "missing string argument"
// when the payload is no object or the member is missing or not a text.
[[nodiscard]] protocol::Result<std::string_view> string(const json::Value& payload, std::string_view name);

// A JSON integer, or a finite float without fraction, within the type's range;
// nothing for every other value.
std::optional<std::int64_t> integer_i64(const json::Value& value);
std::optional<std::uint64_t> integer_u64(const json::Value& value);

} // namespace hv::environment
