/*
 * Opens actor sessions on small worlds and checks what the environment hands out, refuses and
 * leaves behind. Each test builds its own environment from a WorldSpec, asks it for sessions with
 * a config of machines and action families, and reads the outcome back through session lookups,
 * the kernel's file systems and the trajectory. Because no environment is shared, numbering starts
 * at session-0 in each test. The last test follows the look of a machine into its theme, screen
 * size and pointer space, which depend on the session holding the application family.
 */
#include <gtest/gtest.h>

#include "environment_fixture.hpp"

namespace hv::environment {
namespace {

using testing::build;
using testing::config;
using testing::WorldSpec;

const WorldSpec two_linux { { { "alpha" }, { "beta" } } };

// The refused request sits between two accepted ones, so "session-1" for the third call shows that
// a refusal uses up no number.
TEST(Sessions, IdsCountUpAndRefusalsUseNoNumber)
{
    auto environment = build(two_linux);
    EXPECT_EQ(environment.environment(config({ "alpha" }, { "terminal.v1" })), "session-0");
    EXPECT_FALSE(environment.environment(config({ "nowhere" }, {})));
    EXPECT_EQ(environment.environment(config({ "beta", "alpha" }, {})), "session-1");
    EXPECT_EQ(environment.next_session(), 2u);
    const auto* session = *environment.session("session-1");
    // "beta" comes first in the request although "alpha" sorts first, so the focus follows the
    // order of the grant.
    EXPECT_EQ(session->focused_machine, "beta");
    EXPECT_EQ(session->machines.size(), 2u);
}

TEST(Sessions, RefusalsComeInOrder)
{
    auto environment = build(two_linux);
    struct Case {
        const char* name;
        protocol::EnvironmentConfig config;
        const char* message;
    };
    // Several rows break two rules at once, and the message tells which one is tested first: the
    // shape of the config, then machines, then action families, then observation channels. For
    // example, { "alpha", "nowhere" } with family "bogus" reports the machine.
    const Case cases[] = {
        { "blank actor before an unknown machine", { " \t ", { "nowhere" }, {}, {}, 4 }, "invalid actor configuration" },
        { "no machines", { "agent", {}, {}, {}, 4 }, "invalid actor configuration" },
        { "budget 0", { "agent", { "alpha" }, {}, {}, 0 }, "invalid actor configuration" },
        { "machine before family", { "agent", { "alpha", "nowhere" }, { "bogus" }, {}, 4 }, "unknown granted machine" },
        { "a channel is no family", { "agent", { "alpha" }, { "pixels.v1" }, { "bogus" }, 4 }, "unknown action family" },
        { "a family is no channel", { "agent", { "alpha" }, { "http.v1" }, { "http.v1" }, 4 }, "unknown observation channel" },
        { "versions are exact", { "agent", { "alpha" }, { "http.v2" }, {}, 4 }, "unknown action family" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = environment.environment(c.config);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().code, "invalid");
        EXPECT_EQ(opened.error().message, c.message);
        EXPECT_FALSE(opened.error().reason);
    }
    // After all the refusals the counter still stands at 0 and no half-made session is left.
    EXPECT_EQ(environment.next_session(), 0u);
    EXPECT_TRUE(environment.sessions().empty());
}

TEST(Sessions, LookupsAndMachineMutErrors)
{
    auto environment = build(two_linux);
    auto id = *environment.environment(config({ "alpha" }, {}));
    auto unknown = environment.session("session-9");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), protocol::SimError::make(protocol::ErrorCode::denied, "unknown actor session").because("unknown_session"));
    // One pair has a real session without a grant for "beta", the other a session that does not
    // exist. Both give the same error without a reason, so the caller can't tell which half was
    // wrong, unlike the session lookup above.
    for (auto [session, machine] : { std::pair { id, "beta" }, std::pair { std::string("session-9"), "alpha" } }) {
        auto failed = environment.machine_mut(session, machine);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), protocol::SimError::make(protocol::ErrorCode::denied, "machine unavailable"));
    }
    EXPECT_TRUE(environment.machine_mut(id, "alpha"));
}

