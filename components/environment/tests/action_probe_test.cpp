// A seeded random probe of the whole action surface: worlds of every desktop look and
// one without, a session granted everything and one missing families, batches drawn
// from every family and operation with hostile payloads, and frames composed between
// steps at random sizes. After every step two worlds run alike must agree on the
// outcomes, the state hash and the exported document; a fork taken at a random step
// must replay the rest alike; a scene composed twice must carry one digest; and every
// failure an agent sees must be a public one. HV_PROBE_STEPS runs it longer and
// HV_PROBE_SEED picks another seed; HV_PROBE_VERBOSE prints every outcome.
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser_web.hpp"
#include "environment_fixture.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/json/codec.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment {
namespace {

using testing::PageSite;
using testing::Recorder;

// A small generator of our own, so the sequence is the same on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) { }
    // Advances the state by an odd constant and mixes a copy of it. The arithmetic is unsigned, so
    // overflow wraps by definition and is part of the method. An odd step takes the state through
    // all 64-bit values before it repeats.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n == 0 it returns 0 without drawing, so the sequence does not move on.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // True about once in n draws, and also true for n == 0, because below(0) is 0.
    bool one_in(std::uint64_t n) { return below(n) == 0; }
    // The list must not be empty, since index 0 would then be out of range; callers with lists
    // that may be empty test them first. The result refers into the list, so a temporary list may
    // be used only within the same full expression.
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

private:
    std::uint64_t m_state;
};

// probe_world(), both sessions and draw_action() use these names, so a machine added here also
// needs an entry in the world's spec.
const std::vector<std::string> machines { "ubu", "mac", "win", "ios", "droid", "plain" };
// draw_action() uses one index for this list and for its table of operations, so the two must keep
// the same order and length.
const std::vector<std::string> families { "http.v1", "terminal.v1", "filesystem.v1", "application.v1", "keyboard.v1",
    "browser.v1", "pointer.v1" };

protocol::Page probe_page(std::string title, std::vector<std::string> links)
{
    auto page = testing::page_of(std::move(title), { "one", "two" }, { "name", "mail" });
    for (auto& link : links)
        page.elements.push_back(protocol::PageElement { protocol::PageElement::Link { "to" + link, "go " + link,
            "http://site.test" + link } });
    return page;
}

// Builds one world from the seed. Called twice with equal seeds, it must give worlds that behave
// alike, which is what the probe relies on.
Environment probe_world(std::uint64_t seed, const std::shared_ptr<PageSite>& site)
{
    testing::WorldSpec spec { { { "ubu", "virtual-ubuntu" }, { "mac", "virtual-macos" }, { "win", "virtual-windows" },
        { "ios", "virtual-ios" }, { "droid", "virtual-android" },
        { "plain", "linux", "/home/ana", { { "/home/ana/notes.txt", "hello\nworld\n" } } } } };
    // The recorder application is installed on each machine here and registered below under the
    // same name; the two strings must match.
    for (auto& machine : spec.machines)
        machine.apps.push_back("recorder");
    auto world = testing::definition(spec);
    testing::add_site(world, "ubu", "pages");
    for (const auto& machine : machines) {
        // Each machine except "ubu", which add_site() was given, gets a link of its own to "web".
        if (machine != "ubu")
            world.network.links.push_back(protocol::NetworkLink { machine, "web", true, 100, 0 });
    }
    sdk::Registry registry;
    // The site stays shared with the caller, so the pages that World adds after the build can
    // still be served.
    HV_MUST(registry.register_service(site));
    registry.applications.emplace("recorder", std::make_shared<const Recorder>());
    return testing::build(world, std::move(registry), seed);
}

// Every message an agent may be shown.
const std::set<std::string>& public_messages()
{
    // Built once, on first use, and shared by later calls.
    static const std::set<std::string> messages = [] {
        std::set<std::string> all { "action is not permitted", "invalid action", "requested resource not found",
            "action failed" };
        // The texts come from actor_error() itself, so a change of wording there needs no change
        // here. A reason with a message of its own that is not listed makes the probe fail as soon
        // as it turns up.
        for (const char* reason : { "action_family_not_granted", "machine_not_granted", "browser_family_required",
                 "application_family_required", "pixels_not_granted", "visual_observation_not_granted",
                 "unknown_session", "action_budget_exceeded", "application_not_installed", "unsupported_operation",
                 "no_desktop_shell", "unknown_shell_target" })
            all.insert(actor_error(protocol::SimError::make(std::string("x"), "x").because(reason)).message);
        return all;
    }();
    return messages;
}

// ---- hostile pieces ----

