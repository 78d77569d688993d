/*
 * Decodes a computer's base64 files on request and gives its definition a JSON form. The
 * definition keeps the encoded text, and each call decodes it afresh.
 */
#include "hv/protocol/computer_definition.hpp"

#include "hv/base/base64.hpp"
#include "hv/json/record.hpp"

namespace hv::protocol {

// The paths returned are views into this definition, which must outlive them unchanged; the bytes
// belong to the result.
Result<std::vector<std::pair<std::string_view, Bytes>>> ComputerDefinition::binary_files() const
{
    std::vector<std::pair<std::string_view, Bytes>> files;
    files.reserve(initial_binary_files.size());
    for (const auto& [path, text] : initial_binary_files) {
        // The first file that does not decode ends the call with its path leading the message, and
        // the files already decoded are dropped.
        auto bytes = decode_base64(text);
        if (!bytes)
            return std::unexpected(SimError::make(ErrorCode::invalid, path + ": " + bytes.error()));
        files.emplace_back(path, std::move(*bytes));
    }
    return files;
}

HV_JSON_RECORD(ComputerDefinition, "ComputerDefinition",
    field("id", &ComputerDefinition::id),
    field("profile", &ComputerDefinition::profile),
    field("address", &ComputerDefinition::address),
    field("user", &ComputerDefinition::user),
    field("node", &ComputerDefinition::node).or_default(),
    field("initial_files", &ComputerDefinition::initial_files).or_default(),
    field("initial_binary_files", &ComputerDefinition::initial_binary_files).or_default().omit_if_empty(),
    field("installed_apps", &ComputerDefinition::installed_apps).or_default(),
    field("packages", &ComputerDefinition::packages).or_default(),
    field("presentation", &ComputerDefinition::presentation).omit_if_absent())

} // namespace hv::protocol
