/*
 * Checks how a computer is written as JSON and read back. The tests take the text of a minimal
 * computer, cut it, add to it or wrap it under a key, and hand the resulting map to
 * read_computers. Output has two forms, direct text and a value tree, which order keys differently
 * but must hold the same content. Expected texts are literal, so changing a default or the member
 * order of a computer means changing them too.
 */
#include <gtest/gtest.h>

#include "hv/computer/snapshot.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/computer_definition.hpp"
#include "hv/protocol/os_profile.hpp"

namespace hv::computer {
namespace {

// Gives just an id, a user and a family, so the rest comes from defaults. The result is
// dereferenced directly, so from_definition must accept this input.
Computer fresh()
{
    protocol::ComputerDefinition d;
    d.id = "ws";
    d.user = "ana";
    protocol::OsProfile p;
    p.family = "linux";
    return *Computer::from_definition(d, p);
}

std::string document(const Computer& computer)
{
    std::string buffer;
    serialize(computer, buffer);
    return buffer;
}

// Builds the expected text of one directory inode. The entries go between the braces as they
// stand, so they must be JSON members or empty. The group equals the owner, and links and times
// are fixed at a new machine's values.
std::string directory(int id, const char* entries, const char* owner, int mode)
{
    return "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"kind\":{\"Directory\":{" + entries + "}},\"owner\":\"" + owner
        + "\",\"group\":\"" + owner + "\",\"mode\":" + std::to_string(mode) + ",\"links\":1,\"created\":0,\"accessed\":0,\"modified\":0,\"changed\":0}";
}

TEST(Snapshot, NewComputerDocument)
{
    // Modes are decimal: 493 is octal 0755, and 1023 is 01777 for /tmp. Entries are sorted by name
    // and not by inode, so bin with 3 comes before tmp with 2.
    std::string nodes = directory(1, R"("bin":3,"etc":6,"home":7,"tmp":2,"usr":4)", "root", 493) + "," + directory(2, "", "ana", 1023)
        + "," + directory(3, "", "ana", 493) + "," + directory(4, R"("bin":5)", "ana", 493) + "," + directory(5, "", "ana", 493) + ","
        + directory(6, "", "ana", 493) + "," + directory(7, R"("ana":8)", "ana", 493) + "," + directory(8, "", "ana", 493);
    // A new computer writes no session or debug key. The umask 18 is octal 022, and next_inode 9
    // follows the eight directories above.
    std::string expected = R"({"id":"ws","user":"ana","os_family":"linux","dialect":"posix","cwd":"/home/ana",)"
                           R"("env":{"HOME":"/home/ana","PATH":"/bin:/usr/bin","USER":"ana"},)"
                           R"("vfs":{"case_sensitive":true,"next_inode":9,"nodes":{)"
        + nodes
        + R"(},"umask":18},"processes":{"next_pid":2,"processes":{"1":{"pid":1,"parent":0,"group":1,"owner":"root",)"
          R"("command":"init","state":"Running","started":0,"ended":null,"fds":{},"listeners":[],"signal_dispositions":{},)"
          R"("pending_signals":[],"wake_exit":null,"tty":"","rss_bytes":2097152,"cpu_us":0}}},)"
          R"("packages":{"installed":{},"catalog":{},"receipts":{}},"installed_apps":[],)"
          R"("hardware":{"cpus":4,"memory_bytes":8589934592,"disk_bytes":68719476736,"device":"/dev/vda1","interface":"eth0",)"
          R"("ipv4":"10.0.2.15","prefix":24,"mac":"52:54:00:12:34:56","gateway":"10.0.2.1","boot_tick":0,"uid":1000,"gid":1000}})";
    EXPECT_EQ(document(fresh()), expected);
}

TEST(Snapshot, OptionalKeysAndValueForm)
{
    auto computer = fresh();
    // Moving the counter is enough to have the debug table written, even with no sessions in it.
    computer.debug.next = 3;
    auto text = document(computer);
    EXPECT_TRUE(text.ends_with(R"("debug":{"sessions":[],"next":3}})")) << text;

    computer.session = RuntimeSession { "python3", { "app.py" }, "1\n", "00ff", 12, ">>> ", "/home/ana" };
    computer.debug.sessions.push_back(debug::Session { 1, "python", "app.py", false, *json::parse(R"({"b":1,"a":[2]})") });
    text = document(computer);
    EXPECT_NE(text.find(R"("session":{"runtime":"python3","args":["app.py"],"input":"1\n","journal":"00ff","shown":12,"prompt":">>> ","cwd":"/home/ana"})"),
        std::string::npos);
    EXPECT_NE(text.find(R"("debug":{"sessions":[{"id":1,"kind":"python","program":"app.py","done":false,"state":{"a":[2],"b":1}}],"next":3})"),
        std::string::npos);

    // Inodes 9 and 10: numeric order in the text, byte order in the value.
    ASSERT_TRUE(computer.vfs.write_inner("/tmp/x", Bytes { 0, 255 }, "ana", 0));
    // An empty file will do, as it just has to take inode 10, the first number whose text sorts
    // before 9.
    ASSERT_TRUE(computer.vfs.write_inner("/tmp/y", {}, "ana", 0));
    text = document(computer);
    EXPECT_LT(text.find(R"("9":{"id":9)"), text.find(R"("10":{"id":10)"));
    EXPECT_NE(text.find(R"({"File":[0,255]})"), std::string::npos);

    ComputerMap map { { "ws", std::make_shared<const Computer>(computer) } };
    auto value_text = json::to_text(computers_value(map));
    EXPECT_LT(value_text.find(R"("10":{)"), value_text.find(R"("9":{)"));
    // Record members are sorted in the value form too: cwd comes first, whereas the text form
    // begins with id.
    EXPECT_TRUE(value_text.starts_with(R"({"ws":{"cwd":"/home/ana","debug":{"next":3,"sessions":[{"done":false,"id":1,)")) << value_text;
    EXPECT_NE(value_text.find(R"("hardware":{"boot_tick":0,"cpus":4,"device":"/dev/vda1","disk_bytes":68719476736,"gateway")"), std::string::npos);
    // The same content as the text form.
    json::Writer writer;
    write_computers(writer, map);
    // Parsing removes the difference in key order, so this compares content alone.
    EXPECT_EQ(*json::parse(writer.take()), computers_value(map));
}

TEST(Snapshot, ReadBack)
{
    auto computer = fresh();
    computer.installed_apps = { "b", "a" };
    // z is written ahead of a, so the check on the output below shows that the order comes from
    // the map and not from the input.
    auto text = "{\"z\":" + document(fresh()) + ",\"a\":" + document(computer) + "}";
    auto read = read_computers(text);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(*read->at("a"), computer);
    EXPECT_EQ(*read->at("z"), fresh());
    EXPECT_EQ(read->at("z")->id, "ws"); // the key is not compared with the id
    EXPECT_TRUE(read->at("a")->validate());
    json::Writer writer;
    write_computers(writer, *read);
    auto written = writer.take();
    EXPECT_TRUE(written.starts_with("{\"a\":")) << written.substr(0, 20);

    // Defaults of the optional keys; null session; unknown keys skipped.
    auto minimal = document(fresh());
    // The cut removes installed_apps, hardware and the closing brace, which the appended text
    // supplies again.
    minimal = minimal.substr(0, minimal.find(",\"installed_apps\"")) + R"(,"session":null,"extra":{"x":[1,{"y":[]}]}})";
    read = read_computers("{\"m\":" + minimal + "}");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read->at("m"), fresh());

