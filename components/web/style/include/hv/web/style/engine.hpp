// The cascade: styling a document from its sheets into a StyleSet. One Engine serves one
// styling run: it indexes the rules in effect (user-agent sheet, quirks sheet in quirks
// mode, the author sheets), picks the winning declaration of every longhand of an
// element (Winners), computes the winners into a ComputedStyle and walks the tree.
//
//   auto styles = cascade(document, sheets, environment, context, /*strict=*/false);
//   restyle(document, *styles, document.mutations, sheets, environment, context, false);
//
// An engine borrows the document and the matching context for its whole life; the
// document must not change during a run. Every walk uses explicit stacks, so trees of
// any depth are safe.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hv/web/css/dependencies.hpp"
#include "hv/web/css/matching.hpp"
#include "hv/web/css/selector_index.hpp"
#include "hv/web/css/stylesheet.hpp"
#include "hv/web/dom/document.hpp"
#include "hv/web/style/computed.hpp"
#include "hv/web/style/declarations.hpp"
#include "hv/web/style/style_set.hpp"
#include "hv/web/values/longhands.hpp"

namespace hv::web::style {

using values::LonghandId;
using values::Specified;

// The cascade levels, lowest first; `level_none` marks a longhand nothing declared.
enum CascadeLevel : std::uint8_t {
    level_user_agent = 0,
    level_hint = 1,
    level_author = 2,
    level_style_attribute = 3,
    level_author_important = 4,
    level_style_attribute_important = 5,
    level_user_agent_important = 6,
    level_none = 255,
};

// The winning declared value of every longhand and custom property of one element or
// pseudo-element. Values are referred to, not copied: they live in the engine's parsed
// blocks or in the winners' own storage, so winners must not outlive their engine.
struct Winners {
    std::array<const Specified*, values::longhand_count> values {};
    // What the user-agent levels gave each longhand, for `revert`.
    std::array<const Specified*, values::longhand_count> reverted {};
    std::array<std::uint8_t, values::longhand_count> levels;
    std::map<std::string, CustomDeclared> custom;

    Winners() { levels.fill(level_none); }
    Winners(Winners&&) = default;
    Winners& operator=(Winners&&) = default;
    Winners(const Winners&) = delete;

    // Records one declaration replayed in cascade order: `revert` falls back to the
    // user-agent value (or unset), `revert-layer` to the value ranked below it. The value
    // must outlive the winners.
    void set_ref(LonghandId id, const Specified& value, std::uint8_t level);
    // The same for a value the winners keep themselves.
    void set(LonghandId id, Specified value, std::uint8_t level);
    bool has(LonghandId id) const { return levels[id] != level_none; }

    // Values made while replaying (logical properties parsed for the direction), and the
    // element's hint declarations, kept alive with the winners.
    std::vector<std::unique_ptr<Specified>> owned;
    std::vector<std::pair<ParsedDecl, bool>> hints;
};

// A rule's declarations, parsed once and shared by all its selectors; a refused
// declaration keeps its place as Skipped. The flag is `!important`.
using ParsedBlock = std::vector<std::pair<ParsedDecl, bool>>;
using SharedBlock = std::shared_ptr<const ParsedBlock>;

// The payload of an index entry.
struct RuleData {
    std::optional<std::uint64_t> layer; // in the engine's layer order; none unlayered
    SharedBlock block;
    css::Specificity specificity;
    std::uint32_t order = 0; // cascade order over all sheets, from 1
    bool origin = false;     // set for author sheets
};

// The rule indexes of an engine: the element itself and its pseudo-elements.
enum class Target : std::uint8_t { Element, Before, After, Marker, Placeholder };
inline constexpr std::size_t target_count = 5;

// 1.2 times a length, rounded half away from zero, within the computed-length range.
std::int32_t normal_line_height(std::int32_t font_size);
// The unit sizes of a font: em, ex, ch and lh of the font, rem and rlh of the root font
// size, and the viewport.
values::LengthContext unit_metrics(const Font& font, std::int32_t root_font_size, std::int32_t viewport_width, std::int32_t viewport_height);

// Applies one declared value to one longhand of `style`: CSS-wide keywords copy from the
// initial or the parent style, a value holding var() is substituted against the style's
// custom properties and parsed again, any other value goes to the row's applier. A value
// that cannot apply resets the longhand (inherited longhands from the parent).
void apply_value(ComputedStyle& style, const values::Longhand& row, const Specified& value, const values::ComputeContext& context,
    const ComputedStyle& parent);

template<typename T>
using Styled = std::expected<T, Unsupported>;

// Everything that styles one document for one run.
struct Engine {
    std::array<css::SelectorIndex<RuleData>, target_count> indexes;
    std::vector<Unsupported> unsupported; // each distinct report once
    std::set<std::tuple<UnsupportedKind, std::string, std::string>> reported; // the keys of `unsupported`
    std::vector<FontFace> font_faces;
    css::SelectorDeps deps; // what the indexed selectors read
    const dom::Document* document = nullptr;
    const css::MatchContext* context = nullptr;
    std::uint64_t layer_count = 0;
    std::map<std::string, std::vector<css::Keyframe>> keyframes;
    // The viewport in 1/64 px.
    std::int32_t viewport_width = 0;
    std::int32_t viewport_height = 0;
    // Parsed style attributes by element, filled while styling.
    mutable std::map<dom::NodeId, SharedBlock> parsed_blocks;
    // The document's default text colour: the body's text attribute, else black.
    Color text_color { 0, 0, 0, 255 };
    bool strict = false;
    // The document is in quirks mode (not limited quirks).
    bool quirks = false;
    bool metric_compatible_fonts = false;
    // Working lists of the winner search, kept to spare allocations per element.
    mutable std::vector<std::size_t> scratch_positions, scratch_merged;

