// Names of the shell, and the names of the computer and the command conventions its
// headers speak of.
#pragma once

#include "hv/command/forward.hpp"
#include "hv/computer/forward.hpp"

namespace hv::shell {

using command::Budgets;
using command::ShellHost;
using computer::CommandResult;
using computer::Computer;

struct Token;
struct Node;
struct Flow;
struct Ctx;
class Grammar;
class Registry;

} // namespace hv::shell
