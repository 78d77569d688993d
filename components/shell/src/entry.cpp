#include <charconv>

#include "hv/computer/computer.hpp"
#include "hv/shell/expansion.hpp"
#include "hv/shell/grammar.hpp"
#include "hv/shell/lexer.hpp"
#include "hv/shell/shell.hpp"

namespace hv::shell {

using namespace computer;

namespace {

CommandResult refusal(std::string message) { return CommandResult::make(std::move(message)); }

bool is_joiner(const Token& token) { return token.is_op("|") || token.is_op("&&") || token.is_op("||"); }

// A sleep duration in microseconds: whole seconds, optionally "." and up to six
// decimal places.
std::expected<std::uint64_t, std::string> parse_duration(std::string_view text)
{
    auto dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view {} : text.substr(dot + 1);
    if (fraction.size() > 6 || fraction.find_first_not_of("0123456789") != std::string_view::npos)
        return std::unexpected(std::string("duration must have at most six decimal places"));
    if (!whole.empty() && whole[0] == '+')
        whole.remove_prefix(1);
    if (whole.empty() || whole.find_first_not_of("0123456789") != std::string_view::npos)
        return std::unexpected(std::string("invalid duration"));
    std::uint64_t seconds = 0;
    auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    if (error != std::errc() || end != whole.data() + whole.size())
        return std::unexpected(std::string("invalid duration"));
    std::uint64_t micros = 0;
    for (std::size_t i = 0; i < 6; ++i)
        micros = micros * 10 + (i < fraction.size() ? static_cast<std::uint64_t>(fraction[i] - '0') : 0);
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(seconds, std::uint64_t { 1000000 }, &total)
        || __builtin_add_overflow(total, micros, &total))
        return std::unexpected(std::string("duration overflow"));
    return total;
}

// The standalone "sleep N" and "sleep N &": world time moves (or a sleeping
// process is left behind) without the general machinery.
bool is_sleep_line(const Tokens& tokens)
{
    bool shape = tokens.size() == 2 || (tokens.size() == 3 && tokens[2].is_op("&"));
    return shape && tokens[0].is_word() && tokens[0].parts.size() == 1 && tokens[0].parts[0].text == "sleep";
}

CommandResult run_sleep(Computer& computer, const Tokens& tokens, std::uint64_t pid, std::uint64_t now,
    ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    auto attempt = [&]() -> std::expected<void, std::string> {
        // 1-3. The operand as one word, as a duration, as a deadline.
        auto text = word(tokens[1], computer, 0, now, host, depth, budgets);
        if (!text)
            return std::unexpected(text.error());
        auto micros = parse_duration(*text);
        if (!micros)
            return std::unexpected(micros.error());
        std::uint64_t deadline = 0;
        if (__builtin_add_overflow(now, *micros, &deadline))
            return std::unexpected(std::string("sleep deadline overflow"));

        // 4. The run's own process sleeps and ends with 0 when it wakes.
        if (auto slept = computer.processes.sleep(pid, deadline); !slept)
            return std::unexpected(slept.error());
        computer.processes.processes.make_mut().at(pid).wake_exit = 0;

        // 5. In the foreground, world time moves to the deadline.
        if (tokens.size() == 2) {
            auto tick = host.advance(deadline - now);
            if (!tick)
                return std::unexpected(tick.error());
            computer.processes.advance(*tick);
            host.cleanup_process(pid);
        }
        return {};
    };

    CommandResult result;
    result.pid = pid;
    if (auto done = attempt(); !done) {
        (void)computer.processes.exit(pid, 1, now);
        host.cleanup_process(pid);
        result.stderr_text = std::move(done.error());
        result.exit_code = 1;
    }
    return result;
}

} // namespace

bool is_powershell(const Computer& computer) { return computer.dialect == "powershell"; }

CommandResult execute_with_input(Computer& computer, std::string_view text, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, std::optional<std::string_view> input)
{
    Budgets budgets;
    return execute_nested(computer, text, now, host, depth, input, budgets);
}

