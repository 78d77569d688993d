// The tree builder's state and the primitives every insertion mode builds on.
#include "hv/web/html/tree_builder.hpp"

#include <algorithm>
#include <array>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "name_table.hpp"

namespace hv::web::html::tree_builder {

using dom::Namespace;
using dom::NodeKind;

namespace {

constexpr const char* empty_stack = "stack of open elements is empty";

template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::ranges::find(names, name) != names.end();
}

constexpr std::array<std::string_view, 83> special_html = {
    "address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body",
    "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl",
    "dt", "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2",
    "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen",
    "li", "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript",
    "object", "ol", "p", "param", "plaintext", "pre", "script", "search", "section", "select", "source",
    "style", "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title",
    "tr", "track", "ul", "wbr", "xmp",
};

constexpr std::array<std::string_view, 10> default_scope_html = {
    "applet", "caption", "html", "marquee", "object", "select", "table", "td", "template", "th",
};

constexpr std::array<std::string_view, 6> mathml_boundary = { "mi", "mo", "mn", "ms", "mtext", "annotation-xml" };
constexpr std::array<std::string_view, 3> svg_boundary = { "foreignObject", "desc", "title" };

constexpr std::array<std::string_view, 10> implied = { "dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt", "rtc" };
constexpr std::array<std::string_view, 18> implied_thoroughly = {
    "caption", "colgroup", "dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt", "rtc",
    "tbody", "td", "tfoot", "th", "thead", "tr",
};

bool same_attributes(const std::vector<dom::Attribute>& a, const std::vector<dom::Attribute>& b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() <= 8) {
        for (const auto& attribute : a) {
            auto found = std::ranges::find(b, attribute.name, &dom::Attribute::name);
            if (found == b.end() || found->value != attribute.value)
                return false;
        }
        return true;
    }

    // Long lists compare sorted (names are unique within a tag).
    auto sorted = [](const std::vector<dom::Attribute>& list) {
        std::vector<std::pair<std::string_view, std::string_view>> out;
        out.reserve(list.size());
        for (const auto& attribute : list)
            out.emplace_back(attribute.name, attribute.value);
        std::sort(out.begin(), out.end());
        return out;
    };
    return sorted(a) == sorted(b);
}

// HTML tag names the tree builder tests, each with an id (its position plus one) kept
// per node, so scope searches compare small numbers instead of texts.
std::vector<std::string_view> sorted_known_tags()
{
    std::vector<std::string_view> all(special_html.begin(), special_html.end());
    for (std::string_view extra : { "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
             "strong", "tt", "u", "optgroup", "option", "rb", "rp", "rt", "rtc", "ruby", "span", "dialog",
             "selectedcontent" })
        all.push_back(extra);
    std::sort(all.begin(), all.end());
    return all;
}

// Built before main (the lists above are constant), so lookups need no guard.
const std::vector<std::string_view> known_tag_list = sorted_known_tags();

const std::vector<std::string_view>& known_tags() { return known_tag_list; }

std::uint32_t tag_id(std::string_view name)
{
    static const NameTable<std::uint32_t> ids = [] {
        std::vector<std::pair<std::string_view, std::uint32_t>> entries;
        const auto& tags = known_tags();
        for (std::size_t i = 0; i < tags.size(); ++i)
            entries.emplace_back(tags[i], static_cast<std::uint32_t>(i + 1));
        return NameTable<std::uint32_t>(entries);
    }();
    return ids.find(name, 0);
}

// A 10-bit hash of a tag name.
std::uint32_t name_bucket(std::string_view name)
{
    std::uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return (h ^ (h >> 10) ^ (h >> 20)) & 0x3FF;
}

// The categories of each known tag (by id) as node information bits.
const std::array<std::uint32_t, 256>& categories_by_id();

// Node information bits above the 8-bit tag id.
enum : std::uint32_t {
    info_html = 1u << 8,
    info_special = 1u << 9,
    info_scope = 1u << 10,
    info_list = 1u << 11,
    info_button = 1u << 12,
    info_table = 1u << 13,
    info_implied = 1u << 14,
    info_thorough = 1u << 15,
    info_element = 1u << 16,
    // Bits 20 to 29: for an HTML element of a tag without an id, a hash of the tag; for
    // a foreign element, a hash of its lower-cased tag.
    bucket_shift = 20,
    bucket_mask = 0x3FFu << 20,
    info_known = 1u << 31,
};

