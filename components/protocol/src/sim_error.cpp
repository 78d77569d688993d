/*
 * Builds the SimError values that a failed Result carries, and gives them a JSON form.
 */
#include "hv/protocol/sim_error.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

namespace {

// Indexed by the numeric value of ErrorCode, so the entries of error_codes.def must keep the order
// of the enumerators.
constexpr std::string_view code_texts[] = {
#define HV_ERROR_CODE(name) #name,
#include "hv/protocol/error_codes.def"
#undef HV_ERROR_CODE
};

} // namespace

std::string_view code_text(ErrorCode code) { return code_texts[static_cast<std::size_t>(code)]; }

SimError SimError::make(ErrorCode code, std::string message)
{
    return SimError { std::string(code_text(code)), std::move(message), std::nullopt };
}

SimError SimError::make(std::string code, std::string message)
{
    return SimError { std::move(code), std::move(message), std::nullopt };
}

// Works on a temporary, as in make(...).because(...), and moves the error out, so code and message
// are not copied.
SimError SimError::because(std::string_view new_reason) &&
{
    reason = std::string(new_reason);
    return std::move(*this);
}

SimError SimError::from_json(const json::Error& error)
{
    return make(ErrorCode::serialization, error.display());
}

// An unset reason is left out when writing, and a missing one is accepted when reading.
HV_JSON_RECORD(SimError, "SimError",
    field("code", &SimError::code),
    field("message", &SimError::message),
    field("reason", &SimError::reason).or_default().omit_if_absent())

} // namespace hv::protocol
