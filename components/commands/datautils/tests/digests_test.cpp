// The digests against their standards' test vectors, against libcrypto on random
// inputs of every length up to 1,000 bytes, and against the machine's own checksum
// commands as black-box peers.
#include <cstdio>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "hv/commands/datautils/digests.hpp"
#include "hv/commands/testing/archive_fixture.hpp"

namespace hv::commands::datautils {
namespace {

// Views the characters as bytes without copying them, so the text must outlive the span. In the
// vector test it does, since each input lives in the cases array.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

TEST(Digests, ReproduceThePublishedTestVectors)
{
    struct Case {
        std::string_view command;
        // Owns its characters, unlike the other two fields: the input of a million letters is a
        // temporary string, and a view of it would dangle once the array is built.
        std::string input;
        std::string_view expected;
    };
    const Case cases[] = {
        // RFC 1321, appendix A.5.
        { "md5sum", "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "md5sum", "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "md5sum", "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "md5sum", "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "md5sum", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "md5sum", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "md5sum", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
        // FIPS 180 examples.
        { "sha1sum", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "sha1sum", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        { "sha1sum", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
        { "sha256sum", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "sha256sum", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
    };
    for (const auto& c : cases) {
        // Names the input by its size, because printing a million letters would bury the failure.
        SCOPED_TRACE(fmt::format("{} of {} bytes", c.command, c.input.size()));
        EXPECT_EQ(digest(c.command, bytes_of(c.input)), c.expected);
    }
}

TEST(Digests, EqualLibcryptoOnEveryLengthUpToAThousandBytes)
{
    // A fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 random(1321);
    std::vector<std::uint8_t> bytes;
    // Lengths 0 to 1000 meet every remainder modulo the 64-byte block many times over, and so
    // every padding case.
    for (std::size_t length = 0; length <= 1000; ++length) {
        bytes.resize(length);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        std::uint8_t expected[EVP_MAX_MD_SIZE];
        unsigned size = 0;
        ASSERT_EQ(EVP_Digest(bytes.data(), bytes.size(), expected, &size, EVP_md5(), nullptr), 1);
        auto ours_md5 = md5(bytes);
        // Comparing with both ends given also checks the digest's length: size is 16 after MD5 and
        // 20 after SHA-1.
        ASSERT_TRUE(std::equal(ours_md5.begin(), ours_md5.end(), expected, expected + size)) << length;
        ASSERT_EQ(EVP_Digest(bytes.data(), bytes.size(), expected, &size, EVP_sha1(), nullptr), 1);
        auto ours_sha1 = sha1(bytes);
        ASSERT_TRUE(std::equal(ours_sha1.begin(), ours_sha1.end(), expected, expected + size)) << length;
    }
}

TEST(Digests, EqualTheMachinesChecksumCommands)
{
    testing::HostDir dir;
    std::mt19937 random(180);
    // Both digests append one marker byte and an 8-byte length, then fill 64-byte blocks. So 55
    // bytes just fit one block (55 + 9 = 64), 56 spill into a second, 64 fill a block before any
    // padding, and 119 just fit two (119 + 9 = 128).
    for (std::size_t length : { 0u, 55u, 56u, 64u, 119u, 1000u }) {
        Bytes bytes(length);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        dir.write("input", bytes);
        for (std::string_view command : { "md5sum", "sha1sum" }) {
            SCOPED_TRACE(fmt::format("{} of {} bytes", command, length));
            std::string line = fmt::format("{} {} 2>/dev/null", command, (dir.path() / "input").string());
            // Skipping returns from the whole test, so a missing tool also ends the lengths and
            // commands still to come.
            if (!testing::have_tool(command))
                GTEST_SKIP() << command << " is not on this machine";
            FILE* pipe = ::popen(line.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            char buffer[128] = {};
            std::size_t read = std::fread(buffer, 1, sizeof buffer - 1, pipe);
            // A zero status shows that the command itself succeeded, so its output can serve as
            // the expected value.
            ASSERT_EQ(::pclose(pipe), 0);
            std::string peer(buffer, read);
            // The peer prints the digest, then spaces and the path. Cutting at the first space
            // leaves the digest, whose 40 characters at most fit the 127 bytes read even when a
            // long path is cut off.
            EXPECT_EQ(peer.substr(0, peer.find(' ')), digest(command, bytes));
        }
    }
}

} // namespace
} // namespace hv::commands::datautils