constexpr std::uint32_t id_mask = 0xFF;

const std::array<std::uint32_t, 256>& categories_by_id()
{
    static const std::array<std::uint32_t, 256> categories = [] {
        std::array<std::uint32_t, 256> out {};
        const auto& tags = known_tags();
        for (std::size_t i = 0; i < tags.size(); ++i) {
            std::string_view name = tags[i];
            std::uint32_t bits = 0;
            if (one_of(name, special_html))
                bits |= info_special;
            if (one_of(name, default_scope_html))
                bits |= info_scope;
            if (name == "ol" || name == "ul")
                bits |= info_list;
            if (name == "button")
                bits |= info_button;
            if (name == "html" || name == "table" || name == "template")
                bits |= info_table;
            if (one_of(name, implied))
                bits |= info_implied;
            if (one_of(name, implied_thoroughly))
                bits |= info_thorough;
            out[i + 1] = bits;
        }
        return out;
    }();
    return categories;
}

// Equal for tags of one name with equal attribute sets (order does not matter); never 0.
std::uint64_t fingerprint_of(const Tag& tag)
{
    auto hash = [](std::string_view text) {
        std::uint64_t h = 1469598103934665603ull;
        for (char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    };
    std::uint64_t sum = hash(tag.name);
    for (const auto& attribute : tag.attrs)
        sum += hash(attribute.name) * 31 + hash(attribute.value);
    return sum | 1;
}

} // namespace

DocumentRef DocumentRef::owned(dom::Document document)
{
    DocumentRef ref;
    ref.m_owned.emplace(std::move(document));
    return ref;
}

DocumentRef DocumentRef::borrowed(dom::Document& document)
{
    DocumentRef ref;
    ref.m_borrowed = &document;
    return ref;
}

bool is_heading(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

TreeBuilder::TreeBuilder(tokenizer::Tokenizer tokenizer_, DocumentRef doc_, bool scripting_)
    : tokenizer(std::move(tokenizer_))
    , doc(std::move(doc_))
    , scripting(scripting_)
    , reconstruct_budget(tokenizer.input.size() / reconstruct_bytes_per_element + reconstruct_allowance)
    , clone_budget(tokenizer.input.size() + reconstruct_allowance)
{
}

// Stack operations. Beside the stack run the information of each entry (so scope
// searches read contiguous memory) and counts of open elements by node and by tag id
// (so a search for a tag that is not open ends at once).

void TreeBuilder::count_open(NodeId node, std::uint32_t info, int delta)
{
    if (m_open_count.size() <= node)
        m_open_count.resize(std::max<std::size_t>(node + 1, m_open_count.size() * 2));
    m_open_count[node] = static_cast<std::uint16_t>(m_open_count[node] + delta);
    m_open_tag_count[info & id_mask] = static_cast<std::uint32_t>(static_cast<int>(m_open_tag_count[info & id_mask]) + delta);
    if ((info & info_html) && (info & id_mask) == 0) {
        std::uint32_t bucket = (info & bucket_mask) >> bucket_shift;
        m_open_bucket_count[bucket] = static_cast<std::uint32_t>(static_cast<int>(m_open_bucket_count[bucket]) + delta);
        m_open_unknown = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_open_unknown) + delta);
    } else if ((info & info_element) && !(info & info_html)) {
        std::uint32_t bucket = (info & bucket_mask) >> bucket_shift;
        m_open_foreign_bucket_count[bucket]
            = static_cast<std::uint32_t>(static_cast<int>(m_open_foreign_bucket_count[bucket]) + delta);
    }
    ++m_stack_version;
}

void TreeBuilder::push_open(NodeId node)
{
    std::uint32_t info = node_info(node);
    count_open(node, info, 1);
    open_elements.push_back(node);
    m_open_info.push_back(info);
}

void TreeBuilder::pop_open()
{
    HV_ASSERT(!open_elements.empty(), empty_stack);
    count_open(open_elements.back(), m_open_info.back(), -1);
    open_elements.pop_back();
    m_open_info.pop_back();
}


