/*
 * Holds an HTML tree of elements, text, raw markup and fragments, and writes it out as text. The
 * builder methods consume the node and return it, so a chain moves one tree along, and clone() is
 * the explicit way to copy. Escaping is left to write(), because it depends on the parent: text
 * directly inside script or style follows other rules. Destroying, cloning and writing each keep
 * their own list of pending nodes instead of recursing, so a very deep tree does not exhaust the
 * call stack.
 */
#include "hv/service_common/html.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"

namespace hv::service_common::html {

namespace {

// Elements that never have children or an end tag.
constexpr std::array<std::string_view, 13> void_elements = {
    "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr",
};

// The comparison is exact. Tags from el() are lower case and match, but an Element built directly
// with "BR" is written with children and an end tag.
bool is_void(std::string_view tag) { return std::ranges::find(void_elements, tag) != void_elements.end(); }

// Elements whose text is not markup: their direct text children are written as they are.
bool holds_raw_text(std::string_view tag) { return tag == "script" || tag == "style"; }

// Text inside script or style, where only an end tag could end the element early.
void append_raw_text(std::string_view text, std::string& out)
{
    // start is the first byte not yet copied. For "a</b" the loop copies "a", writes "<\/" and
    // sets start to 3, and the last line adds "b". In a JavaScript string "\/" still means "/", so
    // a literal keeps its value.
    std::size_t start = 0;
    for (auto at = text.find("</"); at != std::string_view::npos; at = text.find("</", start)) {
        out.append(text.substr(start, at - start));
        out.append("<\\/");
        start = at + 2;
    }
    out.append(text.substr(start));
}

// Attribute values are written between double quotes, so a double quote inside one would end it;
// in plain text it is harmless. The apostrophe needs no reference in either place.
enum class Quotes { kept, escaped };

// The text with "&", "<", ">" and, in attribute values, the double quote as references.
void escape(std::string_view text, std::string& out, Quotes quotes)
{
    // One pass over the input means a reference just written is not escaped again: "<" gives
    // "&lt;", not "&amp;lt;". Bytes of multi-byte UTF-8 characters match no case and pass through.
    for (char c : text) {
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"':
            if (quotes == Quotes::escaped)
                out.append("&quot;");
            else
                out.push_back(c);
            break;
        default: out.push_back(c);
        }
    }
}

void check_name(std::string_view name)
{
    HV_ASSERT(is_plain_name(name), "an HTML tag or attribute name must be ASCII letters, digits, '-', '_' or ':'");
}

void write_start_tag(const Element& element, std::string& out)
{
    // An Element can be built directly, bypassing el() and attr(), so the names are checked again
    // at the point where a bad one would change the markup.
    check_name(element.tag);
    out.push_back('<');
    out.append(element.tag);
    for (const auto& attribute : element.attributes) {
        check_name(attribute.name);
        out.push_back(' ');
        out.append(attribute.name);
        // An empty value is written as the bare name, which HTML reads as the empty string.
        if (attribute.value.empty())
            continue;
        out.append("=\"");
        escape_attr(attribute.value, out);
        out.push_back('"');
    }
    out.push_back('>');
}

// The node itself without its children.
Html shallow_copy(const Html& node)
{
    // Elements and fragments keep their kind but get an empty list, which clone() then fills.
    return std::visit(
        [](const auto& value) -> Html {
            using Kind = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Kind, Element>)
                return Element { value.tag, value.attributes, {} };
            else if constexpr (std::is_same_v<Kind, Fragment>)
                return Fragment {};
            else
                return value;
        },
        node.node());
}

} // namespace

// These convert implicitly, so a builder can return an Element, or pass a Text or Raw, where an
// Html is expected.
Html::Html(Element element) : m_node(std::move(element)) { }
Html::Html(Text text) : m_node(std::move(text)) { }
Html::Html(Raw raw) : m_node(std::move(raw)) { }
Html::Html(Fragment fragment) : m_node(std::move(fragment)) { }

Html& Html::operator=(Html&& other) noexcept
{
    // The old tree goes through the destructor, which takes it apart without recursion.
    Html old(std::move(other));
    // The new content is taken out of other before the old tree goes, so a node can even be
    // assigned from one of its own descendants.
    std::swap(m_node, old.m_node);
    return *this;
}

// Each node's children are moved to a list on the heap before the node is destroyed. Its own
// destructor then finds no children and returns at once, so nesting depth never turns into call
// depth.
Html::~Html()
{
    auto* list = child_list();
    if (!list || list->empty())
        return;
    std::vector<Html> pending = std::move(*list);
    list->clear();
    while (!pending.empty()) {
        Html last = std::move(pending.back());
        pending.pop_back();
        if (auto* children = last.child_list()) {
            std::ranges::move(*children, std::back_inserter(pending));
            // The children were moved out one by one, so the list still holds their emptied
            // shells.
            children->clear();
        }
    }
}

// Null marks a leaf: text and raw nodes have no list.
std::vector<Html>* Html::child_list()
{
    if (auto* element = std::get_if<Element>(&m_node))
        return &element->children;
    if (auto* fragment = std::get_if<Fragment>(&m_node))
        return &fragment->nodes;
    return nullptr;
}

