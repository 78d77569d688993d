// The terminal window's content and the finishing rules every content gets.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <set>

#include "app_content_support.hpp"
#include "desktop_scene_support.hpp"

namespace {

using namespace hv::applications;
using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using app_content::TerminalLine;
using hv::scene::Color;

// Wraps one Terminal in an AppState for Content::draw. The tests fix the meaning of the numbers:
// cursor is a byte offset into input, and scroll counts lines back from the end of the transcript.
// An empty prompt is stored here as it is and comes out as "$ " when drawn.
AppState terminal(std::vector<TerminalEntry> transcript, std::string input = "", std::size_t cursor = 0,
    std::size_t scroll = 0, std::string prompt = "")
{
    AppState state;
    AppState::Terminal t;
    t.input = std::move(input);
    t.prompt = std::move(prompt);
    t.transcript = std::move(transcript);
    t.cursor = cursor;
    t.scroll = scroll;
    state.value = std::move(t);
    return state;
}

// Fills the entry directly and not through TerminalEntry::make, so an output given here reaches
// the drawing code uncut and unrepaired, even the 5000 characters used below. A nonzero code makes
// the drawing add an exit line.
TerminalEntry entry(std::string command, std::string out = "", std::string err = "", std::int32_t code = 0)
{
    return TerminalEntry { "$", std::move(command), std::move(out), std::move(err), code };
}

// The monospace lines' texts, in order.
std::vector<std::string> lines(const hv::scene::Scene& scene)
{
    // The prompt and the input are monospace nodes too and come after the transcript, so an
    // expected list ends with those two, the input as an empty string when nothing is typed.
    std::vector<std::string> out;
    for (const auto* node : mono(scene))
        out.push_back(any_text(*node));
    return out;
}

Color color_of(const hv::scene::Node& node) { return std::get<hv::scene::Text>(node.primitive.value).color; }

// The caret: the rounded box drawn last before any scroll bar.
const hv::scene::Node& caret(const hv::scene::Scene& scene)
{
    // Returns the first match in drawing order. The height of 16 is what tells the caret from the
    // scroll thumb, also a rounded box, which is 72 high in ScrollBarGeometry.
    for (const auto& node : scene.nodes)
        if (std::holds_alternative<hv::scene::RoundedBox>(node.primitive.value) && !node.interaction
            && node.bounds.height == 16)
            return node;
    // ADD_FAILURE records the failure and goes on, so a node must still be returned. It is static
    // because the caller gets a reference that outlives this call.
    ADD_FAILURE() << "no caret";
    static const hv::scene::Node none;
    return none;
}

TEST(WrapInto, SplitsLinesAndWraps)
{
    struct Case {
        const char* name;
        std::string_view text;
        std::size_t columns;
        std::vector<std::string> expected;
    };
    // Widths are counted in columns, not bytes or characters: with 4 columns, ten letters give
    // rows of 4, 4 and 2, while 日本 already fills a row with two characters of two columns.
    const Case cases[] = {
        { "empty text adds nothing", "", 10, {} },
        { "final line feed starts no line", "a\n", 10, { "a" } },
        { "carriage return before a feed is dropped", "a\r\nb\r\n", 10, { "a", "b" } },
        { "a lone carriage return stays", "a\rb", 10, { "a\rb" } },
        { "empty lines inside stay", "a\n\nb", 10, { "a", "", "b" } },
        { "a lone feed is one empty line", "\n", 10, { "" } },
        { "long lines wrap", "abcdefghij", 4, { "abcd", "efgh", "ij" } },
        { "wide characters take two columns", "日本語", 4, { "日本", "語" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The line already in the list shows that wrap_into appends and leaves earlier lines
        // alone; hence the size is one more than expected and the new lines start at index 1.
        std::vector<TerminalLine> out { { "kept", Color { 1, 2, 3, 4 } } };
        app_content::wrap_into(out, c.text, Color { 9, 9, 9, 255 }, c.columns);
        ASSERT_EQ(out.size(), c.expected.size() + 1);
        EXPECT_EQ(out[0].first, "kept");
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(out[i + 1].first, c.expected[i]);
            EXPECT_EQ(out[i + 1].second, (Color { 9, 9, 9, 255 }));
        }
    }
}

TEST(TerminalContent, EmptyTranscriptShowsThePromptAndTheCaret)
{
    struct Case {
        DesktopTheme look;
        std::int32_t margin;
        std::uint32_t caret_width;
        Color background;
    };
    // A cell is 8 wide and a row 19 high. The prompt "$ " takes two cells, so the caret starts 16
    // past the margin: x 24 on the desktops, 30 on the phones, where it is a bar of 2 pixels and
    // not a full cell.
    for (auto c : { Case { DesktopTheme::macos, 8, 8, { 255, 255, 255, 255 } },
             Case { DesktopTheme::windows, 8, 8, { 12, 12, 12, 255 } },
             Case { DesktopTheme::ubuntu, 8, 8, { 0x30, 0x0A, 0x24, 255 } },
             Case { DesktopTheme::ios, 14, 2, { 0, 0, 0, 255 } },
             Case { DesktopTheme::android, 14, 2, { 0x12, 0x14, 0x16, 255 } } }) {
        SCOPED_TRACE(platform_word(c.look));
        Content content(c.look, 400, 300);
        auto scene = content.draw(terminal({})).scene;
        EXPECT_EQ(scene.background, c.background);
        EXPECT_EQ(lines(scene), (std::vector<std::string> { "$ ", "" }));
        EXPECT_EQ(box_of(mono(scene)[0]->bounds), (Box { c.margin, c.margin, 400 - 2 * c.margin, 19 }));
        EXPECT_EQ(box_of(caret(scene).bounds), (Box { c.margin + 16, c.margin + 1, c.caret_width, 16 }));
        EXPECT_EQ(scene.nodes.front().id, app_content::content_first_id);
        EXPECT_FALSE(has_target(scene, "terminal-scroll:1"));
    }
}

TEST(TerminalContent, TranscriptLinesTakeTheirColours)
{
    Content content(DesktopTheme::ubuntu, 400, 300);
    auto scene = content.draw(terminal({ entry("ls"), entry("false", "", "", 2), entry("cat x", "one\ntwo\n", "oops") })).scene;
    EXPECT_EQ(lines(scene), (std::vector<std::string> { "$ ls", "$ false", "[exit 2]", "$ cat x", "one", "two", "oops", "$ ", "" }));
    auto nodes = mono(scene);
    // The indexes below count the lines of the list above: 0 is a command, 2 the exit line, 4
    // output and 6 error output. The exit line shares the colour of error output.
    Color echo { 0x8A, 0xE2, 0x34, 255 }, output { 255, 255, 255, 255 }, error { 0xEF, 0x29, 0x29, 255 };
    EXPECT_EQ(color_of(*nodes[0]), echo);
    EXPECT_EQ(color_of(*nodes[2]), error);
    EXPECT_EQ(color_of(*nodes[4]), output);
    EXPECT_EQ(color_of(*nodes[6]), error);
    EXPECT_EQ(nodes[1]->bounds.y, 8 + 19);
}

TEST(TerminalContent, LongLineWrapsAtTheColumnCount)
{
    Content content(DesktopTheme::windows, 400, 300);
    // The width 400 less two margins of 8 leaves 384, which is 48 columns of 8. The 100 characters
    // make rows of 48, 48 and 4; with the command, the prompt and the input that is six nodes.
    auto scene = content.draw(terminal({ entry("echo", std::string(100, 'x')) })).scene;
    auto shown = lines(scene);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[1], std::string(48, 'x'));
    EXPECT_EQ(shown[2], std::string(48, 'x'));
    EXPECT_EQ(shown[3], std::string(4, 'x'));
}

TEST(TerminalContent, ScrollMovesTheViewBackAndStopsAtTheTop)
{
    // 30 lines in a view of 10 rows: (225 - 16 - 19) / 19.
    std::vector<TerminalEntry> transcript;
    for (int i = 0; i < 30; ++i)
        transcript.push_back(entry(fmt::format("c{}", i)));
    struct Case {
        std::size_t scroll;
        int first_line;
        std::optional<std::string> back, forward;
    };
    for (auto c : { Case { 0, 20, "terminal-scroll:10", std::nullopt },
             Case { 3, 17, "terminal-scroll:13", "terminal-scroll:0" },
             Case { 15, 5, "terminal-scroll:25", "terminal-scroll:5" },
             Case { 1000, 0, std::nullopt, "terminal-scroll:10" } }) {
        SCOPED_TRACE(c.scroll);
        Content content(DesktopTheme::macos, 400, 225);
        auto scene = content.draw(terminal(transcript, "", 0, c.scroll)).scene;
        auto shown = lines(scene);
        ASSERT_EQ(shown.size(), 12u);
        EXPECT_EQ(shown.front(), fmt::format("$ c{}", c.first_line));
        EXPECT_EQ(shown[9], fmt::format("$ c{}", c.first_line + 9));
        auto back = labelled(scene, "Scroll back");
        auto forward = labelled(scene, "Scroll forward");
        ASSERT_EQ(back.size(), c.back ? 1u : 0u);
        ASSERT_EQ(forward.size(), c.forward ? 1u : 0u);
        if (c.back) {
            EXPECT_EQ(back[0]->interaction, c.back);
        }
        if (c.forward) {
            EXPECT_EQ(forward[0]->interaction, c.forward);
        }
    }
}

TEST(TerminalContent, ViewStartsAndEndsInsideLongOutputs)
{
    // One output of 30 lines, wrapped ones among them, between two commands: the view
    // of 10 rows cuts it on both sides.
    std::string out;
    for (int i = 0; i < 28; ++i)
        out += fmt::format("o{}\n", i);
    out += std::string(60, 'w') + "\n"; // two rows at 48 columns
    Content content(DesktopTheme::windows, 400, 225);
    auto scene = content.draw(terminal({ entry("first"), entry("cat", out, "é\r\n"), entry("last") }, "", 0, 12)).scene;
    // 34 lines: "$ first", "$ cat", o0..o27, two rows of w, "é", "$ last"; rows 12 to 21.
    std::vector<std::string> expected;
    for (int i = 10; i < 20; ++i)
        expected.push_back(fmt::format("o{}", i));
    expected.insert(expected.end(), { "$ ", "" });
    EXPECT_EQ(lines(scene), expected);
    auto bottom = lines(content.draw(terminal({ entry("first"), entry("cat", out, "é\r\n"), entry("last") })).scene);
    EXPECT_EQ(std::vector<std::string>(bottom.begin(), bottom.begin() + 10),
        (std::vector<std::string> { "o22", "o23", "o24", "o25", "o26", "o27", std::string(48, 'w'), std::string(12, 'w'), "é", "$ last" }));
}

TEST(TerminalContent, ScrollBarGeometry)
{
    // 30 lines, 10 rows, track 217: thumb 72, free 145; at the top pos is 0.
    std::vector<TerminalEntry> transcript;
    for (int i = 0; i < 30; ++i)
        transcript.push_back(entry("x"));
    Content content(DesktopTheme::macos, 400, 225);
    auto scene = content.draw(terminal(transcript, "", 0, 10)).scene;
    // start = 10, pos = 10 * 145 / 20 = 72.
    EXPECT_EQ(box_of(labelled(scene, "Scroll back")[0]->bounds), (Box { 391, 4, 8, 72 }));
    // The two regions and the thumb share out the track without gaps: back from 4 to 76, the thumb
    // to 148, forward to 221. The odd pixel left by halving 145 goes to the forward region.
    EXPECT_EQ(box_of(labelled(scene, "Scroll forward")[0]->bounds), (Box { 391, 72 + 72 + 4, 8, 145 - 72 }));
    const auto& thumb = scene.nodes.back();
    EXPECT_EQ(box_of(thumb.bounds), (Box { 393, 76, 4, 72 }));
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(thumb.primitive.value).fill, (Color { 128, 128, 128, 150 }));
}

