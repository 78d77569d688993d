// The data tools of the shell: diff (files and directory trees in the normal,
// context, unified and brief forms), cmp (bytes), md5sum, sha1sum and sha256sum
// (digests and their check lists), od and hexdump (octal, hexadecimal, decimal and
// character dumps), xxd (hexadecimal dumps and back), file (the type of a file) and
// base64 (encoding and decoding). Byte tools read files as bytes and standard input
// as the UTF-8 bytes of its text; a tool whose output would not be text refuses,
// since this world's standard output carries text only.
#pragma once

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::datautils {

using command::CommandOutcome;
using command::Invocation;

// `diff [-qriwbBsNcu] [-U N] FILE1 FILE2`: status 1 with the report on standard
// output when the files differ. Two directories compare entry by entry (their common
// subdirectories reported, not entered), or with -r as whole trees.
[[nodiscard]] CommandOutcome cmd_diff(const Invocation& call);

// `cmp [-s] [-l] FILE1 FILE2`.
[[nodiscard]] CommandOutcome cmd_cmp(const Invocation& call);

// `md5sum`, `sha1sum` and `sha256sum` (by the invocation's name) `[-c] [-b] [-t] [FILE]...`.
// A check list's unreadable files are reported with the reason they could not be read.
[[nodiscard]] CommandOutcome cmd_checksum(const Invocation& call);

// `od [-A R] [-t TYPE] [-N COUNT] [-j COUNT] [-v] [-cbxdo] [FILE]` and
// `hexdump [-Ccbxdov] [-n COUNT] [-s COUNT] [FILE]`.
[[nodiscard]] CommandOutcome cmd_od(const Invocation& call);
[[nodiscard]] CommandOutcome cmd_hexdump(const Invocation& call);

// `xxd [-p] [-u] [-r] [-c N] [-g N] [-s N] [-l N] [FILE]`. A dump whose hex field
// would pass max_xxd_hex_columns columns is refused; reverting to bytes that are not
// UTF-8 fails, as the output would not be text.
[[nodiscard]] CommandOutcome cmd_xxd(const Invocation& call);
inline constexpr unsigned max_xxd_hex_columns = 65535;

// `file [-b] [-i] [-h] [-L] FILE...`.
[[nodiscard]] CommandOutcome cmd_file(const Invocation& call);

// `base64 [-d] [-i] [-w N] [FILE]`. Decoding to bytes that are not UTF-8 fails.
[[nodiscard]] CommandOutcome cmd_base64(const Invocation& call);

} // namespace hv::commands::datautils
