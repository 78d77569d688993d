// Lengths as written (a number and one of 17 units), the reference sizes relative units
// resolve against, and the computed length-percentage with its text forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hv/web/values/number.hpp"

namespace hv::web::values {

enum class LengthUnit : std::uint8_t { Px, Em, Rem, Ex, Ch, Vw, Vh, Vmin, Vmax, Cm, Mm, Q, In, Pt, Pc, Lh, Rlh };

// The unit named by the text (ASCII case ignored), or none.
std::optional<LengthUnit> parse_length_unit(std::string_view text);
std::string_view length_unit_text(LengthUnit unit);

// The sizes relative units resolve against, each in 1/64 px.
struct LengthContext {
    std::int32_t em = 1024;
    std::int32_t rem = 1024;
    std::int32_t ex = 512;
    std::int32_t ch = 512;
    std::int32_t lh = 1229;
    std::int32_t rlh = 1229;
    std::int32_t viewport_width = 81920;
    std::int32_t viewport_height = 51200;

    // The fixed context used to validate math functions while parsing.
    static const LengthContext& reference();

    friend bool operator==(const LengthContext&, const LengthContext&) = default;
};

struct Length {
    Number number;
    LengthUnit unit = LengthUnit::Px;

    // The length in millionths of a CSS pixel.
    i128 to_micro_px(const LengthContext& context) const;

    friend bool operator==(const Length&, const Length&) = default;
};

// Millionths of a pixel to 1/64 px, rounded and clamped to the computed-length range.
std::int32_t micro_px_to_units(i128 micro_px);

// A computed length-percentage. Fields a form does not use stay zero or absent, so
// equality compares the form and its values.
struct LengthPercentage {
    enum class Kind : std::uint8_t { Length, Percentage, Calc, Clamp };
    using Term = std::pair<std::int32_t, std::int32_t>; // (1/64 px, hundredths of a percent)

    Kind kind = Kind::Length;
    std::int32_t length = 0;  // Length, Calc, Clamp
    std::int32_t percent = 0; // Percentage, Calc, Clamp
    std::optional<Term> lower; // Clamp: at least
    std::optional<Term> upper; // Clamp: at most

    static LengthPercentage of_length(std::int32_t units) { return { Kind::Length, units, 0, {}, {} }; }
    static LengthPercentage of_percentage(std::int32_t hundredths) { return { Kind::Percentage, 0, hundredths, {}, {} }; }
    static LengthPercentage of_calc(std::int32_t units, std::int32_t hundredths) { return { Kind::Calc, units, hundredths, {}, {} }; }
    static LengthPercentage of_clamp(std::optional<Term> lower, std::int32_t units, std::int32_t hundredths, std::optional<Term> upper)
    {
        return { Kind::Clamp, units, hundredths, lower, upper };
    }

    // The length against a percentage basis (1/64 px); without a basis only when no
    // percentage takes part.
    std::optional<std::int32_t> maybe_resolve(std::optional<std::int32_t> basis) const;

    friend bool operator==(const LengthPercentage&, const LengthPercentage&) = default;
};

namespace serialize {
// "12px", "50.5%", "calc(50% - 10px)", "min(10px, calc(50% + 0px))".
std::string lp(const LengthPercentage& value);
// "auto" for none, else lp.
std::string lpa(const std::optional<LengthPercentage>& value);
// Hundredths of a percent as text with "%": 5050 is "50.5%".
std::string percentage(std::int32_t hundredths);
} // namespace serialize

} // namespace hv::web::values
