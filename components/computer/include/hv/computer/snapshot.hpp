// The snapshot forms of a world's computers: the computers map (computer id to
// computer document) as compact text in field order (export), read back from text
// (import), and as a JSON value with every object's keys in byte order (state hash,
// inspection).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "hv/computer/computer.hpp"
#include "hv/json/forward.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::computer {

using ComputerMap = std::map<std::string, std::shared_ptr<const Computer>>;

// Appends the computer document in compact form, fields in declaration order; a
// computer without a runtime session leaves out "session", one whose debug table was
// never used leaves out "debug".
void serialize(const Computer& computer, std::string& buffer);

// The computers map as a value tree.
json::Value computers_value(const ComputerMap& computers);

// Writes the computers map (ids ascending) into a writer.
void write_computers(json::Writer& writer, const ComputerMap& computers);

// Reads the computers map at the reader. Every computer is a new record of its own;
// an id given twice fails ("duplicate field `id`"). A failure is thrown as the JSON
// reader's error, for the enclosing document's reader to report.
void read_computers(json::TextReader& reader, ComputerMap& computers);

// Reads a text that is exactly one computers map; failures with code
// "serialization" and their position.
[[nodiscard]] protocol::Result<ComputerMap> read_computers(std::string_view text);

} // namespace hv::computer
