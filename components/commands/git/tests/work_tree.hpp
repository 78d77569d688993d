// What git's tests share: files put on the fixture machine with their directories.
#pragma once

#include <string>
#include <string_view>

#include "hv/command/testing/machine.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::git::testing {

// A file of ana's, its missing directories made first.
inline void put(computer::Computer& computer, std::string_view path, std::string_view text)
{
    (void)computer.vfs.mkdir_all(path.substr(0, path.rfind('/')), "ana", 0);
    command::testing::put_file(computer, path, text);
}

} // namespace hv::commands::git::testing
