#include "hv/kernel/task.hpp"

#include <array>
#include <string_view>

#include "hv/determinism/scheduler_json.hpp"
#include "hv/json/record.hpp"
#include "hv/kernel/keyed_map.hpp"

namespace hv::kernel {

HV_JSON_VARIANT(Task::Delivery, "Task::Delivery",
    field("pending", &Task::Delivery::pending),
    field("result", &Task::Delivery::result))

HV_JSON_VARIANT(Task::Callback, "Task::Callback",
    field("service", &Task::Callback::service),
    field("actor", &Task::Callback::actor),
    field("source", &Task::Callback::source),
    field("token", &Task::Callback::token),
    field("result", &Task::Callback::result))

HV_JSON_EXTERNAL_UNION(Task, &Task::value,
    newtype_variant<PendingHttp>("Http"),
    struct_variant<Task::Delivery>("Delivery"),
    struct_variant<Task::Callback>("Callback"))

} // namespace hv::kernel

namespace hv::json {

using QueueCodec = Codec<std::map<std::uint64_t, std::vector<::hv::determinism::Scheduled<::hv::kernel::Task>>>>;
using Bucket = std::vector<::hv::determinism::Scheduled<::hv::kernel::Task>>;

namespace {

std::string duplicate_tick_message(std::string_view key, std::uint64_t tick)
{
    return ::hv::kernel::duplicate_key_message(key) + " for tick " + std::to_string(tick);
}

} // namespace

void QueueCodec::write(Writer& w, const Map& v)
{
    w.begin_object();
    for (auto& [tick, bucket] : v) {
        w.key(std::to_string(tick));
        Codec<Bucket>::write(w, bucket);
    }
    w.end_object();
}

void QueueCodec::read(TextReader& r, Map& v)
{
    if (r.peek() != '{')
        r.fail_invalid_type("a map");
    v.clear();
    r.enter();
    bool first = true;
    std::string_view key;
    std::string scratch;
    std::string message;
    while (r.next_key(first, key, scratch)) {
        std::uint64_t tick = MapKey<std::uint64_t>::parse(key, message);
        if (!message.empty())
            r.fail_here(std::move(message));
        auto [at, inserted] = v.try_emplace(tick);
        if (!inserted)
            r.fail_here(duplicate_tick_message(key, tick));
        r.colon();
        Codec<Bucket>::read(r, at->second);
    }
    r.leave();
}

void QueueCodec::read(const Value& j, Map& v)
{
    auto* object = j.if_object();
    if (!object)
        fail("invalid type: " + describe(j) + ", expected a map");
    v.clear();
    std::string message;
    for (auto& member : *object) {
        std::uint64_t tick = MapKey<std::uint64_t>::parse(member.key, message);
        if (!message.empty())
            fail(std::move(message));
        auto [at, inserted] = v.try_emplace(tick);
        if (!inserted)
            fail(duplicate_tick_message(member.key, tick));
        Codec<Bucket>::read(member.value, at->second);
    }
}

// Keys as decimal text in byte order: the key of tick 10 before that of tick 9.
Value QueueCodec::to_value(const Map& v)
{
    std::vector<Member> members;
    members.reserve(v.size());
    for (auto& [tick, bucket] : v)
        members.push_back(Member { std::to_string(tick), Codec<Bucket>::to_value(bucket) });
    return Value(Object::from_members(std::move(members)));
}

} // namespace hv::json
