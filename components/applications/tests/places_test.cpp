// Places, kinds and sizes of the file manager's views.
#include <gtest/gtest.h>

#include "app_content_support.hpp"
#include "desktop_scene_support.hpp"
#include "hv/applications/desktop_scene/app_content/places.hpp"

namespace {

using namespace hv::applications;
using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::app_content;

// Both kinds of slash split a path and empty pieces are dropped, so doubled, leading and trailing
// separators leave no trace: "a//b/" gives a and b, and a path of nothing but separators gives an
// empty list. A drive such as "C:" stays as an ordinary first component.
TEST(Places, Components)
{
    struct Case {
        std::string_view path;
        std::vector<std::string> expected;
    };
    for (const auto& c : { Case { "", {} }, Case { "/", {} }, Case { "//\\/", {} }, Case { "a//b/", { "a", "b" } },
             Case { "C:\\Users\\x", { "C:", "Users", "x" } }, Case { "/home/ada/notes.txt", { "home", "ada", "notes.txt" } } }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(components(c.path), c.expected);
    }
}

// Units step by 1024 and values are cut, not rounded: 1100 / 1024 is 1.07 and shows as 1 KB, 10137
// / 1024 is 9.899 and shows as 9.8 KB. Large values lose their tenths too, so one byte short of a
// megabyte reads 1023 KB. TB is the last unit, which is why 2^50 reads 1024 TB and the largest
// 64-bit value 16777215 TB.
TEST(Places, SizeLabel)
{
    struct Case {
        std::uint64_t bytes;
        const char* expected;
    };
    for (auto c : { Case { 0, "0 bytes" }, Case { 1, "1 byte" }, Case { 2, "2 bytes" }, Case { 1023, "1023 bytes" },
             Case { 1024, "1 KB" }, Case { 1100, "1 KB" }, Case { 1536, "1.5 KB" }, Case { 10137, "9.8 KB" },
             Case { 102400, "100 KB" }, Case { 1048575, "1023 KB" }, Case { 1048576, "1 MB" },
             Case { 5ull << 30, "5 GB" }, Case { (1ull << 40) + (1ull << 39), "1.5 TB" }, Case { (1ull << 50) - 1, "1023 TB" },
             Case { 1ull << 50, "1024 TB" }, Case { ~0ull, "16777215 TB" } }) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(size_label(c.bytes), c.expected);
    }
}

// The label follows the text after the last dot, whatever its case: archive.tar.gz is judged by
// gz. A dot at the start, as in .profile, begins no extension. Windows writes an extension it has
// no words for in capitals, so "trailing.", with nothing after its dot, gives " File" with a
// leading space.
TEST(Places, KindLabel)
{
    auto file = [](std::string name) { return FileRow { std::move(name), EntryKind::file, {}, {}, {}, {} }; };
    auto folder = FileRow { "Photos/", EntryKind::directory, {}, {}, {}, {} };
    auto link = FileRow { "latest", EntryKind::symlink, {}, {}, {}, {} };
    struct Case {
        FileRow entry;
        // macOS, Windows, Ubuntu, iOS, Android
        std::array<const char*, 5> expected;
    };
    const Case cases[] = {
        { file("README"), { "Document", "File", "Document", "Document", "Document" } },
        { file("photo.JPEG"), { "JPEG image", "JPEG File", "JPEG image", "JPEG image", "JPEG image" } },
        { file(".profile"), { "Document", "File", "Document", "Document", "Document" } },
        { file("notes.txt"), { "Plain Text Document", "Text Document", "Plain text document", "Plain text document", "Plain text document" } },
        { file("a.md"), { "Markdown document", "MD File", "Markdown document", "Markdown document", "Markdown document" } },
        { file("shot.png"), { "PNG image", "PNG File", "PNG image", "PNG image", "PNG image" } },
        { file("index.HTM"), { "HTML document", "HTM File", "HTML document", "HTML document", "HTML document" } },
        { file("archive.tar.gz"), { "Document", "GZ File", "Document", "Document", "Document" } },
        { file("trailing."), { "Document", " File", "Document", "Document", "Document" } },
        { file("/home/ada/x.jpg/"), { "JPEG image", "JPG File", "JPEG image", "JPEG image", "JPEG image" } },
        { folder, { "Folder", "File folder", "Folder", "Folder", "Folder" } },
        { link, { "Alias", "Shortcut", "Link", "Alias", "Link" } },
    };
    for (const auto& c : cases) {
        // The index is cast straight to DesktopTheme, so the columns above must keep the order of
        // its enumerators. A look inserted between them would be compared with its neighbour's
        // labels.
        for (std::size_t look = 0; look < 5; ++look) {
            SCOPED_TRACE(c.entry.entry + " " + std::string(platform_word(DesktopTheme(look))));
            EXPECT_EQ(kind_label(DesktopTheme(look), c.entry), c.expected[look]);
        }
    }
}

