/*
 * Checks how a queue of HTTP, delivery and callback tasks is written to JSON, read back and
 * validated. Small builders make one task each, and sample_queue schedules them under ticks 9 and
 * 10 in a fixed call order that the expected text depends on. The text form is compared in run
 * order and the value form in key order, and both must read back to an equal queue. Tables of
 * malformed input then pin the exact error messages and columns. Reading checks only shape, while
 * validate, called separately with the clock, checks order, sequence numbers and deadlines.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/determinism/scheduler_json.hpp"
#include "hv/json/testing.hpp"
#include "hv/kernel/task.hpp"

namespace hv::kernel {
namespace {

using json::testing::round_trip;

// This text is 248 characters long, and several expected columns below count on that. In the case
// with a second member, the 8 characters before it plus 248 give column 256; in the short delivery
// array, 13 + 248 + 1 gives 262. Changing any value here to one of another length shifts those
// columns. The member order matters too, because sample_text embeds this string and is compared
// with what the writer produces.
const std::string pending_text = R"({"id":"http:0","machine":"ws","actor":"agent",)"
                                 R"("request":{"method":"GET","url":"http://shop.test/","headers":{},"body":[]},)"
                                 R"("resolved":{"source":"ws","destination":"shop","address":"10.0.0.2","port":80,"service_id":"shop","ready_at":10},"reply":null})";

// Parses the exchange from pending_text instead of filling in the fields, so the struct in the
// queue and the text expected for it come from one source.
PendingHttp pending()
{
    auto read = json::from_text<PendingHttp>(pending_text);
    HV_ASSERT(read.has_value(), "fixture exchange reads");
    return *read;
}

Task timer_callback()
{
    return Task { Task::Callback { "mail", "agent", "timer", "t0", sdk::ServiceEffectResult { sdk::ServiceEffectResult::Timer { *json::parse(R"({"n":1})") } } } };
}

Task failed_request_callback()
{
    // The empty braces leave the result at its default alternative. The std::get on the next line
    // relies on that being Http, since it would throw std::bad_variant_access for another one. The
    // error stored there is written as an "Err" object inside a result of kind "http".
    Task::Callback callback { "mail", "agent", "service", "r1", {} };
    std::get<sdk::ServiceEffectResult::Http>(callback.result.value).result = std::unexpected(protocol::SimError::make("network", "no route"));
    return Task { std::move(callback) };
}

Task delivery()
{
    protocol::HttpResponse response;
    response.status = 200;
    // Bodies are written as arrays of byte values, so these two characters appear as [111,107] in
    // the expected texts.
    response.body = { 'o', 'k' };
    return Task { Task::Delivery { pending(), response } };
}

// Tick 9: one callback. Tick 10: a callback scheduled first, then a request and a delivery.
TaskQueue sample_queue()
{
    TaskQueue queue;
    // Sequence numbers follow the order of these calls, from 0 for this one to 3 for the delivery,
    // whatever the tick or phase. Reordering the calls changes the numbers in sample_text. This
    // callback goes first on purpose: it has the lowest sequence yet must run last in its tick.
    HV_ASSERT(queue.schedule(0, 10, Task::callback_phase, timer_callback()).has_value(), "scheduled");
    HV_ASSERT(queue.schedule(0, 9, Task::callback_phase, failed_request_callback()).has_value(), "scheduled");
    HV_ASSERT(queue.schedule(0, 10, Task::http_phase, Task { pending() }).has_value(), "scheduled");
    HV_ASSERT(queue.schedule(0, 10, Task::delivery_phase, delivery()).has_value(), "scheduled");
    return queue;
}

// Ticks are in numeric order, 9 before 10. Within tick 10 the phase decides before the sequence:
// phases 1, 2, 3 carry sequences 2, 3, 0. next_sequence is 4 because four entries were scheduled.
const std::string sample_text = R"({"next_sequence":4,"queue":{)"
    R"("9":[{"due":9,"phase":3,"sequence":1,"value":{"Callback":{"service":"mail","actor":"agent","source":"service","token":"r1",)"
    R"("result":{"kind":"http","result":{"Err":{"code":"network","message":"no route"}}}}}}],)"
    R"("10":[{"due":10,"phase":1,"sequence":2,"value":{"Http":)" + pending_text + R"(}},)"
    R"({"due":10,"phase":2,"sequence":3,"value":{"Delivery":{"pending":)" + pending_text
    + R"(,"result":{"Ok":{"status":200,"headers":{},"body":[111,107]}}}}},)"
      R"({"due":10,"phase":3,"sequence":0,"value":{"Callback":{"service":"mail","actor":"agent","source":"timer","token":"t0",)"
      R"("result":{"kind":"timer","data":{"n":1}}}}}]}})";

// Compares in both directions, so a mistake made alike by writer and reader still shows against
// the fixed text. The final validate uses clock 0, which is before both ticks.
TEST(TaskQueue, TextFormInRunOrder)
{
    auto queue = sample_queue();
    EXPECT_EQ(json::to_text(queue), sample_text);
    // Read back, the queue is the same and writes the same text.
    auto read = json::from_text<TaskQueue>(sample_text);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(*read, queue);
    EXPECT_EQ(json::to_text(*read), sample_text);
    EXPECT_TRUE(read->validate(0));
}

TEST(TaskQueue, ValueFormSortsKeysAsText)
{
    auto text = json::to_text(json::to_value(sample_queue()));
    EXPECT_TRUE(text.starts_with(R"({"next_sequence":4,"queue":{"10":[{"due":10,"phase":1,"sequence":2,"value":{"Http":{"actor":"agent","id":"http:0",)"))
        << text;
    // Object keys in the value form are sorted as text, so "10" comes before "9" because '1' is
    // less than '9'. The members of each object are sorted too, which is why "actor" precedes "id"
    // here but not in sample_text. Entries inside a bucket are an array and keep their run order.
    EXPECT_LT(text.find(R"("10":[)"), text.find(R"("9":[)"));
    EXPECT_NE(text.find(R"({"Callback":{"actor":"agent","result":{"data":{"n":1},"kind":"timer"},"service":"mail","source":"timer","token":"t0"}})"),
        std::string::npos);
    EXPECT_NE(text.find(R"({"Delivery":{"pending":{"actor":"agent",)"), std::string::npos);
    EXPECT_NE(text.find(R"("result":{"Ok":{"body":[111,107],"headers":{},"status":200}})"), std::string::npos);
    // The value form reads back to the same queue.
    auto again = json::from_value<TaskQueue>(json::to_value(sample_queue()));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, sample_queue());
}

TEST(TaskQueue, EmptyQueueKeepsItsSequence)
{
    auto queue = sample_queue();
    // 100 lies past both ticks, so the loop pops until nothing is left. Emptied buckets must
    // vanish from the text, as validate refuses them, while next_sequence stays at 4 and does not
    // start over.
    while (queue.pop_due(100)) { }
    EXPECT_EQ(json::to_text(queue), R"({"next_sequence":4,"queue":{}})");
}

// One row for both ReaderFailures tests. An accepted input has its rewritten text in expected, so
// a row can also show which loose forms the reader takes.
struct Case {
    const char* name;
    std::string text;
    std::string expected; // the text written back, or the error
};

TEST(Task, ReaderFailures)
{
    const std::string expected_variants = "expected one of `Http`, `Delivery`, `Callback`";
    const std::string callback_head = R"({"Callback":{"service":"mail","actor":"agent","source":"timer","token":"t0",)";
    // Columns count from 1 and point at the last character read when the error is raised. An
    // unknown variant is reported at the closing quote of its name: in {"Timer":{}} that is column
    // 8. The last row is accepted: a callback given as a five-element array is read by position
    // and written back as an object with named members.
    const Case cases[] = {
        { "unknown variant", R"({"Timer":{}})", "unknown variant `Timer`, " + expected_variants + " at line 1 column 8" },
        { "variant names are case-sensitive", R"({"http":{}})", "unknown variant `http`, " + expected_variants + " at line 1 column 7" },
        { "bare unknown name", R"("Nope")", "unknown variant `Nope`, " + expected_variants + " at line 1 column 6" },
        { "bare Http", R"("Http")", "invalid type: unit variant, expected newtype variant at line 1 column 6" },
        { "bare Delivery", R"("Delivery")", "invalid type: unit variant, expected struct variant at line 1 column 10" },
        { "bare Callback", R"("Callback")", "invalid type: unit variant, expected struct variant at line 1 column 10" },
        { "not a task", "5", "expected value at line 1 column 1" },
        { "empty object", "{}", "expected value at line 1 column 2" },
        { "second member", R"({"Http":)" + pending_text + R"(,"Delivery":{}})", "expected value at line 1 column 256" },
        { "delivery content of the wrong type", R"({"Delivery":5})", "invalid type: integer `5`, expected struct variant Task::Delivery at line 1 column 13" },
        { "callback content of the wrong type", R"({"Callback":"x"})", "invalid type: string \"x\", expected struct variant Task::Callback at line 1 column 15" },
        { "http content of the wrong type", R"({"Http":[]})", "invalid length 0, expected struct PendingHttp with 6 elements at line 1 column 10" },
        { "short delivery array", R"({"Delivery":[)" + pending_text + "]}", "invalid length 1, expected struct variant Task::Delivery with 2 elements at line 1 column 262" },
        { "short callback array", R"({"Callback":["mail","agent","timer","t0"]})", "invalid length 4, expected struct variant Task::Callback with 5 elements at line 1 column 41" },
        { "delivery without result", R"({"Delivery":{"pending":)" + pending_text + "}}", "missing field `result` at line 1 column 272" },
        { "repeated callback member", R"({"Callback":{"service":"a","service":"b"}})", "duplicate field `service` at line 1 column 36" },
        { "callback result without kind", callback_head + R"("result":{"data":1}}})", "missing field `kind` at line 1 column 95" },
        { "callback result of unknown kind", callback_head + R"("result":{"kind":"alarm"}}})", "unknown variant `alarm`, expected `http` or `timer` at line 1 column 100" },
        { "callback in array form", R"({"Callback":["mail","agent","timer","t0",{"kind":"timer","data":null}]})",
            R"({"Callback":{"service":"mail","actor":"agent","source":"timer","token":"t0","result":{"kind":"timer","data":null}}})" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<Task>(c.text), c.expected);
    }
}

TEST(TaskQueue, ReaderFailures)
{
    // The same entry in the array form that is read and the object form that is written. Its 112
    // characters count towards the column of the "two keys of one tick" case: 33 before it, 112,
    // then 6 up to the closing quote of "09" make 151.
    const std::string entry = R"({"due":9,"phase":3,"sequence":0,"value":{"Callback":["mail","agent","timer","t0",{"kind":"timer","data":null}]}})";
    const std::string entry_written = R"({"due":9,"phase":3,"sequence":0,"value":{"Callback":{"service":"mail","actor":"agent","source":"timer","token":"t0","result":{"kind":"timer","data":null}}}})";
    // Keys are compared as numbers, not as text: "09" alone is read as tick 9 and written as "9",
    // but next to "9" it is a duplicate, reported in the spelling that came second. The key
    // 18446744073709551616 is one more than the largest 64-bit value. In the phase case, 70000
    // exceeds 65535 and is refused before the empty value object is reached.
    const Case cases[] = {
        { "a key with leading zeros names its tick", R"({"next_sequence":1,"queue":{"09":[)" + entry + "]}}",
            R"({"next_sequence":1,"queue":{"9":[)" + entry_written + "]}}" },
        { "two keys of one tick", R"({"next_sequence":1,"queue":{"9":[)" + entry + R"(],"09":[]}})",
            "duplicate field `09` at line 1 column 151" },
        { "a repeated key", R"({"next_sequence":1,"queue":{"9":[],"9":[]}})", "duplicate field `9` at line 1 column 38" },
        { "key not a number", R"({"next_sequence":1,"queue":{"soon":[]}})", "invalid type: string \"soon\", expected u64 at line 1 column 34" },
        { "key past 64 bits", R"({"next_sequence":1,"queue":{"18446744073709551616":[]}})",
            "invalid type: string \"18446744073709551616\", expected u64 at line 1 column 50" },
        { "phase past 16 bits", R"({"next_sequence":1,"queue":{"9":[{"due":9,"phase":70000,"sequence":0,"value":{}}]}})",
            "invalid value: integer `70000`, expected u16 at line 1 column 55" },
        { "negative sequence", R"({"next_sequence":-1,"queue":{}})", "invalid value: integer `-1`, expected u64 at line 1 column 19" },
        { "missing next_sequence", R"({"queue":{}})", "missing field `next_sequence` at line 1 column 12" },
        { "entry without value", R"({"next_sequence":1,"queue":{"9":[{"due":9,"phase":3,"sequence":0}]}})", "missing field `value` at line 1 column 65" },
        { "short scheduler array", "[4]", "invalid length 1, expected struct Scheduler with 2 elements at line 1 column 3" },
        { "short entry array", R"([4,{"9":[[9,3]]}])", "invalid length 2, expected struct Scheduled with 4 elements at line 1 column 14" },
        { "queue of the wrong type", R"({"next_sequence":1,"queue":[]})", "invalid type: sequence, expected a map at line 1 column 27" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<TaskQueue>(c.text), c.expected);
    }
}

TEST(TaskQueue, DuplicateTicksRefusedInValueForm)
{
    // A buffered object keeps repeated keys; the value reader refuses them too.
    json::Value queue(json::Object::unsorted({ json::Member { "9", json::Array {} }, json::Member { "09", json::Array {} } }));
    json::Value scheduler(json::Object { json::Member { "next_sequence", 1 }, json::Member { "queue", queue } });
    auto read = json::from_value<TaskQueue>(scheduler);
    ASSERT_FALSE(read);
    // The message has no line or column, unlike in the text cases, because a value already in
    // memory has no position in a text.
    EXPECT_EQ(read.error().display(), "duplicate field `09`");
}

TEST(TaskQueue, ReadsUncheckedAndRestoreRefuses)
{
    // Starts just after the due number, so each case can choose its own due tick, bucket key and
    // next_sequence around the same callback.
    const std::string entry = R"(,"phase":3,"sequence":0,"value":{"Callback":["mail","agent","timer","t0",{"kind":"timer","data":null}]}})";
    struct Restore {
        const char* name;
        std::string text;
        std::uint64_t now;
        std::string expected; // "" when the queue is accepted
    };
    // Each refused case breaks one rule. An entry's due must equal its bucket's key, its sequence
    // must be below next_sequence (0 is not below 0), no bucket may be empty, and no tick may lie
    // before the clock. A tick equal to the clock is fine: bucket 12 passes at 12 and fails at 13.
    const Restore cases[] = {
        { "valid", R"({"next_sequence":1,"queue":{"12":[{"due":12)" + entry + "]}}", 12, "" },
        { "entry due elsewhere than its key", R"({"next_sequence":1,"queue":{"12":[{"due":13)" + entry + "]}}", 12, "invalid scheduler order or sequence" },
        { "sequence not below next_sequence", R"({"next_sequence":0,"queue":{"12":[{"due":12)" + entry + "]}}", 0, "invalid scheduler order or sequence" },
        { "due before the clock", R"({"next_sequence":1,"queue":{"12":[{"due":12)" + entry + "]}}", 13, "invalid scheduler deadline or empty bucket" },
        { "empty bucket", R"({"next_sequence":1,"queue":{"12":[]}})", 0, "invalid scheduler deadline or empty bucket" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto queue = json::from_text<TaskQueue>(c.text);
        // Reading must succeed even for the queues that validate refuses next, so code that loads
        // a queue has to call validate itself with the current clock.
        ASSERT_TRUE(queue) << queue.error().display();
        auto checked = queue->validate(c.now);
        EXPECT_EQ(checked ? std::string() : checked.error(), c.expected);
    }
}

} // namespace
} // namespace hv::kernel