    // The engine of the document's sheets under the environment. With `strict`, the first
    // unsupported declaration of an author sheet or ::first-line/::first-letter selector
    // fails the build. What the context cached in an earlier run is forgotten.
    static Styled<Engine> build(const dom::Document& document, std::span<const css::Stylesheet> sheets,
        const css::MediaEnvironment& environment, const css::MatchContext& context, bool strict);

    // Keeps the report unless one with the same kind, name and detail is kept.
    void record(Unsupported report);
    // Collects the @font-face and @keyframes rules in effect under the environment.
    void collect_at_rules(std::span<const css::Rule> rules, const css::MediaEnvironment& environment);

    // The winners of an element (`target` Element: its rules, hints and style attribute)
    // or of one of its pseudo-elements. `keys` are the element's ancestor keys;
    // `inherited_direction` is the parent's computed direction, which logical properties
    // follow when the element declares none. Refused hint and style declarations go to
    // `pending`.
    Styled<Winners> winners(dom::NodeId node, Target target, const css::AncestorKeys& keys, Direction inherited_direction,
        std::vector<Unsupported>& pending) const;

    // Whether a rule of the target's index that matches the element declares `content`
    // (without it a ::before or ::after box is never generated).
    bool declares_content(dom::NodeId node, Target target, const css::AncestorKeys& keys) const;
    // Calls `each` with the rule of every entry of the target's index that matches the
    // element, in index order.
    template<typename Each>
    void for_each_matching_rule(dom::NodeId node, Target target, const css::AncestorKeys& keys, Each each) const;

    // The computed style of `node` (an element, or with `pseudo` one of its pseudo-elements)
    // from its winners. `root_font_size` is absent exactly for the root element; for a
    // pseudo-element `parent` is the element's own style.
    ComputedStyle compute(dom::NodeId node, const Winners& winners, const ComputedStyle& parent,
        std::optional<std::int32_t> root_font_size, bool pseudo) const;
    // The same into `style`, which holds the initial values (so a shared style is filled
    // where it lives).
    void compute_into(ComputedStyle& style, dom::NodeId node, const Winners& winners, const ComputedStyle& parent,
        std::optional<std::int32_t> root_font_size, bool pseudo) const;
    // compute_into a new shared style.
    std::shared_ptr<ComputedStyle> compute_shared(dom::NodeId node, const Winners& winners, const ComputedStyle& parent,
        std::optional<std::int32_t> root_font_size, bool pseudo) const;

    // Styles `node` and everything below it into `styles`.
    Styled<void> style_subtree(StyleSet& styles, dom::NodeId node, std::vector<Unsupported>& pending) const;
    // Styles one node and, for an element, its pseudo-elements and its subtree.
    Styled<void> style_node(StyleSet& styles, dom::NodeId node, SharedStyle parent, std::optional<std::int32_t> root_font_size,
        const css::AncestorKeys& keys, std::vector<Unsupported>& pending) const;
};

// The document's first element child, the root of the styled tree.
std::optional<dom::NodeId> root_element(const dom::Document& document);

// Styles the whole document: a new StyleSet with every element, text node and generated
// pseudo-element styled and the reports of unsupported constructs.
Styled<StyleSet> cascade(const dom::Document& document, std::span<const css::Stylesheet> sheets,
    const css::MediaEnvironment& environment, const css::MatchContext& context, bool strict);

// Brings `styles` up to date after the mutations (in the order they happened),
// restyling only the subtrees a selector, hint or language can see change.
Styled<void> restyle(const dom::Document& document, StyleSet& styles, std::span<const dom::Mutation> mutations,
    std::span<const css::Stylesheet> sheets, const css::MediaEnvironment& environment, const css::MatchContext& context, bool strict);

// Brings `styles` up to date after interaction or form state changes of `changed`.
Styled<void> restyle_state(const dom::Document& document, StyleSet& styles, std::span<const dom::NodeId> changed,
    std::span<const css::Stylesheet> sheets, const css::MediaEnvironment& environment, const css::MatchContext& context, bool strict);

} // namespace hv::web::style