void TreeBuilder::remove_open_at(std::size_t index)
{
    count_open(open_elements[index], m_open_info[index], -1);
    open_elements.erase(open_elements.begin() + static_cast<std::ptrdiff_t>(index));
    m_open_info.erase(m_open_info.begin() + static_cast<std::ptrdiff_t>(index));
}

void TreeBuilder::insert_open_at(std::size_t index, NodeId node)
{
    std::uint32_t info = node_info(node);
    count_open(node, info, 1);
    open_elements.insert(open_elements.begin() + static_cast<std::ptrdiff_t>(index), node);
    m_open_info.insert(m_open_info.begin() + static_cast<std::ptrdiff_t>(index), info);
}

void TreeBuilder::replace_open_at(std::size_t index, NodeId node)
{
    count_open(open_elements[index], m_open_info[index], -1);
    std::uint32_t info = node_info(node);
    count_open(node, info, 1);
    open_elements[index] = node;
    m_open_info[index] = info;
}

void TreeBuilder::truncate_open(std::size_t size)
{
    while (open_elements.size() > size)
        pop_open();
}

void TreeBuilder::make_room()
{
    // The deepest level is bounded: one more element replaces the current node as the
    // open element at that level.
    if (open_elements.size() >= max_open_elements)
        pop_open();
}

// Element tests.

std::uint32_t TreeBuilder::node_info(NodeId node) const
{
    if (node < m_info.size() && m_info[node] != 0)
        return m_info[node];
    std::uint32_t info = info_known;
    if (const auto* element = doc.get().node(node).kind.if_element()) {
        info |= info_element;
        const std::string& name = element->tag;
        switch (element->ns) {
        case Namespace::Html: {
            // Every name with a category is a known tag, so the id finds its bits.
            std::uint32_t id = tag_id(name);
            info |= info_html | id | categories_by_id()[id];
            if (id == 0)
                info |= name_bucket(name) << bucket_shift;
            break;
        }
        case Namespace::MathMl:
            if (one_of(name, mathml_boundary))
                info |= info_special | info_scope;
            info |= name_bucket(ascii::to_lower(name)) << bucket_shift;
            break;
        case Namespace::Svg:
            if (one_of(name, svg_boundary))
                info |= info_special | info_scope;
            info |= name_bucket(ascii::to_lower(name)) << bucket_shift;
            break;
        }
    }
    if (m_info.size() <= node)
        m_info.resize(std::max<std::size_t>(node + 1, m_info.size() * 2));
    m_info[node] = info;
    return info;
}

std::string_view TreeBuilder::html_name(NodeId node) const
{
    std::uint32_t info = node_info(node);
    if (!(info & info_html))
        return {};
    if (std::uint32_t id = info & id_mask)
        return known_tags()[id - 1];
    return doc.get().node(node).kind.if_element()->tag;
}

bool TreeBuilder::is_html(NodeId node, std::string_view name) const
{
    std::uint32_t info = node_info(node);
    if (!(info & info_html))
        return false;
    if (std::uint32_t id = info & id_mask) {
        // Most tests fail on the length or the first letter.
        std::string_view known = known_tags()[id - 1];
        return known.size() == name.size() && known[0] == name[0] && known == name;
    }
    return doc.get().node(node).kind.if_element()->tag == name;
}

bool TreeBuilder::is_html_element(NodeId node) const { return node_info(node) & info_html; }

bool TreeBuilder::is_foreign_element(NodeId node) const
{
    std::uint32_t info = node_info(node);
    return (info & info_element) && !(info & info_html);
}

bool TreeBuilder::is_html_in(NodeId node) const
{
    std::string_view name = html_name(node);
    return name == "address" || name == "div" || name == "p";
}

// Insertion.

