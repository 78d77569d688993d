/*
 * Serves the shell's built-in commands by reading and changing the Computer in place: its
 * environment, working directory, current user and file system. The entry point drops the command
 * word and passes the remaining words to a handler chosen by exact name; the handler returns the
 * text to print, or a Fail with a message and a code. Shell variables and positional parameters
 * share one environment map, the latter under "1", "2" and so on with their number under "#". sudo
 * alone re-enters the dispatcher, with the user swapped for the length of that call.
 */
#include "shell/inline_commands.hpp"

#include "hv/base/decimal.hpp"

#include <array>
#include <charconv>
#include <map>

#include "hv/computer/computer.hpp"
#include "hv/computer/shell/conditions.hpp"
#include "hv/computer/shell/context.hpp"
#include "hv/computer/shell/dispatch.hpp"
#include "hv/computer/shell/expansion.hpp"
#include "hv/computer/shell/options.hpp"

namespace hv::computer::shell {

namespace {

using Words = std::span<const std::string>;

CommandOutcome failure(std::string message, std::int32_t code)
{
    return std::unexpected(Fail::make(std::move(message), code));
}


// Only a first word that is exactly "-n" suppresses the newline; a later "-n" is printed like
// other text.
CommandOutcome cmd_echo(Words args)
{
    bool newline = !(args.size() > 0 && args[0] == "-n");
    std::string out;
    for (std::size_t i = newline ? 0 : 1; i < args.size(); ++i) {
        // The index test covers an empty first word: for the words "" and "a", out is still empty
        // at the second word, yet the separator is due and the result is " a".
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
        // An unset HOME means the root directory.
        target = home == computer.env.end() ? "/" : home->second;
    }
    std::string path = normalize_path(computer.cwd, target);
    // The directory is listed as the current user before cwd changes, so a target that user cannot
    // list leaves the shell where it was.
    if (auto listed = computer.vfs.list_as(path, computer.user); !listed)
        return std::unexpected(Fail::from(listed.error()));
    computer.cwd = std::move(path);
    return std::string();
}

// With no operand this prints the whole environment, with one operand that variable's value. An
// unset variable gives an empty line and still succeeds, so the caller cannot tell it from an
// empty one.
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
        // Without an "=", find returns npos and substr keeps the whole operand, so a bare name is
        // checked too.
        std::string name = operand.substr(0, operand.find('='));
        if (!valid_name(name))
            return failure("export: `" + name + "` is not a valid name", 2);
    }
    for (const auto& operand : parsed->operands) {
        auto equals = operand.find('=');
        // A bare name is accepted but neither creates nor changes a variable.
        if (equals == std::string::npos)
            continue;
        // The split is at the first "=", so "A=b=c" sets A to "b=c".
        computer.env[operand.substr(0, equals)] = operand.substr(equals + 1);
    }
    return std::string();
}

CommandOutcome cmd_unset(Computer& computer, Words args)
{
    auto parsed = options("unset", args, U"", U"", {});
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    // Erasing a name that is not set does nothing, so unsetting it succeeds.
    for (const auto& operand : parsed->operands)
        computer.env.erase(operand);
    return std::string();
}

CommandOutcome cmd_nproc(const Computer& computer, Words args)
{
    // "--all" is accepted, but the answer is the same with or without it: the CPU count of the
    // hardware record.
    static constexpr std::array<LongOption, 1> long_options = { { { "all", U'A' } } };
    auto parsed = options("nproc", args, U"", U"", long_options);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    if (!parsed->operands.empty())
        return failure("nproc: takes no operands", 2);
    return std::to_string(computer.hardware.cpus) + "\n";
}

// Drops the first n positional parameters and renumbers the rest. With "#" = 3 and the values a,
// b, c, a shift by 1 leaves "1" = b, "2" = c and "#" = 2.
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
    // A missing or unreadable "#" counts as zero parameters, so a plain shift then fails with code
    // 1.
    if (auto found = computer.env.find("#"); found != computer.env.end())
        count = parse_decimal(found->second).value_or(0);
    // Shifting by exactly the count is allowed and drops every parameter. This test also keeps
    // count - n below from wrapping around.
    if (n > count)
        return failure("", 1);

    // 5-7. Move the values down and drop the last n. Only existing entries are
    //      visited, so a huge "#" costs nothing; a gap below the highest value
    //      moved becomes the empty text, numbers above it stay unset (they read
    //      as empty anyway).
    std::map<std::uint64_t, std::string> values;
    // The values are copied out first, because the environment cannot be erased from while this
    // loop walks it. The map is keyed by number, so "10" sorts after "9".
    for (const auto& [name, value] : computer.env) {
        auto number = parse_decimal(name);
        // Comparing the printed number with the name keeps out spellings such as "01", which are
        // separate keys in the environment.
        if (number && *number >= 1 && *number <= count && std::to_string(*number) == name)
            values[*number] = value;
    }
    // All old numbers go before any new one is written; otherwise the last n would survive the
    // move.
    for (const auto& [number, value] : values)
        computer.env.erase(std::to_string(number));
    std::uint64_t highest = 0;
    for (const auto& [number, value] : values) {
        if (number > n) {
            computer.env[std::to_string(number - n)] = value;
            // Numbers come in ascending order, so this ends at the largest new one. With "#" = 5,
            // n = 2 and only "1" and "5" set, "5" moves to "3" and the loop below fills "1" and
            // "2".
            highest = number - n;
        }
    }
    // try_emplace leaves the values just moved untouched and adds only the missing numbers.
    for (std::uint64_t i = 1; i <= highest; ++i)
        computer.env.try_emplace(std::to_string(i), std::string());
    computer.env["#"] = std::to_string(count - n);
    return std::string();
}