std::string hostile_text(Rng& rng)
{
    // Seven cases have one chance in twelve each; the default takes the other five and returns
    // short words and snippets.
    switch (rng.below(12)) {
    case 0:
        return "";
    case 1:
        return "\x01\x02\x1b[2J\t\r\n\x7f";
    // The length is passed because the text holds a zero byte, at which the constructor for a
    // plain literal would stop. The 22 counts bytes, not characters: 6 up to the first special
    // character, 3 + 1 + 3 + 1 + 4 through the last one, and 4 for " end".
    case 2:
        // Texts come from outside as JSON, so they are always UTF-8; bytes that are not
        // arrive through byte members (bodies) and files instead.
        return std::string("nul \0 \xef\xbf\xbd \xef\xbf\xbf \xf4\x8f\xbf\xbf end", 22);
    case 3:
        // The text of 1,048,576 characters comes up in one of 192 draws (12 * 16); the usual
        // result of this case is 5000 characters.
        return rng.one_in(16) ? std::string(1 << 20, 'a') : std::string(5000, 'w');
    case 4:
        return "\xd8\xa7\xd9\x84\xd8\xb9 \xe2\x80\xae mixed \xf0\x9f\x98\x80";
    case 5:
        return "line\nline\nline\n";
    case 6:
        return std::string(300, '\n');
    default: {
        static const std::vector<std::string> words { "a", "hello", "Enter", "x y", "notes", "site", "/", "..",
            "%s%n", "${HOME}", "`id`", "' OR 1=1 --" };
        return rng.pick(words);
    }
    }
}

// The text's first `size` bytes at most, never ending inside a character.
std::string cut(std::string text, std::size_t size)
{
    if (text.size() <= size)
        return text;
    // A UTF-8 continuation byte has the top bits 10. While the first byte to be dropped is one,
    // the cut moves left to the start of that character. Cutting "a" plus a four-byte emoji to 3
    // bytes steps from 3 to 2 to 1 and returns "a". Reading text[size] is in range because shorter
    // texts have already returned.
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xc0) == 0x80)
        --size;
    return text.substr(0, size);
}

// Mixes the edges of the integer and floating-point ranges with ordinary values from 0 to 1999, so
// a member that expects a small number also sees negative, fractional and huge ones.
json::Value hostile_number(Rng& rng)
{
    switch (rng.below(9)) {
    case 0:
        return json::Value(std::int64_t(-1));
    case 1:
        // Written as a subtraction because 9,223,372,036,854,775,808 without its sign does not fit
        // a signed 64-bit literal.
        return json::Value(std::int64_t(-9'223'372'036'854'775'807LL - 1));
    case 2:
        return json::Value(std::uint64_t(18'446'744'073'709'551'615ULL));
    case 3:
        return json::Value(12.5);
    case 4:
        return json::Value(1e300);
    case 5:
        return json::Value(-0.0);
    case 6:
        // A number in the form of a string: the digits are fine and the JSON type is wrong.
        return json::Value(std::string("12"));
    case 7:
        return json::Value(std::uint64_t(4097));
    default:
        return json::Value(std::uint64_t(rng.below(2000)));
    }
}

// A JSON text nested `depth` arrays deep, parsed as an outside caller's would be.
json::Value deep_value(std::size_t depth)
{
    // A depth of 3 gives the text "[[[]]]". If the parser refuses the nesting, a plain string is
    // used instead, so the caller gets a value either way.
    auto parsed = json::from_text<json::Value>(std::string(depth, '[') + std::string(depth, ']'));
    return parsed ? std::move(*parsed) : json::Value(std::string("too deep"));
}

// Builds a random JSON value. Arrays and objects are drawn only at depths 0 to 2; from depth 3 the
// choice is limited to the first five cases, which are leaves. With at most three children per
// container, that bounds the recursion at 27 values on the lowest level.
json::Value junk(Rng& rng, int depth = 0)
{
    switch (rng.below(depth > 2 ? 5 : 8)) {
    case 0:
        return json::Value();
    case 1:
        return json::Value(rng.one_in(2));
    // Two case numbers lead here, so numbers are twice as likely as each other kind.
    case 2:
    case 3:
        return hostile_number(rng);
    case 4:
        return json::Value(hostile_text(rng));
    case 5: {
        json::Array array;
        for (auto count = rng.below(4); count > 0; --count)
            array.push_back(junk(rng, depth + 1));
        return json::Value(std::move(array));
    }
    case 6: {
        json::Object object;
        // Keys can repeat, for instance two empty ones. The later value then replaces the earlier,
        // and the object ends up with fewer members than were drawn.
        for (auto count = rng.below(4); count > 0; --count)
            object.insert_or_assign(cut(hostile_text(rng), 12), junk(rng, depth + 1));
        return json::Value(std::move(object));
    }
    default:
        return deep_value(rng.one_in(2) ? 120 : 200);
    }
}

