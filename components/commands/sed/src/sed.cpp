// `sed`: the command line, the script, the runs over the inputs, then the in-place
// files, the `w` files and the result.
#include "hv/commands/sed/sed.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/sed/machine.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::sed {

using namespace computer;
using namespace command;

namespace {

// Turns the words of a `sed` command into one script and a list of inputs, runs the script, and
// stores what it produced. read_command_line fills a CommandLine, cmd_sed joins and compiles the
// script, and a single Machine then runs over the inputs, either joined into one stream or one
// file at a time. Edited files wait in a queue and `w` text waits in the machine until all runs
// have succeeded, so a script that fails part way has changed no file. After that come the backups
// and edited files, then the `w` files, then the outcome.
struct CommandLine {
    bool quiet = false;
    bool extended = false;
    bool separate = false;
    std::optional<std::string> in_place; // the backup suffix, empty for none
    std::vector<std::string> pieces;
    // Set by `-e` and `-f` in any form. While it is false, the first operand is taken as the
    // script and not as an input.
    bool script_given = false;
    std::vector<std::string> operands;
    bool version = false;
};

Fail no_script() { return Fail::usage("sed: no script specified\n" + usage_line("sed")); }

// Takes the path as the caller wants it shown, which for an edited file is the operand as typed
// and not the full path.
Fail write_failure(std::string_view path, const VfsError& error)
{
    return Fail::io("sed", path, error.kind);
}

// Reads the options and script pieces; `-f` files are read as they come.
std::expected<CommandLine, Fail> read_command_line(const Computer& computer, std::span<const std::string> words,
    std::string_view input)
{
    CommandLine line;
    // Script files join the same list as the `-e` pieces, so the two kinds keep their order on the
    // command line.
    auto script_file = [&](std::string_view name) -> std::expected<void, Fail> {
        line.pieces.push_back(HV_TRY(read_text(computer, "sed", name, input)));
        line.script_given = true;
        return {};
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];

        // 1-3. Operands, and "--".
        if (word == "--") {
            // Words after `--` are operands even when they start with a dash.
            line.operands.insert(line.operands.end(), words.begin() + static_cast<std::ptrdiff_t>(i + 1), words.end());
            break;
        }
        // A lone "-" is an operand too. Operands do not end the options, so `sed p file -n` still
        // turns quiet on.
        if (word == "-" || !word.starts_with('-')) {
            line.operands.push_back(word);
            continue;
        }

        // 4. A long option.
        if (word.starts_with("--")) {
            std::string_view name = std::string_view(word).substr(2);
            std::optional<std::string_view> value;
            // Only the first `=` separates name and value, so `--expression=s/=/-/` keeps the
            // second one in the script.
            if (auto equals = name.find('='); equals != std::string_view::npos) {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            // Prefers the value after `=`, even an empty one, and otherwise uses up the next word
            // by moving the outer loop's index. Call it at most once per option, or a further word
            // is lost.
            auto taken = [&]() -> std::optional<std::string> {
                if (value)
                    return std::string(*value);
                if (i + 1 < words.size())
                    return words[++i];
                return std::nullopt;
            };
            if (name == "file") {
                auto file = taken();
                if (!file)
                    return std::unexpected(missing_argument("sed", "file"));
                HV_TRY(script_file(*file));
            } else if (name == "expression") {
                auto piece = taken();
                if (!piece)
                    return std::unexpected(missing_argument("sed", "expression"));
                line.pieces.push_back(std::move(*piece));
                line.script_given = true;
            } else if (name == "quiet" || name == "silent") {
                line.quiet = true;
            } else if (name == "separate") {
                line.separate = true;
            } else if (name == "in-place") {
                // The suffix can only come after `=`. In `--in-place .bak` the second word stays
                // an operand.
                line.in_place = std::string(value.value_or(""));
            } else if (name == "regexp-extended") {
                line.extended = true;
            } else if (name == "version") {
                line.version = true;
                // Returns at once, so the words after `--version` are not looked at and mistakes
                // in them go unreported.
                return line;
            } else {
                return std::unexpected(unrecognized_option("sed", name));
            }
            continue;
        }

        // 5. A cluster of letters.
        std::u32string letters = utf8::to_u32(std::string_view(word).substr(1), utf8::Replace::each_byte);
        for (std::size_t k = 0; k < letters.size(); ++k) {
            char32_t letter = letters[k];
            // The rest of the word is the value for a letter that takes one: `-nes/a/b/` sets
            // quiet and then gives `e` the script `s/a/b/`.
            std::string rest = utf8::from_u32(std::u32string_view(letters).substr(k + 1));
            if (letter == U'n') {
                line.quiet = true;
            } else if (letter == U'E' || letter == U'r') {
                line.extended = true;
            } else if (letter == U's') {
                line.separate = true;
            } else if (letter == U'e' || letter == U'f') {
                // With nothing left in the word, the value is the next word, which is then skipped
                // as an option or operand.
                if (rest.empty()) {
                    if (i + 1 >= words.size())
                        return std::unexpected(missing_argument("sed", letter == U'e' ? "e" : "f"));
                    rest = words[++i];
                }
                if (letter == U'e') {
                    line.pieces.push_back(std::move(rest));
                    line.script_given = true;
                } else {
                    HV_TRY(script_file(rest));
                }
                break;
            } else if (letter == U'i') {
                // All that follows `i` is the suffix, and the next word is not used. So `-ni` is
                // quiet editing in place, while `-in` is not quiet and keeps backups ending in
                // "n".
                line.in_place = std::move(rest);
                break;
            } else if (letter == U'z') {
                return std::unexpected(Fail::usage("sed: -z (NUL-separated lines) is not modelled by this world"));
            } else {
                return std::unexpected(invalid_option("sed", letter));
            }
        }
    }
    return line;
}

// The backup path of an in-place file.
std::string backup_path(const Computer& computer, std::string_view operand, const std::string& target,
    std::string_view suffix)
{
    // A suffix without `*` is added to the full path: ".bak" turns /d/a.txt into /d/a.txt.bak.
    if (suffix.find('*') == std::string_view::npos)
        return target + std::string(suffix);
    auto slash = operand.rfind('/');
    std::string_view base = slash == std::string_view::npos ? operand : operand.substr(slash + 1);
    std::string directory = target.substr(0, target.rfind('/'));
    std::string name;
    // Each `*` in the suffix is replaced by the file's base name, not just the first.
    for (char c : suffix) {
        if (c == '*')
            name += base;
        else
            name += c;
    }
    return normalize_path(computer.cwd, directory + "/" + name);
}

} // namespace

