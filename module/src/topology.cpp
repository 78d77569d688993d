// The world's make-up: reading its current definition, adding and removing computers
// while it runs, and the kernel's whole state as a debugging view.
//
// A topology change drops the frame caches after it succeeded, so the next frame is
// painted from nothing; a refused one changes nothing, caches included.
#include <string>
#include <utility>
#include <vector>

#include "frame.hpp"
#include "hv/base/try.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/computer_definition.hpp"
#include "hv/protocol/network_definition.hpp"
#include "hv/protocol/world_definition.hpp"

namespace hv::module {

namespace {

py::object definition(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("definition", {}, args, kwargs);
    auto current = with_world(*world_of(self), [](world::World& world) { return world.environment.kernel().definition(); });
    return record_result(current);
}

py::object add_computer(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("add_computer", { { "computer", true }, { "node", true }, { "links", true } }, args, kwargs);

    // 1. Each record in turn, all before the world is touched.
    auto computer = record_argument<protocol::ComputerDefinition>(arguments[0]);
    auto node = record_argument<protocol::NetworkNode>(arguments[1]);
    auto links = record_argument<std::vector<protocol::NetworkLink>>(arguments[2]);

    // 2. The kernel checks everything before it changes anything.
    change_world(self, [&](world::World& world) {
        return world.environment.kernel().add_computer(std::move(computer), std::move(node), std::move(links));
    });
    return py::none();
}

py::object remove_computer(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("remove_computer", { { "id", true } }, args, kwargs);
    auto id = text_argument(arguments[0], "id");

    // The sessions lose the machine only once the kernel has let it go.
    change_world(self, [&](world::World& world) -> protocol::Result<void> {
        HV_TRY(world.environment.kernel().remove_computer(id));
        world.environment.prune_sessions();
        return {};
    });
    return py::none();
}

py::object inspect(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("inspect", {}, args, kwargs);
    auto view = with_world(*world_of(self), [](world::World& world) { return world.environment.kernel().inspect(); });
    return record_result(view);
}

} // namespace

void define_topology(Classes& classes)
{
    define_method<definition>(classes.world, "definition", HV_TEXT_SIGNATURE("definition($self)"));
    define_method<add_computer>(
        classes.world, "add_computer", HV_TEXT_SIGNATURE("add_computer($self, computer, node, links)"));
    define_method<remove_computer>(classes.world, "remove_computer", HV_TEXT_SIGNATURE("remove_computer($self, id)"));
    define_method<inspect>(classes.world, "inspect", HV_TEXT_SIGNATURE("inspect($self)"));
}

} // namespace hv::module
