// File operations on a computer for agents and desktop applications: each acts as the
// computer's own user through the permission-checked operations of its file system,
// resolves paths against its working directory, and logs one "filesystem." event
// when it changed something.
#include "hv/kernel/runtime.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "hv/base/sha256.hpp"
#include "hv/base/try.hpp"
#include "hv/commands/files/trash.hpp"
#include "hv/computer/path.hpp"

namespace hv::kernel {

using protocol::ErrorCode;
using protocol::Result;
using protocol::SimError;
namespace trash = commands::files::trash;

namespace {

// Writes of more bytes than this log their size and digest instead of every byte.
constexpr std::size_t logged_bytes_limit = 4096;

// It begins with a slash and ends without one, so a folder is compared with it only after its
// trailing slashes are cut, and what remains in front is a home folder without a final slash.
constexpr std::string_view trash_files_ending = "/.local/share/Trash/files";

SimError computer_error(std::string message) { return SimError::make(ErrorCode::computer, std::move(message)); }

// Turns a file system result into the kernel's own, so that HV_TRY can pass the failure on. The
// error survives only as its display text, under the code `computer`. A void result has no value
// to move out, hence the branch at compile time.
template <typename T>
Result<T> checked(computer::VfsResult<T> result)
{
    if (!result)
        return std::unexpected(computer_error(result.error().display()));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*result);
}

// Works from the two path strings alone, so links are not followed at this stage.
std::string resolve(const computer::Computer& machine, std::string_view path)
{
    return computer::normalize_path(machine.cwd, path);
}

// The result is a view into the argument, which must outlive it. A path of slashes only becomes
// empty: "/" gives "", so adding "/" again yields a single slash.
std::string_view without_trailing_slashes(std::string_view path)
{
    while (path.ends_with('/'))
        path.remove_suffix(1);
    return path;
}

// Refuses a place where something already is (links followed): a write or move there
// would replace it.
Result<void> check_free(const computer::Computer& machine, const std::string& resolved, std::string_view given)
{
    // The message quotes the path as the caller gave it, while the lookup needs the resolved one.
    if (machine.vfs.lookup(resolved, true))
        return std::unexpected(computer_error(fmt::format("already exists: {}", given)));
    return {};
}

// Each byte becomes a JSON number, so the text "Hi" is logged as [72,105].
json::Value byte_values(const Bytes& bytes)
{
    json::Array values;
    values.reserve(bytes.size());
    for (std::uint8_t byte : bytes)
        values.emplace_back(std::uint64_t { byte });
    return json::Value(std::move(values));
}

json::Value object(std::initializer_list<json::Member> members) { return json::Value(json::Object(members)); }

} // namespace

// HOME wins over the folder built from the user's name. The slashes are cut because callers append
// paths that start with one: "/home/ann/" becomes "/home/ann". The result is a copy, since a view
// would point into the local string.
std::string home_folder(const computer::Computer& machine)
{
    auto home = machine.env.find("HOME");
    std::string folder = home != machine.env.end() ? home->second : "/home/" + machine.user;
    return std::string(without_trailing_slashes(folder));
}

Result<void> Runtime::write_file(std::string_view machine, std::string_view actor, std::string_view path, const Bytes& bytes)
{
    computer::Computer* computer = HV_TRY(computer_mut(machine));
    // A failed write returns here, before the event, so the log holds successful writes only.
    HV_TRY(checked(computer->vfs.write_as(resolve(*computer, path), bytes, computer->user, tick())));

    json::Object data { { "path", json::Value(path) } };
    // A reader of the log must expect two shapes: exactly 4096 bytes still come in full under
    // "bytes", while 4097 bytes leave only "size" and "sha256".
    if (bytes.size() <= logged_bytes_limit) {
        data.insert_or_assign("bytes", byte_values(bytes));
    } else {
        data.insert_or_assign("size", json::Value(std::uint64_t { bytes.size() }));
        data.insert_or_assign("sha256", json::Value(to_hex(sha256(bytes))));
    }
    event("filesystem.write", std::string(machine), std::string(actor), json::Value(std::move(data)));
    return {};
}

Result<void> Runtime::create_file(std::string_view machine, std::string_view actor, std::string_view path)
{
    computer::Computer* computer = HV_TRY(computer_mut(machine));
    std::string resolved = resolve(*computer, path);
    // The check and the write use the same resolved path, so both speak of the same place. Without
    // the check an existing file would lose its contents to the empty write.
    HV_TRY(check_free(*computer, resolved, path));
    HV_TRY(checked(computer->vfs.write_as(resolved, {}, computer->user, tick())));
    // The same kind and members as an empty write_file, so creation needs no event of its own.
    event("filesystem.write", std::string(machine), std::string(actor),
        object({ { "path", json::Value(path) }, { "bytes", json::Value(json::Array {}) } }));
    return {};
}

Result<void> Runtime::create_directory(std::string_view machine, std::string_view actor, std::string_view path)
{
    computer::Computer* computer = HV_TRY(computer_mut(machine));
    HV_TRY(checked(computer->vfs.mkdir_all_as(resolve(*computer, path), computer->user, tick())));
    event("filesystem.mkdir", std::string(machine), std::string(actor), object({ { "path", json::Value(path) } }));
    return {};
}

