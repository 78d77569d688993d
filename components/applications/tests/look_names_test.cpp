// The looks' application names and window titles: the five name tables with their row
// order, the base names of paths, and the title rules of every look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv/applications/desktop_scene/android.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/macos.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/applications/desktop_scene/ubuntu.hpp"
#include "hv/applications/desktop_scene/windows.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using shared::WindowView;

// Joins a table's row ids with single spaces, in table order, so that one string comparison checks
// membership, order and repeats together. It is a template because the tables' rows have two
// shapes: pairs whose id is `first`, and structs with an `id` member. A table without rows gives
// "".
template <typename Table>
std::string ids_of(const Table& table)
{
    std::string ids;
    for (const auto& row : table) {
        if (!ids.empty())
            ids += ' ';
        // The requires-expression depends on the row type, so the branch not taken is discarded at
        // instantiation. A pair therefore needs no `id` member and a struct needs no `first`.
        if constexpr (requires { row.first; })
            ids += row.first;
        else
            ids += row.id;
    }
    return ids;
}

// Row order is part of what the tables promise here: moving, adding or dropping a row fails the
// comparison. The expected lists are adjacent literals that the language joins, so the blank at
// the end of a line is a separator that has to stay.
TEST(LookNames, RowOrderOfEveryTable)
{
    EXPECT_EQ(ids_of(macos::app_table), "files browser mail calendar notes messages contacts docs spreadsheet editor "
                                        "terminal code vuvozoz excel database kicad photos preview pixelmator imovie "
                                        "music maps weather calculator clock settings");
    EXPECT_EQ(ids_of(ubuntu::app_table), "browser files terminal editor code vuvozoz database kicad mail calendar "
                                         "messages docs spreadsheet notes contacts photos gimp pinta kdenlive music "
                                         "maps weather calculator clock settings");
    EXPECT_EQ(ids_of(windows::app_table), "browser files terminal editor code vuvozoz database kicad mail calendar "
                                          "messages docs spreadsheet notes contacts photos paint clipchamp music maps "
                                          "weather calculator clock settings");
    EXPECT_EQ(ids_of(ios::app_table), "calendar notes docs spreadsheet files photos music imovie maps weather clock "
                                      "calculator contacts settings terminal editor mail browser messages");
    EXPECT_EQ(ids_of(android::app_table), "browser calculator calendar messages clock contacts docs editor files mail "
                                          "maps music notes photos sketchbook spreadsheet terminal videoeditor weather");
    // The separate iOS id list has to keep step with the iOS table above: 19 ids, and counting
    // from zero "editor" is at index 15 in both.
    EXPECT_EQ(ios::table_ids.size(), 19u);
    EXPECT_EQ(ios::table_ids[15], "editor");
}

// Looks ids up in the five looks. Matching is exact: "Terminal" with a capital and "files " with a
// blank find nothing, and neither does the empty id. A table may also lack an id that another has,
// as with "excel", which has a name on macOS alone.
TEST(LookNames, NamesPerLook)
{
    struct Case {
        const char* id;
        const char* macos;
        const char* ubuntu;
        const char* windows;
        const char* ios;
        const char* android;
    };
    // nullptr: the look has no row.
    static const Case cases[] = {
        { "browser", "Safari", "Firefox", "Edge", "Safari", "Chrome" },
        { "database", "TablePlus", "DB Browser for SQLite", "DB Browser for SQLite", nullptr, nullptr },
        { "kicad", "KiCad", "KiCad", "KiCad 8.0", nullptr, nullptr },
        { "excel", "Microsoft Excel", nullptr, nullptr, nullptr, nullptr },
        { "settings", "System Settings", "Settings", "Settings", "Settings", nullptr },
        { "editor", "TextEdit", "Text Editor", "Notepad", "TextEdit", "Text Editor" },
        { "clock", "Clock", "Clocks", "Clock", "Clock", "Clock" },
        { "sketchbook", nullptr, nullptr, nullptr, nullptr, "Sketchbook" },
        { "Terminal", nullptr, nullptr, nullptr, nullptr, nullptr },
        { "files ", nullptr, nullptr, nullptr, nullptr, nullptr },
        { "", nullptr, nullptr, nullptr, nullptr, nullptr },
    };
    // Compares an optional name with an expected C string in which nullptr means that no name may
    // be found. The has_value test comes before the dereference, so a missing name makes the check
    // fail instead of reading an empty optional.
    auto same = [](auto name, const char* expected) {
        return expected == nullptr ? !name.has_value() : name.has_value() && *name == expected;
    };
    for (const auto& c : cases) {
        // The checks below compare plain booleans, whose failure text would not tell which row was
        // at fault; the trace adds the id.
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(same(macos::app_name(c.id), c.macos));
        EXPECT_TRUE(same(ubuntu::app_name(c.id), c.ubuntu));
        EXPECT_TRUE(same(windows::app_label(c.id), c.windows));
        EXPECT_TRUE(same(ios::app_name(c.id), c.ios));
        EXPECT_TRUE(same(android::app_name(c.id), c.android));
    }
    // An icon id can differ from the application id: the iOS editor borrows the "docs" icon while
    // mail uses its own. An id outside the iOS table, such as "gimp", has no icon.
    EXPECT_EQ(ios::icon_id("editor"), "docs");
    EXPECT_EQ(ios::icon_id("mail"), "mail");
    EXPECT_EQ(ios::icon_id("gimp"), std::nullopt);
}

