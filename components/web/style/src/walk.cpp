// The styling walk: every element of a subtree, its generated pseudo-elements and its
// text nodes, depth first in document order, on an explicit stack so that no depth of
// tree can exhaust the machine stack.
#include "hv/web/style/engine.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "hv/base/ascii.hpp"
#include "class_tokens.hpp"
#include "reports.hpp"

namespace hv::web::style {

namespace {

const LonghandId content_id = *values::longhand_id("content");
const LonghandId color_id = *values::longhand_id("color");
const LonghandId white_space_id = *values::longhand_id("white-space");
const LonghandId text_transform_id = *values::longhand_id("text-transform");

// One node waiting to be styled, with what its styling needs from above.
struct Pending {
    dom::NodeId node;
    SharedStyle parent;
    css::AncestorKeys keys;
};

} // namespace

std::optional<dom::NodeId> root_element(const dom::Document& document)
{
    for (dom::NodeId child : document.children(0))
        if (document.node(child).kind.if_element())
            return child;
    return std::nullopt;
}

Styled<void> Engine::style_subtree(StyleSet& styles, dom::NodeId node, std::vector<Unsupported>& pending) const
{
    // 1. The parent's stored style, or the initial one.
    SharedStyle parent;
    const dom::Node& n = document->node(node);
    if (n.parent && document->node(*n.parent).kind.if_element() && *n.parent < styles.styles.size())
        parent = styles.styles[*n.parent];
    if (!parent)
        parent = std::make_shared<const ComputedStyle>(ComputedStyle::initial());

    // 2. The root element sets the root font size; below it the stored one counts.
    std::optional<std::int32_t> root_font_size;
    if (root_element(*document) != node)
        root_font_size = styles.root_font_size != 0 ? styles.root_font_size : 1024;

    // 3-4. The keys of the ancestors, then the walk.
    return style_node(styles, node, std::move(parent), root_font_size, css::AncestorKeys::of(*document, node), pending);
}

Styled<void> Engine::style_node(StyleSet& styles, dom::NodeId top, SharedStyle top_parent, std::optional<std::int32_t> root_font_size,
    const css::AncestorKeys& top_keys, std::vector<Unsupported>& pending) const
{
    // Ancestor class lists serve only the lookups in the ancestor-class buckets, so they
    // carry only the classes those buckets are keyed by: a deep tree of distinct classes
    // then costs no growing lists.
    std::set<std::string_view> keyed;
    for (const auto& index : indexes)
        for (const auto& entry : index.by_ancestor_class)
            keyed.insert(entry.first);
    auto relevant = [&](const css::AncestorKeys& keys) {
        auto kept = std::make_shared<std::vector<std::string>>();
        if (keys.classes)
            for (const std::string& name : *keys.classes)
                if (keyed.contains(name))
                    kept->push_back(name);
        return css::AncestorKeys { std::move(kept), keys.mask };
    };
    auto under = [&](const css::AncestorKeys& keys, dom::NodeId node) {
        css::AncestorKeys child { keys.classes, keys.mask | css::element_bits(*document, node) };
        if (keyed.empty())
            return child;
        std::vector<std::string> added;
        if (auto value = document->attr(node, "class"))
            for_each_class(*value, [&](std::string_view name) {
                if (keyed.contains(name) && !std::binary_search(keys.classes->begin(), keys.classes->end(), name))
                    added.emplace_back(name);
            });
        if (added.empty())
            return child;
        auto list = std::make_shared<std::vector<std::string>>(*keys.classes);
        list->insert(list->end(), added.begin(), added.end());
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
        child.classes = std::move(list);
        return child;
    };
    std::vector<Pending> stack;
    stack.push_back(Pending { top, std::move(top_parent), relevant(top_keys) });
    std::vector<dom::NodeId> children;
    while (!stack.empty()) {
        Pending item = std::move(stack.back());
        stack.pop_back();
        dom::NodeId node = item.node;
        const dom::NodeKind& kind = document->node(node).kind;

        // 1. A text node shares its parent's style; other non-elements get none.
        if (kind.if_text()) {
            styles.set(node, item.parent);
            continue;
        }
        const auto* element = kind.if_element();
        if (!element)
            continue;

        // 2-3. The element's winners and style.
        auto won = winners(node, Target::Element, item.keys, item.parent->direction, pending);
        if (!won)
            return std::unexpected(std::move(won.error()));
        std::shared_ptr<ComputedStyle> computed = compute_shared(node, *won, *item.parent, root_font_size, false);

        // 4. The root element's font size is the root font size from here on.
        if (!root_font_size) {
            root_font_size = computed->font.size;
            styles.root_font_size = computed->font.size;
        }

        // 5. Quirks-mode tables whose colour no hint, author rule or style attribute sets.
        std::uint8_t color_level = won->levels[color_id];
        if (quirks && element->tag == "table" && !(color_level >= level_hint && color_level <= level_style_attribute_important))
            styles.quirks_tables.insert(node);
        else
            styles.quirks_tables.erase(node);

        // 6. Stored, shared and frozen; its old pseudo-element styles go.
        SharedStyle style = std::move(computed);
        styles.set(node, style);
        styles.before.erase(node);
        styles.after.erase(node);
        styles.marker.erase(node);
        styles.placeholder.erase(node);

        // 7. Pseudo-elements of a rendered element.
        if (style->display != Display::None) {
            auto generated = [&](Target target, std::map<dom::NodeId, SharedStyle>& into) -> Styled<void> {
                if (!declares_content(node, target, item.keys))
                    return {};
                auto w = winners(node, target, item.keys, style->direction, pending);
                if (!w)
                    return std::unexpected(std::move(w.error()));
                if (!w->has(content_id))
                    return {};
                auto s = compute_shared(node, *w, *style, root_font_size, true);
                if (s->content.kind != Content::Kind::Normal && s->content.kind != Content::Kind::None && s->display != Display::None)
                    into[node] = std::move(s);
                return {};
            };
            if (auto r = generated(Target::Before, styles.before); !r)
                return r;
            if (auto r = generated(Target::After, styles.after); !r)
                return r;
            if (element->tag == "input" || element->tag == "textarea") {
                auto w = winners(node, Target::Placeholder, item.keys, style->direction, pending);
                if (!w)
                    return std::unexpected(std::move(w.error()));
                styles.set_placeholder(node, compute_shared(node, *w, *style, root_font_size, true));
            }
            if (style->display == Display::ListItem) {
                auto w = winners(node, Target::Marker, item.keys, style->direction, pending);
                if (!w)
                    return std::unexpected(std::move(w.error()));
                auto marker = compute_shared(node, *w, *style, root_font_size, true);
                marker->display = Display::Inline;
                if (!w->has(white_space_id))
                    marker->white_space = WhiteSpace::Pre;
                if (!w->has(text_transform_id))
                    marker->text_transform = TextTransform::None;
                styles.marker[node] = std::move(marker);
            }
        }

        // 8. The children, also of an element that is not rendered, first child on top.
        children.clear();
        for (dom::NodeId child : document->children(node))
            children.push_back(child);
        if (children.empty())
            continue;
        css::AncestorKeys keys = under(item.keys, node);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(Pending { *it, style, keys });
    }
    return {};
}

Styled<StyleSet> cascade(const dom::Document& document, std::span<const css::Stylesheet> sheets,
    const css::MediaEnvironment& environment, const css::MatchContext& context, bool strict)
{
    // 1. The engine of the run.
    auto engine = Engine::build(document, sheets, environment, context, strict);
    if (!engine)
        return std::unexpected(std::move(engine.error()));

    // 2-3. A new style set with the sheets' faces, keyframes and reports.
    StyleSet styles;
    styles.viewport_width = std::max(environment.width, 0);
    styles.viewport_height = std::max(environment.height, 0);
    styles.font_faces = engine->font_faces;
    styles.keyframes = engine->keyframes;
    record_reports(styles.unsupported, engine->unsupported);

    // 4-6. The walk from the root element, then its reports.
    auto root = root_element(document);
    if (!root)
        return styles;
    std::vector<Unsupported> pending;
    if (auto walked = engine->style_subtree(styles, *root, pending); !walked)
        return std::unexpected(std::move(walked.error()));
    record_reports(styles.unsupported, std::move(pending));
    return styles;
}

} // namespace hv::web::style
