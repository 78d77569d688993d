// The desktop application catalog: the inventory across grants and looks, the
// launcher's list, labels, configured arguments, aliases and window texts.
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using applications::desktop_scene::DesktopTheme;
using testing::WorldSpec;

// Hands back a pointer into the caller's vector, or null when no entry has the id, so the vector
// must outlive its use. An inventory passed as a temporary inside one EXPECT lasts until that
// comparison has been made.
const ApplicationEntry* entry_of(const std::vector<ApplicationEntry>& entries, std::string_view id)
{
    for (const auto& entry : entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Folds an entry's state into one word for the tables: "unlisted" when the id is absent, "-" when
// nothing blocks it, otherwise the blocking reason. An entry that is listed but blocked thus stays
// distinct from one the inventory left out.
std::string blocked(const std::vector<ApplicationEntry>& entries, std::string_view id)
{
    const auto* entry = entry_of(entries, id);
    if (!entry)
        return "unlisted";
    // Each lookup also checks the rule that an entry is launchable exactly when it has no blocking
    // reason. It has to be an EXPECT, because the ASSERT macros return without a value and do not
    // compile in a function that returns a string.
    EXPECT_EQ(entry->launchable, !entry->blocked_by.has_value()) << id;
    return entry->blocked_by.value_or("-");
}

// Web applications of the definition: a browser app, one shadowed by the native
// "mail", and elements the inventory must skip.
json::Value web_apps()
{
    // What becomes of each element: "wiki" has no label and shows its id, and "odd" is dropped for
    // its kind. "bare" is listed despite its empty address, which only alias resolution refuses.
    // The numeric id and the plain string are passed over. "calculator" adds no second entry to
    // the native one but supplies its launch argument, with one address per look.
    return testing::parse(R"({"desktop_apps": [
        {"id": "crm", "kind": "browser", "label": "Sales CRM", "url": "https://crm.test/"},
        {"id": "mail", "kind": "browser", "label": "Webmail", "url": "https://mail.test/"},
        {"id": "wiki", "kind": "browser", "url": "https://wiki.test/"},
        {"id": "odd", "kind": "web", "url": "https://odd.test/"},
        {"id": "bare", "kind": "browser", "url": ""},
        {"id": 5, "kind": "browser"},
        "not an object",
        {"id": "calculator", "kind": "native", "url": "1+1", "urls": {"ios": "", "android": 7, "macos": "2+2"}}
    ]})");
}

