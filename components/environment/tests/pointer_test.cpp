/*
 * Drives pointer operations into an environment as JSON actions, then checks the answer together
 * with the session state the operation leaves behind. Fixtures build an environment, open a
 * session and keep its id; their helpers write the payload, dispatch it as "agent" and read the
 * live session back. Where a test aims at a control, a helper builds a frame, finds the node by
 * its interaction string and takes a point from its box, so the point follows the layout. A press
 * and its release are separate dispatches joined by state kept on the machine, so their order
 * matters, and tests take a new fixture where earlier state would blur the result.
 */
#include <gtest/gtest.h>

#include "browser_web.hpp"
#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"
#include "hv/environment/frame.hpp"
#include "hv/scene/scene.hpp"
#include "hv/sdk/application.hpp"

namespace hv::environment {
namespace {

using protocol::SimError;
using testing::action;

// A machine without a look: its frame is one page, the desktop's, with a "focus:<id>"
// button per window.
struct Fixture {
    // Must stay above id: members are initialised in declaration order, and id is obtained by
    // calling this environment.
    Environment environment = testing::build({ .machines = { { .id = "box" } } });
    std::string id = *environment.environment(
        testing::config({ "box" }, { "pointer.v1", "application.v1" }, { "pixels.v1" }, 64));
    // Window ids in launch order. The second window is launched last and so holds the focus, which
    // makes a click on the first one's focus button visible as a change of focus.
    std::uint64_t first = 0, second = 0;

    Fixture()
    {
        auto* machine = *environment.machine_mut(id, "box");
        first = machine->desktop.launch("terminal", "")->id;
        second = machine->desktop.launch("terminal", "")->id;
    }

    // Dispatches as the same session and machine each time, so state left by one call is seen by
    // the next. The payload goes out as written, which lets tests send malformed shapes such as an
    // array.
    Result<json::Value> run(std::string op, std::string payload)
    {
        return environment.dispatch(id, "agent", action("pointer.v1", op, "box", payload));
    }
    // Returns a reference into the live session, not a snapshot, so each check reads the state
    // after the latest dispatch. The lookups use at, which throws if the session or the machine is
    // absent.
    const MachineSession& machine() const { return environment.sessions().at(id).machines.at("box"); }

    // The screen box of the first node whose interaction is `target`.
    scene::Rect box_of(std::string_view target)
    {
        // Builds the frame anew on each call, so the box matches the state at that moment. A box
        // kept across a layout change would point at the wrong place.
        auto frame = environment.scene(id, 1280, 800);
        EXPECT_TRUE(frame);
        for (const auto& node : frame->nodes) {
            if (node.interaction == target)
                return node.transform.bounds(node.bounds);
        }
        // Marks the test failed but lets it go on with an empty box. Callers that depend on a real
        // box can check its width first.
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
        // No value means the payload must be refused with the error beside it and leave no
        // position behind.
        std::optional<Point> stored;
        const char* error;
    };
    // Coordinates are clamped, not refused, when out of range: 40000 becomes 32768 and -40000
    // becomes -32768. A float passes if it is whole, so 12.0 is read as 12 while 12.5 is refused.
    // 9223372036854775808 is one more than a signed 64-bit integer holds. An array has neither
    // member, and the error names x because x is read first.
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
        // A new fixture for each case, so the position starts unset and a refused payload can be
        // seen to leave it that way.
        Fixture f;
        // Both operations must read the point by the same rules. They share the fixture, so after
        // two refusals the position must still be unset.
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
    // The button is clamped to 0 through 2, so 7 gives 2 and -1 gives 0, and a value of the wrong
    // type falls back to 0 without an error. Modifiers are stricter: null counts as none, but a
    // bare string, a list item that is not a string or an unknown name fails the action. Names
    // match in either case, and each sets its own bit, so "Shift" with "CTRL" gives 5, which is 4
    // + 1.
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
        // A cancel reads the point, modifiers and button like the other operations but clicks
        // nothing, so what is left on the desktop comes from the readers alone.
        auto result = f.run("cancel", std::string(R"({"x": 5, "y": 6, )") + c.extra + "}");
        // Tests the first character of the expected message: an empty string ends at once and
        // marks a case that must succeed.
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
    // Makes sure the node was really found and that its middle and its last column are different
    // pixels, since the steps below use both.
    ASSERT_GT(box.width, 2u);
    // The target must not hold the focus yet, or a click on it would change nothing that can be
    // checked.
    ASSERT_EQ(f.machine().desktop.focused, f.second);

    // "up" without "down" clicks nothing.
    EXPECT_EQ(*f.run("up", f.at(box.x + box.width / 2, box.y + box.height / 2)), json::Value());
    EXPECT_EQ(f.machine().desktop.focused, f.second);

