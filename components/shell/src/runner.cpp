// The nested runs commands ask for: a script text with its own positional
// parameters, and command words run as one quoted command line. Both are one level
// deeper than their caller and draw on the caller's budgets.
#include "hv/shell/shell.hpp"

#include <string>
#include <utility>

#include "hv/computer/computer.hpp"

namespace hv::shell {

namespace {

class ShellRunner final : public command::NestedRunner {
public:
    CommandResult run_words(const command::Invocation& caller, std::span<const std::string> words,
        std::string_view directory) const override
    {
        return shell::run_words(caller.computer, words, directory, caller.now, caller.host, caller.depth,
            caller.budgets);
    }

    CommandOutcome run_script(const command::Invocation& caller, std::string_view text,
        std::span<const std::string> parameters, std::string_view input) const override
    {
        return shell::run_script(caller.computer, text, parameters, input, caller.now, caller.host, caller.depth,
            caller.budgets);
    }
};

} // namespace

CommandOutcome run_script(Computer& computer, std::string_view text, std::span<const std::string> parameters,
    std::string_view input, std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    // 1-2. Save the variables and the directory, then set the positional parameters.
    auto saved_env = computer.env;
    auto saved_cwd = computer.cwd;
    if (!parameters.empty()) {
        for (std::size_t i = 0; i < parameters.size(); ++i)
            computer.env[std::to_string(i)] = parameters[i];
        computer.env["#"] = std::to_string(parameters.size() - 1);
    }

    // 3-4. The nested run, then the saved state back.
    CommandResult result = execute_nested(computer, text, now, host, depth + 1, input, budgets);
    computer.env = std::move(saved_env);
    computer.cwd = std::move(saved_cwd);

    // 5. Anything but a clean run is a complete failure.
    if (result.exit_code != 0 || !result.stderr_text.empty() || !result.open.empty())
        return std::unexpected(command::Fail { std::move(result.stderr_text), std::move(result.stdout_text),
            std::move(result.open), result.exit_code, true });
    return std::move(result.stdout_text);
}

const command::NestedRunner& nested_runner()
{
    static const ShellRunner runner;
    return runner;
}

} // namespace hv::shell
