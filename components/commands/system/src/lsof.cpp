/*
 * Prints a table of open descriptors and listeners for the processes that pass the pid, user and
 * path filters. Options are parsed first, then each kept process is turned into rows, one for each
 * descriptor and one for each listener, and the path filter is applied to the finished rows. The
 * header and the rows go through one formatter, so their columns line up. The computer is only
 * read, and a run that keeps no row fails instead of printing a bare header.
 */
#include "hv/commands/system/lsof.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/system/processes.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::system {

using namespace computer;
using namespace command;

namespace {

struct Row {
    std::string fd;
    std::string type;
    std::string node;
    std::string name;
};

std::string line(std::string_view command, std::string_view pid, std::string_view user, const Row& row)
{
    return fmt::format("{:<12} {:>7} {:<10} {:<5} {:<6} {:>10} {}\n", command, pid, user, row.fd, row.type, row.node,
        row.name);
}

Row descriptor_row(const Computer& computer, const Process& process, std::uint32_t number,
    const FileDescriptor& descriptor)
{
    // A process without a terminal shows "/dev/?" here, and one on pts/0 shows "/dev/pts/0".
    std::string terminal = "/dev/" + (process.tty.empty() ? std::string("?") : process.tty);
    std::string fd = std::to_string(number);
    return std::visit(
        [&](const auto& d) -> Row {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, FileDescriptor::Stdin>) {
                return { fd + "r", "CHR", "", terminal };
            } else if constexpr (std::is_same_v<D, FileDescriptor::Stdout> || std::is_same_v<D, FileDescriptor::Stderr>) {
                return { fd + "w", "CHR", "", terminal };
            } else if constexpr (std::is_same_v<D, FileDescriptor::File>) {
                // If the lookup finds nothing, the row still appears, as REG with an empty node,
                // because the descriptor can outlast what its path names.
                auto metadata = computer.vfs.metadata(d.path, true);
                return { fd + (d.writable ? "u" : "r"), metadata && metadata->is_dir ? "DIR" : "REG",
                    metadata ? std::to_string(metadata->inode) : "", d.path };
            } else if constexpr (std::is_same_v<D, FileDescriptor::Pipe>) {
                return { fd + (d.write ? "w" : "r"), "FIFO", std::to_string(d.pipe),
                    fmt::format("pipe:[{}]{}", d.pipe, d.write ? " (write)" : "") };
            } else {
                return { fd + "u", "IPv4", "", d.listener };
            }
        },
        descriptor.value);
}

} // namespace

CommandOutcome cmd_lsof(const Computer& computer, std::span<const std::string> words)
{
    // 1. Options.
    static constexpr std::array<LongOption, 2> long_options = { { { "pid", U'p' }, { "user", U'u' } } };
    auto parsed = HV_TRY(options("lsof", words, U"n", U"pu", long_options));

    // 2-4. The pid, user and path filters.
    std::vector<std::uint64_t> pids;
    std::vector<std::string> users;
    // Repeated -p and -u options add up across the loop, while -n is accepted and changes nothing.
    for (const auto& [letter, value] : parsed.options) {
        std::string_view rest = value;
        // The letter does not change inside the loop, so this condition only picks the two list
        // options; the exit is the break after the last piece. For "12,,+7" the pieces are "12",
        // "" and "+7", which gives the pids 12 and 7.
        while (letter == U'p' || letter == U'u') {
            auto cut = rest.find(',');
            std::string_view piece = rest.substr(0, cut);
            if (!piece.empty() && letter == U'u') {
                users.emplace_back(piece);
            } else if (!piece.empty()) {
                // std::from_chars takes no plus sign, so one is removed first; a second one, as in
                // "++7", is still an error. Comparing end with the end of the text rejects
                // trailing characters such as "12x".
                std::string_view digits = piece.starts_with('+') ? piece.substr(1) : piece;
                std::uint64_t pid = 0;
                auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
                if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                    return std::unexpected(Fail::usage("lsof: option `-p` expects a pid"));
                pids.push_back(pid);
            }
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }
    std::optional<std::string> path;
    if (!parsed.operands.empty())
        path = normalize_path(computer.cwd, parsed.operands[0]);

    // 5-7. The header, then each process's descriptors and listeners.
    std::string out = line("COMMAND", "PID", "USER", { "FD", "TYPE", "NODE", "NAME" });
    bool any = false;
    for (const auto& process : computer.processes.list()) {
        // The pid and user filters must both pass, and an empty list filters nothing.
        if (!pids.empty() && std::ranges::find(pids, process.pid) == pids.end())
            continue;
        if (!users.empty() && std::ranges::find(users, process.owner) == users.end())
            continue;
        std::vector<Row> rows;
        for (const auto& [number, descriptor] : process.fds)
            rows.push_back(descriptor_row(computer, process, number, descriptor));
        for (const auto& listener : process.listeners)
            rows.push_back({ "LISTEN", "IPv4", "", listener });
        std::string program = ps_program(process.command);
        std::string pid = std::to_string(process.pid);
        for (const auto& row : rows) {
            // The whole name has to be equal, so a directory does not select the files below it.
            // With the directory /home/u, the operand "a" selects rows named "/home/u/a".
            if (path && row.name != *path)
                continue;
            out += line(program, pid, process.owner, row);
            any = true;
        }
    }

    // 8. Nothing matched: a silent failure.
    if (!any)
        return std::unexpected(Fail::make("", 1));
    return out;
}

} // namespace hv::commands::system
