// Saving, copying, rewinding and fingerprinting a world: snapshots and their restore,
// forks, resets, the portable snapshot document, the state hash and the event log.
//
// Operations that replace the world's state wholesale (restore, reset, import) drop
// the frame caches after they succeed, so no frame painted before them is reused; a
// refused one changes nothing, caches included.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame.hpp"
#include "hv/base/try.hpp"
#include "hv/protocol/agent.hpp"

namespace hv::module {

namespace {

py::object snapshot(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("snapshot", {}, args, kwargs);
    auto taken = with_world(*world_of(self), [](world::World& world) { return world.environment.snapshot(); });
    return py::cast(PySnapshot { std::move(taken) });
}

py::object restore(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("restore", { { "snapshot", true } }, args, kwargs);
    const auto& saved = snapshot_argument(arguments[0], "snapshot");
    change_world(self, [&](world::World& world) { return world.environment.restore(saved); });
    return py::none();
}

py::object fork(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("fork", { { "snapshot", true } }, args, kwargs);
    const auto& saved = snapshot_argument(arguments[0], "snapshot");

    // 1. The new environment, under this world's lock only; this world is untouched.
    //    The new record gets its own image services and no caches.
    auto forked = with_world(*world_of(self), [&](world::World& world) -> protocol::Result<world::World> {
        return world::World::around(HV_TRY(world.environment.fork(saved)));
    });

    // 2. Its own lock, unpoisoned, behind a new Python World.
    return py::cast(PyWorld { std::make_shared<world::LockedWorld>(take(std::move(forked))) });
}

py::object reset(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("reset", { { "seed", false } }, args, kwargs);
    // Left out, the seed is 0, whatever seed the world was built with.
    std::uint64_t seed = arguments.given(0) ? u64_argument(arguments[0], "seed") : 0;
    change_world(self, [&](world::World& world) { return world.environment.reset(seed); });
    return py::none();
}

py::object export_snapshot(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("export_snapshot", {}, args, kwargs);
    // The environment refuses while the kernel holds unfinished live host effects.
    auto text = with_world(*world_of(self), [](world::World& world) { return world.environment.export_snapshot(); });
    return text_result(take(std::move(text)));
}

py::object import_snapshot(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("import_snapshot", { { "json", true } }, args, kwargs);
    auto text = text_argument(arguments[0], "json");
    change_world(self, [&](world::World& world) { return world.environment.import_snapshot(text); });
    return py::none();
}

py::object state_hash(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("state_hash", {}, args, kwargs);
    auto hash = with_world(*world_of(self), [](world::World& world) { return world.environment.state_hash(); });
    return text_result(take(std::move(hash)));
}

py::object trajectory(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("trajectory", {}, args, kwargs);
    auto events = with_world(*world_of(self), [](world::World& world) { return world.environment.trajectory(); });
    return record_result(events);
}

} // namespace

void define_history(Classes& classes)
{
    define_method<snapshot>(classes.world, "snapshot", HV_TEXT_SIGNATURE("snapshot($self)"));
    define_method<restore>(classes.world, "restore", HV_TEXT_SIGNATURE("restore($self, snapshot)"));
    define_method<fork>(classes.world, "fork", HV_TEXT_SIGNATURE("fork($self, snapshot)"));
    define_method<reset>(classes.world, "reset", HV_TEXT_SIGNATURE("reset($self, seed=0)"));
    define_method<export_snapshot>(classes.world, "export_snapshot", HV_TEXT_SIGNATURE("export_snapshot($self)"));
    define_method<import_snapshot>(classes.world, "import_snapshot", HV_TEXT_SIGNATURE("import_snapshot($self, json)"));
    define_method<state_hash>(classes.world, "state_hash", HV_TEXT_SIGNATURE("state_hash($self)"));
    define_method<trajectory>(classes.world, "trajectory", HV_TEXT_SIGNATURE("trajectory($self)"));
}

} // namespace hv::module
