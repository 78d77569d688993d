// Status: how an application that talks to a simulated web service stands with it.
// Held under the field "status" by the applications whose state a service fills, and
// written as "idle", "loading", {"offline": message} or {"denied": message}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "hv/json/forward.hpp"

namespace hv::applications {

struct Status {
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Loading {
        friend bool operator==(const Loading&, const Loading&) = default;
    };
    // The last request failed or was not delivered.
    struct Offline {
        std::string message;
    };
    // The service refused access.
    struct Denied {
        std::string message;
    };

    std::variant<Idle, Loading, Offline, Denied> value;

    static Status idle() { return {}; }
    static Status loading() { return { Loading {} }; }
    static Status offline(std::string message) { return { Offline { std::move(message) } }; }
    static Status denied(std::string message) { return { Denied { std::move(message) } }; }

    // The status an answer of the service leaves: idle for 200 to 299; otherwise denied
    // (401, 403) or offline (any other status) with the body's JSON "error" text, or
    // "service returned <status>" when the body is not an object with a text "error".
    static Status from_status(std::uint16_t status, std::string_view body);
};

// Read from a buffered JSON value: the variant's name as a string, or an object with
// the name as its one key and the payload as its value (idle and loading take null or
// an empty object, offline and denied a string).
HV_JSON_DECLARE(Status);
HV_JSON_DECLARE(Status::Offline);
HV_JSON_DECLARE(Status::Denied);

} // namespace hv::applications