CommandOutcome cmd_sed(Computer& computer, std::span<const std::string> words, std::string_view input,
    std::uint64_t now, Budgets& budgets)
{
    // Options.
    if (words.empty())
        return std::unexpected(no_script());
    CommandLine line = HV_TRY(read_command_line(computer, words, input));
    if (line.version)
        return std::string("sed (halvane) POSIX profile\n");

    // The script: the pieces, or the first operand.
    std::string script;
    if (line.script_given) {
        // A newline between pieces keeps the end of one from running into the next: `-e p -e d`
        // compiles as "p\nd".
        for (std::size_t i = 0; i < line.pieces.size(); ++i)
            script += (i == 0 ? "" : "\n") + line.pieces[i];
    } else {
        if (line.operands.empty())
            return std::unexpected(no_script());
        script = line.operands.front();
        line.operands.erase(line.operands.begin());
    }

    // Compiling, then the in-place check.
    Program program = HV_TRY(compile(script, line.extended ? Syntax::extended : Syntax::basic));
    bool in_place = line.in_place.has_value();
    // This has to come before "-" is filled in below, since after that the list is never empty. It
    // also catches `sed -i file`, where the only operand was taken as the script.
    if (in_place && line.operands.empty())
        return std::unexpected(Fail::usage("sed: no input files while in place editing"));

    // Running.
    if (line.operands.empty())
        line.operands.push_back("-");
    // One machine serves all the inputs, so the hold space and the `w` text carry over from file
    // to file, and the caller's step budget is shared by them all.
    Machine machine(std::move(program), budgets.script_steps);
    std::vector<std::pair<std::string, std::string>> queue;
    if (!line.separate && !in_place) {
        // Joined: every input ends its own last line; the last input's final line
        // feed decides the last line's.
        std::string joined;
        for (std::size_t i = 0; i < line.operands.size(); ++i) {
            joined += HV_TRY(read_text(computer, "sed", line.operands[i], input));
            // Without this, "a" followed by "b" would become the single line "ab". An empty first
            // input adds nothing, so it makes no blank line.
            if (i + 1 < line.operands.size() && !joined.empty() && !joined.ends_with('\n'))
                joined += '\n';
        }
        Stream stream = Stream::from_text(joined);
        machine.file_name = line.operands.front();
        HV_TRY(run_stream(machine, stream, computer, line.quiet));
    } else {
        for (const auto& operand : line.operands) {
            std::string text;
            if (in_place) {
                // Only text files are edited in place, and standard input never is.
                if (operand == "-")
                    return std::unexpected(Fail::op("sed", operand, "standard input cannot be edited in place"));
                auto bytes = HV_TRY(read_bytes(computer, "sed", operand, input));
                text.assign(bytes.begin(), bytes.end());
                if (!utf8::is_valid(text))
                    return std::unexpected(Fail::op("sed", operand, "not a text file"));
            } else {
                text = HV_TRY(read_text(computer, "sed", operand, input));
            }
            // Each file is a stream of its own, so `$` means the last line of each file here, but
            // only that of the last input when they are joined.
            Stream stream = Stream::from_text(text);
            machine.start_input(operand);
            // Output gathers in one buffer for all files; the mark shows where this file's part
            // begins.
            std::size_t mark = machine.out.size();
            HV_TRY(run_stream(machine, stream, computer, line.quiet));
            if (in_place) {
                // The text is copied out before the buffer is cut back to the mark, so edited text
                // does not reach standard output, and each file starts with the full size limit.
                queue.emplace_back(operand, machine.out.substr(mark));
                machine.out.resize(mark);
                machine.end_output();
            }
            // Once the script has set an exit code, later files are not run. When editing in place
            // they never enter the queue and stay as they are. A run that ends because `n` or `N`
            // finds no more lines sets no code, and the next file follows.
            if (machine.exit_code)
                break;
        }
    }

    // Writing back in place, each after its backup.
    for (const auto& [operand, text] : queue) {
        std::string target = normalize_path(computer.cwd, operand);
        // An empty suffix means no backup, and the old content is then not read again.
        if (!line.in_place->empty()) {
            std::string backup = backup_path(computer, operand, target, *line.in_place);
            // The read that follows is given no user, so the right to read is checked here first.
            if (auto access = computer.vfs.check_access(target, computer.user, true, false, false); !access)
                return std::unexpected(write_failure(operand, access.error()));
            auto old = computer.vfs.read(target);
            if (!old)
                return std::unexpected(write_failure(operand, old.error()));
            if (auto written = computer.vfs.write_as(backup, *old, computer.user, now); !written)
                return std::unexpected(write_failure(backup, written.error()));
        }
        if (auto written = computer.vfs.write_as(target, Bytes(text.begin(), text.end()), computer.user, now); !written)
            return std::unexpected(write_failure(operand, written.error()));
    }

    // The `w` files, in name order; /dev/stderr goes to standard error.
    std::string errors;
    for (const auto& [name, text] : machine.files) {
        // These keys hold what is left of the files read by `R`, which must not be stored as
        // files.
        if (name.starts_with('\0'))
            continue;
        if (name == "/dev/stderr") {
            errors = text;
            continue;
        }
        // These are stored after the edited files, so a path that is in both ends up with the `w`
        // text.
        std::string path = normalize_path(computer.cwd, name);
        if (auto written = computer.vfs.write_as(path, Bytes(text.begin(), text.end()), computer.user, now); !written)
            return std::unexpected(write_failure(name, written.error()));
    }

    // The result.
    std::int32_t code = machine.exit_code.value_or(0);
    // Text on standard error needs the failure form even with code 0, because a plain result holds
    // only the output. The output goes along, so what was printed before `q5` is not lost.
    if (code != 0 || !errors.empty())
        return std::unexpected(Fail { std::move(errors), std::move(machine.out), {}, code, true });
    // `out` is a member and not a local variable, so without the move the return would copy it.
    return std::move(machine.out);
}

} // namespace hv::commands::sed
