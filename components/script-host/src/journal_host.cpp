/*
 * Wraps a script host so that its answers can be replayed from a journal and new ones recorded.
 * Creation checks that every journal entry decodes; after that, each journaled operation first
 * asks replayed, which matches the entry at m_cursor by tag and argument check. When the journal
 * is used up or a call differs, the operation goes to the inner host and push records its answer.
 * The calls are const yet move this shared state, so their order decides which entry answers which
 * call. Finally into_journal joins the replayed entries to the newly recorded ones.
 */
#include "hv/script_host/journal_host.hpp"

#include <algorithm>

#include "hv/base/assert.hpp"
#include "hv/base/digest.hpp"

namespace hv::script_host {

namespace {

// Room reserved ahead for a list whose count comes from the data.
constexpr std::uint64_t reserve_names_cap = 4096;
constexpr std::uint64_t reserve_headers_cap = 1024;
constexpr std::uint64_t reserve_addresses_cap = 256;

// ---- answer encodings, one pair per shape ---------------------------------------------

void write_fs_failure(Writer& w, FsError error)
{
    // Marker 1 opens a failure and 0 a success in the file-system and network answers. These two
    // bytes match the failure form of stat_w.
    w.byte(1);
    w.byte(static_cast<std::uint8_t>(error));
}

// Unlike a file-system failure, a network failure also carries its message, after the kind.
void write_net_failure(Writer& w, const NetError& error)
{
    w.byte(1);
    w.byte(static_cast<std::uint8_t>(error.kind));
    w.str(error.message);
}

// The marker; for a failure also its kind, returned as the error. `ok` reads the
// success fields.
template <typename T, typename Ok>
std::optional<FsResult<T>> read_fs(Reader& r, Ok ok)
{
    // There are two layers of result: an empty optional means the bytes don't decode, while an
    // error inside it is a failure that was recorded and must be given to the program again.
    auto marker = r.byte();
    if (!marker)
        return std::nullopt;
    if (*marker != 0) {
        auto kind = r.byte();
        if (!kind)
            return std::nullopt;
        // Unknown kinds are lowered to the last one before the cast, as in stat_r.
        return FsResult<T>(std::unexpected(static_cast<FsError>(std::min(*kind, fs_error_last))));
    }
    auto value = ok(r);
    if (!value)
        return std::nullopt;
    return FsResult<T>(std::move(*value));
}

// Works like read_fs, but a failure needs both a kind and a message. Since the message is read
// only after a kind was found, testing the message alone covers both.
template <typename T, typename Ok>
std::optional<NetResult<T>> read_net(Reader& r, Ok ok)
{
    auto marker = r.byte();
    if (!marker)
        return std::nullopt;
    if (*marker != 0) {
        auto kind = r.byte();
        auto message = kind ? r.str() : std::nullopt;
        if (!message)
            return std::nullopt;
        auto k = static_cast<NetErrorKind>(std::min(*kind, net_error_kind_last));
        return NetResult<T>(std::unexpected(NetError { k, std::move(*message) }));
    }
    auto value = ok(r);
    if (!value)
        return std::nullopt;
    return NetResult<T>(std::move(*value));
}

// An empty value for answers that carry no data. read_fs has to move a value out of the success
// reader, and void offers none.
struct Unit { };

void write_unit(Writer& w, const FsResult<void>& answer)
{
    if (answer)
        w.byte(0);
    else
        write_fs_failure(w, answer.error());
}

std::optional<FsResult<void>> read_unit(Reader& r)
{
    // The success reader consumes nothing, so a successful answer is the marker byte alone.
    auto answer = read_fs<Unit>(r, [](Reader&) { return std::optional<Unit>(Unit {}); });
    if (!answer)
        return std::nullopt;
    // The error is carried over by hand because FsResult<Unit> and FsResult<void> are different
    // types.
    if (!*answer)
        return FsResult<void>(std::unexpected(answer->error()));
    return FsResult<void>();
}

std::optional<std::vector<std::string>> read_texts(Reader& r, std::uint64_t cap)
{
    auto count = r.u64();
    if (!count)
        return std::nullopt;
    std::vector<std::string> texts;
    // The cap limits only the first allocation. With a cap of 256, a list of 300 texts still reads
    // whole and the vector grows as needed, while a false count can't reserve a huge block.
    texts.reserve(static_cast<std::size_t>(std::min(*count, cap)));
    for (std::uint64_t i = 0; i < *count; ++i) {
        auto text = r.str();
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    return texts;
}

void write_texts(Writer& w, const std::vector<std::string>& texts)
{
    w.u64(texts.size());
    for (auto& text : texts)
        w.str(text);
}

std::optional<FsResult<Bytes>> read_file_answer(Reader& r)
{
    return read_fs<Bytes>(r, [](Reader& r) { return r.bytes(); });
}

void write_file_answer(Writer& w, const FsResult<Bytes>& answer)
{
    // The early return keeps the success marker and the contents from following a failure, where
    // the reader would not expect them.
    if (!answer)
        return write_fs_failure(w, answer.error());
    w.byte(0);
    w.bytes(*answer);
}

std::optional<FsResult<std::vector<std::string>>> read_names(Reader& r)
{
    return read_fs<std::vector<std::string>>(r, [](Reader& r) { return read_texts(r, reserve_names_cap); });
}

void write_names(Writer& w, const FsResult<std::vector<std::string>>& answer)
{
    if (!answer)
        return write_fs_failure(w, answer.error());
    w.byte(0);
    write_texts(w, *answer);
}

std::optional<NetResult<HttpResponse>> read_http(Reader& r)
{
    return read_net<HttpResponse>(r, [](Reader& r) -> std::optional<HttpResponse> {
        HttpResponse response;
        auto status = r.u64();
        // The count is read only if the status was, so testing the count covers both. The same
        // chaining is used for each header and for the body and elapsed time.
        auto count = status ? r.u64() : std::nullopt;
        if (!count)
            return std::nullopt;
        // The status travels as a variable-length number and is cut to 16 bits here; a larger
        // number in the data would lose its upper bits rather than fail.
        response.status = static_cast<std::uint16_t>(*status);
        response.headers.reserve(static_cast<std::size_t>(std::min(*count, reserve_headers_cap)));
        for (std::uint64_t i = 0; i < *count; ++i) {
            auto name = r.str();
            auto value = name ? r.str() : std::nullopt;
            if (!value)
                return std::nullopt;
            // Headers are appended in stored order, so repeated names are all kept.
            response.headers.emplace_back(std::move(*name), std::move(*value));
        }
        auto body = r.bytes();
        auto elapsed = body ? r.u64() : std::nullopt;
        if (!elapsed)
            return std::nullopt;
        response.body = std::move(*body);
        response.elapsed_us = *elapsed;
        return response;
    });
}

void write_http(Writer& w, const NetResult<HttpResponse>& answer)
{
    if (!answer)
        return write_net_failure(w, answer.error());
    w.byte(0);
    w.u64(answer->status);
    // The header count must come before the pairs, as the reader has no other sign of where they
    // end and the body begins.
    w.u64(answer->headers.size());
    for (auto& [name, value] : answer->headers) {
        w.str(name);
        w.str(value);
    }
    w.bytes(answer->body);
    w.u64(answer->elapsed_us);
}

std::optional<NetResult<std::vector<std::string>>> read_addresses(Reader& r)
{
    return read_net<std::vector<std::string>>(r, [](Reader& r) { return read_texts(r, reserve_addresses_cap); });
}

void write_addresses(Writer& w, const NetResult<std::vector<std::string>>& answer)
{
    if (!answer)
        return write_net_failure(w, answer.error());
    w.byte(0);
    write_texts(w, *answer);
}

std::optional<NetResult<TcpConnection>> read_tcp(Reader& r)
{
    return read_net<TcpConnection>(r, [](Reader& r) -> std::optional<TcpConnection> {
        auto remote_address = r.str();
        auto remote_port = remote_address ? r.u64() : std::nullopt;
        auto local_address = remote_port ? r.str() : std::nullopt;
        auto local_port = local_address ? r.u64() : std::nullopt;
        auto elapsed = local_port ? r.u64() : std::nullopt;
        // Each field was read only if the one before it succeeded, so an elapsed time proves that
        // all five are there.
        if (!elapsed)
            return std::nullopt;
        return TcpConnection { std::move(*remote_address), static_cast<std::uint16_t>(*remote_port),
            std::move(*local_address), static_cast<std::uint16_t>(*local_port), *elapsed };
    });
}

void write_tcp(Writer& w, const NetResult<TcpConnection>& answer)
{
    if (!answer)
        return write_net_failure(w, answer.error());
    w.byte(0);
    // This order, remote end first and then local end, is the one read_tcp relies on; swapping the
    // two ends would still decode, but with wrong values.
    w.str(answer->remote_address);
    w.u64(answer->remote_port);
    w.str(answer->local_address);
    w.u64(answer->local_port);
    w.u64(answer->elapsed_us);
}

std::optional<FsResult<Outcome>> read_outcome(Reader& r)
{
    return read_fs<Outcome>(r, [](Reader& r) -> std::optional<Outcome> {
        auto out = r.str();
        auto err = out ? r.str() : std::nullopt;
        auto status = err ? r.i64() : std::nullopt;
        auto elapsed = status ? r.u64() : std::nullopt;
        if (!elapsed)
            return std::nullopt;
        // The status is cut to its low 32 bits and then taken as signed, so a recorded -1 becomes
        // FFFFFFFF and comes back as -1.
        return Outcome { std::move(*out), std::move(*err), static_cast<std::int32_t>(static_cast<std::uint32_t>(*status)),
            *elapsed };
    });
}

void write_outcome(Writer& w, const FsResult<Outcome>& answer)
{
    if (!answer)
        return write_fs_failure(w, answer.error());
    w.byte(0);
    w.str(answer->stdout_text);
    w.str(answer->stderr_text);
    w.i64(answer->status);
    w.u64(answer->elapsed_us);
}

// These give the number reads the shape of a free function that journaled can take, like the other
// answer readers.
std::optional<std::int64_t> read_signed(Reader& r) { return r.i64(); }
std::optional<std::uint64_t> read_unsigned(Reader& r) { return r.u64(); }

// Whether an entry's payload reads as the answer of its tag.
bool readable(Tag tag, std::span<const std::uint8_t> payload)
{
    // Bytes left over after the answer don't count against it, because an entry may end with an
    // argument check. The reader chosen for a tag must be the one its operation passes to
    // replayed; otherwise an entry could pass here and fail the assertion there. A tag without a
    // case is unreadable, so create refuses its entries.
    Reader r(payload);
    switch (tag) {
    case Tag::ReadFile: return read_file_answer(r).has_value();
    case Tag::WriteFile:
    case Tag::Mkdir:
    case Tag::Remove:
    case Tag::Rename:
    case Tag::Chdir: return read_unit(r).has_value();
    case Tag::Stat:
    case Tag::Lstat: return stat_r(r).has_value();
    case Tag::ListDir: return read_names(r).has_value();
    case Tag::NowMicros: return r.i64().has_value();
    case Tag::RandomU64:
    case Tag::Pid:
    case Tag::SchedulerSeed: return r.u64().has_value();
    case Tag::Http: return read_http(r).has_value();
    case Tag::ResolveHost: return read_addresses(r).has_value();
    case Tag::TcpConnect: return read_tcp(r).has_value();
    case Tag::Spawn: return read_outcome(r).has_value();
    }
    return false;
}

// ---- argument checks -----------------------------------------------------------------

std::uint64_t check_of(const Writer& w)
{
    // Only a digest of the encoded arguments is stored, not the arguments. The length prefixes
    // keep different splits apart: "ab", "c" encodes as 02 61 62 01 63, but "a", "bc" as 01 61 02
    // 62 63. Changing the order or form of the arguments of an operation changes its checks, so
    // journals recorded before would diverge.
    Digest digest;
    digest.write_all(std::span<const std::uint8_t>(w.data()));
    return digest.finish();
}

std::uint64_t check_path(std::string_view path)
{
    Writer w;
    w.str(path);
    return check_of(w);
}

std::uint64_t check_path_flag(std::string_view path, bool flag)
{
    Writer w;
    w.str(path);
    // The flag is part of the check, so the same path with another flag counts as another call.
    w.byte(flag ? 1 : 0);
    return check_of(w);
}

void write_optional_pairs(Writer& w, const std::optional<Pairs>& pairs)
{
    // The leading byte separates absent pairs from an empty list: absent is 00, empty is 01 00.
    w.byte(pairs ? 1 : 0);
    if (!pairs)
        return;
    w.u64(pairs->size());
    for (auto& [name, value] : *pairs) {
        w.str(name);
        w.str(value);
    }
}

} // namespace

std::string_view tag_name(Tag tag)
{
    switch (tag) {
    case Tag::ReadFile: return "read_file";
    case Tag::WriteFile: return "write_file";
    case Tag::Stat: return "stat";
    case Tag::Lstat: return "lstat";
    case Tag::ListDir: return "list_dir";
    case Tag::Mkdir: return "mkdir";
    case Tag::Remove: return "remove";
    case Tag::Rename: return "rename";
    case Tag::Chdir: return "chdir";
    case Tag::NowMicros: return "now_micros";
    case Tag::RandomU64: return "random_u64";
    case Tag::Pid: return "pid";
    case Tag::Http: return "http";
    case Tag::ResolveHost: return "resolve_host";
    case Tag::TcpConnect: return "tcp_connect";
    case Tag::Spawn: return "spawn";
    case Tag::SchedulerSeed: return "scheduler_seed";
    }
    return "unknown";
}

std::string Divergence::describe() const
{
    // The entry number counts from zero. A text reads, for example, "the run left its journal at
    // entry 2: it called stat where read_file was recorded".
    std::string text = "the run left its journal at entry " + std::to_string(entry) + ": it called "
        + std::string(tag_name(called));
    if (reason == Reason::OtherOperation)
        return text + " where " + std::string(tag_name(recorded)) + " was recorded";
    return text + " with other arguments than recorded";
}

// ---- construction and the replay step ---------------------------------------------------

std::expected<JournalHost, std::string> JournalHost::create(const ScriptHost& inner, std::optional<Journal> journal)
{
    // Without a journal the replay list is empty, so each journaled call goes to the inner host
    // from the start.
    std::vector<Bytes> replay = journal ? std::move(journal->entries) : std::vector<Bytes> {};
    for (std::size_t i = 0; i < replay.size(); ++i) {
        const Bytes& entry = replay[i];
        // The empty test must come before entry[0] is read. Tags start at 1, so a zero byte is
        // never a known one.
        bool known = !entry.empty() && entry[0] >= 1 && entry[0] <= tag_last;
        // One unreadable entry rejects the whole journal, which lets replayed decode without
        // handling failures. The payload starts after the tag byte, and subspan(1) is reached only
        // for a non-empty entry.
        if (!known || !readable(static_cast<Tag>(entry[0]), std::span<const std::uint8_t>(entry).subspan(1)))
            return std::unexpected("host journal entry " + std::to_string(i) + " is corrupt");
    }
    return JournalHost(inner, std::move(replay));
}

// Gives the recorded answer, or nullopt to tell the caller to do the call live. Each divergence
// sets m_diverged and leaves m_cursor where it is, so the first mismatch ends replay for the rest
// of the run. For example, with now_micros and stat("a") recorded, a run calling now_micros and
// stat("b") replays the first and diverges at entry 1.
template <typename T, typename Read>
std::optional<T> JournalHost::replayed(Tag tag, std::optional<std::uint64_t> check, Read read) const
{
    // 1. Replay has stopped, or the journal is used up.
    if (m_diverged || m_cursor >= m_replay.size())
        return std::nullopt;

    // 2. Another operation at this point: stop replaying; this entry and all after it
    //    are dropped from the journal of this run.
    const Bytes& entry = m_replay[m_cursor];
    if (entry.empty() || entry[0] != static_cast<std::uint8_t>(tag)) {
        m_diverged = true;
        Tag recorded = entry.empty() ? Tag::ReadFile : static_cast<Tag>(entry[0]);
        m_divergence = Divergence { m_cursor, recorded, tag, Divergence::Reason::OtherOperation };
        return std::nullopt;
    }

    // 3. The recorded answer (every entry was checked at construction), then the
    //    argument check when the entry carries one.
    Reader r(std::span<const std::uint8_t>(entry).subspan(1));
    // Decoding comes before the argument comparison because the check sits behind the answer, and
    // only decoding finds where the answer ends.
    auto answer = read(r);
    HV_ASSERT(answer.has_value(), "journal entries are checked when the host is made");
    // An entry that ends right after its answer carries no check and is matched by its tag alone,
    // as are operations that pass no check.
    if (check && !r.at_end()) {
        auto recorded_check = r.u64();
        if (recorded_check && *recorded_check != *check) {
            m_diverged = true;
            m_divergence = Divergence { m_cursor, tag, tag, Divergence::Reason::OtherArguments };
            return std::nullopt;
        }
    }

    // 4. The entry answers this call.
    ++m_cursor;
    return std::move(*answer);
}

void JournalHost::push(Tag tag, Bytes payload, std::optional<std::uint64_t> check) const
{
    // Recording a live answer while entries remain ends replay: those entries belong to a sequence
    // of calls that this run has left, and must not answer later ones.
    if (m_cursor < m_replay.size())
        m_diverged = true;
    Writer w;
    w.byte(static_cast<std::uint8_t>(tag));
    Bytes entry = w.take();
    // An entry is the tag byte, the payload and then, if given, the check. The payload goes in
    // without a length, so its reader must find its end by itself.
    entry.insert(entry.end(), payload.begin(), payload.end());
    if (check) {
        Writer c;
        c.u64(*check);
        entry.insert(entry.end(), c.data().begin(), c.data().end());
    }
    m_recorded.push_back(std::move(entry));
}

// The common path of nearly all journaled operations: replay if possible, else run live, record
// and return. The read and write arguments must be exact inverses, since what write stores now is
// what read decodes in a later run. On replay live is not called, so the inner host sees none of
// the operation's effects.
template <typename T, typename Read, typename Live, typename Write>
T JournalHost::journaled(Tag tag, std::optional<std::uint64_t> check, Read read, Live live, Write write) const
{
    if (auto answer = replayed<T>(tag, check, read))
        return std::move(*answer);
    // Failures are recorded like successes, as T holds either, so a later run meets the same error
    // at the same point.
    T answer = live();
    Writer w;
    write(w, answer);
    push(tag, w.take(), check);
    return answer;
}

// Consumes the host: both entry lists are moved out, hence the call on an rvalue only.
Journal JournalHost::into_journal() &&
{
    Journal journal;
    journal.entries = std::move(m_replay);
    // Drops the entries this run didn't use, whether it diverged or just ended early. With 5
    // entries loaded, 3 replayed and 2 recorded, the result has 5. The cursor never exceeds the
    // list, so this can't add empty entries.
    journal.entries.resize(m_cursor);
    for (auto& entry : m_recorded)
        journal.entries.push_back(std::move(entry));
    return journal;
}

// ---- the operations ----------------------------------------------------------------

FsResult<Bytes> JournalHost::read_file(std::string_view path) const
{
    return journaled<FsResult<Bytes>>(
        Tag::ReadFile, check_path(path), read_file_answer, [&] { return m_inner->read_file(path); }, write_file_answer);
}

FsResult<void> JournalHost::write_file(std::string_view path, const Bytes& data, bool append) const
{
    // The contents are part of the check, so writing other data to the same path diverges. When
    // the call is replayed, nothing is written through the inner host.
    Writer args;
    args.str(path);
    args.bytes(data);
    args.byte(append ? 1 : 0);
    return journaled<FsResult<void>>(
        Tag::WriteFile, check_of(args), read_unit, [&] { return m_inner->write_file(path, data, append); }, write_unit);
}

FsResult<FileStat> JournalHost::stat(std::string_view path) const
{
    // stat and lstat share encoding and check and differ only in their tag, which is enough to
    // make one diverge where the other was recorded.
    return journaled<FsResult<FileStat>>(Tag::Stat, check_path(path), stat_r, [&] { return m_inner->stat(path); }, stat_w);
}

FsResult<FileStat> JournalHost::lstat(std::string_view path) const
{
    return journaled<FsResult<FileStat>>(
        Tag::Lstat, check_path(path), stat_r, [&] { return m_inner->lstat(path); }, stat_w);
}

FsResult<std::vector<std::string>> JournalHost::list_dir(std::string_view path) const
{
    return journaled<FsResult<std::vector<std::string>>>(
        Tag::ListDir, check_path(path), read_names, [&] { return m_inner->list_dir(path); }, write_names);
}

FsResult<void> JournalHost::mkdir(std::string_view path, bool parents) const
{
    return journaled<FsResult<void>>(
        Tag::Mkdir, check_path_flag(path, parents), read_unit, [&] { return m_inner->mkdir(path, parents); }, write_unit);
}

FsResult<void> JournalHost::remove(std::string_view path, bool recursive) const
{
    return journaled<FsResult<void>>(Tag::Remove, check_path_flag(path, recursive), read_unit,
        [&] { return m_inner->remove(path, recursive); }, write_unit);
}

FsResult<void> JournalHost::rename(std::string_view from, std::string_view to) const
{
    // Both paths go into the check in order, so a rename in the other direction is a different
    // call.
    Writer args;
    args.str(from);
    args.str(to);
    return journaled<FsResult<void>>(
        Tag::Rename, check_of(args), read_unit, [&] { return m_inner->rename(from, to); }, write_unit);
}

// Not journaled: the answer comes from the inner host even during replay, which is why chdir has
// to keep that host's directory in step.
std::string JournalHost::cwd() const { return m_inner->cwd(); }

FsResult<void> JournalHost::chdir(std::string_view path) const
{
    // A replayed success moves the inner host too, so that its current directory
    // follows the program; a replayed failure leaves it where it is.
    if (auto answer = replayed<FsResult<void>>(Tag::Chdir, check_path(path), read_unit)) {
        // The result of the inner call is dropped because the program must get the recorded
        // answer, even if the directory can't be entered now.
        if (*answer)
            (void)m_inner->chdir(path);
        return *answer;
    }
    auto answer = m_inner->chdir(path);
    Writer w;
    write_unit(w, answer);
    push(Tag::Chdir, w.take(), check_path(path));
    return answer;
}

// Also answered by the inner host without a journal entry, so adding a call to it doesn't shift
// the replay.
std::string JournalHost::resolve(std::string_view path) const { return m_inner->resolve(path); }

std::int64_t JournalHost::now_micros() const
{
    // There are no arguments to compare, so only the tag is matched, and a replayed run sees the
    // recorded time instead of the current one.
    return journaled<std::int64_t>(Tag::NowMicros, std::nullopt, read_signed, [&] { return m_inner->now_micros(); },
        [](Writer& w, std::int64_t v) { w.i64(v); });
}

std::uint64_t JournalHost::random_u64() const
{
    return journaled<std::uint64_t>(Tag::RandomU64, std::nullopt, read_unsigned, [&] { return m_inner->random_u64(); },
        [](Writer& w, std::uint64_t v) { w.u64(v); });
}

// The user and host name are not recorded; a replay on another machine may see other values than
// the first run did.
std::string JournalHost::user() const { return m_inner->user(); }
std::string JournalHost::hostname() const { return m_inner->hostname(); }

std::uint64_t JournalHost::pid() const
{
    return journaled<std::uint64_t>(Tag::Pid, std::nullopt, read_unsigned, [&] { return m_inner->pid(); },
        [](Writer& w, std::uint64_t v) { w.u64(v); });
}

std::string JournalHost::os_family() const { return m_inner->os_family(); }

NetResult<HttpResponse> JournalHost::http(const HttpRequest& request) const
{
    Writer args;
    args.str(request.method);
    args.str(request.url);
    write_optional_pairs(args, request.headers);
    args.bytes(request.body);
    // The flag keeps a missing timeout apart from a timeout of zero: they encode as 00 00 and 01
    // 00.
    args.byte(request.timeout_us ? 1 : 0);
    args.u64(request.timeout_us.value_or(0));
    return journaled<NetResult<HttpResponse>>(
        Tag::Http, check_of(args), read_http, [&] { return m_inner->http(request); }, write_http);
}

NetResult<std::vector<std::string>> JournalHost::resolve_host(std::string_view name) const
{
    // check_path is simply a digest of one string, so it serves for a host name as well.
    return journaled<NetResult<std::vector<std::string>>>(Tag::ResolveHost, check_path(name), read_addresses,
        [&] { return m_inner->resolve_host(name); }, write_addresses);
}

NetResult<TcpConnection> JournalHost::tcp_connect(std::string_view host, std::uint16_t port) const
{
    Writer args;
    args.str(host);
    // On replay no connection is made; the program gets the recorded addresses, ports and elapsed
    // time.
    args.u64(port);
    return journaled<NetResult<TcpConnection>>(
        Tag::TcpConnect, check_of(args), read_tcp, [&] { return m_inner->tcp_connect(host, port); }, write_tcp);
}

std::string JournalHost::local_address() const { return m_inner->local_address(); }

FsResult<Outcome> JournalHost::spawn(const SpawnRequest& request) const
{
    Writer args;
    // The leading byte tells the two program forms apart, so the shell command "ls" and the
    // one-word argument list "ls" give different encodings.
    if (auto* shell = std::get_if<SpawnProgram::Shell>(&request.program.program)) {
        args.byte(0);
        args.str(shell->command);
    } else {
        auto& argv = std::get<SpawnProgram::Argv>(request.program.program);
        args.byte(1);
        write_texts(args, argv.words);
    }
    args.str(request.stdin_text);
    // As with the timeout in http, the flag keeps a missing directory apart from an empty one.
    args.byte(request.cwd ? 1 : 0);
    args.str(request.cwd.value_or(""));
    // Only the environment given in the request enters the check; an absent one is marked as
    // absent.
    write_optional_pairs(args, request.env);
    return journaled<FsResult<Outcome>>(
        Tag::Spawn, check_of(args), read_outcome, [&] { return m_inner->spawn(request); }, write_outcome);
}

std::uint64_t JournalHost::scheduler_seed() const
{
    // The seed is journaled like any other answer, so a replayed run receives the seed of the
    // recorded one. It takes its place in the call order, and asking for it earlier or later than
    // recorded causes a divergence.
    return journaled<std::uint64_t>(Tag::SchedulerSeed, std::nullopt, read_unsigned,
        [&] { return m_inner->scheduler_seed(); }, [](Writer& w, std::uint64_t v) { w.u64(v); });
}

} // namespace hv::script_host
