/*
 * Sends actions through Environment::dispatch to a world of two computers and checks the value or
 * error that comes back, along with what stays behind in the session, on disk and in the
 * trajectory. Each test builds a world of its own, with a session that holds the terminal,
 * filesystem, http and application families but not the browser one. Within a test, state carries
 * over from one action to the next: focus, terminal record, files and recorded events. Checks that
 * nothing happened therefore have to come before the step that makes it happen.
 */
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {
namespace {

using protocol::SimError;
using testing::action;
using testing::parse;

struct Fixture {
    // Files are given as plain text in the first list and in encoded form in the second, which
    // allows content that is not valid text. The environment is declared before the id, because
    // opening the session needs it. "beta" has no files given; it is there for the focus to move
    // to.
    Environment environment = testing::build({ { { "alpha", "linux", "/home/ana",
        { { "/home/ana/notes.txt", "hello" }, { "/home/ana/empty.txt", "" }, { "/home/ana/dir/inner.txt", "x" } },
        { { "/home/ana/bad.bin", "/0E=" } } }, { "beta" } } });
    std::string id = *environment.environment(testing::config({ "alpha", "beta" },
        { "terminal.v1", "filesystem.v1", "http.v1", "application.v1" }));

    Result<json::Value> run(std::string family, std::string op, std::string payload, std::string machine = "alpha")
    {
        return environment.dispatch(id, "agent", action(family, op, machine, payload));
    }
    // Counts over the whole trajectory since the world was built, not since the last action. Each
    // comparison adds 0 or 1.
    std::size_t events_of(std::string_view kind) const
    {
        std::size_t count = 0;
        for (const auto& event : environment.trajectory())
            count += event.kind == kind;
        return count;
    }
};

TEST(Dispatch, UnsupportedOperationsStillMoveTheFocus)
{
    Fixture f;
    // The pairs include real operations under the wrong family, a name that differs only in its
    // capital letter, and a family the session does not hold. The last gets the same
    // unsupported_operation error and not one about grants.
    const std::pair<const char*, const char*> cases[] = {
        { "application.v1", "open" }, { "terminal.v1", "request" }, { "http.v1", "execute" },
        { "filesystem.v1", "Read" }, { "terminal.v2", "execute" },
    };
    for (auto [family, op] : cases) {
        SCOPED_TRACE(std::string(family) + " " + op);
        auto result = f.run(family, op, "{}", "beta");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), SimError::make("invalid", "unsupported action operation").because("unsupported_operation"));
        EXPECT_EQ((*f.environment.session(f.id))->focused_machine, "beta");
        // Moves the focus back to "alpha", so that the next case has to move it to "beta" again.
        // Without this step only the first case would prove anything.
        ASSERT_TRUE(f.run("filesystem.v1", "list", R"({"path":"/"})", "alpha"));
        EXPECT_EQ((*f.environment.session(f.id))->focused_machine, "alpha");
    }
}

TEST(Dispatch, DesktopClockTakesTheTick)
{
    Fixture f;
    ASSERT_TRUE(f.environment.kernel().advance(1234));
    // The action has nothing to do with the desktop, yet dispatching it brings the desktop's clock
    // to the kernel's 1234.
    ASSERT_TRUE(f.run("filesystem.v1", "list", R"({"path":"/"})"));
    EXPECT_EQ((*f.environment.session(f.id))->machines.at("alpha").desktop.clock_us, 1234u);
}

TEST(TerminalFamily, ResultIsTheValueAndTheTerminalRecord)
{
    Fixture f;
    auto value = f.run("terminal.v1", "execute", R"({"command":"echo hi; echo oops >&2"})");
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(value->find("stdout")->as_string(), "hi\n");
    EXPECT_EQ(value->find("stderr")->as_string(), "oops\n");
    EXPECT_EQ(value->find("exit_code")->as_unsigned(), 0u);
    EXPECT_EQ((*f.environment.session(f.id))->machines.at("alpha").terminal, *value);

    auto silent = f.run("terminal.v1", "execute", R"({"command":"true"})");
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->find("stdout")->as_string(), "");
    // The record holds the latest command only: the silent result replaces the earlier one, empty
    // output included.
    EXPECT_EQ((*f.environment.session(f.id))->machines.at("alpha").terminal, *silent);

    // A missing argument, one of the wrong type and a payload that is no object all end in the
    // same error.
    for (auto payload : { "{}", R"({"command":5})", "[]" }) {
        auto missing = f.run("terminal.v1", "execute", payload);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().message, "missing string argument");
    }
}

