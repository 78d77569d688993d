/*
 * Pins down the strings a WindowView derives from its plain fields: the target ids for its tabs, a
 * path shortened against the home folder, and the identity read from a shell prompt in the
 * caption. The tests set fields on a fresh view, call one helper and compare the text exactly. The
 * last two are linked, since the folder of a prompt is shortened with the same home.
 */
#include <gtest/gtest.h>

#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace {

using hv::applications::desktop_scene::shared::ShellIdentity;
using hv::applications::desktop_scene::shared::WindowView;

TEST(WindowView, TabIds)
{
    WindowView browser;
    browser.app = "browser";
    browser.id = 3;
    // The browser's ids carry no window id even though id is 3, while those of files below start
    // with "window:7".
    EXPECT_EQ(browser.tab_select(2), "shell:tab:select:2");
    EXPECT_EQ(browser.tab_new(), "shell:tab:new");
    EXPECT_EQ(browser.tab_close(0), "shell:tab:close:0");

    WindowView files;
    files.app = "files";
    files.id = 7;
    EXPECT_EQ(files.tab_select(2), "window:7:content:files-tab:2");
    EXPECT_EQ(files.tab_new(), "window:7:content:files-newtab");
    // The index is 2^64 - 1, so a signed or narrower conversion on the way to text would show
    // here.
    EXPECT_EQ(files.tab_close(18446744073709551615u), "window:7:content:files-closetab:18446744073709551615");
}

TEST(WindowView, Tilde)
{
    struct Case {
        const char* home;
        const char* path;
        const char* result;
    };
    // The home must match whole path components: "/home/u2" stays as it is. Trailing slashes of
    // the home are ignored, and a home of "" or "/" shortens nothing.
    static const Case cases[] = {
        { "/home/u", "/home/u", "~" },
        { "/home/u", "/home/u/src", "~/src" },
        { "/home/u", "/home/u/", "~/" },
        { "/home/u", "/home/u2", "/home/u2" },
        { "/home/u", "/home", "/home" },
        { "/home/u/", "/home/u", "~" },
        { "/home/u//", "/home/u/a", "~/a" },
        { "", "/home/u", "/home/u" },
        { "/", "/etc", "/etc" },
        { "/home/u", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.home) + " " + c.path);
        WindowView view;
        view.home = c.home;
        EXPECT_EQ(view.tilde(c.path), c.result);
    }
}

TEST(WindowView, ShellIdentity)
{
    struct Case {
        const char* prompt;
        std::optional<ShellIdentity> identity;
    };
    // The user ends at the first "@", so "a@b@c" gives the host "b@c". A row without a folder
    // part, such as "u@h$ ", gives no identity, but "u@h:$ " gives an empty folder.
    static const Case cases[] = {
        { "u@h:~/src$ ", ShellIdentity { "u", "h", "~/src" } },
        { "u@h ~ % ", ShellIdentity { "u", "h", "~" } },
        { "root@box:/etc# ", ShellIdentity { "root", "box", "/etc" } },
        { "u@h:/home/u$ ", ShellIdentity { "u", "h", "~" } },
        { "u@h:/home/u/work$", ShellIdentity { "u", "h", "~/work" } },
        { "u@h  /tmp  %%  ", ShellIdentity { "u", "h", "/tmp" } },
        { "u@h:my folder$ ", ShellIdentity { "u", "h", "my folder" } },
        { "a@b@c:/x$ ", ShellIdentity { "a", "b@c", "/x" } },
        { "u@h:$ ", ShellIdentity { "u", "h", "" } },
        { "u@h\xC2\xA0:/x$\xE2\x80\x83", ShellIdentity { "u", "h\xC2\xA0", "/x" } },
        { "PS C:\\Users\\u> ", std::nullopt },
        { "PS u@h:/x$ ", std::nullopt },
        { "plain$ ", std::nullopt },
        { "host:/x$ ", std::nullopt },
        { "u@h$ ", std::nullopt },
        { "", std::nullopt },
        { "$ ", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        WindowView view;
        // The trailing slash is deliberate input: "/home/u" in a prompt must still become "~".
        view.home = "/home/u/";
        view.caption = c.prompt;
        EXPECT_EQ(view.shell_identity(), c.identity);
    }
}

} // namespace
