/*
 * Converts a Computer, and maps of computers keyed by id, to JSON and back. The field table below
 * drives the reading and writing of one computer, and the map functions repeat that for each
 * entry. Reading reports trouble by throwing json::Error, which the overload taking text turns
 * into a returned error.
 */
#include "hv/computer/snapshot.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

namespace {

// Tells the writer when the debug table can be left out; the field's or_default lets a document
// without it be read back.
bool pristine_debug(const debug::DebugTable& table) { return table.is_pristine(); }

} // namespace

HV_JSON_RECORD(Computer, "Computer",
    field("id", &Computer::id),
    field("user", &Computer::user),
    field("os_family", &Computer::os_family),
    field("dialect", &Computer::dialect),
    field("cwd", &Computer::cwd),
    field("env", &Computer::env).strict_keys(),
    field("vfs", &Computer::vfs),
    field("processes", &Computer::processes),
    field("packages", &Computer::packages),
    field("installed_apps", &Computer::installed_apps).or_default(),
    field("hardware", &Computer::hardware).or_default(),
    field("session", &Computer::session).or_default().omit_if_absent(),
    field("debug", &Computer::debug).or_default().omit_if(pristine_debug))

void serialize(const Computer& computer, std::string& buffer)
{
    // The text is added after whatever the buffer already holds.
    json::Writer writer;
    json_write(writer, computer);
    buffer += writer.take();
}

json::Value computers_value(const ComputerMap& computers)
{
    // Builds the whole tree in memory; write_computers emits the same shape straight to a writer.
    // Both dereference each pointer, so the map must hold no null.
    std::vector<json::Member> members;
    members.reserve(computers.size());
    for (auto& [id, computer] : computers)
        members.push_back(json::Member { id, json_value(*computer) });
    return json::Value(json::Object::from_members(std::move(members)));
}

void write_computers(json::Writer& writer, const ComputerMap& computers)
{
    writer.begin_object();
    for (auto& [id, computer] : computers) {
        writer.key(id);
        json_write(writer, *computer);
    }
    writer.end_object();
}

void read_computers(json::TextReader& reader, ComputerMap& computers)
{
    // An object ("a map" otherwise) from id to computer document, each read into a new
    // record of its own; an id given twice is refused, as in every map.
    computers.clear();
    json::read_keyed<std::string>(
        reader, json::strict_map_form, [&](const std::string& id) { return computers.contains(id); },
        [&](std::string id, json::TextReader& document) {
            auto computer = std::make_shared<Computer>();
            json_read(document, *computer);
            computers.emplace(std::move(id), std::move(computer));
        });
}

protocol::Result<ComputerMap> read_computers(std::string_view text)
{
    json::TextReader reader(text);
    ComputerMap computers;
    try {
        read_computers(reader, computers);
        // Kept inside the try block so that an error raised at the end of the text is also
        // returned. On an error the partly filled map is dropped.
        reader.finish();
    } catch (json::Error& error) {
        return std::unexpected(protocol::SimError::from_json(error));
    }
    return computers;
}

} // namespace hv::computer
