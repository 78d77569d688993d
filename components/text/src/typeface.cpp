/*
 * Gives `Typeface` and `Lang` their JSON tags, and typefaces their family names. The tags and the
 * family names are separate sets: `Typeface::mono` is written as "mono" but belongs to the family
 * "DejaVu Sans Mono".
 */
#include "hv/text/typeface.hpp"

#include "hv/json/record.hpp"

namespace hv::text {

HV_JSON_ENUM(Typeface,
    { Typeface::deja_vu, "deja_vu" },
    { Typeface::inter, "inter" },
    { Typeface::open_sans, "open_sans" },
    { Typeface::ubuntu, "ubuntu" },
    { Typeface::roboto, "roboto" },
    { Typeface::mono, "mono" },
    { Typeface::arimo, "arimo" },
    { Typeface::tinos, "tinos" },
    { Typeface::cousine, "cousine" },
    { Typeface::gelasio, "gelasio" },
    { Typeface::carlito, "carlito" },
    { Typeface::caladea, "caladea" },
    { Typeface::lato, "lato" },
    { Typeface::source_sans, "source_sans" },
    { Typeface::source_serif, "source_serif" },
    { Typeface::poppins, "poppins" },
    { Typeface::montserrat, "montserrat" },
    { Typeface::playfair, "playfair" },
    { Typeface::jetbrains_mono, "jetbrains_mono" })

// `none` has a tag only so that every value can be written; the scene forms leave
// out any field that holds it.
HV_JSON_ENUM(Lang,
    { Lang::none, "none" },
    { Lang::zh_hans, "zh-Hans" },
    { Lang::zh_hant, "zh-Hant" },
    { Lang::ja, "ja" },
    { Lang::ko, "ko" })

std::string_view family_name(Typeface typeface)
{
    // Indexed by the enum's value, so the order must follow the declaration of `Typeface`. If
    // `typeface_count` grows without a new name here, the last entries are empty views, which the
    // assertion below does not notice.
    static constexpr std::string_view names[typeface_count] = {
        "DejaVu Sans", "Inter", "Open Sans", "Ubuntu", "Roboto", "DejaVu Sans Mono", "Arimo", "Tinos", "Cousine",
        "Gelasio", "Carlito", "Caladea", "Lato", "Source Sans 3", "Source Serif 4", "Poppins", "Montserrat",
        "Playfair Display", "JetBrains Mono",
    };
    auto index = static_cast<std::size_t>(typeface);
    HV_ASSERT(index < typeface_count, "typeface out of range");
    return names[index];
}

} // namespace hv::text
