// Helpers of the system command tests: a command line run on the test machine at
// a chosen tick through a host the test can inspect afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "hv/command/testing/machine.hpp"
#include "hv/commands/testing/outcome.hpp"
#include "hv/shell/shell.hpp"

namespace hv::commands::testing {

using computer::Computer;
using computer::FileDescriptor;
using computer::Process;
using computer::ProcessState;
using command::testing::bytes_of;
using command::testing::machine;
using command::testing::put_file;

// A world that answers requests from a table by URL, starts services from a table
// by unit, and records what it was asked; its clock moves as the line asks.
class WorldHost final : public command::testing::FakeHost {
public:
    std::vector<protocol::HttpRequest> requests;
    std::map<std::string, protocol::HttpResponse> pages;          // by URL
    std::map<std::string, std::string> services;                 // unit to listener
    std::vector<std::pair<std::string, std::uint64_t>> started;  // unit and pid

    std::expected<protocol::HttpResponse, std::string> http(const protocol::HttpRequest& request) override
    {
        requests.push_back(request);
        auto page = pages.find(request.url);
        if (page == pages.end())
            return std::unexpected(std::string("network: no route to ") + request.url);
        return page->second;
    }
    std::expected<std::uint64_t, std::string> advance(std::uint64_t microseconds) override
    {
        tick += microseconds;
        return tick;
    }
    std::expected<std::string, std::string> start_service(std::string_view kind, std::uint64_t pid) override
    {
        started.emplace_back(std::string(kind), pid);
        auto service = services.find(std::string(kind));
        if (service == services.end())
            return std::unexpected(std::string("no service ") + std::string(kind) + " on this machine");
        return service->second;
    }
    std::uint64_t entropy() override { return 7; }
};

inline Outcome run_with(Computer& computer, WorldHost& host, std::string_view text, std::uint64_t now = 0)
{
    host.tick = now;
    auto result = shell::execute_with_input(computer, text, now, host, 0, std::nullopt);
    return { result.stdout_text, result.stderr_text, result.exit_code };
}

inline Outcome run_line(Computer& computer, std::string_view text, std::uint64_t now = 0)
{
    WorldHost host;
    return run_with(computer, host, text, now);
}

constexpr std::uint64_t mib = 1024 * 1024;
constexpr std::uint64_t minute_ticks = 60'000'000;

// The fixture machine of the golden outputs: ana's home holding docs/a.txt (100
// bytes), b.txt (5000 bytes) and log.txt; default hardware; and beside init a
// server with descriptors and a listener, a background sleep, a zombie and a
// stopped process of another user. A command line run on it gets pid 30.
inline Computer fixture_computer()
{
    Computer computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/docs", "ana", 0);
    put_file(computer, "/home/ana/docs/a.txt", std::string(100, 'a'));
    put_file(computer, "/home/ana/b.txt", std::string(5000, 'b'));
    put_file(computer, "/home/ana/log.txt", "started\n");

    auto add = [&](std::uint64_t pid, std::string owner, std::string command, ProcessState state, std::string tty,
                   std::uint64_t rss, std::uint64_t cpu, std::uint64_t started) -> Process& {
        Process process;
        process.pid = pid;
        process.parent = 1;
        process.group = pid;
        process.owner = std::move(owner);
        process.command = std::move(command);
        process.state = state;
        process.tty = std::move(tty);
        process.rss_bytes = rss;
        process.cpu_us = cpu;
        process.started = started;
        process.fds = { { 0, { FileDescriptor::Stdin {} } }, { 1, { FileDescriptor::Stdout {} } },
            { 2, { FileDescriptor::Stderr {} } } };
        return computer.processes.processes.make_mut()[pid] = std::move(process);
    };
    auto& init = computer.processes.processes.make_mut().at(1);
    init.rss_bytes = 2 * mib;
    init.fds.clear();
    auto& sshd = add(7, "root", "/usr/sbin/sshd -D", { ProcessState::Sleeping { 0 } }, "", 6 * mib, 1'500'000, 0);
    sshd.listeners = { "0.0.0.0:22" };
    add(12, "ana", "sleep 300", { ProcessState::Sleeping { 600 * minute_ticks } }, "pts/0", 1 * mib, 0,
        5 * minute_ticks);
    auto& server = add(15, "ana", "PORT=8080 python3 server.py", { ProcessState::Running {} }, "pts/0", 24 * mib,
        83'450'000, 10 * minute_ticks);
    server.fds[3] = { FileDescriptor::File { "/home/ana/log.txt", 8, true } };
    server.fds[4] = { FileDescriptor::Pipe { 7, true } };
    server.fds[5] = { FileDescriptor::Socket { "10.0.2.15:8080" } };
    server.fds[6] = { FileDescriptor::File { "/home/ana/gone.txt", 0, false } };
    server.listeners = { "10.0.2.15:8080" };
    add(20, "ana", "make -j4", { ProcessState::Zombie { 2 } }, "pts/0", 0, 3'723'000'000, 20 * minute_ticks);
    add(21, "bob", "vim notes.txt", { ProcessState::Stopped {} }, "pts/1", 8 * mib, 250'000, 30 * minute_ticks);
    computer.processes.next_pid = 30;
    return computer;
}

inline Outcome ok(std::string out) { return { std::move(out), "", 0 }; }
inline Outcome err(std::string message, std::int32_t code) { return { "", std::move(message), code }; }

} // namespace hv::commands::testing
