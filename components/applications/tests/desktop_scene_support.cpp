/*
 * Builds the inputs for tests of the desktop scenes and judges the scenes that come out. The
 * builders give nodes, window views, a painter and a shell context fixed defaults, and a test
 * changes what it cares about. The finders pick nodes out again by target or text; the nodes they
 * return are pointers or references into the scene passed in, which has to outlive them.
 * expect_sound_chrome gathers the rules on targets, labels and assets, and sweep_phone applies it
 * to each combination of a large grid of phone states, drawing every scene twice to compare.
 */
#include "desktop_scene_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "hv/applications/desktop_records.hpp"
#include "hv/render/assets.hpp"

namespace hv::applications::desktop_scene::testing {

scene::Node content_node(std::uint64_t id, scene::Rect bounds, std::optional<std::string> target, std::int32_t z)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::Region {};
    node.z = z;
    // Target and semantic are set together because expect_sound_chrome demands a semantic with a
    // label on each node that can be interacted with. Without a target the node is a bare region.
    if (target) {
        node.interaction = *target;
        node.semantic = scene::Semantic { "button", *target, std::nullopt, false, true };
    }
    return node;
}

scene::Scene content_scene(std::vector<scene::Node> nodes)
{
    scene::Scene content;
    content.width = 400;
    content.height = 300;
    content.background = { 240, 240, 240, 255 };
    content.nodes = std::move(nodes);
    return content;
}

shared::WindowView window(std::uint64_t id, scene::Rect frame, std::string app, std::string title)
{
    shared::WindowView view;
    view.id = id;
    view.frame = frame;
    view.app = std::move(app);
    view.title = std::move(title);
    // The content is 400 by 300 whatever the frame, and its one node has the same id, 1 << 52, in
    // each window made here. Tests cannot tell windows apart by that node.
    view.content = content_scene({ content_node(1ull << 52, { 0, 0, 50, 20 }, "item") });
    return view;
}

shared::Painter painter_for(DesktopTheme look, std::uint32_t width, std::uint32_t height)
{
    shared::Painter painter;
    painter.scene.width = width;
    painter.scene.height = height;
    painter.scene.background = { 255, 255, 255, 255 };
    // Each look has its own typeface, and a look not named here gets inter.
    painter.scene.typeface = look == DesktopTheme::windows ? text::Typeface::open_sans
        : look == DesktopTheme::ubuntu                     ? text::Typeface::ubuntu
        : look == DesktopTheme::android                    ? text::Typeface::roboto
                                                           : text::Typeface::inter;
    painter.next_id = desktop_first_id;
    painter.theme = look;
    return painter;
}

shared::ShellContext context_for(DesktopTheme look, std::uint32_t width, std::uint32_t height)
{
    shared::ShellContext context;
    context.theme = look;
    context.width = width;
    context.height = height;
    return context;
}

std::vector<const scene::Node*> with_target(const scene::Scene& scene, std::string_view target)
{
    std::vector<const scene::Node*> found;
    // A node without an interaction equals no target, not even an empty one, since an empty
    // optional differs from any value.
    for (const auto& node : scene.nodes)
        if (node.interaction == target)
            found.push_back(&node);
    return found;
}

const scene::Node& target(const scene::Scene& scene, std::string_view id)
{
    auto found = with_target(scene, id);
    if (found.empty()) {
        // ADD_FAILURE records the failure and lets the function go on; an ASSERT returns nothing
        // and would not compile in a function with a result. The blank node is static so that the
        // reference stays valid after the return, and the caller's later checks can still run.
        ADD_FAILURE() << "no node with target " << id;
        static const scene::Node none;
        return none;
    }
    return *found.front();
}

std::string text_of(const scene::Node& node)
{
    if (const auto* text = std::get_if<scene::UiText>(&node.primitive.value))
        return text->text;
    if (const auto* text = std::get_if<scene::UiTextBold>(&node.primitive.value))
        return text->text;
    return {};
}

std::vector<const scene::Node*> with_text(const scene::Scene& scene, std::string_view text)
{
    std::vector<const scene::Node*> found;
    // The kind is checked first because text_of gives an empty string for nodes that are not text;
    // a search for "" would otherwise find all of those.
    for (const auto& node : scene.nodes)
        if ((std::holds_alternative<scene::UiText>(node.primitive.value)
                || std::holds_alternative<scene::UiTextBold>(node.primitive.value))
            && text_of(node) == text)
            found.push_back(&node);
    return found;
}

