// The data tools' golden cases: tests/golden/<command>/<behaviour>/<case>.sh beside
// its .out (see hv/shell/testing/golden.hpp for the header lines).
#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/testing/golden.hpp"

namespace hv::commands::datautils {
namespace {

using computer::Computer;
using testing::put_file;
using testing::WorldHost;

constexpr shell::testing::GoldenFixture<WorldHost> fixtures[] = {
    // Two trees for diff: /home/ana/left and /home/ana/right with files at two depths,
    // a common subdirectory, a file on one side only, and a directory ana may not read.
    { "trees",
        [](Computer& computer, WorldHost&) {
            for (const char* directory : { "/home/ana/left/sub", "/home/ana/right/sub",
                     "/home/ana/closed/sub", "/home/ana/open/sub" })
                (void)computer.vfs.mkdir_all(directory, "ana", 0);
            put_file(computer, "/home/ana/left/a.txt", "one\ntwo\n");
            put_file(computer, "/home/ana/left/sub/deep.txt", "x\n");
            put_file(computer, "/home/ana/left/only-left.txt", "l\n");
            put_file(computer, "/home/ana/right/a.txt", "one\nTWO\n");
            put_file(computer, "/home/ana/right/sub/deep.txt", "y\n");
            put_file(computer, "/home/ana/closed/sub/f", "hidden\n");
            (void)computer.vfs.chmod_as("/home/ana/closed/sub", 0, "ana");
            put_file(computer, "/home/ana/open/sub/g", "seen\n");
        } },
    // Files of known bytes for the dumps and file: a PNG header of 1 x 1 RGBA pixels,
    // 64 zero bytes, a JPEG start, a zip with a workbook member, an ELF start.
    { "bytes",
        [](Computer& computer, WorldHost&) {
            put_file(computer, "/home/ana/pixel.png",
                std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29));
            put_file(computer, "/home/ana/zeros", std::string(64, '\0'));
            put_file(computer, "/home/ana/photo.jpg", "\xFF\xD8\xFF\xE0");
            put_file(computer, "/home/ana/book.xlsx", std::string("PK\x03\x04", 4) + "....xl/workbook.xml....");
            put_file(computer, "/home/ana/program", "\x7F" "ELF\x02\x01");
            put_file(computer, "/home/ana/ff", "\xFF");
        } },
};

HV_SHELL_GOLDEN_TESTS(DatautilsGolden, WorldHost, fixtures, 0)

} // namespace
} // namespace hv::commands::datautils