// What the probe knows of the world it acts on: the controls of the last frame and
// every window id it has seen.
struct Sight {
    // Filled together with points by look(): entry i of both lists belongs to the same scene node.
    std::vector<std::string> controls;
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    // Never cleared, so it also holds ids of windows that have closed since and lets the probe act
    // on stale ones.
    std::vector<std::uint64_t> windows_seen;
    // Rebuilt at each look(), for the current machine only.
    std::vector<std::uint64_t> windows_open;
    // The machine that actions go to and that look() inspects. draw_action() changes it now and
    // then, and it carries over from step to step.
    std::string machine = "ubu";
};

// With both lists filled, two draws in three name an open window, one in six names an id seen at
// some time, and one in six is a hostile number. Empty lists are skipped, which also keeps pick()
// within its precondition.
json::Value window_id(Rng& rng, const Sight& sight)
{
    if (!sight.windows_open.empty() && rng.below(3) != 0)
        return json::Value(rng.pick(sight.windows_open));
    if (!sight.windows_seen.empty() && rng.one_in(2))
        return json::Value(rng.pick(sight.windows_seen));
    return hostile_number(rng);
}

std::string shell_target(Rng& rng, const Sight& sight)
{
    // Ordinary targets stand beside malformed ones. The id 18446744073709551615 is the largest
    // 64-bit value and 18446744073709551616 is one past it, so both sides of the parsing limit are
    // tried.
    static const std::vector<std::string> targets { "shell:launcher", "shell:home", "shell:overview", "shell:switcher",
        "shell:notifications", "shell:notifications:seen", "shell:control-center", "shell:quick-settings",
        "shell:panel:power", "shell:panel:calendar", "shell:panel:app-menu", "shell:panel:context", "shell:spotlight",
        "shell:search", "shell:launch:terminal", "shell:launch:editor", "shell:launch:files", "shell:launch:calendar",
        "shell:launch:browser", "shell:launch:recorder", "shell:launch:", "shell:minimize", "shell:maximize",
        "shell:close", "shell:dismiss", "shell:recents", "shell:recents:clear", "shell:recents:slot:0",
        "shell:recents:slot:99999999999999999999", "shell:workspace:new", "shell:workspace:close",
        "shell:workspace:move:1", "shell:workspace:move:-1", "shell:tab:new", "shell:tab:close:0",
        "shell:tab:select:7", "shell:back", "shell:forward", "shell:reload", "shell:address", "shell:bookmark",
        "shell:zoom:in", "shell:zoom:out", "shell:zoom:reset", "shell:plane:numbers", "shell:plane:symbols",
        "shell:key:a", "shell:key:Enter", "shell:key:", "shell:type:hello", "shell:insert:x", "shell:toggle:dark_mode",
        "shell:toggle:flashlight", "shell:set:brightness:50", "shell:set:brightness:-5", "shell:set:brightness:1e9",
        "shell:power:lock", "shell:power:wake", "shell:power:restart", "shell:power:off", "shell:month:next",
        "shell:month:prev", "shell:month:today", "shell:screenshot", "shell:share:mail", "shell:save", "shell:new",
        "shell:terminal:clear", "shell:toggle:word_wrap", "shell:menu:apple", "shell:open:files", "shell:open:trash",
        "shell:gesture:home", "shell:gesture:overview", "shell:gesture:notifications",
        "shell:gesture:control-center", "shell:mobile-back", "shell:noop", "shell:calendar", "shell:clock",
        "shell:desktop", "shell:trash", "shell:settings", "shell:system", "shell:notice:0", "shell:notice:",
        "shell:notice:shell:notice:shell:notice:0", "shell:group:0", "shell:home-page:0", "shell:bookmark:open:0",
        "shell:", "shell:unknown", "shell:launch:../../etc", "window:0:close", "window:999:close",
        "window:18446744073709551615:content:x", "window:18446744073709551616:close", "window:-1:focus",
        "window:1:content:shell:launcher", "window:1:content:window:1:content:shell:notice:shell:notice:1" };
    switch (rng.below(5)) {
    case 0:
    case 1:
        // Two draws in five use a control that was really on the last frame. With none known, the
        // case falls through to the fixed list.
        if (!sight.controls.empty())
            return rng.pick(sight.controls);
        [[fallthrough]];
    case 2:
        return rng.pick(targets);
    case 3: {
        // A notice naming a notice naming ..., or a control wrapped in windows.
        std::string target = rng.pick(targets);
        // Adds 1 to 40 prefixes, each in front of the text so far, so the last one drawn is the
        // outermost. Handling of such a target has to cope with deep nesting.
        for (auto count = rng.below(40) + 1; count > 0; --count)
            target = (rng.one_in(2) ? "shell:notice:" : "window:1:content:") + target;
        return target;
    }
    default:
        return cut(hostile_text(rng), 64);
    }
}

// Two in three are plain values from 0 to 1399, which can fall outside a frame of 1280 by 800.
json::Value coordinate(Rng& rng) { return rng.one_in(3) ? hostile_number(rng) : json::Value(std::uint64_t(rng.below(1400))); }

