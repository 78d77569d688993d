/*
 * Runs a token list command by command and carries the exit status from each one to the next.
 * run_list cuts the tokens at list operators, lets the last operator and status decide whether a
 * pipeline runs, and passes each stage's standard output to the next as input. run_simple handles
 * one segment: it expands the words, sets prefix assignments in computer.env, picks a handler for
 * the first word and sends the result through the sinks. Ctx is shared by the whole run and holds
 * the flow, the functions and the pending input. Once a control word changes ctx.flow, run_list
 * returns at once and leaves it set for its caller.
 */
#include <algorithm>
#include <charconv>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/dispatch.hpp"
#include "hv/shell/expansion.hpp"
#include "hv/shell/shell.hpp"
#include "name_characters.hpp"
#include "redirection.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

// Redirection operators and parentheses are not in this set, so they stay inside a segment and
// run_simple deals with them. "&" ends a segment just as ";" does, since run_list gives it no case
// of its own.
bool is_list_operator(const Token& token)
{
    return token.is_op("\n") || token.is_op(";") || token.is_op("&") || token.is_op("|") || token.is_op("&&")
        || token.is_op("||");
}

// A signed 32-bit decimal with an optional sign.
std::optional<std::int32_t> parse_status(std::string_view text)
{
    // std::from_chars accepts a leading "-" but no "+", so the plus is taken off by hand.
    bool plus = !text.empty() && text[0] == '+';
    if (plus)
        text.remove_prefix(1);
    // After a removed plus a second sign is refused here; otherwise "+-5" would reach from_chars
    // as "-5" and pass.
    if (text.empty() || text[0] == '+' || (plus && text[0] == '-'))
        return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: "2147483648" sets the error because it overflows, while "5x" parses
    // as 5 and is caught by the end pointer.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// An optional "+" and decimal digits, 1 to 4294967295.
std::optional<std::uint32_t> parse_levels(std::string_view text)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text is all digits by now, so parsing cannot stop early and overflow is the one error
    // left. "007" gives 7, while "0" and "4294967296" are refused.
    if (error != std::errc() || value == 0)
        return std::nullopt;
    return value;
}

CommandResult error_result(std::string text, std::int32_t code)
{
    CommandResult result;
    result.stderr_text = std::move(text);
    result.exit_code = code;
    return result;
}

// exit, return, break and continue: they act on the run's flow.
CommandResult control_word(const std::vector<std::string>& words, Ctx& ctx, std::int32_t status)
{
    const std::string& name = words[0];
    // Each error here returns before ctx.flow is touched, so a wrong use such as "exit 1 2" yields
    // code 2 and the list goes on.
    if (words.size() > 2)
        return error_result(name + ": too many arguments\n", 2);
    std::optional<std::string_view> argument;
    if (words.size() == 2)
        argument = words[1];
    CommandResult result;

    if (name == "exit") {
        // A bare "exit" passes on the status of the command before it, unlike a bare "return"
        // below, which yields 0.
        std::int32_t code = status;
        if (argument) {
            auto parsed = parse_status(*argument);
            if (!parsed)
                return error_result("exit: numeric argument required\n", 2);
            code = *parsed;
        }
        ctx.flow.value = Flow::Exit { code };
        result.exit_code = code;
        return result;
    }
    if (name == "return") {
        if (ctx.function_depth == 0)
            return error_result("return: not in a function\n", 2);
        std::int32_t code = 0;
        if (argument) {
            auto parsed = parse_status(*argument);
            if (!parsed)
                return error_result("return: numeric argument required\n", 2);
            code = *parsed;
        }
        ctx.flow.value = Flow::Return { code };
        result.exit_code = code;
        return result;
    }
    // The name must be "break" or "continue" from here on, because run_simple calls this for four
    // names and the other two have returned.
    if (ctx.loop_depth == 0)
        return error_result(name + ": not in a loop\n", 2);
    std::uint32_t levels = 1;
    if (argument) {
        auto parsed = parse_levels(*argument);
        if (!parsed)
            return error_result(name + ": numeric argument required\n", 2);
        // The count is not compared with ctx.loop_depth, so a number larger than the nesting is
        // stored as given.
        levels = *parsed;
    }
    if (name == "break")
        ctx.flow.value = Flow::Break { levels };
    else
        ctx.flow.value = Flow::Continue { levels };
    return result;
}

