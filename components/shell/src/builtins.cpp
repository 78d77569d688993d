/*
 * Runs the builtins that act on the calling shell itself: they set variables in the computer's
 * environment and keep their progress in the run's Ctx, so their effects outlast the command.
 * stateful_builtin picks the handler by the command word, and each handler answers a CommandResult
 * of its own. Misuse gives status 2 with a message; status 1 stands for a file that cannot be
 * read, input that has run out or the end of the options. Ctx carries the pending input, the
 * scopes of local variables and the scan position of getopts from one call to the next.
 */
#include "builtins.hpp"

#include <algorithm>
#include <charconv>

#include "hv/base/utf8.hpp"
#include "hv/command/options.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/expansion.hpp"
#include "hv/shell/grammar.hpp"
#include "hv/shell/lexer.hpp"
#include "hv/shell/positional.hpp"
#include "hv/shell/shell.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

CommandResult status_result(std::string error_text, std::int32_t code)
{
    CommandResult result;
    result.stderr_text = std::move(error_text);
    result.exit_code = code;
    return result;
}

// The file runs in the caller's Ctx and environment, so variables it sets remain. Access, encoding
// and syntax are all checked before any state changes; a file refused for one of these has run
// nothing.
CommandResult source(Computer& computer, std::span<const std::string> words, Ctx& ctx, std::uint64_t now,
    ShellHost& host, std::uint32_t depth)
{
    const std::string& name = words[0];

    // 1-2. A file operand, within the nesting limit.
    if (words.size() < 2)
        return status_result(name + ": missing file\n", 2);
    // The file's nodes run at depth + 1, so a file that sources itself ends here instead of
    // exhausting the native stack.
    if (depth >= max_nesting_depth)
        return status_result("shell: execution nesting exceeds 32\n", 2);

    // 3. Read it as the computer's user.
    std::string path = normalize_path(computer.cwd, words[1]);
    // The read below takes no user, so permissions are enforced by this check alone and it has to
    // come first.
    auto readable = computer.vfs.check_access(path, computer.user, true, false, false);
    if (!readable)
        return status_result(name + ": " + readable.error().display() + "\n", 1);
    auto bytes = computer.vfs.read(path);
    if (!bytes)
        return status_result(name + ": " + bytes.error().display() + "\n", 1);

    // 4-5. UTF-8 text that lexes and parses.
    std::string text(bytes->begin(), bytes->end());
    if (!utf8::is_valid(text))
        return status_result(name + ": file is not UTF-8\n", 2);
    auto tokens = lex(text, is_powershell(computer));
    if (!tokens)
        return status_result(name + ": " + tokens.error() + "\n", 2);
    auto program = Grammar::program(*tokens);
    if (!program)
        return status_result(name + ": " + program.error() + "\n", 2);

    // 6-7. The file's positional parameters; `return` acts inside it.
    PositionalSet saved = swap_positional(computer, words.subspan(1));
    ++ctx.function_depth;

    // 8. Its nodes, one level deeper.
    CommandResult result;
    // The incoming status 0 is also the answer for a file without commands, since run_nodes
    // returns it when nothing ran.
    std::int32_t status = run_nodes(computer, *program, ctx, now, host, depth + 1, result, 0);

    // 9. `return` ends the file; other transfers stay for the caller.
    status = leave_function(ctx, status);

    // 10. The caller's positional parameters.
    restore_positional(computer, saved);
    result.exit_code = status;
    return result;
}

std::string trim(std::u32string_view text) { return std::string(utf8::trim_white_space(utf8::from_u32(text))); }

