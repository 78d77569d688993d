// A failure of the JSON reader or writer: its description and, when it was found
// in text, the line (from 1) and column where the reader stood.
#pragma once

#include <cstddef>
#include <string>

namespace hv::json {

struct Error {
    std::string message;
    std::size_t line = 0; // 0 when the failure has no position in any text
    std::size_t column = 0;

    // The description, followed by " at line L column C" when there is a position.
    std::string display() const;

    friend bool operator==(const Error&, const Error&) = default;
};

} // namespace hv::json
