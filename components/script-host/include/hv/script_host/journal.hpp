// The host journal: the answers a script host gave during one run of a program, one
// entry (a tag byte naming the operation, then its encoded answer) per answered call,
// in call order. Kept outside as its byte form or as lowercase hexadecimal text of it,
// so that a journal written by one implementation reads back in another. All
// integers are unsigned LEB128; signed ones are zigzag-encoded first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/script_host/script_host.hpp"

namespace hv::script_host {

// The tag of each journaled operation; 0 is not used.
enum class Tag : std::uint8_t {
    ReadFile = 1,
    WriteFile = 2,
    Stat = 3,
    Lstat = 4,
    ListDir = 5,
    Mkdir = 6,
    Remove = 7,
    Rename = 8,
    Chdir = 9,
    NowMicros = 10,
    RandomU64 = 11,
    Pid = 12,
    Http = 13,
    ResolveHost = 14,
    TcpConnect = 15,
    Spawn = 16,
    SchedulerSeed = 17,
};
inline constexpr std::uint8_t tag_last = 17;

struct Journal {
    std::vector<Bytes> entries; // tag byte then payload, in call order

    friend bool operator==(const Journal&, const Journal&) = default;
};

// The byte form: the entry count, then each entry as a byte string. The empty journal
// is the single byte 00.
Bytes to_bytes(const Journal& journal);
// Absent when the bytes are not a journal (truncated, an over-long integer, a length
// past the end; the empty byte string included). Bytes after the last entry are ignored.
std::optional<Journal> from_bytes(std::span<const std::uint8_t> bytes);
// The byte form as two lowercase hexadecimal digits per byte.
std::string to_hex(const Journal& journal);
// Absent when the text is not the hexadecimal form of a journal. Upper-case digits,
// and a plus sign in front of a single digit, are read too.
std::optional<Journal> from_hex(std::string_view text);

// Where entries are built.
class Writer {
public:
    void byte(std::uint8_t value) { m_bytes.push_back(value); }
    void u64(std::uint64_t value);
    void i64(std::int64_t value); // zigzag, then LEB128
    void bytes(std::span<const std::uint8_t> data); // LEB128 length, then the bytes
    void str(std::string_view text);

    const Bytes& data() const { return m_bytes; }
    Bytes take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

// A byte string and a read position. Every read gives the value or nothing; a failed
// read ends the decoding of that entry.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : m_data(data) { }

    std::optional<std::uint8_t> byte();
    std::optional<std::uint64_t> u64(); // at most ten bytes
    std::optional<std::int64_t> i64();
    std::optional<Bytes> bytes();       // not checked for UTF-8
    std::optional<std::string> str();   // must be valid UTF-8

    bool at_end() const { return m_position >= m_data.size(); }
    std::size_t position() const { return m_position; }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// The answer of stat or lstat: marker 0 and the fields, or marker 1 and the kind.
void stat_w(Writer& writer, const FsResult<FileStat>& answer);
// Absent when the payload does not read; a kind above the last reads as Invalid.
std::optional<FsResult<FileStat>> stat_r(Reader& reader);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF).
bool is_utf8(std::span<const std::uint8_t> bytes);

} // namespace hv::script_host
