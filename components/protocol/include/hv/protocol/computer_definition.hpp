// ComputerDefinition: one machine of a world as its author sets it up (profile,
// address, node, user, initial files, applications, packages, device form), and the
// decoding of its base64 initial binary files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {

// Initial files by path as written in the definition (relative paths are taken from
// the user's home when the computer is built), in byte order of the paths.
using InitialFiles = std::map<std::string, std::string>;

struct ComputerDefinition {
    std::string id;
    std::string profile; // id of an OsProfile of the same world
    std::string address; // IPv4 or IPv6 address text
    std::string user;    // name of the machine's user
    std::string node;    // network node; empty means the node named like `id`
    InitialFiles initial_files;
    InitialFiles initial_binary_files; // contents in base64
    std::vector<std::string> installed_apps; // order and repeats as given
    std::vector<std::string> packages;
    std::optional<std::string> presentation; // "desktop", "laptop" or "server"; others count as "desktop"

    // The node the machine sits on: `node`, or `id` when `node` is empty.
    const std::string& node_name() const { return node.empty() ? id : node; }

    // The decoded initial binary files in ascending order of path. The first entry
    // that fails to decode gives code "invalid" and the message "{path}: {failure}";
    // entries after it are not decoded.
    [[nodiscard]] Result<std::vector<std::pair<std::string_view, Bytes>>> binary_files() const;
};
HV_JSON_DECLARE(ComputerDefinition);

} // namespace hv::protocol