    // A press records the control; a release outside it clicks nothing and ends it.
    ASSERT_TRUE(f.run("down", f.at(box.x + box.width / 2, box.y + box.height / 2)));
    ASSERT_TRUE(f.machine().pointer_press);
    EXPECT_EQ(f.machine().pointer_press->first, target);
    // The right edge is exclusive. A box at x 10 with width 20 covers 10 to 29, so x + width, here
    // 30, is the first column outside it.
    EXPECT_EQ(*f.run("up", f.at(box.x + box.width, box.y + 1)), json::Value());
    EXPECT_FALSE(f.machine().pointer_press);
    EXPECT_EQ(f.machine().desktop.focused, f.second);

    // Released on it, the press clicks.
    ASSERT_TRUE(f.run("down", f.at(box.x + box.width / 2, box.y + box.height / 2)));
    // The last pixel inside the box, far from where the press landed. The release has to hit the
    // same control, not the same point.
    auto released = f.run("up", f.at(box.x + box.width - 1, box.y + box.height - 1));
    ASSERT_TRUE(released) << released.error().message;
    EXPECT_EQ(f.machine().desktop.focused, f.first);
    EXPECT_FALSE(f.machine().pointer_press);

    // A cancel forgets the press.
    ASSERT_TRUE(f.run("down", f.at(box.x + box.width / 2, box.y + box.height / 2)));
    // Sent at the very point where a release would have clicked, so the press is dropped because
    // of the operation and not because of the place.
    ASSERT_TRUE(f.run("cancel", f.at(box.x + box.width / 2, box.y + box.height / 2)));
    EXPECT_FALSE(f.machine().pointer_press);
}

TEST(PointerPress, ClickAndDoubleClick)
{
    Fixture f;
    auto box = f.box_of("focus:" + std::to_string(f.first));
    // A double click on a control that opens nothing does nothing.
    EXPECT_EQ(*f.run("double_click", f.at(box.x + box.width / 2, box.y + box.height / 2)), json::Value());
    // The double click runs before the single one on purpose: had it counted as a click, the focus
    // would already have moved to the first window here.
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
    // A move answers with an object naming the cursor, unlike a click on this control, which
    // answers with an empty value.
    auto over = f.run("move", f.at(box.x + box.width / 2, box.y + box.height / 2));
    ASSERT_TRUE(over) << over.error().message;
    EXPECT_EQ(json::to_text(*over), R"({"cursor":"pointer"})");
    EXPECT_EQ(json::to_text(*f.run("move", f.at(-5, -5))), R"({"cursor":"default"})");
}

TEST(PointerFamily, UnknownOperationAndViewport)
{
    Fixture f;
    // The payload is well formed, so the refusal can only come from the operation's name.
    auto hover = f.run("hover", f.at(1, 1));
    ASSERT_FALSE(hover);
    EXPECT_EQ(hover.error().message, "unsupported action operation");

    // A width and height sent along with the point are stored as the machine's viewport, whatever
    // the operation does otherwise.
    ASSERT_TRUE(f.run("cancel", R"({"x": 1, "y": 1, "width": 640, "height": 480})"));
    EXPECT_EQ(f.machine().viewport, (Size { 640, 480 }));
    // A zero width neither fails the action nor replaces the stored size; the 640 by 480 of the
    // previous call stays.
    ASSERT_TRUE(f.run("cancel", R"({"x": 1, "y": 1, "width": 0, "height": 480})"));
    EXPECT_EQ(f.machine().viewport, (Size { 640, 480 }));
}


// A machine with a look and one terminal window.
struct Desk {
    Environment environment;
    std::string id;
    std::uint64_t window = 0;
    // The screen size the environment reports for this machine. Frames are built at this size, so
    // points taken from them agree with what the pointer operations act on.
    Size screen;

    // The order in the body matters: the session has to exist before a window can be launched on
    // its machine.
    explicit Desk(std::string profile)
        : environment(testing::build({ .machines = { { .id = "pc", .profile = std::move(profile) } } }))
    {
        id = *environment.environment(testing::config({ "pc" }, { "pointer.v1", "application.v1" }, { "pixels.v1" }, 64));
        window = (*environment.machine_mut(id, "pc"))->desktop.launch("terminal", "")->id;
        screen = *environment.screen_size(id, "pc");
    }

    // The extra text is placed just before the closing brace, so it must begin with its own comma,
    // as in ,"button": 2. When empty, the payload holds the point alone.
    Result<json::Value> run(std::string op, Point at, std::string extra = "")
    {
        auto payload = "{\"x\":" + std::to_string(at.first) + ",\"y\":" + std::to_string(at.second) + extra + "}";
        return environment.dispatch(id, "agent", action("pointer.v1", op, "pc", payload));
    }
    // A reference into this fixture's own session. Actions dispatched to another session of the
    // same environment do not show up here.
    const applications::DesktopState& desktop() const { return environment.sessions().at(id).machines.at("pc").desktop; }

