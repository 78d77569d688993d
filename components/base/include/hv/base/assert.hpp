// Invariant checks. A broken invariant is a bug in the simulation, not a
// failure of the caller's input: it raises the one panic type, which the
// Python module turns into the poisoned-world RuntimeError.
#pragma once

#include <stdexcept>
#include <string>

namespace hv {

// The one panic type. Never caught inside the simulation.
class Panic : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void panic(const char* message, const char* file, int line);

} // namespace hv

#define HV_ASSERT(condition, message)                          \
    do {                                                       \
        if (!(condition)) [[unlikely]]                         \
            ::hv::panic((message), __FILE__, __LINE__);        \
    } while (false)

#define HV_UNREACHABLE(message) ::hv::panic((message), __FILE__, __LINE__)
