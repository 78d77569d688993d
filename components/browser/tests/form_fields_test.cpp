/*
 * Exercises the state a window keeps for the page it shows: typed field values and focus, element
 * and form lookup, scroll offsets, and the check of images and pages. Most tests get their window
 * from showing(), which commits one page into the first tab, and then read or alter tabs[0]
 * directly. Steps within a test build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "hv/browser/browser_state.hpp"
#include "hv/browser/page_search.hpp"
#include "history_pages.hpp"

namespace {

using namespace hv;
using namespace hv::browser;
using namespace hv::browser::page_scene::testing;
using hv::browser::testing::valued_input;
using protocol::Elements;
using page_scene::testing::text;

// Committing the page gives the tab a history entry, which the asset tests below reach as
// history[0].
BrowserState showing(std::vector<PageElement> elements)
{
    BrowserState state;
    Page page;
    page.title = "Form";
    page.elements = std::move(elements);
    state.commit(HistoryEntry { .url = "https://a.test/", .content = std::move(page), .status = 200 }, false);
    return state;
}

TEST(FormFields, FillAndTypeIntoKnownInputs)
{
    BrowserState state = showing({ valued_input("q", "start"), button("go", "Go") });
    // fill replaces the whole value, "start" becoming "ada", and also moves the focus; text then
    // appends to the focused input, newline included.
    ASSERT_TRUE(state.fill("q", "ada"));
    EXPECT_EQ(state.tabs[0].fields.at("q"), "ada");
    EXPECT_EQ(state.tabs[0].focused, "q");
    ASSERT_TRUE(state.text(" lovelace\n"));
    EXPECT_EQ(state.tabs[0].fields.at("q"), "ada lovelace\n");

    // "go" exists on the page but is a button, so it is refused just like an unknown input, with
    // the id in the message.
    auto missing = state.fill("go", "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "not_found");
    EXPECT_EQ(missing.error().message, "input go");

    // A focus that names no input on the page is a different error from having no focus at all,
    // which is checked after the reset.
    state.tabs[0].focused = "gone";
    auto stray = state.text("x");
    ASSERT_FALSE(stray);
    EXPECT_EQ(stray.error().code, "not_found");
    EXPECT_EQ(stray.error().message, "input");

    // Resetting brings back the page's initial value and also drops the focus, so the next text
    // call fails with "invalid".
    state.reset_fields();
    EXPECT_EQ(state.tabs[0].fields.at("q"), "start");
    auto unfocused = state.text("x");
    ASSERT_FALSE(unfocused);
    EXPECT_EQ(unfocused.error().code, "invalid");
    EXPECT_EQ(unfocused.error().message, "no focused input");
}

TEST(FormFields, HasInputOnlyForInputs)
{
    // "deep" sits inside a row, so the search has to descend into containers.
    BrowserState state = showing({ button("b", "B"), hyperlink("l", "L"), row("r", { valued_input("deep", "") }),
        styled("s", "not a container") });
    EXPECT_TRUE(state.has_input("deep"));
    EXPECT_FALSE(state.has_input("b"));
    EXPECT_FALSE(state.has_input("l"));
    EXPECT_FALSE(BrowserState {}.has_input("deep"));
}

TEST(FormFields, SearchesFindTheOutermostForm)
{
    Elements page { text("intro", "x"),
        form("outer", { group("g", { form("inner", { valued_input("q", "") }) }), button("send", "Send") }),
        form("other", { valued_input("r", "") }), card("c", { hyperlink("deep", "D") }) };
    // These references point into page, and the checks below compare addresses, so page must not
    // be changed or copied from here on. They prove that the searches return the elements in
    // place.
    const auto& outer = std::get<PageElement::Form>(page[1].value);
    const auto& other = std::get<PageElement::Form>(page[2].value);
    const auto& inner = std::get<PageElement::Form>(std::get<PageElement::Group>(outer.children[0].value).children[0].value);

    EXPECT_EQ(find(page, "deep"), &std::get<PageElement::Card>(page[3].value).children[0]);
    EXPECT_EQ(find(page, "send"), &outer.children[1]);
    EXPECT_EQ(find(page, "nothing"), nullptr);

    struct Case {
        const char* id;
        const Elements* scope;
        const PageAction* action;
    };
    // The outermost form wins: "q" lies in "inner" yet yields the scope and action of "outer". A
    // form's own id finds its scope but no action, since a form is not its own parent; "inner"
    // gets the action of "outer" for the same reason. Ids outside a form give null for both.
    const Case cases[] = {
        { "q", &outer.children, &outer.action },
        { "send", &outer.children, &outer.action },
        { "outer", &outer.children, nullptr },
        { "inner", &outer.children, &outer.action },
        { "other", &other.children, nullptr },
        { "r", &other.children, &other.action },
        { "intro", nullptr, nullptr },
        { "deep", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(find_form_scope(page, c.id), c.scope);
        EXPECT_EQ(parent_form(page, c.id), c.action);
    }
    (void)inner;
}

TEST(FormFields, ScrollPaneMovesOnlyWhatExists)
{
    BrowserState state = showing({ row("gallery", { text("t", "x") }), group("g", { row("", {}) }) });
    // A non-zero start makes the first step a real move: -40 is clamped to 0, which differs from
    // 12. The second step clamps to 0 again and so reports no move.
    state.tabs[0].scroll_y = 12;
    struct Step {
        const char* pane;
        std::int32_t offset;
        bool horizontal;
        bool moved;
    };
    // All steps share one state. A row without an entry counts as being at 0, so offset 0 moves
    // nothing and 50 moves it once. Rows need the "row:" prefix and an id that belongs to a row,
    // which "t" does not; "row:" alone addresses the nested row whose id is empty.
    const Step steps[] = {
        { "page", -40, false, true },
        { "page", -40, false, false },
        { "page", 30, true, false },
        { "row:gallery", 0, true, false },
        { "row:gallery", 50, false, true },
        { "row:gallery", 50, true, false },
        { "gallery", 70, true, false },
        { "row:nothing", 70, true, false },
        { "row:t", 70, true, false },
        { "row:", 5, true, true },
        { "other", 5, false, false },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.pane << " " << s.offset << " " << s.horizontal);
        EXPECT_EQ(state.scroll_pane(s.pane, s.offset, s.horizontal), s.moved);
    }
    EXPECT_EQ(state.tabs[0].scroll_y, 0);
    // Keys are row ids without the prefix, and the refused panes have left no entry behind.
    EXPECT_EQ(state.tabs[0].scroll_x, (std::map<std::string, std::int32_t> { { "", 5 }, { "gallery", 50 } }));

    // With no page committed the page offset can still move, but no row exists to scroll.
    BrowserState blank;
    EXPECT_TRUE(blank.scroll_pane("page", 10, false));
    EXPECT_EQ(blank.tabs[0].scroll_y, 10);
    EXPECT_FALSE(blank.scroll_pane("row:a", 10, true));
    EXPECT_TRUE(blank.tabs[0].scroll_x.empty());
}

// The byte count is separate from the dimensions so that a test can make them disagree: 4 x 4 RGBA
// needs 64 bytes, and 63 is one short.
Shared<ImageAsset> picture(std::uint32_t width, std::uint32_t height, std::size_t bytes)
{
    return Shared<ImageAsset>(ImageAsset { width, height, Bytes(bytes, 7) });
}

TEST(ValidateAssets, ChecksImagesBudgetsAndPages)
{
    constexpr std::uint32_t side = 1024; // 4 MiB of RGBA
    auto big = picture(side, side, std::size_t { side } * side * 4);
    auto state_with = [&](int cached) {
        BrowserState state = showing({ text("t", "x") });
        for (int i = 0; i < cached; ++i)
            state.image_cache["https://a.test/" + std::to_string(i)] = big;
        state.tabs[0].history[0].images["t"] = picture(4, 4, 64);
        return state;
    };
    // Four cached pictures make 16 MiB and pass; a fifth makes 20 MiB and exceeds the budget.
    EXPECT_TRUE(state_with(4).validate_assets());

    auto over = state_with(5).validate_assets();
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().code, "invalid");
    EXPECT_EQ(over.error().message, "image cache exceeds budget");

    // This state breaks both rules, and the malformed picture is reported rather than the budget.
    BrowserState bad_first = state_with(5);
    bad_first.image_cache["https://a.test/9"] = picture(4, 4, 63);
    auto invalid = bad_first.validate_assets();
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().message, "invalid or oversized RGBA image");

    // An image of a history entry that is not the current one.
    BrowserState entry_image = state_with(0);
    entry_image.commit(HistoryEntry { .url = "https://a.test/2", .content = Page {}, .status = 200 }, false);
    entry_image.tabs[0].history[0].images["t"] = picture(4, 4, 63);
    auto from_entry = entry_image.validate_assets();
    ASSERT_FALSE(from_entry);
    EXPECT_EQ(from_entry.error().message, "invalid or oversized RGBA image");

    BrowserState bad_page = state_with(0);
    std::get<Page>(bad_page.tabs[0].history[0].content).version = 2;
    // Taking the expected error from the page's own validate shows that validate_assets hands it
    // on unchanged, whatever its wording.
    auto expected = std::get<Page>(bad_page.tabs[0].history[0].content).validate();
    ASSERT_FALSE(expected);
    auto page_error = bad_page.validate_assets();
    ASSERT_FALSE(page_error);
    EXPECT_EQ(page_error.error(), expected.error());
}

} // namespace