json::Object pointer_payload(Rng& rng, const Sight& sight)
{
    json::Object payload;
    // When points are known, two clicks in three aim at the middle of a control, so the input
    // often hits something and does not just land on empty space.
    if (!sight.points.empty() && rng.below(3) != 0) {
        auto [x, y] = rng.pick(sight.points);
        payload.insert_or_assign("x", json::Value(std::int64_t(x)));
        payload.insert_or_assign("y", json::Value(std::int64_t(y)));
    } else {
        payload.insert_or_assign("x", coordinate(rng));
        payload.insert_or_assign("y", coordinate(rng));
    }
    if (rng.one_in(3))
        payload.insert_or_assign("button", rng.one_in(2) ? json::Value(std::uint64_t(rng.below(4))) : hostile_number(rng));
    if (rng.one_in(4)) {
        payload.insert_or_assign("width", hostile_number(rng));
        payload.insert_or_assign("height", hostile_number(rng));
    }
    if (rng.one_in(4)) {
        json::Array modifiers;
        for (const char* name : { "shift", "ctrl", "Meta", "alt", "hyper" })
            if (rng.one_in(2))
                modifiers.push_back(json::Value(std::string(name)));
        // One list in five is replaced by junk, so the member may also have the wrong type or
        // contents.
        payload.insert_or_assign("modifiers", rng.one_in(5) ? junk(rng) : json::Value(std::move(modifiers)));
    }
    // The cast comes before the subtraction: 0 - 200 in unsigned arithmetic would wrap to a huge
    // number. The plain range is -200 to 199. Both deltas go into each pointer payload, whatever
    // the operation.
    payload.insert_or_assign("delta_x", rng.one_in(2) ? json::Value(std::int64_t(rng.below(400)) - 200) : hostile_number(rng));
    payload.insert_or_assign("delta_y", rng.one_in(2) ? json::Value(std::int64_t(rng.below(400)) - 200) : hostile_number(rng));
    return payload;
}

std::string command(Rng& rng)
{
    // Some of these need more than running one program: "yes | head -n 3" ends only if the writer
    // stops once its reader has gone, and "cd /; ls" depends on state kept between two commands.
    static const std::vector<std::string> commands { "ls -la", "pwd", "echo hi > /home/ana/a.txt", "cat notes.txt",
        "xdg-open /home/ana/notes.txt", "xdg-open http://site.test/", "xdg-open /home/ana", "xdg-open /nope",
        "mkdir -p d/e && cd d", "rm -rf /home/ana/d", "printf '\\033[2J\\x01'", "seq 1 2000 | tail -n 3",
        "yes | head -n 3", "cat /etc/shadow", "curl http://site.test/", "echo $((1<<62))", "ls /proc", "false",
        "exit 3", "cd /; ls" };
    return rng.one_in(6) ? hostile_text(rng) : rng.pick(commands);
}

// Adds only the members that the operation uses. Operations such as back or reload match no branch
// and get an empty object, which is their normal payload.
json::Value browser_payload(Rng& rng, const std::string& op)
{
    json::Object payload;
    static const std::vector<std::string> urls { "http://site.test/", "http://site.test/a", "http://site.test/b",
        "http://site.test/none", "http://nowhere.test/", "file:///home/ana/notes.txt", "javascript:alert(1)", "",
        "site.test", "http://[::1", "about:blank" };
    if (op == "navigate")
        payload.insert_or_assign("url", json::Value(rng.one_in(5) ? hostile_text(rng) : rng.pick(urls)));
    if (op == "click" || op == "submit" || op == "fill")
        payload.insert_or_assign("id", json::Value(rng.pick(std::vector<std::string> { "name", "mail", "toa", "tob", "one", "x", "" })));
    if (op == "fill")
        payload.insert_or_assign("value", json::Value(hostile_text(rng)));
    if (op == "key")
        payload.insert_or_assign("key", json::Value(rng.pick(std::vector<std::string> { "Enter", "Tab", "a", "Backspace", "Ctrl+L", "" })));
    if (op == "close_tab" || op == "switch_tab")
        payload.insert_or_assign("tab", rng.one_in(2) ? json::Value(std::uint64_t(rng.below(3))) : hostile_number(rng));
    if (op == "scroll") {
        payload.insert_or_assign("y", hostile_number(rng));
        if (rng.one_in(3))
            payload.insert_or_assign("pane", json::Value(cut(hostile_text(rng), 20)));
        if (rng.one_in(4))
            payload.insert_or_assign("row", json::Value(cut(hostile_text(rng), 20)));
    }
    return json::Value(std::move(payload));
}

