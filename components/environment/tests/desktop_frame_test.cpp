// The desktop frame of a machine with a look, composed through Environment::scene.
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "environment_fixture.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/environment/frame.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using applications::desktop_scene::DesktopTheme;

// Rectangles are compared as JSON text so that a mismatch prints their numbers.
std::string rect_text(const scene::Rect& r) { return json::to_text(json::to_value(r)); }

// A world of one desktop machine per look, each seen by a session of its own.
struct Desks {
    // Members are initialised in the order they are declared: the sessions are opened in this
    // environment, and the id is read from the sessions. Reordering them would use a member before
    // it exists.
    Environment environment = testing::build({ { { "ubuntu", "virtual-ubuntu" }, { "macos", "virtual-macos" },
        { "windows", "virtual-windows" }, { "android", "virtual-android" } } });
    std::map<std::string, std::string, std::less<>> sessions = [&] {
        std::map<std::string, std::string, std::less<>> ids;
        // Environment::scene takes a session and no machine, so giving each session a single
        // machine settles which desktop is drawn.
        for (std::string machine : { "ubuntu", "macos", "windows", "android" })
            ids[machine] = *environment.environment(testing::config({ machine }, { "application.v1" }, { "pixels.v1" }));
        return ids;
    }();
    std::string id = sessions.at("ubuntu");

    // The map's transparent comparator lets find take a string_view without building a string. The
    // name must be one of the four machines, because the result is used unchecked.
    const std::string& session(std::string_view machine) { return sessions.find(machine)->second; }
    // The first star opens the result and the second the pointer. Callers get the live state, so
    // what they change appears in the next composed frame.
    MachineSession& machine(std::string_view name = "ubuntu") { return **environment.machine_mut(session(name), name); }
    applications::DesktopState& desktop(std::string_view name = "ubuntu") { return machine(name).desktop; }

    // Opens an application on the desktop directly and then syncs the environment with it. When it
    // returns for a browser, machine().browser is the new window's own history, which the browser
    // test relies on for its commits.
    std::uint64_t launch(std::string_view app, std::string_view machine_name = "ubuntu")
    {
        auto launched = desktop(machine_name).launch(app, "");
        // The part after << is evaluated only when the check fails, so error() is not read from a
        // successful result.
        EXPECT_TRUE(launched) << launched.error();
        EXPECT_TRUE(environment.sync_desktop_visibility(session(machine_name), machine_name));
        return launched->id;
    }

    // On failure it records the error and returns an empty scene, so the calling test carries on
    // to its own checks instead of opening a failed result.
    scene::Scene frame(std::string_view machine_name = "ubuntu", std::uint32_t width = 1280, std::uint32_t height = 800)
    {
        auto composed = environment.scene(session(machine_name), width, height);
        EXPECT_TRUE(composed) << composed.error().message;
        return composed ? std::move(*composed) : scene::Scene {};
    }
};

// Returns the first node with this interaction; nodes without one never match. The pointer goes
// into the scene passed in, so that scene must be neither destroyed nor reassigned while it is
// used.
const scene::Node* node_with(const scene::Scene& s, std::string_view interaction)
{
    for (const auto& node : s.nodes)
        if (node.interaction == interaction)
            return &node;
    return nullptr;
}

TEST(DesktopFrame, ViewportLimitsHoldForDesktops)
{
    Desks d;
    d.launch("terminal");
    EXPECT_EQ(d.frame("ubuntu", 4096, 4096).width, 4096u);
    // 4096 is the last size accepted, as the frame above shows. One pixel more, or a zero on
    // either side, is refused with the same message.
    for (auto [w, h] : { std::pair { 4097u, 4096u }, { 0u, 800u }, { 1280u, 0u } }) {
        auto refused = d.environment.scene(d.id, w, h);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message, "invalid viewport");
    }
}