    // The array form: nine values suffice.
    auto value = json::to_value(fresh());
    json::Array nine;
    // The array form is positional, so the values must follow member order. They are fetched by
    // name because the value form sorts its keys.
    for (const char* key : { "id", "user", "os_family", "dialect", "cwd", "env", "vfs", "processes", "packages" })
        nine.push_back(*value.find(key));
    read = read_computers("{\"m\":" + json::to_text(json::Value(nine)) + "}");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->at("m")->hardware, Hardware {});
    EXPECT_EQ(read->at("m")->vfs.disk_bytes, default_disk_bytes);
}

// A computer read back bounds its file system by the disk its hardware names, from
// text and from a value alike.
TEST(ComputerSnapshot, FileSystemTakesTheHardwaresDiskSize)
{
    Computer computer = fresh();
    // Sets the hardware's size and the file system's limit together. The first is what gets
    // written, and the limit must be rebuilt from it on reading.
    computer.set_disk_bytes(1'000'000);
    EXPECT_EQ(computer.vfs.disk_bytes, 1'000'000u);
    auto text = json::to_text(computer);
    EXPECT_EQ(json::to_text(computer.vfs), json::to_text(fresh().vfs)); // not part of the file system's form
    auto from_text = json::from_text<Computer>(text);
    ASSERT_TRUE(from_text);
    EXPECT_EQ(from_text->vfs.disk_bytes, 1'000'000u);
    auto from_value = json::from_value<Computer>(json::to_value(computer));
    ASSERT_TRUE(from_value);
    EXPECT_EQ(from_value->vfs.disk_bytes, 1'000'000u);
}

// Removes the first occurrence. A miss is recorded as a failure and the text comes back unchanged;
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::string without(std::string text, const std::string& key_and_value)
{
    auto at = text.find(key_and_value);
    EXPECT_NE(at, std::string::npos) << key_and_value;
    return at == std::string::npos ? text : text.erase(at, key_and_value.size());
}