// Whether a command takes the run's pending input, by its first word and operands.
bool takes_pending_input(const Computer& computer, const std::vector<std::string>& words)
{
    static constexpr std::string_view always[] = { "tr", "sh", "tee", "bash", "xargs" };
    static constexpr std::string_view without_arguments[] = { "cat", "type", "get-content" };
    static constexpr std::string_view without_files[] = { "wc", "nl", "od", "sed", "awk", "cut", "rev", "xxd", "grep",
        "head", "tail", "sort", "uniq", "fold", "gawk", "mawk", "nawk", "shuf", "paste", "split", "expand", "base64",
        "md5sum", "strings", "sha1sum", "hexdump", "unexpand", "sha256sum", "select-string" };

    bool no_arguments = words.size() == 1;
    // An operand counts as a file when it exists in the virtual file system, not by its position.
    // So "head -n 5" still takes the input as long as no file is called "5", and "grep foo
    // notes.txt" does not if notes.txt exists.
    auto names_file = [&] {
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& operand = words[i];
            if (operand.empty() || operand[0] == '-')
                continue;
            if (computer.vfs.lookup(normalize_path(computer.cwd, operand), true))
                return true;
        }
        return false;
    };
    // The tables are in lower case, so the first word is folded before the lookups. The caller
    // makes sure there is a first word.
    std::string name = ascii::to_lower(words[0]);
    if (std::ranges::find(always, name) != std::end(always))
        return true;
    if (std::ranges::find(without_arguments, name) != std::end(without_arguments))
        return no_arguments;
    if (std::ranges::find(without_files, name) != std::end(without_files))
        return !names_file();
    if (name == "sqlite3") {
        // The SQL shell reads standard input with no argument or one database file;
        // options, and the words after the options that take one, are skipped.
        static constexpr std::string_view with_value[] = { "cmd", "init", "newline", "separator", "nullvalue" };
        std::size_t arguments = 0;
        bool in_options = true;
        for (std::size_t i = 1; i < words.size(); ++i) {
            std::string_view word = words[i];
            // Once a plain word has been seen, later words count as arguments even if they begin
            // with "-".
            if (in_options && word.starts_with("-")) {
                // One or two dashes are cut, so "-cmd" and "--cmd" match the same entry. In
                // "sqlite3 -separator , app.db" the "," is skipped with its option and one
                // argument is left, so the input is taken; a database file followed by a statement
                // makes two, and it is not.
                std::string_view option = word.substr(word.starts_with("--") ? 2 : 1);
                if (std::ranges::find(with_value, option) != std::end(with_value))
                    ++i;
                continue;
            }
            in_options = false;
            ++arguments;
        }
        return arguments <= 1;
    }
    // Any other command takes the input if its first word, in its original case, has a runtime.
    return runtime_for(words[0]).has_value();
}

// Needs at least one character before the first "=", all of them name characters. "A=" and "A=b=c"
// pass, and "=x" does not. The value is not looked at.
bool is_assignment(std::string_view word)
{
    auto equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return false;
    for (char32_t c : utf8::to_u32(word.substr(0, equals), utf8::Replace::each_byte)) {
        if (!is_name_character(c))
            return false;
    }
    return true;
}

// An assignment as written, before expansion: NAME= in the word's first, bare part.
bool is_written_assignment(const Token& token)
{
    // The name and the "=" must both lie in the first part, so A="b c" qualifies, while a word
    // whose name is quoted is an ordinary argument.
    return !token.parts.empty() && token.parts[0].quoting == Quoting::Bare && is_assignment(token.parts[0].text);
}

} // namespace

