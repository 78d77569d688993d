/*
 * Runs command lines through the simulated machine's shell and compares output, error text and
 * exit status for nested shells, openers, HTTP fetches and service control. A WorldHost stands in
 * for what lies outside the machine: pages and services are put into it before a run, and the
 * requests, started processes and cleaned pids it recorded are read afterwards. State carries over
 * between lines run on the same computer and host, so sequences such as the service steps depend
 * on their order.
 */
#include "hv/commands/system/programs.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"

namespace hv::commands::system {
namespace {

using testing::bytes_of;
using testing::err;
using testing::machine;
using testing::ok;
using testing::Outcome;
using testing::put_file;
using testing::run_line;
using testing::run_with;
using testing::WorldHost;
using computer::SignalDisposition;

// A nested shell's positional parameters and working directory stay its own.
TEST(NestedShells, LeaveTheCallersState)
{
    auto computer = machine();
    put_file(computer, "/home/ana/s.sh", "echo \"$0 $1 $#\"\ncd /tmp\npwd\n");
    // Positional parameters live in the environment under their digits, so this plants an outer
    // `$1` that the nested shells could overwrite.
    computer.env["1"] = "outer";
    // The first word after the `-c` script becomes `$0`, not `$1`: `a` is the shell's name and `b`
    // its first argument.
    EXPECT_EQ(run_line(computer, "bash -c 'echo $0 $1' a b"), ok("a b\n"));
    EXPECT_EQ(run_line(computer, "bash s.sh one"), ok("s.sh one 1\n/tmp\n"));
    // Without arguments `$#` is 0, yet `$1` still shows the inherited `outer`. The last `pwd`
    // proves that the script's `cd /tmp` ended with the script.
    EXPECT_EQ(run_line(computer, "pwd; sh s.sh; pwd"), ok("/home/ana\ns.sh outer 0\n/tmp\n/home/ana\n"));
    EXPECT_EQ(computer.env["1"], "outer");
    EXPECT_EQ(computer.cwd, "/home/ana");
}

TEST(OpenCommand, TargetsAndApplications)
{
    auto computer = machine();
    put_file(computer, "/home/ana/notes.txt", "n");
    // Calls the shell directly because the check needs the result's `open` list, which Outcome has
    // no field for. The computer is captured by reference, so applications installed later are
    // seen by later calls.
    auto open = [&](std::string_view line) {
        WorldHost host;
        return shell::execute_with_input(computer, line, 0, host, 0, std::nullopt);
    };
    // No application is installed yet, so even an existing file is refused, with code 3 rather
    // than the 2 used for bad arguments below.
    auto refused = open("xdg-open notes.txt");
    EXPECT_EQ(refused.stderr_text, "xdg-open: no application is installed on this machine to open it with\n");
    EXPECT_EQ(refused.exit_code, 3);

    computer.installed_apps = { "editor", "viewer" };
    struct Case {
        std::string_view line;
        std::string_view opened;
        std::string_view error;
        std::int32_t code;
    };
    constexpr Case cases[] = {
        { "xdg-open notes.txt", "/home/ana/notes.txt", "", 0 },
        { "kde-open https://example.test/a?b", "https://example.test/a?b", "", 0 },
        { "gio open file:///nowhere", "file:///nowhere", "", 0 },
        { "xdg-open a b", "", "xdg-open: expected exactly one file or URL\n", 2 },
        { "xdg-open -", "", "xdg-open: no such file or directory: -\n", 2 },
        { "xdg-open --new notes.txt", "",
            "xdg-open: unsupported option `--new`; xdg-open takes one target and no options\n", 2 },
        { "gio", "", "gio: expected exactly one file or URL\n", 2 },
        { "gio mount x", "", "gio: unsupported subcommand `mount`; this world models `gio open` and `gio trash`\n", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto result = open(c.line);
        EXPECT_EQ(result.stderr_text, c.error);
        EXPECT_EQ(result.exit_code, c.code);
        // An empty `opened` stands for no target at all, so it must compare with an empty list and
        // not with a list holding one empty string.
        EXPECT_EQ(result.open, c.opened.empty() ? std::vector<std::string> {}
                                                : std::vector<std::string> { std::string(c.opened) });
    }

    EXPECT_EQ(run_line(computer, "apps"), ok("editor\nviewer\n"));
    EXPECT_EQ(run_line(computer, "apps -j"), ok("[\"editor\",\"viewer\"]\n"));
    EXPECT_EQ(run_line(computer, "apps x"), err("apps: unsupported operand `x`\n", 2));
    // A quote inside a name must come out escaped, or the JSON string would end early.
    computer.installed_apps = { "say \"hi\"" };
    EXPECT_EQ(run_line(computer, "apps --json"), ok("[\"say \\\"hi\\\"\"]\n"));
    computer.installed_apps.clear();
    EXPECT_EQ(run_line(computer, "apps --json"), ok("[]\n"));
}

protocol::HttpResponse page(std::uint16_t status, std::string_view body)
{
    return { status, {}, bytes_of(body) };
}

TEST(Curl, Requests)
{
    struct Case {
        std::string_view line;
        std::string_view method;
        std::string_view url;
        std::string_view body;
        std::string_view headers; // "name=value;" each
    };
    // Options act in the order given. A data option turns GET into POST but leaves PUT alone, so
    // `-X GET -d a=1` sends POST while `-d a=1 -X GET` sends GET. Header names are trimmed and
    // lower-cased, the text is split at the first colon, and a repeated name keeps the later
    // value: `accept:x:y` replaces `text/html` with `x:y`. Of two URLs the last is fetched, and
    // `-X` takes the next word even when it looks like an option.
    constexpr Case cases[] = {
        { "curl http://a.test/", "GET", "http://a.test/", "", "" },
        { "curl -d a=1 http://a.test/", "POST", "http://a.test/", "a=1", "" },
        { "curl -X GET -d a=1 http://a.test/", "POST", "http://a.test/", "a=1", "" },
        { "curl -d a=1 -X GET http://a.test/", "GET", "http://a.test/", "a=1", "" },
        { "curl -d x -X PUT http://a.test/", "PUT", "http://a.test/", "x", "" },
        { "curl -X PUT --data-raw x http://a.test/", "PUT", "http://a.test/", "x", "" },
        { "curl -H 'Accept : text/html ' -H 'accept:x:y' --header 'X-A: 1' http://a.test/", "GET", "http://a.test/", "",
            "accept=x:y;x-a=1;" },
        { "wget -s -S --silent --show-error http://b.test/ http://a.test/", "GET", "http://a.test/", "", "" },
        { "curl -X -d http://a.test/", "-d", "http://a.test/", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto computer = machine();
        WorldHost host;
        host.pages["http://a.test/"] = page(200, "hello");
        EXPECT_EQ(run_with(computer, host, c.line), ok("hello"));
        // Must stop the test on a mismatch, since the next line indexes the first request.
        ASSERT_EQ(host.requests.size(), 1u);
        const auto& request = host.requests[0];
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.url, c.url);
        EXPECT_EQ(std::string(request.body.begin(), request.body.end()), c.body);
        std::string headers;
        for (const auto& [name, value] : request.headers)
            headers += name + "=" + value + ";";
        EXPECT_EQ(headers, c.headers);
    }
}

TEST(Curl, OutputFile)
{
    auto computer = machine();
    WorldHost host;
    // An HTTP error status is not a command failure: the 404 body is still saved and the exit code
    // stays 0.
    host.pages["http://a.test/missing"] = page(404, "not here");
    // -o writes the body as the user and prints nothing.
    EXPECT_EQ(run_with(computer, host, "wget -o page.html http://a.test/missing", 5), ok(""));
    auto saved = computer.vfs.metadata("/home/ana/page.html", false);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->owner, "ana");
    EXPECT_EQ(computer.vfs.read("/home/ana/page.html").value(), bytes_of("not here"));
    // The write happens with ana's rights, so /bin refuses it. The message names the directory,
    // not the file that could not be created.
    EXPECT_EQ(run_with(computer, host, "curl -o /bin/page http://a.test/missing"),
        err("curl: permission denied: /bin\n", 1));
}

TEST(Services, StartStopStatus)
{
    auto computer = machine();
    WorldHost host;
    // The address is what the service listens on; it turns up again below as the listener of the
    // started process.
    host.services["web"] = "10.0.2.15:80";
    struct Step {
        std::string_view line;
        Outcome expected;
    };
    // The expected pids fit one per command line plus one per process started. After web gets 4,
    // the six lines up to and including the restart take 5 to 10, so the new web is 11; five more
    // take 12 to 16, leaving 17 for db. Adding or removing a step shifts the later numbers.
    // Repeated `.service` suffixes are all dropped, and stopping a stopped service succeeds again.
    const Step steps[] = {
        { "systemctl status web", err("systemctl: web: inactive\n", 1) },
        { "systemctl start web.service", ok("Started web\n") },
        { "systemctl start web.service.service", ok("web: already running\n") },
        { "service web status", ok("web: active (running), pid 4\n") },
        { "systemctl reload web", err("systemctl: unsupported service operation\n", 2) },
        { "service web", err("service: missing operand\n", 2) },
        { "systemctl -q start web", err("systemctl: invalid option -- 'q'\nUsage: systemctl [OPTION]... [FILE]...\n", 2) },
        { "systemctl restart web", ok("Started web\n") },
        { "service web status", ok("web: active (running), pid 11\n") },
        { "systemctl stop web", ok("Stopped web\n") },
        { "service web status", err("service: web: inactive\n", 1) },
        { "systemctl stop web", ok("Stopped web\n") },
        { "systemctl start db", err("systemctl: no service db on this machine\n", 1) },
    };
    // One computer and one host serve the whole sequence, so a failing step can make the later
    // ones fail too.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(run_with(computer, host, step.line), step.expected);
    }