TEST(DesktopFrame, MaximizedWindowsFillTheWorkAreaOfTheirLook)
{
    struct Case {
        const char* machine;
        DesktopTheme look;
        std::uint32_t width, height;
        scene::Rect area;
    };
    // The areas leave room for each look's bars. On Ubuntu 68 + 1212 = 1280 and 32 + 768 = 800, so
    // only the left and top edges are reserved. On macOS 28 + 694 = 722 leaves 78 pixels at the
    // bottom, on Windows 748 leaves 52, and Android keeps the whole screen.
    const Case cases[] = {
        { "ubuntu", DesktopTheme::ubuntu, 1280, 800, { 68, 32, 1212, 768 } },
        { "macos", DesktopTheme::macos, 1280, 800, { 0, 28, 1280, 694 } },
        { "windows", DesktopTheme::windows, 1280, 800, { 0, 0, 1280, 748 } },
        { "android", DesktopTheme::android, 412, 915, { 0, 0, 412, 915 } },
    };
    Desks d;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        auto id = d.launch("terminal", c.machine);
        // The desktop does not know the viewport, so the caller passes the area. It must be worked
        // out for the same size the frame is then composed at, or the bounds would not match.
        ASSERT_TRUE(d.desktop(c.machine).maximize(id, work_area(c.look, c.width, c.height)));
        auto frame = d.frame(c.machine, c.width, c.height);
        ASSERT_EQ(frame.windows.size(), 1u);
        const auto& window = frame.windows[0];
        // The bounds are held against the literal numbers of the table, which checks work_area as
        // well. The content is held against the scene helper instead, so it only has to agree with
        // that helper.
        EXPECT_EQ(rect_text(window.bounds), rect_text(c.area));
        EXPECT_EQ(rect_text(window.content),
            rect_text(applications::desktop_scene::window_content_rect_for_kind(c.look, c.area, "terminal")));
        EXPECT_EQ(window.app, "terminal");
        EXPECT_TRUE(window.focused);
    }
    // A phone shows every window over the whole screen, maximized or not.
    d.launch("editor", "android");
    auto phone = d.frame("android", 412, 915);
    ASSERT_EQ(phone.windows.size(), 2u);
    EXPECT_EQ(rect_text(phone.windows[1].bounds), rect_text({ 0, 0, 412, 915 }));
}

TEST(DesktopFrame, WindowsOfTheCurrentWorkspaceOnlyAndTheSameStateGivesTheSameFrame)
{
    Desks d;
    auto terminal = d.launch("terminal");
    auto editor = d.launch("editor");
    // The window is moved by hand while the desktop stays on its current workspace, where the
    // editor remains.
    d.desktop().windows.at(terminal).workspace = 1;
    auto frame = d.frame();
    ASSERT_EQ(frame.windows.size(), 1u);
    EXPECT_EQ(frame.windows[0].id, editor);
    // Depth is counted among the windows shown: the editor was opened second but is at 0 once the
    // terminal is left out.
    EXPECT_EQ(frame.windows[0].z, 0u);
    EXPECT_TRUE(frame.validate());
    EXPECT_NE(frame.digest, 0u);
    // The second frame is composed from scratch, so an equal digest means that composing adds
    // nothing that varies from one call to the next.
    EXPECT_EQ(d.frame().digest, frame.digest);
}

TEST(DesktopFrame, TheFrameIsDecoratedForTheAgent)
{
    Desks d;
    testing::open_small_desktop(d.environment, d.id, "ubuntu", false, false);
    auto frame = d.frame();
    ASSERT_EQ(frame.windows.size(), 3u);
    // The id is copied because the frame is replaced further down, and a position in its list need
    // not mean the same window after the focus has moved.
    const auto terminal = frame.windows[0].id;

    // Every node drawn for a window belongs to it; terminals and editors get text buffers.
    auto owned = std::ranges::count_if(frame.nodes, [&](const scene::Node& n) { return n.window == terminal; });
    EXPECT_GT(owned, 0);
    // Three windows give two buffers: the file manager has none.
    ASSERT_EQ(frame.buffers.size(), 2u);
    EXPECT_EQ(frame.buffers[0].handle, "window:" + std::to_string(terminal) + ":terminal");
    EXPECT_EQ(frame.buffers[0].lines.back(), "[exit 1]");
    EXPECT_EQ(frame.buffers[1].kind, "editor");

    // The focused file manager has the keyboard without a field; the terminal, once
    // focused, takes typed text with a caret.
    ASSERT_TRUE(frame.focus);
    EXPECT_EQ(frame.focus->window, frame.windows[2].id);
    EXPECT_FALSE(frame.focus->keyboard.text_entry);
    ASSERT_TRUE(d.desktop().focus(terminal));
    // A frame is a snapshot; the change of focus shows only in one composed afterwards.
    frame = d.frame();
    EXPECT_EQ(frame.focus->keyboard.route, "terminal");
    EXPECT_TRUE(frame.focus->keyboard.text_entry);
    EXPECT_TRUE(frame.focus->caret);
}

