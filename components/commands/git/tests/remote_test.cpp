// The exchange with the hosting service, played by a host that answers by URL and
// records every request: URLs, the fetch checks, the push request, and the clone,
// fetch, pull and push subcommands.
#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/command/offline_host.hpp"
#include "hv/commands/git/command.hpp"
#include "hv/commands/git/remote.hpp"
#include "hv/commands/testing/system_fixture.hpp"
#include "hv/computer/computer.hpp"
#include "hv/json/codec.hpp"
#include "work_tree.hpp"

namespace hv::commands::git {
namespace {

using computer::Computer;

// The address remote_url is expected to give for each proj URL used below, whatever owner segment,
// .git suffix or trailing slash it has. The fake host's pages are keyed by this exact string, so a
// fetch finds its answer only if the mapping yields it; pushes go to the same address with /push
// added.
constexpr std::string_view api = "http://git.test/api/git/repos/proj";

// Only the last path segment survives the mapping, with trailing slashes and each .git suffix
// taken off, so name.git.git becomes name. Scheme, user and port are kept as they were. A URL
// ending in /name/.git therefore maps to an empty repository name instead of to name.
TEST(RemoteUrl, Table)
{
    struct Case {
        std::string_view url;
        std::string_view result;
    };
    static const Case cases[] = {
        { "https://git.test/team/project.git", "https://git.test/api/git/repos/project" },
        { "https://git.test/project.git/", "https://git.test/api/git/repos/project" },
        { "http://git.test:8080/api/git/repos/project", "http://git.test:8080/api/git/repos/project" },
        { "http://u@git.test/a/name.git.git", "http://u@git.test/api/git/repos/name" },
        { "http://git.test/name/.git", "http://git.test/api/git/repos/" },
        { "ftp://git.test/p", "unsupported remote scheme" },
        { "HTTP://git.test/p", "unsupported remote scheme" },
        { "http://git.test", "remote requires repository path" },
        { "git.test/p", "remote requires HTTP URL" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto mapped = remote_url(c.url);
        // Mapped URLs and error texts share one column, so a refusal is told from a success by its
        // text alone.
        EXPECT_EQ(mapped ? *mapped : mapped.error(), c.result);
    }
}

// A hosted history: root commit with a.txt, then a second on top of it.
struct Hosted {
    WireCommit first { {}, { { "a.txt", "one\n" } }, "first", "bob", 1 };
    WireCommit second;
    // Members are initialised in the order they are declared, so first has to stay above first_id,
    // whose initialiser hashes it.
    std::string first_id = wire_id(first);
    std::string second_id;

    // The second commit is filled in here and not in its declaration because its parent list needs
    // first_id. Its own id comes last, since any later change to the commit would make that id
    // stale.
    Hosted()
    {
        second = { { first_id }, { { "a.txt", "one\ntwo\n" }, { "d/b.txt", "b" } }, "second", "bob", 2 };
        second_id = wire_id(second);
    }
    // With both false the host looks as it did before the second commit; with true, main has moved
    // one commit ahead. Objects are stored under the ids wire_id gives them, so an unchanged
    // result passes the hash check of fetch.
    Remote remote(bool both = true) const
    {
        Remote r;
        r.objects[first_id] = first;
        r.refs["refs/heads/main"] = first_id;
        if (both) {
            r.objects[second_id] = second;
            r.refs["refs/heads/main"] = second_id;
        }
        r.refs["refs/tags/v1"] = first_id;
        // HEAD and the tag stay on the first commit even when main is on the second. Neither may
        // appear among the fetched branches, which the comparison of refs in the Fetch test relies
        // on.
        r.refs["HEAD"] = first_id;
        return r;
    }
};

protocol::HttpResponse answer(std::uint16_t status, const std::string& body)
{
    return protocol::HttpResponse::text(status, body);
}

TEST(Fetch, ChecksEveryObjectAndRef)
{
    Hosted hosted;
    commands::testing::WorldHost host;
    host.pages[std::string(api)] = answer(200, json::to_text(hosted.remote()));
    auto snapshot = fetch(host, "http://git.test/owner/proj.git");
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ(snapshot->branch, "main");
    // The refs/heads/ prefix is gone and the tag and HEAD are left out: four characters, main, are
    // all that remains as a key.
    EXPECT_EQ(snapshot->refs, (std::map<std::string, std::string> { { "main", hosted.second_id } }));
    EXPECT_EQ(snapshot->commits.at(hosted.second_id), local_commit(hosted.second));
    // This count has to come before the table below, whose fetches add more requests to the same
    // host.
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].method, "GET");
    EXPECT_TRUE(host.requests[0].headers.empty() && host.requests[0].body.empty());

