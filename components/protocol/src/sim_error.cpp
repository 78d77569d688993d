#include "hv/protocol/sim_error.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

SimError SimError::make(std::string code, std::string message)
{
    return SimError { std::move(code), std::move(message), std::nullopt };
}

SimError SimError::because(std::string_view new_reason) &&
{
    reason = std::string(new_reason);
    return std::move(*this);
}

SimError SimError::from_json(const json::Error& error)
{
    return make("serialization", error.display());
}

HV_JSON_RECORD(SimError, "SimError",
    field("code", &SimError::code),
    field("message", &SimError::message),
    field("reason", &SimError::reason).or_default().omit_if_absent())

} // namespace hv::protocol
