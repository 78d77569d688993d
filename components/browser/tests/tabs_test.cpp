/*
 * Drives a BrowserState directly, without a web behind it. Tabs are opened, switched and closed by
 * index, entries are committed to the active tab's history, and addresses are resolved against the
 * entry on show. Some tests write Tab members in place to start from a state they need, then
 * compare what the calls leave behind. entry() and urls() turn addresses into history entries and
 * back.
 */
#include <gtest/gtest.h>

#include "hv/browser/browser_state.hpp"
#include "history_pages.hpp"

namespace {

using namespace hv;
using namespace hv::browser;
using namespace hv::browser::page_scene::testing;
using hv::browser::testing::valued_input;

HistoryEntry entry(std::string url, std::vector<PageElement> elements = {})
{
    Page page;
    // The title has to be built before url is moved into the entry below, because a moved-from
    // string has no dependable content.
    page.title = "title of " + url;
    page.elements = std::move(elements);
    return HistoryEntry { .url = std::move(url), .content = std::move(page), .status = 200 };
}

std::vector<std::string> urls(const Tab& tab)
{
    std::vector<std::string> out;
    for (const HistoryEntry& e : tab.history)
        out.push_back(e.url);
    return out;
}

TEST(Tabs, NewTabsTakeTheNextIdAndClosingTheLastLeavesTabZero)
{
    BrowserState state;
    EXPECT_EQ(state.tabs[0].id, 0u);
    EXPECT_EQ(state.new_tab(), 1u);
    EXPECT_EQ(state.new_tab(), 2u);
    EXPECT_EQ(state.tabs[2].id, 2u);
    EXPECT_EQ(state.active, 2u);
    ASSERT_TRUE(state.close_tab(2));
    ASSERT_TRUE(state.close_tab(1));
    // Closing the only tab does not leave the list empty: one tab with id 0 remains, and active
    // points to it.
    ASSERT_TRUE(state.close_tab(0));
    ASSERT_EQ(state.tabs.size(), 1u);
    EXPECT_EQ(state.tabs[0].id, 0u);
    EXPECT_EQ(state.active, 0u);
    // new_tab returns an index, while ids go on counting. The new tab has index 1 but id 3, since
    // ids 1 and 2 belonged to tabs now closed.
    EXPECT_EQ(state.new_tab(), 1u);
    EXPECT_EQ(state.tabs[1].id, 3u);
}

TEST(Tabs, ClosingKeepsTheActiveTabSensible)
{
    struct Case {
        std::size_t active;
        std::size_t closed;
        std::size_t active_after;
        std::uint64_t active_id_after; // tabs A, B, C have ids 0, 1, 2
    };
    // Closing a tab before the active one lowers the active index by one. Closing the active tab
    // keeps the index, so the next tab moves into it, unless it was the last; then the index drops
    // by one.
    const Case cases[] = {
        { 2, 2, 1, 1 }, // C active, close C: B
        { 1, 1, 1, 2 }, // B active, close B: C, now index 1
        { 2, 0, 1, 2 }, // C active, close A: C stays active
        { 0, 2, 0, 0 }, // a tab behind the active one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.active << " " << c.closed);
        BrowserState state;
        state.new_tab();
        state.new_tab();
        // new_tab makes the newest tab active, so each case picks its own start.
        ASSERT_TRUE(state.switch_tab(c.active));
        ASSERT_TRUE(state.close_tab(c.closed));
        EXPECT_EQ(state.active, c.active_after);
        EXPECT_EQ(state.tabs[state.active].id, c.active_id_after);
    }
}

TEST(Tabs, BadIndexesAreRefused)
{
    BrowserState state;
    state.new_tab();
    BrowserState before = state;
    // There are two tabs, so 2 is the first index out of range. All three calls have run before
    // the loop body looks at a result.
    for (auto result : { state.switch_tab(2), state.close_tab(2), state.close_tab(7) }) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, "not_found");
        EXPECT_EQ(result.error().message, "tab");
    }
    // The comparison covers the whole state, so a refused call must leave no trace.
    EXPECT_EQ(state, before);
}