Result<void> Runtime::copy_path(std::string_view machine, std::string_view actor, std::string_view from, std::string_view to)
{
    computer::Computer* computer = HV_TRY(computer_mut(machine));
    // No check_free here, unlike move_path: what happens at an occupied destination is decided by
    // copy_as.
    HV_TRY(checked(computer->vfs.copy_as(resolve(*computer, from), resolve(*computer, to), computer->user, tick())));
    event("filesystem.copy", std::string(machine), std::string(actor),
        object({ { "from", json::Value(from) }, { "to", json::Value(to) } }));
    return {};
}

Result<void> Runtime::move_path(std::string_view machine, std::string_view actor, std::string_view from, std::string_view to)
{
    computer::Computer* computer = HV_TRY(computer_mut(machine));
    std::string destination = resolve(*computer, to);
    // This also refuses to move an existing item onto itself, as its own path is already taken.
    HV_TRY(check_free(*computer, destination, to));
    HV_TRY(checked(computer->vfs.rename_as(resolve(*computer, from), destination, computer->user)));
    event("filesystem.move", std::string(machine), std::string(actor),
        object({ { "from", json::Value(from) }, { "to", json::Value(to) } }));
    return {};
}

Result<std::string> Runtime::trash_path(std::string_view machine, std::string_view actor, std::string_view path,
    std::string_view trash_folder)
{
    computer::Computer* computer = HV_TRY(computer_mut(machine));

    // 1. Both places resolved.
    std::string item = resolve(*computer, path);
    std::string folder = resolve(*computer, trash_folder);

    // 2. The trash must not lie in the item (nor be it).
    std::string item_prefix = std::string(without_trailing_slashes(item)) + "/";
    // The slash at the end of the prefix keeps siblings apart: the item "/home/ann/doc" does not
    // cover "/home/ann/docs". Equality needs its own test because the folder itself lacks that
    // slash. For the item "/" the prefix is "/", which covers every absolute folder.
    if (folder == item || folder.starts_with(item_prefix))
        return std::unexpected(SimError::make(ErrorCode::invalid, "cannot move the trash into itself"));

    // 3. The home whose trash it is: named by a trash files folder, else the computer's.
    std::string_view bare_folder = without_trailing_slashes(folder);
    // "/home/ann/.local/share/Trash/files" yields "/home/ann". Any other folder does not choose
    // the destination: the item then goes to the trash of the computer's own home.
    std::string home = bare_folder.ends_with(trash_files_ending)
        ? std::string(bare_folder.substr(0, bare_folder.size() - trash_files_ending.size()))
        : home_folder(*computer);

    // 4-5. Into the trash, under a free name.
    auto name = trash::put(computer->vfs, computer->user, home, item, tick());
    if (!name)
        return std::unexpected(computer_error(std::move(name.error())));
    // The name comes from the trash and may differ from the item's own, so the full path is
    // returned for the caller to find it again.
    std::string trashed = trash::files_dir(home) + "/" + *name;

    event("filesystem.trash", std::string(machine), std::string(actor),
        object({ { "path", json::Value(path) }, { "trash", json::Value(trashed) } }));
    return trashed;
}

Result<std::string> Runtime::restore_path(std::string_view machine, std::string_view actor, std::string_view name)
{
    computer::Computer* computer = HV_TRY(computer_mut(machine));

    // 1. A path inside the home's trash files folder names its entry.
    std::string home = home_folder(*computer);
    std::string files_prefix = trash::files_dir(home) + "/";
    std::string_view query = name;
    // Only the full path of the trash files folder is cut off; any other name goes to the matching
    // unchanged, without being resolved against the working directory.
    if (query.starts_with(files_prefix))
        query.remove_prefix(files_prefix.size());

    // 2-5. Exactly one entry must match.
    auto entries = trash::matching(computer->vfs, home, query);
    if (entries.empty())
        return std::unexpected(SimError::make(ErrorCode::not_found, fmt::format("nothing in the trash matches '{}'", name)));
    if (entries.size() > 1) {
        // The views point into `entries`, which lives until the message is built. Listing the
        // original paths shows the caller how the matches differ.
        std::vector<std::string_view> originals;
        for (const auto& entry : entries)
            originals.push_back(entry.original);
        return std::unexpected(SimError::make(ErrorCode::invalid,
            fmt::format("more than one trashed item matches '{}': {}", name, fmt::join(originals, ", "))));
    }
    auto restored = trash::restore(computer->vfs, computer->user, home, entries.front(), false, tick());
    if (!restored)
        return std::unexpected(computer_error(std::move(restored.error())));

    // Logged before the return, because the return moves the path out of `restored`.
    event("filesystem.restore", std::string(machine), std::string(actor),
        object({ { "path", json::Value(*restored) }, { "from", json::Value(entries.front().path) } }));
    return std::move(*restored);
}

Result<std::uint64_t> Runtime::empty_trash(std::string_view machine, std::string_view actor)
{
    computer::Computer* computer = HV_TRY(computer_mut(machine));
    std::uint64_t emptied = trash::empty(computer->vfs, computer->user, home_folder(*computer));
    // The count is both logged and returned, zero included.
    event("filesystem.trash_empty", std::string(machine), std::string(actor), object({ { "emptied", json::Value(emptied) } }));
    return emptied;
}

Result<Bytes> Runtime::read_file(std::string_view machine, std::string_view path) const
{
    // The local variable hides the method of the same name, hence `this->`. The const lookup
    // leaves the state untouched, and reading logs no event, but the user's permissions still
    // apply.
    const computer::Computer* computer = HV_TRY(this->computer(machine));
    return checked(computer->vfs.read_as(resolve(*computer, path), computer->user));
}

} // namespace hv::kernel