TEST(DesktopFrame, OcclusionAndExposedParts)
{
    Desks d;
    // The order of launching is the stacking order, bottom first, and the frame lists its windows
    // in that order.
    auto bottom = d.launch("terminal");
    auto middle = d.launch("editor");
    auto top = d.launch("files");
    auto hidden = d.launch("terminal");
    auto& windows = d.desktop().windows;
    // The bottom window spans x 100 to 500 and the middle one 300 to 700 at the same height, so
    // 100 to 300 stays visible: a rectangle 200 wide and 300 high. The top one starts at 700, just
    // where the middle one ends, and a shared edge is no overlap.
    windows.at(bottom).frame = scene::Rect { 100, 100, 400, 300 };
    windows.at(middle).frame = scene::Rect { 300, 100, 400, 300 };  // covers the bottom's right half
    windows.at(top).frame = scene::Rect { 700, 100, 300, 300 };     // only touches the middle one
    windows.at(hidden).frame = scene::Rect { 0, 0, 1200, 700 };     // minimized: covers nothing
    ASSERT_TRUE(d.desktop().minimize(hidden));

    auto frame = d.frame();
    ASSERT_EQ(frame.windows.size(), 4u);
    // std::tie makes a tuple of references, so the four names stand for the frame's own windows
    // and nothing is copied.
    const auto& [b, m, t, h] = std::tie(frame.windows[0], frame.windows[1], frame.windows[2], frame.windows[3]);
    EXPECT_EQ(b.id, bottom);
    EXPECT_EQ(b.occluded_by, std::vector<std::uint64_t> { middle });
    ASSERT_TRUE(b.exposed);
    EXPECT_EQ(rect_text(*b.exposed), rect_text({ 100, 100, 200, 300 }));
    EXPECT_TRUE(m.occluded_by.empty());
    EXPECT_EQ(rect_text(*m.exposed), rect_text(m.bounds));
    EXPECT_EQ(rect_text(*t.exposed), rect_text(t.bounds));
    EXPECT_EQ(h.id, hidden);
    EXPECT_TRUE(h.minimized);
    EXPECT_TRUE(h.occluded_by.empty());
    // A minimized window has no exposed part at all, which differs from an empty rectangle. It
    // still appears in the list and keeps its depth of 3.
    EXPECT_FALSE(h.exposed);
    EXPECT_EQ(h.z, 3u);
}

TEST(DesktopFrame, TheFileManagerOffersTheStandardFoldersThatExist)
{
    Desks d;
    auto files = d.launch("files");
    // Composes a new frame on each call, so a change on the computer's disk between two calls is
    // seen without reopening the window.
    auto places = [&](std::string_view folder) {
        auto frame = d.frame();
        return std::ranges::count_if(frame.nodes, [&](const scene::Node& node) {
            // The optional is tested before it is opened. The colon after the id keeps window 1
            // from matching window 10, and the full path at the end keeps out other folders.
            return node.interaction && node.interaction->starts_with("window:" + std::to_string(files) + ":")
                && node.interaction->ends_with(":files-location:/home/ana/" + std::string(folder));
        });
    };
    EXPECT_EQ(places("Documents"), 1);
    EXPECT_EQ(places("Videos"), 1);
    // The folder is removed from the kernel's computer, not from the desktop, so the places must
    // be read from the file system when the frame is composed. "Videos" still being there shows
    // that only the missing folder goes.
    auto* computer = *d.environment.kernel().computer_mut("ubuntu");
    ASSERT_TRUE(computer->vfs.remove("/home/ana/Documents", true));
    EXPECT_EQ(places("Documents"), 0);
    EXPECT_EQ(places("Videos"), 1);
}

