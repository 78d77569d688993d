// The command registry: the shell's own tables and every command family's table
// (hv/commands/families.def), merged once on first use and never changed after.
// The dispatcher finds a command by its lower-cased name, the builtin stage by the
// command word as typed, and `which` and command_exists ask whether a name is
// one of the command table's.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "hv/command/entry.hpp"

namespace hv::shell {

class Registry {
public:
    // The registry of the shell and the families linked into this program.
    static const Registry& instance();

    // Merges the tables in order. Within one stage (dispatcher or builtin) the first
    // entry of a name wins; the registry's test keeps the tables free of such clashes.
    explicit Registry(std::vector<command::Table> tables);

    // The dispatcher's entry for a lower-cased name; none when no table has one.
    const command::Entry* dispatched(std::string_view name) const;
    // The builtin entry for a command word as typed; none when no table has one.
    const command::Entry* builtin(std::string_view word) const;
    // Whether a lower-cased name is one of the command table's.
    bool listed(std::string_view name) const;

    // The command table: every listed name once, in byte order.
    std::span<const std::string_view> listed_names() const { return m_listed; }
    // The merged tables: the shell's own first, then the families' in list order.
    std::span<const command::Table> tables() const { return m_tables; }

private:
    std::vector<command::Table> m_tables;
    std::map<std::string_view, const command::Entry*, std::less<>> m_dispatched;
    std::map<std::string_view, const command::Entry*, std::less<>> m_builtins;
    std::vector<std::string_view> m_listed;
};

} // namespace hv::shell