// Returns the status of the last command that ran, or the given status if none did. The texts, the
// clear flag and the opened items are added to out, but the exit code is handed back as the return
// value and not stored there.
std::int32_t run_list(Computer& computer, std::span<const Token> tokens, Ctx& ctx, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, CommandResult& out, std::int32_t status, std::string_view stdin_text)
{
    std::size_t position = 0;
    std::string previous;
    std::string input(stdin_text);

    while (true) {
        // 1. The previous operator decides whether this segment runs.
        bool runs = !((previous == "&&" && status != 0) || (previous == "||" && status == 0));

        // 2. The end of the list.
        if (position >= tokens.size())
            return status;

        // A pipeline runs or is skipped as one, so its later stages come back here.
        while (true) {
            // 3. The segment reaches the next list operator.
            std::size_t end = position;
            // Stops at the operator itself or at the end of the tokens, so the segment is the
            // half-open range from position to end.
            while (end < tokens.size() && !is_list_operator(tokens[end]))
                ++end;

            // 4. An empty segment: skip its operator, drop the input.
            if (end == position) {
                // The previous operator is left as it was. In "a &&", a line break and then "b",
                // the empty segment between them does not cut the link, and b still depends on the
                // status of a.
                ++position;
                input.clear();
                break;
            }

            // 5-7. Run the segment under the command budget and merge its result.
            std::string pipe_text;
            if (runs) {
                CommandResult result;
                // A command refused by the budget gets status 2 without being run. The loop does
                // not stop there, so what follows is judged by that status like after any failed
                // command.
                if (ctx.take_command()) {
                    result = run_simple(computer, tokens.subspan(position, end - position), ctx, now, host, depth,
                        status, input);
                } else {
                    result.exit_code = 2;
                }
                // Standard error, the clear flag and opened items are kept from every stage that
                // runs. Standard output is held back in pipe_text, because it may be the input of
                // the next stage.
                out.clear = out.clear || result.clear;
                out.open.insert(out.open.end(), result.open.begin(), result.open.end());
                out.stderr_text += result.stderr_text;
                status = result.exit_code;
                pipe_text = std::move(result.stdout_text);
                // A control word has changed the flow, so the rest of the list must not run. The
                // held output is added first, or it would be lost with this early return.
                if (!ctx.flow.is_normal()) {
                    out.stdout_text += pipe_text;
                    return status;
                }
            }

            // 8. What follows the segment.
            if (end >= tokens.size()) {
                if (runs)
                    out.stdout_text += pipe_text;
                position = end;
                previous.clear();
                break;
            }
            const Token& op = tokens[end];
            if (op.is_op("|")) {
                // This is found after the stage before the "|" has had its turn, so that command's
                // effects remain even though the list ends with status 2.
                if (end + 1 >= tokens.size()) {
                    out.stderr_text += "shell: missing pipeline command\n";
                    return 2;
                }
                // The inner loop goes on without computing runs again, so a skipped pipeline is
                // skipped whole. In "false && a | b || c" both a and b are passed over, the status
                // stays 1, and c runs.
                input = std::move(pipe_text);
                position = end + 1;
                continue;
            }
            if (runs)
                out.stdout_text += pipe_text;
            // A new pipeline starts without input, so neither the text given to run_list nor
            // earlier output reaches past the first pipeline.
            input.clear();
            previous = op.op;
            position = end + 1;
            break;
        }
    }
}