TEST(DesktopFrame, ALaptopShowsItsBattery)
{
    struct Case {
        const char* name;
        std::optional<std::string> presentation;
        const char* metadata;
        bool battery;
    };
    // The computer's own form is looked at first, then the metadata entry under the computer's
    // name, and only "laptop" brings a battery. In the third row "desktop" therefore hides the
    // metadata's "laptop", and in the fifth the number 5 counts as no form.
    const Case cases[] = {
        { "neither", std::nullopt, "{}", false },
        { "the definition's metadata", std::nullopt, R"({"device_presentations":{"desk":"laptop"}})", true },
        { "the computer's own form first", "desktop", R"({"device_presentations":{"desk":"laptop"}})", false },
        { "the computer's own form", "laptop", "{}", true },
        { "a form that is no text", std::nullopt, R"({"device_presentations":{"desk":5}})", false },
        { "an unknown form", "tablet", "{}", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = testing::definition({ { { "desk", "virtual-windows" } }, testing::parse(c.metadata) });
        // Set before the environment is built, since the world is made from the definition at that
        // point.
        definition.computers[0].presentation = c.presentation;
        auto environment = testing::build(definition, sdk::Registry {});
        auto id = *environment.environment(testing::config({ "desk" }, { "application.v1" }, { "pixels.v1" }));
        auto frame = environment.scene(id, 1280, 800);
        ASSERT_TRUE(frame) << frame.error().message;
        auto labelled = [&](std::string_view label) {
            return std::ranges::any_of(frame->nodes, [&](const scene::Node& n) { return n.semantic && n.semantic->label == label; });
        };
        // The two labels exclude each other, so both are checked: one must be present and the
        // other absent.
        EXPECT_EQ(labelled("Network, volume and battery"), c.battery);
        EXPECT_EQ(labelled("Network and volume"), !c.battery);
    }
}

browser::HistoryEntry page_entry(std::string url, std::string title)
{
    protocol::Page page;
    page.title = std::move(title);
    return browser::HistoryEntry { std::move(url), std::move(page) };
}

TEST(DesktopFrame, BrowserWindowsTitlesTabsAndSeparateHistories)
{
    Desks d;
    auto first = d.launch("browser");
    auto& windows = d.desktop().windows;
    windows.at(first).title = "Site";
    std::get<applications::AppState::Browser>(windows.at(first).state.value).address = "http://site.test/a";
    // Commits go to the history of the browser window in front. These steps must come before the
    // second launch, or page and tab would end up in the other window.
    d.machine().browser.commit(page_entry("http://site.test/a", "Page A"), false);
    d.machine().browser.new_tab(); // an empty tab: "New tab"

    auto second = d.launch("browser");
    d.desktop().windows.at(second).title = "Other";
    // The page has an address but an empty title, so its tab reads "New tab" just like an empty
    // one.
    d.machine().browser.commit(page_entry("http://site.test/b", ""), false);

    // Looks the window up by id, since its place in the frame can change with the focus.
    // ADD_FAILURE does not return, so the lambda can still give back an empty list.
    auto tabs_of = [&](const scene::Scene& frame, std::uint64_t window) {
        for (const auto& w : frame.windows)
            if (w.id == window)
                return w.tabs;
        ADD_FAILURE() << "no window " << window;
        return std::vector<std::string> {};
    };
    auto frame = d.frame();
    EXPECT_EQ(tabs_of(frame, first), (std::vector<std::string> { "Page A", "New tab" }));
    EXPECT_EQ(tabs_of(frame, second), (std::vector<std::string> { "New tab" }));
    EXPECT_EQ(frame.windows[0].active_tab, 1u);
    // The active tab has no page: the window's own address is its document.
    EXPECT_EQ(frame.windows[0].document, "http://site.test/a");
    // This window's own address was never set, so the document comes from the page in its active
    // tab.
    EXPECT_EQ(frame.windows[1].document, "http://site.test/b");

    // The title handed to the frame: the window's title, " — " and its address, even an
    // empty one.
    auto drag = node_with(frame, "window:" + std::to_string(first) + ":drag");
    ASSERT_TRUE(drag && drag->semantic);
    EXPECT_EQ(drag->semantic->label, "Move Site \u2014 http://site.test/a");
    drag = node_with(frame, "window:" + std::to_string(second) + ":drag");
    ASSERT_TRUE(drag && drag->semantic);
    // The label uses the window's own address, which is empty here, and not that of the page in
    // its history.
    EXPECT_EQ(drag->semantic->label, "Move Other \u2014 ");

    // Focus moves back and forth; each window keeps its own history.
    ASSERT_TRUE(d.desktop().focus(first));
    // Focus was changed on the desktop directly, so the sync has to follow before a frame is
    // composed.
    ASSERT_TRUE(d.environment.sync_desktop_visibility(d.id, "ubuntu"));
    frame = d.frame();
    EXPECT_EQ(tabs_of(frame, first), (std::vector<std::string> { "Page A", "New tab" }));
    EXPECT_EQ(tabs_of(frame, second), (std::vector<std::string> { "New tab" }));
    ASSERT_TRUE(d.desktop().close(first));
    ASSERT_TRUE(d.environment.sync_desktop_visibility(d.id, "ubuntu"));
    frame = d.frame();
    ASSERT_EQ(frame.windows.size(), 1u);
    // The second window was behind when the first was closed, and its page has survived both
    // changes.
    EXPECT_EQ(frame.windows[0].document, "http://site.test/b");
}

// A registered application whose page is titled by its state, or fails when asked.
class Titled final : public sdk::Application {
public:
    std::uint32_t version() const override { return 1; }
    Result<json::Value> launch(json::Value configuration, const sdk::AppContext&) const override
    {
        // The configuration itself becomes the application's state, with "Custom" standing in when
        // none is given. page() reads that state as text.
        return configuration.is_null() ? json::Value("Custom") : configuration;
    }
    Result<std::vector<sdk::AppEffect>> event(json::Value&, const sdk::AppContext&, const sdk::AppEvent&) const override
    {
        return std::vector<sdk::AppEffect> {};
    }
    Result<protocol::Page> page(const json::Value& state, const sdk::AppContext&) const override
    {
        if (state.as_string() == "broken")
            return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "the page broke"));
        protocol::Page page;
        page.title = state.as_string();
        return page;
    }
};