// The side bar's items written as short texts: "# header", "--", "label kind path".
std::vector<std::string> described(const std::vector<SideItem>& items)
{
    // A path is written only when the place has one, so "Home home" and "Home home /home/ada/" are
    // different rows. Tints do not appear in the text and need checks of their own.
    std::vector<std::string> out;
    for (const auto& item : items) {
        if (auto* header = std::get_if<SectionHeader>(&item))
            out.push_back("# " + header->text);
        else if (std::holds_alternative<Separator>(item))
            out.push_back("--");
        else {
            const auto& place = std::get<Place>(item);
            out.push_back(place.label + " " + place.icon + (place.path ? " " + *place.path : "") + (place.pinned ? " pinned" : ""));
        }
    }
    return out;
}

TEST(Places, StandardPlaces)
{
    using hv::applications::desktop_scene::testing::Content;
    Content content(DesktopTheme::macos, 800, 600);
    content.env.home = "/home/ada/";
    // Folder names match by exact case, so "pictures" adds no second row beside "Pictures", and
    // "Other" is no standard place. The rows come in each look's own order, not in the order given
    // here.
    content.env.home_folders = { "Music", "pictures", "Pictures", "Desktop", "Documents", "Downloads", "Videos", "Other" };

    // The home path ends in a slash, yet the joined paths hold just one. This look takes three of
    // the folders and leaves out music, pictures and videos.
    EXPECT_EQ(described(standard_places(DesktopTheme::macos, content.env)),
        (std::vector<std::string> { "# Favorites", "Recents clock", "Desktop desktop /home/ada/Desktop",
            "Documents document /home/ada/Documents", "Downloads download /home/ada/Downloads", "# Locations",
            "Macintosh HD drive" }));
    auto windows = standard_places(DesktopTheme::windows, content.env);
    EXPECT_EQ(described(windows),
        (std::vector<std::string> { "Home home", "Gallery image", "--", "Desktop desktop /home/ada/Desktop pinned",
            "Downloads download /home/ada/Downloads pinned", "Documents document /home/ada/Documents pinned",
            "Pictures image /home/ada/Pictures pinned", "Music music /home/ada/Music pinned",
            "Videos film /home/ada/Videos pinned", "--", "This PC desktop" }));
    // Tints are read by position in the list just compared: 3 is Desktop, 8 is Videos, 0 is Home.
    // std::get throws if a changed list puts a separator at one of these positions.
    EXPECT_EQ(std::get<Place>(windows[3]).tint, (hv::scene::Color { 0x00, 0x78, 0xD4, 255 }));
    EXPECT_EQ(std::get<Place>(windows[8]).tint, (hv::scene::Color { 0x87, 0x64, 0xB8, 255 }));
    EXPECT_FALSE(std::get<Place>(windows[0]).tint);
    // The Home row repeats env.home as given, trailing slash included.
    EXPECT_EQ(described(standard_places(DesktopTheme::ubuntu, content.env)),
        (std::vector<std::string> { "Recent clock", "Starred star", "Home home /home/ada/", "Desktop desktop /home/ada/Desktop",
            "Documents document /home/ada/Documents", "Downloads download /home/ada/Downloads", "Music music /home/ada/Music",
            "Pictures image /home/ada/Pictures", "Videos film /home/ada/Videos",
            "Trash trash /home/ada/.local/share/Trash/files", "--", "Other Locations plus" }));
    EXPECT_FALSE(std::get<Place>(standard_places(DesktopTheme::ubuntu, content.env)[3]).tint);
    EXPECT_TRUE(standard_places(DesktopTheme::ios, content.env).empty());
    EXPECT_TRUE(standard_places(DesktopTheme::android, content.env).empty());

    // A home of "/", a lower-case "pictures" and no trash.
    content.env.home = "/";
    // With "/" as home the joined path is "/Desktop", not "//Desktop", and neither look below
    // lists a Home row.
    content.env.home_folders = { "pictures", "Desktop" };
    // An empty trash path takes the Trash row out of the Ubuntu list.
    content.env.trash.clear();
    // Separators stay when the group before them is empty, so this list begins with one.
    EXPECT_EQ(described(standard_places(DesktopTheme::windows, content.env)),
        (std::vector<std::string> { "--", "Desktop desktop /Desktop pinned", "--", "This PC desktop" }));
    EXPECT_EQ(described(standard_places(DesktopTheme::ubuntu, content.env)),
        (std::vector<std::string> { "Recent clock", "Starred star", "Desktop desktop /Desktop", "--", "Other Locations plus" }));
    content.env.home = "/home/ada";
    content.env.home_folders = { "pictures" };
    // Home is back, but Gallery stays away while there is no "Pictures". With no pinned rows left,
    // two separators stand side by side.
    EXPECT_EQ(described(standard_places(DesktopTheme::windows, content.env)),
        (std::vector<std::string> { "Home home", "--", "--", "This PC desktop" }));
}

