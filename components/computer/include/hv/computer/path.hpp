// Path texts of the file system: normalisation against a base directory, and the
// comparison key of an entry name under the case rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hv::computer {

// The absolute, canonical form of `path` taken against `base` when relative.
// Backslashes in the path count as "/"; a path whose second byte is ":" (a drive
// letter) is absolute; "." and empty components are dropped and ".." removes the
// component before it (at the top it is dropped). Never fails.
std::string normalize_path(std::string_view base, std::string_view path);

// The non-empty components of a normalized path ("/" has none).
std::vector<std::string_view> path_components(std::string_view normalized);

// The directory part of a normalized path: everything before its last "/", or "/".
std::string_view path_directory(std::string_view normalized);

// A directory path extended by one entry name, without reinterpreting the name.
std::string join_path(std::string_view directory, std::string_view name);

// The comparison key of an entry name: the name itself on a case-sensitive file
// system, else its full Unicode lowercase form.
std::string name_key(bool case_sensitive, std::string_view name);

// Whether two entry names match under the case rule.
bool names_match(bool case_sensitive, std::string_view a, std::string_view b);

} // namespace hv::computer
