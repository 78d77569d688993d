/*
 * Turns one command, already split into words, into output text or a Fail with a message and exit
 * code. run tries its sources in a fixed order: the powershell gate, language runtimes, utility
 * names, the routing table, then program files on PATH; the first that claims the name decides.
 * shell_builtin answers a separate set of names with a whole CommandResult. Both work on the
 * Computer passed in, and a nested script run puts its env and cwd back. The words given to either
 * must include the command word, since words[0] is read unchecked.
 */
#include "hv/computer/shell/dispatch.hpp"

#include <algorithm>
#include <array>

#include "hv/computer/commands/file_commands.hpp"
#include "hv/computer/commands/gzip.hpp"
#include "hv/computer/commands/programs.hpp"
#include "hv/computer/commands/system.hpp"
#include "hv/computer/commands/tar.hpp"
#include "hv/computer/commands/zip.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/shell/options.hpp"
#include "hv/computer/shell/shell.hpp"
#include "shell/builtins.hpp"
#include "shell/inline_commands.hpp"
#include "shell/utf8.hpp"

namespace hv::computer::shell {

namespace {

// Names that command_exists and cmd_which accept even when PATH holds no such file. The order is
// not strictly alphabetical ("free" stands before "fold"), so lookups scan linearly and a binary
// search would miss entries. The array size must match the list: a larger size would add empty
// names that match an empty word.
constexpr std::array<std::string_view, 130> table_names = { ":", "apps", "[", "[[", "apt", "apt-get", "awk", "base64",
    "basename", "bash", "break", "brew", "cat", "cd", "chgrp", "chmod", "chown", "clear", "cmp", "comm", "continue",
    "cp", "curl", "cut", "date", "df", "diff", "dirname", "du", "echo", "env", "exit", "expand", "export", "false",
    "file", "find", "free", "fold", "getopts", "gio", "git", "grep", "gunzip", "gzip", "head", "hexdump", "hostname",
    "install", "ip", "join", "kill", "ln", "local", "lsof", "ls", "md5sum", "mkdir", "mv", "nl", "node", "npm", "nproc",
    "pgrep", "od", "paste", "pip", "pkill", "printenv", "printf", "ps", "pwd", "python", "python3", "read", "readlink",
    "realpath", "return", "rev", "rm", "rmdir", "rsync", "sed", "seq", "service", "sh", "sha1sum", "sha256sum", "shift",
    "shuf", "sleep", "sort", "source", "split", "sqlite3", "stat", "strings", "sudo", "systemctl", "tail", "tee", "tar",
    "test", "top", "touch", "tr", "trash", "trash-empty", "trash-list", "trash-put", "trash-restore", "true",
    "truncate", "umask", "uname", "unexpand", "uniq", "unset", "unzip", "uptime", "wc", "wget", "which", "whoami",
    "xdg-open", "xargs", "xxd", "yes", "zcat", "zip" };

// These names also have rows in routing_table, so this list is what keeps them from running on
// other computers. Short forms such as "dir", "md" and "cls" are not in it and are routed on any
// computer.
constexpr std::array<std::string_view, 15> powershell_names = { "copy-item", "move-item", "test-path", "get-content",
    "set-content", "add-content", "remove-item", "get-process", "write-output", "get-location", "set-location",
    "stop-process", "get-childitem", "select-string", "invoke-webrequest" };

// Text utilities (and the three text commands served beside them), then the data
// utilities: asked before the routing table.
constexpr std::array<std::string_view, 23> text_utility_names = { "wc", "tr", "nl", "cut", "rev", "tee", "seq", "yes",
    "sort", "uniq", "head", "tail", "comm", "join", "fold", "shuf", "paste", "split", "xargs", "printf", "strings",
    "basename", "expand" };
// Kept apart from the list above but treated alike: run tests the three utility lists in one
// condition.
constexpr std::array<std::string_view, 2> text_command_names = { "unexpand", "dirname" };
constexpr std::array<std::string_view, 10> data_utility_names = { "base64", "cmp", "diff", "file", "hexdump", "md5sum",
    "od", "sha1sum", "sha256sum", "xxd" };

// Where a name of the routing table goes. Inline names are served by this
// component; every other destination is a command library of its own.
enum class Route : std::uint8_t {
    // Gets the whole word list as well as the lower-cased name, because one function serves many
    // commands.
    Inline,
    Which,
    Tar,
    Zip, // zip and unzip
    Files, // file commands, find, the trash and rsync
    // run still asks is_system_command about such a name first; only a name it declines ends as
    // "not available".
    Library, // a command library this world does not have yet
};

struct Routing {
    std::string_view name;
    Route route;
};

// Rows are compared with the lower-cased command word, so a row spelled with a capital could never
// match. The search stops at the first equal name, which makes a second row for the same name
// dead. A name without a row is looked for as a program file.
constexpr Routing routing_table[] = {
    // Inline shell and system-information commands.
    { ":", Route::Inline }, { "true", Route::Inline }, { "false", Route::Inline }, { "echo", Route::Inline },
    { "write-output", Route::Inline }, { "pwd", Route::Inline }, { "get-location", Route::Inline },
    { "cd", Route::Inline }, { "set-location", Route::Inline }, { "env", Route::Inline }, { "printenv", Route::Inline },
    { "export", Route::Inline }, { "unset", Route::Inline }, { "hostname", Route::Inline },
    { "whoami", Route::Inline }, { "uname", Route::Inline }, { "nproc", Route::Inline }, { "clear", Route::Inline },
    { "cls", Route::Inline }, { "shift", Route::Inline }, { "sleep", Route::Inline }, { "sudo", Route::Inline },
    { "test", Route::Inline }, { "[", Route::Inline }, { "test-path", Route::Inline },
    { "set-content", Route::Inline }, { "add-content", Route::Inline },
    // Names that explain what this world does not model.
    { "bg", Route::Inline }, { "fg", Route::Inline }, { "jobs", Route::Inline }, { "wait", Route::Inline },
    { "disown", Route::Inline }, { "nice", Route::Inline }, { "renice", Route::Inline }, { "sar", Route::Inline },
    { "vmstat", Route::Inline }, { "iostat", Route::Inline }, { "mpstat", Route::Inline },
    { "which", Route::Which },
    // Inline text commands, kill, network, services and package managers.
    { "cat", Route::Library }, { "type", Route::Library }, { "get-content", Route::Library },
    { "kill", Route::Library }, { "stop-process", Route::Library }, { "curl", Route::Library },
    { "wget", Route::Library }, { "invoke-webrequest", Route::Library }, { "service", Route::Library },
    { "systemctl", Route::Library }, { "apt", Route::Library }, { "apt-get", Route::Library },
    { "brew", Route::Library }, { "pip", Route::Library }, { "npm", Route::Library }, { "winget", Route::Library },
    // Shells and applications; processes; clock; modes; disks; memory; open files.
    { "bash", Route::Library }, { "sh", Route::Library }, { "apps", Route::Library }, { "ps", Route::Library },
    { "get-process", Route::Library }, { "pgrep", Route::Library }, { "pkill", Route::Library },
    { "date", Route::Library }, { "uptime", Route::Library }, { "chmod", Route::Library }, { "df", Route::Library },
    { "du", Route::Library }, { "free", Route::Library }, { "ip", Route::Library }, { "top", Route::Library },
    { "lsof", Route::Library },
    // grep, awk and sed.
    { "grep", Route::Library }, { "select-string", Route::Library }, { "awk", Route::Library },
    { "gawk", Route::Library }, { "mawk", Route::Library }, { "nawk", Route::Library }, { "sed", Route::Library },
    // File commands, find, archives, trash, git.
    { "ls", Route::Files }, { "dir", Route::Files }, { "get-childitem", Route::Files }, { "cp", Route::Files },
    { "copy-item", Route::Files }, { "mv", Route::Files }, { "move-item", Route::Files },
    { "rm", Route::Files }, { "remove-item", Route::Files }, { "mkdir", Route::Files }, { "md", Route::Files },
    { "rmdir", Route::Files }, { "ln", Route::Files }, { "stat", Route::Files }, { "touch", Route::Files },
    { "chown", Route::Files }, { "chgrp", Route::Files }, { "umask", Route::Files },
    { "install", Route::Files }, { "truncate", Route::Files }, { "find", Route::Files },
    { "readlink", Route::Files }, { "realpath", Route::Files },
    { "tar", Route::Tar }, { "zip", Route::Zip }, { "unzip", Route::Zip }, { "rsync", Route::Files },
    { "trash", Route::Files }, { "trash-put", Route::Files }, { "trash-list", Route::Files },
    { "trash-empty", Route::Files }, { "trash-restore", Route::Files }, { "gio", Route::Files },
    { "git", Route::Library },
};

// Changes only the bytes A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact: "LS" becomes "ls", while "É" stays as it is.
std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::ranges::find(names, name) != names.end();
}

// Lower-cases the name itself, so callers pass the word as typed.
bool in_command_table(std::string_view name) { return among(table_names, ascii_lower(name)); }

// The directories of PATH (default "/bin:/usr/bin"), split at ";" on a powershell
// computer and ":" otherwise, empty pieces kept.
std::vector<std::string> path_directories(const Computer& computer)
{
    auto found = computer.env.find("PATH");
    // A view into the env entry or the literal, with no copy; the pieces are copied out below, so
    // the result does not depend on env staying unchanged.
    std::string_view path = found == computer.env.end() ? std::string_view("/bin:/usr/bin") : found->second;
    char separator = is_powershell(computer) ? ';' : ':';
    std::vector<std::string> out;
    // Appends a piece before testing for the end, so the result has at least one element: "/bin:"
    // gives "/bin" and "", and an empty PATH gives a single "".
    while (true) {
        auto cut = path.find(separator);
        out.emplace_back(path.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        path.remove_prefix(cut + 1);
    }
    return out;
}

// Lists the paths a command word may stand for, in search order. A word with a slash or backslash
// is a path of its own, taken against cwd without consulting PATH. Otherwise there is one
// candidate per PATH directory, also taken against cwd so that relative PATH entries work. Nothing
// is checked for existence here.
std::vector<std::string> path_candidates(const Computer& computer, std::string_view word)
{
    if (word.find('/') != std::string_view::npos || word.find('\\') != std::string_view::npos)
        return { normalize_path(computer.cwd, word) };
    std::vector<std::string> out;
    for (const auto& directory : path_directories(computer))
        out.push_back(normalize_path(computer.cwd, directory + "/" + std::string(word)));
    return out;
}

// A shell script run as a nested shell run with its own positional parameters;
// variables and the directory it changes are put back afterwards.
CommandOutcome run_script(Computer& computer, std::span<const std::string> words, std::string_view text,
    std::string_view input, std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    // Whole copies rather than a list of changes: putting them back also removes variables the
    // script created. Changes the script makes to files are not undone.
    auto saved_env = computer.env;
    auto saved_cwd = computer.cwd;
    computer.env["0"] = words[0];
    for (std::size_t i = 1; i < words.size(); ++i)
        computer.env[std::to_string(i)] = words[i];
    // Excludes the script's own name: the words "./s", "a", "b" set "0" to "./s", "1" to "a", "2"
    // to "b" and "#" to "2".
    computer.env["#"] = std::to_string(words.size() - 1);
    CommandResult result = execute_with_input(computer, text, now, host, depth + 1, input);
    // Put back before the result is examined, so the success and failure returns below both leave
    // the caller's variables and directory in place.
    computer.env = std::move(saved_env);
    computer.cwd = std::move(saved_cwd);
    // The success value is only the stdout text, so a run that also has stderr text or something
    // to open must travel as a Fail even when its exit code is 0. The code is carried over
    // unchanged.
    if (result.exit_code != 0 || !result.stderr_text.empty() || !result.open.empty())
        return std::unexpected(Fail { std::move(result.stderr_text), std::move(result.stdout_text),
            std::move(result.open), result.exit_code, true });
    return std::move(result.stdout_text);
}

// Finds, checks and interprets a file as a program. Exit code 127 means no candidate exists; 126
// means one was found but cannot be run. The kind of program is told from the first line of the
// text, never from the file's name.
CommandOutcome run_program_file(Computer& computer, std::span<const std::string> words, std::string_view input,
    std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    const std::string& word = words[0];

    // 1-2. The first candidate that exists.
    std::optional<std::string> program;
    // The first existing candidate is final: if it later fails the permission check, the remaining
    // PATH directories are not tried.
    for (auto& candidate : path_candidates(computer, word)) {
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
    // Owns the text for the rest of the function; the package line and the script run below work
    // on views into it.
    std::string text(bytes->begin(), bytes->end());
    if (!is_utf8(text))
        return std::unexpected(Fail::make("unsupported binary executable", 126));

    // 5. A program for a language runtime.
    if (shebang_runtime(text))
        return std::unexpected(not_available(word));

    // 6. A package launcher.
    if (text.size() > 12 && text.starts_with("#!hv-package\n")) {
        // The marker is 13 bytes long with its newline, so the package name starts at offset 13:
        // "#!hv-package\ndemo\n" leaves "demo\n".
        std::string_view rest = std::string_view(text).substr(13);
        if (rest.empty())
            return std::unexpected(Fail::from("invalid package executable"));
        // Without a newline find returns npos and the whole rest is taken as the name.
        std::string package(rest.substr(0, rest.find('\n')));
        if (package.ends_with('\r'))
            package.pop_back();
        // The version flag counts at any position after the command word.
        bool version = std::any_of(words.begin() + 1, words.end(),
            [](const std::string& w) { return w == "-V" || w == "--version"; });
        if (version) {
            // The launcher file alone proves nothing: the version comes from the installed
            // packages, so a launcher whose package has no entry there fails. For "demo" at "1.2"
            // the output is "demo 1.2".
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
    // The tests are prefix matches, so "#!/bin/sh -e" counts as a script too. The whole text is
    // passed on, first line included.
    if (script)
        return run_script(computer, words, text, input, now, host, depth);

    // 8. Anything else.
    return std::unexpected(Fail::make("unsupported executable interpreter", 126));
}

} // namespace

// The span refers to a constant array with static storage, so it stays valid for the life of the
// program. Powershell names are not part of it.
std::span<const std::string_view> command_table() { return table_names; }

// The message is the same for any word, which is why the argument goes unused; 127 is the code
// shells give for a command not found.
Fail not_available(std::string_view word)
{
    (void)word;
    return Fail::make("not available in this world yet", 127);
}

// Accepts a bare name or one in three standard directories: "/usr/bin/python3" is Python, while
// "./python3" and "/opt/python3" give none and can still run as program files. The comparison is
// case-sensitive; run passes a lower-cased name.
std::optional<RuntimeKind> runtime_for(std::string_view name)
{
    auto slash = name.rfind('/');
    if (slash != std::string_view::npos) {
        // Keeps the closing slash, so the comparison is with the whole directory and a bare
        // "python" never gets here.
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

// Reads which language runtime a script's first line asks for; none when there is no "#!" line or
// it names some other program.
std::optional<RuntimeKind> shebang_runtime(std::string_view text)
{
    // 1-2. The first line, which must start with "#!".
    if (text.empty())
        return std::nullopt;
    std::string_view line = text.substr(0, text.find('\n'));
    // A carriage return is dropped only as half of a "\r\n" line end.
    if (line.ends_with('\r') && text.find('\n') != std::string_view::npos)
        line.remove_suffix(1);
    if (!line.starts_with("#!"))
        return std::nullopt;

    // 3. Its words.
    std::vector<std::string_view> words;
    // Decoded to code points so that the white space test sees whole characters rather than single
    // bytes. The two bytes of "#!" are skipped.
    std::u32string chars = decode_utf8(line.substr(2));
    std::vector<std::string> owned;
    std::string current;
    for (char32_t c : chars) {
        if (is_white_space(c)) {
            // Runs of blanks, and a blank right after "#!", yield no empty words, so the first
            // word is the program.
            if (!current.empty())
                owned.push_back(std::exchange(current, {}));
        } else {
            append_utf8(current, c);
        }
    }
    // The last word has no blank after it to push it.
    if (!current.empty())
        owned.push_back(current);
    if (owned.empty())
        return std::nullopt;

    // 4. "env" names the program in the next word (after "-S").
    if (owned[0].size() >= 4 && owned[0].ends_with("/env")) {
        // For "#!/usr/bin/env -S python3 -u" the index moves from 1 to 2 and picks "python3"; the
        // words after it are ignored.
        std::size_t index = 1;
        if (index < owned.size() && owned[index] == "-S")
            ++index;
        if (index >= owned.size())
            return std::nullopt;
        std::string_view program = owned[index];
        // After env only the last path component matters, so "/opt/bin/node" counts as Node here,
        // though runtime_for would refuse that path as the first word.
        if (auto slash = program.rfind('/'); slash != std::string_view::npos)
            program.remove_prefix(slash + 1);
        return runtime_for(program);
    }

    // 5. Otherwise the first word itself.
    return runtime_for(owned[0]);
}

// Converts a finished runtime run into a command outcome. Stderr text with exit code 0 also takes
// the error side, since the success value has room for stdout alone.
CommandOutcome runtime_result(CommandResult result)
{
    if (result.exit_code != 0 || !result.stderr_text.empty())
        return std::unexpected(Fail { std::move(result.stderr_text), std::move(result.stdout_text),
            std::move(result.open), result.exit_code, true });
    return std::move(result.stdout_text);
}

CommandOutcome run(Computer& computer, std::span<const std::string> words, std::string_view input, std::uint64_t now,
    ShellHost& host, std::uint32_t depth)
{
    // 1. Names are matched lower-cased; messages quote the word as typed.
    const std::string& word = words[0];
    // Used for table lookups only; program files are searched with the word as typed, so the case
    // of a path is kept.
    std::string name = ascii_lower(word);

    // 2. PowerShell names exist only on a powershell computer.
    if (!is_powershell(computer) && among(powershell_names, name))
        return std::unexpected(Fail::make("command not found: " + word, 127));

    // 3. Language runtimes.
    if (runtime_for(name))
        return std::unexpected(not_available(word));

    // 4-5. Text and data utilities.
    if (among(text_utility_names, name) || among(text_command_names, name) || among(data_utility_names, name)) {
        // The name lists only claim a name; is_system_command decides whether there is code to
        // serve it. A claimed name never falls through to PATH, so a file called "sort" there
        // cannot replace the command.
        if (commands::is_system_command(name))
            return commands::run_system(computer, name, words, input, now, host, depth);
        return std::unexpected(not_available(word));
    }

    // 6. The routing table.
    auto routed = std::ranges::find(routing_table, std::string_view(name), &Routing::name);
    if (routed != std::end(routing_table)) {
        // Each case returns. A new Route without a case here would drop out of the switch and be
        // searched for as a program file.
        switch (routed->route) {
        case Route::Inline:
            return run_inline(computer, name, words, input, now, host, depth);
        case Route::Which:
            // Takes the operands alone, as tar does.
            return cmd_which(computer, words.subspan(1));
        case Route::Tar:
            return commands::tar(computer, words.subspan(1), now);
        case Route::Zip:
            // One function serves zip and unzip, so it needs the name besides the operands.
            return commands::zip(computer, name, words.subspan(1), now);
        case Route::Files:
            return commands::file_command(computer, name, words, now, host, depth);
        case Route::Library:
            if (commands::is_system_command(name))
                return commands::run_system(computer, name, words, input, now, host, depth);
            return std::unexpected(not_available(word));
        }
    }

    // 7. Program files.
    return run_program_file(computer, words, input, now, host, depth);
}

// Tells whether a name would be found, not whether it would run: permissions are not checked, and
// table names count even where run answers "not available". A name with a slash is looked up only
// as a path, never in the table or PATH.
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

// Prints where each operand is found, from PATH first and from the command table only when PATH
// has nothing.
CommandOutcome cmd_which(const Computer& computer, std::span<const std::string> words)
{
    static constexpr std::array<LongOption, 1> long_options = { { { "all", U'a' } } };
    auto parsed = options("which", words, U"a", U"", long_options);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    if (parsed->operands.empty())
        return std::unexpected(Fail::usage("which: missing operand"));
    // "a" is the only option accepted, so any parsed option means all.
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
        // A command without a file gets a made-up location: "ls" prints "/usr/bin/ls".
        if (hits.empty() && in_command_table(operand))
            hits.push_back("/usr/bin/" + operand);
        // A missing operand is skipped silently; the command still succeeds if another one was
        // found.
        if (hits.empty())
            continue;
        any = true;
        // hits is not empty here, so printing one entry is within range.
        for (std::size_t i = 0; i < (all ? hits.size() : 1); ++i)
            printed += hits[i] + "\n";
    }
    // Exit code 1 with no message when nothing was found.
    if (!any)
        return std::unexpected(Fail::make("", 1));
    return printed;
}

// Returns an empty optional for a name it does not serve, leaving the word to the caller. Unlike
// run, it compares names exactly as typed, so "GZIP" is not recognized here.
std::optional<CommandResult> shell_builtin(Computer& computer, std::span<const std::string> words,
    std::string_view input, Ctx& ctx, std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    (void)input, (void)ctx, (void)now, (void)host, (void)depth;
    const std::string& name = words[0];
    // These three have no row in routing_table, so run would look for them as program files.
    if (name == "gzip" || name == "gunzip" || name == "zcat")
        return commands::gzip_command(computer, words, now);
    // Asked before the names below, so whatever it answers takes precedence over them.
    if (auto stateful = stateful_builtin(computer, words, input, ctx, now, host, depth))
        return stateful;
    // "gio trash" is left out because the routing table sends gio to the file commands; any other
    // gio use, even without arguments, opens. "open" and "start" count only on the systems that
    // have them.
    bool opens = name == "xdg-open" || name == "kde-open" || (name == "gio" && !(words.size() > 1 && words[1] == "trash"))
        || (name == "open" && computer.os_family == "macos") || (name == "start" && is_powershell(computer));
    if (opens)
        return commands::cmd_xdg_open(computer, words);
    // Claimed here so that they get a clear refusal; run has no row for them and would search
    // PATH.
    bool served = name == "source" || name == "." || name == "read" || name == "local" || name == "getopts"
        || name == "sqlite3";
    if (!served)
        return std::nullopt;
    // FIXME: the SQL shell.
    CommandResult result;
    // Built by hand rather than with not_available, because this function returns a CommandResult;
    // the name prefix and newline are therefore written out.
    result.stderr_text = name + ": not available in this world yet\n";
    result.exit_code = 127;
    return result;
}

} // namespace hv::computer::shell