TEST(DesktopCatalog, InventoryFollowsGrants)
{
    // The last list names what is installed on the computer. "editor" and "calendar" are left out
    // of it, and so is "bare", which is configured in the definition all the same; these give the
    // not-installed rows below.
    WorldSpec spec { { { "m", "linux", "/home/ana", {}, {}, { "browser", "file_manager", "terminal", "mail", "crm", "wiki" } } },
        web_apps() };
    auto environment = testing::build(spec);
    // Three sessions look at the same computer and differ only in their granted families, so a
    // difference between the columns below comes from the grants alone.
    auto none = *environment.environment(testing::config({ "m" }, { "terminal.v1" }));
    auto apps = *environment.environment(testing::config({ "m" }, { "application.v1" }));
    auto both = *environment.environment(testing::config({ "m" }, { "application.v1", "browser.v1" }));

    struct Case {
        const char* id;
        const char* none;
        const char* apps;
        const char* both;
    };
    // The rows fix the order of the checks: installation, then the application family, then the
    // browser family. "editor" reports application_not_installed even to the session without
    // grants, while "crm" goes from application_family_required to browser_family_required to "-"
    // as grants are added.
    const Case cases[] = {
        { "files", "application_family_required", "-", "-" }, // installed as "file_manager"
        { "browser", "application_family_required", "browser_family_required", "-" },
        { "terminal", "application_family_required", "-", "-" },
        { "editor", "application_not_installed", "application_not_installed", "application_not_installed" },
        { "mail", "application_family_required", "-", "-" },
        { "calendar", "application_not_installed", "application_not_installed", "application_not_installed" },
        { "crm", "application_family_required", "browser_family_required", "-" },
        { "wiki", "application_family_required", "browser_family_required", "-" },
        { "bare", "application_not_installed", "application_not_installed", "application_not_installed" },
        { "odd", "unlisted", "unlisted", "unlisted" },
        { "calculator", "application_not_installed", "application_not_installed", "application_not_installed" },
    };
    auto without = environment.application_inventory(none, "m");
    auto with_apps = environment.application_inventory(apps, "m");
    auto with_both = environment.application_inventory(both, "m");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(blocked(without, c.id), c.none);
        EXPECT_EQ(blocked(with_apps, c.id), c.apps);
        EXPECT_EQ(blocked(with_both, c.id), c.both);
    }

    // Built-ins, the 29 native applications, then the web ones; "mail" only once, as
    // the native application.
    ASSERT_EQ(with_both.size(), 4u + 29u + 3u);
    EXPECT_EQ(with_both[0].id, "files");
    EXPECT_EQ(with_both[3].id, "editor");
    EXPECT_EQ(with_both[4].id, "calendar");
    EXPECT_EQ(with_both[32].id, "videoeditor");
    EXPECT_EQ(with_both[33].id, "crm");
    // Kind and label together show which "mail" was kept: the configured one would be of kind
    // "browser" and read "Webmail".
    EXPECT_EQ(entry_of(with_both, "mail")->kind, "native");
    EXPECT_EQ(entry_of(with_both, "mail")->label, "Mail");
    EXPECT_EQ(entry_of(with_both, "crm")->label, "Sales CRM");
    EXPECT_EQ(entry_of(with_both, "wiki")->label, "wiki");
    EXPECT_TRUE(entry_of(with_both, "files")->installed);
    EXPECT_FALSE(entry_of(with_both, "bare")->installed); // not installed on the computer

    // No look without the application family: the fallback labels.
    EXPECT_EQ(entry_of(without, "files")->label, "Files");
    EXPECT_EQ(entry_of(without, "editor")->label, "Text Editor");
    EXPECT_EQ(entry_of(without, "spreadsheet")->label, "Numbers");

    // The catalog: launchable entries only, with the built-ins' search words.
    EXPECT_TRUE(environment.desktop_catalog(none, "m").empty());
    // This session lacks the browser family, so "browser", "crm" and "wiki" drop out although they
    // are installed. What is left keeps the inventory's order.
    auto catalog = environment.desktop_catalog(apps, "m");
    std::string ids;
    for (const auto& app : catalog)
        ids += app.id + " ";
    // Joining the ids checks membership and order in one comparison; each id adds a space, hence
    // the one at the end.
    EXPECT_EQ(ids, "files terminal mail ");
    EXPECT_EQ(catalog[0].aliases, (std::vector<std::string_view> { "Files", "File Manager", "Explorer", "Finder" }));
    EXPECT_TRUE(catalog[2].aliases.empty());

    // Unknown sessions and machines list nothing.
    EXPECT_TRUE(environment.application_inventory("session-99", "m").empty());
    EXPECT_TRUE(environment.application_inventory(both, "nowhere").empty());
}

TEST(DesktopCatalog, ListEntryJsonHasSixMembers)
{
    ApplicationEntry entry { "files", "Files", "builtin", std::nullopt, true, true };
    // The text is compact with its keys in alphabetical order, and an absent reason is written as
    // null instead of being left out, so the member count is the same in both states.
    EXPECT_EQ(json::to_text(json::to_value(entry)),
        R"({"blocked_by":null,"id":"files","installed":true,"kind":"builtin","label":"Files","launchable":true})");
    // The struct does not tie its fields together: setting the reason leaves both flags as they
    // were, so they are cleared by hand.
    entry.blocked_by = "application_not_installed";
    entry.installed = entry.launchable = false;
    EXPECT_EQ(json::to_text(json::to_value(entry)),
        R"({"blocked_by":"application_not_installed","id":"files","installed":false,"kind":"builtin","label":"Files","launchable":false})");
}

