/*
 * Implements small commands that work directly on the simulated computer: its current directory,
 * environment, user and files. The table at the end ties each name to a function that takes an
 * Invocation and returns either the output text or a Fail with a code. Where names share a
 * function, it can tell them apart by the name in the call. The handlers keep no state of their
 * own; what one command changes in Computer is what the next one sees. The sudo handler goes back
 * into the dispatcher to run another command.
 */
#include "inline_commands.hpp"

#include "hv/base/decimal.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "hv/command/options.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/conditions.hpp"
#include "hv/shell/context.hpp"
#include "hv/shell/dispatch.hpp"
#include "hv/shell/expansion.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

using Words = std::span<const std::string>;

// An empty message serves commands whose only answer is a status, such as `false` or a test that
// does not hold.
CommandOutcome failure(std::string message, std::int32_t code)
{
    return std::unexpected(Fail::make(std::move(message), code));
}

CommandOutcome cmd_echo(Words args)
{
    // "-n" counts only as the first word; anywhere later it is ordinary text.
    bool newline = !(args.size() > 0 && args[0] == "-n");
    std::string out;
    for (std::size_t i = newline ? 0 : 1; i < args.size(); ++i) {
        // The index test also puts a space after an empty first word: "" and "a" give " a", where
        // testing out alone would give "a".
        if (!out.empty() || i > (newline ? 0u : 1u))
            out.push_back(' ');
        out += args[i];
    }
    if (newline)
        out.push_back('\n');
    return out;
}

CommandOutcome cmd_cd(Computer& computer, Words args)
{
    std::string target;
    if (!args.empty()) {
        target = args[0];
    } else {
        auto home = computer.env.find("HOME");
        target = home == computer.env.end() ? "/" : home->second;
    }
    std::string path = normalize_path(computer.cwd, target);
    // The current user must be able to list the directory before cwd changes, so a failed cd
    // leaves it where it was.
    if (auto listed = computer.vfs.list_as(path, computer.user); !listed)
        return std::unexpected(Fail::from(listed.error()));
    computer.cwd = std::move(path);
    return std::string();
}

CommandOutcome cmd_env(Computer& computer, std::string_view name, Words args)
{
    auto parsed = options(name, args, U"", U"", {});
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    const auto& operands = parsed->operands;
    if (operands.empty()) {
        std::string out;
        for (const auto& [variable, value] : computer.env)
            out += variable + "=" + value + "\n";
        return out;
    }
    if (operands.size() == 1) {
        auto found = computer.env.find(operands[0]);
        // An unset variable prints an empty line and succeeds, just like one set to the empty
        // text.
        return (found == computer.env.end() ? std::string() : found->second) + "\n";
    }
    return failure(std::string(name) + ": extra operand '" + operands[1]
            + "'; this world prints the environment or one variable, it does not run a command in a modified one",
        2);
}

CommandOutcome cmd_export(Computer& computer, Words args)
{
    auto parsed = options("export", args, U"", U"", {});
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    // Every name is checked before any is set, so a refused line changes nothing.
    for (const auto& operand : parsed->operands) {
        // Without "=", find gives npos and substr takes the whole operand, so a bare name is
        // checked too.
        std::string name = operand.substr(0, operand.find('='));
        if (!valid_name(name))
            return failure("export: `" + name + "` is not a valid name", 2);
    }
    for (const auto& operand : parsed->operands) {
        // A bare name sets nothing. The split is at the first "=", so `A=b=c` stores "b=c" under
        // A.
        auto equals = operand.find('=');
        if (equals == std::string::npos)
            continue;
        computer.env[operand.substr(0, equals)] = operand.substr(equals + 1);
    }
    return std::string();
}

CommandOutcome cmd_unset(Computer& computer, Words args)
{
    auto parsed = options("unset", args, U"", U"", {});
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    // Erasing a name that is not there does nothing, so unsetting an unset variable succeeds.
    for (const auto& operand : parsed->operands)
        computer.env.erase(operand);
    return std::string();
}

CommandOutcome cmd_nproc(const Computer& computer, Words args)
{
    // "--all" is accepted, but the count is the same with or without it.
    static constexpr std::array<LongOption, 1> long_options = { { { "all", U'A' } } };
    auto parsed = options("nproc", args, U"", U"", long_options);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    if (!parsed->operands.empty())
        return failure("nproc: takes no operands", 2);
    return std::to_string(computer.hardware.cpus) + "\n";
}