TEST(TerminalContent, CaretFollowsTheCursorInColumns)
{
    struct Case {
        const char* name;
        std::string input;
        std::size_t cursor;
        std::int32_t column; // after the prompt "$ "
    };
    // The cursor counts bytes and the caret columns. In héllo the é holds bytes 1 and 2, so 3
    // means after two characters; 2 is not a character boundary and is treated like the end. The
    // three bytes of 日 take two columns.
    const Case cases[] = {
        { "at the start", "héllo", 0, 0 },
        { "after a two-byte character", "héllo", 3, 2 },
        { "inside a two-byte character goes after the input", "héllo", 2, 5 },
        { "past the end", "héllo", 99, 5 },
        { "after a wide character", "日本", 3, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Content content(DesktopTheme::macos, 400, 300);
        auto scene = content.draw(terminal({}, c.input, c.cursor)).scene;
        EXPECT_EQ(caret(scene).bounds.x, 8 + 8 * (2 + c.column));
    }
}

TEST(TerminalContent, PromptAndInputRegions)
{
    Content content(DesktopTheme::macos, 400, 300);
    auto scene = content.draw(terminal({ entry("ls") }, "pwd", 3, 0, "ada@lab:~$")).scene;
    EXPECT_EQ(lines(scene), (std::vector<std::string> { "$ ls", "ada@lab:~$ ", "pwd" }));
    // The input starts after the prompt's 11 columns, on the second row.
    EXPECT_EQ(box_of(mono(scene)[2]->bounds), (Box { 8 + 88, 27, 400 - 16 - 88, 19 }));
    // Two regions cover the input: a textbox over the whole content and a button over just the
    // typed line, from x 96 to the right margin at 392.
    const auto& input = target(scene, "terminal-input");
    EXPECT_EQ(box_of(input.bounds), (Box { 0, 0, 400, 300 }));
    EXPECT_EQ(input.semantic->role, "textbox");
    EXPECT_EQ(input.semantic->label, "Terminal command input");
    const auto& line = target(scene, "terminal-line");
    EXPECT_EQ(box_of(line.bounds), (Box { 96, 27, 296, 19 }));
    EXPECT_EQ(line.semantic->role, "button");
}

TEST(ContentFinishing, EveryClipIsCutToTheContent)
{
    // A terminal so narrow that the input's region reaches past it, and a long transcript.
    std::vector<TerminalEntry> transcript;
    for (int i = 0; i < 40; ++i)
        transcript.push_back(entry("x"));
    Content content(DesktopTheme::windows, 60, 120);
    // The prompt with its space is 15 columns, 120 pixels, twice the width of the content, so the
    // input and the caret start beyond the right edge.
    auto scene = content.draw(terminal(transcript, std::string(30, 'y'), 30, 0, "a-long-prompt$")).scene;
    for (const auto& node : scene.nodes) {
        ASSERT_TRUE(node.clip);
        auto clip = *node.clip;
        EXPECT_GE(clip.x, 0);
        EXPECT_GE(clip.y, 0);
        // The sum is taken in 64 bits, since x + width in 32 bits could wrap and pass the check.
        EXPECT_LE(std::int64_t(clip.x) + clip.width, 60);
        EXPECT_LE(std::int64_t(clip.y) + clip.height, 120);
    }
    // A node without a clip of its own gets the content's, even lying outside it.
    EXPECT_EQ(box_of(*caret(scene).clip), (Box { 0, 0, 60, 120 }));

    // A pane's clip is cut to the content, or emptied when wholly outside: the
    // editor's rows pane starts at 10 on macOS and at 46 on Windows.
    AppState note;
    note.value = AppState::Editor { "", "text", 0, false };
    Content small(DesktopTheme::macos, 60, 20);
    auto row = mono(small.draw(note).scene);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(box_of(*row[0]->clip), (Box { 0, 10, 60, 10 }));
    Content below(DesktopTheme::windows, 60, 30);
    row = mono(below.draw(note).scene);
    ASSERT_EQ(row.size(), 1u);
    // At 46 the pane lies wholly below a content of 30. The clip becomes an empty rectangle at the
    // origin, not one with a negative height, and the row's node stays in the scene.
    EXPECT_EQ(box_of(*row[0]->clip), (Box { 0, 0, 0, 0 }));
}

TEST(ContentFinishing, BrowserDrawsNothingAndTinyAreasStillDraw)
{
    AppState browser;
    browser.value = AppState::Browser { "https://example.com/" };
    Content content(DesktopTheme::macos, 0, 0);
    auto painter = content.draw(browser);
    EXPECT_TRUE(painter.scene.nodes.empty());
    EXPECT_EQ(painter.scene.width, 1u);
    EXPECT_EQ(painter.scene.typeface, hv::text::Typeface::inter);
    auto tiny = content.draw(terminal({ entry("ls", std::string(5000, 'z')) }, "abc", 1)).scene;
    EXPECT_FALSE(tiny.nodes.empty());
}

TEST(ContentFinishing, ExtremeSizesAndValuesDraw)
{
    // Every kind in every look at sizes from one pixel to past the signed range, with
    // cursors, scrolls, selections and history positions at their limits.
    constexpr auto most = std::numeric_limits<std::size_t>::max();
    AppState editor;
    editor.value = AppState::Editor { "/x/y", "ab\ncé", most, true };
    auto tab = FileTab::at("/a/b");
    tab.set_names({ "c/", "d", ".e" });
    tab.selected = most;
    tab.position = most;
    tab.rename = Rename { "d", std::string(300, 'n') };
    AppState files;
    files.value = AppState::Files { { tab, tab }, most };
    std::vector<TerminalEntry> transcript { entry("ls", "out\n", "err", std::numeric_limits<std::int32_t>::min()) };
    const AppState states[] = { terminal(transcript, "héllo", most, most), editor, files };
    // 0 is below the smallest size that is drawn, and 3,000,000,000 fits an unsigned 32-bit number
    // but not a signed one, where sums of positions and sizes would overflow.
    for (std::uint32_t width : { 0u, 1u, 7u, 100'000u, 3'000'000'000u }) {
        for (std::uint32_t height : { 0u, 1u, 9u, 3'000'000'000u }) {
            for (std::size_t look = 0; look < 5; ++look) {
                for (const auto& state : states) {
                    SCOPED_TRACE(fmt::format("{}x{} {} {}", width, height, look, state.value.index()));
                    Content content(DesktopTheme(look), width, height);
                    auto scene = content.draw(state).scene;
                    ASSERT_FALSE(scene.nodes.empty());
                    std::set<std::uint64_t> ids;
                    for (const auto& node : scene.nodes) {
                        EXPECT_TRUE(ids.insert(node.id).second);
                        // Compared with the size in env and not the one asked for, because a width
                        // of 0 is drawn as 1.
                        EXPECT_LE(std::int64_t(node.clip->x) + node.clip->width, std::int64_t(content.env.width));
                        EXPECT_LE(std::int64_t(node.clip->y) + node.clip->height, std::int64_t(content.env.height));
                    }
                }
            }
        }
    }
    Content windows(DesktopTheme::windows, 900, 500);
    // A history position past the last folder counts as the newest one, so there is nowhere to go
    // forward.
    EXPECT_TRUE(is_disabled(windows.draw(files).scene, "Forward"));
}

} // namespace
