// Declared values: what a longhand's parser makes of a declaration, before computing.
// Every variant owns its payload; copying deep-copies calc() trees and colour mixes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/web/style/computed.hpp"
#include "hv/web/values/color.hpp"
#include "hv/web/values/image.hpp"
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
struct FontSizeSpec {
    enum class Kind : std::uint8_t { Lp, Absolute, Larger, Smaller };
    Kind kind = Kind::Absolute;
    std::optional<LpSpec> lp; // Lp
    std::uint8_t index = 3;   // Absolute: xx-small 0 .. xxx-large 7
    friend bool operator==(const FontSizeSpec&, const FontSizeSpec&) = default;
};

struct FontWeightSpec {
    enum class Kind : std::uint8_t { Absolute, Bolder, Lighter };
    Kind kind = Kind::Absolute;
    std::uint16_t weight = 400; // Absolute: 1 ..= 1000
    friend bool operator==(const FontWeightSpec&, const FontWeightSpec&) = default;
};

struct LineHeightSpec {
    enum class Kind : std::uint8_t { Lp, Normal, Number };
    Kind kind = Kind::Normal;
    std::optional<LpSpec> lp; // Lp
    Number number;            // Number, never negative
    friend bool operator==(const LineHeightSpec&, const LineHeightSpec&) = default;
};

struct VerticalAlignSpec {
    style::VerticalAlign::Kind keyword = style::VerticalAlign::Kind::Baseline; // without lp
    std::optional<LpSpec> lp;
    friend bool operator==(const VerticalAlignSpec&, const VerticalAlignSpec&) = default;
};

// One specified transform function.
struct TransformSpec {
    style::TransformFunction::Kind kind = style::TransformFunction::Kind::Translate;
    LpSpec x, y;                 // Translate
    Number scale_x, scale_y;     // Scale
    std::int32_t angle = 0;      // Rotate, SkewX, SkewY: hundredths of a degree
    std::array<std::int64_t, 6> matrix {}; // Matrix: a, b, c, d, e, f in millionths
    friend bool operator==(const TransformSpec&, const TransformSpec&) = default;
};

// One specified shadow; a missing blur or spread is 0px.
struct ShadowSpec {
    LpSpec offset_x, offset_y, blur, spread;
    std::optional<ColorSpec> color;
    bool inset = false;
    friend bool operator==(const ShadowSpec&, const ShadowSpec&) = default;
};

// One layer's specified background-size.
struct BgSizeSpec {
    enum class Kind : std::uint8_t { Explicit, Auto, Cover, Contain };
    Kind kind = Kind::Auto;
    std::optional<LpSpec> width, height; // Explicit; none = auto, never both
    friend bool operator==(const BgSizeSpec&, const BgSizeSpec&) = default;
};

// One grid track breadth as written.
struct TrackBreadthSpec {
    enum class Kind : std::uint8_t { Lp, Fr, Auto, MinContent, MaxContent };
    Kind kind = Kind::Auto;
    std::optional<LpSpec> lp; // Lp: never a negative plain length or percentage
    Number fr;                // Fr: never negative
    friend bool operator==(const TrackBreadthSpec&, const TrackBreadthSpec&) = default;
};

// One grid track size as written: a breadth, minmax(min, max) or fit-content(lp).
struct TrackSizeSpec {
    enum class Kind : std::uint8_t { Breadth, MinMax, FitContent };
    Kind kind = Kind::Breadth;
    TrackBreadthSpec breadth; // Breadth; MinMax: the minimum, never a flexible length
    TrackBreadthSpec max;     // MinMax
    std::optional<LpSpec> fit; // FitContent
    friend bool operator==(const TrackSizeSpec&, const TrackSizeSpec&) = default;
};

enum class RepeatKind : std::int32_t { Count, AutoFill, AutoFit };

