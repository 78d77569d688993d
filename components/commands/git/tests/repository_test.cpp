// The repository's state file, tree paths, commit ids, save and materialize.
#include <gtest/gtest.h>

#include "hv/base/try.hpp"

#include "hv/commands/git/repository.hpp"
#include "hv/commands/testing/system_fixture.hpp"
#include "hv/computer/computer.hpp"
#include "work_tree.hpp"

namespace hv::commands::git {
namespace {

using computer::Computer;

Bytes bytes(std::string_view text) { return to_bytes(text); }

// The rules apply to whole path segments. A segment equal to .git in any letter case is refused at
// any depth, while .gitignore, a.git and .github pass; likewise .. is refused but three dots are
// an ordinary name. Empty segments, a leading or trailing slash, colons, backslashes and NUL bytes
// are refused as well.
TEST(SafeTreePath, Table)
{
    struct Case {
        std::string_view path;
        bool safe;
    };
    // The NUL case needs its explicit length of 3: built from the literal alone, the view would
    // stop at the NUL and test the safe path "a".
    static const Case cases[] = {
        { "a.txt", true }, { "dir/sub/f", true }, { "...", true }, { ".gitignore", true }, { "a.git", true },
        { "dir/.github/x", true }, { "日本/ü", true },
        { "", false }, { "/etc/passwd", false }, { "a/../b", false }, { "./a", false }, { "..", false },
        { "a//b", false }, { "a/", false }, { "C:x", false }, { "a\\b", false }, { std::string_view("a\0b", 3), false },
        { ".git/config", false }, { ".GIT/config", false }, { "sub/.Git/x", false }, { ".git", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(safe_tree_path(c.path), c.safe);
    }
}

// Only map keys are sorted, as the index shows by listing a before b although b was inserted
// first. The outer fields keep their fixed order, branch to config. File contents are arrays of
// decimal bytes, so "hi\n" becomes [104,105,10] and an empty file [].
TEST(StateFile, ObjectFormWrittenCompactWithSortedKeys)
{
    Repository repository;
    repository.refs["main"] = "abcd";
    repository.index["b"] = bytes("hi\n");
    repository.index["a"] = {};
    // Neither the id "abcd" nor the parent "p" is real. Writing and reading the state file check
    // no hashes and do not look for parents, or the round trip below would fail.
    repository.commits["abcd"] = { { "p" }, { { "f", bytes("x") } }, "msg", "ana", 5 };
    repository.remotes["origin"] = "http://git.example/r";
    EXPECT_EQ(state_text(repository),
        R"({"branch":"main","refs":{"main":"abcd"},"commits":{"abcd":{"parents":["p"],"files":{"f":[120]},)"
        R"("message":"msg","author":"ana","tick":5}},"index":{"a":[],"b":[104,105,10]},)"
        R"("remotes":{"origin":"http://git.example/r"},"config":{}})");
    auto read = read_state(state_text(repository));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, repository);
}

// Error texts are compared in full, with their column, so a change in where the reader notices a
// problem fails here too. For instance the second branch key is reported at column 25, its closing
// quote, before its value is read, while a missing field is reported at the brace that closes its
// object.
TEST(StateFile, ReaderTable)
{
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view error; // empty: reads
    };
    // Only config may be absent, which is why five array elements are enough and four are not,
    // although the message speaks of six. A repeated field of the repository is an error, but a
    // repeated key inside a map such as the index is accepted. Unsafe paths are refused after
    // parsing, so their message has no position.
    static const Case cases[] = {
        { "array form of five", R"(["dev",{},{},{},{}])", "" },
        { "array form of six", R"(["dev",{},{},{},{},{"user.name":"ana"}])", "" },
        { "array form of four", R"(["dev",{},{},{}])", "invalid length 4, expected struct Repository with 6 elements at line 1 column 16" },
        { "object without config", R"({"branch":"main","refs":{},"commits":{},"index":{},"remotes":{}})", "" },
        { "unknown keys skipped", R"({"x":[1,{"y":2}],"branch":"main","refs":{},"commits":{},"index":{},"remotes":{}})", "" },
        { "commit in array form", R"({"branch":"main","refs":{},"commits":{"c":[[],{},"m","a",1]},"index":{},"remotes":{}})", "" },
        { "repeated map key keeps the last", R"({"branch":"main","refs":{},"commits":{},"index":{"a":[1],"a":[2]},"remotes":{}})", "" },
        { "duplicate field", R"({"branch":"main","branch":"x","refs":{},"commits":{},"index":{},"remotes":{}})", "duplicate field `branch` at line 1 column 25" },
        { "missing field", R"({"branch":"main","refs":{},"commits":{},"index":{}})", "missing field `remotes` at line 1 column 51" },
        { "commit field missing", R"({"branch":"main","refs":{},"commits":{"c":{"parents":[],"files":{},"message":"m","author":"a"}},"index":{},"remotes":{}})", "missing field `tick` at line 1 column 94" },
        { "byte 256", R"({"branch":"main","refs":{},"commits":{},"index":{"a":[256]},"remotes":{}})", "invalid value: integer `256`, expected u8 at line 1 column 57" },
        { "text after the value", R"({"branch":"main","refs":{},"commits":{},"index":{},"remotes":{}} x)", "trailing characters at line 1 column 66" },
        { "wrong type", R"("main")", "invalid type: string \"main\", expected struct Repository at line 1 column 6" },
        { "truncated", R"({"branch":"main","refs":{})", "EOF while parsing an object at line 1 column 26" },
        { "unsafe index path", R"({"branch":"main","refs":{},"commits":{},"index":{"a/../b":[]},"remotes":{}})", "unsafe repository tree path" },
        { "unsafe commit path", R"({"branch":"main","refs":{},"commits":{"c":[[],{".GIT/config":[]},"m","a",1]},"index":{},"remotes":{}})", "unsafe repository tree path" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_state(c.text);
        // The error column doubles as the switch: an empty text means the case must read, whatever
        // values result. The values themselves are checked in the test after this one.
        if (c.error.empty())
            EXPECT_TRUE(read) << read.error();
        else
            EXPECT_EQ(read ? "read" : read.error(), c.error);
    }
    // Each path is pasted into JSON unchanged, so it must already be escaped for it. The four
    // backslashes in the source are two in the JSON and one in the path; a single one in the JSON
    // would make \b, the escape for a backspace.
    for (std::string_view path : { "/etc/passwd", "C:x", "a\\\\b", ".GIT/config", "a//b", "" }) {
        SCOPED_TRACE(path);
        std::string text = R"({"branch":"main","refs":{},"commits":{},"index":{")" + std::string(path) + R"(":[]},"remotes":{}})";
        auto read = read_state(text);
        EXPECT_EQ(read ? "read" : read.error(), "unsafe repository tree path");
    }
}

// A missing config reads as an empty map and is written back explicitly, so a short file grows to
// the full form at its next save.
TEST(StateFile, ShortFormsReadWithEmptyConfigAndLastRepeatedKey)
{
    auto read = read_state(R"({"branch":"main","refs":{},"commits":{},"index":{"a":[1],"a":[2]},"remotes":{}})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->config.empty());
    EXPECT_EQ(read->index.at("a"), Bytes { 2 });
    EXPECT_TRUE(state_text(*read).ends_with(R"("config":{}})"));
}

// Ids over a table of commits equal the SHA-256 of the text Python's
// json.dumps(wire, ensure_ascii=False, separators=(",", ":")) gives for them.
TEST(CommitId, EqualsDigestOfTheCompactWireText)
{
    // Built character by character from 0, because a string literal would lose everything after
    // the NUL when converted.
    std::string controls;
    for (int c = 0; c < 0x20; ++c)
        controls += static_cast<char>(c);
    // DEL lies outside the range JSON requires to be escaped, and Python leaves it as it is.
    // Escaping it would still be valid JSON but would give another digest.
    controls += '\x7f';
    struct Case {
        const char* name;
        Commit commit;
        std::string_view id;
    };
    // The digest covers the exact text, so each case pins one choice of spelling: which escapes
    // are used, that a solidus stays bare, that non-ASCII text stays UTF-8, that a tick of 2^64-1
    // is written in full. The two parents are deliberately not in sorted order, since their order
    // is part of the commit and must be kept.
    const Case cases[] = {
        { "quotes", { {}, { { "a.txt", bytes("say \"hi\"\n") } }, "it's \"quoted\"", "ana", 7 },
            "b7c048d20387174b907f20d563e7b2068026ed15892e94c71875823034f99ef0" },
        { "backslashes", { {}, { { "b", bytes("C:\\dir\\x") } }, "back\\slash", "a\\b", 0 },
            "d64949b0fd71817bf37c32f387c39ad6ceeeadf040813b837909e550daf9706a" },
        { "controls", { {}, { { "c", bytes(controls) } }, "tab\there\r\n\b\f", "ana", 1 },
            "d9f4540c26b5b5605ec49f1e851999d6495f981338219b6fd720a13f9aa246ef" },
        { "non-ascii", { {}, { { "ü/日本.txt", bytes("héllo ✓ 😀") }, { "z", bytes("x") } }, "naïve", "Zoë", 18446744073709551615u },
            "e8c32820d079bb241e7285bb1a13efee1330256e063827508dfe49eefebf4d6e" },
        { "solidus", { {}, { { "dir/sub/f", bytes("a/b</c>") } }, "/", "/", 3 },
            "7ccd9545248958de8c0e24a621a6063cf36d399b09a81863304aed0fa976c6f3" },
        { "empty files", { {}, { { "e", {} }, { "f", {} } }, "", "", 0 },
            "a12be79139f125c193da26a5e460ba8fcacb62cc03cb9003eb971e7f66b52d30" },
        { "two parents", { { std::string(64, 'a'), "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef" }, {}, "merge", "ana", 9 },
            "1105ca8e6e109ce7a46d1f3b4aa28084e2471455d797c61137674ab22e7a45d1" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto id = commit_id(c.commit);
        // This has to be an ASSERT, because the next lines read the id; a failure ends the test
        // and skips the remaining cases.
        ASSERT_TRUE(id) << id.error();
        EXPECT_EQ(*id, c.id);
        EXPECT_EQ(short_id(*id), c.id.substr(0, 8));
        // Going to the wire form and back must lose nothing, or a pushed commit would come back
        // from a fetch with different content.
        EXPECT_EQ(local_commit(HV_MUST(wire_commit(c.commit))), c.commit);
    }
}

TEST(CommitId, FileThatIsNotUtf8HasNoId)
{
    // The first file is valid, so one bad file is enough to leave the whole commit without an id.
    Commit commit { {}, { { "a", bytes("ok") }, { "b", Bytes { 0xFF } } }, "m", "ana", 1 };
    EXPECT_EQ(commit_id(commit).error(), "remote Git supports UTF-8 files");
    // It is still stored locally.
    Repository repository;
    // The key is made up, as no id can be computed. The state file holds bytes as numbers, so 0xFF
    // is stored as 255 and needs no valid UTF-8.
    repository.commits["x"] = commit;
    EXPECT_EQ(HV_MUST(read_state(state_text(repository))), repository);
}

TEST(Save, WritesTheStateFileAndFailsWhereGitIsAFile)
{
    Computer computer = commands::testing::fixture_computer();
    Repository repository;
    ASSERT_TRUE(save(computer, "/home/ana/p", repository, 3));
    auto stored = computer.vfs.read("/home/ana/p/.git/state.json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(to_string(*stored), state_text(repository));

    // With a plain file named .git there is no directory to hold state.json. The save has to
    // report that and must not replace the file, which the last check confirms.
    testing::put(computer, "/home/ana/q/.git", "x");
    auto refused = save(computer, "/home/ana/q", repository, 3);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "permission denied: /home/ana/q/.git");
    EXPECT_EQ(to_string(HV_MUST(computer.vfs.read("/home/ana/q/.git"))), "x");
}

// The two trees are the old and the new one. A path in the old tree alone is removed, each path in
// the new one is written, and a path in neither, like untracked, is not touched.
TEST(Materialize, RemovesWhatOnlyTheOldTreeHasAndWritesTheNew)
{
    Computer computer = commands::testing::fixture_computer();
    std::string root = "/home/ana/w";
    (void)computer.vfs.mkdir_all(root, "ana", 0);
    testing::put(computer, root + "/a/b.txt", "old");
    testing::put(computer, root + "/untracked", "keep");
    ASSERT_TRUE(materialize(computer, root, { { "a/b.txt", bytes("old") } }, { { "x/y/z.txt", bytes("") } }, 4));
    EXPECT_FALSE(computer.vfs.read(root + "/a/b.txt"));
    EXPECT_TRUE(computer.vfs.list(root + "/a")); // emptied directories stay
    // The new file is empty yet must exist, and its parents x and x/y are created on the way.
    EXPECT_EQ(HV_MUST(computer.vfs.read(root + "/x/y/z.txt")), Bytes {});
    EXPECT_EQ(to_string(HV_MUST(computer.vfs.read(root + "/untracked"))), "keep");

    // A file where a directory must go stops it with the file system's text.
    auto refused = materialize(computer, root, {}, { { "untracked/f", bytes("x") } }, 4);
    // The old tree is empty in that call, so nothing is removed first and untracked still stands
    // as a file where f needs a directory.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "permission denied: /home/ana/w/untracked");
}

} // namespace
} // namespace hv::commands::git