// As in browser_payload(), operations without members, such as home or minimize, get an empty
// object.
json::Value application_payload(Rng& rng, const std::string& op, const Sight& sight)
{
    json::Object payload;
    static const std::vector<std::string> kinds { "terminal", "editor", "files", "file_manager", "browser", "recorder",
        "calendar", "music", "settings", "nothing", "" };
    if (op == "launch") {
        payload.insert_or_assign("kind", json::Value(rng.pick(kinds)));
        if (rng.one_in(2))
            payload.insert_or_assign("argument",
                rng.one_in(3) ? json::Value(hostile_text(rng))
                              : json::Value(rng.pick(std::vector<std::string> { "/home/ana/notes.txt", "/home/ana",
                                    "http://site.test/", "/etc", "/nope" })));
    }
    if (op == "focus" || op == "close")
        payload.insert_or_assign("window", window_id(rng, sight));
    if (op == "shell")
        payload.insert_or_assign("target", json::Value(shell_target(rng, sight)));
    if (op == "event") {
        payload.insert_or_assign("instance", rng.one_in(2) ? json::Value(std::string("recorder-0")) : junk(rng));
        payload.insert_or_assign("kind", json::Value(std::string("click")));
        payload.insert_or_assign("data", junk(rng));
    }
    if (op == "list" && rng.one_in(2))
        payload.insert_or_assign("installed", junk(rng));
    return json::Value(std::move(payload));
}

// Builds a payload that mostly has the right shape; spoil() damages it afterwards. A family that
// matches no branch, including the made-up ones from draw_action(), gets a pointer payload.
json::Value payload_for(Rng& rng, const std::string& family, const std::string& op, const Sight& sight)
{
    if (family == "http.v1") {
        json::Object request;
        request.insert_or_assign("method", json::Value(rng.pick(std::vector<std::string> { "GET", "POST", "get", "" })));
        request.insert_or_assign("url", json::Value(rng.pick(std::vector<std::string> { "http://site.test/a",
            "http://site.test/", "http://10.0.1.1/", "http://nowhere.test/", "ftp://x" })));
        request.insert_or_assign("headers", json::Value(json::Object {}));
        json::Array body;
        // Two bodies in three are empty. The others have 0 to 39 entries, of which about one in
        // ten is a hostile number in place of a byte from 0 to 255.
        for (auto count = rng.below(3) == 0 ? rng.below(40) : 0; count > 0; --count)
            body.push_back(rng.one_in(10) ? hostile_number(rng) : json::Value(std::uint64_t(rng.below(256))));
        request.insert_or_assign("body", json::Value(std::move(body)));
        return json::Value(std::move(request));
    }
    if (family == "terminal.v1")
        return json::Value(json::Object { { "command", json::Value(command(rng)) } });
    if (family == "filesystem.v1") {
        static const std::vector<std::string> paths { "/home/ana/notes.txt", "/home/ana", "notes.txt", "/",
            "/etc/passwd", "/nope/x", "", "/home/ana/new.txt", "../../..", "/home/ana/a\nb" };
        json::Object payload { { "path", json::Value(rng.one_in(6) ? hostile_text(rng) : rng.pick(paths)) } };
        if (op == "write")
            payload.insert_or_assign("content", json::Value(hostile_text(rng)));
        return json::Value(std::move(payload));
    }
    if (family == "application.v1")
        return application_payload(rng, op, sight);
    if (family == "keyboard.v1") {
        static const std::vector<std::string> keys { "Enter", "Tab", "Escape", "Backspace", "Delete", "ArrowUp",
            "ArrowDown", "ArrowLeft", "Home", "End", "PageDown", "a", "Ctrl+C", "Ctrl+L", "Ctrl+Plus", "Ctrl+Minus",
            "Ctrl+0", "Ctrl+W", "Ctrl+T", "Ctrl+Tab", "Alt+Tab", "Meta", "Super+A", "F5", "Ctrl+Shift+Z", "",
            "Ctrl+", "+", "Ctrl+Alt+Delete" };
        if (op == "key")
            return json::Value(json::Object { { "key", json::Value(rng.one_in(6) ? hostile_text(rng) : rng.pick(keys)) } });
        // Every operation other than "key" gets a text member, including the unknown ones that
        // draw_action() puts in.
        return json::Value(json::Object { { "text", json::Value(hostile_text(rng)) } });
    }
    if (family == "browser.v1")
        return browser_payload(rng, op);
    return json::Value(pointer_payload(rng, sight));
}

// Spoils a well-formed payload now and then: a member dropped, retyped or added, or
// the whole payload replaced.
json::Value spoil(Rng& rng, json::Value payload)
{
    // Three payloads in four pass unchanged. Of the rest, one in five is replaced whole, which
    // makes one in twenty overall, and the others have a single member altered.
    if (!rng.one_in(4))
        return payload;
    if (!payload.is_object() || rng.one_in(5))
        return junk(rng);
    auto object = payload.as_object();
    // The names are copied into a list because pick() needs indexed access.
    std::vector<std::string> keys;
    for (const auto& [key, value] : object)
        keys.push_back(key);
    switch (rng.below(3)) {
    case 0:
        // An empty object, such as the payload for reload, has nothing to drop or retype, so it
        // passes through this case and the next one unchanged.
        if (!keys.empty())
            object.erase(rng.pick(keys));
        break;
    case 1:
        if (!keys.empty())
            object.insert_or_assign(rng.pick(keys), junk(rng));
        break;
    default:
        object.insert_or_assign(cut(hostile_text(rng), 10), junk(rng));
        break;
    }
    return json::Value(std::move(object));
}

