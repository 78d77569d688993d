// The backtracking matcher: runs a compiled pattern over an input under the step budget.
#pragma once

#include <string_view>

#include "hv/regex/regex.hpp"
#include "program.hpp"

namespace hv::regex {

ExecResult execute(const Program& program, std::u32string_view input, const ExecOptions& options);

} // namespace hv::regex
