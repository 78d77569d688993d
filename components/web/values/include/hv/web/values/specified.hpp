// Declared values: what a longhand's parser makes of a declaration, before computing.
// Every variant owns its payload; copying deep-copies calc() trees and colour mixes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hv/web/style/computed.hpp"
#include "hv/web/values/color.hpp"
#include "hv/web/values/lp.hpp"

namespace hv::web::values {

enum class CssWideKeyword : std::uint8_t { Initial, Inherit, Unset, Revert, RevertLayer };

// "auto" or a length-percentage.
struct LpaSpec {
    std::optional<LpSpec> lp; // none: auto
    friend bool operator==(const LpaSpec&, const LpaSpec&) = default;
};

struct SizingSpec {
    enum class Kind : std::uint8_t { Auto, None, Lp, MinContent, MaxContent, FitContent, Content };
    Kind kind = Kind::Auto;
    std::optional<LpSpec> lp; // Lp only
    friend bool operator==(const SizingSpec&, const SizingSpec&) = default;
};

struct BorderWidthSpec {
    enum class Kind : std::uint8_t { Thin, Medium, Thick, Length };
    Kind kind = Kind::Medium;
    std::optional<LpSpec> length; // Length only
    friend bool operator==(const BorderWidthSpec&, const BorderWidthSpec&) = default;
};

// The payloads of the Specified variants, named like the variants.
namespace spec {
struct CssWide {
    CssWideKeyword keyword;
    friend bool operator==(const CssWide&, const CssWide&) = default;
};
// A value holding var(), kept as written until the element's custom properties are known.
struct Unparsed {
    std::string name; // the longhand's own name, or the shorthand's
    std::vector<css::ComponentValue> values;
    friend bool operator==(const Unparsed&, const Unparsed&) = default;
};
struct ZIndex {
    std::optional<std::int32_t> value; // none: auto
    friend bool operator==(const ZIndex&, const ZIndex&) = default;
};
struct Integer {
    std::int32_t value;
    friend bool operator==(const Integer&, const Integer&) = default;
};
struct Lp {
    LpSpec value;
    friend bool operator==(const Lp&, const Lp&) = default;
};
struct LpPair {
    LpSpec first, second;
    friend bool operator==(const LpPair&, const LpPair&) = default;
};
struct BorderStyle {
    style::BorderStyle value;
    friend bool operator==(const BorderStyle&, const BorderStyle&) = default;
};
struct LineClamp {
    std::optional<std::uint32_t> value; // none: none
    friend bool operator==(const LineClamp&, const LineClamp&) = default;
};
} // namespace spec

// The declared value of one longhand. The variants of the grammars built so far, in
// their fixed relative order; the remaining property grammars add theirs.
struct Specified {
    std::variant<spec::CssWide, spec::Unparsed, spec::ZIndex, spec::Integer, Number, SizingSpec, LpaSpec, spec::Lp, spec::LpPair,
        BorderWidthSpec, spec::BorderStyle, ColorSpec, style::AspectRatio, spec::LineClamp>
        value;

    template<typename T>
    const T* get() const
    {
        return std::get_if<T>(&value);
    }
    friend bool operator==(const Specified&, const Specified&) = default;
};

} // namespace hv::web::values
