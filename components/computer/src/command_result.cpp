/*
 * Builds error results from a bare message and defines a result's JSON form, where stdout_text and
 * stderr_text go under "stdout" and "stderr".
 */
#include "hv/computer/command_result.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

CommandResult CommandResult::make(std::string message)
{
    CommandResult result;
    result.stderr_text = std::move(message);
    result.exit_code = 2;
    return result;
}

json::Value CommandResult::serialize() const { return json_value(*this); }

// An empty `open` is not written, so reading has to accept its absence.
HV_JSON_RECORD(CommandResult, "CommandResult",
    field("stdout", &CommandResult::stdout_text),
    field("stderr", &CommandResult::stderr_text),
    field("exit_code", &CommandResult::exit_code),
    field("pid", &CommandResult::pid),
    field("clear", &CommandResult::clear),
    field("open", &CommandResult::open).or_default().omit_if_empty())

} // namespace hv::computer
