// SimError: the one error value that crosses the boundaries of the simulated world,
// and Result<T>, what every fallible operation at those boundaries returns.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"

namespace hv::protocol {

// The codes of errors this program raises, from error_codes.def.
enum class ErrorCode : std::uint8_t {
#define HV_ERROR_CODE(name) name,
#include "hv/protocol/error_codes.def"
#undef HV_ERROR_CODE
};

// The code's text, as a SimError carries it ("not_found" for ErrorCode::not_found).
std::string_view code_text(ErrorCode code);

struct SimError {
    std::string code;                  // a broad snake_case word: "invalid", "not_found", "serialization", ...
    std::string message;               // English, without a closing full stop
    std::optional<std::string> reason; // a more specific snake_case word, when the code is too coarse

    // An error with the code and the message as given and no reason.
    static SimError make(ErrorCode code, std::string message);
    // The same with the code as text: for codes read from elsewhere, never for the
    // program's own (those are in error_codes.def).
    static SimError make(std::string code, std::string message);

    // The same error with its reason set (replacing one already there).
    SimError because(std::string_view reason) &&;

    // A JSON reading or writing failure: code "serialization", message the failure's
    // text with " at line L column C" when it has a position.
    static SimError from_json(const json::Error& error);
};
HV_JSON_DECLARE(SimError);

template <typename T>
using Result = std::expected<T, SimError>;

} // namespace hv::protocol
