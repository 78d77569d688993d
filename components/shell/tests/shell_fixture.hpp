// The test machine, the fake world host and a command line run on them, for the
// shell's tests.
#pragma once

#include <optional>
#include <string_view>

#include "hv/command/testing/machine.hpp"
#include "hv/shell/shell.hpp"

namespace hv::shell::testing {

using command::testing::bytes_of;
using command::testing::FakeHost;
using command::testing::live_shells;
using command::testing::machine;
using command::testing::put_file;

// Runs one command line at depth 0 with an optional pending input.
inline CommandResult run_line(Computer& computer, std::string_view text,
    std::optional<std::string_view> input = std::nullopt)
{
    FakeHost host;
    return execute_with_input(computer, text, 1000, host, 0, input);
}

} // namespace hv::shell::testing