TEST(DesktopFrame, ACustomApplicationsPageIsTheTopWindow)
{
    sdk::Registry registry;
    // The key is the "kind" that the launch below asks for. The registry is moved into the
    // environment, so applications must be added before that.
    registry.applications.emplace("titled", std::make_shared<const Titled>());
    auto environment = testing::build(testing::definition({ { { "desk", "virtual-macos" } } }), std::move(registry));
    auto id = *environment.environment(testing::config({ "desk" }, { "application.v1" }, { "semantic.v1" }));
    // Gives the custom page a window to lie over, so that the stacking and the covering can be
    // checked.
    ASSERT_TRUE((*environment.machine_mut(id, "desk"))->desktop.launch("terminal", ""));
    ASSERT_TRUE(environment.custom_launch(id, "desk", "agent", testing::parse(R"({"kind":"titled"})")));

    auto frame = environment.scene(id, 1280, 800);
    ASSERT_TRUE(frame) << frame.error().message;
    ASSERT_EQ(frame->windows.size(), 2u);
    const auto& custom = frame->windows[1];
    // The page gets the largest 64-bit number as its id, and the same number names it in the
    // occluded_by list of the window below.
    EXPECT_EQ(custom.id, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(custom.app, "custom");
    EXPECT_EQ(rect_text(custom.bounds), rect_text({ 0, 28, 1280, 694 }));
    EXPECT_TRUE(custom.focused);
    EXPECT_TRUE(custom.maximized);
    EXPECT_EQ(frame->windows[0].occluded_by, std::vector<std::uint64_t> { custom.id });

    // A page that cannot be produced fails the frame with its (public) error.
    (*environment.machine_mut(id, "desk"))->registered.instances.at("titled").state = json::Value("broken");
    auto failed = environment.scene(id, 1280, 800);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, "invalid");
}

} // namespace
} // namespace hv::environment
