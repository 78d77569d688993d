// Python as a peer of the state file: its json module reads every state file git
// writes, and its hashlib gives every stored commit the id it is stored under, from
// json.dumps(wire, ensure_ascii=False, separators=(",", ":")). Skipped without python3.
#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/commands/git/command.hpp"
#include "hv/commands/testing/archive_fixture.hpp"
#include "hv/command/testing/machine.hpp"
#include "hv/computer/computer.hpp"
#include "work_tree.hpp"

namespace hv::commands::git {
namespace {

using computer::Computer;

constexpr std::string_view check_script = R"(import hashlib, json, sys
for name in sys.argv[1:]:
    with open(name, encoding="utf-8") as f:
        state = json.load(f)
    for key in ("branch", "refs", "commits", "index", "remotes", "config"):
        assert key in state, key
    for cid, c in state["commits"].items():
        wire = {"parents": c["parents"],
                "files": {p: bytes(b).decode("utf-8") for p, b in sorted(c["files"].items(), key=lambda kv: kv[0].encode())},
                "message": c["message"], "author": c["author"], "tick": c["tick"]}
        text = json.dumps(wire, ensure_ascii=False, separators=(",", ":"))
        assert hashlib.sha256(text.encode("utf-8")).hexdigest() == cid, (name, cid)
)";

TEST(PythonPeer, ReadsEveryStateFileAndAgreesOnEveryId)
{
    if (!commands::testing::have_tool("python3"))
        GTEST_SKIP() << "python3 is not on this host";

    // Commits made by the command, with names and contents that need escapes.
    Computer computer = command::testing::machine();
    command::testing::FakeHost host;
    computer.cwd = "/home/ana/p";
    auto run = [&](std::vector<std::string> words) { return execute(computer, words, 9, host); };
    std::string controls;
    for (int c = 1; c < 0x20; ++c)
        controls += static_cast<char>(c);
    controls += "\x7f\"\\/";
    testing::put(computer, "/home/ana/p/plain.txt", "hi\n");
    testing::put(computer, "/home/ana/p/ünï/日本 \"q\".txt", "naïve ✓ 😀\n");
    testing::put(computer, "/home/ana/p/controls", controls);
    testing::put(computer, "/home/ana/p/empty", "");
    ASSERT_EQ(run({ "init" }).exit_code, 0);
    ASSERT_EQ(run({ "add", "." }).exit_code, 0);
    ASSERT_EQ(run({ "commit", "-m", "quotes \" and \\ and\ttab\nnew line" }).exit_code, 0);
    ASSERT_EQ(run({ "config", "user.name", "Zoë \x01" }).exit_code, 0);
    testing::put(computer, "/home/ana/p/plain.txt", "changed\r\n");
    auto second = run({ "commit", "-am", "" });
    ASSERT_EQ(second.exit_code, 0) << second.stderr_text;

    // And a repository holding a commit of two parents and a wide tick.
    Repository merged;
    Commit two_parents { { std::string(64, 'a'), std::string(64, 'b') }, { { "x", to_bytes("\x1f") } }, "merge", "ana",
        18446744073709551615u };
    merged.commits[HV_MUST(commit_id(two_parents))] = two_parents;

    commands::testing::HostDir dir;
    dir.write("made.json", HV_MUST(computer.vfs.read("/home/ana/p/.git/state.json")));
    dir.write("merged.json", to_bytes(state_text(merged)));
    dir.write("check.py", to_bytes(check_script));
    EXPECT_EQ(dir.run("python3 check.py made.json merged.json"), 0);
}

} // namespace
} // namespace hv::commands::git
