/*
 * Throws Panic with text such as "message (file.cpp:12)", so it never returns.
 */
#include "hv/base/assert.hpp"

#include <fmt/format.h>

namespace hv {

void panic(const char* message, const char* file, int line)
{
    throw Panic(fmt::format("{} ({}:{})", message, file, line));
}

} // namespace hv
