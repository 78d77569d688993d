#include "hv/kernel/task.hpp"

#include <array>
#include <string_view>

#include "hv/determinism/scheduler_json.hpp"
#include "hv/json/record.hpp"

namespace hv::kernel {

HV_JSON_VARIANT(Task::Delivery, "Task::Delivery",
    HV_FIELD(pending),
    HV_FIELD(result))

HV_JSON_VARIANT(Task::Callback, "Task::Callback",
    HV_FIELD(service),
    HV_FIELD(actor),
    HV_FIELD(source),
    HV_FIELD(token),
    HV_FIELD(result))

HV_JSON_EXTERNAL_UNION(Task, &Task::value,
    newtype_variant<PendingHttp>("Http"),
    struct_variant<Task::Delivery>("Delivery"),
    struct_variant<Task::Callback>("Callback"))

} // namespace hv::kernel

namespace hv::json {

using QueueCodec = Codec<std::map<std::uint64_t, ::hv::determinism::Bucket<::hv::kernel::Task>>>;

// Keys are decimal ticks, in the strict form of saved state: two keys naming one tick
// ("9" and "09") are refused. Keys as decimal text in byte order in the value form:
// the key of tick 10 before that of tick 9.
using QueueForm = MapCodec<QueueCodec::Map, strict_map_form>;

void QueueCodec::write(Writer& w, const Map& v) { QueueForm::write(w, v); }
void QueueCodec::read(TextReader& r, Map& v) { QueueForm::read(r, v); }
void QueueCodec::read(ValueReader j, Map& v) { QueueForm::read(j, v); }
Value QueueCodec::to_value(const Map& v) { return QueueForm::to_value(v); }

} // namespace hv::json