TEST(Snapshot, ReadErrors)
{
    auto good = document(fresh());
    auto open = good.substr(0, good.size() - 1);                   // without its closing brace
    // hardware is the last member a new computer writes, so cutting at its comma loses nothing
    // else.
    auto no_hardware = good.substr(0, good.find(",\"hardware\":")); // open, without "hardware"
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // Where a number is replaced, the offset is found in good but used on the shortened text; it
    // still fits because the removed piece began there. In the duplicate case the extra user goes
    // right after the opening brace, so the original becomes the repeat. With id and vfs both
    // missing, id is named. Array lengths are reported against the full count, 13 for a computer,
    // although nine values suffice.
    const Case cases[] = {
        { "not a map", "[]", "invalid type: sequence, expected a map" },
        { "not a computer", R"({"a":5})", "invalid type: integer `5`, expected struct Computer" },
        { "missing id before vfs", "{\"a\":" + without(without(good, R"("id":"ws",)"), "\"vfs\":" + json::to_text(fresh().vfs) + ",") + "}",
            "missing field `id`" },
        { "missing packages", "{\"a\":" + without(good, R"("packages":{"installed":{},"catalog":{},"receipts":{}},)") + "}", "missing field `packages`" },
        { "user twice", "{\"a\":" + std::string(good).insert(1, R"("user":"ana",)") + "}", "duplicate field `user`" },
        { "eight values", R"({"a":["ws","ana","linux","posix","/",{},)" + json::to_text(fresh().vfs) + "," + json::to_text(fresh().processes) + "]}",
            "invalid length 8, expected struct Computer with 13 elements" },
        { "hardware without gid", "{\"a\":" + without(good, ",\"gid\":1000") + "}", "missing field `gid`" },
        { "prefix 300", "{\"a\":" + without(good, "\"prefix\":24").insert(good.find("\"prefix\"") - 0, "\"prefix\":300") + "}",
            "invalid value: integer `300`, expected u8" },
        { "negative cpus", "{\"a\":" + without(good, "\"cpus\":4").insert(good.find("\"cpus\""), "\"cpus\":-4") + "}",
            "invalid value: integer `-4`, expected u32" },
        { "fractional pid counter", "{\"a\":" + without(good, "\"next_pid\":2").insert(good.find("\"next_pid\""), "\"next_pid\":2.0") + "}",
            "invalid type: floating point `2.0`, expected u64" },
        { "hardware as text", "{\"a\":" + no_hardware + ",\"hardware\":\"big\"}}", "invalid type: string \"big\", expected struct Hardware" },
        { "short hardware", "{\"a\":" + no_hardware + ",\"hardware\":[1]}}", "invalid length 1, expected struct Hardware with 12 elements" },
        { "debug without sessions", "{\"a\":" + open + ",\"debug\":{\"next\":1}}}", "missing field `sessions`" },
        { "empty debug array", "{\"a\":" + open + ",\"debug\":[]}}", "invalid length 0, expected struct DebugTable with 2 elements" },
        { "short session", "{\"a\":" + open + ",\"debug\":[[[1,\"python\"]]]}}", "invalid length 2, expected struct Session with 5 elements" },
        { "session without kind", "{\"a\":" + open + ",\"debug\":{\"sessions\":[{\"id\":1}]}}}", "missing field `kind`" },
        { "debug as a number", "{\"a\":" + open + ",\"debug\":1}}", "invalid type: integer `1`, expected struct DebugTable" },
        { "runtime session short", "{\"a\":" + open + ",\"session\":[\"node\"]}}", "invalid length 1, expected struct RuntimeSession with 7 elements" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_computers(c.text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, "serialization");
        // Comparing just the start leaves the column free to move with the length of the document.
        EXPECT_TRUE(read.error().message.starts_with(c.message + " at line 1 column ")) << read.error().message;
    }
}

TEST(Snapshot, NestingLimit)
{
    // The map is level 1; a session's state starts at level 6. The state is free data
    // with room of its own, 256 levels below where it starts, so that any record's text
    // (a page that validates needs 133) fits in it wherever it stands.
    auto nested = [](int arrays) {
        auto good = document(fresh());
        good.pop_back();
        // The session leaves out done, which is optional. Equal runs of opening and closing
        // brackets make the state exactly as deep as the argument.
        return "{\"a\":" + good + ",\"debug\":{\"sessions\":[{\"id\":1,\"kind\":\"node\",\"program\":\"p\",\"state\":"
            + std::string(arrays, '[') + std::string(arrays, ']') + "}],\"next\":2}}}";
    };
    // The map, computer, debug table, session list and session take five levels, so the outermost
    // array is level 6 and the 256th is level 261, the deepest allowed.
    auto deepest = read_computers(nested(256));
    ASSERT_TRUE(deepest) << deepest.error().message;
    auto too_deep = read_computers(nested(257));
    ASSERT_FALSE(too_deep);
    EXPECT_TRUE(too_deep.error().message.starts_with("recursion limit exceeded at line 1 column ")) << too_deep.error().message;
}

TEST(Snapshot, EntriesDoNotShare)
{
    auto text = "{\"a\":" + document(fresh()) + ",\"b\":" + document(fresh()) + "}";
    auto read = *read_computers(text);
    EXPECT_NE(read.at("a").get(), read.at("b").get());
    // A count of 1 means the map holds the sole reference, so the reader kept none.
    EXPECT_EQ(read.at("a").use_count(), 1);
    // Separate Computer objects could still share the storage of their process maps, so that is
    // compared as well.
    EXPECT_FALSE(read.at("a")->processes.processes.shares_with(read.at("b")->processes.processes));
}

} // namespace
} // namespace hv::computer
