#include "hv/computer/snapshot.hpp"

#include "hv/json/record.hpp"

namespace hv::computer {

namespace {

bool pristine_debug(const debug::DebugTable& table) { return table.is_pristine(); }

} // namespace

HV_JSON_RECORD(Computer, "Computer",
    field("id", &Computer::id),
    field("user", &Computer::user),
    field("os_family", &Computer::os_family),
    field("dialect", &Computer::dialect),
    field("cwd", &Computer::cwd),
    field("env", &Computer::env),
    field("vfs", &Computer::vfs),
    field("processes", &Computer::processes),
    field("packages", &Computer::packages),
    field("installed_apps", &Computer::installed_apps).or_default(),
    field("hardware", &Computer::hardware).or_default(),
    field("session", &Computer::session).or_default().omit_if_absent(),
    field("debug", &Computer::debug).or_default().omit_if(pristine_debug))

void serialize(const Computer& computer, std::string& buffer)
{
    json::Writer writer;
    json_write(writer, computer);
    buffer += writer.take();
}

json::Value computers_value(const ComputerMap& computers)
{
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
    // 1. An object, else "a map".
    if (reader.peek() != '{')
        reader.fail_invalid_type("a map");
    computers.clear();

    // 2. Each entry: the id, then the computer document; a repeated id keeps the last.
    reader.enter();
    bool first = true;
    std::string_view key;
    std::string scratch;
    while (reader.next_key(first, key, scratch)) {
        std::string id(key);
        reader.colon();
        auto computer = std::make_shared<Computer>();
        json_read(reader, *computer);
        computers.insert_or_assign(std::move(id), std::move(computer));
    }
    reader.leave();
}

protocol::Result<ComputerMap> read_computers(std::string_view text)
{
    json::TextReader reader(text);
    ComputerMap computers;
    try {
        read_computers(reader, computers);
        reader.finish();
    } catch (json::Error& error) {
        return std::unexpected(protocol::SimError::from_json(error));
    }
    return computers;
}

} // namespace hv::computer
