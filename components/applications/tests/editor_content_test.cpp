// The plain text editor's content: headers, rows, the "text" pane's snapping and
// reveal, the caret and the bottom bars.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app_content_support.hpp"
#include "desktop_scene_support.hpp"

namespace {

using namespace hv::applications;
using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;

// The cursor is a byte offset into the UTF-8 text, not a count of characters, and is passed on
// unchecked, so tests can place it past the end or in the middle of a character.
AppState editor(std::string text, std::size_t cursor, std::string path = "")
{
    AppState state;
    state.value = AppState::Editor { std::move(path), std::move(text), cursor, false };
    return state;
}

// "line 0\nline 1\n...": `count` lines.
std::string numbered(int count)
{
    // No newline follows the last line, so `count` lines give exactly `count` rows; a trailing one
    // would add an empty row and change the extents the scroll tests expect.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += fmt::format("{}line {}", i == 0 ? "" : "\n", i);
    return text;
}

// The byte offset of the start of line `line` of numbered().
std::size_t line_start(const std::string& text, int line)
{
    std::size_t at = 0;
    for (int i = 0; i < line; ++i)
        at = text.find('\n', at) + 1;
    return at;
}

// The result refers into the scene passed in, so the scene has to outlive it.
const hv::scene::ScrollArea& text_area(const hv::scene::Scene& scene)
{
    for (const auto& area : scene.scrolls)
        if (area.target == "pane:text")
            return area;
    // Records the failure without stopping, as a function that returns a value cannot use ASSERT;
    // the static empty area gives the caller a valid reference to go on with.
    ADD_FAILURE() << "no text pane";
    static const hv::scene::ScrollArea none {};
    return none;
}

// The region's id, naming the first row in view.
std::string region_id(const hv::scene::Scene& scene)
{
    // The id is `editor-text:<row>` without wrapping and `editor-text:<row>:<columns>` with it, so
    // a prefix test finds both forms.
    for (const auto& node : scene.nodes)
        if (node.interaction && node.interaction->starts_with("editor-text"))
            return *node.interaction;
    return {};
}

// The caret has no id, so it is recognised by its form: a rounded box without interaction, as tall
// as an 18 pixel row. Its width is no criterion, being 1 in the windows look and 2 in the touch
// looks. Null means that no caret was drawn.
const hv::scene::Node* caret(const hv::scene::Scene& scene)
{
    for (const auto& node : scene.nodes)
        if (std::holds_alternative<hv::scene::RoundedBox>(node.primitive.value) && !node.interaction
            && node.bounds.height == 18)
            return &node;
    return nullptr;
}

TEST(EditorContent, EmptyDocumentHasOneRowAndTheCaretAtItsStart)
{
    Content content(DesktopTheme::windows, 600, 400);
    auto scene = content.draw(editor("", 0)).scene;
    auto rows = mono(scene);
    ASSERT_EQ(rows.size(), 1u);
    // The row is 600 - 12 - 12 = 576 wide and starts at 46, which is 36 for the header plus a
    // margin of 10. An empty document still gets this one row, so the caret has a place to stand.
    EXPECT_EQ(box_of(rows[0]->bounds), (Box { 12, 46, 576, 18 }));
    ASSERT_TRUE(caret(scene));
    EXPECT_EQ(box_of(caret(scene)->bounds), (Box { 12, 46, 1, 18 }));
    EXPECT_EQ(texts(scene, "Ln 1, Col 1").size(), 1u);
    EXPECT_EQ(texts(scene, "0 characters").size(), 1u);
    EXPECT_EQ(region_id(scene), "editor-text:0");
    const auto& region = target(scene, "editor-text:0");
    EXPECT_EQ(region.semantic->role, "textbox");
    EXPECT_EQ(region.semantic->label, "Document text");
    EXPECT_EQ(box_of(region.bounds), (Box { 12, 46, 576, 400 - 36 - 26 - 10 }));
    EXPECT_EQ(text_area(scene).extent, 18u);
}

// The widths sit on both sides of two limits: the character count needs more than 560 pixels and
// the three fields need more than 420. The cursor position is shown at every width tested.
TEST(EditorContent, WindowsHeaderAndStatusByWidth)
{
    struct Case {
        std::uint32_t width;
        bool count, fields;
    };
    for (auto c : { Case { 600, true, true }, Case { 561, true, true }, Case { 560, false, true }, Case { 500, false, true },
             Case { 421, false, true }, Case { 420, false, false }, Case { 400, false, false } }) {
        SCOPED_TRACE(c.width);
        Content content(DesktopTheme::windows, c.width, 300);
        // The text has 8 bytes but 7 characters, counting the newline and taking ö as one. Offset
        // 7 falls inside the two bytes of ö, so the column is that of the ö itself, the third.
        auto scene = content.draw(editor("one\ntwö", 7)).scene;
        EXPECT_EQ(texts(scene, "Ln 2, Col 3").size(), 1u);
        EXPECT_EQ(texts(scene, "7 characters").size(), c.count ? 1u : 0u);
        for (auto field : { "100%", "Unix (LF)", "UTF-8" }) {
            EXPECT_EQ(labelled(scene, field).size(), c.fields ? 1u : 0u);
            if (c.fields) {
                EXPECT_TRUE(is_disabled(scene, field));
            }
        }
        EXPECT_EQ(target(scene, "shell:panel:file").semantic->label, "File");
        // The button keeps to the right edge: at width 600 it spans 560 to 592, leaving 8 pixels.
        EXPECT_EQ(box_of(target(scene, "shell:panel:app-settings").bounds), (Box { std::int32_t(c.width) - 40, 3, 32, 29 }));
    }
    Content one(DesktopTheme::windows, 600, 300);
    EXPECT_EQ(texts(one.draw(editor("é", 0)).scene, "1 character").size(), 1u);
}

// Offsets are turned into characters before they are shown. In "héllo\nwörld" byte 10 is the r,
// after w and the two-byte ö, hence column 3. Byte 2 of "héllo" lies inside é and counts as its
// start, column 2. An offset of 99 is cut to the end of the text, the empty third line of "a\n\n".
TEST(EditorContent, PositionTextCountsCharacters)
{
    struct Case {
        std::string text;
        std::size_t cursor;
        const char* expected;
    };
    for (const auto& c : { Case { "héllo\nwörld", 10, "Ln 2, Col 3" }, Case { "héllo", 2, "Ln 1, Col 2" },
             Case { "a\n\n", 99, "Ln 3, Col 1" }, Case { "abc", 3, "Ln 1, Col 4" } }) {
        SCOPED_TRACE(c.expected);
        Content content(DesktopTheme::windows, 600, 300);
        EXPECT_EQ(texts(content.draw(editor(c.text, c.cursor)).scene, c.expected).size(), 1u);
    }
}

// Without a path the title is "New Note" and the action is shown disabled, with no `editor-save`
// target. With a path the title is the file's name and the same label becomes a working button.
TEST(EditorContent, TouchNavigationBar)
{
    struct Case {
        DesktopTheme look;
        const char* action;
    };
    for (auto c : { Case { DesktopTheme::ios, "Done" }, Case { DesktopTheme::android, "Save" } }) {
        SCOPED_TRACE(c.action);
        Content content(c.look, 390, 700);
        auto fresh = content.draw(editor("", 0)).scene;
        ASSERT_EQ(texts(fresh, "New Note").size(), 1u);
        EXPECT_TRUE(std::holds_alternative<hv::scene::UiTextBold>(texts(fresh, "New Note")[0]->primitive.value));
        EXPECT_TRUE(is_disabled(fresh, c.action));
        EXPECT_FALSE(has_target(fresh, "editor-save"));

        auto saved = content.draw(editor("", 0, "/home/ada/notes/todo.txt")).scene;
        EXPECT_EQ(texts(saved, "todo.txt").size(), 1u);
        const auto& save = target(saved, "editor-save");
        EXPECT_EQ(save.semantic->label, c.action);
        EXPECT_EQ(box_of(save.bounds), (Box { 390 - 76, 6, 64, 32 }));
        EXPECT_TRUE(has_target(saved, "shell:new"));
        EXPECT_TRUE(is_disabled(saved, "Markup"));
        // Touch looks always wrap: 390 - 18 - 12 = 360 pixels, 45 columns.
        EXPECT_EQ(region_id(saved), "editor-text:0:45");
        ASSERT_TRUE(caret(saved));
        EXPECT_EQ(box_of(caret(saved)->bounds), (Box { 18, 54, 2, 18 }));
    }
}

TEST(EditorContent, WordWrapSetting)
{
    std::string line(200, 'w');
    // One `Content` serves both draws, so the change of its settings below must take effect at the
    // next draw.
    Content content(DesktopTheme::macos, 400, 300);
    auto plain = content.draw(editor(line, 0)).scene;
    EXPECT_EQ(region_id(plain), "editor-text:0");
    EXPECT_EQ(mono(plain).size(), 1u);

    // 400 - 12 - 12 = 376 pixels: 47 columns, so the line takes five rows.
    content.settings.word_wrap = true;
    auto wrapped = content.draw(editor(line, 0)).scene;
    EXPECT_EQ(region_id(wrapped), "editor-text:0:47");
    auto rows = mono(wrapped);
    // 200 characters at 47 a row fill four rows with 188 and leave 12 for the fifth. The run has
    // no blanks, so it is broken inside the word.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(any_text(*rows[0]), std::string(47, 'w'));
    EXPECT_EQ(rows[1]->bounds.y, 10 + 18);
}

// The view starts on a whole row while the scroll area keeps the pixel offset: 25 / 18 gives row
// 1, drawn at the top margin, yet the area still reports 25. Offsets outside the range are limited
// to 0 and 90 * 18 = 1620.
TEST(EditorContent, StoredOffsetsSnapToWholeRows)
{
    // A view of 10 rows ((198 - 18) / 18) over 100 rows: rows 0 to 90 can start it.
    auto text = numbered(100);
    struct Case {
        const char* name;
        std::int32_t stored;
        int top;
        std::int32_t offset; // of the pane's scroll area
    };
    for (auto c : { Case { "between rows: the row holding the offset starts the view", 25, 1, 25 },
             Case { "on a row", 36, 2, 36 }, Case { "negative counts as 0", -40, 0, 0 },
             Case { "past the end: the last full view", 100000, 90, 90 * 18 } }) {
        SCOPED_TRACE(c.name);
        Content content(DesktopTheme::macos, 400, 198);
        hv::applications::desktop_scene::scroll::Scroll scroll;
        scroll.offsets["text"] = c.stored;
        auto painter = content.draw(editor(text, 0), scroll);
        auto rows = mono(painter.scene);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(any_text(*rows[0]), fmt::format("line {}", c.top));
        EXPECT_EQ(rows[0]->bounds.y, 10);
        EXPECT_EQ(region_id(painter.scene), fmt::format("editor-text:{}", c.top));
        EXPECT_EQ(text_area(painter.scene).offset, c.offset);
        EXPECT_EQ(text_area(painter.scene).extent, 1800u);
        // Without a reveal the stored state is handed back as it came.
        EXPECT_EQ(painter.scroll.offsets.at("text"), c.stored);
    }
}

// A reveal moves the view by the least that shows the caret. With ten rows in view, row 50 below
// it becomes the last, so the top is 50 - 9 = 41; row 5 above it becomes the first; row 7 is
// already within rows 3 to 12.
TEST(EditorContent, RevealBringsTheCaretRowIntoView)
{
    auto text = numbered(100);
    struct Case {
        const char* name;
        std::int32_t stored;
        int caret_line;
        int top;
    };
    for (auto c : { Case { "below the view: the caret row becomes the last", 0, 50, 41 },
             Case { "above the view: the caret row becomes the first", 60 * 18, 5, 5 },
             Case { "inside the view: nothing moves", 3 * 18, 7, 3 } }) {
        SCOPED_TRACE(c.name);
        Content content(DesktopTheme::macos, 400, 198);
        hv::applications::desktop_scene::scroll::Scroll scroll;
        scroll.offsets["text"] = c.stored;
        // Names the pane by the same key as its entry in `offsets`.
        scroll.reveal = "text";
        auto painter = content.draw(editor(text, line_start(text, c.caret_line)), scroll);
        EXPECT_EQ(region_id(painter.scene), fmt::format("editor-text:{}", c.top));
        EXPECT_EQ(text_area(painter.scene).offset, c.top * 18);
        ASSERT_TRUE(caret(painter.scene));
        EXPECT_EQ(caret(painter.scene)->bounds.y, 10 + 18 * (c.caret_line - c.top));
        // The request is done: the view's offset is stored and the reveal cleared.
        EXPECT_EQ(painter.scroll.offsets.at("text"), c.top * 18);
        EXPECT_FALSE(painter.scroll.reveal);
    }
}

TEST(EditorContent, WithoutStoredOffsetTheCaretRowEndsTheView)
{
    auto text = numbered(100);
    Content content(DesktopTheme::ubuntu, 400, 198);
    // The caret is at the end, on row 99, so the view covers rows 90 to 99. This position is only
    // worked out for the drawing and not stored, as the empty offsets below show.
    auto painter = content.draw(editor(text, text.size()));
    EXPECT_EQ(region_id(painter.scene), "editor-text:90");
    EXPECT_EQ(text_area(painter.scene).offset, 90 * 18);
    EXPECT_EQ(any_text(*mono(painter.scene).back()), "line 99");
    EXPECT_TRUE(painter.scroll.offsets.empty());

    // A caret out of view draws no caret.
    hv::applications::desktop_scene::scroll::Scroll scroll;
    // A stored 0 is not the same as no entry: it holds the view on rows 0 to 9 although the caret
    // is on row 99.
    scroll.offsets["text"] = 0;
    auto away = content.draw(editor(text, text.size()), scroll);
    EXPECT_FALSE(caret(away.scene));
    EXPECT_EQ(mono(away.scene).size(), 10u);
}

} // namespace