InsertionLocation TreeBuilder::insertion_location(std::optional<NodeId> override_target)
{
    dom::Document& document = doc.get();

    // 1. The target.
    HV_ASSERT(override_target || !open_elements.empty(), empty_stack);
    NodeId target = override_target ? *override_target : open_elements.back();

    // 2. Foster parenting, when on and the target is a table element.
    InsertionLocation place { target, std::nullopt };
    std::string_view target_name = foster_parenting ? html_name(target) : std::string_view();
    if (foster_parenting
        && (target_name == "table" || target_name == "tbody" || target_name == "tfoot" || target_name == "thead"
            || target_name == "tr")) {
        std::optional<std::size_t> found;
        for (std::size_t i = open_elements.size(); i-- > 0;) {
            std::string_view name = html_name(open_elements[i]);
            if (name == "template" || name == "table") {
                found = i;
                break;
            }
        }
        if (!found) {
            place = { open_elements.front(), std::nullopt };
        } else if (is_html(open_elements[*found], "template")) {
            place = { open_elements[*found], std::nullopt };
        } else if (auto parent = document.node(open_elements[*found]).parent) {
            place = { *parent, open_elements[*found] };
        } else {
            HV_ASSERT(*found > 0, "a table at the bottom of the stack of open elements");
            place = { open_elements[*found - 1], std::nullopt };
        }
    }

    // 3. Into a template's contents.
    static const std::uint32_t template_id = tag_id("template");
    if ((node_info(place.parent) & (info_html | id_mask)) == (info_html | template_id)) {
        if (auto contents = document.template_contents(place.parent))
            return { *contents, std::nullopt };
    }

    // 4. What is aimed at the html element of a fragment parse goes to its root.
    if (fragment_root && !open_elements.empty() && place.parent == open_elements.front())
        return { *fragment_root, std::nullopt };
    return place;
}

NodeId TreeBuilder::create_element(const Tag& tag, Namespace ns) { return create_element(Tag(tag), ns); }

NodeId TreeBuilder::create_element(Tag&& tag, Namespace ns)
{
    dom::Document& document = doc.get();
    const bool is_template = ns == Namespace::Html && tag.name == "template";
    if (ns == Namespace::Html && tag.name == "select")
        made_select = true;
    NodeId node = document.create(NodeKind::element(ns, std::move(tag.name), std::move(tag.attrs)));
    if (is_template)
        document.insert_before(node, document.create(NodeKind::fragment()));
    return node;
}

void TreeBuilder::insert_node_at(const InsertionLocation& place, NodeId node)
{
    dom::Document& document = doc.get();

    // 1. Never into itself, never a node that has a parent.
    if (node == place.parent || document.node(node).parent)
        return;

    // 2. A document has at most one element child.
    if (place.parent == 0) {
        for (NodeId child : document.children(0)) {
            if (document.node(child).kind.is<NodeKind::Element>())
                return;
        }
    }

    // 3. A reference child that moved away: append instead.
    std::optional<NodeId> before = place.before;
    if (before && document.node(*before).parent != place.parent)
        before.reset();

    // 4. Link it.
    document.insert_before(place.parent, node, before);
}

NodeId TreeBuilder::insert_foreign_element(const Tag& tag, Namespace ns)
{
    make_room();
    InsertionLocation place = insertion_location();
    NodeId node = create_element(tag, ns);
    insert_node_at(place, node);
    push_open(node);
    return node;
}

NodeId TreeBuilder::insert_html_element(const Tag& tag) { return insert_foreign_element(tag, Namespace::Html); }

NodeId TreeBuilder::insert_html_element(Tag&& tag)
{
    make_room();
    InsertionLocation place = insertion_location();
    NodeId node = create_element(std::move(tag), Namespace::Html);
    insert_node_at(place, node);
    push_open(node);
    return node;
}

NodeId TreeBuilder::insert_html_element_named(std::string_view name)
{
    Tag tag;
    tag.name = name;
    return insert_html_element(tag);
}

void TreeBuilder::insert_text(std::string_view text)
{
    dom::Document& document = doc.get();

    // 1. The place.
    InsertionLocation place = insertion_location();

    // 2. Nothing goes straight into the Document.
    if (place.parent == 0)
        return;

    // 3. Extend a Text node just before the place.
    std::optional<NodeId> previous
        = place.before ? document.node(*place.before).prev_sibling : document.node(place.parent).last_child;
    if (previous) {
        if (auto* data = document.node(*previous).kind.if_text()) {
            data->data += text;
            return;
        }
    }

    // 4. Otherwise a new Text node.
    NodeId node = document.create(NodeKind::text(std::string(text)));
    document.insert_before(place.parent, node, place.before);
}

void TreeBuilder::insert_comment(std::string text, std::optional<NodeId> override_target)
{
    dom::Document& document = doc.get();
    InsertionLocation place = insertion_location(override_target);
    NodeId node = document.create(NodeKind::comment(std::move(text)));
    document.insert_before(place.parent, node, place.before);
}

