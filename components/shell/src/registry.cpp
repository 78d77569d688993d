// The shell's own tables and the merge of every table into the registry.
#include "hv/shell/registry.hpp"

#include <algorithm>
#include <string>

#include "hv/shell/dispatch.hpp"
#include "inline_commands.hpp"

// Each family's table, declared from the family list.
#define HV_COMMAND_FAMILY(family)                                                                                     \
    namespace hv::commands::family {                                                                                 \
    command::Table entries();                                                                                        \
    }
#include "hv/commands/families.def"
#undef HV_COMMAND_FAMILY

namespace hv::shell {

using namespace command;

namespace {

using enum Flag;
using C = const Invocation&;

// Names of the command table the registry does not dispatch: the shell serves them
// before the dispatcher (flow words, stateful builtins, the conditional command) or
// the dispatcher starts a language runtime for them. Anything that reaches the
// dispatcher by such a name anyway (through sudo) is looked up as a program file.
constexpr Entry shell_entries[] = {
    { "which", [](C c) { return cmd_which(c.computer, c.args()); } },
    { "break" },
    { "continue" },
    { "exit" },
    { "return" },
    { "getopts" },
    { "local" },
    { "read" },
    { "source" },
    { "[[" },
    { "python" },
    { "python3" },
    { "node" },
};

std::vector<Table> all_tables()
{
    std::vector<Table> tables = { shell_entries, inline_entries() };
#define HV_COMMAND_FAMILY(family) tables.push_back(commands::family::entries());
#include "hv/commands/families.def"
#undef HV_COMMAND_FAMILY
    return tables;
}

} // namespace

const Registry& Registry::instance()
{
    static const Registry registry(all_tables());
    return registry;
}

Registry::Registry(std::vector<Table> tables)
    : m_tables(std::move(tables))
{
    for (const Table& table : m_tables) {
        for (const Entry& entry : table) {
            if (entry.builtin != nullptr)
                m_builtins.try_emplace(entry.name, &entry);
            if (entry.handler != nullptr || entry.builtin == nullptr)
                m_dispatched.try_emplace(entry.name, &entry);
            if (entry.listed())
                m_listed.push_back(entry.name);
        }
    }
    std::ranges::sort(m_listed);
    auto [first, last] = std::ranges::unique(m_listed);
    m_listed.erase(first, last);
}

const Entry* Registry::dispatched(std::string_view name) const
{
    auto found = m_dispatched.find(name);
    return found == m_dispatched.end() ? nullptr : found->second;
}

const Entry* Registry::builtin(std::string_view word) const
{
    auto found = m_builtins.find(word);
    return found == m_builtins.end() ? nullptr : found->second;
}

bool Registry::listed(std::string_view name) const { return std::ranges::binary_search(m_listed, name); }

} // namespace hv::shell
