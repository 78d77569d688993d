// The data tools' table: every name the shell's registry routes to this family.
#include "hv/command/entry.hpp"
#include "hv/commands/datautils/tools.hpp"

namespace hv::commands::datautils {

using namespace command;

namespace {

constexpr Entry table[] = {
    { "diff", cmd_diff },
    { "cmp", cmd_cmp },
    { "md5sum", cmd_checksum },
    { "sha1sum", cmd_checksum },
    { "sha256sum", cmd_checksum },
    { "od", cmd_od },
    { "hexdump", cmd_hexdump },
    { "xxd", cmd_xxd },
    { "file", cmd_file },
    { "base64", cmd_base64 },
};

} // namespace

Table entries() { return table; }

} // namespace hv::commands::datautils
