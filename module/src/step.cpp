// Stepping an actor session with a batch of actions, and observing it.
#include <string_view>
#include <utility>
#include <vector>

#include "frame.hpp"
#include "hv/json/value.hpp"
#include "hv/protocol/agent.hpp"

namespace hv::module {

namespace {

// Whether arrays and objects nest deeper than the reader's document limit anywhere in
// the text, counting outside strings. Values carried inside records may otherwise
// nest deeper than the document around them; a batch of actions may not.
bool nests_too_deep(std::string_view text)
{
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > json::TextReader::max_depth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::vector<protocol::ActionEnvelope> actions_argument(py::handle value)
{
    auto text = dump_json(value);
    // The generic reader words the nesting refusal, with its position.
    if (nests_too_deep(text)) {
        auto parsed = json::parse(text);
        if (!parsed)
            raise_text(PyExc_ValueError, parsed.error().display());
    }
    auto read = json::from_text<std::vector<protocol::ActionEnvelope>>(text);
    if (!read)
        raise_text(PyExc_ValueError, read.error().display());
    return std::move(*read);
}

py::object step(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("step", { { "actions", true } }, args, kwargs);
    const auto& environment = self.cast<const PyEnvironment&>();

    // 1. The batch is read before the world is touched.
    auto actions = actions_argument(arguments[0]);

    // 2. The step, under the world's lock.
    auto result = with_world(*environment.world,
        [&](world::World& world) { return world.environment.step(environment.id, std::move(actions)); });

    // 3. The result, as Python data.
    return record_result(take(std::move(result)));
}

py::object observe(py::handle self, const py::args& args, const py::kwargs& kwargs)
{
    Arguments arguments("observe", {}, args, kwargs);
    const auto& environment = self.cast<const PyEnvironment&>();
    auto observation
        = with_world(*environment.world, [&](world::World& world) { return world.environment.observe(environment.id); });
    return record_result(take(std::move(observation)));
}

} // namespace

void define_step(Classes& classes)
{
    define_method<step>(classes.environment, "step", HV_TEXT_SIGNATURE("step($self, actions)"));
    define_method<observe>(classes.environment, "observe", HV_TEXT_SIGNATURE("observe($self)"));
}

} // namespace hv::module
