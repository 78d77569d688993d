// Media queries: parsing, three-valued evaluation against the viewing environment, and
// the normalized text. Parsing never fails: a query that does not follow the grammar
// becomes "not all", and a parenthesized part that matches no known form is kept as
// text (General) and evaluates to unknown. Numbers are integers: lengths in millionths
// of a CSS pixel, resolutions in millionths of a dppx.
//
//   MediaQueryList list = MediaQueryList::parse("screen and (min-width: 40em)");
//   bool on = list.matches(environment);
//   list.to_string();   // "screen and (min-width: 640px)"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/web/css/token.hpp"

namespace hv::web::css {

enum class DisplayMode : std::uint8_t {
    Browser,
    MinimalUi,
    Standalone,
    Fullscreen,
};

enum class PointerKind : std::uint8_t {
    None,
    Coarse,
    Fine,
};

// The viewing environment every styling entry takes; the callers own it.
struct MediaEnvironment {
    std::int64_t resolution = 1000000; // millionths of a dppx
    std::int32_t width = 0;            // viewport, CSS pixels
    std::int32_t height = 0;
    DisplayMode display_mode = DisplayMode::Browser;
    PointerKind pointer = PointerKind::Fine;
    bool prefers_dark = false;
    bool hover = true;
    bool reduced_motion = false;
    bool print = false;
    bool metric_compatible_fonts = false; // not read here: handed on to font resolution
};

// A comparison puts the environment's value on the left: Ge is "min-", Le "max-".
enum class CompareOp : std::uint8_t {
    Lt,
    Le,
    Eq,
    Ge,
    Gt,
};

// The same comparison with its sides swapped (Lt <-> Gt, Le <-> Ge).
constexpr CompareOp reversed(CompareOp op) { return static_cast<CompareOp>(4 - static_cast<int>(op)); }

struct FeatureValue {
    struct Length {
        std::int64_t micro_px = 0;
        friend bool operator==(const Length&, const Length&) = default;
    };
    struct Ratio {
        std::int64_t numerator = 0; // millionths, both >= 0
        std::int64_t denominator = 0;
        friend bool operator==(const Ratio&, const Ratio&) = default;
    };
    struct Resolution {
        std::int64_t micro_dppx = 0;
        friend bool operator==(const Resolution&, const Resolution&) = default;
    };
    struct Ident {
        std::string text; // ASCII-lowercased
        friend bool operator==(const Ident&, const Ident&) = default;
    };

    std::variant<Length, Number, Ratio, Resolution, Ident> value;

    void write(std::string& out) const;
    friend bool operator==(const FeatureValue&, const FeatureValue&) = default;
};

struct MediaFeature {
    struct Boolean {
        std::string name;
        friend bool operator==(const Boolean&, const Boolean&) = default;
    };
    struct Compare {
        std::string name; // without "min-" or "max-"
        CompareOp op = CompareOp::Eq;
        FeatureValue value;
        friend bool operator==(const Compare&, const Compare&) = default;
    };

    std::variant<Boolean, Compare> value;

    // True, false, or none for unknown.
    std::optional<bool> evaluate(const MediaEnvironment& environment) const;
    void write(std::string& out) const;
    friend bool operator==(const MediaFeature&, const MediaFeature&) = default;
};

struct MediaCondition {
    enum class Kind : std::uint8_t {
        Not,     // children: the one negated condition
        And,     // children: at least two
        Or,      // children: at least two
        Feature, // feature
        General, // text: an unreadable part, kept as written without its parentheses
    };

    Kind kind = Kind::General;
    std::vector<MediaCondition> children;
    MediaFeature feature;
    std::string text;

    std::optional<bool> evaluate(const MediaEnvironment& environment) const;
    void write(std::string& out) const;
    // As a child of Not, And or Or: Not, And and Or in parentheses.
    void write_in_parens(std::string& out) const;
};
bool operator==(const MediaCondition& a, const MediaCondition& b);

struct MediaQuery {
    std::optional<std::string> media_type; // ASCII-lowercased; "all" is none
    std::optional<MediaCondition> condition;
    bool negated = false;
    bool only = false;
    bool invalid = false;

    // The query that did not parse: "not all", which never matches.
    static MediaQuery invalid_query() { return MediaQuery { std::nullopt, std::nullopt, true, false, true }; }

    bool evaluate(const MediaEnvironment& environment) const;
    void write(std::string& out) const;
    friend bool operator==(const MediaQuery&, const MediaQuery&) = default;
};

struct MediaQueryList {
    std::vector<MediaQuery> queries;

    static MediaQueryList parse(std::string_view text);
    static MediaQueryList from_values(std::span<const ComponentValue> values);

    // Whether the list applies: it is empty or one of its queries is true.
    bool matches(const MediaEnvironment& environment) const;
    // The queries' texts joined by ", ".
    std::string to_string() const;
    friend bool operator==(const MediaQueryList&, const MediaQueryList&) = default;
};

// A condition from `pos` (left after what was read); "or" is read only when allowed.
std::optional<MediaCondition> parse_condition(std::span<const ComponentValue> values, std::size_t& pos, bool allow_or);
// One parenthesized part or function from `pos`.
std::optional<MediaCondition> parse_in_parens(std::span<const ComponentValue> values, std::size_t& pos);
// A feature value: one value, or a ratio of three.
std::optional<FeatureValue> parse_value(std::span<const ComponentValue> values);

// The values without leading and trailing whitespace tokens.
std::span<const ComponentValue> trim_ws(std::span<const ComponentValue> values);
// The values' CSS text, concatenated.
std::string serialize(std::span<const ComponentValue> values);

} // namespace hv::web::css
