// The package manager front ends: list, install and remove through the computer's
// package state.
#include "hv/commands/packages/packages.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "hv/computer/computer.hpp"

namespace hv::commands::packages {

using namespace computer;
using namespace command;

CommandOutcome cmd_packages(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1-2. The subcommand; list needs nothing more.
    if (words.size() < 2)
        return std::unexpected(Fail::from("missing operand"));
    const std::string& subcommand = words[1];
    if (subcommand == "list") {
        std::string out;
        for (const auto& [package, version] : computer.packages.installed)
            out += package + " " + version + "\n";
        return out;
    }

    // 3-6. A package name, then the operation; options are not recognised.
    if (words.size() < 3)
        return std::unexpected(Fail::from("missing operand"));
    const std::string& package = words[2];
    if (subcommand == "install") {
        auto written = computer.packages.install(package, computer.vfs, computer.user, now);
        if (!written)
            return std::unexpected(Fail::from(std::move(written.error())));
        return fmt::format("{}\n", fmt::join(*written, "\n"));
    }
    if (subcommand == "remove" || subcommand == "uninstall") {
        if (auto removed = computer.packages.remove(package, computer.vfs); !removed)
            return std::unexpected(Fail::from(std::move(removed.error())));
        return fmt::format("Removed {}\n", package);
    }
    return std::unexpected(Fail::from("unsupported package operation"));
}

} // namespace hv::commands::packages