TEST(DesktopCatalog, LabelsPerLook)
{
    struct Case {
        const char* id;
        const char* fallback;
        std::optional<DesktopTheme> look;
        const char* label;
    };
    // Three sources are tried in turn: the look's table, the native label, then the fallback
    // passed in. "docs" on Ubuntu stops at the first, "gimp" on macOS at the second, and "crm",
    // which neither knows, ends at "Sales CRM".
    const Case cases[] = {
        { "browser", "Browser", DesktopTheme::macos, "Safari" },
        { "browser", "Browser", DesktopTheme::windows, "Edge" },
        { "browser", "Browser", DesktopTheme::ubuntu, "Firefox" },
        { "browser", "Browser", DesktopTheme::ios, "Safari" },
        { "browser", "Browser", DesktopTheme::android, "Chrome" },
        { "browser", "Browser", std::nullopt, "Browser" },
        { "files", "Files", DesktopTheme::windows, "File Explorer" },
        { "editor", "Text Editor", DesktopTheme::macos, "TextEdit" },
        // The look's table wins over the native label.
        { "mail", "", DesktopTheme::ubuntu, "Thunderbird Mail" },
        { "docs", "", DesktopTheme::ubuntu, "LibreOffice Writer" },
        // Without a row in the look's table the native label answers.
        { "settings", "", DesktopTheme::android, "Settings" },
        { "code", "", DesktopTheme::ios, "Visual Studio Code" },
        { "gimp", "", DesktopTheme::macos, "GNU Image Manipulation Program" },
        { "database", "", DesktopTheme::android, "DB Browser for SQLite" },
        { "spreadsheet", "", std::nullopt, "Numbers" },
        { "kicad", "", DesktopTheme::windows, "KiCad 8.0" },
        { "crm", "Sales CRM", DesktopTheme::macos, "Sales CRM" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.look ? " " + json::to_text(json::to_value(*c.look)) : ""));
        EXPECT_EQ(Environment::application_label(c.look, c.id, c.fallback), c.label);
    }

    // The native labels' own columns.
    struct Native {
        const char* id;
        std::optional<DesktopTheme> look;
        const char* label;
    };
    const Native natives[] = {
        { "mail", DesktopTheme::ubuntu, "Thunderbird" },
        { "notes", DesktopTheme::android, "Keep" },
        { "settings", DesktopTheme::macos, "System Settings" },
        { "database", DesktopTheme::macos, "TablePlus" },
        { "music", DesktopTheme::ios, "Music" },
        { "docs", std::nullopt, "Pages" },
        { "crm", DesktopTheme::macos, "Application" },
    };
    for (const auto& c : natives) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Environment::native_label(c.look, c.id), c.label);
    }

    // The same through the inventory of a machine with each look.
    WorldSpec spec { { { "mac", "virtual-macos" }, { "win", "virtual-windows" }, { "ubu", "virtual-ubuntu" },
        { "ios", "virtual-ios" }, { "droid", "virtual-android" } } };
    auto environment = testing::build(spec);
    auto id = *environment.environment(
        testing::config({ "mac", "win", "ubu", "ios", "droid" }, { "application.v1", "browser.v1" }));
    const std::pair<const char*, const char*> browsers[] = {
        { "mac", "Safari" }, { "win", "Edge" }, { "ubu", "Firefox" }, { "ios", "Safari" }, { "droid", "Chrome" }
    };
    for (const auto& [machine, label] : browsers) {
        SCOPED_TRACE(machine);
        auto inventory = environment.application_inventory(id, machine);
        ASSERT_NE(entry_of(inventory, "browser"), nullptr);
        EXPECT_EQ(entry_of(inventory, "browser")->label, label);
    }
    // Android answers with the same text as the built-in fallback, while Windows has a name of its
    // own.
    EXPECT_EQ(entry_of(environment.application_inventory(id, "droid"), "editor")->label, "Text Editor");
    EXPECT_EQ(entry_of(environment.application_inventory(id, "win"), "editor")->label, "Notepad");
}

TEST(DesktopCatalog, NativeArgumentPrefersTheLooksAddress)
{
    WorldSpec spec { { { "ios", "virtual-ios" }, { "droid", "virtual-android" }, { "mac", "virtual-macos" },
                         { "plain" } },
        web_apps() };
    auto environment = testing::build(spec);
    auto id = *environment.environment(testing::config({ "ios", "droid", "mac", "plain" }, { "application.v1" }));
    // The address under the machine's look wins if it is text, even empty text; otherwise the
    // general "url" is used, and an application without any configuration gets an empty argument.
    // For "calculator" that gives "" on iOS, "1+1" on Android, where the look's value is 7, and
    // "2+2" on macOS.
    EXPECT_EQ(environment.native_argument(id, "ios", "calculator"), "");    // an empty "ios" address stands
    EXPECT_EQ(environment.native_argument(id, "droid", "calculator"), "1+1"); // a number is passed over
    EXPECT_EQ(environment.native_argument(id, "mac", "calculator"), "2+2");
    EXPECT_EQ(environment.native_argument(id, "plain", "calculator"), "1+1"); // no look
    // The session has no browser family, yet the address is returned: this lookup does not enforce
    // that grant.
    EXPECT_EQ(environment.native_argument(id, "mac", "crm"), "https://crm.test/");
    EXPECT_EQ(environment.native_argument(id, "mac", "clock"), "");
}

