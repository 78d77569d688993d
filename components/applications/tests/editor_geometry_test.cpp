#include <gtest/gtest.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/editor_geometry.hpp"

namespace {

namespace apps = hv::applications;
using hv::text::terminal::ByteRange;

TEST(EditorGeometry, Rows)
{
    struct Case {
        const char* text;
        std::size_t columns;
        std::vector<ByteRange> rows;
    };
    static const Case cases[] = {
        { "", 10, { { 0, 0 } } },
        { "a\n", 10, { { 0, 1 }, { 2, 2 } } },
        { "hello wonderful world", 10, { { 0, 6 }, { 6, 16 }, { 16, 21 } } },
        { "abcdefghijklmno", 10, { { 0, 10 }, { 10, 15 } } },
        { "abcdefghijklmno", 0, { { 0, 15 } } },
        { "ab\ncd", 1, { { 0, 1 }, { 1, 2 }, { 3, 4 }, { 4, 5 } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(apps::editor_rows(c.text, c.columns), c.rows);
    }
}

TEST(EditorGeometry, CaretCells)
{
    struct Case {
        const char* text;
        std::size_t caret;
        apps::CaretCell cell;
    };
    static const Case cases[] = {
        { "hello wonderful world", 6, { 1, 0 } }, // end of a soft-wrapped row: the next row
        { "hello wonderful world", 21, { 2, 5 } },
        { "ab\ncd", 2, { 0, 2 } }, // before the line break: stays on its row
        { "ab\ncd", 99, { 1, 2 } },
        { "é漢x", 2, { 0, 1 } },
        { "é漢x", 3, { 0, 1 } }, // inside a character: back to its start
        { "é漢x", 5, { 0, 3 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.caret);
        EXPECT_EQ(apps::editor_caret_cell(c.text, c.caret, 10), c.cell);
    }
}

TEST(EditorGeometry, Clicks)
{
    std::string text = "r0\nr1\nr2\nr3\nr4 and more";
    EXPECT_EQ(apps::caret_for_point_wrapped(text, 2, 40, 0, 40), 12u); // row 4
    EXPECT_EQ(apps::caret_for_point_wrapped(text, 2, 40, 11, 40), 13u); // nearest column 1
    EXPECT_EQ(apps::caret_for_point_wrapped(text, 2, 40, -50, -9), 6u);
    EXPECT_EQ(apps::caret_for_point_wrapped(text, 9, 40, 0, 0), text.size());
    EXPECT_EQ(apps::caret_for_point_wrapped("ab\ncd", 0, 10, 900, 0), 2u);
    // Far right of a soft-wrapped row: before its last character.
    EXPECT_EQ(apps::caret_for_point_wrapped("hello wonderful world", 0, 10, 900, 0), 5u);
}

TEST(EditorGeometry, Prompts)
{
    struct Case {
        const char* cwd;
        const char* dialect;
        const char* prompt;
    };
    static const Case cases[] = {
        { "/home/u", "posix", "u@box:~$" },
        { "/home/u/src", "posix", "u@box:~/src$" },
        { "/home/user2", "posix", "u@box:/home/user2$" },
        { "/srv", "posix", "u@box:/srv$" },
        { "/home/u", "zsh", "u@box ~ %" },
        { "/home/u/src/", "zsh", "u@box src %" },
        { "/", "zsh", "u@box / %" },
        { "/home/u", "powershell", "PS C:\\home\\u>" },
        { "C:/Users", "powershell", "PS C:\\Users>" },
        { "/", "powershell", "PS C:\\>" },
        { "//D:/x", "powershell", "PS D:\\x>" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialect) + " " + c.cwd);
        EXPECT_EQ(apps::shell_prompt_at("u", "box", c.cwd, "/home/u/", c.dialect), c.prompt);
    }
    EXPECT_EQ(apps::shell_prompt_at("u", "box", "/", "", "posix"), "u@box:/$");
}

TEST(EditorGeometry, RevealCaret)
{
    apps::DesktopState desktop;
    apps::Window window;
    window.id = 1;
    window.state.value = apps::app_states::Editor { .path = "", .text = "abc", .cursor = 3 };
    desktop.windows.emplace(1, std::move(window));
    desktop.reveal_editor_caret(apps::DesktopState::EditorBefore { 1, 3, 3 });
    EXPECT_FALSE(desktop.windows[1].scroll.reveal);
    desktop.reveal_editor_caret(std::nullopt);
    desktop.reveal_editor_caret(apps::DesktopState::EditorBefore { 2, 0, 0 });
    EXPECT_FALSE(desktop.windows[1].scroll.reveal);
    desktop.reveal_editor_caret(apps::DesktopState::EditorBefore { 1, 2, 3 });
    EXPECT_EQ(desktop.windows[1].scroll.reveal, "text");
}

} // namespace
