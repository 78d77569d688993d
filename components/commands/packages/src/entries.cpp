// The package managers' table: every name the shell's registry routes to this family.
#include "hv/command/entry.hpp"
#include "hv/commands/packages/packages.hpp"

namespace hv::commands::packages {

using namespace command;

namespace {

using enum Flag;

CommandOutcome package_manager(const Invocation& c) { return cmd_packages(c.computer, c.words, c.now); }

constexpr Entry table[] = {
    { "apt", package_manager },
    { "apt-get", package_manager },
    { "brew", package_manager },
    { "pip", package_manager },
    { "npm", package_manager },
    { "winget", package_manager, Unlisted },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::packages