// Runs one segment that holds no list operators. Errors while words and redirections are being
// read return directly, before any prefix assignment is set and without passing through dispatch.
CommandResult run_simple(Computer& computer, std::span<const Token> segment, Ctx& ctx, std::uint64_t now,
    ShellHost& host, std::uint32_t depth, std::int32_t status, std::string_view stdin_text)
{
    // 1. Expand words and set up redirections, in the order they are written. A
    //    leading assignment written as NAME=... keeps its whole value as one word.
    std::vector<std::string> words;
    Sinks sinks = default_sinks();
    std::string input(stdin_text);
    // Turns false at the first word that is not a written assignment and stays false. Redirections
    // do not change it, so in "A=1 >f B=2" both assignments are leading.
    bool leading = true;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const Token& token = segment[i];
        if (token.is_op("(") || token.is_op(")"))
            return error_result("shell: unexpected `" + token.op + "`\n", 2);
        if (token.is_op()) {
            const Token* target = nullptr;
            // A duplication is complete in itself. Other operators use up the next token as their
            // target, so it does not also become an argument; a missing target goes on as a null
            // pointer.
            if (!is_duplication(token.op)) {
                target = i + 1 < segment.size() ? &segment[i + 1] : nullptr;
                ++i;
            }
            if (auto failure = apply_redirection(token.op, target, sinks, input, computer, status, now, host, depth, *ctx.budgets))
                return error_result(std::move(failure->message), failure->code);
            continue;
        }
        leading = leading && is_written_assignment(token);
        if (leading) {
            // No splitting, braces or wildcards here: with X set to "b c", A=$X gives the single
            // word "A=b c", where expand_argument would give two. All words are expanded before
            // step 3, so they see the variables as they were before this command's own
            // assignments.
            auto text = word(token, computer, status, now, host, depth, *ctx.budgets);
            if (!text)
                return error_result(std::move(text.error()), 1);
            words.push_back(std::move(*text));
            continue;
        }
        auto items = expand_argument(token, computer, status, now, host, depth, *ctx.budgets);
        if (!items)
            return error_result(std::move(items.error()), 1);
        words.insert(words.end(), std::make_move_iterator(items->begin()), std::make_move_iterator(items->end()));
    }

    // 2. Pending input, decided on the words before assignments are taken off.
    if (input.empty() && ctx.input && !words.empty() && words[0] != "read" && takes_pending_input(computer, words)) {
        // The first command that takes the pending input takes all of it, and the reset leaves
        // none for later ones. Text already in hand, such as piped output, keeps it untouched.
        // "read" is left out here and can still find it through ctx.
        input = std::move(*ctx.input);
        ctx.input.reset();
    }

    // 3. Prefix assignments, remembered for undoing.
    std::vector<std::pair<std::string, std::optional<std::string>>> restore;
    std::size_t first = 0;
    while (first < words.size() && is_assignment(words[first])) {
        const std::string& text = words[first];
        auto equals = text.find('=');
        std::string name = text.substr(0, equals);
        auto previous = computer.env.find(name);
        // The old value is noted before it is overwritten. An empty optional means the name was
        // not set, so undoing erases it instead of leaving an empty variable.
        restore.emplace_back(name,
            previous == computer.env.end() ? std::nullopt : std::optional<std::string>(previous->second));
        computer.env[name] = text.substr(equals + 1);
        ++first;
    }
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(first));

    CommandResult result;
    if (!words.empty()) {
        // 4-5. Assignments alone stay; otherwise run the command by its first word.
        const std::string& name = words[0];
        // The order settles which meaning a name has: control words first, then builtins, then
        // functions, then other commands. A function named like a control word or builtin is
        // therefore not reached by that name.
        if (name == "exit" || name == "return" || name == "break" || name == "continue") {
            result = control_word(words, ctx, status);
        } else if (auto builtin = shell_builtin(computer, words, input, ctx, now, host, depth)) {
            result = std::move(*builtin);
        } else if (auto function = ctx.functions.find(name); function != ctx.functions.end()) {
            SharedNodes body = function->second; // the call may redefine the function
            result = call_function(computer, words, *body, ctx, now, host, depth);
        } else {
            // On success the returned text is the standard output. A failure can still carry
            // partial output and opened items, and these are kept along with its code.
            auto outcome = run(computer, words, input, now, host, depth, *ctx.budgets);
            if (outcome) {
                result.stdout_text = std::move(*outcome);
                std::string lower = ascii::to_lower(name);
                result.clear = lower == "cls" || lower == "clear";
            } else {
                Fail& fail = outcome.error();
                result.stdout_text = std::move(fail.stdout_text);
                result.open = std::move(fail.open);
                result.exit_code = fail.code;
                // The message ends with exactly one line feed and names the command once. For
                // "cat", the message "x: no such file" becomes "cat: x: no such file", while one
                // that already starts with "cat: " or is marked raw gets no prefix.
                if (!fail.message.empty()) {
                    std::string message = fail.message;
                    while (message.ends_with('\n'))
                        message.pop_back();
                    if (!fail.raw && !fail.message.starts_with(name + ": "))
                        message = name + ": " + message;
                    result.stderr_text = message + "\n";
                }
            }
        }

        // 6. Undo the prefix assignments, last first.
        for (auto entry = restore.rbegin(); entry != restore.rend(); ++entry) {
            if (entry->second)
                computer.env[entry->first] = *entry->second;
            else
                computer.env.erase(entry->first);
        }
    }

    // 7. Deliver the output through the sinks.
    dispatch(computer, result, sinks, now);
    return result;
}

} // namespace hv::shell