    // The middle of the topmost node whose interaction is `target`.
    std::optional<Point> centre_of(const std::string& target)
    {
        auto frame = environment.scene(id, screen.first, screen.second);
        EXPECT_TRUE(frame) << frame.error().message;
        // Overwritten by each match, so the last one in the list wins: later nodes lie above
        // earlier ones. Stays empty if no node matches, which callers must check before using the
        // point.
        std::optional<Point> found;
        for (const auto& node : frame->nodes) {
            if (node.interaction == target) {
                auto box = node.transform.bounds(node.bounds);
                found = Point { box.x + std::int32_t(box.width / 2), box.y + std::int32_t(box.height / 2) };
            }
        }
        return found;
    }
    // Builds the interaction string of a control on the fixture's window. With window id 3,
    // "close" becomes "window:3:close".
    std::string control(std::string_view interaction) const { return "window:" + std::to_string(window) + ":" + std::string(interaction); }
};

const char* const desktop_looks[] = { "virtual-ubuntu", "virtual-macos", "virtual-windows" };

TEST(PointerWindows, FrameControlsOnEveryDesktopLook)
{
    // Each block below takes its own desk, since maximizing, minimizing or closing the window
    // changes or removes the controls the next block has to find.
    for (const char* look : desktop_looks) {
        SCOPED_TRACE(look);
        {
            Desk d(look);
            auto at = d.centre_of(d.control("maximize"));
            ASSERT_TRUE(at);
            ASSERT_TRUE(d.run("click", *at));
            EXPECT_TRUE(d.desktop().windows.at(d.window).maximized);
        }
        {
            Desk d(look);
            auto at = d.centre_of(d.control("minimize"));
            ASSERT_TRUE(at);
            ASSERT_TRUE(d.run("click", *at));
            EXPECT_TRUE(d.desktop().windows.at(d.window).minimized);
        }
        {
            Desk d(look);
            auto at = d.centre_of(d.control("close"));
            ASSERT_TRUE(at);
            // A press alone closes nothing; the release on the button does.
            ASSERT_TRUE(d.run("down", *at));
            // The press has recorded the close button, but the window must still be there;
            // otherwise a user could not back out by sliding off the button before letting go.
            EXPECT_TRUE(d.desktop().windows.contains(d.window));
            ASSERT_TRUE(d.run("up", *at));
            EXPECT_FALSE(d.desktop().windows.contains(d.window));
        }
        {
            // A double click on the title bar maximizes.
            Desk d(look);
            auto at = d.centre_of(d.control("drag"));
            ASSERT_TRUE(at);
            ASSERT_TRUE(d.run("double_click", *at));
            EXPECT_TRUE(d.desktop().windows.at(d.window).maximized);
        }
    }
}

TEST(PointerWindows, DragMovesAndResizeGrows)
{
    for (const char* look : desktop_looks) {
        SCOPED_TRACE(look);
        Desk d(look);
        // Where the window sits before any drag, worked out from the work area the theme leaves
        // free on the screen. It is read before the press because the drag changes the window's
        // frame.
        auto area = d.desktop().effective_frame(d.window, work_area(*d.environment.desktop_theme(d.id, "pc"),
            d.screen.first, d.screen.second));

        auto grip = *d.centre_of(d.control("drag"));
        ASSERT_TRUE(d.run("down", grip));
        // The move is given as an absolute point, 40 right and 30 down of the grip. The window
        // follows by that same difference, so its corner does not jump to the pointer.
        auto moved = d.run("move", { grip.first + 40, grip.second + 30 });
        ASSERT_TRUE(moved) << moved.error().message;
        EXPECT_EQ(json::to_text(*moved), R"({"cursor":"grabbing"})");
        auto released = d.run("up", { grip.first + 40, grip.second + 30 });
        ASSERT_TRUE(released) << released.error().message;
        // The release that ends a drag answers with a cursor, so the caller can drop the grabbing
        // one. A release that ends no gesture answers with an empty value.
        EXPECT_EQ(json::to_text(*released), R"({"cursor":"default"})");
        // The frame is optional on the window; after a drag it must hold a value, here the start
        // position shifted by 40 and 30 with the width untouched.
        auto frame = *d.desktop().windows.at(d.window).frame;
        EXPECT_EQ(frame.x, area.x + 40);
        EXPECT_EQ(frame.y, area.y + 30);
        EXPECT_EQ(frame.width, area.width);

        // Looked up again after the drag: the window has moved by 40 and 30, so a corner taken
        // earlier would miss the handle.
        auto corner = *d.centre_of(d.control("resize:se"));
        ASSERT_TRUE(d.run("down", corner));
        auto resizing = d.run("move", { corner.first + 20, corner.second + 10 });
        ASSERT_TRUE(resizing);
        EXPECT_EQ(json::to_text(*resizing), R"({"cursor":"nwse-resize"})");
        ASSERT_TRUE(d.run("up", { corner.first + 20, corner.second + 10 }));
        auto grown = *d.desktop().windows.at(d.window).frame;
        // The south-east corner carries the right and bottom edges, so the pointer's 20 and 10 are
        // added to the width and height one to one.
        EXPECT_EQ(grown.width, frame.width + 20);
        EXPECT_EQ(grown.height, frame.height + 10);
        // The capture joins press, moves and release into one drag. Left set, it would make later
        // moves go on changing the window.
        EXPECT_FALSE(d.desktop().pointer_capture);
    }
}

TEST(PointerWindows, DesktopIconsSelectThenOpen)
{
    struct Case {
        const char* look;
        const char* icon;
    };
    const Case cases[] = { { "virtual-ubuntu", "shell:open:files" }, { "virtual-macos", "shell:open:files" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        Desk d(c.look);
        auto at = d.centre_of(c.icon);
        ASSERT_TRUE(at);
        ASSERT_TRUE(d.run("click", *at));
        EXPECT_EQ(d.desktop().desktop_selection, "files");
        // Still the one terminal window launched by the fixture: a single click on an icon selects
        // and opens nothing.
        EXPECT_EQ(d.desktop().windows.size(), 1u);
        auto opened = d.run("double_click", *at);
        ASSERT_TRUE(opened) << opened.error().message;
        // Opening consumes the selection, so the icon is not left highlighted behind the new
        // window.
        EXPECT_EQ(d.desktop().desktop_selection, std::nullopt);
        ASSERT_EQ(d.desktop().windows.size(), 2u);
        // The new window is reached through the focus, because its id is not known to the test;
        // this also proves that opening gives it the focus.
        EXPECT_EQ(d.desktop().windows.at(*d.desktop().focused).app_id, "files");
    }
}

TEST(PointerWindows, WindowTargetsNeedTheApplicationFamily)
{
    Desk d("virtual-ubuntu");
    // Taken from the session that has the application family, before the other session acts.
    auto at = *d.centre_of(d.control("close"));
    // The same session without the application family sees no look: a single page.
    auto other = *d.environment.environment(testing::config({ "pc" }, { "pointer.v1" }, { "pixels.v1" }, 64));
    // A click on the bare page must succeed and do nothing, and the window of the first session
    // must still be there afterwards, as the two sessions keep separate machines.
    auto page = d.environment.dispatch(other, "agent", action("pointer.v1", "click", "pc", R"({"x": 1, "y": 1})"));
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_TRUE(d.desktop().windows.contains(d.window));
    ASSERT_TRUE(d.run("click", at));
    EXPECT_FALSE(d.desktop().windows.contains(d.window));
}

TEST(PointerWindows, SecondaryPressOpensTheContextMenu)
{
    Desk d("virtual-ubuntu");
    auto content = *d.centre_of(d.control("content:terminal-input"));
    // With button 2 the menu opens on the press already, while a primary press waits for its
    // release.
    auto opened = d.run("down", content, R"(,"button": 2)");
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(d.desktop().panel, "context");
    // The button is kept on the desktop from the press on, so it can be read after the action has
    // ended.
    EXPECT_EQ(d.desktop().pointer_button, 2);
    // Its release does nothing more.
    EXPECT_EQ(*d.run("up", content, R"(,"button": 2)"), json::Value());
    EXPECT_EQ(d.desktop().panel, "context");
}

TEST(PointerWindows, OpeningAFileNeedsItsApplication)
{
    // The application list holds "files" alone, so nothing installed can open the text file,
    // although the folder can still be browsed.
    auto environment = testing::build({ .machines = { { .id = "pc", .profile = "virtual-ubuntu", .files = { { "/home/ana/docs/a.txt", "a" } }, .apps = { "files" } } } });
    auto id = *environment.environment(testing::config({ "pc" }, { "pointer.v1", "application.v1" }, { "pixels.v1" }, 64));
    auto* machine = *environment.machine_mut(id, "pc");
    auto window = machine->desktop.launch("files", "/home/ana")->id;
    // A reference into the live window state. The entries are written directly, and this must
    // happen before the frame is built, or the rows would not be in it.
    auto& files = std::get<applications::AppState::Files>(machine->desktop.windows.at(window).state.value);
    // The file comes first here while the window lists folders first, so row numbers and entry
    // indexes differ: row 0 is "docs/", entry 1, and row 1 is "notes.txt", entry 0.
    files.tabs.at(0).entries = { "notes.txt", "docs/" };

    auto frame = *environment.scene(id, 1280, 800);
    // Sends a double click in spite of its name, as a single one would not open a row. Both calls
    // share the one frame built above, which still fits because the refused file leaves the window
    // as it was.
    auto click = [&](std::string_view control) -> Result<json::Value> {
        auto target = "window:" + std::to_string(window) + ":content:" + std::string(control);
        for (const auto& node : frame.nodes) {
            if (node.interaction == target) {
                auto box = node.transform.bounds(node.bounds);
                // Aims 4 pixels in from the left edge and halfway down, a point inside the row
                // however wide it is.
                auto payload = "{\"x\":" + std::to_string(box.x + 4) + ",\"y\":" + std::to_string(box.y + std::int32_t(box.height / 2)) + "}";
                return environment.dispatch(id, "agent", action("pointer.v1", "double_click", "pc", payload));
            }
        }
        ADD_FAILURE() << "no " << target;
        return json::Value();
    };
    // Rows show folders first: row 1 is the file, which has no application here.
    auto file = click("open:1");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), SimError::make("not_found", "application is not installed"));
    // Row 0, the folder, opens as usual, though the tab's first entry is the file.
    auto folder = click("open:0");
    ASSERT_TRUE(folder) << folder.error().message;
    // Proves that the row was mapped to the right entry: "docs/" under "/home/ana" gives
    // "/home/ana/docs". Using the row number as an index into the entries would have picked the
    // file.
    EXPECT_EQ(std::get<applications::AppState::Files>(environment.sessions().at(id).machines.at("pc").desktop.windows
                  .at(window).state.value).tabs.at(0).path, "/home/ana/docs");
}

// Counts the clicks on its one button.
class Clicker final : public sdk::Application {
public:
    std::uint32_t version() const override { return 1; }
    // The whole state is one unsigned number, the count, starting at 0. The other methods read it
    // with as_unsigned, so its type must not change.
    Result<json::Value> launch(json::Value, const sdk::AppContext&) const override { return json::Value(std::uint64_t(0)); }
    // The object itself is const and shared; the count lives in the state passed in, which is
    // replaced in place. Other events leave it alone, and no event asks for an effect.
    Result<std::vector<sdk::AppEffect>> event(json::Value& state, const sdk::AppContext&, const sdk::AppEvent& event) const override
    {
        if (event.kind == "click" && event.target == "tap")
            state = json::Value(state.as_unsigned() + 1);
        return std::vector<sdk::AppEffect>();
    }
    // The title is derived from the count, which lets a test read the state from the page. The
    // button's id must stay equal to the target that event compares with, or clicks would no
    // longer count.
    Result<protocol::Page> page(const json::Value& state, const sdk::AppContext&) const override
    {
        protocol::Page page;
        page.title = "Clicks " + std::to_string(state.as_unsigned());
        page.elements.push_back(protocol::PageElement { protocol::PageElement::Button { .id = "tap", .text = "Tap", .action = {} } });
        return page;
    }
};

TEST(PointerCustom, ClicksReachTheApplicationAndItsWindowCloses)
{
    // Run under two profiles, since the application's page must take clicks in both; the closing
    // step belongs to the second one alone.
    for (std::string profile : { "linux", "virtual-ubuntu" }) {
        SCOPED_TRACE(profile);
        sdk::Registry registry;
        // The key is the name that the launch payload gives as its kind; the two must match for
        // the application to be found.
        registry.applications.emplace("clicker", std::make_shared<const Clicker>());
        auto environment = testing::build(testing::definition({ .machines = { { .id = "pc", .profile = profile } } }),
            std::move(registry));
        auto id = *environment.environment(testing::config({ "pc" }, { "pointer.v1", "application.v1" }, { "pixels.v1" }, 64));
        ASSERT_TRUE(environment.custom_launch(id, "pc", "agent", testing::parse(R"({"kind": "clicker"})")));
        // Matches the end of the interaction string, so it works whatever prefix the profile puts
        // before the element's id. The frame is rebuilt on each call, because a click changes the
        // page.
        auto click_on = [&](std::string_view suffix) -> Result<json::Value> {
            auto frame = *environment.scene(id, 1280, 800);
            for (const auto& node : frame.nodes) {
                if (node.interaction && node.interaction->ends_with(suffix)) {
                    auto box = node.transform.bounds(node.bounds);
                    auto payload = "{\"x\":" + std::to_string(box.x + std::int32_t(box.width / 2)) + ",\"y\":"
                        + std::to_string(box.y + std::int32_t(box.height / 2)) + "}";
                    return environment.dispatch(id, "agent", action("pointer.v1", "click", "pc", payload));
                }
            }
            // Returned as an error instead of failing here, so the assertion at the call prints
            // which control was absent.
            return std::unexpected(SimError::make("not_found", std::string(suffix)));
        };
        auto clicked = click_on("tap");
        ASSERT_TRUE(clicked) << clicked.error().message;
        // The answer to the click is the application's new page. The launch set the count to 0 and
        // one tap made it 1, so the event ran exactly once.
        EXPECT_EQ(clicked->find("title")->as_string(), "Clicks 1");
        // The session's stored page must be replaced as well, or the next frame would still show
        // the old title.
        EXPECT_EQ(environment.sessions().at(id).machines.at("pc").custom_page->title, "Clicks 1");
        if (profile == "virtual-ubuntu") {
            // The custom application's window uses the largest unsigned 64-bit number, 2^64 - 1,
            // as its id, unlike windows launched on the desktop, whose ids come from launch.
            auto closed = click_on("18446744073709551615:close");
            ASSERT_TRUE(closed) << closed.error().message;
            EXPECT_EQ(*closed, json::Value());
            // Closing has to clear both the active application and its page; with either left
            // behind, the session would still hold part of a closed application.
            EXPECT_FALSE(environment.sessions().at(id).machines.at("pc").active_app);
            EXPECT_FALSE(environment.sessions().at(id).machines.at("pc").custom_page);
        }
    }
}

TEST(PointerPhone, SwipesAreGestures)
{
    Desk d("virtual-android");
    (*d.environment.machine_mut(d.id, "pc"))->desktop.home_screen();

    // A swipe up at home opens the launcher.
    ASSERT_TRUE(d.run("down", { 200, 600 }));
    // On a phone the press keeps its starting point, as the release can be judged a swipe only by
    // comparing the two.
    EXPECT_EQ(d.environment.sessions().at(d.id).machines.at("pc").touch_start, (Point { 200, 600 }));
    // The finger goes from 600 to 529, which is 71 pixels upward with no sideways movement. No
    // move is sent in between: press and release are enough for a gesture.
    auto swiped = d.run("up", { 200, 529 });
    ASSERT_TRUE(swiped) << swiped.error().message;
    EXPECT_TRUE(d.desktop().launcher_open);
    // The start is dropped with the release, so the next touch is not measured from an old point.
    EXPECT_FALSE(d.environment.sessions().at(d.id).machines.at("pc").touch_start);
}

TEST(PointerPhone, SwipingACardUpClosesItsWindow)
{
    Desk d("virtual-android");
    auto* machine = *d.environment.machine_mut(d.id, "pc");
    auto editor = machine->desktop.launch("editor", "")->id;
    // The panel is set directly, before the card is looked up, because the cards are in the frame
    // while the overview is open.
    machine->desktop.panel = "overview";
    auto card = *d.centre_of("window:" + std::to_string(editor) + ":focus");

    // The press on the card is what the gesture closes.
    ASSERT_TRUE(d.run("down", card));
    // The release is 200 pixels above the press, so it need not lie on the card; the window to
    // close comes from where the finger went down.
    auto swiped = d.run("up", { card.first, card.second - 200 });
    ASSERT_TRUE(swiped) << swiped.error().message;
    EXPECT_EQ(*swiped, json::Value());
    EXPECT_FALSE(d.desktop().windows.contains(editor));
    // The fixture's terminal has to survive: the swipe closes the one window whose card was
    // pressed.
    EXPECT_TRUE(d.desktop().windows.contains(d.window));
}

// An iOS phone showing a text editor of 200 lines, and its pane's offset.
struct Reader {
    // Built before the constructor body runs, which needs its session and machine.
    Desk desk { "virtual-ios" };
    std::uint64_t editor = 0;