TEST(TerminalFamily, WhatCannotBeOpenedIsToldOnStandardError)
{
    Fixture f;
    // The browser needs its own family, which this session lacks.
    auto value = f.run("terminal.v1", "execute", R"({"command":"xdg-open https://example.test/"})");
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(value->find("exit_code")->as_unsigned(), 3u);
    EXPECT_EQ(value->find("open"), nullptr);
    EXPECT_EQ(value->find("stderr")->as_string(),
        "xdg-open: cannot open https://example.test/ with browser: this action also requires the browser.v1 action "
        "family\n");

    // Without the application family nothing is launched.
    auto bare = *f.environment.environment(testing::config({ "alpha" }, { "terminal.v1" }));
    auto refused = f.environment.dispatch(bare, "agent",
        action("terminal.v1", "execute", "alpha", R"({"command":"xdg-open https://example.test/"})"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->find("stderr")->as_string(),
        "xdg-open: cannot open https://example.test/: this action also requires the application.v1 action family\n");
    EXPECT_EQ(refused->find("exit_code")->as_unsigned(), 3u);
}

TEST(FilesystemFamily, TableOfCases)
{
    Fixture f;
    // Mode 644 takes the search permission from the folder, which is what makes listing it fail.
    // The links cover a target that is missing and one that exists.
    ASSERT_TRUE(f.run("terminal.v1", "execute",
        R"({"command":"mkdir /home/ana/locked && chmod 644 /home/ana/locked && ln -s /nowhere /home/ana/dangling && ln -s /home/ana/notes.txt /home/ana/link"})"));
    struct Case {
        const char* name;
        const char* op;
        const char* payload;
        std::optional<const char*> value; // compact JSON of the value
        std::optional<SimError> error;
    };
    // Each row sets either a value or an error. In bad.bin the byte 255 is not valid UTF-8, so the
    // content shows the replacement character while the bytes stay as they are. That literal is
    // split before "A" because the hex escape would otherwise take the letter as another digit.
    const Case cases[] = {
        { "read", "read", R"({"path":"notes.txt"})", R"({"bytes":[104,101,108,108,111],"content":"hello"})", {} },
        { "invalid utf-8", "read", R"({"path":"/home/ana/bad.bin"})", "{\"bytes\":[255,65],\"content\":\"\xEF\xBF\xBD" "A\"}", {} },
        { "empty", "read", R"({"path":"/home/ana/empty.txt"})", R"({"bytes":[],"content":""})", {} },
        { "list", "list", R"({"path":"/home/ana/dir/"})", R"(["inner.txt"])", {} },
        { "list of a file", "list", R"({"path":"/home/ana/notes.txt"})", {}, SimError::make("not_found", "directory") },
        { "list missing", "list", R"({"path":"/home/ana/none"})", {}, SimError::make("not_found", "directory") },
        { "no search permission", "list", R"({"path":"/home/ana/locked"})", {},
            SimError::make("denied", "directory access denied") },
        { "dangling link", "stat", R"({"path":"/home/ana/dangling"})", {}, SimError::make("not_found", "path") },
        { "missing path", "stat", R"({"path":"/nope"})", {}, SimError::make("not_found", "path") },
        { "missing argument", "stat", R"({"file":"/"})", {}, SimError::make("invalid", "missing string argument") },
        { "write without content", "write", R"({"path":"/home/ana/new.txt"})", {},
            SimError::make("invalid", "missing string argument") },
        { "write without path", "write", R"({"content":"x"})", {}, SimError::make("invalid", "missing string argument") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = f.run("filesystem.v1", c.op, c.payload);
        if (c.value) {
            ASSERT_TRUE(result) << result.error().message;
            EXPECT_EQ(json::to_text(*result), *c.value);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *c.error);
        }
    }
    // Nothing was written by the refused writes.
    EXPECT_FALSE(f.run("filesystem.v1", "read", R"({"path":"/home/ana/new.txt"})"));
    // Must stay ahead of the successful write below, which records the first such event.
    EXPECT_EQ(f.events_of("filesystem.write"), 0u);

    // A link is described by its target; "." is the working folder.
    auto stat = f.run("filesystem.v1", "stat", R"({"path":"/home/ana/link"})");
    ASSERT_TRUE(stat);
    // 5 is the length of "hello", the content of the file the link points to.
    EXPECT_EQ(stat->find("size")->as_unsigned(), 5u);
    EXPECT_EQ(stat->find("is_symlink")->as_bool(), false);
    auto here = f.run("filesystem.v1", "list", R"({"path":"."})");
    auto there = f.run("filesystem.v1", "list",
        "{\"path\":\"" + (*f.environment.kernel().computer("alpha"))->cwd + "\"}");
    ASSERT_TRUE(here && there);
    EXPECT_EQ(*here, *there);

    // A write writes the text's bytes.
    ASSERT_TRUE(f.run("filesystem.v1", "write", R"({"path":"/home/ana/new.txt","content":"é"})"));
    EXPECT_EQ(json::to_text(*f.run("filesystem.v1", "read", R"({"path":"/home/ana/new.txt"})")),
        R"({"bytes":[195,169],"content":"é"})");
    EXPECT_EQ(f.events_of("filesystem.write"), 1u);
}

TEST(HttpFamily, ARequestWithoutUrlSendsNothing)
{
    Fixture f;
    // The payload fails while it is turned into a request, before the network is involved, so
    // neither event is recorded.
    auto result = f.run("http.v1", "request", R"({"method":"GET"})");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "serialization");
    EXPECT_NE(result.error().message.find("missing field `url`"), std::string::npos);
    EXPECT_EQ(f.events_of("http.submitted"), 0u);
    EXPECT_EQ(f.events_of("http.rejected"), 0u);

    // A request the network cannot carry is the kernel's error.
    auto unreachable = f.run("http.v1", "request", R"({"method":"GET","url":"http://nowhere.test/"})");
    ASSERT_FALSE(unreachable);
    EXPECT_NE(unreachable.error().code, "serialization");
}

} // namespace
} // namespace hv::environment