// Changes the given Sight when it moves to another machine, so later draws and the next look()
// follow it.
protocol::ActionEnvelope draw_action(Rng& rng, Sight& sight)
{
    // One row per entry of families, in the same order. A repeated name raises its odds: "launch"
    // fills three of the 15 places in the application row.
    static const std::vector<std::vector<std::string>> operations {
        { "request" },
        { "execute" },
        { "read", "write", "list", "stat" },
        { "list", "launch", "launch", "launch", "focus", "close", "event", "shell", "shell", "shell", "home",
            "launcher", "minimize", "maximize", "switcher" },
        { "key", "type" },
        { "navigate", "back", "forward", "reload", "new_tab", "close_tab", "switch_tab", "click", "fill", "key",
            "submit", "scroll" },
        { "down", "move", "up", "click", "click", "double_click", "cancel", "wheel" },
    };
    auto which = rng.below(families.size());
    std::string family = families[which];
    std::string op = rng.pick(operations[which]);
    // The operation and family are spoiled before the payload is built, so payload_for() works
    // from the wrong names too.
    if (rng.one_in(40))
        op = rng.one_in(2) ? "explode" : "";
    if (rng.one_in(60))
        family = rng.one_in(2) ? "pixels.v1" : "nothing.v9";
    // One machine for a while, so its desktop fills up.
    if (rng.one_in(12))
        sight.machine = rng.pick(machines);
    // A wrong machine name is used for this one action only. sight.machine stays as it was, so the
    // following actions go back to a real desktop.
    std::string machine = rng.one_in(40) ? std::string(rng.one_in(2) ? "mars" : "") : sight.machine;
    return protocol::ActionEnvelope::make(family, op, machine, spoil(rng, payload_for(rng, family, op, sight)));
}

// ---- the probe ----

struct World {
    // Must be declared before environment. Members are initialised in the order of declaration,
    // and the environment's initialiser already passes the site on.
    std::shared_ptr<PageSite> site = std::make_shared<PageSite>();
    Environment environment;
    std::string full;
    std::string partial;

    World(std::uint64_t seed, const std::vector<std::string>& partial_families)
        : environment(probe_world(seed, site))
    {
        site->pages.emplace("/", probe_page("Home", { "/a", "/b" }));
        site->pages.emplace("/a", probe_page("A", { "/", "/b" }));
        site->pages.emplace("/b", probe_page("B", { "/a" }));
        // The refresh header asks the browser to load /b again after one second, so this page can
        // change without an action on it.
        site->headers["/b"].emplace("refresh", "1");
        // The last arguments, 8 here and 4 below, equal the largest ordinary batches the test
        // draws for the two sessions.
        full = HV_MUST(environment.environment(testing::config(machines, families,
            { "semantic.v1", "terminal.v1", "browser.v1", "filesystem.v1" }, 8)));
        partial = HV_MUST(environment.environment(testing::config(machines, partial_families, { "semantic.v1" }, 4)));
    }
};

// Turns a result or an error into one string, so a single comparison covers outcomes and
// observations. The prefix keeps an error from matching a success.
std::string step_text(const Result<protocol::StepResult>& result)
{
    if (!result)
        return "error " + json::to_text(json::to_value(result.error()));
    return json::to_text(json::to_value(*result));
}

std::string batch_text(const std::vector<protocol::ActionEnvelope>& batch)
{
    std::string text;
    for (const auto& action : batch) {
        auto payload = json::to_text(action.payload);
        // Payloads can hold a text of a megabyte. The shortened form serves only the failure
        // trace; the step itself gets the full batch.
        if (payload.size() > 300)
            payload = payload.substr(0, 300) + "...";
        text += action.family + " " + action.op + " " + action.machine + " " + payload + "\n";
    }
    return text;
}

