#include "hv/command/sizes.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

namespace hv::command {

std::string human(std::uint64_t bytes)
{
    // 1. Plain bytes.
    if (bytes < 1024)
        return std::to_string(bytes);

    // 2. Up the units while the value reaches 1024.
    static constexpr std::array<char, 5> units = { 'K', 'M', 'G', 'T', 'P' };
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }

    // 3. One decimal for small values, else rounded up.
    if (value < 9.95)
        return fmt::format("{:.1f}{}", value, units[unit]);
    return fmt::format("{}{}", static_cast<std::uint64_t>(std::ceil(value)), units[unit]);
}

} // namespace hv::command
