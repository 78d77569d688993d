/*
 * Checks that a kernel snapshot survives being written as JSON text and read back, that damaged or
 * shortened documents give the expected errors, and that the depth check agrees with the reader.
 * Most tests start from one snapshot filled with every kind of part, change a single part of it,
 * and pass it through write_snapshot and read_snapshot. The nesting tests do this twice, with the
 * snapshot as the whole document and as a member of an outer one, because the enclosing level
 * counts against some limits and not against others.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/record.hpp"
#include "hv/json/testing.hpp"
#include "hv/kernel/snapshot.hpp"
#include "hv/protocol/computer_definition.hpp"
#include "hv/protocol/os_profile.hpp"
#include "hv/protocol/page.hpp"

namespace hv::kernel {
namespace {

// The exported document around a snapshot, as far as these tests need it.
struct Exported {
    // Being a member of an outer object puts the snapshot one level deeper than when it stands
    // alone, which is the difference the nesting tests measure.
    Snapshot kernel;
};
HV_JSON_DECLARE(Exported);
HV_JSON_RECORD(Exported, "Exported", field("kernel", &Exported::kernel))

computer::Computer workstation()
{
    protocol::ComputerDefinition definition;
    definition.id = "ws";
    definition.user = "ana";
    protocol::OsProfile profile;
    profile.family = "linux";
    auto made = computer::Computer::from_definition(definition, profile);
    HV_ASSERT(made.has_value(), "fixture computer builds");
    return *made;
}

// Builds a request in flight from ws to shop. Its resolved route ends with ready tick 12, the same
// tick at which full_snapshot makes the `http:1` request due. With no reply target the record is
// written with a null reply.
PendingHttp exchange(std::string id, std::optional<ReplyTarget> reply)
{
    PendingHttp pending;
    pending.id = std::move(id);
    pending.machine = "ws";
    pending.actor = "agent";
    pending.request = protocol::HttpRequest::get("http://shop.test/cart");
    pending.resolved = network::ResolvedRequest { "ws", "shop", "10.0.0.2", 80, "shop", 12 };
    pending.reply = std::move(reply);
    return pending;
}

// Wraps the number 1 in the given count of arrays: nested(2) is [[1]] and nested(0) is the bare 1.
// The count is therefore exactly the number of levels the value adds to the place that holds it.
json::Value nested(int levels)
{
    json::Value value = 1;
    for (int i = 0; i < levels; ++i)
        value = json::Array { std::move(value) };
    return value;
}

// A snapshot holding every kind of part: computers, services, all three task kinds
// (callbacks with timer and HTTP results), answers and events.
Snapshot full_snapshot(json::Value timer_data = json::Object { json::Member { "round", 3 } })
{
    // Carries metadata but no computers or services, although the state below holds both. Writing,
    // reading and the depth check do not compare the two, so the fixture need not be a world that
    // could run.
    protocol::WorldDefinition definition;
    definition.id = "shop-world";
    definition.metadata = *json::parse(R"({"title":"Shop","tags":["a","b"]})");

    State state;
    // The same tick is passed as the current time to each schedule call below, and the earliest
    // task is due exactly then.
    state.clock.tick = 10;
    // The draws that follow move the generator on, so the round trip covers one already in use and
    // not just a fresh seed of 42.
    state.determinism = determinism::Determinism::with_seed(42);
    (void)state.determinism.next_u64("service/shop/initialize");
    (void)state.determinism.next_id("http");
    state.computers.emplace("ws", computer::Shared<computer::Computer>(workstation()));
    state.services.emplace("shop", ServiceInstance { "shop", 7, computer::Shared<json::Value>(*json::parse(R"({"cart":[1,2],"open":true})")) });
    // The key differs from the kind in its first letter's case, so mixing up the two would show in
    // the text. The null state is still written as a member, since a service instance without one
    // is refused on reading.
    state.services.emplace("Mail", ServiceInstance { "mail", 8, computer::Shared<json::Value>(json::Value()) });

    protocol::HttpResponse ok;
    ok.status = 200;
    ok.headers["content-type"] = "text/plain";
    ok.body = { 'h', 'i' };
    auto refused = protocol::SimError::make("network", "connection refused").because("refused");
    // Sequence numbers follow the order of these calls, so the four tasks get 0 to 3 while their
    // due ticks are 12, 14, 12 and 10. The last one scheduled must come first in the written
    // queue, so adding or moving a call changes the numbers expected in the text.
    HV_ASSERT(state.scheduler.schedule(10, 12, Task::http_phase, Task { exchange("http:1", std::nullopt) }).has_value(), "scheduled");
    HV_ASSERT(state.scheduler.schedule(10, 14, Task::delivery_phase, Task { Task::Delivery { exchange("http:2", ReplyTarget { "Mail", "m1" }), ok } })
                  .has_value(),
        "scheduled");
    Task::Callback timer { "shop", "system", "timer", "tick", {} };
    // Replaces the default result with timer data taken from the parameter, which lets a test
    // choose how deeply the data of a queued task nests.
    timer.result.value = sdk::ServiceEffectResult::Timer { std::move(timer_data) };
    HV_ASSERT(state.scheduler.schedule(10, 12, Task::callback_phase, Task { timer }).has_value(), "scheduled");
    Task::Callback answer { "Mail", "agent", "service", "m0", {} };
    // std::get throws unless the variant holds the requested alternative, so this relies on a
    // default callback result being the HTTP one.
    std::get<sdk::ServiceEffectResult::Http>(answer.result.value).result = std::unexpected(refused);
    HV_ASSERT(state.scheduler.schedule(10, 10, Task::callback_phase, Task { answer }).has_value(), "scheduled");

    // One answer succeeded and the other failed, so the text contains both the Ok and the Err
    // form.
    state.responses.emplace("http:9", ok);
    state.responses.emplace("http:10", std::unexpected(refused));
    // The first event names a machine and an actor and the second has neither, which covers
    // present and null members. Sequence numbers match the positions in the log, and with_note
    // keeps to that when it replaces the second event.
    state.events = EventLog {
        protocol::EventRecord { 0, 3, "agent.action", "ws", "agent", *json::parse(R"({"command":"ls"})") },
        protocol::EventRecord { 1, 9, "world.note", std::nullopt, std::nullopt, json::Value() },
    };

    Snapshot snapshot;
    snapshot.definition = computer::Shared<protocol::WorldDefinition>(definition);
    // Shares its owner with the definition. Reading must not bring that sharing back, which the
    // round-trip test checks.
    snapshot.baseline = snapshot.definition;
    // Listed with shop first, while the text is expected to have mail first.
    snapshot.modules = { { "shop", "3" }, { "mail", "1" } };
    snapshot.state = computer::Shared<State>(std::move(state));
    return snapshot;
}

std::string text_of(const Snapshot& snapshot)
{
    std::string text;
    write_snapshot(snapshot, text);
    return text;
}

TEST(Snapshot, WriteReadWriteIsIdentical)
{
    auto snapshot = full_snapshot();
    auto text = text_of(snapshot);
    auto read = read_snapshot(text);
    ASSERT_TRUE(read) << read.error().message;
    // The text and the record comparison complement each other. A member that the writer left out
    // would be missing from both texts and leave them equal; comparing the records can still show
    // the loss.
    EXPECT_EQ(text_of(*read), text);
    EXPECT_EQ(*read, snapshot);
    // Every part read has a new owner of its own.
    EXPECT_FALSE(read->state.shares_with(snapshot.state));
    EXPECT_FALSE(read->baseline->shares_with(read->definition));

    EXPECT_TRUE(text.starts_with(R"({"version":1,"engine":"halvane/0.2.0","definition":{"schema_version":1,"id":"shop-world",)")) << text;
    EXPECT_TRUE(text.ends_with(R"(},"external_pending":false})"));
    EXPECT_NE(text.find(R"("modules":{"mail":"1","shop":"3"},"state":{"clock":{"tick":10},"determinism":{"seed":42,)"), std::string::npos);
    // Keys in byte order: upper case first, and http:10 before http:9.
    EXPECT_NE(text.find(R"("services":{"Mail":{"kind":"mail","seed":8,"state":null},"shop":{"kind":"shop","seed":7,"state":{"cart":[1,2],"open":true}}})"),
        std::string::npos);
    EXPECT_LT(text.find(R"("http:10":{"Err":{)"), text.find(R"("http:9":{"Ok":{)"));
    // The queue in run order: tick 10 before 12 before 14; within tick 12 the request first.
    auto queue = text.find(R"("scheduler":{"next_sequence":4,"queue":{"10":[{"due":10,"phase":3,"sequence":3,)");
    // The position is the starting point of the searches below, so it has to be valid before they
    // use it. Starting there keeps them from matching anything ahead of the queue.
    ASSERT_NE(queue, std::string::npos);
    EXPECT_LT(text.find(R"("12":[{"due":12,"phase":1,"sequence":0,"value":{"Http":)", queue),
        text.find(R"({"due":12,"phase":3,"sequence":2,"value":{"Callback":{"service":"shop","actor":"system","source":"timer","token":"tick","result":{"kind":"timer","data":{"round":3}}}}})",
            queue));
    EXPECT_NE(text.find(R"("events":[{"sequence":0,"tick":3,"kind":"agent.action","machine":"ws","actor":"agent","data":{"command":"ls"}},)"
                        R"({"sequence":1,"tick":9,"kind":"world.note","machine":null,"actor":null,"data":null}]})"),
        std::string::npos);
}

TEST(Snapshot, EmptyWorldWritesEmptyCollections)
{
    // Empty maps and lists must appear as {} and [] and not be dropped, because the reader treats
    // members such as `services` as required.
    Snapshot snapshot;
    snapshot.baseline = snapshot.definition;
    auto text = text_of(snapshot);
    EXPECT_NE(text.find(R"("modules":{},)"), std::string::npos);
    EXPECT_NE(text.find(R"("computers":{},)"), std::string::npos);
    EXPECT_NE(text.find(R"("services":{},"scheduler":{"next_sequence":0,"queue":{}},"responses":{},"events":[]})"), std::string::npos);
    auto read = read_snapshot(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(text_of(*read), text);
}

// Edits of a small document, each read and written back (or the error).
struct Case {
    const char* name;
    std::string text;
    std::string expected;
};

// Changes only the first match. A part that is not found stops the test, since otherwise a case
// would go on to read the unedited text and no longer test its edit.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    auto at = text.find(from);
    HV_ASSERT(at != std::string::npos, "fixture text holds the part to replace");
    return text.replace(at, from.size(), to);
}

TEST(Snapshot, Reading)
{
    Snapshot small;
    small.baseline = small.definition;
    small.modules = { { "mail", "1" } };
    State state;
    state.services.emplace("mail", ServiceInstance { "mail", 5, computer::Shared<json::Value>(json::Value(true)) });
    small.state = computer::Shared<State>(std::move(state));
    const std::string text = text_of(small);
    const std::string definition = json::to_text(*small.definition);
    // The key is part of the search because the same definition text also stands earlier, under
    // `definition`, and would be matched first. The result is the expected text for both a null
    // and an absent baseline, as the writer puts null for either.
    const std::string without_baseline = replaced(text, R"("baseline":)" + definition, R"("baseline":null)");
    // Must equal the writer's output character for character, since the cases use it to find the
    // instance within the text.
    const std::string instance = R"({"kind":"mail","seed":5,"state":true})";
    const std::string computer = json::to_text(workstation());

    // Columns count from 1 and end at the offending value: in `{"version":-1` the number ends at
    // column 13, and the ten digits of 4294967296, the first value past 32 bits, end at column 21.
    // Version 2 is read and written back unchanged. In the short state case the edit closes the
    // state after its clock and opens an unknown member `ignored`, which takes in the remaining
    // members and the old closing brace, so the document stays well formed and only the length is
    // wrong.
    const Case cases[] = {
        { "baseline null", without_baseline, without_baseline },
        { "baseline absent", replaced(text, R"("baseline":)" + definition + ",", ""), without_baseline },
        { "external_pending absent", replaced(text, R"(,"external_pending":false)", ""), text },
        { "unknown members skipped at every level",
            replaced(replaced(replaced(text, R"({"version":1,)", R"({"x":{"deep":[[[{"y":[]}]]]},"version":1,)"), R"("clock":)",
                         R"("z":[{"a":{}}],"clock":)"),
                instance, R"({"kind":"mail","extra":{"k":[1]},"seed":5,"state":true})"),
            text },
        { "version 2 reads", replaced(text, R"("version":1)", R"("version":2)"), replaced(text, R"("version":1)", R"("version":2)") },
        { "negative version", replaced(text, R"("version":1)", R"("version":-1)"), "invalid value: integer `-1`, expected u32 at line 1 column 13" },
        { "version past 32 bits", replaced(text, R"("version":1)", R"("version":4294967296)"),
            "invalid value: integer `4294967296`, expected u32 at line 1 column 21" },
        { "negative seed", replaced(text, R"("seed":5)", R"("seed":-5)"), "invalid value: integer `-5`, expected u64" },
        { "state without services", replaced(text, R"("services":{"mail":)" + instance + "},", ""), "missing field `services`" },
        { "service instance without state", replaced(text, instance, R"({"kind":"mail","seed":5})"), "missing field `state`" },
        { "two state members", replaced(text, R"(,"external_pending")", R"(,"state":{},"external_pending")"), "duplicate field `state`" },
        { "missing engine", replaced(text, R"("engine":"halvane/0.2.0",)", ""), "missing field `engine`" },
        { "short service instance", replaced(text, instance, R"(["mail",5])"), "invalid length 2, expected struct ServiceInstance with 3 elements" },
        { "short state", replaced(text, R"("state":{"clock":{"tick":0},)", R"("state":[{"tick":0}],"ignored":{)"),
            "invalid length 1, expected struct State with 8 elements" },
        { "snapshot of the wrong type", R"("snapshot")", "invalid type: string \"snapshot\", expected struct Snapshot at line 1 column 10" },
        { "short snapshot array", "[1,\"halvane/0.2.0\"," + definition + ",null]",
            "invalid length 4, expected struct Snapshot with 7 elements" },
        { "repeated service id", replaced(text, R"("services":{"mail":)", R"("services":{"mail":)" + instance + R"(,"mail":)"),
            "duplicate field `mail`" },
        { "repeated module kind", replaced(text, R"("modules":{"mail":"1"})", R"("modules":{"mail":"1","mail":"2"})"), "duplicate field `mail`" },
        { "repeated computer id", replaced(text, R"("computers":{})", R"("computers":{"ws":)" + computer + R"(,"ws":)" + computer + "}"),
            "duplicate field `ws`" },
        { "repeated answer id", replaced(text, R"("responses":{})", R"("responses":{"http:0":{"Err":{"code":"a","message":"b"}},"http:0":{"Ok":{}}})"),
            "duplicate field `http:0`" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_snapshot(c.text);
        // A case that expects an error but is read after all fails here too, because the rewritten
        // text cannot equal the error message.
        if (read) {
            EXPECT_EQ(text_of(*read), c.expected);
            continue;
        }
        EXPECT_EQ(read.error().code, "serialization");
        // Where the position is not given, the message must begin the error.
        if (c.expected.find(" at line ") == std::string::npos)
            EXPECT_TRUE(read.error().message.starts_with(c.expected + " at line 1 column ")) << read.error().message;
        else
            EXPECT_EQ(read.error().message, c.expected);
    }

    // A snapshot array of six values leaves external_pending false.
    auto six = json::from_text<Snapshot>("[1,\"halvane/0.2.0\"," + definition + ",null,{}," + json::to_text(*small.state) + "]");
    // The places are version, engine, definition, baseline, modules and state, so the null is the
    // baseline. The four-element array in the cases above stops before the state and is refused.
    ASSERT_TRUE(six) << six.error().display();
    EXPECT_FALSE(six->external_pending);
    EXPECT_FALSE(six->baseline.has_value());
}

TEST(Snapshot, ValueForms)
{
    auto snapshot = full_snapshot();
    // Matches the services part of the written text in full, because the members of an instance
    // already stand in sorted order: kind, seed, state.
    EXPECT_EQ(json::to_text(services_value(snapshot.state->services)),
        R"({"Mail":{"kind":"mail","seed":8,"state":null},"shop":{"kind":"shop","seed":7,"state":{"cart":[1,2],"open":true}}})");
    auto queue = json::to_text(scheduler_value(snapshot.state->scheduler));
    EXPECT_TRUE(queue.starts_with(R"({"next_sequence":4,"queue":{"10":[)")) << queue;
    EXPECT_LT(queue.find(R"("12":[)"), queue.find(R"("14":[)"));
    // The value form sorts members, so the actor comes first here, while the written text begins a
    // callback with its service. For the same reason the reply stands before the request in the
    // next check.
    EXPECT_NE(queue.find(R"({"Callback":{"actor":"agent","result":{"kind":"http","result":{"Err":{"code":"network",)"), std::string::npos);
    EXPECT_NE(queue.find(R"("reply":{"service":"Mail","token":"m1"},"request":{)"), std::string::npos);
    // The whole snapshot's value form reads back to the same snapshot.
    auto read = json::from_value<Snapshot>(json::to_value(snapshot));
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(*read, snapshot);
}

// Nesting: the reader accepts 127 levels counted from the outermost document, and free
// data (a service's state, an event's data, a service's initial state) has room of its
// own: 256 levels below where it starts, wherever it stands, so that any record's text,
// a page that validates among them, fits in it. A tagged union's buffered content (a
// timer's data) has no room of its own. The cases pin that rule, and that
// check_readable_depth refuses exactly what the reader refuses, alone and as the member
// "kernel" of an exported document.
struct Readable {
    bool alone;
    bool exported;
};

// Reads the snapshot's text alone and inside an exported document and tells which of the two
// worked. A successful read must also give back an equal snapshot, and a failed read alone must be
// due to the recursion limit, so another kind of error cannot pass for a depth refusal.
Readable readable(const Snapshot& snapshot)
{
    auto text = text_of(snapshot);
    auto alone = read_snapshot(text);
    if (alone) {
        EXPECT_EQ(*alone, snapshot);
    } else {
        EXPECT_TRUE(alone.error().message.starts_with("recursion limit exceeded at line 1 column ")) << alone.error().message;
    }
    auto exported = json::from_text<Exported>(R"({"kernel":)" + text + "}");
    if (exported) {
        EXPECT_EQ(exported->kernel, snapshot);
    }
    return { alone.has_value(), exported.has_value() };
}

// The check's message alone and in an exported document (empty when it passes).
std::pair<std::string, std::string> checked(const Snapshot& snapshot)
{
    // The argument is the number of levels around the snapshot: 0 when it is the whole document, 1
    // when it is the member of an exported one.
    auto message = [&](int enclosing) {
        auto result = check_readable_depth(snapshot, enclosing);
        if (result)
            return std::string();
        EXPECT_EQ(result.error().code, "serialization");
        return result.error().message;
    };
    return { message(0), message(1) };
}

TEST(Snapshot, NestingLimitAgreesWithExport)
{
    // A service state has its 256 levels wherever the snapshot stands.
    const std::string refused = "state of service `shop` nests more than 256 levels deep and could not be read back from a snapshot";
    struct Depth {
        int levels;
        bool reads;
    };
    // The last depth that is accepted and the first that is refused, so a limit off by one in
    // either direction fails a case.
    const Depth cases[] = { { 256, true }, { 257, false } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.levels);
        auto snapshot = full_snapshot();
        snapshot.state.make_mut().services.at("shop").state = computer::Shared<json::Value>(nested(c.levels));
        auto read = readable(snapshot);
        EXPECT_EQ(read.alone, c.reads);
        EXPECT_EQ(read.exported, c.reads);
        auto expected = c.reads ? std::string() : refused;
        // One message serves both places because it names the service and the limit of its state,
        // without counting the levels of the document around it.
        EXPECT_EQ(checked(snapshot), std::make_pair(expected, expected));
    }
}

// Replaces the fixture's second event (a note) with one carrying `data`.
void with_note(Snapshot& snapshot, json::Value data)
{
    auto& events = snapshot.state.make_mut().events;
    // The right side is built in full before the assignment, so the first event is read from the
    // old log and kept.
    events = EventLog { events[0], protocol::EventRecord { 1, 9, "world.note", std::nullopt, std::nullopt, std::move(data) } };
}

TEST(Snapshot, NestingLimitOutsideServiceStates)
{
    struct Case {
        const char* name;
        int levels;
        Readable reads;
        // An empty string stands for a check that passes, so the cases that read in both places
        // leave the pair empty.
        std::pair<std::string, std::string> messages;
    };
    // Event data starts inside four levels (snapshot, state, events, event) and has its
    // own room below them. A timer's data is read from its union's buffered content,
    // which stands inside nine levels and has no room of its own: its reader stops at
    // 127 counted from the outermost document.
    const Case cases[] = {
        { "event data at its room", 256, { true, true }, {} },
        { "event data past its room", 257, { false, false },
            { "snapshot nests 261 levels deep, more than the 260 a snapshot reader accepts",
                "snapshot nests 262 levels deep, more than the 261 a snapshot reader accepts" } },
        { "timer data in an exported document's limit", 117, { true, true }, {} },
        { "timer data in a snapshot's limit", 118, { true, false },
            { "", "snapshot nests 128 levels deep, more than the 127 a snapshot reader accepts" } },
        { "timer data past the limit", 119, { false, false },
            { "snapshot nests 128 levels deep, more than the 127 a snapshot reader accepts",
                "snapshot nests 128 levels deep, more than the 127 a snapshot reader accepts" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name decides where the nested value goes: names beginning with "event" put it in an
        // event's data, the others in the timer's data. Renaming a case can therefore change what
        // it tests.
        bool event = std::string_view(c.name).starts_with("event");
        // The nine levels around the timer's data are the snapshot, state, scheduler, queue, the
        // list of tick 12, the task, its value, the Callback and the result. 118 more levels make
        // 127 and still read alone, while the exported document's extra level makes 128.
        auto snapshot = event ? full_snapshot() : full_snapshot(nested(c.levels));
        if (event)
            with_note(snapshot, nested(c.levels));
        auto read = readable(snapshot);
        EXPECT_EQ(read.alone, c.reads.alone);
        EXPECT_EQ(read.exported, c.reads.exported);
        // A message gives the first level past the limit, not the full depth: 119 levels of timer
        // data in an exported document reach 1 + 9 + 119 = 129, yet the message says 128. For
        // event data the limit is 4 + 256 = 260 alone and 261 exported.
        EXPECT_EQ(checked(snapshot), c.messages);
    }

    // Brackets inside strings do not count.
    auto snapshot = full_snapshot();
    // Counted as nesting, the 400 brackets would go far past the 260 levels allowed here. The
    // quote and the backslash between them are escaped in the text, so a check that scans it has
    // to follow escapes to know where the string ends.
    with_note(snapshot, json::Value(std::string(200, '[') + "\"\\" + std::string(200, '{')));
    EXPECT_TRUE(check_readable_depth(snapshot, 0));
    EXPECT_TRUE(read_snapshot(text_of(snapshot)));
}

// A page that validates at the deepest nesting allowed reads back wherever the snapshot
// carries it as free data: a service's initial state, a service's state, an event's data.
TEST(Snapshot, DeepPagesReadBackFromFreeData)
{
    protocol::PageElement element { protocol::PageElement::Button { .id = "b", .text = "Go", .action = { .method = "POST", .url = "/", .fields = { { "k", "v" } } } } };
    // Wraps the button from the inside out, so the innermost group gets the highest number and the
    // outermost is g1. The button's action, with its list of fields, adds further levels below the
    // groups.
    for (int i = protocol::Page::max_nesting; i > 0; --i)
        element = protocol::PageElement { protocol::PageElement::Group { .id = "g" + std::to_string(i), .children = { std::move(element) } } };
    protocol::Page page { .title = "deep", .elements = { std::move(element) } };
    // Makes sure that the page is one validation accepts; without that the test would say nothing
    // about allowed pages.
    ASSERT_TRUE(page.validate());
    // The object and the list add two levels above the page, so the carried value nests deeper
    // than the page alone.
    json::Value carried = json::Object { json::Member { "pages", json::Array { json::to_value(page) } } };

    auto snapshot = full_snapshot();
    protocol::ServiceDefinition service;
    service.id = "shop";
    service.kind = "shop";
    service.node = "shop";
    service.initial_state = carried;
    snapshot.definition.make_mut().services.push_back(service);
    // Assigned again after the service was added, so that the baseline carries the deep page as
    // well as the definition.
    snapshot.baseline = snapshot.definition;
    snapshot.state.make_mut().services.at("shop").state = computer::Shared<json::Value>(carried);
    with_note(snapshot, carried);

    auto read = readable(snapshot);
    EXPECT_TRUE(read.alone);
    EXPECT_TRUE(read.exported);
    EXPECT_EQ(checked(snapshot), std::make_pair(std::string(), std::string()));
    auto back = read_snapshot(text_of(snapshot));
    ASSERT_TRUE(back);
    // Undoes the wrapping of the carried value: the first member of the event's data is `pages`,
    // and its first element is the page. Comparing it with the original shows that the content
    // survived and not only that the text could be read.
    auto page_back = protocol::Page::from_value(back->state->events[1].data.as_object().begin()->value.as_array()[0]);
    ASSERT_TRUE(page_back);
    EXPECT_EQ(*page_back, page);
}

} // namespace
} // namespace hv::kernel
