// The ustar archive format of the tar command: the member record, the writer of
// the exact archive bytes, the reader (which also takes long-name entries), the
// octal field formatter and the member-name rule that tar and zip both apply to
// their operands. Pure functions: no file system, no compression.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/command/fail.hpp"

namespace hv::commands::archive {

using command::Fail;

// One archive entry.
struct Member {
    std::string name;     // '/'-separated, no leading '/'; directories written by tar end in "/"
    std::string linkname; // a symbolic link's target; empty otherwise
    std::string uname;
    std::string gname;
    Bytes data;              // a regular file's contents
    std::uint64_t size = 0;  // always data.size()
    std::uint64_t mtime = 0; // Unix seconds
    std::uint16_t mode = 0;  // low 12 bits only
    char typeflag = '0';     // '0' file, '2' symbolic link, '5' directory

    bool operator==(const Member&) const = default;
};

// The operand without leading and trailing '/', empty and "." components:
// "/a/./b//c/" gives "a/b/c", "../x" stays "../x", "/" and "./" give "".
std::string member_name(std::string_view operand);

// Stores `value` as width - 1 octal digits and a zero byte in `field`; fails
// (status 1) when the value needs more digits.
[[nodiscard]] std::expected<void, Fail> octal(std::span<std::uint8_t> field, std::uint64_t value);

// The archive of the members: header, data and padding of each, then two zero
// blocks. Fails (status 1) on a name or link target the format cannot hold, or
// a size or time too large for its field.
[[nodiscard]] std::expected<Bytes, Fail> write_tar(std::span<const Member> members);

// The members of an archive (already decompressed). Fails (status 1) on a bad
// header checksum, data running past the end, or an entry type other than a
// file, directory or symbolic link (hard links and devices are refused, never
// dropped).
[[nodiscard]] std::expected<std::vector<Member>, Fail> read_tar(std::span<const std::uint8_t> bytes);

} // namespace hv::commands::archive
