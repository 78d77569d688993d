/*
 * Finds out what the first word of a command names and runs it. run weighs registry entries and
 * language runtimes before it falls back to run_program_file, which judges a file by its opening
 * text and may pass it to run_script. shell_builtin is a separate entry for builtins and is the
 * one that receives the shell's Ctx. command_exists and cmd_which look names up without running
 * anything. The PATH searches share path_directories, so a change in how PATH is split reaches
 * them all.
 */
#include "hv/shell/dispatch.hpp"

#include <algorithm>
#include <array>

#include "builtins.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/entry.hpp"
#include "hv/command/options.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/registry.hpp"
#include "hv/shell/shell.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

// Lower-cased as in run, so "LS" and "ls" get the same answer.
bool in_command_table(std::string_view name) { return Registry::instance().listed(ascii::to_lower(name)); }

// The directories of PATH (default "/bin:/usr/bin"), split at ";" on a powershell
// computer and ":" otherwise, empty pieces kept.
std::vector<std::string> path_directories(const Computer& computer)
{
    auto found = computer.env.find("PATH");
    std::string_view path = found == computer.env.end() ? std::string_view("/bin:/usr/bin") : found->second;
    char separator = is_powershell(computer) ? ';' : ':';
    std::vector<std::string> out;
    // "/a::/b" yields "/a", "" and "/b", and an empty PATH yields one empty piece. At the last
    // piece cut is npos, so substr takes all that remains and the loop ends.
    while (true) {
        auto cut = path.find(separator);
        out.emplace_back(path.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        path.remove_prefix(cut + 1);
    }
    return out;
}

// A word with either kind of slash names a single path relative to the current directory, and PATH
// is not searched. Otherwise there is one candidate per directory, in PATH order; whether it
// exists is left to the caller.
std::vector<std::string> path_candidates(const Computer& computer, std::string_view word)
{
    if (word.find('/') != std::string_view::npos || word.find('\\') != std::string_view::npos)
        return { normalize_path(computer.cwd, word) };
    std::vector<std::string> out;
    for (const auto& directory : path_directories(computer))
        out.push_back(normalize_path(computer.cwd, directory + "/" + std::string(word)));
    return out;
}

// Status 127 means that no candidate exists, while 126 marks a file that was found but lacks
// permission or has no form that can be run here. words must hold at least the program word.
CommandOutcome run_program_file(Computer& computer, std::span<const std::string> words, std::string_view input,
    std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    const std::string& word = words[0];

    // 1-2. The first candidate that exists.
    std::optional<std::string> program;
    for (auto& candidate : path_candidates(computer, word)) {
        // Existence alone ends the search. A file without execute permission in an early directory
        // therefore hides a runnable one further on, and the call fails with 126.
        if (computer.vfs.lookup(candidate, true)) {
            program = std::move(candidate);
            break;
        }
    }
    if (!program)
        return std::unexpected(Fail::make("command not found: " + word, 127));

    // 3-4. Read and execute permission, then the text.
    if (auto access = computer.vfs.check_access(*program, computer.user, true, false, true); !access)
        return std::unexpected(Fail::make(access.error().display(), 126));
    auto bytes = computer.vfs.read_as(*program, computer.user);
    if (!bytes)
        return std::unexpected(Fail::from(bytes.error()));
    std::string text(bytes->begin(), bytes->end());
    if (!utf8::is_valid(text))
        return std::unexpected(Fail::make("unsupported binary executable", 126));

    // 5. A program for a language runtime.
    if (shebang_runtime(text))
        return std::unexpected(not_available(word));

    // 6. A package launcher.
    if (text.size() > 12 && text.starts_with("#!hv-package\n")) {
        // The marker line is 13 bytes long with its newline, so rest begins at the package name.
        // The name runs to the next newline or the end of the text, and one trailing carriage
        // return is dropped below.
        std::string_view rest = std::string_view(text).substr(13);
        if (rest.empty())
            return std::unexpected(Fail::from("invalid package executable"));
        std::string package(rest.substr(0, rest.find('\n')));
        if (package.ends_with('\r'))
            package.pop_back();
        // The flag counts at any argument position; the first word is skipped because it is the
        // program itself.
        bool version = std::any_of(words.begin() + 1, words.end(),
            [](const std::string& w) { return w == "-V" || w == "--version"; });
        if (version) {
            auto installed = computer.packages.installed.find(package);
            if (installed == computer.packages.installed.end())
                return std::unexpected(Fail::from("package is not installed"));
            return package + " " + installed->second + "\n";
        }
        return std::unexpected(Fail::make(package + ": no synthetic program implementation registered", 126));
    }

    // 7. A shell script.
    bool script = (text.size() >= 9 && text.starts_with("#!/bin/sh")) || (text.size() > 10 && text.starts_with("#!/bin/bash"))
        || (text.size() > 16 && text.starts_with("#!/usr/bin/env sh"));
    // Only the start of the text was compared, so "#!/bin/sh -e" qualifies too, but a space after
    // "#!" does not. The script is handed the caller's budgets and not a fresh set.
    if (script)
        return run_script(computer, text, words, input, now, host, depth, budgets);

    // 8. Anything else.
    return std::unexpected(Fail::make("unsupported executable interpreter", 126));
}

} // namespace