// One item of a track list: a bracketed group of line names, a track size, or repeat().
struct TrackEntry {
    enum class Kind : std::uint8_t { LineNames, Size, Repeat };
    Kind kind = Kind::Size;
    std::vector<std::string> names; // LineNames, in their written case
    TrackSizeSpec size;             // Size
    RepeatKind repeat = RepeatKind::Count; // Repeat
    std::int32_t count = 0;                // Repeat of kind Count: at least 1, as written
    std::vector<TrackEntry> entries;       // Repeat: names and sizes, at least one size, no repeat()
    friend bool operator==(const TrackEntry&, const TrackEntry&) = default;
};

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
// A keyword longhand's value, already its computed keyword.
template<typename E>
struct Keyword {
    E value;
    friend bool operator==(const Keyword&, const Keyword&) = default;
};
struct FontFamily {
    std::vector<std::string> names;
    friend bool operator==(const FontFamily&, const FontFamily&) = default;
};
struct TextDecorationLine {
    bool underline = false, overline = false, line_through = false;
    friend bool operator==(const TextDecorationLine&, const TextDecorationLine&) = default;
};
// letter-spacing and word-spacing; none: normal.
struct LengthOrNormal {
    std::optional<LpSpec> lp;
    friend bool operator==(const LengthOrNormal&, const LengthOrNormal&) = default;
};
// A transform function list; empty for none.
struct Transforms {
    std::vector<TransformSpec> functions;
    friend bool operator==(const Transforms&, const Transforms&) = default;
};
// box-shadow and text-shadow; empty for none.
struct Shadows {
    std::vector<ShadowSpec> shadows;
    friend bool operator==(const Shadows&, const Shadows&) = default;
};
// The per-layer lists of the background longhands; each holds at least one item.
struct Repeats {
    std::vector<std::uint8_t> repeats; // repeat, repeat-x, repeat-y, no-repeat, space, round
    friend bool operator==(const Repeats&, const Repeats&) = default;
};
struct BgSizes {
    std::vector<BgSizeSpec> sizes;
    friend bool operator==(const BgSizes&, const BgSizes&) = default;
};
struct Positions {
    std::vector<LpSpec> positions;
    friend bool operator==(const Positions&, const Positions&) = default;
};
struct Boxes {
    std::vector<style::BackgroundBox> boxes;
    friend bool operator==(const Boxes&, const Boxes&) = default;
};
struct Bools {
    std::vector<bool> values; // background-attachment: true for fixed
    friend bool operator==(const Bools&, const Bools&) = default;
};
// list-style-image and background-image: images, accepted and not computed.
struct Images {
    std::vector<ImageSpec> images;
    friend bool operator==(const Images&, const Images&) = default;
};
// content: normal, none or a non-empty item list.
struct Content {
    style::Content value;
    friend bool operator==(const Content&, const Content&) = default;
};
// quotes: auto, or the (open, close) pairs, none for "none".
struct Quotes {
    bool is_auto = false;
    std::vector<std::pair<std::string, std::string>> pairs;
    friend bool operator==(const Quotes&, const Quotes&) = default;
};
// counter-reset and counter-increment: names with their values; empty for "none".
struct Counters {
    std::vector<std::pair<std::string, std::int32_t>> counters;
    friend bool operator==(const Counters&, const Counters&) = default;
};
// transition-property and animation-name.
struct Names {
    std::vector<std::string> names;
    friend bool operator==(const Names&, const Names&) = default;
};
// Durations and delays in milliseconds.
struct Times {
    std::vector<std::int32_t> times;
    friend bool operator==(const Times&, const Times&) = default;
};
struct TimingFunctions {
    std::vector<style::TimingFunction> functions;
    friend bool operator==(const TimingFunctions&, const TimingFunctions&) = default;
};
// Thousandths; none: infinite.
struct IterationCounts {
    std::vector<std::optional<std::int32_t>> counts;
    friend bool operator==(const IterationCounts&, const IterationCounts&) = default;
};
struct AnimationDirections {
    std::vector<style::AnimationDirection> directions;
    friend bool operator==(const AnimationDirections&, const AnimationDirections&) = default;
};
struct AnimationFillModes {
    std::vector<style::AnimationFillMode> fill_modes;
    friend bool operator==(const AnimationFillModes&, const AnimationFillModes&) = default;
};
// grid-template-rows and -columns; empty for none.
struct TrackEntries {
    std::vector<TrackEntry> entries;
    friend bool operator==(const TrackEntries&, const TrackEntries&) = default;
};
// grid-template-areas: rows of cell names ("." for a null cell); empty for none.
struct Areas {
    std::vector<std::vector<std::string>> rows;
    friend bool operator==(const Areas&, const Areas&) = default;
};
// grid-auto-rows and -columns; never empty.
struct TrackSizes {
    std::vector<TrackSizeSpec> sizes;
    friend bool operator==(const TrackSizes&, const TrackSizes&) = default;
};
// grid-auto-flow: bit 0 column, bit 1 dense.
struct GridAutoFlow {
    std::uint8_t value = 0;
    friend bool operator==(const GridAutoFlow&, const GridAutoFlow&) = default;
};
} // namespace spec

