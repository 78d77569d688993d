// The winning declaration of every longhand of one element or pseudo-element: the
// declarations of the matching rules, the presentational hints and the style attribute,
// sorted by level, layer, specificity and order, then replayed so the last one wins.
#include "hv/web/style/engine.hpp"

#include <algorithm>
#include <iterator>

#include "hv/base/ascii.hpp"
#include "hv/web/css/parser.hpp"
#include "hv/web/style/hints.hpp"
#include "hv/web/values/expand.hpp"

#include "class_tokens.hpp"

namespace hv::web::style {

namespace {

using Pair = std::pair<ParsedDecl, bool>;

// The declarations of one block with one importance that take part in the cascade of
// the element; they share their sort key and keep their block order.
struct Candidate {
    // Not owned: it points into a rule's block, the cached style attribute block or the hints of
    // the result, all of which stay in place until the replay has finished.
    const ParsedBlock* block;
    bool important;
    // Larger ranks win within one level, for normal and important declarations alike; the reversal
    // for important ones is already worked into the number.
    std::uint32_t layer_rank;
    css::Specificity specificity;
    std::uint32_t order;
    // Compared before everything else, so no specificity or layer can lift a declaration over one
    // of a higher level.
    std::uint8_t level;
};

// Orders from weakest to strongest, because the replay lets later candidates overwrite earlier
// ones. The specificity fields are compared in turn, not added up: one id with order 1 still sorts
// after five classes with order 9.
bool cascades_before(const Candidate& a, const Candidate& b)
{
    return std::tie(a.level, a.layer_rank, a.specificity.ids, a.specificity.classes, a.specificity.types, a.order)
        < std::tie(b.level, b.layer_rank, b.specificity.ids, b.specificity.classes, b.specificity.types, b.order);
}

const LonghandId direction_id = *values::longhand_id("direction");
const LonghandId content_id = *values::longhand_id("content");

} // namespace

// The visitor must not start another matching run: the loop at the end walks a scratch list that
// any nested call would clear. The callback runs in index order, which is not cascade order, so
// callers that care about precedence have to sort. An element without entries for the target is
// left before any bucket is looked up.
template<typename Each>
void Engine::for_each_matching_rule(dom::NodeId node, Target target, const css::AncestorKeys& keys, Each each) const
{
    const auto& index = indexes[static_cast<std::size_t>(target)];
    const auto* element = document->node(node).kind.if_element();
    if (!element || index.empty())
        return;

    // 1-2. The entries of the element's buckets, each once, in index order: every bucket
    // is sorted, so the lists merge.
    std::vector<std::size_t>& positions = scratch_positions;
    std::vector<std::size_t>& merged = scratch_merged;
    positions.clear();
    // Keeps `positions` sorted and free of duplicates after each bucket. With 1, 4 gathered and a
    // bucket holding 2, 4 the result is 1, 2, 4, so a rule reachable by both id and class is
    // visited once.
    auto gather = [&](const auto& bucket, std::string_view key) {
        auto it = bucket.find(key);
        if (it == bucket.end())
            return;
        const std::vector<std::size_t>& list = it->second;
        if (positions.empty()) {
            positions.assign(list.begin(), list.end());
            return;
        }
        // The union needs an output apart from its inputs, hence the second list and the swap;
        // both keep their capacity for later elements.
        merged.clear();
        std::set_union(positions.begin(), positions.end(), list.begin(), list.end(), std::back_inserter(merged));
        positions.swap(merged);
    };
    if (auto id = document->attr(node, "id"))
        gather(index.by_id, *id);
    if (auto classes = document->attr(node, "class"))
        for_each_class(*classes, [&](std::string_view name) { gather(index.by_class, name); });
    std::string_view tag = element->tag;
    // Declared outside the branch because `tag` may become a view of it and is read after the
    // branch ends.
    std::string lowered;
    if (std::any_of(tag.begin(), tag.end(), [](char c) { return ascii::is_upper(c); })) {
        lowered = ascii::to_lower(tag);
        tag = lowered;
    }
    gather(index.by_tag, tag);
    // These buckets are looked up with the classes of the ancestors, not of the element itself;
    // the walk hands down a list already reduced to classes that occur as keys here.
    if (!index.by_ancestor_class.empty() && keys.classes)
        for (const std::string& name : *keys.classes)
            gather(index.by_ancestor_class, name);
    // Universal entries apply whatever the element's id, class or tag, so they are merged without
    // a key.
    if (!index.universal.empty()) {
        merged.clear();
        std::set_union(positions.begin(), positions.end(), index.universal.begin(), index.universal.end(), std::back_inserter(merged));
        positions.swap(merged);
    }

    // 3. The entries whose ancestors can be there and whose selector matches.
    for (std::size_t p : positions) {
        const auto& entry = index.entries[p];
        // An entry goes on only if every bit it requires is set in the ancestors' mask:
        // requirements 0110 against mask 0100 leave 0010 and are rejected. This only rules entries
        // out; the match below decides. The empty check also keeps `size() - 1` from wrapping
        // around.
        if ((entry.requirements & ~keys.mask) != 0 || entry.selector.compounds.empty())
            continue;
        // Matching starts at the last compound, the one that describes the element itself, and
        // works back from there.
        if (css::match_from(*document, node, entry.selector, entry.selector.compounds.size() - 1, *context))
            each(entry.data);
    }
}

// A cheap test the walk makes before it computes ::before or ::after. It ignores importance, order
// and the value, so true means only that some matching rule mentions the property; whether a box
// is generated is settled from the winners.
bool Engine::declares_content(dom::NodeId node, Target target, const css::AncestorKeys& keys) const
{
    bool found = false;
    for_each_matching_rule(node, target, keys, [&](const RuleData& rule) {
        // The visitor cannot stop the run, so an earlier hit is carried along through the
        // remaining rules.
        for (const auto& pair : *rule.block)
            if (const auto* longhands = std::get_if<ParsedDecl::Longhands>(&pair.first.value))
                for (const auto& entry : longhands->pairs)
                    found = found || entry.first == content_id;
    });
    return found;
}

// Collects blocks as candidates, sorts them from weakest to strongest and writes them into the
// result in that order. It fails only in strict mode, at the first hint or style declaration that
// does not parse; otherwise such declarations go to `pending` and the rest still count.
Styled<Winners> Engine::winners(dom::NodeId node, Target target, const css::AncestorKeys& keys, Direction inherited_direction,
    std::vector<Unsupported>& pending) const
{
    // One list serves every call (styling is single-threaded and this does not recurse).
    static thread_local std::vector<Candidate> candidates;
    // The list outlives each call, and what the last one left behind are pointers to another
    // element's blocks.
    candidates.clear();
    // A block with both normal and important declarations becomes two candidates over the same
    // block, since the halves sort to different places. An empty block adds none.
    auto add_block = [&](const ParsedBlock& block, std::uint32_t rank, css::Specificity specificity, std::uint32_t order,
                         std::uint8_t normal_level, std::uint8_t important_level, std::uint32_t important_rank) {
        bool normal = false, important = false;
        for (const Pair& pair : block)
            (pair.second ? important : normal) = true;
        if (normal)
            candidates.push_back(Candidate { &block, false, rank, specificity, order, normal_level });
        if (important)
            candidates.push_back(Candidate { &block, true, important_rank, specificity, order, important_level });
    };

    // 1-4. The declarations of the matching rules: later layers win for normal
    // declarations and unlayered rules beat layers; important ones rank the other way.
    std::uint32_t layers = static_cast<std::uint32_t>(layer_count);
    for_each_matching_rule(node, target, keys, [&](const RuleData& rule) {
        std::uint32_t layer = rule.layer ? static_cast<std::uint32_t>(*rule.layer) : 0;
        // With two layers, normal ranks are 0 and 1 for the layers and 2 for unlayered rules.
        // Important ranks are 2 and 1 for the layers and 0 for unlayered rules, so the first layer
        // comes out strongest.
        std::uint32_t rank = rule.layer ? layer : layers;
        std::uint32_t important_rank = rule.layer ? layers - layer : 0;
        if (rule.origin)
            add_block(*rule.block, rank, rule.specificity, rule.order, level_author, level_author_important, important_rank);
        else
            add_block(*rule.block, rank, rule.specificity, rule.order, level_user_agent, level_user_agent_important, important_rank);
    });
    const auto* element = document->node(node).kind.if_element();

    // 5. The element itself adds its hints and its style attribute.
    Winners winners;
    // The hints are built inside the result rather than in a local, so values passed on by
    // reference live as long as the winners do. The vector must be full before the replay reads
    // it.
    std::vector<Pair>& hint_block = winners.hints;
    // Holds a share of the style attribute's block while candidates point into it.
    SharedBlock style_block;
    // Hints and the style attribute belong to the element alone; pseudo-elements are styled by
    // rules only.
    if (target == Target::Element && element) {
        auto hint_declarations = hints::presentational_hints(*document, node);
        if (auto link = hints::body_link_color(*document, node, "link"))
            hint_declarations.push_back(std::move(*link));
        for (const css::Declaration& d : hint_declarations) {
            auto parsed = parse_declaration(d);
            if (!parsed) {
                if (strict)
                    return std::unexpected(std::move(parsed.error()));
                pending.push_back(std::move(parsed.error()));
                continue;
            }
            hint_block.emplace_back(std::move(*parsed), false);
        }
        // All hints form one candidate, so the other sort keys can stay zero and a later hint
        // beats an earlier one by its place in the block.
        if (!hint_block.empty())
            candidates.push_back(Candidate { &hint_block, false, 0, {}, 0, level_hint });

        if (auto text = document->attr(node, "style")) {
            // The cache is keyed by node and its entry is taken without comparing the text, so it
            // holds only while the node's style attribute stays the same.
            auto cached = parsed_blocks.find(node);
            if (cached != parsed_blocks.end()) {
                style_block = cached->second;
            } else {
                auto block = std::make_shared<ParsedBlock>();
                for (const css::Declaration& d : css::parse_declaration_block(*text)) {
                    auto parsed = parse_declaration(d);
                    if (!parsed && strict)
                        return std::unexpected(std::move(parsed.error()));
                    // A refused declaration still takes a slot, which keeps indices equal to those
                    // of the parsed text. For "colour: red; color: blue" slot 0 is skipped, and
                    // the loop below finds the error again at index 0.
                    block->emplace_back(parsed ? std::move(*parsed) : ParsedDecl { ParsedDecl::Skipped {} }, d.important);
                }
                style_block = std::move(block);
                parsed_blocks.emplace(node, style_block);
            }
            add_block(*style_block, 0, {}, 0, level_style_attribute, level_style_attribute_important, 0);
            std::optional<std::vector<css::Declaration>> reparsed;
            for (std::uint32_t i = 0; i < style_block->size(); ++i) {
                const Pair& pair = (*style_block)[i];
                if (!std::holds_alternative<ParsedDecl::Skipped>(pair.first.value))
                    continue;
                // A refused declaration is reported each time the element is styled.
                if (!reparsed)
                    reparsed = css::parse_declaration_block(*text);
                if (i < reparsed->size())
                    if (auto parsed = parse_declaration((*reparsed)[i]); !parsed)
                        pending.push_back(std::move(parsed.error()));
            }
        }
    }

    // 6. Cascade order (within a block the declarations keep their order).
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return cascades_before(a, b); });

    // 7. The direction logical properties follow: the last direction keyword declared on
    // the element, else the parent's. Found when the first logical declaration needs it.
    std::optional<bool> rtl;
    // May be called only after the sort, since the last direction in candidate order has to win.
    // The answer is kept, so many logical declarations cost one scan and all follow the same
    // direction.
    auto right_to_left = [&] {
        if (rtl)
            return *rtl;
        rtl = inherited_direction == Direction::Rtl;
        for (const Candidate& c : candidates)
            for (const Pair& pair : *c.block)
                if (pair.second == c.important)
                    if (const auto* longhands = std::get_if<ParsedDecl::Longhands>(&pair.first.value))
                        for (const auto& [id, value] : longhands->pairs)
                            if (id == direction_id)
                                if (const auto* keyword = value.get<values::spec::Keyword<Direction>>())
                                    rtl = keyword->value == Direction::Rtl;
        return *rtl;
    };

    // 8-9. Replay in cascade order.
    auto replay = [&]<typename D>(const D& d, std::uint8_t level) {
        if constexpr (std::is_same_v<D, ParsedDecl::Longhands>) {
            for (const auto& [id, value] : d.pairs)
                winners.set_ref(id, value, level);
        } else if constexpr (std::is_same_v<D, ParsedDecl::Custom>) {
            // Custom properties are kept by name without a level; replay order alone decides which
            // one stays.
            winners.custom.insert_or_assign(d.name, d.value);
        } else if constexpr (std::is_same_v<D, ParsedDecl::Logical>) {
            bool right = right_to_left();
            // A logical name may stand for one longhand or be a shorthand for several. With
            // right-to-left text margin-inline-start becomes margin-right. A value that does not
            // parse writes nothing, so the earlier winner stays.
            if (auto id = values::shorthands::resolve_longhand(d.name, right)) {
                if (auto value = values::parse_longhand(*id, d.value))
                    winners.set(*id, std::move(*value), level);
            } else if (auto pairs = values::shorthands::expand(d.name, d.value, right)) {
                for (auto& [id, value] : *pairs)
                    winners.set(id, std::move(value), level);
            }
        }
    };
    // Each candidate replays only its own half of the block; without the importance check the
    // normal declarations would be applied again at the important level.
    for (const Candidate& c : candidates)
        for (const Pair& pair : *c.block)
            if (pair.second == c.important)
                std::visit([&](const auto& d) { replay(d, c.level); }, pair.first.value);
    return winners;
}

} // namespace hv::web::style