    Reader()
    {
        // Fills the editor by writing its state directly, without typing. 200 lines are far more
        // than the pane shows, so there is room to scroll.
        auto* machine = *desk.environment.machine_mut(desk.id, "pc");
        editor = machine->desktop.launch("editor", "")->id;
        auto& content = std::get<applications::AppState::Editor>(machine->desktop.windows.at(editor).state.value);
        for (int line = 0; line < 200; ++line)
            content.text += "line " + std::to_string(line) + "\n";
    }
    std::int32_t offset() const
    {
        const auto& offsets = desk.desktop().windows.at(editor).scroll.offsets;
        // The offsets are stored by pane name, and a pane that has not been scrolled may have no
        // entry, which counts as 0.
        auto found = offsets.find("text");
        return found == offsets.end() ? 0 : found->second;
    }
};

TEST(PointerPhone, ASwipeOf13PixelsScrolls)
{
    {
        Reader r;
        ASSERT_TRUE(r.desk.run("down", { 200, 400 }));
        // From 400 to 387 is 13 pixels, one more than a tap allows, and the text scrolls although
        // no move was sent.
        auto swiped = r.desk.run("up", { 200, 387 });
        ASSERT_TRUE(swiped) << swiped.error().message;
        EXPECT_EQ(*swiped, json::Value());
        EXPECT_GT(r.offset(), 0);
    }
    {
        // A new reader, so the offset starts at 0 again and is not the one left by the swipe
        // above.
        Reader r;
        ASSERT_TRUE(r.desk.run("down", { 200, 400 }));
        (void)r.desk.run("up", { 200, 388 });
        // From 400 to 388 is exactly 12 pixels, which still counts as a tap. The answer is ignored
        // because the point of the case is that nothing scrolled.
        EXPECT_EQ(r.offset(), 0);
    }
}

TEST(PointerPhone, WheelAnswersWhetherItScrolled)
{
    Reader r;
    // Without a delta there is nothing to scroll by, so the wheel is accepted but reports that it
    // was not handled.
    EXPECT_EQ(json::to_text(*r.desk.run("wheel", { 200, 400 })), R"({"handled":false})");
    EXPECT_EQ(json::to_text(*r.desk.run("wheel", { 200, 400 }, R"(,"delta_y": 240)")), R"({"handled":true})");
    EXPECT_GT(r.offset(), 0);
    // The wheel stores its point like a move does, even though the finger or mouse was not moved
    // by a separate action.
    EXPECT_EQ(r.desk.environment.sessions().at(r.desk.id).machines.at("pc").pointer_position, (Point { 200, 400 }));
}

TEST(PointerPhone, DragWithoutAPaneTurnsTheWheelEvery16Pixels)
{
    Desk d("virtual-ios");
    // Returns a copy of the drag state, taken anew on each call, and is empty when no drag is
    // running.
    auto drag = [&] { return d.environment.sessions().at(d.id).machines.at("pc").touch_scroll; };
    ASSERT_TRUE(d.run("down", { 200, 400 }));
    ASSERT_TRUE(d.run("move", { 200, 380 }));
    ASSERT_TRUE(drag());
    // Nothing under the finger scrolls as a pane, so the drag exists without one and is turned
    // into wheel steps.
    EXPECT_EQ(drag()->pane, std::nullopt);
    // The drag starts with this move of 20 pixels and notes the finger's own position, 380, not a
    // multiple of 16 counted from the press, which would be 384.
    EXPECT_EQ(drag()->applied, 380);
    ASSERT_TRUE(d.run("move", { 200, 370 }));
    // The finger is 10 pixels from 380, too little for a step. The mark stays, so the 10 pixels
    // are not lost but count towards the next one.
    EXPECT_EQ(drag()->applied, 380);
    ASSERT_TRUE(d.run("move", { 200, 364 }));
    // Now the distance from 380 is exactly 16, which is enough: the step is taken and the mark
    // moves to 364.
    EXPECT_EQ(drag()->applied, 364);
    ASSERT_TRUE(d.run("up", { 200, 364 }));
    EXPECT_FALSE(drag());
}

TEST(PointerPhone, ATapOpensWhatADoubleClickOpens)
{
    auto environment = testing::build({ .machines = { { .id = "pc", .profile = "virtual-ios", .files = { { "/home/ana/docs/a.txt", "a" } } } } });
    auto id = *environment.environment(testing::config({ "pc" }, { "pointer.v1", "application.v1" }, { "pixels.v1" }, 64));
    auto* machine = *environment.machine_mut(id, "pc");
    auto window = machine->desktop.launch("files", "/home/ana")->id;
    std::get<applications::AppState::Files>(machine->desktop.windows.at(window).state.value).tabs.at(0).entries = { "docs/" };
    // The frame is built after the entries are set and at a phone's size, so the row's box is
    // where the touch will land.
    auto frame = *environment.scene(id, 390, 844);
    std::optional<std::string> payload;
    for (const auto& node : frame.nodes) {
        if (node.interaction == "window:" + std::to_string(window) + ":content:open:0") {
            auto box = node.transform.bounds(node.bounds);
            payload = "{\"x\":" + std::to_string(box.x + 4) + ",\"y\":" + std::to_string(box.y + std::int32_t(box.height / 2)) + "}";
        }
    }
    ASSERT_TRUE(payload);
    // The press alone does nothing on a phone; the lift opens the folder.
    ASSERT_TRUE(environment.dispatch(id, "agent", action("pointer.v1", "down", "pc", *payload)));
    // Press and release share one payload, so the finger travels 0 pixels and the touch is a tap.
    auto tapped = environment.dispatch(id, "agent", action("pointer.v1", "up", "pc", *payload));
    ASSERT_TRUE(tapped) << tapped.error().message;
    const auto& files = std::get<applications::AppState::Files>(
        environment.sessions().at(id).machines.at("pc").desktop.windows.at(window).state.value);
    EXPECT_EQ(files.tabs.at(0).path, "/home/ana/docs");
}

TEST(PointerPhone, FingerDragScrollsThePaneAndFlings)
{
    Desk d("virtual-ios");
    auto* machine = *d.environment.machine_mut(d.id, "pc");
    auto editor = machine->desktop.launch("editor", "")->id;
    auto& content = std::get<applications::AppState::Editor>(machine->desktop.windows.at(editor).state.value);
    for (int line = 0; line < 200; ++line)
        content.text += "line " + std::to_string(line) + "\n";
    // Looks the pane up on each call, so it gives the current offset; a pane without an entry
    // counts as 0.
    auto offset = [&] {
        const auto& offsets = d.desktop().windows.at(editor).scroll.offsets;
        auto found = offsets.find("text");
        return found == offsets.end() ? 0 : found->second;
    };

    // 12 pixels is still a tap; 20 starts the drag and the pane follows.
    ASSERT_TRUE(d.run("down", { 200, 400 }));
    auto still = d.run("move", { 200, 388 });
    ASSERT_TRUE(still) << still.error().message;
    EXPECT_FALSE(d.environment.sessions().at(d.id).machines.at("pc").touch_scroll);
    auto moved = d.run("move", { 200, 380 });
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ(json::to_text(*moved), R"({"cursor":"default"})");
    ASSERT_TRUE(d.environment.sessions().at(d.id).machines.at("pc").touch_scroll);
    // The pane has moved by the whole distance from the press, 400 - 380 = 20. The 12 pixels that
    // still counted as a tap are made up for, so the text stays under the finger.
    EXPECT_EQ(offset(), 20);

    // Lifted at once: 1,199 px/s upward flings 598 pixels further.
    auto lifted = d.run("up", { 200, 380 });
    ASSERT_TRUE(lifted) << lifted.error().message;
    EXPECT_EQ(*lifted, json::Value());
    // The 20 pixels dragged plus the 598 of the fling: 618. The whole fling is applied by the
    // release itself, with no later step needed.
    EXPECT_EQ(offset(), 618);
    EXPECT_FALSE(d.environment.sessions().at(d.id).machines.at("pc").touch_scroll);
}

} // namespace
} // namespace hv::environment