TEST(DesktopCatalog, AliasResolution)
{
    // "nobrowser" lists "crm" but no "browser". A web application counts as installed only where
    // the computer also has a browser, so "crm" is refused there.
    WorldSpec spec { { { "m", "linux", "/home/ana", {}, {}, { "browser", "crm", "bare", "odd" } },
                         { "nobrowser", "linux", "/home/ana", {}, {}, { "crm", "bare" } } },
        web_apps() };
    auto environment = testing::build(spec);
    auto both = *environment.environment(testing::config({ "m", "nobrowser" }, { "application.v1", "browser.v1" }));
    auto apps = *environment.environment(testing::config({ "m" }, { "application.v1" }));

    // The answer has two layers: an error means the alias was refused, while an empty optional
    // means it is not a web application of the definition. Both must be opened before the entry
    // can be read.
    auto crm = environment.desktop_alias(both, "m", "crm");
    ASSERT_TRUE(crm && *crm);
    EXPECT_EQ((*crm)->label, "Sales CRM");
    EXPECT_EQ((*crm)->url, "https://crm.test/");
    // "calculator" is not installed on this machine either, yet no error comes back: a native
    // entry leaves the alias path before the installation check.
    EXPECT_FALSE(*environment.desktop_alias(both, "m", "calculator")); // a native entry
    EXPECT_FALSE(*environment.desktop_alias(both, "m", "terminal"));   // not configured

    struct Case {
        const char* session_name;
        const char* machine;
        const char* alias;
        const char* code;
        const char* message;
    };
    // Aliases with two faults show which check comes first. "bare" has no address, but on
    // "nobrowser" it fails as not installed and under "apps" as not permitted; only with both
    // conditions met is the address reported. A null message means that just the code is compared.
    const Case cases[] = {
        { "both", "m", "odd", "invalid", "unsupported desktop application alias" },
        { "both", "m", "bare", "invalid", "desktop application URL required" },
        // The installation and grant checks come before the address's.
        { "both", "nobrowser", "bare", "not_found", "application is not installed" },
        { "apps", "m", "bare", "denied", "browser application interaction is not permitted" },
        { "apps", "m", "crm", "denied", "browser application interaction is not permitted" },
        { "both", "nowhere", "crm", "not_found", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.alias) + " on " + c.machine);
        // The std::string makes this a comparison of text; two plain character pointers would be
        // compared by address.
        auto resolved = environment.desktop_alias(c.session_name == std::string("both") ? both : apps, c.machine, c.alias);
        ASSERT_FALSE(resolved);
        EXPECT_EQ(resolved.error().code, c.code);
        if (c.message) {
            EXPECT_EQ(resolved.error().message, c.message);
        }
    }
    // The reasons are the same words the inventory puts in blocked_by, so a change to one must be
    // made to both.
    EXPECT_EQ(environment.desktop_alias(both, "nobrowser", "crm").error().reason, "application_not_installed");
    EXPECT_EQ(environment.desktop_alias(apps, "m", "crm").error().reason, "browser_family_required");
}

TEST(DesktopCatalog, WindowText)
{
    auto environment = testing::build(WorldSpec { { { "m" } } });
    auto id = *environment.environment(testing::config({ "m" }, { "application.v1", "browser.v1" }));
    auto* machine = *environment.machine_mut(id, "m");
    auto browser = *machine->desktop.launch("browser", "");
    auto editor = *machine->desktop.launch("editor", "");
    // The text is placed straight into the window's state. std::get throws if the window holds
    // another kind of state, and the reference is good only while the window exists.
    auto& state = std::get<applications::AppState::Editor>(machine->desktop.windows.at(editor.id).state.value);
    state.text = "first line\nsecond line";

    // An empty window is a success with empty text, unlike the unknown id below, which is an
    // error.
    EXPECT_EQ(*environment.window_text(id, "m", browser.id), ""); // its tab holds nothing yet
    // The text is searched, not compared whole, so the window may show other text around the
    // editor's lines.
    auto text = *environment.window_text(id, "m", editor.id);
    EXPECT_NE(text.find("first line\nsecond line"), std::string::npos);
    EXPECT_EQ(text.find("\u25CF"), std::string::npos) << text; // no window buttons
    auto missing = environment.window_text(id, "m", 99);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "invalid");
    EXPECT_EQ(missing.error().message, "window not found");
}

} // namespace
} // namespace hv::environment