// Positional parameters live in the environment under "1", "2" and so on, with their count under
// "#".
CommandOutcome cmd_shift(Computer& computer, Words args)
{
    // 1-2. The count.
    if (args.size() > 1)
        return failure("shift: too many arguments", 2);
    std::uint64_t n = 1;
    if (!args.empty()) {
        auto parsed = parse_decimal(args[0]);
        if (!parsed)
            return failure("shift: numeric argument required", 2);
        n = *parsed;
    }

    // 3-4. The number of parameters; shifting past it changes nothing.
    std::uint64_t count = 0;
    // A missing or unreadable "#" counts as 0, and then only a shift by 0 succeeds.
    if (auto found = computer.env.find("#"); found != computer.env.end())
        count = parse_decimal(found->second).value_or(0);
    // Also keeps the unsigned count - n below from wrapping around.
    if (n > count)
        return failure("", 1);

    // 5-7. Move the values down and drop the last n; a parameter whose source is
    //      unset becomes the empty text. Only existing entries are visited and at
    //      most as many parameters are set as existed, so a huge "#" costs nothing:
    //      numbers past that stay unset (they read as empty anyway).
    std::map<std::uint64_t, std::string> values;
    for (const auto& [name, value] : computer.env) {
        auto number = parse_decimal(name);
        // Comparing with the plain spelling leaves out a name such as "01", which parses as 1 but
        // is not parameter 1.
        if (number && *number >= 1 && *number <= count && std::to_string(*number) == name)
            values[*number] = value;
    }
    for (const auto& [number, value] : values)
        computer.env.erase(std::to_string(number));
    // With "#" at 3, "1" = a, "3" = c and "2" unset, a shift by 1 moves c to "2"; the fill loop
    // then adds an empty "1", and "#" becomes 2.
    for (const auto& [number, value] : values) {
        if (number > n)
            computer.env[std::to_string(number - n)] = value;
    }
    std::uint64_t filled = std::min<std::uint64_t>(count - n, values.size());
    // try_emplace keeps the values just moved and fills only the gaps.
    for (std::uint64_t i = 1; i <= filled; ++i)
        computer.env.try_emplace(std::to_string(i), std::string());
    computer.env["#"] = std::to_string(count - n);
    return std::string();
}

// The answer is the status: true succeeds without output, false fails with code 1 and an empty
// message.
CommandOutcome cmd_test(Computer& computer, std::string_view name, Words args)
{
    std::vector<std::string> words(args.begin(), args.end());
    if (name == "[") {
        // The closing bracket arrives as an ordinary last argument and must go before the words
        // are evaluated.
        if (words.empty() || words.back() != "]")
            return failure("missing ]", 1);
        words.pop_back();
    }
    // This form answers in text and succeeds either way, so the status does not tell whether the
    // path exists. With any other number of words test-path is evaluated like test.
    if (name == "test-path" && words.size() == 1) {
        bool exists = computer.vfs.metadata(normalize_path(computer.cwd, words[0]), true).has_value();
        return std::string(exists ? "True\n" : "False\n");
    }
    auto value = test_primary(computer, words);
    if (!value)
        return std::unexpected(std::move(value.error()));
    if (!*value)
        return failure("", 1);
    return std::string();
}

// Arguments after the path are joined with single spaces and end in a newline, so a path alone
// writes one empty line.
CommandOutcome cmd_write_content(Computer& computer, std::string_view name, Words args, std::uint64_t now)
{
    if (args.empty())
        return failure("missing operand", 1);
    std::string text;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (i > 1)
            text.push_back(' ');
        text += args[i];
    }
    text.push_back('\n');
    std::string path = normalize_path(computer.cwd, args[0]);
    Bytes bytes(text.begin(), text.end());
    auto done = name == "set-content" ? computer.vfs.write_as(path, bytes, computer.user, now)
                                      : computer.vfs.append_as(path, bytes, computer.user, now);
    if (!done)
        return std::unexpected(Fail::from(done.error()));
    return std::string();
}

// Only the user is put back afterwards; other changes the command makes to Computer, such as a new
// cwd, stay.
CommandOutcome cmd_sudo(const Invocation& call)
{
    Computer& computer = call.computer;
    Words args = call.args();

    // 1. Options, up to the command name.
    std::string user = "root";
    std::size_t i = 0;
    // When the loop ends, i is the index of the command name. In `sudo -u dev whoami` the option
    // takes index 1 as its value and the loop breaks at 2, so args.subspan(2) runs as dev.
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "-n" || word == "-E" || word == "--preserve-env" || word == "--non-interactive")
            continue;
        // These succeed at once, without running anything that follows them.
        if (word == "-v" || word == "-k" || word == "-K" || word == "--validate" || word == "--reset-timestamp")
            return std::string();
        if (word == "-u" || word == "--user") {
            if (i + 1 >= args.size())
                return failure("sudo: option `-u` requires a user", 2);
            user = args[++i];
            continue;
        }
        if (word == "--") {
            // Steps over "--" by hand, since break skips the loop's own increment.
            ++i;
            break;
        }
        if (word.starts_with("-"))
            return failure("sudo: unsupported option `" + word + "`", 2);
        break;
    }

    // 2-3. A command, within the nesting limit.
    if (i >= args.size())
        return failure("sudo: missing command", 2);
    // Checked before the user is switched, so this return has nothing to restore. Each sudo adds
    // one to depth, which bounds a chain such as `sudo sudo ...`.
    if (call.depth > max_nesting_depth)
        return failure("sudo: execution nesting exceeds 32", 1);

    // 4. The command runs through the dispatcher as the chosen user.
    std::string saved = std::exchange(computer.user, user);
    auto outcome = run(computer, args.subspan(i), call.input, call.now, call.host, call.depth + 1, call.budgets);
    computer.user = std::move(saved);
    return outcome;
}