    // Started processes own their listeners; stopped and failed ones are cleaned up.
    EXPECT_EQ(host.started, (std::vector<std::pair<std::string, std::uint64_t>> { { "web", 4 }, { "web", 11 },
                                { "db", 17 } }));
    // Pid 4 was ended by the restart, 11 by the stop, and 17 belongs to db, whose process was
    // started before the host turned out to have no such service.
    EXPECT_NE(std::ranges::find(host.cleaned, 4u), host.cleaned.end());
    EXPECT_NE(std::ranges::find(host.cleaned, 11u), host.cleaned.end());
    EXPECT_NE(std::ranges::find(host.cleaned, 17u), host.cleaned.end());
    // An ended process may be gone from the table or still listed in an ended state; both are
    // accepted.
    for (std::uint64_t pid : { 4u, 11u, 17u })
        EXPECT_TRUE(!computer.processes.find(pid) || computer.processes.find(pid)->state.is_ended());

    // A service whose process ignores TERM is reported and left running.
    EXPECT_EQ(run_with(computer, host, "service web start"), ok("Started web\n"));
    // The start message does not give the pid, so it is looked up by the service process's
    // command. The exact comparison keeps out a command line such as `service web start`.
    std::uint64_t pid = 0;
    for (const auto& process : computer.processes.list()) {
        if (process.command == "service web")
            pid = process.pid;
    }
    EXPECT_EQ(computer.processes.find(pid)->listeners, (std::set<std::string> { "10.0.2.15:80" }));
    // Ignoring TERM makes the next stop fail: it sends the signal, sees the process survive, and
    // reports that with exit code 1 instead of printing `Stopped web`.
    computer.processes.processes.make_mut().at(pid).signal_dispositions["TERM"] = SignalDisposition::Ignore;
    EXPECT_EQ(run_with(computer, host, "systemctl stop web"),
        err("systemctl: web: process did not terminate after TERM\n", 1));
    EXPECT_TRUE(computer.processes.find(pid)->state.is_live());
}

} // namespace
} // namespace hv::commands::system
