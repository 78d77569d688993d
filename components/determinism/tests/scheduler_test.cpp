/*
 * Checks a queue of timed string tasks: the order they come out in, the calls it refuses, the
 * states its validation rejects and its JSON form. Tasks enter through schedule, which hands back
 * a sequence number, and leave through pop_due, mostly by way of the drain helper. Validation is
 * tested on hand-built queues, because it has to catch states that ordinary scheduling would not
 * produce.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "hv/determinism/scheduler_json.hpp"

namespace {

using Scheduler = hv::determinism::Scheduler<std::string>;
using Scheduled = hv::determinism::Scheduled<std::string>;

// Takes the scheduler by reference and empties it of everything due up to and including target, so
// a second call sees only what is left.
std::vector<std::string> drain(Scheduler& scheduler, std::uint64_t target)
{
    std::vector<std::string> order;
    while (auto entry = scheduler.pop_due(target))
        order.push_back(entry->value);
    return order;
}

TEST(Scheduler, DrainsByDueTimeThenPhaseThenSequence)
{
    Scheduler s;
    ASSERT_EQ(s.schedule(0, 10, 3, "t10-p3-a").value(), 0u);
    ASSERT_EQ(s.schedule(0, 10, 1, "t10-p1").value(), 1u);
    ASSERT_EQ(s.schedule(0, 10, 3, "t10-p3-b").value(), 2u);
    ASSERT_EQ(s.schedule(0, 5, 2, "t5").value(), 3u);
    ASSERT_EQ(s.schedule(0, 20, 0, "t20").value(), 4u);
    EXPECT_EQ(drain(s, 4), std::vector<std::string> {});
    // Due time outranks phase, and phase outranks sequence: t5 was scheduled fourth yet leads,
    // t10-p1 (sequence 1) passes t10-p3-a (sequence 0), and the two phase 3 tasks keep their
    // scheduling order.
    EXPECT_EQ(drain(s, 10), (std::vector<std::string> { "t5", "t10-p1", "t10-p3-a", "t10-p3-b" }));
    EXPECT_EQ(s.next_sequence, 5u);
    EXPECT_EQ(drain(s, 100), std::vector<std::string> { "t20" });
    EXPECT_TRUE(s.queue.empty());
}

TEST(Scheduler, ATaskScheduledWhileDrainingJoinsTheQueue)
{
    Scheduler s;
    (void)s.schedule(0, 10, 3, "first");
    (void)s.schedule(0, 10, 3, "second");
    auto first = s.pop_due(10);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value, "first");
    (void)s.schedule(10, 10, 1, "urgent");
    // The late task has sequence 2 against 1 for "second", but its phase 1 beats phase 3.
    EXPECT_EQ(drain(s, 10), (std::vector<std::string> { "urgent", "second" }));
}

TEST(Scheduler, RefusesThePastAndOverflowWithoutChange)
{
    Scheduler s;
    EXPECT_TRUE(s.schedule(7, 7, 0, "now"));
    EXPECT_EQ(s.schedule(7, 6, 0, "past").error(), "cannot schedule into the past");
    // The refused call used up no sequence number.
    EXPECT_EQ(s.next_sequence, 1u);
    s.next_sequence = std::numeric_limits<std::uint64_t>::max();
    // The copy holds the queued "now" entry too, so the comparison covers both queue and counter.
    auto before = s;
    EXPECT_EQ(s.schedule(7, 8, 0, "x").error(), "scheduler sequence overflow");
    EXPECT_EQ(s, before);
}

TEST(Scheduler, Validate)
{
    auto entry = [](std::uint64_t due, std::uint16_t phase, std::uint64_t sequence) {
        return Scheduled { due, phase, sequence, "t" };
    };
    // Bucket keys must equal their entries' due times. In the well formed case sequence 3 precedes
    // 0 because the phases differ, and a bucket due exactly at now is accepted.
    struct Case {
        const char* name;
        Scheduler scheduler;
        std::uint64_t now;
        const char* error; // empty when valid
    };
    const Case cases[] = {
        { "empty", Scheduler {}, 100, "" },
        { "well formed", Scheduler { 5, { { 10, { entry(10, 1, 3), entry(10, 3, 0) } }, { 20, { entry(20, 0, 4) } } } }, 10, "" },
        { "empty bucket", Scheduler { 5, { { 10, {} } } }, 0, "invalid scheduler deadline or empty bucket" },
        { "bucket in the past", Scheduler { 5, { { 9, { entry(9, 0, 0) } } } }, 10, "invalid scheduler deadline or empty bucket" },
        { "entry due elsewhere", Scheduler { 5, { { 10, { entry(11, 0, 0) } } } }, 0, "invalid scheduler order or sequence" },
        { "sequence not below next", Scheduler { 5, { { 10, { entry(10, 0, 5) } } } }, 0, "invalid scheduler order or sequence" },
        { "repeated sequence", Scheduler { 5, { { 10, { entry(10, 0, 1) } }, { 20, { entry(20, 0, 1) } } } }, 0, "invalid scheduler order or sequence" },
        { "descending phase", Scheduler { 5, { { 10, { entry(10, 3, 0), entry(10, 1, 1) } } } }, 0, "invalid scheduler order or sequence" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = c.scheduler.validate(c.now);
        EXPECT_EQ(result ? std::string() : result.error(), c.error);
    }
}

TEST(Scheduler, JsonRoundTripValidatesAndDrainsAlike)
{
    Scheduler s;
    (void)s.schedule(0, 1500, 2, "b");
    (void)s.schedule(0, 1500, 1, "a");
    (void)s.schedule(0, 200, 3, "c");
    auto text = hv::json::to_text(s);
    // Buckets are written in numeric order; as text, "1500" would come before "200".
    EXPECT_EQ(text, R"({"next_sequence":3,"queue":{"200":[{"due":200,"phase":3,"sequence":2,"value":"c"}],)"
                    R"("1500":[{"due":1500,"phase":1,"sequence":1,"value":"a"},{"due":1500,"phase":2,"sequence":0,"value":"b"}]}})");
    auto back = hv::json::from_text<Scheduler>(text);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_TRUE(back->validate(0));
    // Draining consumes both schedulers, so this comparison comes last.
    EXPECT_EQ(drain(*back, 2000), drain(s, 2000));

    auto bad = hv::json::from_text<Scheduler>(R"({"next_sequence":1,"queue":{"x":[]}})");
    ASSERT_FALSE(bad);
    // Column 31 is the closing quote of the key "x".
    EXPECT_EQ(bad.error().display(), "invalid type: string \"x\", expected u64 at line 1 column 31");
    auto short_entry = hv::json::from_text<Scheduled>(R"([1,2,3])");
    EXPECT_EQ(short_entry.error().message, "invalid length 3, expected struct Scheduled with 4 elements");
}

} // namespace
