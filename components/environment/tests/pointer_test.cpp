#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment {
namespace {

using protocol::SimError;
using testing::action;

// A machine without a look: its frame is one page, the desktop's, with a "focus:<id>"
// button per window.
struct Fixture {
    Environment environment = testing::build({ .machines = { { .id = "box" } } });
    std::string id = *environment.environment(
        testing::config({ "box" }, { "pointer.v1", "application.v1" }, { "pixels.v1" }, 64));
    std::uint64_t first = 0, second = 0;

    Fixture()
    {
        auto* machine = *environment.machine_mut(id, "box");
        first = machine->desktop.launch("terminal", "")->id;
        second = machine->desktop.launch("terminal", "")->id;
    }

    Result<json::Value> run(std::string op, std::string payload)
    {
        return environment.dispatch(id, "agent", action("pointer.v1", op, "box", payload));
    }
    const MachineSession& machine() const { return environment.sessions().at(id).machines.at("box"); }

    // The screen box of the first node whose interaction is `target`.
    scene::Rect box_of(std::string_view target)
    {
        auto frame = environment.scene(id, 1280, 800);
        EXPECT_TRUE(frame);
        for (const auto& node : frame->nodes) {
            if (node.interaction == target)
                return node.transform.bounds(node.bounds);
        }
        ADD_FAILURE() << "no node " << target;
        return {};
    }
    std::string at(std::int64_t x, std::int64_t y) const
    {
        return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
    }
};

TEST(PointerReaders, Coordinates)
{
    struct Case {
        const char* payload;
        std::optional<Point> stored;
        const char* error;
    };
    const Case cases[] = {
        { R"({"x": 40000, "y": -40000})", Point { 32768, -32768 }, "" },
        { R"({"x": 12.0, "y": 3})", Point { 12, 3 }, "" },
        { R"({"x": 1e300, "y": 3})", std::nullopt, "x required" },
        { R"({"x": 12.5, "y": 3})", std::nullopt, "x required" },
        { R"({"x": 9223372036854775808, "y": 3})", std::nullopt, "x required" },
        { R"({"x": 1, "y": "3"})", std::nullopt, "y required" },
        { R"({"x": 1})", std::nullopt, "y required" },
        { R"([1, 2])", std::nullopt, "x required" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        Fixture f;
        for (std::string op : { "move", "wheel" }) {
            auto result = f.run(op, c.payload);
            if (c.stored) {
                EXPECT_EQ(f.machine().pointer_position, c.stored);
            } else {
                ASSERT_FALSE(result);
                EXPECT_EQ(result.error(), SimError::make("invalid", c.error));
                EXPECT_EQ(f.machine().pointer_position, std::nullopt);
            }
        }
    }
}

TEST(PointerReaders, ModifiersAndButton)
{
    struct Case {
        const char* extra;
        std::uint8_t modifiers;
        std::uint8_t button;
        const char* error;
    };
    const Case cases[] = {
        { R"("button": 7)", 0, 2, "" },
        { R"("button": -1)", 0, 0, "" },
        { R"("button": 1.0)", 0, 1, "" },
        { R"("button": "2")", 0, 0, "" },
        { R"("modifiers": null)", 0, 0, "" },
        { R"("modifiers": ["Shift", "CTRL"], "button": 2)", 5, 2, "" },
        { R"("modifiers": "shift")", 0, 0, "modifiers are a list of key names" },
        { R"("modifiers": ["shift", 1])", 0, 0, "modifiers are key names" },
        { R"("modifiers": ["hyper"])", 0, 0, "unknown modifier hyper" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        Fixture f;
        auto result = f.run("cancel", std::string(R"({"x": 5, "y": 6, )") + c.extra + "}");
        if (*c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), SimError::make("invalid", c.error));
            // The point was kept before the failure.
            EXPECT_EQ(f.machine().pointer_position, (Point { 5, 6 }));
        } else {
            ASSERT_TRUE(result) << result.error().message;
            EXPECT_EQ(*result, json::Value());
            EXPECT_EQ(f.machine().desktop.pointer_modifiers, c.modifiers);
            EXPECT_EQ(f.machine().desktop.pointer_button, c.button);
        }
    }
}

TEST(PointerPress, ReleaseClicksOnlyOnThePressedControl)
{
    Fixture f;
    auto target = "focus:" + std::to_string(f.first);
    auto box = f.box_of(target);
    ASSERT_GT(box.width, 2u);
    ASSERT_EQ(f.machine().desktop.focused, f.second);

    // "up" without "down" clicks nothing.
    EXPECT_EQ(*f.run("up", f.at(box.x + box.width / 2, box.y + box.height / 2)), json::Value());
    EXPECT_EQ(f.machine().desktop.focused, f.second);

    // A press records the control; a release outside it clicks nothing and ends it.
    ASSERT_TRUE(f.run("down", f.at(box.x + box.width / 2, box.y + box.height / 2)));
    ASSERT_TRUE(f.machine().pointer_press);
    EXPECT_EQ(f.machine().pointer_press->first, target);
    EXPECT_EQ(*f.run("up", f.at(box.x + box.width, box.y + 1)), json::Value());
    EXPECT_FALSE(f.machine().pointer_press);
    EXPECT_EQ(f.machine().desktop.focused, f.second);

    // Released on it, the press clicks.
    ASSERT_TRUE(f.run("down", f.at(box.x + box.width / 2, box.y + box.height / 2)));
    auto released = f.run("up", f.at(box.x + box.width - 1, box.y + box.height - 1));
    ASSERT_TRUE(released) << released.error().message;
    EXPECT_EQ(f.machine().desktop.focused, f.first);
    EXPECT_FALSE(f.machine().pointer_press);

    // A cancel forgets the press.
    ASSERT_TRUE(f.run("down", f.at(box.x + box.width / 2, box.y + box.height / 2)));
    ASSERT_TRUE(f.run("cancel", f.at(box.x + box.width / 2, box.y + box.height / 2)));
    EXPECT_FALSE(f.machine().pointer_press);
}

TEST(PointerPress, ClickAndDoubleClick)
{
    Fixture f;
    auto box = f.box_of("focus:" + std::to_string(f.first));
    // A double click on a control that opens nothing does nothing.
    EXPECT_EQ(*f.run("double_click", f.at(box.x + box.width / 2, box.y + box.height / 2)), json::Value());
    EXPECT_EQ(f.machine().desktop.focused, f.second);
    EXPECT_EQ(*f.run("click", f.at(box.x + box.width / 2, box.y + box.height / 2)), json::Value());
    EXPECT_EQ(f.machine().desktop.focused, f.first);
    // Nothing under the point.
    EXPECT_EQ(*f.run("click", f.at(-5, -5)), json::Value());
}

TEST(PointerHover, CursorOfTheControlUnderThePoint)
{
    Fixture f;
    auto box = f.box_of("focus:" + std::to_string(f.first));
    auto over = f.run("move", f.at(box.x + box.width / 2, box.y + box.height / 2));
    ASSERT_TRUE(over) << over.error().message;
    EXPECT_EQ(json::to_text(*over), R"({"cursor":"pointer"})");
    EXPECT_EQ(json::to_text(*f.run("move", f.at(-5, -5))), R"({"cursor":"default"})");
}

TEST(PointerFamily, UnknownOperationAndViewport)
{
    Fixture f;
    auto hover = f.run("hover", f.at(1, 1));
    ASSERT_FALSE(hover);
    EXPECT_EQ(hover.error().message, "unsupported action operation");

    ASSERT_TRUE(f.run("cancel", R"({"x": 1, "y": 1, "width": 640, "height": 480})"));
    EXPECT_EQ(f.machine().viewport, (Size { 640, 480 }));
    ASSERT_TRUE(f.run("cancel", R"({"x": 1, "y": 1, "width": 0, "height": 480})"));
    EXPECT_EQ(f.machine().viewport, (Size { 640, 480 }));
}

} // namespace
} // namespace hv::environment
