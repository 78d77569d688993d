/*
 * Applies redirections to a pair of sinks, index 0 for stdout and 1 for stderr, and later delivers
 * finished output through them. Operators are applied in the order written, and output operators
 * change only the sinks; no file is written before dispatch. Input operators fetch their text at
 * once. The two apply functions differ in how they report input and word errors, but share the
 * helpers for duplication, reading and output.
 */
#include "redirection.hpp"

#include <algorithm>
#include <expected>
#include <vector>

#include "hv/base/utf8.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/expansion.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

// Matches ">&2" and "2>&1" but not "&>" or "2>>". Duplications carry no target word, so both apply
// functions test for them before looking at the target.
bool is_duplication(std::string_view op) { return op.size() >= 2 && (op.ends_with("&1") || op.ends_with("&2")); }

namespace {

// Reads the file of "<" as the computer's user; its bytes as UTF-8, invalid
// sequences replaced. The error is the file system's text.
std::expected<std::string, std::string> read_input_file(const Computer& computer, const std::string& path)
{
    // The read below is not given a user, so permission has to be checked here first.
    if (auto access = computer.vfs.check_access(path, computer.user, true, false, false); !access)
        return std::unexpected(access.error().display());
    auto bytes = computer.vfs.read(path);
    if (!bytes)
        return std::unexpected(bytes.error().display());
    return utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), utf8::Replace::each_byte);
}

// Points the sinks an output operator names at the file.
void redirect_output(std::string_view op, const std::string& path, Sinks& sinks)
{
    Sink sink { Sink::File { path, op.ends_with(">>") } };
    // The prefix picks the stream: "2>" is stderr, "&>" is both, and anything else, "1>" included,
    // is stdout.
    if (op.starts_with("2")) {
        sinks[1] = sink;
    } else if (op.starts_with("&")) {
        sinks[0] = sink;
        sinks[1] = sink;
    } else {
        sinks[0] = sink;
    }
}

// Copies the sink as it stands now, so order matters: "> f 2>&1" sends both streams to f, while
// "2>&1 > f" leaves stderr where stdout went before.
void duplicate(std::string_view op, Sinks& sinks)
{
    // "2>&1" gives changed 1 and source 0; ">&2" gives changed 0 and source 1.
    std::size_t changed = op.size() > 2 && op[0] == '2' ? 1 : 0;
    std::size_t source = op.back() == '2' ? 1 : 0;
    sinks[changed] = sinks[source];
}

} // namespace

// Returns nothing on success. A bad target fails with code 2, an unreadable input file with code
// 1. A later "<" or "<<" replaces the text set by an earlier one.
std::optional<RedirectionFailure> apply_redirection(std::string_view op, const Token* target, Sinks& sinks,
    std::string& stdin_text, Computer& computer, std::int32_t status, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, Budgets& budgets)
{
    // 1. Duplication: copy the named stream's current sink.
    if (is_duplication(op)) {
        duplicate(op, sinks);
        return std::nullopt;
    }

    // 2. Every other operator takes a target word.
    if (target == nullptr)
        return RedirectionFailure { "shell: missing redirection target\n", 2 };
    if (target->is_op())
        return RedirectionFailure { "shell: invalid target\n", 2 };
    auto text = word(*target, computer, status, now, host, depth, budgets);
    if (!text)
        return RedirectionFailure { "shell: invalid target\n", 2 };

    // The target word is the here-document's body, not a file name, so this must come before the
    // path is normalized.
    if (op == "<<") {
        stdin_text = std::move(*text);
        return std::nullopt;
    }
    std::string path = normalize_path(computer.cwd, *text);
    if (op == "<") {
        auto contents = read_input_file(computer, path);
        if (!contents)
            return RedirectionFailure { std::move(contents.error()), 1 };
        stdin_text = std::move(*contents);
        return std::nullopt;
    }
    redirect_output(op, path, sinks);
    return std::nullopt;
}

// Unlike apply_redirection, leaves input unset when no "<" or "<<" occurs. The runner of
// redirected nodes relies on this to tell empty input from none, in which case it passes on the
// input it already had.
std::optional<RedirectionFailure> apply_node_redirection(std::string_view op, const std::optional<Token>& target,
    Sinks& sinks, std::optional<std::string>& input, Computer& computer, std::int32_t status, std::uint64_t now,
    ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    if (is_duplication(op)) {
        duplicate(op, sinks);
        return std::nullopt;
    }
    if (!target)
        return RedirectionFailure { "shell: missing redirection target\n", 2 };
    auto text = word(*target, computer, status, now, host, depth, budgets);
    if (!text)
        return RedirectionFailure { "shell: " + text.error() + "\n", 2 };
    if (op == "<<") {
        input = std::move(*text);
        return std::nullopt;
    }
    std::string path = normalize_path(computer.cwd, *text);
    if (op == "<") {
        auto contents = read_input_file(computer, path);
        // The newline is added here because the runner appends the message to stderr as it is.
        if (!contents)
            return RedirectionFailure { contents.error() + "\n", 1 };
        input = std::move(*contents);
        return std::nullopt;
    }
    redirect_output(op, path, sinks);
    return std::nullopt;
}

void dispatch(Computer& computer, CommandResult& result, const Sinks& sinks, std::uint64_t now)
{
    struct PendingWrite {
        std::string path;
        bool append = false;
        std::string bytes;
    };

    // 1. Take both streams out of the result.
    std::array<std::string, 2> streams = { std::move(result.stdout_text), std::move(result.stderr_text) };
    // The strings were moved from and are appended to below, so they must be empty first.
    result.stdout_text.clear();
    result.stderr_text.clear();

    // 2. Route each stream; writes to one file with one mode are merged in order.
    std::vector<PendingWrite> writes;
    for (std::size_t i = 0; i < 2; ++i) {
        // The sink's number, not i, picks the destination: after ">&2", stdout's text lands in
        // stderr_text.
        if (const auto* stream = std::get_if<Sink::Stream>(&sinks[i].value)) {
            (stream->number == 0 ? result.stdout_text : result.stderr_text) += streams[i];
            continue;
        }
        const auto& file = std::get<Sink::File>(sinks[i].value);
        if (file.path == "/dev/null")
            continue;
        // With "> f 2>&1" both sinks name f in the same mode, so f gets stdout followed by stderr
        // in one write instead of two.
        auto same = std::find_if(writes.begin(), writes.end(),
            [&](const PendingWrite& w) { return w.path == file.path && w.append == file.append; });
        // An empty stream is queued as well, so "> f" still writes f when the command prints
        // nothing.
        if (same != writes.end())
            same->bytes += streams[i];
        else
            writes.push_back({ file.path, file.append, streams[i] });
    }

    // 3. Carry out the writes in order; a failure is reported and the rest go on.
    for (const auto& write : writes) {
        Bytes bytes(write.bytes.begin(), write.bytes.end());
        VfsResult<void> done;
        // Only an existing file is appended to; for a missing one, ">>" takes the same path as
        // ">".
        if (write.append && computer.vfs.lookup(write.path, true)) {
            done = computer.vfs.check_access(write.path, computer.user, false, true, false);
            if (done)
                done = computer.vfs.append(write.path, bytes, computer.user, now);
        } else {
            done = computer.vfs.write_as(write.path, bytes, computer.user, now);
        }
        if (!done) {
            // Goes straight into the result, not through the sinks, so "2> f" does not capture it.
            // The exit code becomes 1 even if the command succeeded.
            result.stderr_text += done.error().display() + "\n";
            result.exit_code = 1;
        }
    }
}

} // namespace hv::shell