CommandOutcome clear_screen(Words args)
{
    if (!args.empty())
        return failure("clear: unrecognized operand '" + args[0] + "'; clear takes no arguments", 2);
    return std::string();
}

// Fails for every call, with the name used put into the message, so one function serves all the
// job commands in the table.
CommandOutcome job_control(const Invocation& call)
{
    return failure(std::string(call.name)
            + ": job control is not modelled; every command runs to completion before the next one starts, "
              "and `sleep N &` is the only background process — find it with `ps -e` and end it with `kill`",
        2);
}

CommandOutcome scheduling(const Invocation& call)
{
    return failure(std::string(call.name) + ": no scheduler is simulated, so a priority would change nothing; run the "
                                            "command directly",
        2);
}

CommandOutcome counters(const Invocation& call)
{
    return failure(std::string(call.name)
            + ": no paging, block-device or interrupt counters are simulated; `free` reports memory and `ps`/`top` "
              "report the process table",
        2);
}

using enum Flag;
using C = const Invocation&;

// Lambdas that return a string spell out CommandOutcome, because the deduced type would otherwise
// be std::string and not match the other handlers.
constexpr Entry entries[] = {
    { ":", [](C) -> CommandOutcome { return std::string(); } },
    { "true", [](C) -> CommandOutcome { return std::string(); } },
    { "false", [](C) { return failure("", 1); } },
    { "echo", [](C c) { return cmd_echo(c.args()); } },
    { "write-output", [](C c) { return cmd_echo(c.args()); }, PowerShell },
    { "pwd", [](C c) -> CommandOutcome { return c.computer.cwd + "\n"; } },
    { "get-location", [](C c) -> CommandOutcome { return c.computer.cwd + "\n"; }, PowerShell },
    { "cd", [](C c) { return cmd_cd(c.computer, c.args()); } },
    { "set-location", [](C c) { return cmd_cd(c.computer, c.args()); }, PowerShell },
    { "env", [](C c) { return cmd_env(c.computer, c.name, c.args()); } },
    { "printenv", [](C c) { return cmd_env(c.computer, c.name, c.args()); } },
    { "export", [](C c) { return cmd_export(c.computer, c.args()); } },
    { "unset", [](C c) { return cmd_unset(c.computer, c.args()); } },
    { "hostname", [](C c) -> CommandOutcome { return c.computer.id + "\n"; } },
    { "whoami", [](C c) -> CommandOutcome { return c.computer.user + "\n"; } },
    { "uname", [](C c) -> CommandOutcome { return c.computer.os_family + "\n"; } },
    { "nproc", [](C c) { return cmd_nproc(c.computer, c.args()); } },
    { "clear", [](C c) { return clear_screen(c.args()); } },
    { "cls", [](C c) { return clear_screen(c.args()); }, Unlisted },
    { "shift", [](C c) { return cmd_shift(c.computer, c.args()); } },
    { "sleep",
        [](C) {
            // Fails whatever the arguments are; nothing here moves the simulated time.
            return failure("sleep must be submitted as a standalone action; advance simulated time to resume", 1);
        } },
    { "sudo", cmd_sudo },
    { "test", [](C c) { return cmd_test(c.computer, c.name, c.args()); } },
    { "[", [](C c) { return cmd_test(c.computer, c.name, c.args()); } },
    { "test-path", [](C c) { return cmd_test(c.computer, c.name, c.args()); }, PowerShell },
    { "set-content", [](C c) { return cmd_write_content(c.computer, c.name, c.args(), c.now); }, PowerShell },
    { "add-content", [](C c) { return cmd_write_content(c.computer, c.name, c.args(), c.now); }, PowerShell },
    // Names that explain what this world does not model.
    { "bg", job_control, Unlisted },
    { "fg", job_control, Unlisted },
    { "jobs", job_control, Unlisted },
    { "wait", job_control, Unlisted },
    { "disown", job_control, Unlisted },
    { "nice", scheduling, Unlisted },
    { "renice", scheduling, Unlisted },
    { "sar", counters, Unlisted },
    { "vmstat", counters, Unlisted },
    { "iostat", counters, Unlisted },
    { "mpstat", counters, Unlisted },
};

} // namespace

// The array has static storage, so a table that merely refers to it stays valid after the return.
command::Table inline_entries() { return entries; }

} // namespace hv::shell
