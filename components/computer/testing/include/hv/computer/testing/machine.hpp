// A small machine for tests: a posix computer "box" of user "ana" with a home,
// /tmp, /bin and /usr/bin, and helpers to put files on it and look at its processes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hv/computer/computer.hpp"

namespace hv::computer::testing {

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A posix machine "box" with user "ana", a home, /tmp, /bin and /usr/bin.
inline Computer machine(std::string dialect = "posix")
{
    Computer computer;
    computer.id = "box";
    computer.user = "ana";
    computer.os_family = "linux";
    computer.dialect = std::move(dialect);
    computer.cwd = "/home/ana";
    computer.env = { { "HOME", "/home/ana" }, { "PATH", "/usr/bin:/bin" }, { "USER", "ana" } };
    computer.vfs = Vfs::create(true);
    (void)computer.vfs.mkdir_all("/home/ana", "ana", 0);
    (void)computer.vfs.mkdir_all("/tmp", "ana", 0);
    (void)computer.vfs.mkdir_all("/bin", "root", 0);
    (void)computer.vfs.mkdir_all("/usr/bin", "root", 0);
    computer.processes = ProcessTable::create();
    computer.hardware.cpus = 4;
    return computer;
}

// Writes a file owned by ana with the given mode.
inline void put_file(Computer& computer, std::string_view path, std::string_view text, std::uint16_t mode = 0644)
{
    (void)computer.vfs.write_inner(path, bytes_of(text), "ana", 0);
    (void)computer.vfs.chmod_as(path, mode, "root");
}

// Pids of processes that are neither exited nor init.
inline std::vector<std::uint64_t> live_shells(const Computer& computer)
{
    std::vector<std::uint64_t> out;
    for (const auto& process : computer.processes.list()) {
        if (process.pid != 1 && process.state.is_live())
            out.push_back(process.pid);
    }
    return out;
}

} // namespace hv::computer::testing
