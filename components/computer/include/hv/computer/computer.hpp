// Computer: one simulated machine held as plain data: its user, operating-system
// family and shell dialect, working directory and environment, file system,
// processes, packages, installed applications, hardware, interactive runtime session
// and debug sessions. Built once from the world definition; every later change goes
// through the operations of its parts. The file system and the process table share
// their contents with copies of the computer until changed, so copies are cheap.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "hv/computer/debug_table.hpp"
#include "hv/computer/hardware.hpp"
#include "hv/computer/package_manager.hpp"
#include "hv/computer/process_table.hpp"
#include "hv/computer/runtime_session.hpp"
#include "hv/computer/vfs.hpp"
#include "hv/json/forward.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {
struct ComputerDefinition;
struct OsProfile;
} // namespace hv::protocol

namespace hv::computer {

struct Computer {
    std::string id;
    std::string user;      // the one user; owner of what the construction creates
    std::string os_family; // the profile's family word, such as "windows"
    std::string dialect;   // "posix", "powershell", or the profile's own shell word
    std::string cwd;       // absolute and normalized
    std::map<std::string, std::string> env;
    Vfs vfs;
    ProcessTable processes;
    PackageManager packages;
    std::set<std::string> installed_apps;
    Hardware hardware;
    std::optional<RuntimeSession> session;
    debug::DebugTable debug;
    // Raised by the kernel while a command a terminal window delivered runs; never
    // written, and not part of the computer's equality.
    bool at_terminal = false;

    // Builds the machine of a definition with the profile it names: system
    // directories, home, environment, initial files, packages. Fails with code
    // "invalid" (the file system's display text as message), or with the SimError of
    // decoding the binary files as it is.
    [[nodiscard]] static protocol::Result<Computer> from_definition(const protocol::ComputerDefinition& definition,
        const protocol::OsProfile& profile);

    // The consistency check of a computer read back from a snapshot: file system,
    // process table, canonical working directory. Code "invalid".
    [[nodiscard]] protocol::Result<void> validate() const;

    // Whether the application is installed, or a package of that name is.
    bool application_available(std::string_view name) const;

    // Gives the computer a disk of that many bytes: the hardware's description and
    // the bound the file system keeps its bytes in use within.
    void set_disk_bytes(std::uint64_t bytes);
};
HV_JSON_DECLARE(Computer);
// After a computer is read, its file system takes the disk size of its hardware.
void json_after_read(Computer& computer);

} // namespace hv::computer