// Scope.

bool TreeBuilder::scope_boundary(ScopeKind kind, NodeId node) const { return boundary_info(kind, node_info(node)); }

bool TreeBuilder::boundary_info(ScopeKind kind, std::uint32_t info)
{
    switch (kind) {
    case ScopeKind::Default:
        return info & info_scope;
    case ScopeKind::ListItem:
        return info & (info_scope | info_list);
    case ScopeKind::Button:
        return info & (info_scope | info_button);
    case ScopeKind::Table:
        return info & info_table;
    }
    return false;
}

bool TreeBuilder::in_scope_of(ScopeKind kind, std::string_view name) const
{
    // Known names compare by id, and a name with no open element ends at once; others
    // compare by text.
    const std::uint32_t id = tag_id(name);
    if (id)
        return in_scope_of_id(kind, id);
    for (std::size_t i = open_elements.size(); i-- > 0;) {
        if (is_html(open_elements[i], name))
            return true;
        if (boundary_info(kind, m_open_info[i]))
            return false;
    }
    return false;
}

bool TreeBuilder::in_scope_of_id(ScopeKind kind, std::uint32_t id) const
{
    if (m_open_tag_count[id] == 0)
        return false;

    // The same question on an unchanged stack has the same answer.
    if (m_scope_cache.version == m_stack_version && m_scope_cache.kind == kind && m_scope_cache.id == id)
        return m_scope_cache.answer;
    bool answer = false;
    for (std::size_t i = open_elements.size(); i-- > 0;) {
        std::uint32_t info = m_open_info[i];
        if ((info & id_mask) == id) {
            answer = true;
            break;
        }
        if (boundary_info(kind, info))
            break;
    }
    m_scope_cache = { m_stack_version, kind, id, answer };
    return answer;
}

bool TreeBuilder::has_in_scope(std::string_view name) const { return in_scope_of(ScopeKind::Default, name); }

bool TreeBuilder::has_in_list_scope() const
{
    static const std::uint32_t li = tag_id("li");
    return in_scope_of_id(ScopeKind::ListItem, li);
}

bool TreeBuilder::has_in_button_scope() const
{
    static const std::uint32_t p = tag_id("p");
    return in_scope_of_id(ScopeKind::Button, p);
}

bool TreeBuilder::has_in_table_scope(std::string_view name) const { return in_scope_of(ScopeKind::Table, name); }

bool TreeBuilder::has_node_in_scope(NodeId target) const
{
    for (std::size_t i = open_elements.size(); i-- > 0;) {
        if (open_elements[i] == target)
            return true;
        if (boundary_info(ScopeKind::Default, m_open_info[i]))
            return false;
    }
    return false;
}

bool TreeBuilder::has_in_scope_by(bool (*test)(std::string_view)) const
{
    // The known tags the test passes are worked out once per test.
    if (m_passes_test != test) {
        m_passes_test = test;
        m_passes.fill(false);
        m_passing_ids.clear();
        const auto& tags = known_tags();
        for (std::size_t i = 0; i < tags.size(); ++i) {
            m_passes[i + 1] = test(tags[i]);
            if (m_passes[i + 1])
                m_passing_ids.push_back(static_cast<std::uint32_t>(i + 1));
        }
    }

    // Nothing open that could pass: no search.
    bool candidates = false;
    for (std::uint32_t id : m_passing_ids)
        candidates |= m_open_tag_count[id] > 0;
    if (!candidates)
        return false;

    for (std::size_t i = open_elements.size(); i-- > 0;) {
        std::uint32_t info = m_open_info[i];
        if ((info & info_html) && m_passes[info & id_mask])
            return true;
        if (boundary_info(ScopeKind::Default, info))
            return false;
    }
    return false;
}

TreeBuilder::OpenName TreeBuilder::open_name(std::string_view name) const
{
    OpenName key { name, tag_id(name), 0, false };
    if (key.id) {
        key.open = m_open_tag_count[key.id] > 0;
    } else {
        key.bucket = (name_bucket(name) << bucket_shift) | info_html;
        key.open = m_open_bucket_count[name_bucket(name)] > 0;
    }
    return key;
}

