/*
 * Checks that the font lookups return font data for valid indices and empty spans elsewhere. Each
 * test walks an index range and passes the returned bytes to is_font, which looks only at length
 * and opening tag. The emoji test reads the subset count first, since it bounds the glyph map's
 * entries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "hv/fonts/faces.hpp"

namespace hv::fonts {
namespace {

// Whether the bytes open like a font file (TrueType or CFF outlines).
bool is_font(std::span<const std::uint8_t> bytes)
{
    // Turns away the empty span too, so the four-byte compares below stay in bounds.
    if (bytes.size() < 12)
        return false;
    return std::memcmp(bytes.data(), "\x00\x01\x00\x00", 4) == 0 || std::memcmp(bytes.data(), "OTTO", 4) == 0
        || std::memcmp(bytes.data(), "true", 4) == 0;
}

TEST(FontFaces, FallbackFacesHoldDataExactlyWhereTheLayoutReadsIt)
{
    // Bold CJK faces (17, 18, 20, 22, 24) and the colour emoji face (33) share another
    // face's data; the drawing fonts exist where the shaping copy cannot draw.
    const std::set<std::size_t> shared { 17, 18, 20, 22, 24, 33 };
    const std::set<std::size_t> drawn { 14, 15, 19, 21, 23, 25, 26, 27, 28, 29, 30, 31, 32 };
    // Ids 34 to 39 lie past the last face and must come back empty from both lookups.
    for (std::size_t id = 0; id < 40; ++id) {
        SCOPED_TRACE("face " + std::to_string(id));
        const bool own = id < 34 && !shared.contains(id);
        EXPECT_EQ(is_font(fallback_shaping_face(id)), own);
        // Stray non-font bytes would also make is_font false, so emptiness is checked separately.
        EXPECT_EQ(fallback_shaping_face(id).empty(), !own);
        EXPECT_EQ(is_font(fallback_drawing_face(id)), drawn.contains(id));
        EXPECT_EQ(fallback_drawing_face(id).empty(), !drawn.contains(id));
    }
}

TEST(FontFaces, TypefaceAndDejaVuFiles)
{
    for (std::size_t entry = 0; entry < typeface_face_count; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        EXPECT_TRUE(is_font(typeface_face(entry)));
    }
    EXPECT_TRUE(typeface_face(typeface_face_count).empty());
    for (auto file : { dejavu_sans_mono(), dejavu_sans(), dejavu_sans_bold(), dejavu_sans_oblique(),
             dejavu_sans_bold_oblique() })
        EXPECT_TRUE(is_font(file));
}

TEST(FontFaces, ColourEmojiMapNamesEmbeddedSubsets)
{
    const std::size_t count = color_emoji_subset_count();
    ASSERT_GT(count, 0u);
    for (std::size_t k = 0; k < count; ++k)
        EXPECT_TRUE(is_font(color_emoji_subset(k))) << "subset " << k;
    EXPECT_TRUE(color_emoji_subset(count).empty());
    const std::span<const std::uint8_t> map = color_emoji_glyph_map();
    ASSERT_FALSE(map.empty());
    ASSERT_EQ(map.size() % 4, 0u);
    std::size_t mapped = 0;
    for (std::size_t at = 0; at < map.size(); at += 4) {
        // An entry's first byte is a subset index, or 255 for a glyph without one.
        ASSERT_TRUE(map[at] == 255 || map[at] < count) << "glyph " << at / 4;
        EXPECT_EQ(map[at + 1], 0) << "glyph " << at / 4;
        mapped += map[at] != 255;
    }
    // At four bytes per glyph, size / 8 is half the glyphs: a 4000-byte map holds 1000 and needs
    // at least 501 mapped.
    EXPECT_GT(mapped, map.size() / 8);
}

} // namespace
} // namespace hv::fonts