bool empty_region(const scene::Node& node)
{
    // Both size and position must be zero: a region of no size at 10, 10 does not count.
    return std::holds_alternative<scene::Region>(node.primitive.value) && !node.interaction && node.bounds.width == 0
        && node.bounds.height == 0 && node.bounds.x == 0 && node.bounds.y == 0;
}

scene::Scene render(DesktopTheme look, std::vector<shared::WindowView> windows, shared::ShellOptions options,
    std::uint32_t width, std::uint32_t height, std::uint64_t clock, bool launcher_open)
{
    // Windows and options come first in this helper but last in the call, so tests can leave the
    // size and clock to the end.
    return render_desktop_with_options(look, width, height, clock, launcher_open, std::move(windows), std::move(options));
}

bool well_formed(std::string_view id)
{
    // A new family of shell targets has to be added here, or expect_sound_chrome fails for each
    // node that uses it.
    static constexpr std::string_view families[] = { "launch", "launcher", "panel", "dismiss", "noop", "power", "toggle", "set",
        "month", "workspace", "tab", "search", "type", "insert", "key", "plane", "notice", "notifications", "zoom", "bookmark",
        "share", "home", "home-page", "gesture", "recents", "overview", "group", "settings", "save", "new", "trash", "terminal",
        "screenshot", "quick-settings", "mobile-back", "desktop" };
    if (id.starts_with("shell:")) {
        auto rest = id.substr(6);
        // For "shell:month:3" the rest is "month:3" and the family "month". With no second colon
        // find gives npos and the whole rest is the family. What follows the family is not
        // checked.
        auto family = rest.substr(0, rest.find(':'));
        return std::ranges::find(families, family) != std::end(families);
    }
    if (!id.starts_with("window:"))
        return false;
    auto rest = id.substr(7);
    auto colon = rest.find(':');
    // There must be an id before the colon and something after it: "window:12:close" passes, while
    // "window::close", "window:12" and "window:12:" do not. The id itself is then held to digits.
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == rest.size())
        return false;
    return std::ranges::all_of(rest.substr(0, colon), [](char c) { return c >= '0' && c <= '9'; });
}

bool asset_exists(std::string_view name)
{
    // The name is put in its normal form before the lookup, as the list is searched for an exact
    // match. A name that cannot be normalized counts as absent.
    auto normal = render::assets::normalize(name);
    if (!normal)
        return false;
    auto names = render::assets::names();
    return std::ranges::find(names, std::string_view(*normal)) != names.end();
}

void expect_sound_chrome(const scene::Scene& scene)
{
    ASSERT_TRUE(scene.validate());
    for (const auto& node : scene.nodes) {
        if (node.interaction) {
            // ASSERT and not EXPECT, because the next lines read through the semantic. It leaves
            // this function only, so a caller carries on after the failure.
            ASSERT_TRUE(node.semantic);
            EXPECT_TRUE(node.semantic->role == "button" || node.semantic->role == "gesture") << node.semantic->role;
            EXPECT_FALSE(node.semantic->label.empty()) << *node.interaction;
            EXPECT_TRUE(well_formed(*node.interaction)) << *node.interaction;
        }
        // A button needs a label even when it has no interaction, a case the block above does not
        // reach.
        if (node.semantic && node.semantic->role == "button")
            EXPECT_FALSE(node.semantic->label.empty());
        if (const auto* image = std::get_if<scene::AssetImage>(&node.primitive.value))
            EXPECT_TRUE(asset_exists(image->asset)) << image->asset;
        if (const auto* symbol = std::get_if<scene::Symbol>(&node.primitive.value))
            EXPECT_TRUE(asset_exists(symbol->asset)) << symbol->asset;
    }
}

shared::WindowView phone_window(std::uint64_t id, std::string app, bool focused)
{
    shared::WindowView view;
    view.id = id;
    view.app = std::move(app);
    view.title = fmt::format("Window {}", id);
    // A fixed phone-sized frame, and unlike window() no content node is added.
    view.frame = { 0, 0, 360, 640 };
    view.focused = focused;
    return view;
}

std::vector<std::string> labels_with(const scene::Scene& scene, std::string_view prefix)
{
    std::vector<std::string> out;
    for (const auto& node : scene.nodes)
        if (node.interaction && node.interaction->starts_with(prefix))
            out.push_back(node.semantic->label);
    return out;
}

