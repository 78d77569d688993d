// The typeface and language vocabulary of scene text: which built-in face a text
// primitive is set in, and which regional glyph forms its CJK characters take. The
// text metrics and the renderer take these same values.
#pragma once

#include <cstdint>
#include <string_view>

#include "hv/json/forward.hpp"

namespace hv::scene::metrics {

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

// The style argument of text measurement and of the renderer's text caches.
struct Style {
    bool bold = false;
    bool italic = false;
    Lang lang = Lang::none;

    friend bool operator==(const Style&, const Style&) = default;
};

} // namespace hv::scene::metrics