// The declared value of one longhand. The variants of the grammars built so far, in
// their fixed relative order; the remaining property grammars add theirs.
struct Specified {
    std::variant<spec::CssWide, spec::Unparsed, spec::ZIndex, spec::Integer, Number, SizingSpec, LpaSpec, spec::Lp, spec::LpPair,
        BorderWidthSpec, spec::BorderStyle, ColorSpec, style::AspectRatio, spec::LineClamp, spec::Keyword<style::Display>,
        spec::Keyword<style::Position>, spec::Keyword<style::Float>, spec::Keyword<style::Clear>, spec::Keyword<style::Visibility>,
        spec::Keyword<style::BoxSizing>, spec::Keyword<style::Overflow>, spec::Keyword<style::Direction>,
        spec::Keyword<style::FlexDirection>, spec::Keyword<style::FlexWrap>, spec::Keyword<style::JustifyContent>,
        spec::Keyword<style::AlignItems>, spec::Keyword<style::AlignSelf>, spec::Keyword<style::AlignContent>,
        spec::Keyword<style::TableLayout>, spec::Keyword<style::BorderCollapse>, spec::Keyword<style::CaptionSide>,
        spec::Keyword<style::EmptyCells>, spec::Keyword<style::Cursor>, spec::Keyword<style::PointerEvents>,
        spec::Keyword<style::UserSelect>, spec::Keyword<style::Appearance>, spec::Keyword<style::ObjectFit>,
        spec::Keyword<style::BoxOrient>, spec::Keyword<style::ScrollbarWidth>, spec::Keyword<style::ListStyleType>,
        spec::Keyword<style::ListStylePosition>, spec::Images,
        spec::FontFamily, FontSizeSpec, FontWeightSpec, LineHeightSpec, VerticalAlignSpec, spec::TextDecorationLine, spec::LengthOrNormal,
        spec::Keyword<style::FontStyle>, spec::Keyword<style::FontVariant>, spec::Keyword<style::TextAlign>,
        spec::Keyword<style::TextTransform>, spec::Keyword<style::TextDecorationStyle>, spec::Keyword<style::TextOverflow>,
        spec::Keyword<style::WhiteSpace>, spec::Keyword<style::WordBreak>, spec::Keyword<style::OverflowWrap>, spec::Transforms, spec::Shadows, spec::Repeats, spec::BgSizes,
        spec::Positions, spec::Boxes, spec::Bools, spec::Content, spec::Quotes, spec::Counters, spec::Names, spec::Times,
        spec::TimingFunctions, spec::IterationCounts, spec::AnimationDirections, spec::AnimationFillModes,
        spec::TrackEntries, spec::Areas, spec::TrackSizes, spec::GridAutoFlow, style::GridLine>
        value;

    template<typename T>
    const T* get() const
    {
        return std::get_if<T>(&value);
    }
    friend bool operator==(const Specified&, const Specified&) = default;
};

} // namespace hv::web::values
