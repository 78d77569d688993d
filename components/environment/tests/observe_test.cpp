/*
 * Checks what a session observes: which channels appear for which grants, how the page of the
 * active application is chosen, and how values typed in the browser are laid over a page's
 * elements. The environment tests build from one shared two-machine world, open a session with a
 * chosen grant and compare compact JSON text. The page tests work on a bare session or element
 * list, with no environment. The last test covers the custom application calls when none is
 * registered. Each test builds its own state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"

namespace hv::environment {
namespace {

using testing::action;

// beta is declared before alpha, yet the expected texts list alpha first, so output in declaration
// order would fail the comparison.
const testing::WorldSpec world { { { "beta" }, { "alpha" } } };

TEST(Observe, ChannelsByGrant)
{
    auto environment = testing::build(world);
    struct Case {
        std::vector<std::string> channels;
        const char* expected; // compact JSON of the channels
    };
    // Channels come out sorted by name and once each: terminal.v1 is granted twice around
    // filesystem.v1 and appears once, after it. pixels.v1 gives an empty object although the
    // session has two machines.
    const Case cases[] = {
        { { "pixels.v1" }, R"({"pixels.v1":{}})" },
        { {}, "{}" },
        { { "terminal.v1", "filesystem.v1", "terminal.v1" },
            R"({"filesystem.v1":{"alpha":{"cwd":"/home/ana"},"beta":{"cwd":"/home/ana"}},"terminal.v1":{"alpha":null,"beta":null}})" },
        { { "browser.v1" }, R"({"browser.v1":{"alpha":{"fields":{},"page":null,"url":null},"beta":{"fields":{},"page":null,"url":null}}})" },
        { { "semantic.v1" },
            R"({"semantic.v1":{"alpha":{"elements":[],"title":"Terminal","version":1},"beta":{"elements":[],"title":"Terminal","version":1}}})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json::to_text(c.channels));
        auto id = *environment.environment(testing::config({ "beta", "alpha" }, {}, c.channels));
        auto observation = environment.observe(id);
        ASSERT_TRUE(observation) << observation.error().message;
        EXPECT_EQ(json::to_text(observation->channels), c.expected);
        // Compared after observing, so an observation that moved the clock once its tick was taken
        // would fail here.
        EXPECT_EQ(observation->tick, environment.kernel().tick());
    }
    EXPECT_EQ(environment.observe("session-99").error().reason, "unknown_session");
}

TEST(Observe, TerminalPageAfterACommand)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, { "terminal.v1" }, { "semantic.v1" }));
    auto result = environment.step(id, { action("terminal.v1", "execute", "alpha", R"({"command":"echo out; echo err >&2"})") });
    ASSERT_TRUE(result);
    // Both streams end up in one element, standard output first, then standard error.
    EXPECT_EQ(json::to_text(result->observation.channels.at("semantic.v1")),
        R"({"alpha":{"elements":[{"id":"terminal-output","kind":"text","text":"out\nerr\n"}],"title":"Terminal","version":1}})");
}

TEST(ActivePage, PicksWhatIsInFront)
{
    MachineSession session;
    // A fresh session has no command result, no visible browser and no custom page, and still gets
    // a page: an empty one titled Terminal.
    EXPECT_EQ(active_page(session).title, "Terminal");
    EXPECT_TRUE(active_page(session).elements.empty());

    // stderr is a number here, not text. It is left out and the element shows just "a", rather
    // than the page failing.
    session.terminal = testing::parse(R"({"stdout":"a","stderr":5})");
    ASSERT_EQ(active_page(session).elements.size(), 1u);
    EXPECT_EQ(json::to_text(active_page(session).elements[0]), R"({"kind":"text","id":"terminal-output","text":"a"})");

    // The browser on show: a blank page without history, the native page with typed values.
    session.browser_visible = true;
    // The command result from above is still stored; a visible browser wins over it even with
    // nothing to show.
    EXPECT_EQ(active_page(session).title, "Browser");
    // The id q occurs twice, in a form and in a row, so that one typed value could land in either.
    auto page = json::from_text<protocol::Page>(
        R"({"version":1,"title":"Form","elements":[{"kind":"form","id":"f","action":{"method":"POST","url":"/send","fields":{}},"children":[{"kind":"input","id":"q","label":"Q","value":"","placeholder":""}]},{"kind":"row","id":"r","children":[{"kind":"input","id":"q","label":"Q","value":"","placeholder":""}]}]})");
    ASSERT_TRUE(page.has_value()) << page.error().message;
    browser::HistoryEntry entry;
    entry.url = "http://site.test/";
    entry.content = *page;
    session.browser.commit(std::move(entry), false);
    // Typed values are kept in the tab by element id, apart from the page itself; active_page
    // joins the two when it builds its result.
    session.browser.active_tab().fields["q"] = "typed";
    auto shown = active_page(session);
    EXPECT_EQ(shown.title, "Form");
    auto text = json::to_text(shown);
    // Inside the form the value is filled in; a row is no form or group and keeps its own.
    EXPECT_EQ(text.find("\"value\":\"typed\""), text.rfind("\"value\":\"typed\""));
    // find and rfind are also equal when the text is absent, as both then give npos. Only together
    // do the two checks mean exactly once.
    EXPECT_NE(text.find("\"value\":\"typed\""), std::string::npos);

    // A custom application's page comes first.
    protocol::Page custom;
    custom.title = "Custom";
    // The browser is still visible with its form page, so the custom page has to win over both.
    session.custom_page = custom;
    EXPECT_EQ(active_page(session).title, "Custom");
}

TEST(ActivePage, TypedValuesReachFormsAndGroupsOnly)
{
    auto elements = protocol::elements_from_value(testing::parse(R"([
        {"kind":"input","id":"a","label":"","value":"page","placeholder":""},
        {"kind":"form","id":"f","action":{"method":"POST","url":"/","fields":{}},"children":[
            {"kind":"group","id":"g","children":[{"kind":"input","id":"a","label":"","value":"","placeholder":""}]}]},
        {"kind":"card","id":"c","children":[{"kind":"input","id":"a","label":"","value":"card","placeholder":""}]},
        {"kind":"input","id":"b","label":"","value":"kept","placeholder":""}])"));
    ASSERT_TRUE(elements) << elements.error().message;
    auto untouched = *elements;
    // No typed values means no change: the input holding "page" keeps it and is not blanked.
    fill_fields(*elements, {});
    EXPECT_EQ(*elements, untouched);
    // "zz" matches no element and is ignored. The input b has no typed value and keeps its own.
    fill_fields(*elements, { { "a", "typed" }, { "zz", "nothing" } });
    auto text = json::to_text(*elements);
    std::size_t typed = 0;
    for (auto at = text.find("\"typed\""); at != std::string::npos; at = text.find("\"typed\"", at + 1))
        ++typed;
    EXPECT_EQ(typed, 2u); // the top-level input and the one in the group in the form
    EXPECT_NE(text.find("\"value\":\"card\""), std::string::npos);
    EXPECT_NE(text.find("\"value\":\"kept\""), std::string::npos);
}

TEST(CustomApplications, NoneRegistered)
{
    auto environment = testing::build(world);
    auto id = *environment.environment(testing::config({ "alpha" }, {}));
    EXPECT_TRUE(environment.interface_versions().empty());
    auto launched = environment.custom_launch(id, "alpha", "agent", testing::parse(R"({"kind":"nothing"})"));
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().code, "unknown_application");
    // A kind that is not text is refused before any application is looked up, hence a different
    // error from the unknown name above.
    auto unnamed = environment.custom_launch(id, "alpha", "agent", testing::parse(R"({"kind":3})"));
    EXPECT_EQ(unnamed.error().message, "missing string argument");
    auto event = environment.custom_event(id, "alpha", "agent", testing::parse(R"({"kind":"key"})"));
    EXPECT_EQ(event.error().message, "application instance required");
    // No instance "x" was ever launched, yet the error is about the event, so the event is read
    // before the instance is looked for.
    auto unreadable = environment.custom_event(id, "alpha", "agent", testing::parse(R"({"instance":"x","event":{"target":1}})"));
    EXPECT_EQ(unreadable.error().code, "serialization");
    // A context can be made without a launched application: it simply carries the instance name it
    // was given.
    auto context = environment.app_context("agent", "alpha", "x");
    EXPECT_EQ(context.seed, 7u);
    EXPECT_EQ(context.instance, "x");
}

} // namespace
} // namespace hv::environment
