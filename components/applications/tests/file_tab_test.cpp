/*
 * Checks one tab of the file manager by itself, without a desktop: how it builds paths, which
 * entries it shows in what order, and what title it bears. Entries are plain names, with a
 * trailing slash for folders, and rows hold details such as sizes beside them. Display gives
 * indices into the entries instead of a changed list, so sorting and filtering leave the stored
 * order alone. Selection counts in stored entries, not in shown ones. The end covers the helpers
 * for free names, picture files and starred paths.
 */
#include <gtest/gtest.h>

#include "hv/applications/file_tab.hpp"

namespace {

namespace apps = hv::applications;
using apps::FileRow;
using apps::FileScope;
using apps::FileTab;
using apps::SortKey;
using hv::applications::desktop_scene::DesktopTheme;

// Follows the shown indices back to names, so the cases below read as lists in screen order.
std::vector<std::string> shown(const FileTab& tab)
{
    std::vector<std::string> names;
    for (auto index : tab.display())
        names.push_back(tab.entries[index]);
    return names;
}

FileRow sized(std::string entry, std::optional<std::uint64_t> size)
{
    auto row = apps::row_from_name(std::move(entry));
    row.size = size;
    return row;
}

TEST(FileTab, NewTabAndPaths)
{
    auto tab = FileTab::at("/home/x/");
    // The history keeps the path as it was given, slash included, while child adds no second
    // slash.
    EXPECT_EQ(tab.history, std::vector<std::string> { "/home/x/" });
    EXPECT_EQ(tab.child("a"), "/home/x/a");
    EXPECT_EQ(tab.name(), "x");
    EXPECT_EQ(FileTab::at("/").name(), "/");
    EXPECT_EQ(FileTab::at("/").child("x"), "/x");
    EXPECT_EQ(FileTab::at("C:\\Users\\x\\").name(), "x");
    EXPECT_EQ(apps::normalize_folder("/home/x///"), "/home/x");
    // Normalizing never gives an empty path: nothing, or slashes alone, is the root.
    EXPECT_EQ(apps::normalize_folder(""), "/");
    EXPECT_EQ(apps::normalize_folder("//"), "/");
    EXPECT_EQ(apps::entry_name("Photos/"), "Photos");
    EXPECT_EQ(apps::entry_name("/"), "");
}

TEST(FileTab, SelectionRowsAndEditing)
{
    auto tab = FileTab::at("/home/x");
    tab.set_names({ "Photos/", "a.txt" });
    EXPECT_EQ(tab.selected_path(), std::nullopt);
    tab.selected = 0;
    EXPECT_EQ(tab.selected_path(), "/home/x/Photos");
    // Two entries end at index 1, so this one is stale and must give no path.
    tab.selected = 2;
    EXPECT_EQ(tab.selected_path(), std::nullopt);
    EXPECT_EQ(tab.row(0)->kind, apps::EntryKind::directory);
    EXPECT_EQ(tab.row(1)->kind, apps::EntryKind::file);
    EXPECT_EQ(tab.row(2), std::nullopt);

    // A stored row that no longer describes its entry gives way to a bare one.
    tab.set_rows({ sized("a.txt", 5) });
    EXPECT_EQ(tab.entries, std::vector<std::string> { "a.txt" });
    EXPECT_EQ(tab.row(0)->size, 5u);
    // Changes the entry behind the row's back. The row still describes a.txt, and its size of 5
    // must not show up for b.txt.
    tab.entries[0] = "b.txt";
    EXPECT_EQ(tab.row(0)->size, std::nullopt);

    tab.scope = FileScope::recents;
    // In the list scopes an entry is a whole path, so it is not joined to the tab's folder.
    tab.entries = { "/home/x/notes/" };
    tab.selected = 0;
    EXPECT_EQ(tab.selected_path(), "/home/x/notes");

    tab.rename = apps::Rename { "a", "b" };
    tab.searching = true;
    tab.query = "q";
    tab.stop_editing();
    EXPECT_FALSE(tab.rename);
    EXPECT_FALSE(tab.searching);
    // Only the editing ends; the words searched for stay and go on filtering.
    EXPECT_EQ(tab.query, "q");
}

TEST(FileTab, Display)
{
    auto tab = FileTab::at("/d");
    tab.set_names({ "a.txt", "b/", ".hidden", "README.md", "readme.md", "Äpfel" });
    // Names compare by their bytes: capitals come before small letters, and Ä, beyond ASCII, comes
    // last. The hidden name is left out.
    EXPECT_EQ(shown(tab), (std::vector<std::string> { "README.md", "a.txt", "b/", "readme.md", "Äpfel" }));
    tab.sort = SortKey::kind;
    // Folders come first, then the names as before. Descending turns the whole order round, so the
    // folder ends up last.
    EXPECT_EQ(shown(tab), (std::vector<std::string> { "b/", "README.md", "a.txt", "readme.md", "Äpfel" }));
    tab.descending = true;
    EXPECT_EQ(shown(tab), (std::vector<std::string> { "Äpfel", "readme.md", "a.txt", "README.md", "b/" }));
    tab.query = "READ";
    EXPECT_EQ(shown(tab), (std::vector<std::string> { "readme.md", "README.md" }));
    tab.query = "äPF";
    // Case is ignored beyond ASCII as well.
    EXPECT_EQ(shown(tab), (std::vector<std::string> { "Äpfel" }));
    // Whole-text lower-casing: the dotted capital I lowers to i and a combining dot, so
    // it finds itself and "i\u0307" but not a plain i.
    tab.set_names({ "İzmir", "izmir", "i\u0307zmir.txt" });
    tab.query = "İZ";
    EXPECT_EQ(shown(tab), (std::vector<std::string> { "İzmir", "i\u0307zmir.txt" })); // descending
    tab.set_names({ "a.txt", "b/", ".hidden", "README.md", "readme.md", "Äpfel" });
    tab.query.clear();
    tab.show_hidden = true;
    EXPECT_EQ(shown(tab).size(), 6u);
    tab.show_hidden = false;
    tab.scope = FileScope::recents;
    // The lists show hidden names even with show_hidden off.
    EXPECT_EQ(shown(tab).size(), 6u);
}

TEST(FileTab, DisplayBySize)
{
    auto tab = FileTab::at("/d");
    tab.set_rows({ sized("none", std::nullopt), sized("big", 9), sized("z", 3), sized("y", 3), sized("also", std::nullopt) });
    tab.sort = SortKey::size;
    // Equal sizes fall back to the name, so y comes before z at 3. Unknown sizes go after the
    // known ones, and descending puts them first.
    EXPECT_EQ(shown(tab), (std::vector<std::string> { "y", "z", "big", "also", "none" }));
    tab.descending = true;
    EXPECT_EQ(shown(tab), (std::vector<std::string> { "none", "also", "big", "z", "y" }));
    // Equal keys keep the listing order both ways.
    tab.set_rows({ sized("same", 1), sized("same", 1) });
    tab.rows[1].size = 1;
    // Turning round a finished ascending list would give 1, 0 here, so descending has to keep ties
    // in place.
    EXPECT_EQ(tab.display(), (std::vector<std::size_t> { 0, 1 }));
    tab.descending = false;
    EXPECT_EQ(tab.display(), (std::vector<std::size_t> { 0, 1 }));
}

TEST(FileTab, Titles)
{
    struct Case {
        FileScope scope;
        const char* path;
        DesktopTheme look;
        const char* title;
    };
    // A list scope takes its title from the scope and ignores the path. For a folder the special
    // places come before the plain name, and a trailing slash does not matter. A folder inside the
    // trash has its own name, and the home folder is "Home" in one look and "u" in another.
    static const Case cases[] = {
        { FileScope::recents, "/", DesktopTheme::ios, "Recents" },
        { FileScope::recents, "/", DesktopTheme::windows, "Recent" },
        { FileScope::starred, "/", DesktopTheme::windows, "Favorites" },
        { FileScope::starred, "/", DesktopTheme::ubuntu, "Starred" },
        { FileScope::quick_access, "/", DesktopTheme::macos, "Home" },
        { FileScope::gallery, "/", DesktopTheme::macos, "Gallery" },
        { FileScope::folder, "/home/u/.Trash/", DesktopTheme::android, "Bin" },
        { FileScope::folder, "/home/u/.Trash", DesktopTheme::windows, "Recycle Bin" },
        { FileScope::folder, "/home/u/.Trash", DesktopTheme::macos, "Trash" },
        { FileScope::folder, "/home/u/.Trash/sub", DesktopTheme::macos, "sub" },
        { FileScope::folder, "/home/u", DesktopTheme::ubuntu, "Home" },
        { FileScope::folder, "/home/u", DesktopTheme::macos, "u" },
        { FileScope::folder, "/", DesktopTheme::windows, "This PC" },
        { FileScope::folder, "/", DesktopTheme::android, "Internal storage" },
        { FileScope::folder, "/", DesktopTheme::ubuntu, "Computer" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto tab = FileTab::at(c.path);
        tab.scope = c.scope;
        EXPECT_EQ(tab.title(c.look, "/home/u", "/home/u/.Trash"), c.title);
    }
    auto tab = FileTab::at("/home/u/.Trash//");
    EXPECT_TRUE(tab.in_trash("/home/u/.Trash"));
    // An empty trash path means there is none, and no folder may match it.
    EXPECT_FALSE(tab.in_trash(""));
    EXPECT_FALSE(FileTab::at("/home/u/.Trash/sub").in_trash("/home/u/.Trash"));
    EXPECT_TRUE(tab.is_place("/home/u/.Trash/"));
    EXPECT_FALSE(tab.is_place(""));
    tab.scope = FileScope::starred;
    // The same empty path that fails for a folder passes once the tab shows a list.
    EXPECT_TRUE(tab.is_place(""));
}

TEST(FileTab, FreeNamesAndImages)
{
    EXPECT_EQ(apps::free_name({ "Untitled.txt", "Untitled 2.txt" }, "Untitled", ".txt"), "Untitled 3.txt");
    // A folder of that name blocks a file too, as the slash is not part of the name. Counting
    // starts at 2.
    EXPECT_EQ(apps::free_name({ "Untitled.txt/" }, "Untitled", ".txt"), "Untitled 2.txt");
    EXPECT_EQ(apps::free_name({ "x" }, "Untitled", ".txt"), "Untitled.txt");
    // Takes U and U 2 to U 99, so the first free number has three digits.
    std::vector<std::string> all { "U" };
    for (int n = 2; n < 100; ++n)
        all.push_back("U " + std::to_string(n));
    EXPECT_EQ(apps::free_name(all, "U", ""), "U 100");

    struct Case {
        const char* path;
        bool image;
    };
    // The ending decides, in any case of letters, and needs its dot: "png" is no picture but
    // ".png" is. A trailing slash marks a folder, whatever its name ends in.
    static const Case cases[] = { { "PHOTO.JPEG", true }, { "a.tif", true }, { "a.tiff", true }, { "x.svg", false }, { "png", false }, { ".png", true }, { "a.png/", false } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(apps::is_image(c.path), c.image);
    }
}

} // namespace

#include "hv/applications/files_env.hpp"

namespace {

TEST(FilesEnv, StarredAndSize)
{
    std::vector<std::string> starred { "/home/u/Photos/", "/home/u/a.txt" };
    apps::FilesEnv env;
    env.starred = starred;
    // Trailing slashes are ignored on both sides, the stored and the asked. The whole path must
    // match, so neither a parent nor a shortened name counts as starred.
    EXPECT_TRUE(env.is_starred("/home/u/Photos"));
    EXPECT_TRUE(env.is_starred("/home/u/a.txt//"));
    EXPECT_FALSE(env.is_starred("/home/u"));
    EXPECT_FALSE(env.is_starred("/home/u/a.tx"));
    env.sized(0, 30);
    // A width of 0 is raised to 1.
    EXPECT_EQ(env.width, 1u);
    EXPECT_EQ(env.height, 30u);
}

} // namespace