// Looks at the world as the full session's focused machine shows it.
void look(const Environment& environment, const std::string& session, Sight& sight, std::uint32_t width,
    std::uint32_t height)
{
    // The lists are cleared before the early returns below, so a failed or foreign scene leaves
    // them empty and holds no stale controls. The generators then fall back to fixed or random
    // values.
    sight.controls.clear();
    sight.points.clear();
    sight.windows_open.clear();
    for (const auto& [name, machine] : environment.sessions().at(session).machines) {
        if (name != sight.machine)
            continue;
        for (const auto& [id, window] : machine.desktop.windows) {
            sight.windows_open.push_back(id);
            if (std::ranges::find(sight.windows_seen, id) == sight.windows_seen.end())
                sight.windows_seen.push_back(id);
        }
    }
    auto scene = environment.scene(session, width, height);
    // The scene shows the machine the session last acted on.
    if (environment.sessions().at(session).focused_machine != sight.machine)
        return;
    // A missing scene is not a failure here; the test compares scene results separately.
    if (!scene)
        return;
    for (const auto& node : scene->nodes) {
        if (!node.interaction)
            continue;
        sight.controls.push_back(*node.interaction);
        // The bounds go through the node's transform first, so the point is where the node appears
        // in the frame and can be sent as a pointer position.
        auto box = node.transform.bounds(node.bounds);
        // Half the size is added to the corner with integer division: x 10 and width 5 give 12,
        // which is still inside the box.
        sight.points.emplace_back(box.x + std::int32_t(box.width / 2), box.y + std::int32_t(box.height / 2));
    }
}

std::uint64_t steps_to_run()
{
    // Text that does not begin with a number reads as 0, and the test loop then runs no step.
    if (const char* steps = std::getenv("HV_PROBE_STEPS"))
        return std::strtoull(steps, nullptr, 10);
    return 300;
}

std::uint64_t probe_seed()
{
    if (const char* seed = std::getenv("HV_PROBE_SEED"))
        return std::strtoull(seed, nullptr, 10);
    return 20261218;
}

