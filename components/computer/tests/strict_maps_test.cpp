// Every map of a computer document refuses a key given twice, as the document's
// records refuse a member given twice: a repeated key, or two decimal keys naming one
// number ("01" and "1"), fails with the reader's duplicate-field message at the second
// key, so a snapshot never loses an entry silently.
#include <gtest/gtest.h>

#include "hv/computer/snapshot.hpp"
#include "hv/computer/testing/machine.hpp"
#include "hv/json/codec.hpp"

namespace hv::computer {
namespace {

// A computer whose every map holds an entry: environment, inodes and directory
// entries, processes with descriptors and dispositions, and the package maps.
Computer furnished()
{
    auto computer = testing::machine();
    testing::put_file(computer, "/home/ana/a", "x");
    auto& process = computer.processes.processes.make_mut().at(1);
    process.fds.emplace(3, FileDescriptor { FileDescriptor::Stdin {} });
    process.signal_dispositions.emplace("TERM", SignalDisposition::Ignore);
    Package package { "tool", "1.0.0", { { "lib", "^1" } }, { { "/opt/tool", to_bytes("t") } }, { "tool" } };
    computer.packages.register_package(package);
    computer.packages.installed.emplace("tool", "1.0.0");
    computer.packages.receipts.emplace("tool", PackageReceipt { "1.0.0", { "/opt/tool" }, {} });
    return computer;
}

TEST(StrictMaps, EveryMapOfAComputerDocumentRefusesARepeatedKey)
{
    std::string base;
    serialize(furnished(), base);
    base = "{\"box\":" + base + "}";
    ASSERT_TRUE(read_computers(base));

    // Each case puts one more entry at the end of a map, right before the text that
    // follows the map; its key names an entry the map holds, and the failure stands
    // right after that key, before its value is read.
    struct Case {
        const char* name;
        const char* after_map; // what follows the map's closing brace
        const char* entry;     // the entry put last, from its comma to its key
        const char* key;
    };
    const Case cases[] = {
        { "computers", "}\x03", R"(,"box")", "box" },
        { "environment", R"(},"vfs")", R"(,"HOME")", "HOME" },
        { "inode numbers", R"(},"umask")", R"(,"01")", "01" },
        { "directory entries", R"(}},"owner":"root")", R"(,"home")", "home" },
        { "processes", R"(}},"packages")", R"(,"001")", "001" },
        { "descriptors", R"(},"listeners")", R"(,"3")", "3" },
        { "dispositions", R"(},"pending_signals")", R"(,"TERM")", "TERM" },
        { "installed packages", R"(},"catalog")", R"(,"tool")", "tool" },
        { "catalog", R"(},"receipts")", R"(,"tool")", "tool" },
        { "dependencies", R"(},"files")", R"(,"lib")", "lib" },
        { "package files", R"(},"executables")", R"(,"/opt/tool")", "/opt/tool" },
        { "receipts", R"(}},"installed_apps")", R"(,"tool")", "tool" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = base + "\x03";
        auto at = text.find(c.after_map);
        ASSERT_NE(at, std::string::npos);
        text.insert(at, std::string(c.entry) + ":0");
        text.pop_back();
        auto read = read_computers(text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, "duplicate field `" + std::string(c.key) + "` at line 1 column "
            + std::to_string(at + std::string_view(c.entry).size()));
    }
}

} // namespace
} // namespace hv::computer
