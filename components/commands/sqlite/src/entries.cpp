// The SQL shell's table: sqlite3 is served before shell functions, by the word as typed.
#include "hv/command/entry.hpp"
#include "hv/commands/sqlite/sqlite3.hpp"

namespace hv::commands::sqlite {

using namespace command;

namespace {

constexpr Entry table[] = {
    { .name = "sqlite3", .builtin = serve_sqlite3 },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::sqlite
