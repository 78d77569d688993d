// ScriptHost: the one door through which the embedded language engines reach the
// world outside the program they run (files, the current directory, the clock,
// randomness, names, the network and child programs), with the records its
// operations exchange and the run request and result of an engine. Every answer that
// can differ between two runs passes through it, so a host that records and replays
// the answers (JournalHost) makes a run repeatable.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hv/base/bytes.hpp"

namespace hv::script_host {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The status of one file-system node, as stat and lstat answer it.
struct FileStat {
    std::uint64_t size = 0;
    bool is_dir = false;
    bool is_symlink = false; // only lstat reports one
    std::uint32_t mode = 0;  // permission bits, 0o7777 used
    std::int64_t modified_us = 0;
    std::uint64_t inode = 0;
    std::uint32_t links = 0;
    std::string owner;

    friend bool operator==(const FileStat&, const FileStat&) = default;
};

// The failure of the file operations, chdir and spawn; the value is its stored byte.
enum class FsError : std::uint8_t {
    NotFound = 0,
    AlreadyExists = 1,
    NotADirectory = 2,
    IsADirectory = 3,
    DirectoryNotEmpty = 4,
    PermissionDenied = 5,
    Invalid = 6,
};
inline constexpr std::uint8_t fs_error_last = 6;

enum class NetErrorKind : std::uint8_t {
    HostNotFound = 0,
    ConnectionRefused = 1,
    HostUnreachable = 2,
    TimedOut = 3,
    AccessDenied = 4,
    ConnectionReset = 5,
    InvalidInput = 6,
    NetworkUnreachable = 7,
};
inline constexpr std::uint8_t net_error_kind_last = 7;

// The failure of http, resolve_host and tcp_connect: a kind and English text for people.
struct NetError {
    NetErrorKind kind = NetErrorKind::ConnectionReset;
    std::string message;

    friend bool operator==(const NetError&, const NetError&) = default;
};

// The script host's own HTTP request (not the protocol's record of that name).
struct HttpRequest {
    std::string method;
    std::string url;
    Pairs headers; // in the program's order, duplicates allowed
    Bytes body;
    std::optional<std::uint64_t> timeout_us; // absent: no limit

    friend bool operator==(const HttpRequest&, const HttpRequest&) = default;
};

struct HttpResponse {
    std::uint16_t status = 0;
    Pairs headers;
    Bytes body;
    std::uint64_t elapsed_us = 0;

    friend bool operator==(const HttpResponse&, const HttpResponse&) = default;
};

struct TcpConnection {
    std::string remote_address;
    std::uint16_t remote_port = 0;
    std::string local_address;
    std::uint16_t local_port = 0;
    std::uint64_t elapsed_us = 0;

    friend bool operator==(const TcpConnection&, const TcpConnection&) = default;
};

// What spawn runs: one command line for the computer's shell, or a word list with
// the program name first.
struct SpawnProgram {
    struct Shell {
        std::string command;
        friend bool operator==(const Shell&, const Shell&) = default;
    };
    struct Argv {
        std::vector<std::string> words;
        friend bool operator==(const Argv&, const Argv&) = default;
    };
    std::variant<Shell, Argv> program;

    friend bool operator==(const SpawnProgram&, const SpawnProgram&) = default;
};

struct SpawnRequest {
    SpawnProgram program;
    std::string stdin_text;          // empty when none
    std::optional<std::string> cwd;  // absent: the host's current directory
    std::optional<Pairs> env;        // set on top of the computer's environment

    friend bool operator==(const SpawnRequest&, const SpawnRequest&) = default;
};

// The answer of spawn and the result of an engine run.
struct Outcome {
    std::string stdout_text;
    std::string stderr_text;
    std::int32_t status = 0;
    std::uint64_t elapsed_us = 0;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The request handed to an engine's entry together with a host.
struct Invocation {
    std::vector<std::string> args; // the words after the program name
    Pairs env;
    std::string stdin_text;
    bool interactive = false;  // the run belongs to a session that can be fed more lines
    bool input_closed = false; // the user typed end-of-input

    friend bool operator==(const Invocation&, const Invocation&) = default;
};

template <typename T>
using FsResult = std::expected<T, FsError>;
template <typename T>
using NetResult = std::expected<T, NetError>;

// The interface, in its slot order. Every operation answers (failures are values,
// never aborts), depends only on the host's state and its arguments, and is called
// through a const reference: state a host changes (its current directory, its random
// sequence, its journal) lives in mutable members. Paths may be relative to the
// host's current directory. Calls are not re-entrant.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    virtual FsResult<Bytes> read_file(std::string_view path) const = 0;
    // Creates a missing file; replaces the contents, or appends when `append` is set.
    virtual FsResult<void> write_file(std::string_view path, const Bytes& data, bool append) const = 0;
    virtual FsResult<FileStat> stat(std::string_view path) const = 0;  // follows symbolic links
    virtual FsResult<FileStat> lstat(std::string_view path) const = 0; // a final link not followed
    // The names of the entries, in name order.
    virtual FsResult<std::vector<std::string>> list_dir(std::string_view path) const = 0;
    // An existing path fails with AlreadyExists, with or without `parents`.
    virtual FsResult<void> mkdir(std::string_view path, bool parents) const = 0;
    virtual FsResult<void> remove(std::string_view path, bool recursive) const = 0;
    virtual FsResult<void> rename(std::string_view from, std::string_view to) const = 0;
    virtual std::string cwd() const = 0;
    virtual FsResult<void> chdir(std::string_view path) const = 0;
    virtual std::string resolve(std::string_view path) const = 0; // absolute and normalised
    virtual std::int64_t now_micros() const = 0;                 // simulated wall clock
    virtual std::uint64_t random_u64() const = 0;
    virtual std::string user() const = 0;
    virtual std::string hostname() const = 0;
    virtual std::uint64_t pid() const = 0;
    virtual std::string os_family() const = 0;
    // An exchange that took longer than the request's timeout answers TimedOut.
    virtual NetResult<HttpResponse> http(const HttpRequest& request) const = 0;
    virtual NetResult<std::vector<std::string>> resolve_host(std::string_view name) const = 0;
    virtual NetResult<TcpConnection> tcp_connect(std::string_view host, std::uint16_t port) const = 0;
    virtual std::string local_address() const = 0;
    // NotFound when there is nothing to run (an empty word list included).
    virtual FsResult<Outcome> spawn(const SpawnRequest& request) const = 0;
    virtual std::uint64_t scheduler_seed() const = 0;
};

// The text quoted so that the computer's POSIX-style shell reads it back as exactly
// one word: unchanged when it is non-empty and made only of letters, digits and
// "@%+=:,./-_"; otherwise wrapped in single quotes, each inner quote as '"'"'.
std::string shell_quote(std::string_view text);

} // namespace hv::script_host
