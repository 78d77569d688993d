#include "hv/computer/vfs_error.hpp"

namespace hv::computer {

std::string VfsError::display() const
{
    switch (kind) {
    case Kind::NotFound: return "not found: " + text;
    case Kind::AlreadyExists: return "already exists: " + text;
    case Kind::NotADirectory: return "not a directory: " + text;
    case Kind::IsADirectory: return "is a directory: " + text;
    case Kind::DirectoryNotEmpty: return "directory not empty: " + text;
    case Kind::TooManySymlinks: return "too many symbolic links";
    case Kind::PermissionDenied: return "permission denied: " + text;
    case Kind::InvalidPath: return "invalid path: " + text;
    }
    return text;
}

} // namespace hv::computer