const std::vector<Html>* Html::child_list() const { return const_cast<Html*>(this)->child_list(); }

void Html::append(Html node)
{
    auto* list = child_list();
    // Adding to a text or raw node panics. children() with an empty vector does not get here, so
    // it leaves such a node unchanged.
    HV_ASSERT(list, "text takes no children");
    list->push_back(std::move(node));
}

// A name already present gets the new value in its old position; names differing in case count as
// different. On text, raw and fragment nodes the call changes nothing, though a bad name still
// panics.
Html Html::attr(std::string_view name, std::string value) &&
{
    check_name(name);
    auto* element = std::get_if<Element>(&m_node);
    if (!element)
        return std::move(*this);
    for (auto& attribute : element->attributes) {
        if (attribute.name == name) {
            attribute.value = std::move(value);
            return std::move(*this);
        }
    }
    element->attributes.push_back(Attribute { std::string(name), std::move(value) });
    return std::move(*this);
}

// Adds to an existing class value after a space and does not remove duplicates: "a", "b", "a"
// gives "a b a".
Html Html::class_(std::string_view name) &&
{
    auto* element = std::get_if<Element>(&m_node);
    if (name.empty() || !element)
        return std::move(*this);
    for (auto& attribute : element->attributes) {
        if (attribute.name == "class") {
            attribute.value.push_back(' ');
            attribute.value.append(name);
            return std::move(*this);
        }
    }
    element->attributes.push_back(Attribute { "class", std::string(name) });
    return std::move(*this);
}

Html Html::child(Html node) &&
{
    append(std::move(node));
    return std::move(*this);
}

Html Html::children(std::vector<Html> nodes) &&
{
    for (auto& node : nodes)
        append(std::move(node));
    return std::move(*this);
}

Html Html::text(std::string_view text) &&
{
    append(Text { std::string(text) });
    return std::move(*this);
}

Html Html::clone() const
{
    // Each copied node gets its whole child list at once, so the addresses of the new
    // children stay put while they wait on the stack to be filled in turn.
    Html root = shallow_copy(*this);
    // Each pair is a source node and its copy, whose child list is still empty.
    std::vector<std::pair<const Html*, Html*>> pending { { this, &root } };
    while (!pending.empty()) {
        auto [source, copy] = pending.back();
        pending.pop_back();
        const auto* from = source->child_list();
        if (!from)
            continue;
        // shallow_copy keeps the kind, so where the source has a list the copy has one too and
        // this is not null.
        auto& to = *copy->child_list();
        to.reserve(from->size());
        for (const auto& node : *from)
            to.push_back(shallow_copy(node));
        for (std::size_t i = 0; i < from->size(); ++i)
            pending.emplace_back(&(*from)[i], &to[i]);
    }
    return root;
}

void Html::write(std::string& out) const
{
    // Work items in reverse order of writing: a node (and whether it is a direct child
    // of script or style), or the end tag of an element whose children came before it.
    struct Item {
        const Html* node;
        // When set, the item stands for an end tag and node is null.
        const Element* end_of;
        bool raw_text;
    };
    std::vector<Item> pending { { this, nullptr, false } };
    // Pushed last to first, so the first child is on top and is written first.
    auto push_children = [&](const std::vector<Html>& children, bool raw_text) {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(Item { &*it, nullptr, raw_text });
    };
    while (!pending.empty()) {
        // Copied out, since pushing children can reallocate the list and leave a reference
        // dangling.
        Item item = pending.back();
        pending.pop_back();
        if (item.end_of) {
            out.append("</");
            out.append(item.end_of->tag);
            out.push_back('>');
            continue;
        }
        const auto& node = item.node->m_node;
        if (const auto* text = std::get_if<Text>(&node)) {
            if (item.raw_text)
                append_raw_text(text->text, out);
            else
                escape_text(text->text, out);
        } else if (const auto* raw = std::get_if<Raw>(&node)) {
            if (item.raw_text)
                append_raw_text(raw->text, out);
            else
                out.append(raw->text);
        } else if (const auto* fragment = std::get_if<Fragment>(&node)) {
            // The raw text rule covers direct children only. Inside style, a fragment's text "a>b"
            // is therefore written as "a&gt;b".
            push_children(fragment->nodes, false);
        } else {
            const auto& element = std::get<Element>(node);
            write_start_tag(element, out);
            // Any children of a void element are dropped here, without an error.
            if (is_void(element.tag))
                continue;
            // The end tag goes below the children, so it comes off after them. For a list with two
            // items the stack holds end tag, second item, first item.
            pending.push_back(Item { nullptr, &element, false });
            push_children(element.children, holds_raw_text(element.tag));
        }
    }
}

void escape_text(std::string_view text, std::string& out) { escape(text, out, Quotes::kept); }

void escape_attr(std::string_view text, std::string& out) { escape(text, out, Quotes::escaped); }

// Spaces, quotes, '=', '/', '<' and '>' are refused because they could end the name or the tag.
// Non-ASCII letters and the empty name are refused too.
bool is_plain_name(std::string_view name)
{
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return ascii::is_alnum(c) || c == '-' || c == '_' || c == ':';
    });
}

} // namespace hv::service_common::html
