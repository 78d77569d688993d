// What the golden cases cannot show of the byte tools: round trips of random text
// through base64 and xxd, and inputs built to be large or deep.
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "hv/base/utf8.hpp"
#include "hv/commands/testing/archive_fixture.hpp"

namespace hv::commands::datautils {
namespace {

using testing::machine;
using testing::put_file;
using testing::run_line;

// Random UTF-8 text: ASCII with line feeds, and characters of two to four bytes.
std::string random_text(std::mt19937& random)
{
    constexpr char32_t pool[] = { 'a', 'Z', '0', ' ', '\n', '\t', '=', '+', '/', 0xE9, 0x3B1, 0x20AC, 0x1F600, 0xFFFD };
    std::string text;
    for (auto n = random() % 200; n > 0; --n)
        utf8::append(text, pool[random() % std::size(pool)]);
    return text;
}

TEST(ByteTools, Base64AndPlainXxdGiveRandomTextBack)
{
    std::mt19937 random(4648);
    for (int round = 0; round < 100; ++round) {
        std::string text = random_text(random);
        auto computer = machine();
        put_file(computer, "/home/ana/f", text);
        SCOPED_TRACE(fmt::format("round {}", round));
        for (std::string_view line : { "base64 f | base64 -d", "base64 -w 7 f | base64 -d", "xxd -p f | xxd -r -p",
                 "xxd -p -c 5 f | xxd -r -p" }) {
            auto outcome = run_line(computer, line);
            EXPECT_EQ(outcome.code, 0) << line << ": " << outcome.err;
            EXPECT_EQ(outcome.out, text) << line;
        }
    }
}

TEST(ByteTools, FileReadsDeepJsonAsText)
{
    auto computer = machine();
    put_file(computer, "/home/ana/deep", std::string(100000, '[') + std::string(100000, ']') + "\n");
    put_file(computer, "/home/ana/shallow", std::string(100, '[') + std::string(100, ']') + "\n");
    auto outcome = run_line(computer, "file deep shallow");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "deep: ASCII text\nshallow: JSON text data\n");
}

TEST(ByteTools, DumpsPastTheLargestFileFail)
{
    // 64 MiB dump to four times their size: past the bound, with nothing printed.
    auto computer = machine();
    put_file(computer, "/home/ana/big", std::string(std::size_t { 64 } << 20, 'x'));
    for (std::string_view line : { "xxd big", "od -v big" }) {
        auto outcome = run_line(computer, line);
        EXPECT_EQ(outcome.code, 1) << line;
        EXPECT_EQ(outcome.out, "") << line;
        EXPECT_NE(outcome.err.find("output too large"), std::string::npos) << outcome.err;
    }
}

TEST(ByteTools, ChecksumsReadAFileNamedManyTimesOnce)
{
    // A check list naming one large file a thousand times takes one reading of it.
    auto computer = machine();
    put_file(computer, "/home/ana/big", std::string(std::size_t { 16 } << 20, 'x'));
    auto digest = run_line(computer, "md5sum big");
    ASSERT_EQ(digest.code, 0);
    std::string list;
    for (int i = 0; i < 1000; ++i)
        list += digest.out;
    put_file(computer, "/home/ana/list", list);
    auto outcome = run_line(computer, "md5sum -c list");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out.size(), std::string("big: OK\n").size() * 1000);
}

} // namespace
} // namespace hv::commands::datautils
