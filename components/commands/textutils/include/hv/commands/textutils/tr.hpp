// `tr`: translating, deleting and squeezing the characters of standard input, and
// the expansion of its character-set operands.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Fail;
using command::Invocation;

// The most characters one set operand may expand to.
inline constexpr std::uint64_t max_set_characters = std::uint64_t { 1 } << 24;

// The characters a set operand stands for, in order: classes such as "[:digit:]",
// repeats "[c*n]" (an empty n fills up to `fill_target` when `fill` is set), escapes
// and ranges "a-z". An unknown class, a reversed range or a set of more than
// max_set_characters characters fails with status 2.
[[nodiscard]] std::expected<std::u32string, Fail> tr_set(std::string_view set, bool fill,
    std::uint64_t fill_target);

// The text without every character that equals the one written just before it and
// whose membership in `set` differs from `complement`.
std::u32string squeeze_runs(std::u32string_view text, std::u32string_view set, bool complement);

// `tr [-cdst] SET1 [SET2]` over standard input.
[[nodiscard]] CommandOutcome cmd_tr(const Invocation& call);

} // namespace hv::commands::textutils