    struct Case {
        const char* name;
        protocol::HttpResponse response;
        std::string_view error;
    };
    // Changing the message under the old key makes key and content disagree, which is what the
    // hash check has to notice.
    Remote mismatch = hosted.remote();
    mismatch.objects[hosted.first_id].message = "changed";
    Remote unsafe = hosted.remote(false);
    WireCommit bad { {}, { { "a/../b", "x" } }, "m", "bob", 1 };
    // The bad commit is stored under its own correct id, so the hash check accepts it and only the
    // path check can refuse it.
    unsafe.objects[wire_id(bad)] = bad;
    Remote missing = hosted.remote(false);
    // Tags are not part of the snapshot's refs, yet a tag that points to an absent object still
    // fails the whole fetch.
    missing.refs["refs/tags/gone"] = std::string(64, 'f');
    // The 404 carries a valid body, so the status alone must refuse it. The 302 is parsed like a
    // normal answer: its 11-character body ends at column 11, where the missing objects field is
    // reported. The array form gives the two fields by position, and the space after it does no
    // harm.
    const Case cases[] = {
        { "hash mismatch", answer(200, json::to_text(mismatch)), "remote object hash mismatch" },
        { "unsafe path", answer(200, json::to_text(unsafe)), "unsafe remote tree path" },
        { "missing object", answer(200, json::to_text(missing)), "remote ref has missing object" },
        { "404", answer(404, json::to_text(hosted.remote())), "remote HTTP 404" },
        { "302 is read", answer(302, "{\"refs\":{}}"), "missing field `objects` at line 1 column 11" },
        { "array form", answer(200, "[{}, {}] "), "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.pages[std::string(api)] = c.response;
        auto got = fetch(host, "http://git.test/proj");
        EXPECT_EQ(got ? "" : got.error(), c.error);
    }

    command::OfflineHost offline;
    EXPECT_EQ(fetch(offline, "http://git.test/proj").error(), "network adapter unavailable");
}

// Three refs go in and two come out: origin/main is left out, while dev and main gain the
// refs/heads/ prefix. The body is compared as text, so the order of its keys is fixed too,
// alphabetical at each level.
TEST(Push, RequestCarriesEveryCommitAndLocalBranch)
{
    Repository repository;
    Commit commit { {}, { { "f", to_bytes("x\n") } }, "m", "ana", 3 };
    std::string id = HV_MUST(commit_id(commit));
    repository.commits[id] = commit;
    repository.refs = { { "main", id }, { "dev", id }, { "origin/main", id } };
    auto request = push_request(repository, "http://git.test/proj.git");
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->url, std::string(api) + "/push");
    EXPECT_EQ(request->headers, (protocol::Headers { { "content-type", "application/json" } }));
    EXPECT_EQ(to_string(request->body),
        R"({"force":false,"objects":{")" + id + R"(":{"author":"ana","files":{"f":"x\n"},"message":"m","parents":[],"tick":3}},)"
        R"("refs":{"refs/heads/dev":")" + id + R"(","refs/heads/main":")" + id + R"("}})");

    // The byte 0xFF cannot occur in UTF-8, so this file has no JSON string form and no request is
    // made at all.
    repository.commits[id].files["bin"] = { 0xFF };
    EXPECT_EQ(push_request(repository, "http://git.test/proj").error(), "remote Git supports UTF-8 files");
}

// Each test gets a fresh computer and host. Commands act on the computer's current directory, so a
// test has to set cwd to the clone before it runs anything there.
struct Exchange : ::testing::Test {
    Computer computer = commands::testing::fixture_computer();
    commands::testing::WorldHost host;
    Hosted hosted;