// Words are all checked before input is taken, so a misuse leaves the pending input whole. With
// "a\nb" pending, the first call reads "a" with status 0, the second "b" with status 1, and a
// third finds nothing and sets no variable.
CommandResult read_line(Computer& computer, std::span<const std::string> words, std::string_view input, Ctx& ctx)
{
    // 1. Options (-r, which changes nothing) and names.
    std::vector<std::string> names;
    for (const auto& word : words.subspan(1)) {
        if (word.size() > 2 && word.starts_with("--"))
            return status_result(unrecognized_option("read", word.substr(2)).message + "\n", 2);
        if (word.size() > 1 && word[0] == '-') {
            for (char32_t c : utf8::to_u32(std::string_view(word).substr(1), utf8::Replace::each_byte)) {
                if (c != U'r')
                    return status_result(invalid_option("read", c).message + "\n", 2);
            }
            continue;
        }
        if (!valid_name(word))
            return status_result("read: `" + word + "` is not a valid name\n", 2);
        names.push_back(word);
    }

    // 2. The command's own input, or the run's pending input, which this consumes.
    std::string own;
    std::string* buffer = &own;
    // The command's own input is copied, so lines after the first are gone when the call returns.
    // Pending input is edited in place through the pointer, which lets a loop of reads move on
    // line by line.
    if (!input.empty()) {
        own = input;
    } else {
        if (!ctx.input)
            ctx.input.emplace();
        buffer = &*ctx.input;
    }

    // 3. Nothing to read.
    if (buffer->empty())
        return status_result({}, 1);

    // 4. One line; without a line break it is the rest, and the status is 1.
    std::int32_t status = 0;
    std::string line;
    if (auto newline = buffer->find('\n'); newline != std::string::npos) {
        line = buffer->substr(0, newline);
        buffer->erase(0, newline + 1);
    } else {
        line = std::exchange(*buffer, {});
        // The variables are still set from this last piece; the status only tells that no line
        // break ended it.
        status = 1;
    }
    // The line has already left the buffer, so a later read goes on after it; no variable is
    // changed.
    if (line.size() > max_expansion_bytes)
        return status_result("read: line exceeds " + std::to_string(max_expansion_bytes) + " bytes\n", 1);

    // 5. REPLY without names.
    std::u32string rest = utf8::to_u32(line, utf8::Replace::each_byte);
    if (names.empty()) {
        computer.env["REPLY"] = trim(rest);
        return status_result({}, status);
    }

    // 6. One word per name, the last taking the rest.
    std::size_t position = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For "one two  three" and the names a and b, a is "one" and b "two  three", with its
        // inner blanks kept. With more names than words, the names left over are set to empty
        // strings.
        if (i + 1 == names.size()) {
            computer.env[names[i]] = trim(std::u32string_view(rest).substr(std::min(position, rest.size())));
            break;
        }
        while (position < rest.size() && utf8::is_white_space(rest[position]))
            ++position;
        std::size_t end = position;
        while (end < rest.size() && !utf8::is_white_space(rest[end]))
            ++end;
        computer.env[names[i]] = utf8::from_u32(std::u32string_view(rest).substr(position, end - position));
        position = end;
    }

    // 7. No output.
    return status_result({}, status);
}

// Works on the innermost scope. Operands are applied one at a time, so those before an invalid
// name stay in effect.
CommandResult local(Computer& computer, std::span<const std::string> words, Ctx& ctx)
{
    // 1-2. Inside a function, with operands.
    if (ctx.scopes.empty())
        return status_result("local: not in a function\n", 2);
    if (words.size() < 2)
        return status_result("local: missing name\n", 2);

    for (const auto& word : words.subspan(1)) {
        // 3. name or name=value.
        auto equals = word.find('=');
        // Only the first "=" divides, so "x=a=b" sets x to "a=b"; without one, substr takes the
        // whole word.
        std::string name = word.substr(0, equals);
        if (!valid_name(name))
            return status_result("local: `" + name + "` is not a valid name\n", 2);

        // 4. The first `local` of a name in this call remembers its value.
        auto& scope = ctx.scopes.back();
        bool known = std::ranges::any_of(scope, [&](const auto& entry) { return entry.first == name; });
        // A second `local x` must not record the value the first one set, or the caller's would be
        // lost. An empty optional marks a name that was unset, as distinct from one set to an
        // empty string.
        if (!known) {
            auto found = computer.env.find(name);
            scope.emplace_back(name,
                found == computer.env.end() ? std::nullopt : std::optional<std::string>(found->second));
        }

        // 5. Set, or remove without a value.
        if (equals == std::string::npos)
            computer.env.erase(name);
        else
            computer.env[name] = word.substr(equals + 1);
    }

    // 6. Done.
    return status_result({}, 0);
}

// OPTIND as an unsigned decimal with one optional "+", not 0; 1 otherwise.
std::uint64_t option_index(const Computer& computer)
{
    auto found = computer.env.find("OPTIND");
    if (found == computer.env.end())
        return 1;
    std::string_view text = found->second;
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return 1;
    std::uint64_t value = 0;
    // The text is all digits by now, so only a number too large for 64 bits can fail here; it
    // counts as 1 too.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value == 0)
        return 1;
    return value;
}

