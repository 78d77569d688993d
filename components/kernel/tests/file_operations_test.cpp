/*
 * Runs the file operations of the runtime on one computer and checks the result, the file system
 * and the logged event together. Relative paths start at /home/ana, while events keep the path
 * text as the caller gave it. Successful changes append an event, and refused ones leave the log
 * as it was. The trash tests go further and follow a file into the trash, back to its old place,
 * or out of existence. Steps inside a test build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include "hv/base/sha256.hpp"
#include "hv/json/codec.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using testing::build;
using testing::event_kinds;
using testing::World;

// Returns a new runtime on each call, so files made in one test are not seen in another.
Runtime files_world() { return build(World().computer("ws").definition); }

// Needs at least one logged event, because size() - 1 would wrap around on an empty log. The
// reference points into the runtime's log, so use it before the next operation.
const protocol::EventRecord& last_event(const Runtime& runtime) { return *runtime.state().events.from(runtime.state().events.size() - 1); }

// Reading logs nothing, so last_event still finds the operation that came before the read.
std::string read_text(const Runtime& runtime, std::string_view path) { return to_string(HV_MUST(runtime.read_file("ws", path))); }

TEST(FileOperations, WriteLogsThePathAsGivenAndEveryByte)
{
    auto runtime = files_world();
    ASSERT_TRUE(runtime.write_file("ws", "agent", "notes.txt", to_bytes("abc")));
    EXPECT_EQ(read_text(runtime, "/home/ana/notes.txt"), "abc");

    const auto& event = last_event(runtime);
    EXPECT_EQ(event.kind, "filesystem.write");
    EXPECT_EQ(event.machine, "ws");
    EXPECT_EQ(event.actor, "agent");
    // Bytes are logged as decimal numbers: "abc" becomes 97, 98, 99.
    EXPECT_EQ(json::to_text(event.data), R"({"bytes":[97,98,99],"path":"notes.txt"})");
}

// Up to 4,096 bytes every byte is logged; past that the size and the digest.
TEST(FileOperations, LargeWritesLogSizeAndDigest)
{
    auto runtime = files_world();
    // Exactly at the limit, so this write must still log its bytes. One byte more, below, switches
    // to the other form.
    Bytes limit(4096, 'x');
    ASSERT_TRUE(runtime.write_file("ws", "agent", "a", limit));
    const auto& small = last_event(runtime).data;
    EXPECT_EQ(small.find("bytes")->as_array().size(), 4096u);
    // The two forms exclude each other: an event has either "bytes" or "size" with "sha256".
    EXPECT_EQ(small.find("size"), nullptr);

    Bytes past(4097, 'y');
    ASSERT_TRUE(runtime.write_file("ws", "agent", "b", past));
    const auto& large = last_event(runtime).data;
    EXPECT_EQ(large.find("bytes"), nullptr);
    EXPECT_EQ(*large.find("size"), json::Value(std::uint64_t { 4097 }));
    EXPECT_EQ(*large.find("sha256"), json::Value(to_hex(sha256(past))));
    // Only the event is shortened; the file keeps all 4,097 bytes.
    EXPECT_EQ(read_text(runtime, "b").size(), 4097u);
}

// Each operation's event kind and data, paths as given.
TEST(FileOperations, EventsOfEachOperation)
{
    auto runtime = files_world();
    // "docs" does not exist yet, so this call makes both folders, but logs one event with the path
    // as given.
    ASSERT_TRUE(runtime.create_directory("ws", "agent", "docs/old"));
    // Creating a file has no event kind of its own. It is logged as a write of zero bytes.
    ASSERT_TRUE(runtime.create_file("ws", "agent", "docs/a.txt"));
    ASSERT_TRUE(runtime.copy_path("ws", "agent", "docs", "copy"));
    // The target keeps its leading "./" in the event, which shows that paths are not normalised
    // before logging.
    ASSERT_TRUE(runtime.move_path("ws", "agent", "copy/a.txt", "./b.txt"));
    EXPECT_EQ(event_kinds(runtime),
        (std::vector<std::string> { "filesystem.mkdir", "filesystem.write", "filesystem.copy", "filesystem.move" }));
    std::vector<std::string> data;
    for (const auto& event : runtime.state().events)
        data.push_back(json::to_text(event.data));
    EXPECT_EQ(data, (std::vector<std::string> { R"({"path":"docs/old"})", R"({"bytes":[],"path":"docs/a.txt"})",
                        R"({"from":"docs","to":"copy"})", R"({"from":"copy/a.txt","to":"./b.txt"})" }));
    // Copying a folder brings its contents along, so copy/old exists. The file a.txt was copied
    // too, but the move then took it out of "copy" and left it as b.txt.
    EXPECT_TRUE(HV_MUST(runtime.computer("ws"))->vfs.lookup("/home/ana/copy/old", true));
    EXPECT_TRUE(HV_MUST(runtime.computer("ws"))->vfs.lookup("/home/ana/b.txt", true));
    EXPECT_FALSE(HV_MUST(runtime.computer("ws"))->vfs.lookup("/home/ana/copy/a.txt", true));
}

// Refusals: code and message, and nothing logged.
TEST(FileOperations, Refusals)
{
    auto runtime = files_world();
    ASSERT_TRUE(runtime.create_directory("ws", "agent", "docs"));
    ASSERT_TRUE(runtime.write_file("ws", "agent", "secret", to_bytes("s")));
    // Takes all permissions from the file, which the unreadable case below depends on.
    ASSERT_TRUE(runtime.execute("ws", "agent", "chmod 000 secret"));
    // Counted after the setup, since the setup logs events of its own.
    std::size_t logged = runtime.state().events.size();

    struct Case {
        const char* name;
        protocol::Result<void> result;
        const char* code;
        const char* message;
    };
    // Reading returns bytes where the other operations return nothing. Dropping the value and
    // keeping the error lets all cases share one result type.
    auto discard = [](auto result) -> protocol::Result<void> {
        if (!result)
            return std::unexpected(result.error());
        return {};
    };
    // The operations run while this list is being filled, from top to bottom and on the same
    // runtime. A case that wrongly succeeded would change the files seen by the cases after it.
    Case cases[] = {
        { "no such computer", runtime.write_file("nope", "agent", "a", {}), "not_found", "computer nope" },
        { "root folder not writable", runtime.write_file("ws", "agent", "/a", {}), "computer", "permission denied: /" },
        { "create over a folder", runtime.create_file("ws", "agent", "./docs"), "computer", "already exists: ./docs" },
        { "move onto a file", runtime.move_path("ws", "agent", "docs", "secret"), "computer", "already exists: secret" },
        { "mkdir under root", runtime.create_directory("ws", "agent", "/srv/x"), "computer", "permission denied: /" },
        { "copy of nothing", runtime.copy_path("ws", "agent", "missing", "b"), "computer", "not found: missing" },
        { "unreadable file", discard(runtime.read_file("ws", "secret")), "computer", "permission denied: /home/ana/secret" },
        { "read a folder", discard(runtime.read_file("ws", "docs")), "computer", "is a directory: /home/ana/docs" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result);
        EXPECT_EQ(c.result.error().code, c.code);
        // The path in the message depends on the operation. Refused permission to write names the
        // folder that blocks, "/" for both /a and /srv/x, and reading names the full path. Create,
        // move and copy repeat the path as given.
        EXPECT_EQ(c.result.error().message, c.message);
    }
    EXPECT_EQ(runtime.state().events.size(), logged);
}

// create_file follows a dangling link and lets the write decide.
TEST(FileOperations, CreateThroughADanglingLink)
{
    auto runtime = files_world();
    // The target does not exist, so looking through the link finds nothing and the "already
    // exists" refusal does not apply. The write then creates target.txt, empty.
    ASSERT_TRUE(runtime.execute("ws", "agent", "ln -s target.txt link"));
    ASSERT_TRUE(runtime.create_file("ws", "agent", "link"));
    EXPECT_EQ(read_text(runtime, "target.txt"), "");
}

TEST(FileOperations, HomeFolder)
{
    struct Case {
        const char* name;
        std::optional<std::string> home;
        const char* expected;
    };
    // Trailing slashes are removed, however many there are. For "/" this leaves an empty string,
    // so that adding "/.local" gives "/.local" and not "//.local".
    const Case cases[] = {
        { "HOME set", "/root/", "/root" },
        { "several slashes", "/srv/x//", "/srv/x" },
        { "the root", "/", "" },
        { "no HOME", std::nullopt, "/home/ana" },
    };
    auto runtime = files_world();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so the changed environment never reaches the runtime and the next case starts
        // from the original one.
        computer::Computer machine = *HV_MUST(runtime.computer("ws"));
        if (c.home)
            machine.env["HOME"] = *c.home;
        else
            machine.env.erase("HOME");
        EXPECT_EQ(home_folder(machine), c.expected);
    }
}

TEST(FileOperations, TrashAndRestore)
{
    // The two files have the same name in different folders. That forces the trash to tell them
    // apart while remembering where each came from.
    auto runtime = files_world();
    ASSERT_TRUE(runtime.create_directory("ws", "agent", "a"));
    ASSERT_TRUE(runtime.create_directory("ws", "agent", "b"));
    ASSERT_TRUE(runtime.write_file("ws", "agent", "a/report.txt", to_bytes("a")));
    ASSERT_TRUE(runtime.write_file("ws", "agent", "b/report.txt", to_bytes("b")));
    const std::string trash = "/home/ana/.local/share/Trash/files";

    // Both into the home's trash; the second gets a numbered name.
    EXPECT_EQ(HV_MUST(runtime.trash_path("ws", "agent", "a/report.txt", trash)), trash + "/report.txt");
    EXPECT_EQ(json::to_text(last_event(runtime).data), R"({"path":"a/report.txt","trash":")" + trash + R"(/report.txt"})");
    // "/elsewhere" does not have the form of a trash files folder, so the trash of the home is
    // used instead. The name report.txt is taken there, and numbering starts at 2.
    EXPECT_EQ(HV_MUST(runtime.trash_path("ws", "agent", "b/report.txt", "/elsewhere")), trash + "/report.txt.2");

    // A pattern matching both restores neither; they are listed in the trash's order
    // (by record name: "report.txt.2" before "report.txt").
    std::size_t logged = runtime.state().events.size();
    auto both = runtime.restore_path("ws", "agent", "report*");
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().code, "invalid");
    // The message lists the original paths, not the names in the trash, so the caller can see
    // which files compete.
    EXPECT_EQ(both.error().message, "more than one trashed item matches 'report*': /home/ana/b/report.txt, /home/ana/a/report.txt");
    auto none = runtime.restore_path("ws", "agent", "missing.txt");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, "not_found");
    EXPECT_EQ(none.error().message, "nothing in the trash matches 'missing.txt'");
    EXPECT_EQ(runtime.state().events.size(), logged);

    // The full path inside the trash names the second.
    EXPECT_EQ(HV_MUST(runtime.restore_path("ws", "agent", trash + "/report.txt.2")), "/home/ana/b/report.txt");
    EXPECT_EQ(json::to_text(last_event(runtime).data),
        R"({"from":")" + trash + R"(/report.txt.2","path":"/home/ana/b/report.txt"})");
    EXPECT_EQ(read_text(runtime, "b/report.txt"), "b");

    // Emptied: the one left goes.
    EXPECT_EQ(HV_MUST(runtime.empty_trash("ws", "agent")), 1u);
    EXPECT_EQ(json::to_text(last_event(runtime).data), R"({"emptied":1})");
    // Even the exact name finds nothing now, so emptying also ended the chance to restore.
    EXPECT_FALSE(runtime.restore_path("ws", "agent", "report.txt"));
}

// A trash files folder given with a trailing slash names its own home, whatever HOME says.
TEST(FileOperations, TrashFolderNamesItsHome)
{
    auto runtime = files_world();
    // Only /tmp/x is made here; the folders below it down to Trash/files are left for trash_path
    // to create.
    ASSERT_TRUE(runtime.create_directory("ws", "agent", "/tmp/x"));
    ASSERT_TRUE(runtime.write_file("ws", "agent", "/tmp/note", to_bytes("n")));
    // What stands before /.local/share/Trash/files is taken as the home, here /tmp/x. The trailing
    // slash must not hide that ending, or the file would land in the trash of /home/ana.
    auto trashed = runtime.trash_path("ws", "agent", "/tmp/note", "/tmp/x/.local/share/Trash/files/");
    ASSERT_TRUE(trashed) << trashed.error().message;
    EXPECT_EQ(*trashed, "/tmp/x/.local/share/Trash/files/note");
    EXPECT_EQ(read_text(runtime, *trashed), "n");
}

// A path is refused when it is the trash folder or a folder above it, since moving it would take
// the trash along.
TEST(FileOperations, TrashRefusesToMoveTheTrashIntoItself)
{
    struct Case {
        const char* name;
        const char* path;
        const char* trash;
    };
    // Paths are compared after they are resolved: "." becomes /home/ana, which contains the trash,
    // and the trailing slash in the third case makes no difference.
    const Case cases[] = {
        { "the home", "/home/ana", "/home/ana/.local/share/Trash/files" },
        { "the root", "/", "/home/ana/.local/share/Trash/files" },
        { "the trash itself", "/home/ana/.local/share/Trash/files/", "/home/ana/.local/share/Trash/files" },
        { "relative", ".", ".local/share/Trash/files" },
    };
    auto runtime = files_world();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto refused = runtime.trash_path("ws", "agent", c.path, c.trash);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, "invalid");
        EXPECT_EQ(refused.error().message, "cannot move the trash into itself");
    }
    // One runtime serves all cases, so this proves that none of the refusals logged anything.
    EXPECT_EQ(runtime.state().events.size(), 0u);
}

} // namespace
} // namespace hv::kernel