TEST(Places, PlacesTest)
{
    auto tab = FileTab::at("/home/ada/");
    struct Case {
        std::string_view path;
        bool expected;
    };
    // Trailing slashes are ignored on both sides, since the tab itself was opened with one. A
    // parent or a child of the shown folder does not match.
    for (auto c : { Case { "/home/ada", true }, Case { "/home/ada//", true }, Case { "", false }, Case { "/home", false },
             Case { "/home/ada/x", false } }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(places(tab, c.path), c.expected);
    }
    // "/" and "" both split into no components, so comparing components alone would call them
    // equal. The empty path has to be refused separately.
    auto root = FileTab::at("/");
    EXPECT_TRUE(places(root, "/"));
    EXPECT_FALSE(places(root, ""));
    // The tab keeps its path in this scope but no longer counts as showing that folder.
    tab.scope = FileScope::recents;
    EXPECT_FALSE(places(tab, "/home/ada"));
}

TEST(Places, EntryIcon)
{
    auto painter = hv::applications::desktop_scene::testing::painter_for(DesktopTheme::macos);
    // The passed colour reaches the folder symbol only; the document below gets a fixed grey
    // although it is given the same colour.
    entry_icon(painter, hv::scene::Color { 1, 2, 3, 255 }, 5, 6, 16, true);
    entry_icon(painter, hv::scene::Color { 1, 2, 3, 255 }, 7, 8, 36, false);
    // The checks below index both nodes, so a wrong count must end the test here.
    ASSERT_EQ(painter.scene.nodes.size(), 2u);
    auto folder = std::get<hv::scene::Symbol>(painter.scene.nodes[0].primitive.value);
    EXPECT_EQ(folder.asset, "symbol/folder");
    EXPECT_EQ(folder.color, (hv::scene::Color { 1, 2, 3, 255 }));
    auto document = std::get<hv::scene::Symbol>(painter.scene.nodes[1].primitive.value);
    EXPECT_EQ(document.asset, "symbol/document");
    EXPECT_EQ(document.color, (hv::scene::Color { 0x7E, 0x84, 0x8E, 255 }));
    EXPECT_EQ(hv::applications::desktop_scene::testing::box_of(painter.scene.nodes[1].bounds), (hv::applications::desktop_scene::testing::Box { 7, 8, 36, 36 }));
}

} // namespace