// Each call delivers one option. With OPTSTRING "ab:" and the arguments "-ab" "x", the first call
// gives a, keeps OPTIND at 1 and stores offset 2; the second gives b with OPTARG "x" and sets
// OPTIND to 3; the third finds 3 above the count of 2 and ends with "?" and status 1.
CommandResult getopts(Computer& computer, std::span<const std::string> words, Ctx& ctx)
{
    // 1-2. OPTSTRING and NAME.
    if (words.size() < 3)
        return status_result("getopts: usage: getopts OPTSTRING NAME [ARG\u2026]\n", 2);
    const std::string& variable = words[2];
    if (!valid_name(variable))
        return status_result("getopts: `" + variable + "` is not a valid name\n", 2);

    // 3. Silent mode and the option letters.
    std::u32string optstring = utf8::to_u32(words[1], utf8::Replace::each_byte);
    bool silent = !optstring.empty() && optstring[0] == U':';
    // With nothing but colons the search finds no position, and the minimum turns that into an
    // empty list of letters.
    std::u32string letters = optstring.substr(std::min(optstring.find_first_not_of(U':'), optstring.size()));

    // 4. The arguments: the words given, or the positional parameters.
    std::vector<std::string> arguments;
    if (words.size() > 3)
        arguments.assign(words.begin() + 3, words.end());
    else
        arguments = positional_values(computer);
    const std::uint64_t count = arguments.size();

    // The index is written twice so that the next call can tell whether the script has assigned
    // OPTIND in between.
    auto set_index = [&](std::uint64_t index) {
        computer.env["OPTIND"] = std::to_string(index);
        ctx.getopts_optind = index;
    };
    auto finish = [&](std::uint64_t index) {
        set_index(index);
        computer.env[variable] = "?";
        ctx.getopts_offset = 0;
        return status_result({}, 1);
    };

    // 5-6. The index, and the position inside a grouped word when it is unchanged.
    std::uint64_t index = option_index(computer);
    // An offset belongs to the word it was stored for; under another index it would skip letters
    // at the start of a different word.
    if (index != ctx.getopts_optind)
        ctx.getopts_offset = 0;

    // 7-8. The word being scanned and the position in it.
    std::u32string word;
    std::uint64_t position = 0;
    auto open_word = [&](std::uint64_t at) -> std::optional<std::uint64_t> {
        // Answers the index to finish with, or none when the word has options.
        if (at > count)
            return count + 1;
        // Indexes count from 1, so `at` must not be 0; option_index keeps to that. A plain word
        // answers its own index, while "--" is passed over, leaving OPTIND at the first operand.
        const std::string& text = arguments[at - 1];
        if (text.empty() || text == "-" || text[0] != '-')
            return at;
        if (text == "--")
            return at + 1;
        word = utf8::to_u32(text, utf8::Replace::each_byte);
        return std::nullopt;
    };
    if (index > count)
        return finish(index);
    if (auto done = open_word(index))
        return finish(*done);
    // Position 0 is the "-", so scanning starts no earlier than 1.
    position = std::max<std::uint64_t>(ctx.getopts_offset, 1);
    // The stored offset can lie past the end when the arguments differ from the last call's though
    // OPTIND is the same. One step is enough: a word that open_word accepts has a character after
    // its "-", so position 1 exists.
    while (position >= word.size()) {
        ctx.getopts_offset = 0;
        ++index;
        if (auto done = open_word(index))
            return finish(*done);
        position = 1;
    }

    // 9. The option letter at the position.
    char32_t c = word[position];
    // A next position of 0 means the word is used up, and the index then moves to the next word.
    std::uint64_t next_position = position + 1 < word.size() ? position + 1 : 0;
    std::uint64_t next_index = next_position != 0 ? index : index + 1;
    std::string letter;
    utf8::append(letter, c);
    auto where = letters.find(c);
    CommandResult result;

    // 9.1. Not an option.
    if (where == std::u32string::npos || c == U':') {
        computer.env[variable] = "?";
        set_index(next_index);
        ctx.getopts_offset = next_position;
        if (silent) {
            computer.env["OPTARG"] = letter;
        } else {
            computer.env.erase("OPTARG");
            result.stderr_text = "getopts: illegal option -- " + letter + "\n";
        }
        return result;
    }

    // 9.2. An option with an argument: the rest of the word, or the next word.
    if (where + 1 < letters.size() && letters[where + 1] == U':') {
        ctx.getopts_offset = 0;
        // "-bfoo" gives "foo" and uses one word. Otherwise the next word is taken whatever it
        // holds, even with a leading "-"; as indexes count from 1, arguments[index] is that next
        // word, and two words are used.
        if (position + 1 < word.size()) {
            computer.env["OPTARG"] = utf8::from_u32(std::u32string_view(word).substr(position + 1));
            computer.env[variable] = letter;
            set_index(index + 1);
        } else if (index < count) {
            computer.env["OPTARG"] = arguments[index];
            computer.env[variable] = letter;
            set_index(index + 2);
        } else {
            if (silent) {
                computer.env[variable] = ":";
                computer.env["OPTARG"] = letter;
            } else {
                computer.env[variable] = "?";
                computer.env.erase("OPTARG");
                result.stderr_text = "getopts: option requires an argument -- " + letter + "\n";
            }
            set_index(index + 1);
        }
        return result;
    }

    // 9.3. A plain option.
    computer.env[variable] = letter;
    set_index(next_index);
    ctx.getopts_offset = next_position;
    // Removed so that the script does not see the argument of an earlier option.
    computer.env.erase("OPTARG");
    return result;
}

} // namespace

// `words` must not be empty. No value means that the word is none of these builtins and nothing
// was done; a builtin that fails still answers a result.
std::optional<CommandResult> stateful_builtin(Computer& computer, std::span<const std::string> words,
    std::string_view input, Ctx& ctx, std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    const std::string& name = words[0];
    if (name == "source" || name == ".")
        return source(computer, words, ctx, now, host, depth);
    if (name == "read")
        return read_line(computer, words, input, ctx);
    if (name == "local")
        return local(computer, words, ctx);
    if (name == "getopts")
        return getopts(computer, words, ctx);
    return std::nullopt;
}

} // namespace hv::shell