namespace hv::environment {
namespace {

// A second session on the browser world that may point and see pixels.
struct Pointing {
    // Owns the environment and the site whose pages the tests fill in. It must be declared before
    // the id, which comes from a session opened on it.
    testing::BrowserWorld world;
    std::string id;

    Pointing()
    {
        id = *world.environment.environment(
            testing::config({ "plain", "phone" }, { "pointer.v1", "browser.v1", "application.v1" }, { "pixels.v1" }, 64));
    }
    // The family is a parameter because a test first navigates with the browser family and then
    // points, both in this same session.
    Result<json::Value> act(std::string family, std::string op, std::string machine, std::string payload)
    {
        return world.environment.dispatch(id, "agent", action(family, op, machine, payload));
    }
    const MachineSession& machine(const std::string& name) const
    {
        return world.environment.sessions().at(id).machines.at(name);
    }
    // Compares the end of the interaction string, so a bare element id such as "next" is enough.
    // The first match is taken, and the caller chooses the frame size, which has to suit the
    // machine.
    std::optional<Point> centre_of(std::string_view target, Size size)
    {
        auto frame = world.environment.scene(id, size.first, size.second);
        EXPECT_TRUE(frame) << frame.error().message;
        for (const auto& node : frame->nodes) {
            if (node.interaction && node.interaction->ends_with(target)) {
                auto box = node.transform.bounds(node.bounds);
                return Point { box.x + std::int32_t(box.width / 2), box.y + std::int32_t(box.height / 2) };
            }
        }
        return std::nullopt;
    }
};

TEST(PointerBrowser, ClickOnAVisiblePageFollowsTheLink)
{
    Pointing p;
    auto first = testing::page_of("First", { "intro" });
    first.elements.push_back(protocol::PageElement { protocol::PageElement::Link { .id = "next", .text = "Next", .url = "http://site.test/b" } });
    // Pages are stored by path, without the host, and must be in place before the browser
    // navigates to them.
    p.world.site->pages["/a"] = first;
    p.world.site->pages["/b"] = testing::page_of("Second", { "body" });
    ASSERT_TRUE(p.act("browser.v1", "navigate", "plain", R"({"url": "http://site.test/a"})"));
    ASSERT_TRUE(p.machine("plain").browser_visible);

    auto link = p.centre_of("next", { 1280, 800 });
    ASSERT_TRUE(link);
    auto payload = "{\"x\":" + std::to_string(link->first) + ",\"y\":" + std::to_string(link->second) + "}";
    // The move comes before the click and must change the cursor alone. The same payload then
    // serves for the click, as the page and its layout are still the same.
    auto hovered = p.act("pointer.v1", "move", "plain", payload);
    ASSERT_TRUE(hovered) << hovered.error().message;
    EXPECT_EQ(json::to_text(*hovered), R"({"cursor":"pointer"})");
    auto clicked = p.act("pointer.v1", "click", "plain", payload);
    ASSERT_TRUE(clicked) << clicked.error().message;
    // The address is optional, so it is checked before it is read on the next line.
    ASSERT_TRUE(p.machine("plain").browser.url());
    EXPECT_EQ(*p.machine("plain").browser.url(), "http://site.test/b");
}

TEST(PointerBrowser, FingerDragScrollsABrowserWindowsPage)
{
    Pointing p;
    std::vector<std::string> texts;
    // 80 paragraphs make the page longer than the screen, so a scroll of 100 pixels is not cut
    // short at its end.
    for (int i = 0; i < 80; ++i)
        texts.push_back("t" + std::to_string(i));
    p.world.site->pages["/long"] = testing::page_of("Long", texts);
    ASSERT_TRUE(p.act("browser.v1", "navigate", "phone", R"({"url": "http://site.test/long"})"));
    // On the phone the page is shown in a browser window, and this is the case the test needs: the
    // drag has to reach the page through that window.
    ASSERT_TRUE(p.machine("phone").active_browser_window);

    ASSERT_TRUE(p.act("pointer.v1", "down", "phone", R"({"x": 200, "y": 500})"));
    auto moved = p.act("pointer.v1", "move", "phone", R"({"x": 200, "y": 400})");
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ(json::to_text(*moved), R"({"cursor":"default"})");
    // No release has been sent, so the drag is still running and its state can be read.
    ASSERT_TRUE(p.machine("phone").touch_scroll);
    EXPECT_EQ(p.machine("phone").touch_scroll->pane, "page");
    // The finger went from 500 to 400, and the page scrolled by the same 100 pixels. The offset is
    // kept on the browser's active tab, not in the scroll offsets of a desktop window.
    EXPECT_EQ(p.machine("phone").browser.active_tab().scroll_y, 100);
}

} // namespace
} // namespace hv::environment
