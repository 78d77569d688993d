// The text utilities' table: every name the shell's registry routes to this family.
#include "hv/command/entry.hpp"
#include "hv/commands/textutils/dirname.hpp"
#include "hv/commands/textutils/expand.hpp"
#include "hv/commands/textutils/fields.hpp"
#include "hv/commands/textutils/head_tail.hpp"
#include "hv/commands/textutils/line_tools.hpp"
#include "hv/commands/textutils/names.hpp"
#include "hv/commands/textutils/printf_seq.hpp"
#include "hv/commands/textutils/sorting.hpp"
#include "hv/commands/textutils/split.hpp"
#include "hv/commands/textutils/tr.hpp"
#include "hv/commands/textutils/xargs.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

using C = const Invocation&;

// Pairs each command name with the function that runs it. Most take the Invocation directly;
// expand, unexpand and dirname have narrower signatures, so small lambdas unpack the arguments for
// them. Some names share a function: head and tail both reach cmd_head_tail, which reads the
// invoked name to tell them apart, so those names must match what it compares with.
constexpr Entry table[] = {
    { "expand", [](C c) { return cmd_expand(c.computer, c.args(), c.input); } },
    { "unexpand", [](C c) { return cmd_unexpand(c.computer, c.args(), c.input); } },
    { "dirname", [](C c) { return cmd_dirname(c.args()); } },
    { "basename", cmd_basename },
    { "cut", cmd_cut },
    { "wc", cmd_wc },
    { "paste", cmd_paste },
    { "tr", cmd_tr },
    { "head", cmd_head_tail },
    { "tail", cmd_head_tail },
    { "split", cmd_split },
    { "fold", cmd_fold },
    { "rev", cmd_rev },
    { "tee", cmd_tee },
    { "yes", cmd_yes },
    { "realpath", cmd_realpath },
    { "readlink", cmd_realpath },
    { "strings", cmd_strings },
    { "xargs", cmd_xargs },
    { "sort", cmd_sort },
    { "uniq", cmd_uniq },
    { "comm", cmd_comm },
    { "join", cmd_join },
    { "shuf", cmd_shuf },
    { "printf", cmd_printf },
    { "seq", cmd_seq },
};

} // namespace

// The array lives as long as the program, so a result that refers to it stays valid after the
// call.
Table entries() { return table; }

} // namespace hv::commands::textutils
