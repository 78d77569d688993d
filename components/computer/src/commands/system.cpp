/*
 * Routes a command name to the function that carries it out. One constant table pairs each name
 * with a small adapter, and both the yes-or-no query and the run go through the same look-up, so
 * they cannot disagree about which names exist. A run bundles its arguments into one Call, and the
 * adapter picks from it what its command takes. Several names may share one command function.
 */
#include "hv/computer/commands/system.hpp"

#include <algorithm>
#include <array>

#include "hv/computer/commands/clock.hpp"
#include "hv/computer/commands/disks.hpp"
#include "hv/computer/commands/lsof.hpp"
#include "hv/computer/commands/modes.hpp"
#include "hv/computer/commands/processes.hpp"
#include "hv/computer/commands/programs.hpp"
#include "hv/computer/commands/reports.hpp"
#include "hv/computer/commands/text_inline.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/shell/dispatch.hpp"
#include "hv/computer/shell/host.hpp"

namespace hv::computer::commands {

namespace {

// Holds references and views, not copies, so it is valid only while the caller's arguments live.
// It is filled by position in run_system: keep the field order in step with that initializer,
// since name and input have the same type and a swap would still compile.
struct Call {
    Computer& computer;
    std::string_view name;                // lower-cased
    std::span<const std::string> words;   // all words, the command word first
    std::string_view input;
    std::uint64_t now;
    shell::ShellHost& host;
    // Only the bash and sh entries pass this on.
    std::uint32_t depth;

    // Needs at least the command word, as subspan(1) of an empty span is undefined. For "kill -9
    // 12" it gives "-9" and "12".
    std::span<const std::string> args() const { return words.subspan(1); }
};

using Handler = shell::CommandOutcome (*)(const Call&);

// The handler is a plain function pointer, so table lambdas must stay without captures.
struct Entry {
    std::string_view name;
    Handler handler;
};

// Where one function serves several names, most entries pass c.name so that it can tell them
// apart; the package managers get c.words instead, with the command word still in front. Ps and
// get-process pass neither, so they behave alike.
constexpr Entry entries[] = {
    { "date", [](const Call& c) { return cmd_date(c.args(), c.now); } },
    { "uptime", [](const Call& c) { return cmd_uptime(c.computer.hardware.boot_tick, c.args(), c.now); } },
    { "chmod", [](const Call& c) { return cmd_chmod(c.computer, c.args()); } },
    { "ps", [](const Call& c) { return cmd_ps(c.computer, c.args(), c.now); } },
    { "get-process", [](const Call& c) { return cmd_ps(c.computer, c.args(), c.now); } },
    { "pgrep", [](const Call& c) { return cmd_pgrep(c.computer, c.args(), c.now); } },
    { "pkill", [](const Call& c) { return cmd_pkill(c.computer, c.args(), c.now, c.host); } },
    { "kill", [](const Call& c) { return cmd_kill(c.computer, c.name, c.args(), c.now, c.host); } },
    { "df", [](const Call& c) { return cmd_df(c.computer, c.args()); } },
    { "du", [](const Call& c) { return cmd_du(c.computer, c.args()); } },
    { "free", [](const Call& c) { return cmd_free(c.computer, c.args()); } },
    { "ip", [](const Call& c) { return cmd_ip(c.computer, c.args()); } },
    { "top", [](const Call& c) { return cmd_top(c.computer, c.args(), c.now); } },
    { "lsof", [](const Call& c) { return cmd_lsof(c.computer, c.args()); } },
    { "stop-process", [](const Call& c) { return cmd_kill(c.computer, c.name, c.args(), c.now, c.host); } },
    { "cat", [](const Call& c) { return cmd_cat(c.computer, c.name, c.args(), c.input); } },
    { "type", [](const Call& c) { return cmd_cat(c.computer, c.name, c.args(), c.input); } },
    { "get-content", [](const Call& c) { return cmd_cat(c.computer, c.name, c.args(), c.input); } },
    { "dirname", [](const Call& c) { return cmd_dirname(c.args()); } },
    { "expand", [](const Call& c) { return cmd_expand(c.computer, c.args(), c.input); } },
    { "unexpand", [](const Call& c) { return cmd_unexpand(c.computer, c.args(), c.input); } },
    { "bash", [](const Call& c) { return cmd_shell(c.computer, c.args(), c.input, c.now, c.host, c.depth); } },
    { "sh", [](const Call& c) { return cmd_shell(c.computer, c.args(), c.input, c.now, c.host, c.depth); } },
    { "apps", [](const Call& c) { return cmd_apps(c.computer, c.args()); } },
    { "curl", [](const Call& c) { return cmd_curl(c.computer, c.name, c.args(), c.now, c.host); } },
    { "wget", [](const Call& c) { return cmd_curl(c.computer, c.name, c.args(), c.now, c.host); } },
    { "invoke-webrequest", [](const Call& c) { return cmd_curl(c.computer, c.name, c.args(), c.now, c.host); } },
    { "service", [](const Call& c) { return cmd_service(c.computer, c.name, c.args(), c.now, c.host); } },
    { "systemctl", [](const Call& c) { return cmd_service(c.computer, c.name, c.args(), c.now, c.host); } },
    { "apt", [](const Call& c) { return cmd_packages(c.computer, c.words, c.now); } },
    { "apt-get", [](const Call& c) { return cmd_packages(c.computer, c.words, c.now); } },
    { "brew", [](const Call& c) { return cmd_packages(c.computer, c.words, c.now); } },
    { "pip", [](const Call& c) { return cmd_packages(c.computer, c.words, c.now); } },
    { "npm", [](const Call& c) { return cmd_packages(c.computer, c.words, c.now); } },
    { "winget", [](const Call& c) { return cmd_packages(c.computer, c.words, c.now); } },
};

// Matches the whole name exactly, case included, so "PS" finds nothing while "ps" does. The first
// match wins: a second entry with the same name would never be reached. The pointer leads into the
// constant table and stays valid.
const Entry* find_entry(std::string_view name)
{
    auto found = std::ranges::find(entries, name, &Entry::name);
    return found == std::end(entries) ? nullptr : found;
}

} // namespace

bool is_system_command(std::string_view name) { return find_entry(name) != nullptr; }

shell::CommandOutcome run_system(Computer& computer, std::string_view name, std::span<const std::string> words,
    std::string_view input, std::uint64_t now, shell::ShellHost& host, std::uint32_t depth)
{
    const Entry* entry = find_entry(name);
    // The message uses words[0], the command word from the line, not the lower-cased name, so
    // words must not be empty here either.
    if (!entry)
        return std::unexpected(shell::not_available(words[0]));
    // The temporary Call lasts until the handler returns, so a handler must not keep its address.
    return entry->handler(Call { computer, name, words, input, now, host, depth });
}

} // namespace hv::computer::commands
