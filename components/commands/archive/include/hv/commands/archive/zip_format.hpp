// The zip archive format of the zip and unzip commands: entries written stored
// (no compression, no zip64), and archives read whose entries are stored or
// deflated. Reading can stop short of expanding entries (for listings) and
// bounds what all entries of one archive expand to.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "hv/base/bytes.hpp"

namespace hv::commands::archive {

struct ZipEntry {
    std::string name;        // '/'-separated; directory entries end in "/"
    Bytes data;              // uncompressed contents (left empty by a listing read)
    std::uint64_t mtime = 0; // world tick
    std::uint16_t mode = 0;  // permission bits
    bool is_dir = false;
    bool deflated = false;          // read with method 8
    std::uint64_t size = 0;         // uncompressed length (as stored, for a listing read)

    bool operator==(const ZipEntry&) const = default;
};

// Whether read_zip expands and checks each entry's data, or only reads the
// directory (names, sizes, times, modes) for a listing.
enum class ZipRead : std::uint8_t { Expand, ListOnly };

// The most entries and the longest entry name the archive's 16-bit fields hold.
inline constexpr std::size_t max_zip_entries = 65535;
inline constexpr std::size_t max_zip_name = 65535;

// The bytes an archive takes before any entry (its end record), and the bytes
// one stored entry adds (local and central headers, the name twice, the data).
std::uint64_t zip_archive_base();
std::uint64_t zip_entry_bytes(const ZipEntry& entry);

// The archive of the entries, all stored. Counts keep their low 16 bits and
// sizes and offsets their low 32 bits: callers keep within max_zip_entries and
// max_zip_name (sizes and offsets stay below 4 GiB within the largest file).
Bytes write_zip(std::span<const ZipEntry> entries);

// The entries in central-directory order, or the reason the archive cannot be
// read. With Expand every entry is decoded and its CRC-32 and length checked;
// all entries together expand to at most `max_output` bytes.
[[nodiscard]] std::expected<std::vector<ZipEntry>, std::string> read_zip(std::span<const std::uint8_t> bytes,
    ZipRead how, std::uint64_t max_output);

// A raw deflate stream's output (bytes after its end ignored), at most
// `max_output` bytes, or the error text.
[[nodiscard]] std::expected<Bytes, std::string> inflate_entry(std::span<const std::uint8_t> bytes,
    std::uint64_t max_output);

} // namespace hv::commands::archive
