// Sizes as commands show and bound them: byte counts written short with a unit
// letter, and the largest file any command of this world creates or grows.
#pragma once

#include <cstdint>
#include <string>

#include "hv/computer/vfs.hpp"

namespace hv::command {

// The largest file any command of this world creates or grows, in bytes: the file
// system's own bound.
using computer::max_file_size;

// "512", "1.5K", "10K", "4.0M", "1024P": powers of 1024, one decimal below 9.95.
std::string human(std::uint64_t bytes);

} // namespace hv::command
