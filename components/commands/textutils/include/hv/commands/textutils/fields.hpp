// The line and field tools: `cut` (bytes, characters or fields of every line),
// `wc` (counts of lines, words, bytes and characters) and `paste` (the lines of
// several inputs side by side, or each input's lines on one line).
#pragma once

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Invocation;

// `cut -b|-c|-f LIST [-d DELIM] [-s] [--complement] [-O TEXT] [FILE]...`: the
// selected pieces of every line of every input, in the order they stand in the line.
[[nodiscard]] CommandOutcome cmd_cut(const Invocation& call);

// `wc [-lwcmL] [FILE]...`: one row of counts per input (lines, words, bytes, characters,
// longest line, in that order whatever the options' order), and a total row for several.
[[nodiscard]] CommandOutcome cmd_wc(const Invocation& call);

// `paste [-s] [-d LIST] [FILE]...`: the inputs' lines side by side (or, with -s, each
// input on one line), joined by the delimiters of LIST in turn. Several "-" operands
// take successive lines of the one standard input in turn.
[[nodiscard]] CommandOutcome cmd_paste(const Invocation& call);

} // namespace hv::commands::textutils
