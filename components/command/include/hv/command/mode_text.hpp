// The ten-character mode text of long listings, shared by every command that
// shows permissions (ls -l, stat, find, tar and zip listings).
#pragma once

#include <cstdint>
#include <string>

namespace hv::command {

// "drwxr-xr-x" and the like: the type letter ("l" wins over "d"), then the owner,
// group and other triplets with the set-id letters s/S and the sticky t/T.
std::string mode_string(std::uint32_t mode, bool is_dir, bool is_symlink);

} // namespace hv::command
