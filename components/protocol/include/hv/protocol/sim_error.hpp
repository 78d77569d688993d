// SimError: the one error value that crosses the boundaries of the simulated world,
// and Result<T>, what every fallible operation at those boundaries returns.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The value of an operation at a boundary of the world, or the SimError that stopped
// it. Ignoring a Result is a warning: a dropped one is a lost failure. It is a
// std::expected in every other way (HV_TRY and HV_MUST take it).
template <typename T>
class [[nodiscard]] Result : public std::expected<T, SimError> {
public:
    using Expected = std::expected<T, SimError>;
    using Expected::Expected;

    Result() = default;
    Result(Expected expected)
        : Expected(std::move(expected))
    {
    }

    friend bool operator==(const Result& a, const Result& b)
    {
        return static_cast<const Expected&>(a) == static_cast<const Expected&>(b);
    }
};

} // namespace hv::protocol

namespace hv::json {

// A Result has the JSON form of the std::expected it is: {"Ok": value} or {"Err": error}.
template <typename T>
struct Codec<protocol::Result<T>> : Codec<std::expected<T, protocol::SimError>> {
};

} // namespace hv::json
