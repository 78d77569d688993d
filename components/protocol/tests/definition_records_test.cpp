/*
 * Checks how OS profiles, computers and services are read from and written to JSON, and two
 * results computed from them: decoded binary files and listening ports. Tables compare the exact
 * text or error from round_trip, while tests that need a record object get one through read.
 * Because whole strings are compared, a changed default, key order or error wording fails here.
 * Reading accepts binary file contents as plain text; only binary_files decodes them and can
 * report bad content.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/testing.hpp"
#include "hv/protocol/computer_definition.hpp"
#include "hv/protocol/os_profile.hpp"
#include "hv/protocol/service_definition.hpp"

namespace {

using namespace hv::protocol;

using hv::json::testing::round_trip;

// Gives a test a record to work on. EXPECT_TRUE is used because the ASSERT macros return without a
// value and cannot stand in a function that returns one. A failed read is recorded with its text
// and a default T is returned, so the caller never dereferences an empty result; T must therefore
// be default constructible.
template <typename T>
T read(const std::string& text)
{
    auto result = hv::json::from_text<T>(text);
    EXPECT_TRUE(result) << text;
    return result ? *result : T {};
}

// In the table of bad binary files, text holds only the initial_binary_files object and result
// only the error message.
struct Case {
    const char* name;
    const char* text;
    const char* result; // the text written back, or the error displayed
};

TEST(OsProfile, ReadsAndWrites)
{
    // Only id is required; case_sensitive defaults to true and the other fields to empty text.
    // Null is not a way to ask for a default. A repeated known key fails as soon as the second key
    // is read, at column 31 before its value, while an unknown key is skipped with its value. An
    // array may be shorter than six values but not longer: the seventh is refused where it starts,
    // column 23.
    static constexpr Case cases[] = {
        { "only id", R"({"id":"mac"})", R"({"id":"mac","name":"","family":"","home":"","case_sensitive":true,"shell":""})" },
        { "unknown key dropped", R"({"shell":"zsh","id":"m","extra":[1],"case_sensitive":false})", R"({"id":"m","name":"","family":"","home":"","case_sensitive":false,"shell":"zsh"})" },
        { "one-element array", R"(["mac"])", R"({"id":"mac","name":"","family":"","home":"","case_sensitive":true,"shell":""})" },
        { "missing id", R"({"name":"n","family":"f","home":"h","case_sensitive":true,"shell":"s"})", "missing field `id` at line 1 column 70" },
        { "duplicate", R"({"id":"a","family":"x","family":"y"})", "duplicate field `family` at line 1 column 31" },
        { "seven elements", R"(["a","","","",true,"",1])", "trailing characters at line 1 column 23" },
        { "empty array", "[]", "invalid length 0, expected struct OsProfile with 6 elements at line 1 column 2" },
        { "boolean as text", R"({"id":"a","case_sensitive":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 32" },
        { "null text", R"({"id":"a","family":null})", "invalid type: null, expected a string at line 1 column 23" },
        { "null boolean", R"({"id":"a","case_sensitive":null})", "invalid type: null, expected a boolean at line 1 column 31" },
        { "number for the record", "5", "invalid type: integer `5`, expected struct OsProfile at line 1 column 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<OsProfile>(c.text), c.result);
    }
}

TEST(ComputerDefinition, ReadsAndWrites)
{
    // Repeats are treated by level: in the initial_files map the last n wins, but a repeated
    // record field is an error, even when the first presentation was null. installed_apps keeps
    // its order and its second b. Empty initial_binary_files and an absent presentation are left
    // out when writing, whereas node, initial_files and the lists are written even when empty. The
    // content "-" reads and writes unchanged because nothing is decoded at this stage. Null is
    // accepted for presentation but not for node.
    static constexpr Case cases[] = {
        { "required keys only", R"({"id":"pc","profile":"p","address":"10.0.0.2","user":"ann"})",
            R"({"id":"pc","profile":"p","address":"10.0.0.2","user":"ann","node":"","initial_files":{},"installed_apps":[],"packages":[]})" },
        { "four-element array", R"(["pc","p","10.0.0.2","ann"])",
            R"({"id":"pc","profile":"p","address":"10.0.0.2","user":"ann","node":"","initial_files":{},"installed_apps":[],"packages":[]})" },
        { "everything, out of order", R"({"presentation":"tablet","installed_apps":["b","a","b"],"initial_binary_files":{"z":"QQ==","a":"-"},"initial_files":{"n":"1","m":"2","n":"3"},"id":"pc","profile":"p","address":"::1","user":"u","node":"n1","packages":["git"]})",
            R"({"id":"pc","profile":"p","address":"::1","user":"u","node":"n1","initial_files":{"m":"2","n":"3"},"initial_binary_files":{"a":"-","z":"QQ=="},"installed_apps":["b","a","b"],"packages":["git"],"presentation":"tablet"})" },
        { "null presentation is absent", R"({"id":"pc","profile":"p","address":"a","user":"u","presentation":null})",
            R"({"id":"pc","profile":"p","address":"a","user":"u","node":"","initial_files":{},"installed_apps":[],"packages":[]})" },
        { "missing user", R"({"id":"pc","profile":"p","address":"a"})", "missing field `user` at line 1 column 39" },
        { "first missing in declaration order", R"({"profile":"p","address":"a"})", "missing field `id` at line 1 column 29" },
        { "presentation twice, first null", R"({"id":"pc","profile":"p","address":"a","user":"u","presentation":null,"presentation":"x"})",
            "duplicate field `presentation` at line 1 column 84" },
        { "file content not text", R"({"id":"pc","profile":"p","address":"a","user":"u","initial_files":{"f":1}})",
            "invalid type: integer `1`, expected a string at line 1 column 72" },
        { "three-element array", R"(["pc","p","a"])", "invalid length 3, expected struct ComputerDefinition with 10 elements at line 1 column 14" },
        { "eleven-element array", R"(["pc","p","a","u","",{},{},[],[],null,1])", "trailing characters at line 1 column 39" },
        { "null node", R"({"id":"pc","profile":"p","address":"a","user":"u","node":null})", "invalid type: null, expected a string at line 1 column 61" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<ComputerDefinition>(c.text), c.result);
    }
}

TEST(ComputerDefinition, ValueFormKeepsTheOmissions)
{
    auto computer = read<ComputerDefinition>(R"({"id":"pc","profile":"p","address":"a","user":"u"})");
    // The value form sorts the keys but leaves out the same two fields as the text form,
    // initial_binary_files and presentation.
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(computer)),
        R"({"address":"a","id":"pc","initial_files":{},"installed_apps":[],"node":"","packages":[],"profile":"p","user":"u"})");
    auto copy = computer;
    EXPECT_EQ(copy, computer);
    copy.presentation = "desktop";
    EXPECT_FALSE(copy == computer);
}

TEST(ComputerDefinition, BinaryFilesDecodeInPathOrder)
{
    auto computer = read<ComputerDefinition>(R"({"id":"pc","profile":"p","address":"a","user":"u",
        "initial_binary_files":{"b.bin":"AAEC/w==","a.bin":"aGk"}})");
    // The result follows path order, not the order in the text, so a.bin comes first although
    // b.bin was given first. Padding is optional: aGk decodes like a padded text would.
    auto files = computer.binary_files();
    // The fatal checks on success and size must come first, as the lines below dereference the
    // result and index into it.
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 2u);
    EXPECT_EQ((*files)[0].first, "a.bin");
    EXPECT_EQ((*files)[0].second, hv::to_bytes("hi"));
    EXPECT_EQ((*files)[1].first, "b.bin");
    EXPECT_EQ((*files)[1].second, (hv::Bytes { 0, 1, 2, 255 }));

    // No binary files is a success with an empty list, not an error.
    EXPECT_TRUE(ComputerDefinition {}.binary_files()->empty());
}

TEST(ComputerDefinition, FirstBadBinaryFileInPathOrderFails)
{
    // Decoding stops at the first bad file in path order. In the first row a/good passes and m/bad
    // is reported, although z/late stands first in the text and is bad too. The message starts
    // with the path so the file can be found.
    static constexpr Case cases[] = {
        { "foreign character", R"({"z/late":"_","m/bad":"QQ-","a/good":"QQ=="})", "m/bad: invalid base64 character '-'" },
        { "data after padding", R"({"img.png":"iVBO=Rw0K"})", "img.png: invalid base64 character 'R' after padding" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's object is spliced into an otherwise valid computer. Reading it has to succeed,
        // so that the failure can only come from binary_files.
        auto computer = read<ComputerDefinition>(std::string(R"({"id":"pc","profile":"p","address":"a","user":"u","initial_binary_files":)") + c.text + "}");
        auto files = computer.binary_files();
        ASSERT_FALSE(files);
        EXPECT_EQ(files.error(), SimError::make("invalid", c.result));
    }
}

TEST(ServiceDefinition, ReadsAndWrites)
{
    // After the three required texts come the defaults: no domains, port 80, tls true and a null
    // initial_state. The port is limited by its u16 type alone, so 0 and 65535 read. 65536 and -1
    // are integers out of range and give "invalid value", while 80.5 is the wrong kind of number
    // and gives "invalid type". Inside initial_state a repeated key keeps its last value, but a
    // second initial_state field is refused even after a null.
    static constexpr Case cases[] = {
        { "required keys only", R"({"id":"wiki","kind":"wiki","node":"srv"})",
            R"({"id":"wiki","kind":"wiki","node":"srv","domains":[],"port":80,"tls":true,"initial_state":null})" },
        { "array form", R"(["wiki","wiki","srv"])", R"({"id":"wiki","kind":"wiki","node":"srv","domains":[],"port":80,"tls":true,"initial_state":null})" },
        { "array form, some trailing", R"(["wiki","wiki","srv",["docs"],8080])",
            R"({"id":"wiki","kind":"wiki","node":"srv","domains":["docs"],"port":8080,"tls":true,"initial_state":null})" },
        { "initial state sorted, last repeat wins", R"({"initial_state":{"b":1,"a":2,"b":3},"node":"n","kind":"k","id":"i","skip":{"x":[]}})",
            R"({"id":"i","kind":"k","node":"n","domains":[],"port":80,"tls":true,"initial_state":{"a":2,"b":3}})" },
        { "port at its limits", R"({"id":"i","kind":"k","node":"n","port":65535,"tls":false})",
            R"({"id":"i","kind":"k","node":"n","domains":[],"port":65535,"tls":false,"initial_state":null})" },
        { "port 0 reads", R"({"id":"i","kind":"","node":"n","port":0})",
            R"({"id":"i","kind":"","node":"n","domains":[],"port":0,"tls":true,"initial_state":null})" },
        { "short array", R"(["wiki","wiki"])", "invalid length 2, expected struct ServiceDefinition with 7 elements at line 1 column 15" },
        { "long array", R"(["i","k","n",[],80,true,null,1])", "trailing characters at line 1 column 30" },
        { "missing id before the rest", R"({"port":1})", "missing field `id` at line 1 column 10" },
        { "missing kind before node", R"({"id":"i","node":"n"})", "missing field `kind` at line 1 column 21" },
        { "port too large", R"({"id":"i","kind":"k","node":"n","port":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 44" },
        { "port negative", R"({"id":"i","kind":"k","node":"n","port":-1})", "invalid value: integer `-1`, expected u16 at line 1 column 41" },
        { "port fractional", R"({"id":"i","kind":"k","node":"n","port":80.5})", "invalid type: floating point `80.5`, expected u16 at line 1 column 43" },
        { "initial state twice after null", R"({"id":"i","kind":"k","node":"n","initial_state":null,"initial_state":1})",
            "duplicate field `initial_state` at line 1 column 68" },
        { "null tls", R"({"id":"i","kind":"k","node":"n","tls":null})", "invalid type: null, expected a boolean at line 1 column 42" },
        { "text for the record", R"("wiki")", "invalid type: string \"wiki\", expected struct ServiceDefinition at line 1 column 6" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<ServiceDefinition>(c.text), c.result);
    }
}

TEST(ServiceDefinition, ValueFormAndEquality)
{
    auto wiki = read<ServiceDefinition>(R"({"id":"wiki","kind":"wiki","node":"srv","domains":["a","b"],"initial_state":{"x":1,"y":[1]}})");
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(read<ServiceDefinition>(R"({"id":"wiki","kind":"wiki","node":"srv"})"))),
        R"({"domains":[],"id":"wiki","initial_state":null,"kind":"wiki","node":"srv","port":80,"tls":true})");

    // Key order plays no part in equality, neither in the record nor inside initial_state.
    EXPECT_EQ(wiki, read<ServiceDefinition>(R"({"initial_state":{"y":[1],"x":1},"domains":["a","b"],"node":"srv","kind":"wiki","id":"wiki"})"));
    // The order of domains does count.
    EXPECT_FALSE(wiki == read<ServiceDefinition>(R"({"id":"wiki","kind":"wiki","node":"srv","domains":["b","a"],"initial_state":{"x":1,"y":[1]}})"));
    // The integer 1 and the floating point 1.0 are different values here.
    EXPECT_FALSE(wiki == read<ServiceDefinition>(R"({"id":"wiki","kind":"wiki","node":"srv","domains":["a","b"],"initial_state":{"x":1.0,"y":[1]}})"));
    std::vector<ServiceDefinition> one { wiki };
    std::vector<ServiceDefinition> two { wiki, wiki };
    EXPECT_FALSE(one == two);
}

TEST(ServiceDefinition, ListeningPorts)
{
    // A separate row type, because the expected ports are a vector, which a constexpr table could
    // not hold.
    struct PortCase {
        std::uint16_t port;
        bool tls;
        std::vector<std::uint16_t> ports;
    };
    // The service's own port comes first, and tls adds 443 after it unless the port is 443
    // already. So 8443 with tls gives 8443 and 443, while 443 with tls gives a single 443. Without
    // tls only the own port is listed.
    const PortCase cases[] = {
        { 80, true, { 80, 443 } },
        { 8443, true, { 8443, 443 } },
        { 443, true, { 443 } },
        { 443, false, { 443 } },
        { 80, false, { 80 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + (c.tls ? " tls" : ""));
        EXPECT_EQ(service_ports(ServiceDefinition { .port = c.port, .tls = c.tls }), c.ports);
    }
}

} // namespace