// Shared by test, "[" and test-path. A false condition is a failure with code 1 and no message,
// while a condition that cannot be evaluated passes on its own error.
CommandOutcome cmd_test(Computer& computer, std::string_view name, Words args)
{
    std::vector<std::string> words(args.begin(), args.end());
    if (name == "[") {
        // The closing bracket must be a word of its own and is removed before evaluation, so the
        // condition code sees the same words in both forms.
        if (words.empty() || words.back() != "]")
            return failure("missing ]", 1);
        words.pop_back();
    }
    // With a single word, test-path prints its answer and succeeds either way. Links are followed,
    // so one that leads nowhere gives False.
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

// The first word is the path and the rest is the text, joined by single spaces and ended by a
// newline. A path alone therefore writes one newline.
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
    // Both calls act as the current user, so the file system's permission checks apply, and under
    // sudo they apply to the chosen user.
    auto done = name == "set-content" ? computer.vfs.write_as(path, bytes, computer.user, now)
                                      : computer.vfs.append_as(path, bytes, computer.user, now);
    if (!done)
        return std::unexpected(Fail::from(done.error()));
    return std::string();
}

CommandOutcome cmd_sudo(Computer& computer, Words args, std::string_view input, std::uint64_t now, ShellHost& host,
    std::uint32_t depth)
{
    // 1. Options, up to the command name.
    std::string user = "root";
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "-n" || word == "-E" || word == "--preserve-env" || word == "--non-interactive")
            continue;
        // These end the command at once with success, even if a command name follows.
        if (word == "-v" || word == "-k" || word == "-K" || word == "--validate" || word == "--reset-timestamp")
            return std::string();
        if (word == "-u" || word == "--user") {
            if (i + 1 >= args.size())
                return failure("sudo: option `-u` requires a user", 2);
            // The extra increment steps over the user name. For "-u bob ls /x" the loop stops with
            // i = 2, and the dispatcher receives "ls /x".
            user = args[++i];
            continue;
        }
        // Whatever follows "--" is taken as the command, even if it begins with a dash.
        if (word == "--") {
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
    // The check uses the depth the command would run at, which bounds chains such as sudo calling
    // sudo.
    if (depth + 1 > max_nesting_depth)
        return failure("sudo: execution nesting exceeds 32", 1);

    // 4. The command runs through the dispatcher as the chosen user.
    std::string saved = std::exchange(computer.user, user);
    auto outcome = run(computer, args.subspan(i), input, now, host, depth + 1);
    computer.user = std::move(saved);
    return outcome;
}

} // namespace

CommandOutcome run_inline(Computer& computer, std::string_view name, std::span<const std::string> words,
    std::string_view input, std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    // The words must include the command word: subspan(1) on an empty span is undefined.
    Words args = words.subspan(1);
    if (name == ":" || name == "true")
        return std::string();
    if (name == "false")
        return failure("", 1);
    if (name == "echo" || name == "write-output")
        return cmd_echo(args);
    if (name == "pwd" || name == "get-location")
        return computer.cwd + "\n";
    if (name == "cd" || name == "set-location")
        return cmd_cd(computer, args);
    if (name == "env" || name == "printenv")
        return cmd_env(computer, name, args);
    if (name == "export")
        return cmd_export(computer, args);
    if (name == "unset")
        return cmd_unset(computer, args);
    if (name == "hostname")
        return computer.id + "\n";
    if (name == "whoami")
        return computer.user + "\n";
    if (name == "uname")
        return computer.os_family + "\n";
    if (name == "nproc")
        return cmd_nproc(computer, args);
    // Nothing is printed, since no screen is cleared here; the refusal names clear even when cls
    // was typed.
    if (name == "clear" || name == "cls") {
        if (!args.empty())
            return failure("clear: unrecognized operand '" + args[0] + "'; clear takes no arguments", 2);
        return std::string();
    }
    if (name == "shift")
        return cmd_shift(computer, args);
    // Reaching this handler means sleep was used where it cannot suspend anything, so it fails
    // instead of returning at once as if time had passed.
    if (name == "sleep")
        return failure("sleep must be submitted as a standalone action; advance simulated time to resume", 1);
    if (name == "test" || name == "[" || name == "test-path")
        return cmd_test(computer, name, args);
    if (name == "set-content" || name == "add-content")
        return cmd_write_content(computer, name, args, now);
    if (name == "sudo")
        return cmd_sudo(computer, args, input, now, host, depth);
    if (name == "bg" || name == "fg" || name == "jobs" || name == "wait" || name == "disown")
        return failure(std::string(name)
                + ": job control is not modelled; every command runs to completion before the next one starts, "
                  "and `sleep N &` is the only background process — find it with `ps -e` and end it with `kill`",
            2);
    if (name == "nice" || name == "renice")
        return failure(std::string(name) + ": no scheduler is simulated, so a priority would change nothing; run the "
                                           "command directly",
            2);
    // The fallback for every name not matched above, so a newly added inline command needs its
    // branch before this point or it gets this message.
    return failure(std::string(name)
            + ": no paging, block-device or interrupt counters are simulated; `free` reports memory and `ps`/`top` "
              "report the process table",
        2);
}

} // namespace hv::computer::shell
