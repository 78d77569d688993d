// Building a World from a definition and a seed, opening and finding actor sessions,
// and the id of an Environment.
#include <cstdint>
#include <memory>
#include <utility>

#include "frame.hpp"
#include "hv/protocol/agent.hpp"
#include "hv/protocol/world_definition.hpp"

namespace hv::module {

namespace {

// World(definition, seed=0).
PyObject* new_world(PyTypeObject*, PyObject* args, PyObject* kwargs)
{
    try {
        Arguments arguments("World", { { "definition", true }, { "seed", false } },
            py::reinterpret_borrow<py::args>(args), kwargs ? py::reinterpret_borrow<py::kwargs>(kwargs) : py::kwargs());

        // 1. The seed, before the definition is looked at.
        std::uint64_t seed = arguments.given(1) ? u64_argument(arguments[1], "seed") : 0;

        // 2. The definition, through json.dumps and the program's reader.
        auto definition = record_argument<protocol::WorldDefinition>(arguments[0]);

        // 3. The world, behind a lock of its own. Nothing else can reach it yet, so it
        //    is built without taking the lock.
        auto built = take(world::World::create(std::move(definition), seed));
        return py::cast(PyWorld { std::make_shared<world::LockedWorld>(std::move(built)) }).release().ptr();
    } catch (...) {
        return raise_current_exception();
    }
}

// The object new_world made is complete: nothing is left to initialise.
int initialised(PyObject*, PyObject*, PyObject*) { return 0; }

py::object environment(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("environment", { { "config", true } }, args, kwargs);
    auto config = record_argument<protocol::EnvironmentConfig>(arguments[0]);
    const auto& world = self.cast<const PyWorld&>().world;
    auto id = with_world(*world, [&](world::World& record) { return record.environment.environment(std::move(config)); });
    return py::cast(PyEnvironment { take(std::move(id)), world });
}

py::object session(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("session", { { "id", true } }, args, kwargs);
    auto id = text_argument(arguments[0], "id");
    const auto& world = self.cast<const PyWorld&>().world;
    auto found = with_world(*world, [&](world::World& record) -> protocol::Result<void> {
        auto session = record.environment.session(id);
        if (!session)
            return std::unexpected(std::move(session).error());
        return {};
    });
    take(std::move(found));
    return py::cast(PyEnvironment { std::move(id), world });
}

} // namespace

void define_sessions(Classes& classes)
{
    auto* world_type = reinterpret_cast<PyTypeObject*>(classes.world.ptr());
    world_type->tp_new = new_world;
    world_type->tp_init = initialised;

    define_method<environment>(classes.world, "environment", HV_TEXT_SIGNATURE("environment($self, config)"));
    define_method<session>(classes.world, "session", HV_TEXT_SIGNATURE("session($self, id)"));

    // The id takes no lock: it answers even on a world a failure made unusable.
    classes.environment.def_property_readonly("id", [](const PyEnvironment& self) { return self.id; });
}

} // namespace hv::module
