// A small machine and a fake world host for the shell's tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hv/computer/computer.hpp"
#include "hv/computer/shell/host.hpp"
#include "hv/computer/shell/shell.hpp"

namespace hv::computer::shell::testing {

// Records what the shell asks of the world; `advance` moves a clock of its own.
class FakeHost final : public ShellHost {
public:
    std::uint64_t tick = 0;
    std::vector<std::uint64_t> cleaned;
    std::vector<std::uint64_t> advanced;
    bool refuse_advance = false;

    std::expected<protocol::HttpResponse, std::string> http(const protocol::HttpRequest&) override
    {
        return std::unexpected(std::string("network: no route"));
    }
    void cleanup_process(std::uint64_t pid) override { cleaned.push_back(pid); }
    std::expected<std::uint64_t, std::string> advance(std::uint64_t microseconds) override
    {
        if (refuse_advance)
            return std::unexpected(std::string("clock adapter unavailable"));
        advanced.push_back(microseconds);
        tick += microseconds;
        return tick;
    }
    std::expected<std::string, std::string> start_service(std::string_view, std::uint64_t) override
    {
        return std::unexpected(std::string("service adapter unavailable"));
    }
    std::uint64_t entropy() override { return ++m_entropy; }
    std::optional<std::uint64_t> now_tick() override { return tick; }
    protocol::Result<protocol::HttpResponse> http_exchange(const protocol::HttpRequest&) override
    {
        return std::unexpected(protocol::SimError { "network", "no route", std::nullopt });
    }
    protocol::Result<std::string> resolve_name(std::string_view) override
    {
        return std::unexpected(protocol::SimError { "unavailable", "no dns", std::nullopt });
    }
    protocol::Result<std::string> probe_tcp(std::string_view, std::uint16_t) override
    {
        return std::unexpected(protocol::SimError { "unavailable", "no route", std::nullopt });
    }

private:
    std::uint64_t m_entropy = 0;
};

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A posix machine "box" with user "ana", a home, /tmp, /bin and /usr/bin.
inline Computer machine(std::string dialect = "posix")
{
    Computer computer;
    computer.id = "box";
    computer.user = "ana";
    computer.os_family = "linux";
    computer.dialect = std::move(dialect);
    computer.cwd = "/home/ana";
    computer.env = { { "HOME", "/home/ana" }, { "PATH", "/usr/bin:/bin" }, { "USER", "ana" } };
    computer.vfs = Vfs::create(true);
    (void)computer.vfs.mkdir_all("/home/ana", "ana", 0);
    (void)computer.vfs.mkdir_all("/tmp", "ana", 0);
    (void)computer.vfs.mkdir_all("/bin", "root", 0);
    (void)computer.vfs.mkdir_all("/usr/bin", "root", 0);
    computer.processes = ProcessTable::create();
    computer.hardware.cpus = 4;
    return computer;
}

// Writes a file owned by ana with the given mode.
inline void put_file(Computer& computer, std::string_view path, std::string_view text, std::uint16_t mode = 0644)
{
    (void)computer.vfs.write_inner(path, bytes_of(text), "ana", 0);
    (void)computer.vfs.chmod_as(path, mode, "root");
}

// Runs one command line at depth 0 with an optional pending input.
inline CommandResult run_line(Computer& computer, std::string_view text,
    std::optional<std::string_view> input = std::nullopt)
{
    FakeHost host;
    return execute_with_input(computer, text, 1000, host, 0, input);
}

// Pids of processes that are neither exited nor init.
inline std::vector<std::uint64_t> live_shells(const Computer& computer)
{
    std::vector<std::uint64_t> out;
    for (const auto& process : computer.processes.list()) {
        if (process.pid != 1 && process.state.is_live())
            out.push_back(process.pid);
    }
    return out;
}

} // namespace hv::computer::shell::testing
