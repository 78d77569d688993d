// Page refresh after every step: arming, the reload request, what a reload keeps, and
// the events of failed reloads.
#include <gtest/gtest.h>

#include "browser_web.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using testing::BrowserWorld;
using testing::page_of;

// The world these tests share: one browser session whose site serves "/a", titled "A", with the
// inputs "keep" and "gone". Tests plant a refresh directive straight into the current history
// entry, then call step to see whether a reload goes out.
struct Refreshing : BrowserWorld {
    Refreshing() : BrowserWorld({ "browser.v1" })
    {
        site->pages["/a"] = page_of("A", { "body" }, { "keep", "gone" });
    }

    // Looks the entry up afresh on each call. A reload replaces the current entry, so call this
    // again after a step instead of holding the reference.
    browser::HistoryEntry& entry(const std::string& machine = "plain")
    {
        auto& tab = machine_mut(machine).browser.active_tab();
        return tab.history.at(tab.position);
    }
    // Steps with no actions, so any request seen afterwards comes from the refresh and not from an
    // agent's action. A failed ASSERT leaves only this helper; the test itself runs on.
    void step()
    {
        auto stepped = environment.step(id, {});
        ASSERT_TRUE(stepped) << stepped.error().message;
    }
    // Scans the whole trajectory, so the count adds up over the test: after a second failure it is
    // 2, not 1.
    std::vector<json::Value> failures() const
    {
        std::vector<json::Value> found;
        for (const auto& event : environment.trajectory()) {
            if (event.kind == "browser.refresh_failed") {
                EXPECT_EQ(event.machine, "plain");
                EXPECT_EQ(event.actor, "agent");
                found.push_back(event.data);
            }
        }
        return found;
    }
};

TEST(Refresh, AZeroDelayIsArmedOnTheFirstStepAndReloadsOnTheNext)
{
    Refreshing w;
    // The page asks again for a reload, which a load holds to at least one second.
    w.site->headers["/a"] = { { "refresh", "0" } };
    ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
    // Overwrites the directive the load made with one of zero delay and no fetch time, so the
    // first step still has to arm it.
    w.entry().refresh = browser::Refresh { 0, "http://site.test/a", std::nullopt };
    // Drops the navigation's own request, so the counts below are of reloads alone.
    w.site->requests.clear();

    w.step();
    EXPECT_TRUE(w.site->requests.empty());
    // Arming only notes the time. Even a zero delay sends nothing on the step that arms it.
    EXPECT_EQ(w.entry().refresh->fetched, w.environment.kernel().tick());

    // Round 1 runs on the planted zero delay. Later rounds run on the directive of the reloaded
    // page, 1000 ms, so the clock, which counts microseconds, must first move by 1'000'000.
    for (std::size_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 1)
            ASSERT_TRUE(w.environment.kernel().advance(1'000'000));
        // The time of the step's start, before the reload moved the clock on.
        auto start = w.environment.kernel().tick();
        w.step();
        ASSERT_EQ(w.site->requests.size(), round);
        const auto& request = w.site->requests.back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.url, "http://site.test/a");
        // The whole header list is compared, so an additional header would fail here as well.
        EXPECT_EQ(request.headers, (protocol::Headers { { "x-halvane-refresh", "1" } }));
        EXPECT_TRUE(request.body.empty());
        EXPECT_EQ(w.entry().refresh->after_ms, 1000u);
        EXPECT_EQ(w.entry().refresh->fetched, start);
    }
    // Each reload takes the current entry's place.
    EXPECT_EQ(w.machine("plain").browser.active_tab().history.size(), 1u);
    EXPECT_TRUE(w.failures().empty());
}

TEST(Refresh, ALongerDelayWaitsForTheWorldsClock)
{
    Refreshing w;
    w.site->headers["/a"] = { { "refresh", "5" } };
    ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
    ASSERT_TRUE(w.entry().refresh);
    EXPECT_EQ(w.entry().refresh->after_ms, 5000u);
    w.site->requests.clear();

    w.step();
    // The wait is measured from this time, not from the navigation.
    auto armed = *w.entry().refresh->fetched;
    w.step();
    EXPECT_TRUE(w.site->requests.empty());

    // Puts the clock at armed + 4'999'999, one microsecond short of the 5000 ms, whatever the tick
    // is now. The advance by 1 below then reaches the due time exactly, which shows that the limit
    // itself counts as due.
    ASSERT_TRUE(w.environment.kernel().advance(armed + 4'999'999 - w.environment.kernel().tick()));
    w.step();
    EXPECT_TRUE(w.site->requests.empty());
    ASSERT_TRUE(w.environment.kernel().advance(1));
    w.step();
    ASSERT_EQ(w.site->requests.size(), 1u);
    // The reloaded page carries its own directive, armed at the reload.
    EXPECT_EQ(w.entry().refresh->fetched, armed + 5'000'000);
}