std::span<const std::string_view> command_table() { return Registry::instance().listed_names(); }

// Accepts a bare name or one in the three listed directories, so "./node" gives none. The
// comparison is case-sensitive, which is why run passes its lower-cased name.
std::optional<RuntimeKind> runtime_for(std::string_view name)
{
    auto slash = name.rfind('/');
    if (slash != std::string_view::npos) {
        // The slash is kept to match the listed forms: "/usr/bin/node" splits into "/usr/bin/" and
        // "node".
        std::string_view directory = name.substr(0, slash + 1);
        if (directory != "/bin/" && directory != "/usr/bin/" && directory != "/usr/local/bin/")
            return std::nullopt;
        name.remove_prefix(slash + 1);
    }
    if (name == "python" || name == "python3" || name == "python3.12")
        return RuntimeKind::Python;
    if (name == "node" || name == "nodejs")
        return RuntimeKind::Node;
    return std::nullopt;
}

std::optional<RuntimeKind> shebang_runtime(std::string_view text)
{
    // 1-2. The first line, which must start with "#!".
    if (text.empty())
        return std::nullopt;
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r') && text.find('\n') != std::string_view::npos)
        line.remove_suffix(1);
    if (!line.starts_with("#!"))
        return std::nullopt;

    // 3. Its words.
    std::vector<std::string_view> words;
    std::u32string chars = utf8::to_u32(line.substr(2), utf8::Replace::each_byte);
    std::vector<std::string> owned;
    std::string current;
    for (char32_t c : chars) {
        // Runs of white space produce no empty words, so blanks between "#!" and the path do no
        // harm.
        if (utf8::is_white_space(c)) {
            if (!current.empty())
                owned.push_back(std::exchange(current, {}));
        } else {
            utf8::append(current, c);
        }
    }
    if (!current.empty())
        owned.push_back(current);
    if (owned.empty())
        return std::nullopt;

    // 4. "env" names the program in the next word (after "-S").
    if (owned[0].size() >= 4 && owned[0].ends_with("/env")) {
        std::size_t index = 1;
        // For "#!/usr/bin/env -S node --flag", index moves from 1 to 2 and the program is "node".
        // Any other option is itself taken as the program name and matches no runtime.
        if (index < owned.size() && owned[index] == "-S")
            ++index;
        if (index >= owned.size())
            return std::nullopt;
        std::string_view program = owned[index];
        // With the directory dropped, a program named through env is recognised under any path.
        // The direct form below stays bound to the directories that runtime_for lists.
        if (auto slash = program.rfind('/'); slash != std::string_view::npos)
            program.remove_prefix(slash + 1);
        return runtime_for(program);
    }

    // 5. Otherwise the first word itself.
    return runtime_for(owned[0]);
}

// The success value holds nothing but the stdout text, so output on stderr forces the failure form
// even when the exit code is 0. The Fail keeps that code and both texts, and callers must not take
// a Fail to mean a non-zero status.
CommandOutcome runtime_result(CommandResult result)
{
    if (result.exit_code != 0 || !result.stderr_text.empty())
        return std::unexpected(Fail { std::move(result.stderr_text), std::move(result.stdout_text),
            std::move(result.open), result.exit_code, true });
    return std::move(result.stdout_text);
}

