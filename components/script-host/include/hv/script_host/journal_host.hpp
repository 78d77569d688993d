// JournalHost: the script host handed to an engine for every program run. It stands
// in front of an inner (live) host and holds the journal of an earlier run of the same
// program: while the program makes the same calls with the same arguments in the same
// order, it answers from that journal without asking the inner host; from the first
// call that does not fit, or once the journal is used up, it asks the inner host and
// records each answer. into_journal gives the journal of this run: the replayed part
// of the old one followed by the new answers.
//
// Each recorded entry of a call that takes arguments ends with a 64-bit check of those
// arguments after the answer (readers of the journal skip bytes after an answer), so a
// replay notices a call that asks something else at the same point. Entries without a
// check, as other writers may leave them, are matched by their operation alone.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "hv/script_host/journal.hpp"
#include "hv/script_host/script_host.hpp"

namespace hv::script_host {

// Why a replay stopped before its journal was used up.
struct Divergence {
    enum class Reason : std::uint8_t {
        OtherOperation, // the call is of another operation than the entry recorded
        OtherArguments, // same operation, other arguments
    };
    std::uint64_t entry = 0; // index of the entry in the journal, from 0
    Tag recorded = Tag::ReadFile;
    Tag called = Tag::ReadFile;
    Reason reason = Reason::OtherOperation;

    // "the run left its journal at entry 3: it called stat where read_file was recorded"
    std::string describe() const;

    friend bool operator==(const Divergence&, const Divergence&) = default;
};

// The display name of an operation's tag ("read_file", "now_micros", ...).
std::string_view tag_name(Tag tag);

class JournalHost final : public ScriptHost {
public:
    // A host over `inner` (borrowed for the host's life) replaying `journal` (absent:
    // nothing to replay). Fails, naming the entry, when an entry is empty, has no
    // operation's tag or holds an answer that does not read: replaying past it would
    // repeat what the earlier run already did.
    static std::expected<JournalHost, std::string> create(const ScriptHost& inner, std::optional<Journal> journal);

    FsResult<Bytes> read_file(std::string_view path) const override;
    FsResult<void> write_file(std::string_view path, const Bytes& data, bool append) const override;
    FsResult<FileStat> stat(std::string_view path) const override;
    FsResult<FileStat> lstat(std::string_view path) const override;
    FsResult<std::vector<std::string>> list_dir(std::string_view path) const override;
    FsResult<void> mkdir(std::string_view path, bool parents) const override;
    FsResult<void> remove(std::string_view path, bool recursive) const override;
    FsResult<void> rename(std::string_view from, std::string_view to) const override;
    std::string cwd() const override;
    FsResult<void> chdir(std::string_view path) const override;
    std::string resolve(std::string_view path) const override;
    std::int64_t now_micros() const override;
    std::uint64_t random_u64() const override;
    std::string user() const override;
    std::string hostname() const override;
    std::uint64_t pid() const override;
    std::string os_family() const override;
    NetResult<HttpResponse> http(const HttpRequest& request) const override;
    NetResult<std::vector<std::string>> resolve_host(std::string_view name) const override;
    NetResult<TcpConnection> tcp_connect(std::string_view host, std::uint16_t port) const override;
    std::string local_address() const override;
    FsResult<Outcome> spawn(const SpawnRequest& request) const override;
    std::uint64_t scheduler_seed() const override;

    // Where replay left the journal early, if it did.
    const std::optional<Divergence>& divergence() const { return m_divergence; }
    // Whether replay has stopped for the rest of the run.
    bool diverged() const { return m_diverged; }

    // The journal of this run: the entries replayed, then the answers recorded.
    Journal into_journal() &&;

private:
    JournalHost(const ScriptHost& inner, std::vector<Bytes> replay) : m_inner(&inner), m_replay(std::move(replay)) { }

    // The recorded answer of the next entry when it answers this call: same tag and,
    // when the entry carries one, the same argument check. Otherwise replay stops.
    template <typename T, typename Read>
    std::optional<T> replayed(Tag tag, std::optional<std::uint64_t> check, Read read) const;
    void push(Tag tag, Bytes payload, std::optional<std::uint64_t> check) const;

    template <typename T, typename Read, typename Live, typename Write>
    T journaled(Tag tag, std::optional<std::uint64_t> check, Read read, Live live, Write write) const;

    const ScriptHost* m_inner;
    std::vector<Bytes> m_replay;
    mutable std::size_t m_cursor = 0;
    mutable std::vector<Bytes> m_recorded;
    mutable bool m_diverged = false;
    mutable std::optional<Divergence> m_divergence;
};

} // namespace hv::script_host
