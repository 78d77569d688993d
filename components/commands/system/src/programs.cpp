/*
 * Runs nested shell scripts, lists and opens applications, makes HTTP requests and controls
 * services. Each command checks its words first and changes the computer or calls the host only
 * when they are valid. Script runs, requests and service starts are handed to the runner or the
 * host, while files and processes are reached through the computer under its current user. A
 * service has no record of its own here: it counts as running while a live process carries its
 * command line.
 */
#include "hv/commands/system/programs.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/host.hpp"
#include "hv/command/options.hpp"
#include "hv/computer/computer.hpp"
#include "hv/json/writer.hpp"

namespace hv::commands::system {

using namespace computer;
using namespace command;

namespace {

std::unexpected<Fail> failure(std::string message, std::int32_t code)
{
    return std::unexpected(Fail::make(std::move(message), code));
}

// The opening command returns a plain result and not an outcome, so its errors travel as stderr
// text and an exit code.
CommandResult open_failure(std::string message, std::int32_t code)
{
    CommandResult result;
    result.stderr_text = std::move(message) + "\n";
    result.exit_code = code;
    return result;
}

std::string trim(std::string_view text) { return utf8::lossy(utf8::trim_white_space(text), utf8::Replace::each_byte); }

// The live process running a unit's service, the first by pid.
const Process* service_process(const Computer& computer, std::string_view unit)
{
    // This text is the only link between a unit and its process. The start step in cmd_service
    // spawns with the same text, so both have to change together.
    std::string command = "service " + std::string(unit);
    for (const auto& process : computer.processes.list()) {
        // The listed entry is used only for its pid; the pointer handed out comes from find, so it
        // does not depend on the list this loop walks.
        if (process.command == command && process.state.is_live())
            return computer.processes.find(process.pid);
    }
    return nullptr;
}

} // namespace

CommandOutcome cmd_shell(const Invocation& call)
{
    // 1-3. Command mode with -c, otherwise a script file.
    const Computer& computer = call.computer;
    std::span<const std::string> words = call.args();
    bool command_mode = !words.empty() && words[0] == "-c";
    std::string text;
    std::span<const std::string> parameters;
    if (command_mode) {
        if (words.size() < 2)
            return failure("missing operand", 1);
        // In command mode the parameters begin after the script text. In file mode they begin with
        // the script's own name, so the first entry differs between the two.
        text = words[1];
        parameters = words.subspan(2);
    } else {
        if (words.empty())
            return failure("missing operand", 1);
        auto bytes = computer.vfs.read_as(normalize_path(computer.cwd, words[0]), computer.user);
        if (!bytes)
            return std::unexpected(Fail::from(bytes.error()));
        text.assign(bytes->begin(), bytes->end());
        // Only text read from a file is checked here, after a read made with the current user's
        // rights.
        if (!utf8::is_valid(text))
            return failure("script is not UTF-8", 1);
        parameters = words;
    }

    // 4-8. A nested run with its positional parameters; variables and the
    //      directory come back afterwards, and anything but a clean run is a
    //      complete failure.
    return call.runner.run_script(call, text, parameters, call.input);
}

CommandOutcome cmd_apps(const Computer& computer, std::span<const std::string> words)
{
    static constexpr std::array<LongOption, 1> long_options = { { { "json", U'j' } } };
    auto parsed = HV_TRY(options("apps", words, U"j", U"", long_options));
    if (!parsed.operands.empty())
        return failure(fmt::format("apps: unsupported operand `{}`", parsed.operands[0]), 2);
    std::string out;
    // The option table knows nothing but -j, so any parsed option means JSON.
    if (parsed.options.empty()) {
        for (const auto& app : computer.installed_apps)
            out += app + "\n";
        return out;
    }
    out = "[";
    for (const auto& app : computer.installed_apps) {
        // More than the opening bracket in the text means that an element came before, so a comma
        // is due. With no applications the result is "[]".
        if (out.size() > 1)
            out += ",";
        json::append_escaped(out, app);
    }
    return out + "]\n";
}

// The first word is the name the command was called by and is repeated in the messages, so words
// must not be empty. Usage errors and missing files give exit code 2, a machine without
// applications 3.
CommandResult cmd_xdg_open(const Computer& computer, std::span<const std::string> words)
{
    // 1. The targets: the words after the name, or after "gio open".
    const std::string& name = words[0];
    std::span<const std::string> targets = words.subspan(1);
    // A bare "gio" skips this block and fails further down on the number of targets.
    if (name == "gio" && !targets.empty()) {
        if (targets[0] != "open")
            return open_failure(fmt::format("gio: unsupported subcommand `{}`; this world models `gio open` and "
                                            "`gio trash`",
                                    targets[0]),
                2);
        targets = targets.subspan(1);
    }

    // 2-3. One target and no options.
    for (const auto& target : targets) {
        // A single "-" is not taken for an option and goes on as a target.
        if (target.size() > 1 && target.starts_with('-'))
            return open_failure(
                fmt::format("{0}: unsupported option `{1}`; {0} takes one target and no options", name, target), 2);
    }
    if (targets.size() != 1)
        return open_failure(fmt::format("{}: expected exactly one file or URL", name), 2);

    // 4. A URL as it is, or a file that exists.
    const std::string& target = targets[0];
    std::string opened = target;
    bool url = target.starts_with("http://") || target.starts_with("https://") || target.starts_with("file://");
    if (!url) {
        opened = normalize_path(computer.cwd, target);
        if (!computer.vfs.lookup(opened, true))
            return open_failure(fmt::format("{}: no such file or directory: {}", name, target), 2);
    }

    // 5-6. Something to open it with.
    if (computer.installed_apps.empty())
        return open_failure(fmt::format("{}: no application is installed on this machine to open it with", name), 3);
    CommandResult result;
    // Nothing is launched here; the target is handed to the caller in the result, as an absolute
    // path or the URL as typed.
    result.open.push_back(std::move(opened));
    return result;
}

CommandOutcome cmd_curl(Computer& computer, std::string_view name, std::span<const std::string> words,
    std::uint64_t now, ShellHost& host)
{
    // 1-5. The request from the words.
    protocol::HttpRequest request;
    request.method = "GET";
    std::optional<std::string> url;
    std::optional<std::string> output;
    bool fail_on_error = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Taking a value moves the loop's own index, so the word used up is not read again as an
        // option or URL. The check beforehand covers an option that stands last.
        auto value = [&](std::string_view missing) -> std::expected<std::string, Fail> {
            if (i + 1 >= words.size())
                return std::unexpected(Fail::from(std::string(missing)));
            return words[++i];
        };
        if (word == "-X" || word == "--request") {
            auto method = HV_TRY(value("missing method"));
            request.method = std::move(method);
        } else if (word == "-d" || word == "--data" || word == "--data-raw") {
            auto data = HV_TRY(value("missing data"));
            request.body.assign(data.begin(), data.end());
            // Data turns only a GET into a POST, so "-X PUT" survives whether it stands before or
            // after -d. A repeated -d replaces the earlier body.
            if (request.method == "GET")
                request.method = "POST";
        } else if (word == "-H" || word == "--header") {
            auto header = HV_TRY(value("missing header"));
            // Only the first colon separates, so "Host: a:80" gives the key "host" with the value
            // "a:80". Keys are put in lower case, so the same header in other capitals overwrites
            // the earlier one.
            auto colon = header.find(':');
            if (colon == std::string::npos)
                return failure("invalid header", 1);
            std::string key = ascii::to_lower(trim(std::string_view(header).substr(0, colon)));
            request.headers[key] = trim(std::string_view(header).substr(colon + 1));
        } else if (word == "-o" || word == "--output") {
            auto path = HV_TRY(value("missing output path"));
            output = std::move(path);
        } else if (word == "-f" || word == "--fail") {
            fail_on_error = true;
        } else if (word == "-s" || word == "--silent" || word == "-S" || word == "--show-error") {
            // Accepted for the sake of common command lines; there is no progress output to
            // silence.
            continue;
        } else if (word.size() >= 2 && word.starts_with("--")) {
            return std::unexpected(unrecognized_option(name, std::string_view(word).substr(2)));
        } else if (word.size() >= 2 && word.starts_with('-')) {
            // Options are compared as whole words, so a bundle such as "-sf" also ends here and is
            // reported by its first letter.
            return std::unexpected(invalid_option(name, utf8::decode(word, 1, utf8::Replace::each_byte).code_point));
        } else {
            // With several URLs the last one is used.
            url = word;
        }
    }
    if (!url)
        return failure("missing URL", 1);
    request.url = std::move(*url);

