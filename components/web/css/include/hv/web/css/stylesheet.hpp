// Style sheets: the rule tree of one parsed sheet, the converter that builds it from the
// parser's raw items, and the style rules in effect for a media environment.
//
//   auto sheet = parse_stylesheet(text, /*origin=*/true, /*strict=*/false);
//   for (const EffectiveStyleRule& r : sheet->effective_style_rules(environment, test)) ...
//
// The converter resolves "&" in every style rule's selectors, flattens nesting into
// sibling rules, registers cascade layer names in first-mention order, numbers the style
// rules, places @import, and reports what it parsed but does not support as Unsupported
// records (or fails with the first one in strict mode). Rules nested past max_nesting
// are dropped with a report, and so are nested rules whose selectors would grow past
// `max_nesting_copies` simple selectors by copying their parents.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hv/web/css/media.hpp"
#include "hv/web/css/parser.hpp"
#include "hv/web/css/selector.hpp"
#include "hv/web/css/supports.hpp"
#include "hv/web/unsupported.hpp"

namespace hv::web::css {

// How many simple selectors the copies of parent selectors made by nesting may add up
// to in one sheet.
inline constexpr std::uint64_t max_nesting_copies = 200000;

// The detail of a rule dropped because it was nested past max_nesting.
inline constexpr std::string_view nested_too_deeply = "nested too deeply";
// The detail of a nested rule dropped because its parents' copies are too large.
inline constexpr std::string_view nesting_too_large = "selector too large after nesting";

struct KeyframeSelector {
    enum class Kind : std::uint8_t {
        Percentage,
        From,
        To,
    };
    Kind kind = Kind::From;
    Number percentage; // Percentage: as written, no range test

    friend bool operator==(const KeyframeSelector&, const KeyframeSelector&) = default;
};

struct Keyframe {
    std::vector<KeyframeSelector> selectors;
    std::vector<Declaration> declarations;

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

struct Rule {
    // A style rule; `selectors` hold no "&".
    struct Style {
        std::uint32_t order = 0;
        SelectorList selectors;
        std::vector<Declaration> declarations;
    };
    struct Media {
        MediaQueryList queries;
        std::vector<Rule> rules;
    };
    struct Import {
        std::string url;
        MediaQueryList media;
    };
    struct FontFace {
        std::vector<Declaration> declarations;
    };
    struct Keyframes {
        std::string name;
        std::vector<Keyframe> frames;
    };
    struct Supports {
        SupportsCondition condition;
        std::vector<Rule> rules;
    };
    // A statement (several names, no rules) or a block (one name); local names as
    // written, each possibly dotted.
    struct Layer {
        std::vector<std::string> names;
        std::vector<Rule> rules;
    };
    struct Page {
        std::vector<std::string> selectors;
        std::vector<Declaration> declarations;
    };
    struct Namespace {
        std::optional<std::string> prefix;
        std::string url;
    };
    struct Unknown {
        std::string name; // as written, without "@"
        std::vector<ComponentValue> prelude;
        std::optional<std::vector<ComponentValue>> block;
    };

    std::variant<Style, Media, Import, FontFace, Keyframes, Supports, Layer, Page, Namespace, Unknown> value;

    template <typename T>
    const T* as() const { return std::get_if<T>(&value); }
};
bool operator==(const Rule& a, const Rule& b);

// A style rule in effect, borrowed from its sheet.
struct EffectiveStyleRule {
    std::optional<std::size_t> layer; // index into the sheet's layers; none outside layers
    const SelectorList* selectors = nullptr;
    const std::vector<Declaration>* declarations = nullptr;
    std::uint32_t order = 0;
};

struct Stylesheet {
    std::vector<Rule> rules;
    std::vector<std::string> layers; // full dotted names, in first-registration order
    std::vector<Unsupported> unsupported;
    bool origin = true; // false for the built-in sheets

    // The style rules that apply under the environment and the supports test, in tree
    // order, with their layers.
    std::vector<EffectiveStyleRule> effective_style_rules(const MediaEnvironment& environment, const SupportsTest& test) const;
    void walk_rules(std::span<const Rule> rules, const MediaEnvironment& environment, const SupportsTest& test,
        std::optional<std::size_t> layer, std::vector<std::string>& layer_names, std::vector<EffectiveStyleRule>& out) const;
    // The top-level @import rules: URL and media text.
    std::vector<std::pair<std::string, std::string>> imports() const;
    Stylesheet clone() const { return *this; }

    friend bool operator==(const Stylesheet&, const Stylesheet&) = default;
};

template <typename T>
using Converted = std::expected<T, Unsupported>;

// Builds the rule tree of one sheet.
class Converter {
public:
    explicit Converter(bool strict)
        : strict(strict)
    {
    }

    Converted<std::vector<Rule>> convert_items(std::vector<Item> items, const SelectorList* parent, bool top_level);
    Converted<std::optional<Rule>> convert_at_rule(AtRule rule, const SelectorList* parent, bool top_level);
    Converted<void> convert_style_rule(QualifiedRule rule, const SelectorList* parent, std::vector<Rule>& out);
    void register_layer(std::string_view local_name);
    Converted<void> report(UnsupportedKind kind, std::string name, std::string detail);

    std::vector<Unsupported> unsupported;
    std::vector<std::string> layers;
    std::vector<std::string> layer_stack;
    std::uint32_t next_order = 0;
    std::uint32_t anonymous_layers = 0;
    bool strict = false;
    bool seen_rule = false;
    // What is left of max_nesting_copies.
    std::uint64_t copy_budget = max_nesting_copies;

private:
    std::set<std::string, std::less<>> m_registered; // the names in `layers`, for lookups
    Converted<void> flush(std::vector<Declaration>& pending, const SelectorList& parent, std::vector<Rule>& out);
    Converted<std::vector<Rule>> convert_block(std::vector<ComponentValue> block, const SelectorList* parent);
    Converted<std::optional<Rule>> convert_layer(AtRule rule, const SelectorList* parent);
    std::optional<Rule> convert_keyframes(AtRule rule);
};

// The sheet of the text; in strict mode the first Unsupported report fails it.
Converted<Stylesheet> parse_stylesheet(std::string_view text, bool origin, bool strict);

} // namespace hv::web::css
