// The file manager on the phone looks: titles, search, breadcrumbs, actions, rows, empty
// states and the iOS tab bar.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app_content_support.hpp"
#include "desktop_scene_support.hpp"

namespace {

using namespace hv::applications;
using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;

// Makes the tab that a test adjusts (scope, query, selection), wraps with files_state and hands to
// Content::draw, whose scene it then inspects. The rows keep the order given here, and ids such as
// "open:2" count in that order, not in the order shown. Without rows the tab gives the empty
// state.
FileTab tab_at(std::string path, std::vector<FileRow> rows = {})
{
    auto tab = FileTab::at(std::move(path));
    tab.set_rows(std::move(rows));
    return tab;
}

// Fills in only name, kind and size. The three trailing optionals stay empty, so a plain file made
// without a size has nothing to show but its kind in the subtitle.
FileRow row(std::string name, EntryKind kind = EntryKind::file, std::optional<std::uint64_t> size = std::nullopt)
{
    return FileRow { std::move(name), kind, size, std::nullopt, std::nullopt, std::nullopt };
}

// Regular and bold text are separate primitives, so both are tried. A node of another kind yields
// a default colour instead of the exception std::get would throw, leaving the caller's comparison
// to report it.
hv::scene::Color color_of(const hv::scene::Node& node)
{
    if (const auto* text = std::get_if<hv::scene::UiText>(&node.primitive.value))
        return text->color;
    if (const auto* text = std::get_if<hv::scene::UiTextBold>(&node.primitive.value))
        return text->color;
    return {};
}

// Matches by prefix because the rest of the target varies with folder and scope. The result refers
// into the scene, so the scene must outlive its use.
const hv::scene::ScrollArea& files_area(const hv::scene::Scene& scene)
{
    for (const auto& area : scene.scrolls)
        if (area.target.starts_with("pane:files-"))
            return area;
    // ADD_FAILURE marks the test as failed but does not leave the function, so something must
    // still be returned. The static area keeps that reference valid after the call.
    ADD_FAILURE() << "no files pane";
    static const hv::scene::ScrollArea none {};
    return none;
}

// The colour of the tab for the scope being shown: Browse in a folder, Recents in the recents
// scope. The other one is then drawn in grey.
constexpr hv::scene::Color ios_accent { 0x00, 0x7A, 0xFF, 255 };
constexpr hv::scene::Color grey { 0x70, 0x72, 0x78, 255 };

TEST(FilesPhone, IosTitlesAndTabBar)
{
    Content content(DesktopTheme::ios, 390, 700);
    auto root = content.draw(files_state(tab_at("/"))).scene;
    ASSERT_EQ(texts(root, "On My iPhone").size(), 1u);
    EXPECT_EQ(texts(root, "On My iPhone")[0]->bounds.y, 4);
    EXPECT_EQ(color_of(*texts(root, "Browse")[0]), ios_accent);
    EXPECT_EQ(color_of(*texts(root, "Recents")[0]), grey);
    EXPECT_TRUE(is_disabled(root, "Shared"));
    // The three tabs share 390, so each gets 130 and the middle of the first is 65. A button 80
    // wide therefore starts at 25, and at 652 with height 46 it ends 2 above the window's bottom.
    EXPECT_EQ(box_of(target(root, "files-recents").bounds), (Box { 65 - 40, 700 - 48, 80, 46 }));
    EXPECT_EQ(texts(root, "Search").size(), 1u);
    EXPECT_EQ(target(root, "files-search").semantic->role, "textbox");
    EXPECT_EQ(texts(root, "Folder is Empty").size(), 1u);
    EXPECT_EQ(root.background, (hv::scene::Color { 255, 255, 255, 255 }));

    auto recents = tab_at("/home/ada");
    // The scope decides the title here, although the tab still has a folder path.
    recents.scope = FileScope::recents;
    auto scene = content.draw(files_state(recents)).scene;
    auto titles = texts(scene, "Recents");
    ASSERT_EQ(titles.size(), 2u); // the large title and the tab
    EXPECT_EQ(color_of(*titles[1]), ios_accent);
    EXPECT_EQ(texts(scene, "No recent documents").size(), 1u);

    // The title is the last part of the path, not the whole of it.
    EXPECT_EQ(texts(content.draw(files_state(tab_at("/home/ada/Documents"))).scene, "Documents").size(), 1u);
}

TEST(FilesPhone, IosSearchField)
{
    Content content(DesktopTheme::ios, 390, 700);
    auto tab = tab_at("/docs", { row("a.txt") });
    // Searching with an empty query is a state of its own: the placeholder gives way to typing,
    // but there is nothing to clear yet, so the clear button has to wait for the first character.
    tab.searching = true;
    auto typing = content.draw(files_state(tab)).scene;
    EXPECT_TRUE(texts(typing, "Search").empty());
    EXPECT_FALSE(has_target(typing, "files-search-clear"));

    tab.query = "zz";
    auto scene = content.draw(files_state(tab)).scene;
    EXPECT_EQ(texts(scene, "zz").size(), 1u);
    EXPECT_EQ(box_of(target(scene, "files-search-clear").bounds), (Box { 390 - 46, 62, 22, 22 }));
    EXPECT_EQ(texts(scene, "No items match your search.").size(), 1u);
}

TEST(FilesPhone, AndroidBreadcrumb)
{
    struct Case {
        const char* path;
        std::vector<std::string> texts;
        std::vector<std::string> clickable; // ids, in order
    };
    // The last crumb is the current folder and cannot be clicked. Beyond two levels the middle is
    // dropped: /a/b/c/d shows the root, c and d, with c acting as files-up. In /Download the
    // parent is the root itself, so there is no files-up.
    const Case cases[] = {
        { "/", { "Internal storage" }, {} },
        { "/Download", { "Internal storage", "Download" }, { "files-root" } },
        { "/Download/papers", { "Internal storage", "Download", "papers" }, { "files-root", "files-up" } },
        { "/a/b/c/d", { "Internal storage", "c", "d" }, { "files-root", "files-up" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Content content(DesktopTheme::android, 412, 800);
        auto scene = content.draw(files_state(tab_at(c.path))).scene;
        std::vector<std::string> shown;
        std::vector<std::string> ids;
        const hv::scene::Node* last = nullptr;
        for (const auto& node : scene.nodes) {
            // Crumb texts sit at y 11 and their clickable boxes at y 4, which is how one pass over
            // the nodes tells the two apart and keeps both in drawing order.
            if (node.bounds.y == 11 && !any_text(node).empty()) {
                shown.push_back(any_text(node));
                last = &node;
            }
            if (node.bounds.y == 4 && node.interaction)
                ids.push_back(*node.interaction);
        }
        EXPECT_EQ(shown, c.texts);
        EXPECT_EQ(ids, c.clickable);
        ASSERT_TRUE(last);
        EXPECT_TRUE(std::holds_alternative<hv::scene::UiTextBold>(last->primitive.value));
        if (!c.clickable.empty()) {
            const auto& root = target(scene, "files-root");
            EXPECT_EQ(root.semantic->label, "Internal storage");
            EXPECT_EQ(root.bounds.x, 10);
        }
    }
}

TEST(FilesPhone, ActionButtons)
{
    struct Case {
        const char* name;
        bool trash;
        bool select;
        // Expected results, unlike the two inputs above: whether the move and restore actions have
        // a target.
        bool move, restore;
    };
    for (auto look : { DesktopTheme::ios, DesktopTheme::android }) {
        auto restore_text = look == DesktopTheme::ios ? "Put Back" : "Restore";
        for (auto c : { Case { "no selection", false, false, false, false }, Case { "a selection", false, true, true, false },
                 Case { "a selection in the trash", true, true, false, true }, Case { "the trash alone", true, false, false, false } }) {
            SCOPED_TRACE(fmt::format("{} {}", platform_word(look), c.name));
            Content content(look, 390, 700);
            auto tab = tab_at(c.trash ? content.env.trash : std::string("/docs"), { row("a.txt") });
            if (c.select)
                tab.selected = 0;
            auto scene = content.draw(files_state(tab)).scene;
            EXPECT_EQ(has_target(scene, "files-move-to-trash"), c.move);
            EXPECT_EQ(has_target(scene, "files-restore"), c.restore);
            // An action that does not apply is still drawn, but disabled and without a target.
            // Both sides are checked so that a missing label cannot pass for a disabled one.
            EXPECT_EQ(is_disabled(scene, "Move to Trash"), !c.move);
            EXPECT_EQ(is_disabled(scene, restore_text), !c.restore);
        }
    }
}

TEST(FilesPhone, RowsAndSubtitles)
{
    for (auto look : { DesktopTheme::ios, DesktopTheme::android }) {
        SCOPED_TRACE(platform_word(look));
        bool ios = look == DesktopTheme::ios;
        Content content(look, 390, 700);
        // Given out of name order on purpose, so that an id taken from the displayed position
        // would be noticed. The folder sorts by name among the files and loses its slash in the
        // label; 1536 bytes are 1.5 times 1024, hence "1.5 KB".
        auto tab = tab_at("/docs", { row("link", EntryKind::symlink), row("sub/", EntryKind::directory), row("big.bin", EntryKind::file, 1536),
                                       row("plain.txt") });
        auto scene = content.draw(files_state(tab)).scene;
        for (auto subtitle : { "Alias", "Folder", "1.5 KB", "Document" })
            EXPECT_EQ(texts(scene, subtitle).size(), 1u) << subtitle;
        // Rows by name: big.bin, link, plain.txt, sub.
        const auto& first = target(scene, "open:2");
        const auto& second = target(scene, "open:0");
        EXPECT_EQ(first.semantic->label, "big.bin");
        EXPECT_EQ(target(scene, "open:1").semantic->label, "sub");
        // The row height equals the distance between rows, so the rows touch and leave no dead
        // strip between them.
        std::int32_t pitch = ios ? 60 : 64;
        EXPECT_EQ(second.bounds.y - first.bounds.y, pitch);
        EXPECT_EQ(box_of(first.bounds), (Box { 0, first.bounds.y, 390, std::uint32_t(pitch) }));
        // The list starts 40 below the action row, 7 below the header or the pane's top.
        EXPECT_EQ(first.bounds.y, ios ? 102 + 7 + 40 : 43 + 7 + 40);
        EXPECT_EQ(texts(scene, "big.bin")[0]->bounds.x, ios ? 66 : 72);
    }

    // In the recents scope the subtitle names the folder holding the entry.
    Content content(DesktopTheme::android, 390, 700);
    auto recents = tab_at("/");
    recents.scope = FileScope::recents;
    // In this scope the names are full paths. The first shows "a.pdf" over "papers"; the second
    // lies directly in the root, so its subtitle is the root's name.
    recents.set_names({ "/Download/papers/a.pdf", "/b.txt" });
    auto scene = content.draw(files_state(recents)).scene;
    EXPECT_EQ(texts(scene, "papers").size(), 1u);
    EXPECT_EQ(texts(scene, "a.pdf").size(), 1u);
    EXPECT_EQ(texts(scene, "Internal storage").size(), 2u); // the crumb and the subtitle
}

TEST(FilesPhone, EmptyStatesAndPanes)
{
    Content android(DesktopTheme::android, 390, 700);
    auto scene = android.draw(files_state(tab_at("/docs"))).scene;
    ASSERT_EQ(texts(scene, "No items").size(), 1u);
    // 110 below the action row.
    EXPECT_EQ(texts(scene, "No items")[0]->bounds.y, 43 + 7 + 110);
    EXPECT_EQ(box_of(files_area(scene).bounds), (Box { 0, 43, 390, 657 }));
    EXPECT_EQ(scene.background, (hv::scene::Color { 0xF8, 0xFA, 0xF0, 255 }));

    // The tab buttons start 48 above the bottom, more than this window's whole height. The pane
    // must end up 1 high rather than with a height below zero.
    Content ios(DesktopTheme::ios, 390, 40);
    auto tiny = ios.draw(files_state(tab_at("/docs"))).scene;
    EXPECT_EQ(box_of(files_area(tiny).bounds), (Box { 0, 0, 390, 1 }));

    // The title and search field scroll with the list.
    Content tall(DesktopTheme::ios, 390, 300);
    std::vector<FileRow> many;
    // Thirty rows of 60 make 1800, far more than the 300 of the window, so an offset of 50 is
    // within the scrollable range.
    for (int i = 0; i < 30; ++i)
        many.push_back(row(fmt::format("f{:02}", i)));
    hv::applications::desktop_scene::scroll::Scroll scroll;
    auto tab = tab_at("/docs", many);
    // Offsets are keyed by the pane's target without its "pane:" prefix of 5 characters. The tab
    // is drawn once just to learn that name, and the temporary scene lives until the end of this
    // statement.
    scroll.offsets[files_area(tall.draw(files_state(tab)).scene).target.substr(5)] = 50;
    auto scrolled = tall.draw(files_state(tab), scroll).scene;
    EXPECT_EQ(files_area(scrolled).offset, 50);
    EXPECT_EQ(target(scrolled, "files-search").bounds.y, 54 - 50);
}

} // namespace