CommandResult execute_nested(Computer& computer, std::string_view text, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, std::optional<std::string_view> input, Budgets& budgets)
{
    // 1-2. Limits, before anything else.
    if (depth > max_nesting_depth)
        return refusal("shell: execution nesting exceeds 32\n");
    if (text.size() > max_command_bytes)
        return refusal("shell: command exceeds 64 KiB limit\n");

    // 3. Lex in the computer's dialect.
    auto tokens = lex(text, is_powershell(computer));
    if (!tokens)
        return refusal("shell: " + tokens.error() + "\n");

    // 4. A joining operator at either end.
    if (!tokens->empty()) {
        if (is_joiner(tokens->back()))
            return refusal("shell: missing command after operator\n");
        if (is_joiner(tokens->front()))
            return refusal("shell: unexpected operator\n");
    }

    // 5. Parse.
    auto nodes = Grammar::program(*tokens);
    if (!nodes)
        return refusal("shell: " + nodes.error() + "\n");

    // 6. The shell process of this run. World time may have moved on since the caller
    //    took `now` (a sleep in an earlier nested run of the same line): the run starts
    //    from the world's tick then, so nothing it leaves is due in the past.
    if (auto tick = host.now_tick(); tick && *tick > now)
        now = *tick;
    std::uint64_t pid = computer.processes.spawn_on(1, computer.user, text, now, "pts/0");

    // 7. The standalone sleep.
    if (is_sleep_line(*tokens))
        return run_sleep(computer, *tokens, pid, now, host, depth, budgets);

    // 8. Run the nodes in a fresh context.
    Ctx ctx = Ctx::create(input ? std::optional<std::string>(std::string(*input)) : std::nullopt, budgets);
    CommandResult result;
    std::int32_t status = run_nodes(computer, *nodes, ctx, now, host, depth, result, 0);

    // 9. Settle the flow left at the top.
    if (const auto* fatal = ctx.flow.get<Flow::Fatal>()) {
        result.stderr_text += "shell: " + fatal->message + "\n";
        status = 2;
    } else if (const auto* exit = ctx.flow.get<Flow::Exit>()) {
        status = exit->status;
    }

    // 10. End the process.
    result.exit_code = status;
    result.pid = pid;
    (void)computer.processes.exit(pid, status, now);
    host.cleanup_process(pid);
    return result;
}

CommandResult run_piped(Computer& computer, std::string_view text, std::string_view stdin_text, std::uint64_t now,
    ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    CommandResult result;
    if (depth >= max_nesting_depth) {
        result.stderr_text = "shell: execution nesting exceeds 32\n";
        result.exit_code = 2;
        return result;
    }
    auto tokens = lex(text, is_powershell(computer));
    if (!tokens) {
        result.stderr_text = "shell: " + tokens.error() + "\n";
        result.exit_code = 2;
        return result;
    }
    if (tokens->empty())
        return result;
    Ctx ctx = Ctx::create(std::nullopt, budgets);
    result.exit_code = run_list(computer, *tokens, ctx, now, host, depth + 1, result, 0, stdin_text);
    return result;
}

std::string quote_word(std::string_view word, bool powershell)
{
    // Inside single quotes every character stands for itself in both dialects; a
    // single quote closes the quote, is escaped, and a new quote opens.
    std::string_view escaped_quote = powershell ? "'`''" : "'\\''";
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += escaped_quote;
        else
            out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

CommandResult run_words(Computer& computer, std::span<const std::string> words, std::string_view directory,
    std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    Budgets budgets;
    return run_words(computer, words, directory, now, host, depth, budgets);
}

CommandResult run_words(Computer& computer, std::span<const std::string> words, std::string_view directory,
    std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    bool powershell = is_powershell(computer);
    std::string line;
    for (const auto& word : words) {
        if (!line.empty())
            line.push_back(' ');
        line += quote_word(word, powershell);
    }
    std::string saved = std::exchange(computer.cwd, std::string(directory));
    CommandResult result = execute_nested(computer, line, now, host, depth + 1, std::nullopt, budgets);
    computer.cwd = std::move(saved);
    return result;
}

} // namespace hv::shell