// The base name is what follows the last separator once trailing separators are dropped; if
// nothing is left, the look's own name for the root is returned. Windows also splits at
// backslashes. "/a\b/c\d" thus gives "c\d" on macOS and Ubuntu but "d" on Windows, and "C:\" stays
// whole on the first two but becomes "C:" on Windows.
TEST(LookNames, BaseNames)
{
    struct Case {
        const char* path;
        const char* macos;
        const char* ubuntu;
        const char* windows;
    };
    static const Case cases[] = {
        { "/home/u/src/", "src", "src", "src" },
        { "/home/u/a.txt", "a.txt", "a.txt", "a.txt" },
        { "/", "Macintosh HD", "Computer", "This PC" },
        { "", "Macintosh HD", "Computer", "This PC" },
        { "///", "Macintosh HD", "Computer", "This PC" },
        { "name", "name", "name", "name" },
        { "C:\\Users\\u\\notes.txt", "C:\\Users\\u\\notes.txt", "C:\\Users\\u\\notes.txt", "notes.txt" },
        { "C:\\", "C:\\", "C:\\", "C:" },
        { "/a\\b/c\\d", "c\\d", "c\\d", "d" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(macos::basename(c.path), c.macos);
        EXPECT_EQ(ubuntu::basename(c.path), c.ubuntu);
        EXPECT_EQ(windows::basename(c.path), c.windows);
    }
}

// Checks how window_title picks among the caption, the path, the application's name and the view's
// own title. The home folder is compared literally: "/home/u" is "Home" on Ubuntu, but "/home/u/"
// falls back to the base name "u".
TEST(LookNames, WindowTitles)
{
    struct Case {
        const char* name;
        const char* app;
        const char* path;
        const char* caption;
        const char* macos;
        const char* ubuntu;
        const char* windows;
        const char* ios;
        const char* android;
    };
    // Terminal titles are read from the prompt in the caption. "u@h:~/src$ " yields the user for
    // macOS ("u — -zsh") and "u@h: ~/src" for Ubuntu and Windows. A prompt without an at sign
    // gives "Terminal", except that Windows recognizes the PowerShell form. The phone looks ignore
    // the prompt.
    static const Case cases[] = {
        { "files at home", "files", "/home/u", "", "u", "Home", "u", "u", "u" },
        { "files at home, slash", "files", "/home/u/", "", "u", "u", "u", "u", "u" },
        { "files at the root", "files", "/", "", "Macintosh HD", "Computer", "This PC", "Browse", "Internal storage" },
        { "files below home", "files", "/home/u/src", "", "src", "src", "src", "src", "src" },
        { "files in Trash", "files", "/home/u/.trash", "Trash", "Trash", "Trash", "Trash", ".trash", ".trash" },
        { "editor with a document", "editor", "/home/u/todo.txt", "", "todo.txt", "todo.txt", "todo.txt", "todo.txt", "todo.txt" },
        { "editor without one", "editor", "", "", "Untitled", "Untitled Document", "Untitled", "TextEdit", "Text Editor" },
        { "browser with a page", "browser", "https://a.test/", "A page", "A page", "A page", "A page", "Safari", "Chrome" },
        { "browser without one", "browser", "", "", "New Tab", "New Tab", "New tab", "Safari", "Chrome" },
        { "terminal, POSIX prompt", "terminal", "", "u@h:~/src$ ", "u — -zsh", "u@h: ~/src", "u@h: ~/src", "Terminal", "Terminal" },
        { "terminal, zsh prompt", "terminal", "", "u@h src % ", "u — -zsh", "u@h: src", "u@h: src", "Terminal", "Terminal" },
        { "terminal, PowerShell", "terminal", "", "PS C:\\Users\\u> ", "Terminal", "Terminal", "Windows PowerShell", "Terminal", "Terminal" },
        { "terminal, no at sign", "terminal", "", "host:~$ ", "Terminal", "Terminal", "Terminal", "Terminal", "Terminal" },
        { "named application", "spreadsheet", "", "", "Numbers", "LibreOffice Calc", "Excel", "Numbers", "Sheets" },
        { "settings", "settings", "", "", "System Settings", "Settings", "Settings", "Settings", "Own" },
        { "excel", "excel", "", "", "Microsoft Excel", "Own", "Own", "Own", "Own" },
        { "id by case", "Terminal", "", "u@h:~$ ", "Own", "Own", "Own", "Own", "Own" },
        { "id with a blank", "files ", "/", "", "Own", "Own", "Own", "Own", "Own" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case keeps a path or caption from leaking into the next one.
        WindowView view;
        view.app = c.app;
        view.path = c.path;
        view.caption = c.caption;
        view.home = "/home/u";
        // A marker that no table contains, so an expected "Own" proves that the title fell through
        // to the view's own one, as for "settings" on Android, which has no row there.
        view.title = "Own";
        EXPECT_EQ(window_title(DesktopTheme::macos, view), c.macos);
        EXPECT_EQ(window_title(DesktopTheme::ubuntu, view), c.ubuntu);
        EXPECT_EQ(window_title(DesktopTheme::windows, view), c.windows);
        EXPECT_EQ(window_title(DesktopTheme::ios, view), c.ios);
        EXPECT_EQ(window_title(DesktopTheme::android, view), c.android);
    }

    // Without a home folder nothing is "Home"; the phone bars leave the editor's title
    // to the caller.
    WindowView view;
    view.app = "files";
    view.path = "/home/u";
    EXPECT_EQ(ubuntu::window_title(view), "u");
    // The path set above is still in place, so the empty results below come from an editor that
    // does have a document, not from a missing path.
    view.app = "editor";
    EXPECT_EQ(ios::navigation_title(view), std::nullopt);
    EXPECT_EQ(android::app_bar_title(view), std::nullopt);
}

} // namespace
