/*
 * Turns a VfsError into a single line of text by putting a fixed phrase for its kind in front of
 * the text it carries.
 */
#include "hv/computer/vfs_error.hpp"

#include <fmt/format.h>

#include "hv/computer/vfs.hpp"

namespace hv::computer {

std::string VfsError::display() const
{
    switch (kind) {
    case Kind::NotFound: return "not found: " + text;
    case Kind::AlreadyExists: return "already exists: " + text;
    case Kind::NotADirectory: return "not a directory: " + text;
    case Kind::IsADirectory: return "is a directory: " + text;
    case Kind::DirectoryNotEmpty: return "directory not empty: " + text;
    // This kind alone drops the carried text from its message.
    case Kind::TooManySymlinks: return "too many symbolic links";
    case Kind::PermissionDenied: return "permission denied: " + text;
    case Kind::InvalidPath: return "invalid path: " + text;
    case Kind::FileTooLarge: return fmt::format("file too large: {} (this world holds files of at most {} bytes)", text, max_file_size);
    case Kind::NoSpace: return "no space left on device: " + text;
    }
    // Reached only if kind holds no listed value; without a default label, compilers can warn
    // about an unhandled new kind.
    return text;
}

static_assert(max_file_size == 268435456, "file_too_large_reason names the bound");

} // namespace hv::computer
