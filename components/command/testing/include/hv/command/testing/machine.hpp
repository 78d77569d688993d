// The test machine of hv/computer/testing/machine.hpp and a fake world host: what
// the tests of the commands and the shell run on.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/host.hpp"
#include "hv/computer/testing/machine.hpp"

namespace hv::command::testing {

using computer::testing::bytes_of;
using computer::testing::live_shells;
using computer::testing::machine;
using computer::testing::put_file;

// Records what the shell asks of the world; `advance` moves a clock of its own.
class FakeHost : public ShellHost {
public:
    // The one clock of the fake: `advance` adds to it and `now_tick` reads it. It is public, so a
    // test can start it at a chosen tick.
    std::uint64_t tick = 0;
    // Process ids in the order of the calls; a pid cleaned twice appears twice.
    std::vector<std::uint64_t> cleaned;
    std::vector<std::uint64_t> advanced;
    // While set, `advance` fails before it records or adds anything, so a refused call leaves both
    // `advanced` and `tick` as they were.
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
        // The new total is returned, not the step: from tick 0, steps of 5 and 7 give 5 and then
        // 12.
        return tick;
    }
    std::expected<std::string, std::string> start_service(std::string_view, std::uint64_t) override
    {
        return std::unexpected(std::string("service adapter unavailable"));
    }
    // Counts 1, 2, 3 and so on from a fresh host, so that a run that draws entropy gives the same
    // output each time.
    std::uint64_t entropy() override { return ++m_entropy; }
    std::optional<std::uint64_t> now_tick() override { return tick; }
    protocol::Result<protocol::HttpResponse> http_exchange(const protocol::HttpRequest&) override
    {
        // The same refusal as in `http`, but carried as an error code with its message instead of
        // a bare string.
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::network, "no route"));
    }
    protocol::Result<std::string> resolve_name(std::string_view) override
    {
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::unavailable, "no dns"));
    }
    protocol::Result<std::string> probe_tcp(std::string_view, std::uint16_t) override
    {
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::unavailable, "no route"));
    }

private:
    std::uint64_t m_entropy = 0;
};

} // namespace hv::command::testing