TEST(Tabs, CommitPushesOrReplaces)
{
    struct Case {
        std::vector<std::string> history;
        std::size_t position;
        bool replace;
        std::vector<std::string> after;
        std::size_t position_after;
    };
    // A push drops the entries after the position: from e0 of three, e1 and e2 go and "new" lands
    // at 1. A replacement keeps them and the position. In an empty history both end at position 0.
    const Case cases[] = {
        { { "e0", "e1", "e2" }, 0, false, { "e0", "new" }, 1 },
        { { "e0", "e1", "e2" }, 0, true, { "new", "e1", "e2" }, 0 },
        { { "e0", "e1", "e2" }, 2, false, { "e0", "e1", "e2", "new" }, 3 },
        { {}, 0, true, { "new" }, 0 },
        { {}, 0, false, { "new" }, 0 },
        // Past the history (a restored state): nothing to replace, so the entry is added.
        { { "e0" }, 5, true, { "e0", "new" }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.history.size() << " " << c.position << " " << c.replace);
        BrowserState state;
        // History and position are set directly, because a case such as position 5 with one entry
        // does not come from commits.
        for (const std::string& url : c.history)
            state.tabs[0].history.push_back(entry(url));
        state.tabs[0].position = c.position;
        state.commit(entry("new"), c.replace);
        EXPECT_EQ(urls(state.tabs[0]), c.after);
        EXPECT_EQ(state.tabs[0].position, c.position_after);
        ASSERT_NE(state.url(), nullptr);
        EXPECT_EQ(*state.url(), "new");
        EXPECT_EQ(state.title(), "title of new");
    }
}

TEST(Tabs, CommitStartsFieldsFromThePageInputs)
{
    BrowserState state;
    // The reference is read again after the commit, which relies on commit not adding or removing
    // tabs.
    Tab& tab = state.tabs[0];
    // Leftovers of an earlier page, which the commit has to clear.
    tab.fields = { { "old", "x" } };
    tab.focused = "old";
    tab.scroll_y = 30;
    tab.scroll_x = { { "r", 5 } };
    // Inputs are found at any depth used here, in the form's group and in the card. The later "q"
    // wins over the first, an empty value still makes a field, and the button with id "q" adds
    // nothing.
    state.commit(entry("u", { valued_input("q", "first"), form("f", { group("g", { valued_input("q", "later"), valued_input("n", "") }) }),
                                 card("c", { valued_input("in_card", "c") }), button("q", "not an input") }),
        false);
    EXPECT_EQ(tab.fields, (StringMap { { "q", "later" }, { "n", "" }, { "in_card", "c" } }));
    EXPECT_FALSE(tab.focused);
    EXPECT_EQ(tab.scroll_y, 0);
    EXPECT_TRUE(tab.scroll_x.empty());
}

TEST(Tabs, ANewTabShowsNothing)
{
    BrowserState state;
    state.commit(entry("u"), false);
    // The new tab becomes active with an empty history, so the getters give null or nullopt until
    // the first tab is chosen again.
    state.new_tab();
    EXPECT_EQ(state.url(), nullptr);
    EXPECT_EQ(state.title(), std::nullopt);
    EXPECT_EQ(state.page(), nullptr);
    EXPECT_EQ(state.document(), nullptr);
    ASSERT_TRUE(state.switch_tab(0));
    ASSERT_NE(state.page(), nullptr);
    EXPECT_EQ(state.page()->title, "title of u");
}

} // namespace

namespace {

TEST(Addresses, ResolveAgainstTheCurrentPage)
{
    BrowserState state;
    // With nothing committed, a relative address has no base and is refused, while an absolute one
    // resolves.
    auto no_base = state.resolve("next");
    ASSERT_FALSE(no_base);
    EXPECT_EQ(no_base.error().code, "invalid");
    ASSERT_TRUE(state.resolve("https://b.test/x"));

    state.commit(entry("https://a.test/dir/page"), false);
    // The reference replaces the last path segment, "page", and keeps its own query and fragment.
    auto relative = state.resolve("next?q#f");
    ASSERT_TRUE(relative) << relative.error().message;
    EXPECT_EQ(relative->href(), "https://a.test/dir/next?q#f");
    auto denied = state.resolve("https://user@a.test/");
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().code, "denied");
}

TEST(Addresses, BlankSearchTemplateMeansTheDefault)
{
    BrowserState state;
    // The template is stored just as given, blanks included. Only a value made up of blanks brings
    // back the default.
    state.set_search_engine("  https://find.test/?q=%s ");
    EXPECT_EQ(state.search_engine, "  https://find.test/?q=%s ");
    state.set_search_engine(" \t");
    EXPECT_EQ(state.search_engine, default_search_engine());
}

} // namespace