    computer::CommandResult git(std::vector<std::string> words) { return execute(computer, words, 5, host); }
    // Returns the stored text itself, not a parsed repository, so a comparison before and after a
    // command catches any change to the file.
    std::string state(std::string_view root) { return to_string(HV_MUST(computer.vfs.read(state_path(root)))); }
    // Replaces the page under the same address; calling it with false and later true plays a
    // remote that gained one commit after the clone.
    void host_serves(bool both) { host.pages[std::string(api)] = answer(200, json::to_text(hosted.remote(both))); }
};

TEST_F(Exchange, CloneNamesItsDirectoryAndRefusesAnExistingOne)
{
    host_serves(true);
    auto cloned = git({ "clone", "http://git.test/team/proj.git" });
    EXPECT_EQ(cloned.stdout_text, "Cloned into proj\n") << cloned.stderr_text;
    auto repository = HV_MUST(read_state(state("/home/ana/proj")));
    // A clone records main only. The origin/main ref first appears with a later fetch.
    EXPECT_EQ(repository.refs, (std::map<std::string, std::string> { { "main", hosted.second_id } }));
    // The URL is stored as the user typed it, not in its mapped form, so later commands have to
    // map it again.
    EXPECT_EQ(repository.remotes.at("origin"), "http://git.test/team/proj.git");
    EXPECT_EQ(to_string(HV_MUST(computer.vfs.read("/home/ana/proj/d/b.txt"))), "b");
    computer.cwd = "/home/ana/proj";
    EXPECT_EQ(git({ "status" }).stdout_text, "On branch main\n");

    computer.cwd = "/home/ana";
    // Forgetting the earlier clone's request lets the last check show that all three refusals come
    // before any network access.
    host.requests.clear();
    EXPECT_EQ(git({ "clone", "http://git.test/proj" }).stderr_text, "git: destination exists\n");
    EXPECT_EQ(git({ "clone", "http://git.test/proj/" }).stderr_text, "git: destination exists\n");
    EXPECT_EQ(git({ "clone" }).stderr_text, "git: clone requires URL\n");
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(Exchange, FetchAndPullFastForward)
{
    host_serves(false);
    ASSERT_EQ(git({ "clone", "http://git.test/proj", "work" }).exit_code, 0);
    computer.cwd = "/home/ana/work";
    host_serves(true);
    EXPECT_EQ(git({ "fetch" }).stdout_text, "Fetched remote\n");
    auto fetched = HV_MUST(read_state(state("/home/ana/work")));
    EXPECT_EQ(fetched.refs.at("origin/main"), hosted.second_id);
    // Fetching moves origin/main alone; the local branch stays on the first commit until a pull.
    EXPECT_EQ(fetched.refs.at("main"), hosted.first_id);
    EXPECT_EQ(git({ "fetch", "upstream" }).stderr_text, "git: unknown remote\n");

    // An untracked file blocks the pull, and nothing of it is saved.
    testing::put(computer, "/home/ana/work/u.txt", "u");
    // Taken after the fetch, so origin/main is already on the second commit here; a pull that went
    // wrong halfway would show in main or the index.
    std::string before = state("/home/ana/work");
    EXPECT_EQ(git({ "pull" }).stderr_text, "git: local changes would be overwritten\n");
    EXPECT_EQ(state("/home/ana/work"), before);
    (void)computer.vfs.remove("/home/ana/work/u.txt", false);

    EXPECT_EQ(git({ "pull" }).stdout_text, "Fetched remote\n");
    auto pulled = HV_MUST(read_state(state("/home/ana/work")));
    EXPECT_EQ(pulled.refs.at("main"), hosted.second_id);
    EXPECT_EQ(to_string(HV_MUST(computer.vfs.read("/home/ana/work/a.txt"))), "one\ntwo\n");
}

// The local commit and the hosted second commit both have the first as parent, so neither is an
// ancestor of the other and main cannot simply move forward.
TEST_F(Exchange, PullThatDivergedIsRefused)
{
    host_serves(false);
    ASSERT_EQ(git({ "clone", "http://git.test/proj", "work" }).exit_code, 0);
    computer.cwd = "/home/ana/work";
    testing::put(computer, "/home/ana/work/l.txt", "local");
    ASSERT_EQ(git({ "add", "l.txt" }).exit_code, 0);
    ASSERT_EQ(git({ "commit", "-m", "local" }).exit_code, 0);
    host_serves(true);
    // No fetch was run before this, so equal text afterwards also proves that the refused pull
    // kept none of the commits or refs it had just received.
    std::string before = state("/home/ana/work");
    EXPECT_EQ(git({ "pull" }).stderr_text, "git: non-fast-forward pull requires merge\n");
    EXPECT_EQ(state("/home/ana/work"), before);
}

TEST_F(Exchange, PushSendsAndChangesNothing)
{
    host_serves(true);
    ASSERT_EQ(git({ "clone", "http://git.test/proj", "work" }).exit_code, 0);
    computer.cwd = "/home/ana/work";
    std::string before = state("/home/ana/work");
    // The body is not JSON, and the push still succeeds: only the status of the answer counts.
    host.pages[std::string(api) + "/push"] = answer(200, "ignored");
    EXPECT_EQ(git({ "push" }).stdout_text, "Pushed main to origin\n");
    EXPECT_EQ(host.requests.back().url, std::string(api) + "/push");
    EXPECT_EQ(state("/home/ana/work"), before);
    host.pages[std::string(api) + "/push"] = answer(409, "moved");
    EXPECT_EQ(git({ "push" }).stderr_text, "git: remote HTTP 409\n");
    // Without pages the host fails the request itself, and its text reaches the user behind the
    // git prefix, naming the mapped push address.
    host.pages.clear();
    EXPECT_EQ(git({ "push" }).stderr_text, "git: network: no route to http://git.test/api/git/repos/proj/push\n");
}

} // namespace
} // namespace hv::commands::git