[[gnu::always_inline]] inline bool TreeBuilder::open_lower_name_is(
    std::size_t index, std::string_view name, std::uint32_t key) const
{
    // Foreign elements keep the hash of their lower-cased tag; HTML tags are lower case.
    const std::uint32_t info = m_open_info[index];
    if (!(info & info_element))
        return false;
    if (info & info_html)
        return is_html(open_elements[index], name);
    if (((info & bucket_mask) >> bucket_shift) != key)
        return false;
    return ascii::equal_ignoring_case(doc.get().node(open_elements[index]).kind.if_element()->tag, name);
}

bool TreeBuilder::open_is_named(std::size_t index, const OpenName& key) const
{
    const std::uint32_t info = m_open_info[index];
    if (key.id)
        return (info & (info_html | id_mask)) == (info_html | key.id);
    return (info & (info_html | id_mask | bucket_mask)) == key.bucket
        && doc.get().node(open_elements[index]).kind.if_element()->tag == key.name;
}

bool TreeBuilder::special(NodeId node) const { return node_info(node) & info_special; }

std::uint32_t TreeBuilder::id_of(std::string_view known_name) { return tag_id(known_name); }

std::optional<std::size_t> TreeBuilder::next_open_with_id(std::size_t end, const std::array<bool, 256>& ids) const
{
    for (std::size_t i = end; i-- > 0;) {
        const std::uint32_t info = m_open_info[i];
        if ((info & info_html) && ids[info & id_mask])
            return i;
    }
    return std::nullopt;
}

std::uint32_t TreeBuilder::open_count_of(std::string_view known_name) const
{
    return m_open_tag_count[tag_id(known_name)];
}

std::uint32_t TreeBuilder::open_tag_id(std::size_t index) const
{
    const std::uint32_t info = m_open_info[index];
    return (info & info_html) ? (info & id_mask) : 0;
}

bool TreeBuilder::open_is_special(std::size_t index) const { return m_open_info[index] & info_special; }

bool TreeBuilder::open_is_html(std::size_t index) const { return m_open_info[index] & info_html; }

bool TreeBuilder::open_is_item(std::size_t index) const
{
    // li, dd and dt are all generated-end-tag elements.
    return m_open_info[index] & info_implied;
}

// Closing elements.

void TreeBuilder::generate_implied_end_tags(std::string_view keep)
{
    while (!open_elements.empty()) {
        NodeId node = open_elements.back();
        if (!(node_info(node) & info_implied) || (!keep.empty() && html_name(node) == keep))
            return;
        pop_open();
    }
}

void TreeBuilder::generate_implied_end_tags_thoroughly()
{
    while (!open_elements.empty() && (node_info(open_elements.back()) & info_thorough))
        pop_open();
}

void TreeBuilder::close_p()
{
    generate_implied_end_tags("p");
    pop_until("p");
}

void TreeBuilder::pop_until(std::string_view name)
{
    while (!open_elements.empty()) {
        bool match = is_html(open_elements.back(), name);
        pop_open();
        if (match)
            return;
    }
}

void TreeBuilder::pop_until_any()
{
    while (!open_elements.empty()) {
        bool match = is_heading(html_name(open_elements.back()));
        pop_open();
        if (match)
            return;
    }
}

// The list of active formatting elements.

void TreeBuilder::push_afe(NodeId node, const Tag& tag)
{
    // 1. Count equal entries after the last marker, remembering the earliest. No entry
    //    of the list with the same digest bucket means none is equal.
    const std::uint64_t fingerprint = fingerprint_of(tag);
    if (m_afe_buckets[fingerprint % m_afe_buckets.size()] > 0) {
        std::size_t start = active_formatting.size();
        while (start > 0 && !active_formatting[start - 1].marker)
            --start;
        std::size_t equal = 0;
        std::optional<std::size_t> earliest;
        for (std::size_t i = start; i < active_formatting.size(); ++i) {
            const Afe& entry = active_formatting[i];
            if (entry.fingerprint == fingerprint && entry.tag.name == tag.name
                && same_attributes(entry.tag.attrs, tag.attrs)) {
                if (!earliest)
                    earliest = i;
                ++equal;
            }
        }

        // 2. Three equal ones already: the earliest goes.
        if (equal >= 3)
            afe_erase(*earliest);
    }

    // 3. The list is bounded: a full list (markers count) drops its oldest element entry.
    if (active_formatting.size() >= max_active_formatting) {
        auto oldest = std::ranges::find_if(active_formatting, [](const Afe& entry) { return !entry.marker; });
        if (oldest != active_formatting.end())
            afe_erase(static_cast<std::size_t>(oldest - active_formatting.begin()));
    }

    // 4. Append the new entry.
    afe_insert(active_formatting.size(), Afe { false, tag, node, fingerprint });
}

