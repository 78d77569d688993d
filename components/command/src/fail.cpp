/*
 * Words the failures that commands report about files, and reads their input operands. `Fail::io`
 * turns a file-system error into a reason and hands it to `Fail::op`, which joins command, operand
 * and reason with colons. `read_bytes` resolves an operand, tests it and reads it, and `read_text`
 * turns those bytes into text; both hand a failure back to the caller and leave the computer
 * unchanged.
 */
#include "hv/command/fail.hpp"

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/computer/computer.hpp"

namespace hv::command {

using namespace computer;

std::string_view reason_text(VfsError::Kind kind)
{
    switch (kind) {
    case VfsError::Kind::NotFound:
        return "No such file or directory";
    case VfsError::Kind::AlreadyExists:
        return "File exists";
    case VfsError::Kind::NotADirectory:
        return "Not a directory";
    case VfsError::Kind::IsADirectory:
        return "Is a directory";
    case VfsError::Kind::DirectoryNotEmpty:
        return "Directory not empty";
    case VfsError::Kind::TooManySymlinks:
        return "Too many levels of symbolic links";
    case VfsError::Kind::PermissionDenied:
        return "Permission denied";
    case VfsError::Kind::InvalidPath:
        return "Invalid argument";
    case VfsError::Kind::FileTooLarge:
        return computer::file_too_large_reason;
    case VfsError::Kind::NoSpace:
        return "No space left on device";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a kind is added without a text.
    return "Invalid argument";
}

Fail Fail::io(std::string_view command, std::string_view path, VfsError::Kind kind)
{
    return op(command, path, reason_text(kind));
}

Fail Fail::op(std::string_view command, std::string_view operand, std::string_view reason)
{
    return from(std::string(command) + ": " + std::string(operand) + ": " + std::string(reason));
}

std::expected<Bytes, Fail> read_bytes(const Computer& computer, std::string_view command, std::string_view operand,
    std::string_view input)
{
    // 1. "-" is standard input.
    if (operand == "-")
        return Bytes(input.begin(), input.end());

    // 2. The absolute path; a directory fails before any permission check.
    std::string path = normalize_path(computer.cwd, operand);
    // A failed lookup is not reported here but left to the steps below. Messages name the operand
    // as it was typed, not the resolved path.
    if (auto metadata = computer.vfs.metadata(path, true); metadata && metadata->is_dir)
        return std::unexpected(Fail::io(command, operand, VfsError::Kind::IsADirectory));

    // 3. Read permission for the current user, then the bytes.
    if (auto access = computer.vfs.check_access(path, computer.user, true, false, false); !access)
        return std::unexpected(Fail::io(command, operand, access.error().kind));
    // `read` is given the path but not the user, so the permission check has to come before it.
    auto bytes = computer.vfs.read(path);
    if (!bytes)
        return std::unexpected(Fail::io(command, operand, bytes.error().kind));
    return std::move(*bytes);
}

std::expected<std::string, Fail> read_text(const Computer& computer, std::string_view command, std::string_view operand,
    std::string_view input)
{
    auto bytes = HV_TRY(read_bytes(computer, command, operand, input));
    return utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), utf8::Replace::each_byte);
}

Fail not_available(std::string_view word)
{
    (void)word;
    return Fail::make("not available in this world yet", 127);
}

bool process_terminated(const ProcessTable& processes, std::uint64_t pid)
{
    // A pid missing from the table counts as terminated, and the null test guards the dereference
    // after it.
    const Process* process = processes.find(pid);
    return process == nullptr || process->state.is_ended();
}

} // namespace hv::command
