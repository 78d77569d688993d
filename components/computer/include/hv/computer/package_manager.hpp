// The package state of a computer: installed packages with their versions, the
// catalog of packages that can be installed, and what each install wrote (receipts).
// Installing resolves a package and its dependencies against version constraints
// and writes their files and launchers; removing takes an install's files away.
// Both work on copies and change the computer only when every step succeeded.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/computer/forward.hpp"
#include "hv/json/forward.hpp"

namespace hv::computer {

struct Package {
    std::string name;
    std::string version;
    std::map<std::string, std::string> dependencies; // name to version constraint
    std::map<std::string, Bytes> files;              // absolute path to contents
    std::vector<std::string> executables;            // each gets a launcher in /usr/bin
};
HV_JSON_DECLARE(Package);

struct PackageReceipt {
    std::string version;
    std::vector<std::string> files;        // every path the install wrote, ascending
    std::vector<std::string> dependencies; // dependency names, ascending
};
HV_JSON_DECLARE(PackageReceipt);

// The first line of a package launcher, the file installed at "/usr/bin/{executable}".
inline constexpr std::string_view launcher_marker = "#!hv-package";

struct PackageManager {
    std::map<std::string, std::string> installed;            // name to installed version text
    std::map<std::string, std::vector<Package>> catalog;     // name to packages, newest version first
    std::map<std::string, PackageReceipt> receipts;          // name to what its install wrote

    // Constraint texts still to satisfy, by package name, in the order they were added.
    using Pending = std::map<std::string, std::vector<std::string>>;
    // The package chosen for each name so far.
    using Chosen = std::map<std::string, Package>;

    // Adds a package to the catalog, replacing an entry of the same version text and
    // keeping the list ordered by version value, largest first (stable). Cannot fail.
    void register_package(Package package);

    // Chooses a catalog package for every pending name so that every constraint holds,
    // trying each name's versions newest first and backtracking on failure. Fails with
    // "package not found: {name}" or "no compatible version for {name}: {constraints}"
    // about the first pending name that needs a choice.
    [[nodiscard]] std::expected<Chosen, std::string> resolve(const Pending& pending, const Chosen& chosen) const;

    // Installs "name" or "name@constraint" with the dependencies it needs, every other
    // installed package keeping a version of the same value. Writes the packages'
    // files and launchers into `vfs` as `user` at `now` (no permission checks) and
    // records receipts. Answers the names written, in name order (an already installed
    // version is skipped), or an error text with nothing changed.
    [[nodiscard]] std::expected<std::vector<std::string>, std::string> install(std::string_view install_text, Vfs& vfs,
        std::string_view user, std::uint64_t now);

    // Removes an installed package's files (directories stay) and forgets it. Refused
    // with "required by {names}" while other installed packages depend on it and with
    // "package not installed" without a receipt; a failure changes nothing.
    [[nodiscard]] std::expected<void, std::string> remove(std::string_view name, Vfs& vfs);
};
HV_JSON_DECLARE(PackageManager);

// The value of a version text: its dot-separated numbers (leading "v"s dropped, each
// piece cut at "-", anything unreadable 0), compared component by component with a
// shorter prefix ordering first.
std::vector<std::uint64_t> version_value(std::string_view text);

// Whether a version text satisfies a constraint: "||" alternatives of blank-separated
// tokens, each "~", "^", ">=", "<=", ">", "=", "<" and a version, a wildcard pattern
// ("1.2.x", "1.*"), or a plain version; an empty constraint, "*" and "latest" match
// everything. Malformed texts never fail; they just read as zeros or do not match.
bool version_matches(std::string_view version, std::string_view constraint);

} // namespace hv::computer