// One generator makes the choices, and only the first world fills Sight; the other environments
// receive finished batches. A difference in their answers therefore comes from the environments
// and not from the input. Each step draws a batch, runs it, compares the results and looks again
// for the next draw.
TEST(ActionProbe, HostileBatchesStayDeterministicAndPublic)
{
    const std::uint64_t seed = probe_seed();
    // Replaying a failure takes the same step count as well as the same seed, because the fork,
    // save and restore points below are drawn within this count.
    const std::uint64_t steps = steps_to_run();
    Rng rng(seed);

    // The partial session lacks a few families.
    std::vector<std::string> partial;
    for (const auto& family : families) {
        if (!rng.one_in(2))
            partial.push_back(family);
    }
    // Each of the seven families is kept with a chance of one half, so about one seed in 128 keeps
    // none. The session then gets this one.
    if (partial.empty())
        partial.push_back("pointer.v1");

    World first(seed, partial);
    World second(seed, partial);
    std::optional<Environment> fork;
    const std::uint64_t fork_at = rng.below(steps);
    // A snapshot taken at one step is put back at a later one, on every world alike.
    const std::uint64_t save_at = rng.below(steps);
    // Lies between save_at + 1 and steps. A result equal to steps is never reached: with 300 steps
    // and save_at 299 it is 300, and that run restores nothing.
    const std::uint64_t restore_at = save_at + 1 + rng.below(steps - save_at);
    std::optional<Snapshot> saved;
    std::string saved_hash;
    Sight sight;
    // Gives the first batch real controls and windows to aim at.
    look(first.environment, first.full, sight, 1280, 800);

    for (std::uint64_t index = 0; index < steps; ++index) {
        // 1. A batch for one of the sessions, drawn from what the world shows.
        bool use_full = rng.below(4) != 0;
        const std::string& session = use_full ? first.full : first.partial;
        std::vector<protocol::ActionEnvelope> batch;
        // The ordinary size is 0 to 8 actions for the full session and 0 to 4 for the partial one.
        // One batch in 30 gets six more, which can take it over the limit.
        for (auto count = rng.below(use_full ? 9 : 5) + (rng.one_in(30) ? 6 : 0); count > 0; --count)
            batch.push_back(draw_action(rng, sight));
        std::string shown = batch_text(batch);
        SCOPED_TRACE("step " + std::to_string(index) + " seed " + std::to_string(seed) + "\n" + shown);

        // The fork is made before this step's batch runs, so it takes part from this step on. It
        // also comes before the restore below, so a fork made at the same step is restored with
        // the others.
        if (index == fork_at) {
            auto made = first.environment.fork(first.environment.snapshot());
            ASSERT_TRUE(made.has_value()) << made.error().message;
            fork.emplace(std::move(*made));
        }

        if (index == save_at) {
            saved = first.environment.snapshot();
            saved_hash = HV_MUST(first.environment.state_hash());
        }
        // This step's batch was drawn before the restore, so it can name windows that the restored
        // state does not have.
        if (index == restore_at) {
            // The snapshot comes from the first world, yet it must bring each environment to the
            // same hash. The fork is skipped until it exists.
            for (auto* environment : { &first.environment, &second.environment, fork ? &*fork : nullptr }) {
                if (!environment)
                    continue;
                auto restored = environment->restore(*saved);
                ASSERT_TRUE(restored.has_value()) << restored.error().message;
                ASSERT_EQ(HV_MUST(environment->state_hash()), saved_hash);
            }
            look(first.environment, first.full, sight, 1280, 800);
        }

        // 2. The same batch on both worlds (and the fork) gives the same answers.
        std::string first_text;
        std::string second_text;
        std::optional<std::string> fork_text;
        try {
            auto result = first.environment.step(session, batch);
            first_text = step_text(result);
            second_text = step_text(second.environment.step(session, batch));
            if (fork)
                fork_text = step_text(fork->step(session, batch));
            if (result) {
                for (const auto& outcome : result->outcomes) {
                    if (std::getenv("HV_PROBE_VERBOSE"))
                        std::fprintf(stderr, "%s %s %s -> %s\n", batch[outcome.index].family.c_str(), batch[outcome.index].op.c_str(),
                            batch[outcome.index].machine.c_str(), outcome.error ? outcome.error->message.c_str() : "ok");
                    // These are expectations, not assertions, so the remaining outcomes are still
                    // checked after one bad message. The index stored in an outcome leads back to
                    // its action in the batch.
                    if (outcome.error) {
                        EXPECT_TRUE(public_messages().contains(outcome.error->message))
                            << "internal text reached the agent: " << outcome.error->message;
                    }
                }
            } else {
                // A step that fails as a whole is accepted for this reason only. Other failures
                // must show up as outcomes of single actions.
                EXPECT_TRUE(result.error().reason == "action_budget_exceeded") << result.error().message;
            }
        } catch (const std::exception& error) {
            FAIL() << "an exception escaped: " << error.what();
        }
        ASSERT_EQ(first_text, second_text);
        if (fork_text) {
            ASSERT_EQ(first_text, *fork_text) << "the fork went its own way";
        }

        // 3. The state hash and the exported document agree.
        auto hash = first.environment.state_hash();
        ASSERT_TRUE(hash.has_value()) << hash.error().message;
        ASSERT_EQ(*hash, HV_MUST(second.environment.state_hash()));
        if (fork) {
            ASSERT_EQ(*hash, HV_MUST(fork->state_hash()));
        }
        // The document holds the whole journal, so long runs compare it less often.
        if (index % (steps > 1000 ? 1000 : 10) == 0 || index + 1 == steps) {
            // In a run of 300 steps this happens 31 times: at 0, 10 and so on up to 290, and at
            // the last step, 299.
            auto exported = first.environment.export_snapshot();
            auto other = second.environment.export_snapshot();
            // A refused export is accepted as long as both worlds refuse it.
            ASSERT_EQ(exported.has_value(), other.has_value());
            if (exported) {
                ASSERT_TRUE(*exported == *other) << "exported documents differ";
                // The document reads back into the state it was written from.
                auto copy = HV_MUST(second.environment.fork(second.environment.snapshot()));
                // The import goes into a throwaway fork, so the second world keeps its own state
                // for the following steps.
                auto imported = copy.import_snapshot(*exported);
                if (!imported && std::getenv("HV_PROBE_VERBOSE")) {
                    std::string where = imported.error().message;
                    // Takes the position from the last word of the message, which must be a number
                    // because std::stoull throws otherwise. For column 1000, the 500 characters
                    // from 600 on are printed.
                    auto column = std::stoull(where.substr(where.rfind(' ') + 1));
                    std::fprintf(stderr, "around: %s\n", exported->substr(column > 400 ? column - 400 : 0, 500).c_str());
                }
                ASSERT_TRUE(imported.has_value()) << imported.error().message;
                ASSERT_EQ(HV_MUST(copy.state_hash()), *hash);
            }
        }

        // 4. A frame at a random size, composed twice, carries one digest.
        std::uint32_t width = 1 + std::uint32_t(rng.below(1600));
        std::uint32_t height = 1 + std::uint32_t(rng.below(1200));
        // The usual frame is 1 to 1600 by 1 to 1200. These two draws add the extremes, and when
        // both hit, 4096 wins because it is set last.
        if (rng.one_in(25))
            width = height = 1;
        if (rng.one_in(100))
            width = height = 4096;
        for (const auto* id : { &first.full, &first.partial }) {
            // Two calls on the first world show whether composing a scene alters the next one; the
            // call on the second world compares the two worlds. Failure is accepted only if the
            // three agree on it.
            auto once = first.environment.scene(*id, width, height);
            auto twice = first.environment.scene(*id, width, height);
            auto other = second.environment.scene(*id, width, height);
            ASSERT_EQ(once.has_value(), twice.has_value());
            ASSERT_EQ(once.has_value(), other.has_value());
            if (once) {
                ASSERT_EQ(once->digest, twice->digest) << "a scene composed twice differs";
                ASSERT_EQ(once->digest, other->digest) << "the worlds show different scenes";
            }
        }
        // A side below 200 is replaced by its default, so the next batch has a frame of useful
        // size: 1 by 1 becomes 1280 by 800, and 150 by 900 becomes 1280 by 900.
        look(first.environment, first.full, sight, width < 200 ? 1280 : width, height < 200 ? 800 : height);
    }
}

} // namespace
} // namespace hv::environment
