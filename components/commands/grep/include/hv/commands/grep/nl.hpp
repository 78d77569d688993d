// `nl`: the lines of files or of standard input with line numbers in front of those
// a body numbering style selects.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::grep {

using command::CommandOutcome;
using computer::Computer;

// `nl` with -b STYLE (a, t, n, or p and a basic regular expression), -n FORMAT (ln,
// rn, rz), -w WIDTH (at most 65535), -s SEP and -v NUMBER; numbering runs on across
// the inputs. Fails with status 2 for a bad option value and status 1 for an input
// that cannot be read, without output.
[[nodiscard]] CommandOutcome cmd_nl(const Computer& computer, std::span<const std::string> words,
    std::string_view input);

} // namespace hv::commands::grep
