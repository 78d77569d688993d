// Names of the kernel component, for headers that only pass its records around.
#pragma once

namespace hv::kernel {

struct KeyOrder;
struct ReplyTarget;
struct PendingHttp;
struct Task;
struct ServiceInstance;
struct State;
struct Snapshot;

} // namespace hv::kernel
