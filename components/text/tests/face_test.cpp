/*
 * Checks which fallback face a character gets, what the faces cover, when a character needs the
 * shaped layout, and which language a text suggests. Most tests walk a table of named cases, and
 * the name appears in the failure message. Several expectations depend on which characters the
 * font subsets hold, so changing a subset can change results here.
 */
#include "hv/text/face.hpp"

#include <gtest/gtest.h>

namespace hv::text {
namespace {

constexpr Style regular{};

TEST(TextFace, FaceFor)
{
    struct Case {
        const char* name;
        bool bold;
        Lang lang;
        char32_t c;
        std::optional<FaceId> expected;
    };
    // No value has two meanings: Oriya has no face to offer, while a Latin letter needs no
    // fallback. Coverage is decided by character and not by script, so the leading jamo U+1100
    // gets nothing although the syllable U+AC00 has a face. Emoji keep the same face in both
    // weights.
    static constexpr Case cases[] = {
        {"hebrew", false, Lang::none, 0x05E9, FaceId::Hebrew},
        {"hebrew bold", true, Lang::none, 0x05E9, FaceId::HebrewBold},
        {"oriya has no face", false, Lang::none, 0x0B05, std::nullopt},
        {"thai", false, Lang::none, 0x0E01, FaceId::Thai},
        {"lao", false, Lang::none, 0x0E81, FaceId::Lao},
        {"traditional bold", true, Lang::zh_hant, U'說', FaceId::TcBold},
        {"han bold default", true, Lang::none, U'中', FaceId::ScBold},
        {"latin letter", false, Lang::none, U'a', std::nullopt},
        {"emoji", false, Lang::none, 0x1F600, FaceId::Emoji},
        {"emoji never bold", true, Lang::none, 0x1F600, FaceId::Emoji},
        {"leading jamo the subset lacks", false, Lang::none, 0x1100, std::nullopt},
        {"hangul syllable", true, Lang::ko, 0xAC00, FaceId::HangulBold},
        {"kana", false, Lang::none, U'か', FaceId::Sc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(face_for(c.bold, c.lang, c.c), c.expected);
    }
    // Japanese takes its regional face when the subset holds the character, else Sc.
    std::optional<FaceId> japanese = face_for(false, Lang::ja, U'學');
    EXPECT_EQ(japanese, covers(FaceId::Jp, U'學') ? FaceId::Jp : FaceId::Sc);
}

TEST(TextFace, SharedDataCoversAlike)
{
    for (char32_t c : {U'中', U'說', U'a', char32_t(0x1F600), char32_t(0x20), char32_t(0xAC00)}) {
        // Only equality is checked, so the sample may mix characters a face has with ones it
        // lacks.
        EXPECT_EQ(covers(FaceId::ScBold, c), covers(FaceId::Sc, c));
        EXPECT_EQ(covers(FaceId::ColorEmoji, c), covers(FaceId::Emoji, c));
    }
    // The emoji font maps the space; callers must not take it for an emoji by itself.
    EXPECT_TRUE(covers(FaceId::Emoji, U' '));
    // It maps the presentation selectors and the pieces of its sequences.
    for (char32_t c : { 0xFE0E, 0xFE0F, 0x200D, 0x20E3, 0x1F1E6, 0xE0061, 0xE007F })
        EXPECT_TRUE(covers(FaceId::Emoji, c)) << static_cast<unsigned>(c);
    // Regional subsets hold only characters of the simplified face.
    for (char32_t c = 0x4E00; c < 0x5000; ++c) {
        // Samples the first 512 Han characters, U+4E00 to U+4FFF. A character in a regional face
        // but not in `Sc` would break the rule that `Sc` can stand in for the regional faces.
        if (covers(FaceId::Tc, c) || covers(FaceId::Jp, c) || covers(FaceId::Hanja, c)) {
            ASSERT_TRUE(covers(FaceId::Sc, c)) << static_cast<unsigned>(c);
        }
    }
}

TEST(TextFace, NeedsComplex)
{
    struct Case {
        const char* name;
        char32_t c;
        bool expected;
    };
    // False covers two situations: the character is drawn from the tables, or, as with Oriya, no
    // face could shape it. Invisible characters such as U+200B and U+200D answer true although
    // they draw nothing themselves.
    static constexpr Case cases[] = {
        {"e acute", 0x00E9, false}, {"alef", 0x05D0, true},      {"zero width space", 0x200B, true},
        {"han", U'中', true},       {"oriya: no face", 0x0B05, false}, {"cyrillic", 0x0416, false},
        {"joiner", 0x200D, true},   {"regional indicator", 0x1F1E6, true}, {"box drawing", 0x2500, false},
        {"emoji", 0x1F600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(needs_complex(Typeface::deja_vu, regular, c.c), c.expected);
    }
}

TEST(TextFace, IgnorableAndMonoCoverage)
{
    EXPECT_TRUE(is_ignorable(0x200D));
    EXPECT_TRUE(is_ignorable(0xFE0F));
    EXPECT_TRUE(is_ignorable(0xE0001));
    // An unassigned code point right after the invisible operators, which end at U+2064.
    EXPECT_FALSE(is_ignorable(0x2065));
    EXPECT_TRUE(dejavu_mono_covers(U'a'));
    EXPECT_TRUE(dejavu_mono_covers(0x2764));
    EXPECT_FALSE(dejavu_mono_covers(0x4E00));
    EXPECT_TRUE(table_covers(Typeface::inter, regular, 0x2500)); // in the ranges every font draws
    // Hebrew is outside what the Inter table holds, so such a letter has to come from a fallback
    // face.
    EXPECT_FALSE(table_covers(Typeface::inter, regular, 0x05D0));
}

TEST(TextFace, InferLang)
{
    struct Case {
        const char* text;
        Lang expected;
    };
    // Kana decides for Japanese whether it stands before or after the Han characters, and Hangul
    // decides for Korean in the same way. Text without any Han character, like "plain", falls back
    // to Simplified Chinese, so a result of `zh_hans` does not prove that the text is Chinese.
    static constexpr Case cases[] = {
        {"中文かな", Lang::ja}, {"かな中文", Lang::ja}, {"說話", Lang::zh_hant},
        {"中文", Lang::zh_hans}, {"plain", Lang::zh_hans}, {"한국어 中", Lang::ko},
        {"中 文 繁 台 後", Lang::zh_hans},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(infer_lang(c.text), c.expected);
    }
}

} // namespace
} // namespace hv::text