std::size_t sweep_phone(DesktopTheme look, std::span<const std::string_view> panels,
    void (*draw)(shared::Painter&, const shared::ShellContext&))
{
    struct Screen {
        std::uint32_t width, height;
    };
    // One app for each of up to seven windows, indexed by k below, so a larger window count needs
    // more names. "browser" comes twice to give one app two windows.
    static constexpr std::string_view apps[] = { "browser", "files", "editor", "vuvo", "terminal", "notes", "browser" };
    std::size_t scenes = 0;
    // Four sizes, three screen states, three window counts, two launcher states and ten keyboard
    // settings make 720 scenes for each panel name. The total is returned so that a caller can
    // check that the sweep really ran.
    for (auto screen : { Screen { 1, 1 }, Screen { 240, 400 }, Screen { 390, 844 }, Screen { 4096, 4096 } }) {
        for (auto state : { ScreenState::active, ScreenState::locked, ScreenState::off }) {
            for (std::size_t windows : { 0u, 1u, 7u }) {
                for (bool launcher : { false, true }) {
                    for (int keys = 0; keys < 10; ++keys) {
                        for (auto name : panels) {
                            auto context = context_for(look, screen.width, screen.height);
                            context.screen = state;
                            context.launcher_open = launcher;
                            if (windows == 1)
                                context.installed = { "terminal", "calendar" };
                            context.search = windows == 7 ? "e" : "";
                            context.library_group = windows == 1 ? "Developer" : "Travel";
                            // The window count also steers other fields, which varies them without
                            // more loops: 0, 1 and 7 windows give month offsets of -1, 0 and 6.
                            context.month_offset = int(windows) - 1;
                            context.home_page = std::uint32_t(windows);
                            context.text_entry = keys > 0;
                            context.entry_text = "hel";
                            // On the screen one pixel high this is -199, so the drawing also meets
                            // a panel position above the screen.
                            context.panel_at = std::pair(10, int(screen.height) - 200);
                            // 0 hides the keyboard; 1 to 9 show it in each Shift state and plane.
                            context.keyboard.shift = Shift(std::max(keys - 1, 0) % 3);
                            // keys - 1 runs from 0 to 8, its remainder by 3 picking Shift and its
                            // quotient the plane: keys 6 gives 5, so Shift 2 and plane 1. max
                            // keeps the hidden case, keys 0, from casting a negative number.
                            context.keyboard.plane = Plane(std::max(keys - 1, 0) / 3);
                            context.overview.select = keys == 2;
                            // The overview rides on the same counter. A slot of -5 lies before the
                            // first window, and a slot of 2 lies past the last when there are no
                            // windows or one.
                            if (keys == 3)
                                context.overview.slot = -5;
                            if (keys == 4)
                                context.overview.slot = 2;
                            context.notices = { Notice { "mail", "Hello", "World", 0, std::nullopt, false } };
                            context.bookmarks = { Bookmark { "A", "https://a.test/" } };
                            for (std::size_t k = 0; k < windows; ++k) {
                                auto view = window(k + 1, { 0, 0, screen.width, screen.height }, std::string(apps[k]),
                                    fmt::format("Window {}", k + 1));
                                // The last window added has the focus; with no windows nothing
                                // has.
                                view.focused = k + 1 == windows;
                                view.tabs = { "One", "Two" };
                                view.path = "https://a.test/";
                                context.windows.push_back(view);
                            }
                            context.any_visible = windows > 0;
                            // An empty name in the caller's list stands for no open panel.
                            if (!name.empty())
                                context.panel = std::string(name);
                            auto render = [&] {
                                // A new painter for each call, so both drawings start from the
                                // same ids and an empty scene. Any difference in the JSON below
                                // then means that drawing depends on something besides the
                                // context.
                                auto painter = painter_for(look, screen.width, screen.height);
                                draw(painter, context);
                                return std::move(painter.scene);
                            };
                            auto scene = render();
                            ++scenes;
                            // Set before the checks so that a failure names its combination among
                            // the hundreds drawn.
                            SCOPED_TRACE(fmt::format("{}x{} state {} windows {} launcher {} keys {} panel {}", screen.width,
                                screen.height, int(state), windows, launcher, keys, name));
                            expect_sound_chrome(scene);
                            EXPECT_EQ(scene::to_json(scene), scene::to_json(render()));
                        }
                    }
                }
            }
        }
    }
    return scenes;
}

} // namespace hv::applications::desktop_scene::testing
