// The typeface and language vocabulary of text: which built-in face a text is set in,
// and which regional glyph forms its CJK characters take. The scene's text primitives,
// the text metrics and the renderer take these same values.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

#include "hv/json/forward.hpp"

namespace hv::text {

// The built-in typefaces, in their fixed order. `deja_vu` is the default; `mono` is
// the fixed-cell face. Written in JSON as their snake_case names.
enum class Typeface : std::uint8_t {
    deja_vu,
    inter,
    open_sans,
    ubuntu,
    roboto,
    mono,
    arimo,
    tinos,
    cousine,
    gelasio,
    carlito,
    caladea,
    lato,
    source_sans,
    source_serif,
    poppins,
    montserrat,
    playfair,
    jetbrains_mono,
};
HV_JSON_DECLARE_ENUM(Typeface);

inline constexpr std::size_t typeface_count = 19;

// The font family a typeface stands for, such as "DejaVu Sans" for `deja_vu`.
std::string_view family_name(Typeface typeface);

// The language of a text run as far as glyph choice goes. `none` is the default and
// is never written by the scene forms: a field holding it is left out.
enum class Lang : std::uint8_t {
    none,
    zh_hans,
    zh_hant,
    ja,
    ko,
};
HV_JSON_DECLARE_ENUM(Lang);

// The language of a language tag such as "zh-TW" or "ja_JP": Chinese in its
// simplified or traditional script, Japanese or Korean; `none` for every other tag.
// Surrounding white space, letter case and "_" for "-" do not matter.
Lang lang_from_tag(std::string_view tag);

// The style argument of text measurement and of the renderer's text caches. A plain
// `bool` converts to a style with that bold flag, upright, without a language.
struct Style {
    bool bold = false;
    bool italic = false;
    Lang lang = Lang::none;

    constexpr Style() = default;
    constexpr Style(bool bold_, bool italic_, Lang lang_ = Lang::none) : bold(bold_), italic(italic_), lang(lang_) {}
    template<std::same_as<bool> Bold>
    constexpr Style(Bold bold_) : bold(bold_) {}

    friend bool operator==(const Style&, const Style&) = default;
};

} // namespace hv::text
