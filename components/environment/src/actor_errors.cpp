/*
 * Turns detailed internal errors into the few codes and texts an actor may see, and reads strings
 * and integers out of JSON payloads. Error translation looks up the reason in a fixed table first
 * and falls back to the code; the internal message is never copied out. The payload readers check
 * kind and range before converting, so a bad value comes back as an error or an empty optional.
 * Nothing here keeps state between calls.
 */
#include "hv/environment/actor_errors.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace hv::environment {

using protocol::SimError;

namespace {

struct PublicRow {
    std::string_view reason;
    std::string_view code;
    std::string_view message;
};

// The array size is written out, so a new row needs the count raised too. Reasons are matched by
// exact text, and the first match wins.
constexpr std::array<PublicRow, 12> public_rows { {
    { "action_family_not_granted", "denied", "the session was not granted this action family" },
    { "machine_not_granted", "denied", "the session was not granted this machine" },
    { "browser_family_required", "denied", "this action also requires the browser.v1 action family" },
    { "application_family_required", "denied", "this action also requires the application.v1 action family" },
    { "pixels_not_granted", "denied", "this action requires the pixels.v1 observation channel" },
    { "visual_observation_not_granted", "denied", "this requires the semantic.v1 or pixels.v1 observation channel" },
    { "unknown_session", "denied", "unknown actor session" },
    { "action_budget_exceeded", "denied", "the batch is larger than this session's action budget" },
    { "application_not_installed", "not_found", "this machine does not have that application installed" },
    { "unsupported_operation", "invalid", "this action family does not support that operation" },
    { "no_desktop_shell", "invalid", "this machine has no desktop shell to drive" },
    { "unknown_shell_target", "invalid", "no control on this shell answers to that target" },
} };

// 2^63 and 2^64 as doubles: the first values past the integer ranges.
constexpr double two_63 = 9223372036854775808.0;
constexpr double two_64 = 18446744073709551616.0;

} // namespace

// The row's code replaces the internal one: an error with reason "unknown_session" leaves as
// "denied" whatever code it came with.
SimError actor_error(SimError internal)
{
    // 1. A reason of the public table picks its row and stays the reason.
    if (internal.reason) {
        for (const auto& row : public_rows) {
            if (row.reason == *internal.reason)
                return SimError::make(std::string(row.code), std::string(row.message)).because(row.reason);
        }
    }

    // 2. Otherwise the code alone decides, and no reason goes out.
    if (internal.code == "denied")
        return SimError::make(protocol::ErrorCode::denied, "action is not permitted");
    if (internal.code == "invalid")
        return SimError::make(protocol::ErrorCode::invalid, "invalid action");
    if (internal.code == "not_found")
        return SimError::make(protocol::ErrorCode::not_found, "requested resource not found");
    // Other codes are merged into one, so "quota" without a listed reason leaves as
    // "action_failed".
    return SimError::make(std::string("action_failed"), "action failed");
}

std::string file_problem(const SimError& internal)
{
    if (internal.code == "quota" || internal.code == "no_space")
        return "there is not enough space";
    if (internal.code == "denied")
        return "you don't have permission";
    if (internal.code == "not_found")
        return "the file or its folder does not exist";
    return "the file could not be accessed";
}

// The result is a view into the payload's own text, so copy it if it must outlive the payload. An
// empty string is accepted.
protocol::Result<std::string_view> string(const json::Value& payload, std::string_view name)
{
    if (payload.is_object()) {
        if (const auto* member = payload.find(name); member && member->is_string())
            return std::string_view(member->as_string());
    }
    return std::unexpected(SimError::make(protocol::ErrorCode::invalid, "missing string argument"));
}

std::optional<std::int64_t> integer_i64(const json::Value& value)
{
    if (value.kind() == json::Value::Kind::Unsigned) {
        // Checked before the cast, which would otherwise turn 2^63 into a negative number.
        if (value.as_unsigned() > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return std::int64_t(value.as_unsigned());
    }
    if (value.kind() == json::Value::Kind::Signed)
        return value.as_signed();
    if (value.kind() == json::Value::Kind::Float) {
        double d = value.as_float();
        // Converting an out-of-range double is undefined, so the range is tested first. The upper
        // bound is strict because INT64_MAX has no exact double and would round up to 2^63, while
        // -2^63 is exact and allowed. 3.0 gives 3; 3.5 gives nothing.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -two_63 && d < two_63)
            return std::int64_t(d);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> integer_u64(const json::Value& value)
{
    if (value.kind() == json::Value::Kind::Unsigned)
        return value.as_unsigned();
    if (value.kind() == json::Value::Kind::Signed) {
        // A negative value is refused, since the cast would wrap -1 to 2^64 - 1.
        if (value.as_signed() < 0)
            return std::nullopt;
        return std::uint64_t(value.as_signed());
    }
    if (value.kind() == json::Value::Kind::Float) {
        double d = value.as_float();
        if (std::isfinite(d) && std::trunc(d) == d && d >= 0 && d < two_64)
            return std::uint64_t(d);
    }
    return std::nullopt;
}

} // namespace hv::environment