    // 6-7. Through the world.
    auto response = host.http(request);
    if (!response)
        return failure(std::move(response.error()), 1);
    // Without -f, an error status still counts as success and its body is delivered like any
    // other; with it, 400 and above fail before anything is written.
    if (fail_on_error && response->status > 399)
        return failure(fmt::format("HTTP {}", response->status), 1);

    // 8-9. Printed, or written as the user.
    if (!output)
        return utf8::lossy(std::string_view(reinterpret_cast<const char*>(response->body.data()),
            response->body.size()), utf8::Replace::each_byte);
    // The file receives the body bytes unchanged, while printed output is first converted to valid
    // UTF-8.
    if (auto written = computer.vfs.write_as(normalize_path(computer.cwd, *output), response->body, computer.user, now);
        !written)
        return std::unexpected(Fail::from(written.error()));
    return std::string();
}

// The same code serves two word orders, chosen by the name it was called by. The lambdas below
// hold the stop and start steps, and restart runs one after the other.
CommandOutcome cmd_service(Computer& computer, std::string_view name, std::span<const std::string> words,
    std::uint64_t now, ShellHost& host)
{
    // 1-2. No options; the action and the unit.
    auto parsed = HV_TRY(options(name, words, U"", U"", {}));
    const auto& operands = parsed.operands;
    // "service web start" has the action in second place; under other names it comes first, as in
    // "start web". The index 1 - action_at then picks the other word.
    std::size_t action_at = name == "service" ? 1 : 0;
    if (operands.size() < 2)
        return failure(fmt::format("{}: missing operand", name), 2);
    const std::string& action = operands[action_at];
    std::string unit = operands[1 - action_at];

    // 3. The unit name and its process.
    while (unit.ends_with(".service"))
        unit.resize(unit.size() - 8);
    // Looked up only after the suffix is gone, because the process is named after the bare unit:
    // "web.service" and "web" must find the same one.
    const Process* running = service_process(computer, unit);

    auto stop = [&](std::uint64_t pid) -> std::expected<void, Fail> {
        if (auto sent = computer.processes.signal(pid, "TERM", computer.user, now); !sent)
            return std::unexpected(Fail::from(sent.error()));
        // A delivered TERM does not prove that the process ended. If it is still alive, the
        // command fails and the host's cleanup is skipped.
        if (!process_terminated(computer.processes, pid))
            return std::unexpected(Fail::from(fmt::format("{}: process did not terminate after TERM", unit)));
        host.cleanup_process(pid);
        return {};
    };
    auto start = [&]() -> CommandOutcome {
        // The process is created first because the host needs its pid to start the service. If the
        // host refuses, the new process is ended with code 1 and cleaned up, so the unit does not
        // appear to be running.
        std::uint64_t pid = computer.processes.spawn_on(1, computer.user, "service " + unit, now, "");
        auto listener = host.start_service(unit, pid);
        if (!listener) {
            (void)computer.processes.exit(pid, 1, now);
            host.cleanup_process(pid);
            return failure(std::move(listener.error()), 1);
        }
        if (auto owned = computer.processes.own_listener(pid, *listener); !owned)
            return failure(std::move(owned.error()), 1);
        return fmt::format("Started {}\n", unit);
    };

    // 4. The action.
    if (action == "start") {
        if (running)
            return fmt::format("{}: already running\n", unit);
        return start();
    }
    if (action == "stop" || action == "restart") {
        if (running) {
            // A failed stop ends the command here, so restart does not put a second process beside
            // one that is still alive.
            HV_TRY(stop(running->pid));
        }
        if (action == "restart")
            return start();
        // Also reached when nothing was running, so stopping a stopped unit succeeds.
        return fmt::format("Stopped {}\n", unit);
    }
    if (action == "status") {
        if (!running)
            return failure(fmt::format("{}: inactive", unit), 1);
        return fmt::format("{}: active (running), pid {}\n", unit, running->pid);
    }
    return failure("unsupported service operation", 2);
}

} // namespace hv::commands::system
