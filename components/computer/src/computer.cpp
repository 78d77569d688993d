#include "hv/computer/computer.hpp"

#include "hv/base/try.hpp"
#include "hv/protocol/computer_definition.hpp"
#include "hv/protocol/os_profile.hpp"

namespace hv::computer {

namespace {

protocol::SimError invalid(const VfsError& error) { return protocol::SimError::make(protocol::ErrorCode::invalid, error.display()); }

std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// An initial file: its directory chain, then its contents, all owned by the user at time 0.
protocol::Result<void> place_file(Vfs& vfs, const std::string& cwd, std::string_view path, const Bytes& contents,
    const std::string& user)
{
    auto normalized = normalize_path(cwd, path);
    if (auto made = vfs.mkdir_all(path_directory(normalized), user, 0); !made)
        return std::unexpected(invalid(made.error()));
    if (auto written = vfs.write_inner(normalized, contents, user, 0, 0); !written)
        return std::unexpected(invalid(written.error()));
    return {};
}

} // namespace

protocol::Result<Computer> Computer::from_definition(const protocol::ComputerDefinition& definition,
    const protocol::OsProfile& profile)
{
    Computer computer;

    // 1. The user and the default home.
    computer.user = definition.user;
    std::string home = "/home/" + computer.user;

    // 2.-4. The file system with its system directories; /tmp world-writable and sticky.
    computer.vfs = Vfs::create(profile.case_sensitive);
    computer.vfs.disk_bytes = computer.hardware.disk_bytes;
    for (std::string_view directory : { std::string_view("/tmp"), std::string_view("/bin"), std::string_view("/usr/bin"),
             std::string_view("/etc"), std::string_view("/home"), std::string_view(home) })
        (void)computer.vfs.mkdir_all(directory, computer.user, 0);
    if (auto tmp = computer.vfs.lookup("/tmp", true))
        computer.vfs.inode_mut(*tmp).mode = 01777;

    // 5.-6. Identity, family and the dialect the family implies.
    computer.id = definition.id;
    computer.os_family = profile.family;
    computer.dialect = computer.os_family == "windows" ? "powershell" : "posix";

    // 7. The environment.
    computer.env = { { "HOME", home }, { "USER", computer.user }, { "PATH", "/bin:/usr/bin" } };

    // 8. Everything else starts empty or at its default.
    computer.processes = ProcessTable::create();
    computer.cwd = home;
    computer.installed_apps = std::set<std::string>(definition.installed_apps.begin(), definition.installed_apps.end());

    // 9. The profile's shell word wins.
    if (!profile.shell.empty())
        computer.dialect = profile.shell;

    // 10. The profile's home, with the user's name put in.
    if (!profile.home.empty()) {
        auto profile_home = normalize_path("/", replace_all(profile.home, "{user}", computer.user));
        computer.cwd = profile_home;
        computer.env["HOME"] = profile_home;
        if (auto made = computer.vfs.mkdir_all(profile_home, computer.user, 0); !made)
            return std::unexpected(invalid(made.error()));
    }

    // 11. Initial text files, relative paths under the working directory.
    for (auto& [path, text] : definition.initial_files) {
        HV_TRY(place_file(computer.vfs, computer.cwd, path, to_bytes(text), computer.user));
    }

    // 12. Initial binary files, placed the same way.
    auto binary_files = HV_TRY(definition.binary_files());
    for (auto& [path, bytes] : binary_files) {
        HV_TRY(place_file(computer.vfs, computer.cwd, path, bytes, computer.user));
    }

    // 13. Packages, each registered at version 1.0.0 with one executable of its name
    //     and installed at once for the user at time 0.
    for (auto& name : definition.packages) {
        computer.packages.register_package(Package { name, "1.0.0", {}, {}, { name } });
        if (auto installed = computer.packages.install(name, computer.vfs, computer.user, 0); !installed)
            return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, installed.error()));
    }

    // 15. The machine.
    return computer;
}

protocol::Result<void> Computer::validate() const
{
    if (auto checked = vfs.validate(); !checked)
        return std::unexpected(invalid(checked.error()));
    if (auto checked = processes.validate(); !checked)
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, checked.error()));
    if (cwd != normalize_path("/", cwd))
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "computer cwd is not canonical"));
    return {};
}

bool Computer::application_available(std::string_view name) const
{
    return installed_apps.contains(std::string(name)) || packages.installed.contains(std::string(name));
}

void Computer::set_disk_bytes(std::uint64_t bytes)
{
    hardware.disk_bytes = bytes;
    vfs.disk_bytes = bytes;
}

void json_after_read(Computer& computer) { computer.vfs.disk_bytes = computer.hardware.disk_bytes; }

static_assert(Hardware {}.disk_bytes == default_disk_bytes, "a default computer's disk is the file system's default");

} // namespace hv::computer
