// VfsError: the failure of every file-system operation, one of ten kinds, each
// with a fixed display text ("not found: /etc/hosts", "too many symbolic links").
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace hv::computer {

struct VfsError {
    enum class Kind : std::uint8_t {
        NotFound,          // a path or a single name
        AlreadyExists,     // a path
        NotADirectory,     // a path or a single name
        IsADirectory,      // a path
        DirectoryNotEmpty, // a path
        TooManySymlinks,   // carries nothing
        PermissionDenied,  // a path
        InvalidPath,       // a path, or a finding of the consistency check
        FileTooLarge,      // a path: contents past the world's bound (max_file_size)
        NoSpace,           // a path: the change would take more than the disk holds
    };

    Kind kind = Kind::NotFound;
    std::string text;

    static VfsError not_found(std::string text) { return { Kind::NotFound, std::move(text) }; }
    static VfsError already_exists(std::string text) { return { Kind::AlreadyExists, std::move(text) }; }
    static VfsError not_a_directory(std::string text) { return { Kind::NotADirectory, std::move(text) }; }
    static VfsError is_a_directory(std::string text) { return { Kind::IsADirectory, std::move(text) }; }
    static VfsError directory_not_empty(std::string text) { return { Kind::DirectoryNotEmpty, std::move(text) }; }
    static VfsError too_many_symlinks() { return { Kind::TooManySymlinks, {} }; }
    static VfsError permission_denied(std::string text) { return { Kind::PermissionDenied, std::move(text) }; }
    static VfsError invalid_path(std::string text) { return { Kind::InvalidPath, std::move(text) }; }
    static VfsError file_too_large(std::string text) { return { Kind::FileTooLarge, std::move(text) }; }
    static VfsError no_space(std::string text) { return { Kind::NoSpace, std::move(text) }; }

    // "not found: " and the text, and so on; "too many symbolic links" alone;
    // "file too large: " and the path, then the bound (see file_too_large_reason);
    // "no space left on device: " and the path.
    std::string display() const;

    friend bool operator==(const VfsError&, const VfsError&) = default;
};

// Why a file cannot grow past the bound (max_file_size), in the words the commands use.
inline constexpr std::string_view file_too_large_reason = "File too large (this world holds files of at most 268435456 bytes)";

template <typename T>
using VfsResult = std::expected<T, VfsError>;

} // namespace hv::computer