Tag TreeBuilder::clone_tag(const Tag& tag)
{
    // Copies made again and again of one start tag (reconstruction, the adoption agency)
    // keep their attributes only while the budget lasts.
    Tag copy;
    copy.name = tag.name;
    copy.self_closing = tag.self_closing;
    if (tag.attrs.size() <= clone_budget) {
        clone_budget -= tag.attrs.size();
        copy.attrs = tag.attrs;
    }
    return copy;
}

void TreeBuilder::reconstruct_afe()
{
    // 1. Nothing to do for an empty list, a marker or an open element at its end (nor
    //    with the budget spent).
    if (active_formatting.empty() || reconstruct_budget == 0)
        return;
    const Afe& last = active_formatting.back();
    if (last.marker || is_open(last.node))
        return;

    // 2. Rewind to the entry after the last marker or open element.
    std::size_t index = active_formatting.size() - 1;
    while (index > 0 && !active_formatting[index - 1].marker && !is_open(active_formatting[index - 1].node))
        --index;

    // 3. Create, insert and open an element for each entry from there on, while the
    //    budget lasts.
    for (; index < active_formatting.size() && reconstruct_budget > 0; ++index) {
        reconstruct_budget -= std::min(reconstruct_budget, 1 + active_formatting[index].tag.attrs.size());
        make_room();
        InsertionLocation place = insertion_location();
        NodeId node = create_element(clone_tag(active_formatting[index].tag), Namespace::Html);
        insert_node_at(place, node);
        push_open(node);
        afe_set_node(index, node);
    }
}

std::optional<std::size_t> TreeBuilder::afe_index_of(NodeId node) const
{
    if (node >= m_afe_count.size() || m_afe_count[node] == 0)
        return std::nullopt;
    for (std::size_t i = active_formatting.size(); i-- > 0;) {
        if (!active_formatting[i].marker && active_formatting[i].node == node)
            return i;
    }
    return std::nullopt;
}

void TreeBuilder::remove_from_afe(NodeId node)
{
    if (auto index = afe_index_of(node))
        afe_erase(*index);
}

void TreeBuilder::clear_afe_to_marker()
{
    while (!active_formatting.empty()) {
        bool marker = active_formatting.back().marker;
        afe_erase(active_formatting.size() - 1);
        if (marker)
            return;
    }
}

void TreeBuilder::push_marker() { active_formatting.push_back(Afe { .marker = true }); }

void TreeBuilder::afe_count(NodeId node, int delta)
{
    if (m_afe_count.size() <= node)
        m_afe_count.resize(std::max<std::size_t>(node + 1, m_afe_count.size() * 2));
    m_afe_count[node] = static_cast<std::uint16_t>(m_afe_count[node] + delta);
}

void TreeBuilder::afe_set_node(std::size_t index, NodeId node)
{
    afe_count(active_formatting[index].node, -1);
    afe_count(node, 1);
    active_formatting[index].node = node;
}

void TreeBuilder::afe_erase(std::size_t index)
{
    const Afe& entry = active_formatting[index];
    if (!entry.marker) {
        --m_afe_buckets[entry.fingerprint % m_afe_buckets.size()];
        afe_count(entry.node, -1);
    }
    active_formatting.erase(active_formatting.begin() + static_cast<std::ptrdiff_t>(index));
}

