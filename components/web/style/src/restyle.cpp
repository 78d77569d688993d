// Incremental restyles: after DOM mutations and after element state changes, only the
// subtrees that a selector, a hint or the language can see change are styled again, into
// the existing StyleSet. Untouched nodes keep their style instances.
#include "hv/web/style/engine.hpp"

#include <set>

#include "hv/base/ascii.hpp"
#include "hv/web/style/hints.hpp"
#include "class_tokens.hpp"
#include "reports.hpp"

namespace hv::web::style {

namespace {

// A yes-or-no fact about nodes that, unless a node decides it itself, is its parent's.
// Each chain of parents is walked once per call (the document does not change during a
// restyle), so a deep tree with many mutations costs linear time.
class ChainFact {
public:
    explicit ChainFact(std::size_t size)
        : m_known(size, -1)
    {
    }

    // `own` gives the fact where a node decides it; `top` the fact at a node without parent.
    template<typename Own, typename Top>
    bool get(const dom::Document& document, dom::NodeId node, Own own, Top top)
    {
        m_path.clear();
        dom::NodeId at = node;
        bool result = false;
        while (true) {
            const dom::Node& current = document.node(at); // an id outside the arena panics here
            if (m_known[at] >= 0) {
                result = m_known[at] != 0;
                break;
            }
            m_path.push_back(at);
            if (std::optional<bool> decided = own(at)) {
                result = *decided;
                break;
            }
            auto parent = current.parent;
            if (!parent) {
                result = top(at);
                break;
            }
            at = *parent;
        }
        for (dom::NodeId n : m_path)
            m_known[n] = result ? 1 : 0;
        return result;
    }

private:
    std::vector<std::int8_t> m_known;
    std::vector<dom::NodeId> m_path;
};

// Whether nodes are in the tree: not detached, and parent links lead to the document node.
class TreeTest {
public:
    explicit TreeTest(const dom::Document& document)
        : m_document(document)
        , m_connected(document.size())
    {
    }
    bool connected(dom::NodeId node)
    {
        return m_connected.get(
            m_document, node, [](dom::NodeId) { return std::optional<bool>(); }, [](dom::NodeId top) { return top == 0; });
    }
    bool in_tree(dom::NodeId node) { return !m_document.node(node).detached && connected(node); }

private:
    const dom::Document& m_document;
    ChainFact m_connected;
};

bool is_element(const dom::Document& document, dom::NodeId node) { return document.node(node).kind.if_element() != nullptr; }

bool has_style(const StyleSet& styles, dom::NodeId node) { return node < styles.styles.size() && styles.styles[node]; }

std::vector<std::string_view> class_tokens(std::string_view value)
{
    std::vector<std::string_view> out;
    for_each_class(value, [&](std::string_view name) { out.push_back(name); });
    return out;
}

// The subtree roots among the candidates: each candidate without a candidate above it,
// once, in the order of first appearance.
std::vector<dom::NodeId> outermost(const dom::Document& document, const std::vector<dom::NodeId>& candidates)
{
    std::vector<bool> all(document.size());
    for (dom::NodeId c : candidates)
        all[c] = true;
    ChainFact at_or_above(document.size());
    auto candidate_at_or_above = [&](dom::NodeId n) {
        return at_or_above.get(
            document, n, [&](dom::NodeId at) { return all[at] ? std::optional<bool>(true) : std::nullopt; },
            [](dom::NodeId) { return false; });
    };
    std::vector<bool> taken(document.size());
    std::vector<dom::NodeId> roots;
    for (dom::NodeId c : candidates) {
        if (taken[c])
            continue;
        auto parent = document.node(c).parent;
        if (parent && candidate_at_or_above(*parent))
            continue;
        taken[c] = true;
        roots.push_back(c);
    }
    return roots;
}

void record_all(StyleSet& styles, std::vector<Unsupported> reports) { record_reports(styles.unsupported, std::move(reports)); }

// Styles the subtree of each root still in the tree, in order, then keeps the walks'
// reports; the first failure ends it.
Styled<void> walk_roots(const Engine& engine, const dom::Document& document, StyleSet& styles, const std::vector<dom::NodeId>& roots)
{
    std::vector<Unsupported> pending;
    TreeTest tree(document);
    for (dom::NodeId root : roots) {
        if (!tree.in_tree(root))
            continue;
        if (auto walked = engine.style_subtree(styles, root, pending); !walked)
            return walked;
    }
    record_all(styles, std::move(pending));
    return {};
}

// The whole document: its root element, when it has one.
std::vector<dom::NodeId> whole(const dom::Document& document)
{
    auto root = root_element(document);
    return root ? std::vector<dom::NodeId> { *root } : std::vector<dom::NodeId> {};
}

} // namespace

Styled<void> restyle(const dom::Document& document, StyleSet& styles, std::span<const dom::Mutation> mutations,
    std::span<const css::Stylesheet> sheets, const css::MediaEnvironment& environment, const css::MatchContext& context, bool strict)
{
    // 1. The engine of the run.
    auto built = Engine::build(document, sheets, environment, context, strict);
    if (!built)
        return std::unexpected(std::move(built.error()));
    const Engine& engine = *built;
    const css::SelectorDeps& deps = engine.deps;

    // 2. The document-wide parts of the style set.
    styles.font_faces = engine.font_faces;
    styles.keyframes = engine.keyframes;
    record_all(styles, engine.unsupported);
    styles.viewport_width = std::max(environment.width, 0);
    styles.viewport_height = std::max(environment.height, 0);
    styles.scale = 100;
    styles.flag = true;

    // 3-5. Mark what each mutation can change.
    TreeTest tree(document);
    auto in_tree = [&](const dom::Document&, dom::NodeId node) { return tree.in_tree(node); };
    std::set<dom::NodeId> dirty;
    bool full = false;
    auto element_parent = [&](dom::NodeId n) -> std::optional<dom::NodeId> {
        auto parent = document.node(n).parent;
        if (parent && is_element(document, *parent))
            return parent;
        return std::nullopt;
    };
    auto mark = [&](dom::NodeId n) {
        full = full || deps.has;
        auto parent = element_parent(n);
        dirty.insert(deps.sibling && parent ? *parent : n);
    };
    for (const dom::Mutation& mutation : mutations) {
        std::visit(
            [&]<typename M>(const M& m) {
                (void)document.node(m.node);
                if constexpr (std::is_same_v<M, dom::Mutation::Inserted>) {
                    if (in_tree(document, m.node))
                        mark(m.node);
                } else if constexpr (std::is_same_v<M, dom::Mutation::Removed>) {
                    if (!in_tree(document, m.node))
                        for (dom::NodeId gone : document.descendants(m.node))
                            styles.clear(gone);
                    full = full || deps.has;
                    if (!in_tree(document, m.old_parent) || !is_element(document, m.old_parent))
                        return;
                    if (deps.sibling || !has_style(styles, m.old_parent))
                        dirty.insert(m.old_parent);
                } else if constexpr (std::is_same_v<M, dom::Mutation::TextChanged>) {
                    if (!in_tree(document, m.node))
                        return;
                    full = full || deps.has;
                    if (!deps.pseudo_classes.contains("empty"))
                        return;
                    auto parent = element_parent(m.node);
                    if (!parent)
                        return;
                    auto grandparent = element_parent(*parent);
                    dirty.insert(deps.sibling && grandparent ? *grandparent : *parent);
                } else {
                    if (!in_tree(document, m.node) || !is_element(document, m.node))
                        return;
                    const std::string& name = m.name;
                    auto either = [&](auto&& hit) {
                        bool found = false;
                        if (auto now = document.attr(m.node, name))
                            for (std::string_view token : name == "class" ? class_tokens(*now) : std::vector { *now })
                                found = found || hit(token);
                        if (m.old)
                            for (std::string_view token : name == "class" ? class_tokens(*m.old) : std::vector<std::string_view> { *m.old })
                                found = found || hit(token);
                        return found;
                    };
                    bool needed = false;
                    if (name == "id")
                        needed = either([&](std::string_view v) { return deps.ids.contains(std::string(v)); }) || deps.attributes.contains("id");
                    else if (name == "style")
                        needed = true;
                    else if (name == "class")
                        needed = either([&](std::string_view v) { return deps.classes.contains(std::string(v)); })
                            || deps.attributes.contains("class");
                    else
                        needed = deps.attributes.contains(name) || hints::is_hint_attribute(document, m.node, name) || name == "lang"
                            || name == "xml:lang"
                            || (name == "href"
                                && (deps.pseudo_classes.contains("any-link") || deps.pseudo_classes.contains("link")
                                    || deps.pseudo_classes.contains("visited")));
                    if (needed)
                        mark(m.node);
                }
            },
            mutation.value);
    }

    // 6. With :has() in the sheets any change restyles the whole document.
    if (full)
        return walk_roots(engine, document, styles, whole(document));

    // 7. Otherwise each dirty node, widened to its outermost unstyled element ancestor
    // (each chain climbed once).
    constexpr dom::NodeId unknown = UINT32_MAX;
    std::vector<dom::NodeId> widened(document.size(), unknown);
    std::vector<dom::NodeId> path;
    std::vector<dom::NodeId> candidates;
    for (dom::NodeId d : dirty) {
        path.clear();
        dom::NodeId at = d, top = d;
        while (true) {
            if (widened[at] != unknown) {
                top = widened[at];
                break;
            }
            path.push_back(at);
            auto parent = document.node(at).parent;
            if (!parent || !is_element(document, *parent) || has_style(styles, *parent)) {
                top = at;
                break;
            }
            at = *parent;
        }
        for (dom::NodeId n : path)
            widened[n] = top;
        candidates.push_back(top);
    }
    // 8. The walks, then their reports.
    return walk_roots(engine, document, styles, outermost(document, candidates));
}

Styled<void> restyle_state(const dom::Document& document, StyleSet& styles, std::span<const dom::NodeId> changed,
    std::span<const css::Stylesheet> sheets, const css::MediaEnvironment& environment, const css::MatchContext& context, bool strict)
{
    // 1. The engine of the run.
    auto built = Engine::build(document, sheets, environment, context, strict);
    if (!built)
        return std::unexpected(std::move(built.error()));
    const Engine& engine = *built;

    // 2. No selector reads interaction or form state: nothing can change.
    if (!engine.deps.state && !engine.deps.form)
        return {};

    // 3. With :has(), the whole document.
    if (engine.deps.has)
        return walk_roots(engine, document, styles, whole(document));

    // 4. Otherwise each changed node, or its parent when siblings matter.
    TreeTest tree(document);
    std::vector<dom::NodeId> candidates;
    for (dom::NodeId node : changed) {
        const dom::Node& n = document.node(node);
        if (n.detached || (node != 0 && !tree.connected(node)))
            continue;
        if (engine.deps.sibling && n.parent && is_element(document, *n.parent))
            candidates.push_back(*n.parent);
        else
            candidates.push_back(node);
    }

    // 5. The walks, then their reports.
    return walk_roots(engine, document, styles, outermost(document, candidates));
}

} // namespace hv::web::style
