/*
 * Table tests drive the parsing of chmod mode texts, their application to existing mode bits, and
 * the ten-character listing form of a mode. Parse cases go through one helper that flattens an
 * octal result, a clause list or an error message into a single string, so accepted and refused
 * texts share a table. Apply cases parse first and then feed the old mode and the directory flag
 * to the result.
 */
#include "hv/command/modes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace hv::command {
namespace {

// The parsed form in a short text: "octal 755" or the clauses as "who op perms;".
std::string shown(std::string_view text)
{
    auto spec = ModeSpec::parse(text);
    if (!spec) {
        // A failed expectation here doesn't return early, so the message is still compared with
        // the table row.
        EXPECT_EQ(spec.error().code, 2);
        return spec.error().message;
    }
    // Printing the number in octal drops leading zeros, so "0755" and "00000755" both show as
    // "octal 755".
    if (const auto* octal = std::get_if<ModeSpec::Octal>(&spec->value))
        return fmt::format("octal {:o}", octal->mode);
    std::string out;
    for (const auto& clause : std::get<ModeSpec::Symbolic>(spec->value).clauses)
        out += clause.who + clause.op + clause.perms + ";";
    return out;
}

TEST(Modes, Parse)
{
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    // A leading digit selects the octal reading, so "75x" fails as an octal mode and not as a
    // general one. 7777 is the largest value, and a number too long for the integer type must be
    // refused, not wrapped. An absent who or an `a` becomes "ugo", repeats collapse and the order
    // is fixed as u, g, o. One who with several operators splits: "u+rw-x" gives "u+rw;u-x;".
    constexpr Case cases[] = {
        { "755", "octal 755" },
        { "0755", "octal 755" },
        { "00000755", "octal 755" },
        { "7777", "octal 7777" },
        { "0", "octal 0" },
        { "10000", "chmod: invalid octal mode `10000`" },
        { "8", "chmod: invalid octal mode `8`" },
        { "75x", "chmod: invalid octal mode `75x`" },
        { "99999999999999999999", "chmod: invalid octal mode `99999999999999999999`" },
        { "", "chmod: invalid mode ``" },
        { "u", "chmod: invalid mode `u`" },
        { "u+x,", "chmod: invalid mode `u+x,`" },
        { ",u+x", "chmod: invalid mode `,u+x`" },
        { "u+y", "chmod: invalid mode `u+y`" },
        { "u+rw-x,go=r", "u+rw;u-x;go=r;" },
        { "a+x", "ugo+x;" },
        { "+x", "ugo+x;" },
        { "ugo+x", "ugo+x;" },
        { "gu+x", "ug+x;" },
        { "og-w", "go-w;" },
        { "uu=", "u=;" },
        { "ua-s", "ugo-s;" },
        { "u+X+t", "u+X;u+t;" },
        { "g+u", "chmod: copying permissions (`g+u`) is not implemented" },
        { "u=rwg", "chmod: copying permissions (`u=rwg`) is not implemented" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shown(c.text), c.expected);
    }
}

TEST(Modes, Apply)
{
    struct Case {
        std::string_view spec;
        std::uint32_t mode;
        bool is_dir;
        std::uint32_t expected;
    };
    // `=` also clears the special bit of each class it names: "go=" turns 06777 into 04700, losing
    // set-group-ID but keeping set-user-ID. `X` adds execute only for a directory or a mode that
    // already has an execute bit. Clauses run in order, so in "u+x,a+X" the first makes 0744 and
    // the second then gives 0755. File type bits are dropped: 0170644 with "u+x" gives 0744.
    constexpr Case cases[] = {
        { "u+x", 0644, false, 0744 },
        { "go-w", 0666, false, 0644 },
        { "=rx", 04755, false, 0555 },
        { "u+s", 0755, false, 04755 },
        { "g+s", 0755, true, 02755 },
        { "+t", 0777, true, 01777 },
        { "u+t", 0644, false, 0644 },
        { "o+s", 0644, false, 0644 },
        { "go=", 06777, false, 04700 },
        { "a+X", 0644, true, 0755 },
        { "a+X", 0644, false, 0644 },
        { "a+X", 0744, false, 0755 },
        { "u+x,a+X", 0644, false, 0755 },
        { "a-rwx", 0777, false, 0 },
        { "640", 04777, true, 0640 },
        { "u+x", 0170644, false, 0744 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        auto spec = ModeSpec::parse(c.spec);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->apply(c.mode, c.is_dir), c.expected);
    }
}

TEST(Modes, ModeString)
{
    struct Case {
        std::uint32_t mode;
        bool is_dir, is_symlink;
        std::string_view expected;
    };
    // Special bits replace the execute letter of their class, lower case when execute is also set
    // and upper case when not: 04744 shows "rws", 04644 shows "rwS". The symlink flag wins over
    // the directory flag.
    constexpr Case cases[] = {
        { 0755, true, false, "drwxr-xr-x" },
        { 04644, false, false, "-rwSr--r--" },
        { 04744, false, false, "-rwsr--r--" },
        { 02750, false, false, "-rwxr-s---" },
        { 02740, false, false, "-rwxr-S---" },
        { 01777, true, false, "drwxrwxrwt" },
        { 01776, true, false, "drwxrwxrwT" },
        { 0777, true, true, "lrwxrwxrwx" },
        { 0, false, false, "----------" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(mode_string(c.mode, c.is_dir, c.is_symlink), c.expected);
    }
}

} // namespace
} // namespace hv::command