void TreeBuilder::afe_insert(std::size_t index, Afe entry)
{
    if (!entry.marker) {
        if (entry.fingerprint == 0)
            entry.fingerprint = fingerprint_of(entry.tag);
        ++m_afe_buckets[entry.fingerprint % m_afe_buckets.size()];
        afe_count(entry.node, 1);
    }
    active_formatting.insert(active_formatting.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

// Foreign content.

bool TreeBuilder::is_mathml_text_integration_point(NodeId node) const
{
    const auto* element = doc.get().node(node).kind.if_element();
    if (!element || element->ns != Namespace::MathMl)
        return false;
    const std::string& name = element->tag;
    return name == "mi" || name == "mo" || name == "mn" || name == "ms" || name == "mtext";
}

bool TreeBuilder::is_html_integration_point(NodeId node) const
{
    // An annotation-xml element's answer depends on its attributes, which only a page's
    // scripts can change, and they run between two calls of parse_step: answers are
    // kept for the current round of parsing (`m_round`).
    const std::uint32_t yes = (m_round << 2) | 2, no = (m_round << 2) | 1;
    if (node < m_integration.size() && (m_integration[node] == yes || m_integration[node] == no))
        return m_integration[node] == yes;
    bool answer = html_integration_point_of(node);
    if (m_integration.size() <= node)
        m_integration.resize(std::max<std::size_t>(node + 1, m_integration.size() * 2));
    m_integration[node] = answer ? yes : no;
    return answer;
}

bool TreeBuilder::html_integration_point_of(NodeId node) const
{
    const auto* element = doc.get().node(node).kind.if_element();
    if (!element)
        return false;
    if (element->ns == Namespace::Svg)
        return one_of(element->tag, svg_boundary);
    if (element->ns != Namespace::MathMl || element->tag != "annotation-xml")
        return false;
    auto encoding = std::ranges::find(element->attrs, std::string_view("encoding"), &dom::Attribute::name);
    if (encoding == element->attrs.end())
        return false;
    return ascii::equal_ignoring_case(encoding->value, "text/html")
        || ascii::equal_ignoring_case(encoding->value, "application/xhtml+xml");
}

void TreeBuilder::pop_foreign_to_html()
{
    while (!open_elements.empty()) {
        NodeId node = open_elements.back();
        const auto* element = doc.get().node(node).kind.if_element();
        if (!element || element->ns == Namespace::Html || is_mathml_text_integration_point(node)
            || is_html_integration_point(node))
            return;
        pop_open();
    }
}

void TreeBuilder::any_other_end_tag(std::string_view name)
{
    // A name with no open element matches nothing, whatever the walk would meet; the
    // same name ignored again on an unchanged stack is ignored at once.
    const OpenName key = open_name(name);
    if (!key.open || (m_ignored_version == m_stack_version && m_ignored_name == name))
        return;
    for (std::size_t i = open_elements.size(); i-- > 0;) {
        if (open_is_named(i, key)) {
            std::string kept(name);
            generate_implied_end_tags(kept);
            truncate_open(std::min(i, open_elements.size()));
            return;
        }
        if (open_is_special(i)) {
            m_ignored_version = m_stack_version;
            m_ignored_name = name;
            return;
        }
    }
}

bool TreeBuilder::foreign_end_walk(std::string_view name, std::optional<std::size_t>& matched) const
{
    // From the current node down: an element whose lower-cased tag is the name is the
    // match; reaching entry 0 ignores the token; an HTML element below the entry just
    // examined hands the token to the insertion mode (false). When no open element can
    // have the name, only the HTML test is made.
    const std::uint32_t key = name_bucket(name);
    const OpenName html_key = open_name(name);
    // Entry 0 is never examined, so an html element there does not count.
    const bool bottom_only = html_key.id && m_open_tag_count[html_key.id] == 1 && !open_elements.empty()
        && (m_open_info[0] & (info_html | id_mask)) == (info_html | html_key.id);
    const bool may_match = (html_key.open && !bottom_only) || m_open_foreign_bucket_count[key] > 0;
    if (!may_match) {
        // Without a match the walk ends at entry 0 (ignored) unless some entry below the
        // current node is HTML, where it hands the token on; entry 0 usually is.
        if (open_elements.size() <= 1)
            return true;
        if (m_open_info[0] & info_html)
            return false;
        for (std::size_t index = open_elements.size() - 1; index-- > 0;) {
            if (m_open_info[index] & info_html)
                return false;
        }
        return true;
    }
    for (std::size_t index = open_elements.size() - 1;; --index) {
        if (index == 0)
            return true;
        if (open_lower_name_is(index, name, key)) {
            matched = index;
            return true;
        }
        if (m_open_info[index - 1] & info_html)
            return false;
    }
}

} // namespace hv::web::html::tree_builder
