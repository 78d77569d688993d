// The archive commands' table: every name the shell's registry routes to this family.
#include "hv/command/entry.hpp"
#include "hv/commands/archive/gzip.hpp"
#include "hv/commands/archive/tar.hpp"
#include "hv/commands/archive/zip.hpp"

namespace hv::commands::archive {

using namespace command;

namespace {

using C = const Invocation&;

// gzip, gunzip and zcat are served before shell functions, by the word as typed.
std::optional<CommandResult> gzip_builtin(C c) { return gzip_command(c.computer, c.words, c.now); }

constexpr Entry table[] = {
    { "tar", [](C c) { return tar(c.computer, c.args(), c.now); } },
    { "zip", [](C c) { return zip(c.computer, c.name, c.args(), c.now); } },
    { "unzip", [](C c) { return zip(c.computer, c.name, c.args(), c.now); } },
    { .name = "gzip", .builtin = gzip_builtin },
    { .name = "gunzip", .builtin = gzip_builtin },
    { .name = "zcat", .builtin = gzip_builtin },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::archive
