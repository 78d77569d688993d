/*
 * Runs the SQL engine's shell for one sqlite3 call. serve_sqlite3 wraps the computer's files in a
 * FilesHost, passes it to the shell with the arguments, the input and the converted clock, and
 * turns the outcome into a command result. The host lives on the stack, which suffices because the
 * shell has finished before the function returns.
 */
#include "hv/commands/sqlite/sqlite3.hpp"

#include <limits>
#include <string>
#include <vector>

#include "hv/base/utf8.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/machine_files.hpp"
#include "hv/sql/cli.hpp"

namespace hv::commands::sqlite {

namespace {

// The computer's files as the shell's Host.
class FilesHost final : public sql::cli::Host {
public:
    FilesHost(computer::Computer& computer, std::uint64_t now) : m_files(computer, now) { }
    std::expected<std::optional<Bytes>, std::string> read(std::string_view path) override { return m_files.read(path); }
    std::expected<void, std::string> write(std::string_view path, const Bytes& data) override
    {
        return m_files.write(path, data);
    }

private:
    computer::sqlite::MachineFiles m_files;
};

} // namespace

std::int64_t shell_clock(std::uint64_t world_us)
{
    constexpr auto top = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    constexpr auto offset = static_cast<std::uint64_t>(epoch_offset_us);
    // The comparison comes before the addition, so no sum beyond the signed maximum is ever cast.
    // At exactly top - offset both branches give the same value.
    return world_us >= top - offset ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(world_us + offset);
}

std::optional<command::CommandResult> serve_sqlite3(const command::Invocation& call)
{
    FilesHost host(call.computer, call.now);
    std::vector<std::string> args(call.args().begin(), call.args().end());
    sql::cli::Outcome outcome = sql::cli::run(args, call.input, host, shell_clock(call.now));
    command::CommandResult result;
    // Standard output and error carry text only: bytes of blobs that are no UTF-8 are
    // shown as replacement characters.
    result.stdout_text = utf8::lossy(outcome.stdout_text);
    result.stderr_text = utf8::lossy(outcome.stderr_text);
    result.exit_code = outcome.status;
    return result;
}

} // namespace hv::commands::sqlite
