// What a command line gave, as the command tests compare it: standard output,
// standard error and the exit status.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace hv::commands::testing {

struct Outcome {
    std::string out;
    std::string err;
    std::int32_t code = 0;

    bool operator==(const Outcome&) const = default;
    friend void PrintTo(const Outcome& outcome, std::ostream* os)
    {
        *os << "{ out: \"" << outcome.out << "\", err: \"" << outcome.err << "\", code: " << outcome.code << " }";
    }
};

} // namespace hv::commands::testing
