// The screen of an actor session: its scene as Python data, and its pixels.
#include <utility>

#include "frame.hpp"

namespace hv::module {

namespace {

struct Viewport {
    std::uint32_t width = 1024;
    std::uint32_t height = 768;
};

// The width and height arguments, by position or keyword, 1024 x 768 when absent.
Viewport viewport_argument(const char* method, const py::args& args, const py::kwargs& kwargs)
{
    // The order of this list fixes the indices used below: 0 is width, 1 is height. Both are
    // marked false, so either may be left out.
    Arguments arguments(method, { { "width", false }, { "height", false } }, args, kwargs);
    Viewport viewport;
    // Each side is replaced on its own: render(640) sets width to 640, finds nothing at index 1
    // and keeps height 768, giving 640 x 768.
    if (arguments.given(0))
        viewport.width = u32_argument(arguments[0], "width");
    if (arguments.given(1))
        viewport.height = u32_argument(arguments[1], "height");
    return viewport;
}

py::object scene(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    auto viewport = viewport_argument("scene", args, kwargs);
    const auto& environment = self.cast<const PyEnvironment&>();
    // The arguments are already read by now, so a bad width or height never reaches the world. The
    // outcome is unwrapped by take only after with_world has returned.
    auto composed = with_world(*environment.world,
        [&](world::World& world) { return world.scene(environment.id, viewport.width, viewport.height); });
    return record_result(take(std::move(composed)));
}

py::object render(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    auto viewport = viewport_argument("render", args, kwargs);
    const auto& environment = self.cast<const PyEnvironment&>();
    auto frame = take(with_world(*environment.world,
        [&](world::World& world) { return world.render(environment.id, viewport.width, viewport.height); }));
    py::dict out;
    out["width"] = py::int_(frame.width);
    out["height"] = py::int_(frame.height);
    // The length is passed explicitly because pixel bytes may be zero, which would end a C string
    // early. Python gets its own copy, so frame can die with this call.
    out["rgba"] = py::bytes(reinterpret_cast<const char*>(frame.rgba.data()), frame.rgba.size());
    return std::move(out);
}

} // namespace

void define_render(Classes& classes)
{
    define_method<scene>(classes.environment, "scene", HV_TEXT_SIGNATURE("scene($self, width=1024, height=768)"));
    define_method<render>(classes.environment, "render", HV_TEXT_SIGNATURE("render($self, width=1024, height=768)"));
}

} // namespace hv::module
