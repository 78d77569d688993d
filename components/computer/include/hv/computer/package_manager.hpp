// The package state of a computer: installed packages with their versions, the
// catalog of packages that can be installed, and what each install wrote (receipts).
// This holds the records, their JSON form and registration in the catalog.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/bytes.hpp"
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

struct PackageManager {
    std::map<std::string, std::string> installed;            // name to installed version text
    std::map<std::string, std::vector<Package>> catalog;     // name to packages, newest version first
    std::map<std::string, PackageReceipt> receipts;          // name to what its install wrote

    // Adds a package to the catalog, replacing an entry of the same version text and
    // keeping the list ordered by version value, largest first (stable). Cannot fail.
    void register_package(Package package);
};
HV_JSON_DECLARE(PackageManager);

// The value of a version text: its dot-separated numbers (leading "v"s dropped, each
// piece cut at "-", anything unreadable 0), compared component by component with a
// shorter prefix ordering first.
std::vector<std::uint64_t> version_value(std::string_view text);

} // namespace hv::computer