TEST(Sessions, FreshMachineSessionTakesHomeAndPrompt)
{
    auto environment = build(two_linux);
    auto session = environment.new_machine_session("alpha");
    EXPECT_EQ(session.desktop.home, "/home/ana");
    EXPECT_FALSE(session.desktop.prompt.empty());
    EXPECT_NE(session.desktop.prompt.find("alpha"), std::string::npos);
    EXPECT_TRUE(session.terminal.is_null());
    // An unknown machine is no error here: the caller gets a session value with an empty home.
    auto missing = environment.new_machine_session("nowhere");
    EXPECT_EQ(missing.desktop.home, "");
}

// An unreadable folder gives an empty list, so an empty result does not prove that the folder
// exists. The machine itself must exist, as its lookup is dereferenced unchecked. The names are
// returned by value, which lets a caller pass a temporary environment.
std::vector<std::string> listing(const Environment& environment, std::string_view machine, std::string_view folder)
{
    const auto* computer = *environment.kernel().computer(machine);
    auto names = computer->vfs.list(folder);
    return names ? *names : std::vector<std::string> {};
}

TEST(Sessions, FirstLoginMakesTheLooksFolders)
{
    WorldSpec spec { {
        { "mac", "virtual-macos" },
        { "win", "virtual-windows-11" },
        { "ubu", "virtual-ubuntu" },
        { "phone", "virtual-android" },
        { "root", "virtual-ubuntu-root", "/" },
        { "plain" },
    } };
    auto environment = build(spec);
    ASSERT_TRUE(environment.environment(config({ "mac", "win", "ubu", "phone", "root", "plain" }, { "application.v1" })));
    struct Case {
        const char* machine;
        std::vector<std::string> folders;
    };
    // The folder set depends on the look: "mac" has Movies where "win" and "ubu" have Videos, and
    // only "ubu" has Templates. ".local" is there because the trash folder lies beneath it.
    // "phone" has a look but gets no folders.
    const Case cases[] = {
        { "mac", { ".local", "Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Public" } },
        { "win", { ".local", "Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos" } },
        { "ubu", { ".local", "Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos" } },
        { "phone", {} },
        { "plain", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(listing(environment, c.machine, "/home/ana"), c.folders);
    }
    EXPECT_EQ(listing(environment, "mac", "/home/ana/.local/share/Trash"), (std::vector<std::string> { "files" }));
    // The home of "root" is "/" itself. Its count of entries equals that of a world where no
    // session was opened, so the login added nothing there.
    EXPECT_EQ(listing(environment, "root", "/").size(), listing(build(spec), "root", "/").size());
    // The looks are stored on the desktops that have one.
    const auto* session = *environment.session("session-0");
    EXPECT_EQ(session->machines.at("mac").desktop.theme, DesktopTheme::macos);
    EXPECT_EQ(session->machines.at("phone").desktop.theme, DesktopTheme::android);
    EXPECT_FALSE(session->machines.at("plain").desktop.theme);

    // A second session makes nothing new.
    auto events = environment.trajectory().size();
    ASSERT_TRUE(environment.environment(config({ "mac" }, { "application.v1" })));
    // Making a folder again would add to the trajectory, so an unchanged size shows that the
    // second login found them all in place.
    EXPECT_EQ(environment.trajectory().size(), events);
    // Without the application family a machine has no look and gets no folders.
    auto bare = build(spec);
    ASSERT_TRUE(bare.environment(config({ "mac" }, {})));
    EXPECT_TRUE(listing(bare, "mac", "/home/ana").empty());
}

TEST(Sessions, FailedFirstLoginRemovesTheSessionButKeepsItsNumber)
{
    // A plain file sits where the folder ".local" has to go, so the login fails partway. Together
    // with the seven standard folders of this look, it makes the eight names counted below.
    WorldSpec spec { { { "mac", "virtual-macos", "/home/ana", { { "/home/ana/.local", "not a folder" } } } } };
    auto environment = build(spec);
    auto opened = environment.environment(config({ "mac" }, { "application.v1" }));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, "computer");
    EXPECT_TRUE(environment.sessions().empty());
    EXPECT_EQ(environment.next_session(), 1u);
    // The standard folders made before the failure stay.
    EXPECT_EQ(listing(environment, "mac", "/home/ana").size(), 8u);
    // Without the application family no folders are needed, so the blocked path does not matter.
    // The number is 1 because the failed login spent 0.
    EXPECT_EQ(environment.environment(config({ "mac" }, {})), "session-1");
}

