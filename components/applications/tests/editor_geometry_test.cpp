/*
 * Checks the arithmetic between editor text and the screen: text cut into rows at a given width, a
 * caret offset turned into a row and column, a click turned back into an offset, and the shell
 * prompt for a folder. Positions in text are byte offsets, so characters of several bytes and
 * double width matter throughout. Short cases carry exact expected values, while long lines are
 * compared with a slow reference cutter kept here. The last case moves up to a whole desktop and
 * checks when an editor window asks to scroll to its caret.
 */
#include <gtest/gtest.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/editor_geometry.hpp"

namespace {

namespace apps = hv::applications;
using hv::text::terminal::ByteRange;

// Ranges are half open and leave the line break out: "ab\ncd" skips byte 2. A final break opens an
// empty last row, { 2, 2 } for "a\n". A soft wrap keeps the blank on the row it ends, so "hello "
// is 0 to 6 and "wonderful " fills exactly ten cells up to 16. Zero columns means no wrapping.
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

// Rows the plain way: the whole rest of the line wrapped for every row.
std::vector<ByteRange> naive_rows(std::string_view text, std::size_t columns)
{
    std::vector<ByteRange> rows;
    std::size_t line_start = 0;
    while (true) {
        // With no further break find gives npos, the largest size, and min turns that into the end
        // of the text.
        auto line_end = std::min(text.find('\n', line_start), text.size());
        auto start = line_start;
        while (true) {
            auto rest = text.substr(start, line_end - start);
            auto wrapped = hv::text::terminal::wrap(rest, columns);
            if (wrapped.size() <= 1) {
                rows.push_back({ start, line_end });
                break;
            }
            auto first = wrapped.front().end;
            // The search starts at the last byte of the first piece, so a blank in the final cell
            // counts. The check for 0 keeps first - 1 from wrapping round.
            auto blank = first == 0 ? std::string_view::npos : rest.find_last_of(' ', first - 1);
            // Cuts just behind the blank: a piece ending at 10 with its last blank at 5 gives 6.
            // Without a blank the word is split at the full width.
            auto cut = blank == std::string_view::npos ? first : blank + 1;
            rows.push_back({ start, start + cut });
            start += cut;
        }
        // A break as the very last byte sits before text.size(), so the loop runs once more and
        // adds the empty last row.
        if (line_end == text.size())
            return rows;
        line_start = line_end + 1;
    }
}

TEST(EditorGeometry, LongLinesWrapAsTheWholeRestWould)
{
    // Long lines of words, wide characters, combining marks, a long run of marks and a
    // line without blanks, against the plain way of cutting them.
    std::string text;
    for (int i = 0; i < 250; ++i)
        text += (i % 5 == 0 ? "日本語の" : i % 7 == 0 ? "e\u0301te\u0301 " : "word ") + std::to_string(i);
    text += "\n" + std::string(1200, 'x') + "\na";
    // Each mark is two bytes and no cells wide, so 1200 bytes hang on a single a.
    for (int i = 0; i < 600; ++i)
        text += "\u0301";
    text += "b\n";
    text += std::string(500, ' ') + "tail";
    // Two columns just fit one wide character.
    for (std::size_t columns : { 2u, 7u, 45u, 120u }) {
        SCOPED_TRACE(columns);
        EXPECT_EQ(apps::editor_rows(text, columns), naive_rows(text, columns));
    }
}

TEST(EditorGeometry, CaretCells)
{
    struct Case {
        const char* text;
        std::size_t caret;
        apps::CaretCell cell;
    };
    // Cells are row, then column. In "é漢x" the bytes start at 0, 2 and 5, and the wide character
    // takes two cells, so offset 5 is column 3. An offset past the end, as 99, counts as the end.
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
    // The first four lines take three bytes each, so row 4 starts at byte 12. The second argument
    // is the first row in view, which is why a height of 40 from row 2 reaches row 4.
    std::string text = "r0\nr1\nr2\nr3\nr4 and more";
    EXPECT_EQ(apps::caret_for_point_wrapped(text, 2, 40, 0, 40), 12u); // row 4
    EXPECT_EQ(apps::caret_for_point_wrapped(text, 2, 40, 11, 40), 13u); // nearest column 1
    // Above and left of the view gives the start of its first row, byte 6, and not a row scrolled
    // away.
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
    // The home is passed with a trailing slash, which must not stop "/home/u" from becoming ~. It
    // matches whole folder names, so "/home/user2" stays written out. The zsh form shows the last
    // folder alone, and the powershell form adds C: unless the path names a drive.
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
    // An empty home matches no folder, not even the root.
    EXPECT_EQ(apps::shell_prompt_at("u", "box", "/", "", "posix"), "u@box:/$");
}

TEST(EditorGeometry, RevealCaret)
{
    apps::DesktopState desktop;
    apps::Window window;
    window.id = 1;
    window.state.value = apps::app_states::Editor { .path = "", .text = "abc", .cursor = 3 };
    desktop.windows.emplace(1, std::move(window));
    // The earlier record agrees with the window as it is now, so no scroll is asked for.
    desktop.reveal_editor_caret(apps::DesktopState::EditorBefore { 1, 3, 3 });
    EXPECT_FALSE(desktop.windows[1].scroll.reveal);
    desktop.reveal_editor_caret(std::nullopt);
    // Window 2 is not on this desktop; a record of a missing window is passed over.
    desktop.reveal_editor_caret(apps::DesktopState::EditorBefore { 2, 0, 0 });
    EXPECT_FALSE(desktop.windows[1].scroll.reveal);
    desktop.reveal_editor_caret(apps::DesktopState::EditorBefore { 1, 2, 3 });
    EXPECT_EQ(desktop.windows[1].scroll.reveal, "text");
}

} // namespace