TEST(Refresh, AReloadKeepsWhatTheNewPageStillHas)
{
    // The field filled last holds the focus when the reload comes; focused is what should be left
    // of it afterwards.
    struct Case {
        const char* last_filled;
        std::optional<std::string> focused;
    };
    for (const auto& c : { Case { "gone", std::nullopt }, Case { "keep", "keep" } }) {
        SCOPED_TRACE(c.last_filled);
        Refreshing w;
        ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
        // Fills the other field first, since each fill moves the focus and last_filled has to come
        // last.
        for (const char* id : { "keep", "gone" }) {
            if (id != std::string(c.last_filled))
                ASSERT_TRUE(w.browse("fill", "plain", std::string(R"({"id":")") + id + R"(","value":"typed )" + id + "\"}"));
        }
        ASSERT_TRUE(w.browse("fill", "plain", std::string(R"({"id":")") + c.last_filled + R"(","value":"typed )" + c.last_filled + "\"}"));
        ASSERT_TRUE(w.browse("scroll", "plain", R"({"y":30})"));
        w.machine_mut("plain").browser.active_tab().scroll_x["row:r"] = 4;
        // Armed at tick 0 with no delay, so it is due on the very next step.
        w.entry().refresh = browser::Refresh { 0, "http://site.test/a", 0 };
        w.site->pages["/a"] = page_of("A again", { "body" }, { "keep", "new" });

        w.step();
        const auto& tab = w.machine("plain").browser.active_tab();
        EXPECT_EQ(*w.machine("plain").browser.title(), "A again");
        // Values are carried over by field id: "gone" is dropped with its text, "keep" holds on to
        // what was typed, and "new" starts empty.
        EXPECT_EQ(tab.fields, (browser::StringMap { { "keep", "typed keep" }, { "new", "" } }));
        EXPECT_EQ(tab.focused, c.focused);
        EXPECT_EQ(tab.scroll_y, 30);
        EXPECT_EQ(tab.scroll_x, (std::map<std::string, std::int32_t> { { "row:r", 4 } }));
    }
}

TEST(Refresh, AFailedReloadIsLoggedAndTheStepGoesOn)
{
    Refreshing w;
    ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
    // A URL the reload cannot fetch. Unlike an unreachable host, this leaves the entry and its
    // directive in place, so the reload is tried again later.
    w.entry().refresh = browser::Refresh { 0, "ftp://site.test/a", 0 };

    auto stepped = w.environment.step(w.id, {});
    ASSERT_TRUE(stepped) << stepped.error().message;
    auto failures = w.failures();
    ASSERT_EQ(failures.size(), 1u);
    const auto& data = failures[0].as_object();
    EXPECT_EQ(data.size(), 2u);
    EXPECT_EQ(data.find("session")->as_string(), w.id);
    EXPECT_FALSE(data.find("error")->as_string().empty());
    // The delay starts again at the failure.
    EXPECT_EQ(w.entry().refresh->fetched, w.environment.kernel().tick());
    // With the zero delay the next step would try again at once. One millisecond holds it back
    // until the clock has moved by 1000 microseconds.
    w.entry().refresh->after_ms = 1;
    w.step();
    EXPECT_EQ(w.failures().size(), 1u);
    ASSERT_TRUE(w.environment.kernel().advance(1000));
    w.step();
    EXPECT_EQ(w.failures().size(), 2u);
}

TEST(Refresh, AnUnreachableReloadShowsTheErrorPageAndStops)
{
    Refreshing w;
    ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
    w.entry().refresh = browser::Refresh { 0, "http://nowhere.test/a", 0 };

    w.step();
    ASSERT_EQ(w.failures().size(), 1u);
    EXPECT_EQ(w.failures()[0].find("session")->as_string(), w.id);
    // The error page took the entry's place and asks for no reload.
    const auto& tab = w.machine("plain").browser.active_tab();
    EXPECT_EQ(tab.history.size(), 1u);
    // Status 0 marks an entry for which no response came.
    EXPECT_EQ(tab.history[0].status, 0u);
    EXPECT_FALSE(tab.history[0].refresh);
    w.step();
    EXPECT_EQ(w.failures().size(), 1u);
}

TEST(Refresh, ParkedWindowsRefreshTooAndUnknownSessionsNothing)
{
    Refreshing w;
    // Neither call has a page to work on. Nothing is asserted because returning quietly is the
    // expected result.
    w.environment.refresh_pages("session-404", "plain", "agent");
    w.environment.refresh_pages(w.id, "nowhere", "agent");

    ASSERT_TRUE(w.browse("navigate", "plain", R"({"url":"http://site.test/a"})"));
    auto& machine = w.machine_mut("plain");
    // The copy is taken before the directive is planted, so only the parked browser has one and
    // the single request below must be its own.
    machine.browser_windows.emplace(3, machine.browser.clone());
    auto& parked = machine.browser_windows.at(3).active_tab();
    parked.history.at(parked.position).refresh = browser::Refresh { 0, "http://site.test/a", 0 };
    w.site->requests.clear();

    w.step();
    ASSERT_EQ(w.site->requests.size(), 1u);
    EXPECT_EQ(w.site->requests[0].headers.count("x-halvane-refresh"), 1u);
    // The live browser has no directive and loaded nothing.
    EXPECT_FALSE(w.entry().refresh);
}

} // namespace
} // namespace hv::environment