// The order of the steps sets the precedence. A PowerShell name on another computer ends with 127
// even if PATH holds a file of that name, and "python3" is answered before any handler or file is
// tried.
CommandOutcome run(Computer& computer, std::span<const std::string> words, std::string_view input, std::uint64_t now,
    ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    // 1. Names are matched lower-cased; messages quote the word as typed.
    const std::string& word = words[0];
    std::string name = ascii::to_lower(word);
    // This may be null, and an entry may also lack a handler; unless an earlier step answers, both
    // cases go on to the program files.
    const Entry* entry = Registry::instance().dispatched(name);

    // 2. PowerShell names exist only on a powershell computer.
    if (entry != nullptr && has(entry->flags, Flag::PowerShell) && !is_powershell(computer))
        return std::unexpected(Fail::make("command not found: " + word, 127));

    // 3. Language runtimes.
    if (runtime_for(name))
        return std::unexpected(not_available(word));

    // 4. The command registry.
    if (entry != nullptr && entry->handler != nullptr)
        return entry->handler(Invocation { computer, name, words, input, now, host, depth, budgets, nested_runner() });

    // 5. Program files.
    return run_program_file(computer, words, input, now, host, depth, budgets);
}

// Permissions are not checked, so a true answer does not promise that run will succeed. A name
// with "/" is looked up as that one path, without the table or PATH.
bool command_exists(const Computer& computer, std::string_view name)
{
    if (name.find('/') != std::string_view::npos)
        return computer.vfs.lookup(normalize_path(computer.cwd, name), true).has_value();
    if (in_command_table(name))
        return true;
    for (const auto& directory : path_directories(computer)) {
        if (computer.vfs.lookup(normalize_path(computer.cwd, directory + "/" + std::string(name)), true))
            return true;
    }
    return false;
}

// Operands without a hit are passed over silently. Only when none of them has one does the call
// fail, with status 1 and an empty message.
CommandOutcome cmd_which(const Computer& computer, std::span<const std::string> words)
{
    static constexpr std::array<LongOption, 1> long_options = { { { "all", U'a' } } };
    auto parsed = options("which", words, U"a", U"", long_options);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    if (parsed->operands.empty())
        return std::unexpected(Fail::usage("which: missing operand"));
    // "a" is the only option declared, in its short and long form, so the presence of any option
    // means all.
    bool all = !parsed->options.empty();

    std::string printed;
    bool any = false;
    for (const auto& operand : parsed->operands) {
        std::vector<std::string> hits;
        for (const auto& directory : path_directories(computer)) {
            std::string candidate = normalize_path(computer.cwd, directory + "/" + operand);
            if (computer.vfs.lookup(candidate, true))
                hits.push_back(std::move(candidate));
        }
        // A command in the table need not have a file. It is then shown under /usr/bin, but files
        // found in PATH take precedence.
        if (hits.empty() && in_command_table(operand))
            hits.push_back("/usr/bin/" + operand);
        if (hits.empty())
            continue;
        any = true;
        // hits cannot be empty at this point, so index 0 is valid when only the first hit is
        // printed.
        for (std::size_t i = 0; i < (all ? hits.size() : 1); ++i)
            printed += hits[i] + "\n";
    }
    if (!any)
        return std::unexpected(Fail::make("", 1));
    return printed;
}

// None tells the caller that the word is not a builtin. Unlike run, this looks up the first word
// as typed, without lower-casing it. ctx.budgets must be set, as Ctx::create does.
std::optional<CommandResult> shell_builtin(Computer& computer, std::span<const std::string> words,
    std::string_view input, Ctx& ctx, std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    // These come first and are given ctx itself; the Invocation built below carries only the
    // budgets from it.
    if (auto stateful = stateful_builtin(computer, words, input, ctx, now, host, depth))
        return stateful;
    const Entry* entry = Registry::instance().builtin(words[0]);
    if (entry == nullptr)
        return std::nullopt;
    return entry->builtin(
        Invocation { computer, words[0], words, input, now, host, depth, *ctx.budgets, nested_runner() });
}

} // namespace hv::shell
