/*
 * Checks base64 decoding in both modes, and encoding, with tables of named cases. Failures are
 * folded into the expected text as "error: ...", so one comparison covers success and failure
 * alike. The blank-skipping default names the offending byte in its message, while stopping at the
 * padding gives a fixed message and ignores what follows.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/base/base64.hpp"

namespace {

// The decoded bytes as text, or the failure text prefixed with "error: ".
std::string decoded(std::string_view text)
{
    auto result = hv::decode_base64(text);
    return result ? hv::to_string(*result) : "error: " + result.error();
}

TEST(Base64, Decodes)
{
    struct Case {
        const char* name;
        std::string text;
        std::string result;
    };
    // "QQ" is 16 and 16, or 010000 010000: the first eight bits are 0x41, "A", and the four left
    // over are dropped. The zero-byte case passes its length because a plain literal would end at
    // the zero. High bytes are quoted as the code point of equal value, so 0xC3 appears as the two
    // bytes C3 83.
    const Case cases[] = {
        { "empty", "", "" },
        { "one character is fewer than eight bits", "Q", "" },
        { "two characters give one byte", "QQ", "A" },
        { "a full group", "QUJD", "ABC" },
        { "the last two values of the alphabet", "+/+/", "\xfb\xff\xbf" },
        { "padded", "aGVsbG8gd29ybGQ=", "hello world" },
        { "blanks anywhere", " Q U\nJ\tD\r ", "ABC" },
        { "padding followed by padding and blanks", "QQ== \r\n=", "A" },
        { "padding ends a group early", "QUI=", "AB" },
        { "url-safe minus", "ab-c", "error: invalid base64 character '-'" },
        { "url-safe underscore", "_", "error: invalid base64 character '_'" },
        { "form feed is not skipped", "QQ\f", "error: invalid base64 character '\\u{c}'" },
        { "vertical tab", "\v", "error: invalid base64 character '\\u{b}'" },
        { "zero byte", std::string("Q\0", 2), "error: invalid base64 character '\\0'" },
        { "quote", "'", "error: invalid base64 character '\\''" },
        { "backslash", "\\", "error: invalid base64 character '\\\\'" },
        { "delete", "\x7f", "error: invalid base64 character '\\u{7f}'" },
        { "no-break space", "\xa0", "error: invalid base64 character '\\u{a0}'" },
        { "soft hyphen", "\xad", "error: invalid base64 character '\\u{ad}'" },
        { "first byte of a UTF-8 letter", "\xc3\xa9", "error: invalid base64 character '\xc3\x83'" },
        { "a high byte as its Latin-1 letter", "\xff", "error: invalid base64 character '\xc3\xbf'" },
        { "data after the padding", "QQ==QQ==", "error: invalid base64 character 'Q' after padding" },
        { "foreign byte after the padding", "QQ=-", "error: invalid base64 character '-' after padding" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(c.text), c.result);
    }
}

TEST(Base64, LongTextKeepsEveryGroupAligned)
{
    // "AAEC" decodes to the bytes 0, 1, 2, so 100 repeats give 300 bytes and the last three show
    // whether any group slipped.
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "AAEC";
    auto bytes = hv::decode_base64(text);
    // Must stop the test on failure, as the lines below dereference the result.
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 300u);
    EXPECT_EQ((*bytes)[297], 0);
    EXPECT_EQ((*bytes)[298], 1);
    EXPECT_EQ((*bytes)[299], 2);
}

TEST(Base64, StopAtPaddingRefusesBlanksAndIgnoresTheTail)
{
    struct Case {
        const char* name;
        std::string text;
        std::string result;
    };
    // Decoding ends at the first "=", so even characters that would be refused earlier pass after
    // it, and "=QUJD" succeeds with no bytes. Blanks before the padding are errors here.
    const Case cases[] = {
        { "a full group", "QUJD", "ABC" },
        { "no padding needed", "QQ", "A" },
        { "anything after the first padding is ignored", "QQ==QQ== -_\n", "A" },
        { "padding at the start", "=QUJD", "" },
        { "a blank is refused", "QU JD", "error: invalid base64 character" },
        { "a line break is refused", "QUJD\n", "error: invalid base64 character" },
        { "url-safe minus", "ab-c", "error: invalid base64 character" },
        { "a byte outside ASCII", "QQ\xc3\xa9", "error: invalid base64 character" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = hv::decode_base64(c.text, hv::Base64Mode::StopAtPadding);
        EXPECT_EQ(result ? hv::to_string(*result) : "error: " + result.error(), c.result);
    }
}

TEST(Base64, EncodesWithPaddingAndReadsBack)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    // One byte left over gives two characters and "==", two give three and "=". The bytes FB FF BF
    // split into 62, 63, 62, 63, which reaches both "+" and "/".
    const Case cases[] = {
        { "", "" },
        { "A", "QQ==" },
        { "AB", "QUI=" },
        { "ABC", "QUJD" },
        { "hello world", "aGVsbG8gd29ybGQ=" },
        { "\xfb\xff\xbf", "+/+/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto bytes = hv::to_bytes(c.bytes);
        EXPECT_EQ(hv::encode_base64(bytes), c.text);
        // Reading back in the strict mode also shows that the encoder puts no blanks or line
        // breaks in its output.
        EXPECT_EQ(hv::decode_base64(c.text, hv::Base64Mode::StopAtPadding), bytes);
    }
}

} // namespace