TEST(Sessions, PruningFollowsRemovedComputers)
{
    auto environment = build(two_linux);
    auto both = *environment.environment(config({ "alpha", "beta" }, {}));
    auto only = *environment.environment(config({ "alpha" }, {}));
    ASSERT_TRUE(environment.kernel().remove_computer("alpha"));
    // Removing the computer and pruning the sessions are two calls. Pruning shrinks the granted
    // list and the machine map together, moves the focus off the removed machine, and drops a
    // session that has no machine left.
    environment.prune_sessions();
    const auto* kept = *environment.session(both);
    EXPECT_EQ(kept->config.machines, (std::vector<std::string> { "beta" }));
    EXPECT_EQ(kept->machines.size(), 1u);
    EXPECT_EQ(kept->focused_machine, "beta");
    // A pruned session answers just like one that was never opened.
    auto gone = environment.session(only);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().message, "unknown actor session");
}

TEST(Look, ThemeScreenAndPointerSpace)
{
    WorldSpec spec { { { "ubu-plain", "ubuntu-22" }, { "ubu", "virtual-ubuntu" }, { "lin", "virtual-linux" },
                         { "phone", "virtual-android" }, { "themed", "virtual-ubuntu" }, { "odd", "virtual-ubuntu" } },
        testing::parse(R"({"desktop_themes":{"ubu-plain":"linux","themed":"nothing","odd":7}})") };
    auto environment = build(spec);
    auto id = *environment.environment(config({ "ubu-plain", "ubu", "lin", "phone", "themed", "odd" }, { "application.v1" }));
    auto bare = *environment.environment(config({ "ubu", "phone" }, {}));
    struct Case {
        const char* machine;
        std::optional<DesktopTheme> theme;
    };
    const Case cases[] = {
        { "ubu-plain", DesktopTheme::ubuntu }, // "linux" counts as a whole desktop_themes entry
        { "ubu", DesktopTheme::ubuntu },
        { "lin", std::nullopt },                // but not inside a profile
        { "phone", DesktopTheme::android },
        { "themed", std::nullopt },             // an entry naming no look wins over the profile
        { "odd", DesktopTheme::ubuntu },        // an entry that is no text is ignored
        { "nowhere", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(environment.desktop_theme(id, c.machine), c.theme);
    }
    // No theme is the answer both for a session without the application family and for an unknown
    // session; neither is reported as an error.
    EXPECT_FALSE(environment.desktop_theme(bare, "ubu"));
    EXPECT_FALSE(environment.desktop_theme("session-9", "ubu"));
    // The size comes from the look, so the same phone is 412 by 915 in one session and 1280 by 800
    // in the one without a look. A viewport set on the machine session wins over both.
    EXPECT_EQ(*environment.screen_size(id, "phone"), (Size { 412, 915 }));
    EXPECT_EQ(*environment.screen_size(bare, "phone"), (Size { 1280, 800 }));
    (*environment.machine_mut(id, "phone"))->viewport = Size { 300, 600 };
    EXPECT_EQ(*environment.screen_size(id, "phone"), (Size { 300, 600 }));
    EXPECT_FALSE(environment.screen_size("session-9", "phone"));

    struct Space {
        const char* payload;
        Size size;
    };
    // Each side is judged alone and falls back to the screen's own 1280 or 800. 2.0 counts as the
    // whole number 2, while 2.5, -3 and the text "5" are ignored. 100000 is cut to 8192, and a
    // payload that is no object gives the screen size.
    const Space spaces[] = {
        { R"({"width":2.0})", { 2, 800 } },
        { R"({"width":2.5,"height":-3})", { 1280, 800 } },
        { R"({"width":"5","height":100000})", { 1280, 8192 } },
        { R"([1,2])", { 1280, 800 } },
    };
    for (const auto& s : spaces) {
        SCOPED_TRACE(s.payload);
        EXPECT_EQ(*environment.pointer_size(bare, "ubu", testing::parse(s.payload)), s.size);
    }
}

} // namespace
} // namespace hv::environment
