// The parser driver (tokens from the tokenizer to the dispatcher, character data cut
// into runs of one class) and the parse entry points.
#include "hv/web/html/parser.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <cstring>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/web/html/input.hpp"
#include "tok.hpp"

namespace hv::web::html {

using dom::Document;
using dom::Namespace;
using dom::NodeId;
using dom::NodeKind;
using tokenizer::TokenKind;
using tree_builder::CharClass;
using tree_builder::Tok;
using tree_builder::TreeBuilder;

namespace tree_builder {

std::optional<NodeId> TreeBuilder::parse_step()
{
    // Scripts may have changed the document since the last call.
    ++m_round;
    while (!done) {
        // 1. CDATA sections are recognised only in foreign content.
        auto adjusted = adjusted_current_node();
        tokenizer.cdata_allowed = adjusted && is_foreign_element(*adjusted);

        // 2. The newline flag applies to this token only.
        const bool skip_newline = skip_next_newline;
        skip_next_newline = false;

        // 3. The next token.
        Tok token;
        if (tokenizer.queued || !tokenizer.eof_emitted)
            tokenizer.next(token);
        else
            token.kind = TokenKind::Eof;

        // 4. Dispatch it; character data goes in runs of one class.
        if (token.kind == TokenKind::Eof) {
            dispatch(std::move(token));
            done = true;
        } else if (token.kind != TokenKind::Characters) {
            dispatch(std::move(token));
        } else {
            std::string_view text = token.text;
            if (skip_newline && !text.empty() && text.front() == '\n')
                text.remove_prefix(1);
            if (!insert_text_whole(text)) {
                for_each_run(text, [&](std::string_view run, CharClass cls) {
                    dispatch(make_characters(run, cls));
                    return !done;
                });
            }
        }

        if (log_floor && doc.get().mutations.size() > *log_floor + 256) {
            auto& log = doc.get().mutations;
            log.erase(log.begin() + static_cast<std::ptrdiff_t>(*log_floor), log.end());
        }

        // 5. A script to run stops the parse here.
        if (pending_script) {
            auto script = pending_script;
            pending_script.reset();
            return script;
        }
    }

    // The end: the stack is dropped and the selects' contents are copied.
    if (log_floor && doc.get().mutations.size() > *log_floor) {
        auto& log = doc.get().mutations;
        log.erase(log.begin() + static_cast<std::ptrdiff_t>(*log_floor), log.end());
    }
    while (!open_elements.empty())
        pop_open();
    if (made_select || doc.is_owned())
        update_selectedcontent(doc.get(), fragment_root.value_or(0));
    return std::nullopt;
}

bool TreeBuilder::insert_text_whole(std::string_view text)
{
    // In body and in the text mode, with HTML content current, the runs of a text
    // without U+0000 would each be inserted at the same place, one after the other,
    // the formatting elements reconstructed before the first: the same as inserting
    // the text once. Other modes take the runs one by one.
    if (text.empty() || (mode != InsertionMode::InBody && mode != InsertionMode::Text) || open_elements.empty())
        return false;
    if (!is_html_element(*adjusted_current_node()) || std::memchr(text.data(), '\0', text.size()) != nullptr)
        return false;
    if (mode == InsertionMode::Text) {
        insert_text(text);
        return true;
    }
    reconstruct_afe();
    insert_text(text);
    if (std::ranges::any_of(text, [](char c) { return char_class_of(c) == CharClass::Other; }))
        frameset_ok = false;
    return true;
}

} // namespace tree_builder

namespace {

bool is_html_element(const Document& document, NodeId node, std::string_view name)
{
    const auto* element = document.node(node).kind.if_element();
    return element && element->ns == Namespace::Html && element->tag == name;
}

bool drop_down(const Document& document, NodeId select)
{
    if (document.has_attr(select, "multiple"))
        return false;
    auto size = document.attr(select, "size");
    if (!size)
        return true;
    std::string_view text = ascii::trim(*size, [](char c) { return ascii::is_html_space(c); });
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return true;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return true;
    return value <= 1;
}

} // namespace

namespace {

// What one select holds: its first selectedcontent element, its first option and its
// last option with a `selected` attribute, all in tree order.
struct SelectContents {
    std::optional<NodeId> target;
    std::optional<NodeId> first_option;
    std::optional<NodeId> last_selected;
};

SelectContents contents_of(const Document& document, NodeId select)
{
    SelectContents found;
    for (NodeId node : document.descendants(select)) {
        if (node == select)
            continue;
        if (!found.target && is_html_element(document, node, "selectedcontent"))
            found.target = node;
        if (is_html_element(document, node, "option")) {
            if (!found.first_option)
                found.first_option = node;
            if (document.has_attr(node, "selected"))
                found.last_selected = node;
        }
    }
    return found;
}

// Whether the children of a node hold an element that decides what a select shows.
bool holds_select_parts(const Document& document, NodeId parent)
{
    for (NodeId child : document.children(parent)) {
        for (NodeId node : document.descendants(child)) {
            if (is_html_element(document, node, "option") || is_html_element(document, node, "select")
                || is_html_element(document, node, "selectedcontent"))
                return true;
        }
    }
    return false;
}

// The selects, options and selectedcontent elements under a root by tree-order
// position, so each select's contents are found by binary search over its subtree's
// range instead of a walk (selects nested through templates would otherwise walk the
// same nodes again and again).
class SelectIndex {
public:
    SelectIndex(const Document& document, NodeId root)
    {
        std::vector<NodeId> order;
        for (NodeId node : document.descendants(root)) {
            if (m_position.size() <= node)
                m_position.resize(document.size(), 0);
            m_position[node] = static_cast<std::uint32_t>(order.size());
            order.push_back(node);
        }
        m_subtree.assign(order.size(), 1);
        for (std::size_t i = order.size(); i-- > 1;) {
            if (auto parent = document.node(order[i]).parent)
                m_subtree[m_position[*parent]] += m_subtree[i];
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            NodeId node = order[i];
            if (is_html_element(document, node, "select") && node != root)
                selects.push_back(node);
            else if (is_html_element(document, node, "selectedcontent"))
                m_targets.push_back(node);
            else if (is_html_element(document, node, "option")) {
                m_options.push_back(node);
                if (document.has_attr(node, "selected"))
                    m_selected.push_back(node);
            }
        }
        m_order = std::move(order);
    }

    SelectContents contents(NodeId select) const
    {
        const std::uint32_t begin = m_position[select] + 1;
        const std::uint32_t end = m_position[select] + m_subtree[m_position[select]];
        SelectContents found;
        found.target = first_in(m_targets, begin, end);
        found.first_option = first_in(m_options, begin, end);
        found.last_selected = last_in(m_selected, begin, end);
        return found;
    }

    std::vector<NodeId> selects;
    // The number of nodes under the root, itself included.
    std::size_t size() const { return m_order.size(); }

private:
    std::optional<NodeId> first_in(const std::vector<NodeId>& nodes, std::uint32_t begin, std::uint32_t end) const
    {
        auto it = std::lower_bound(nodes.begin(), nodes.end(), begin,
            [&](NodeId node, std::uint32_t at) { return m_position[node] < at; });
        if (it == nodes.end() || m_position[*it] >= end)
            return std::nullopt;
        return *it;
    }
    std::optional<NodeId> last_in(const std::vector<NodeId>& nodes, std::uint32_t begin, std::uint32_t end) const
    {
        auto it = std::lower_bound(nodes.begin(), nodes.end(), end,
            [&](NodeId node, std::uint32_t at) { return m_position[node] < at; });
        if (it == nodes.begin() || m_position[*std::prev(it)] < begin)
            return std::nullopt;
        return *std::prev(it);
    }

    std::vector<std::uint32_t> m_position;
    std::vector<std::uint32_t> m_subtree;
    std::vector<NodeId> m_order;
    std::vector<NodeId> m_targets;
    std::vector<NodeId> m_options;
    std::vector<NodeId> m_selected;
};

} // namespace

void update_selectedcontent(Document& document, NodeId root)
{
    const SelectIndex index(document, root);
    const std::vector<NodeId>& selects = index.selects;

    // Nested selects can all show one large option: the copies are limited to as many
    // nodes as the tree held (and some), so they cannot multiply the document.
    std::size_t copy_budget = index.size() + 4096;
    std::map<NodeId, std::size_t> option_size;

    // Selects nested through templates can share one selectedcontent; the last of them
    // decides what it shows, so earlier ones need not fill it (when neither the old
    // contents nor the copies hold options that the later selects would see).
    std::map<NodeId, std::size_t> last_user;
    for (std::size_t i = 0; i < selects.size(); ++i) {
        if (auto target = index.contents(selects[i]).target)
            last_user[*target] = i;
    }

    // The index holds while no copy moves an option or selectedcontent in or out;
    // after one that does, each select's contents are found by walking it.
    bool index_holds = true;
    std::map<NodeId, bool> option_parts; // holds_select_parts of chosen options, while the index holds
    for (std::size_t i = 0; i < selects.size(); ++i) {
        const NodeId select = selects[i];

        // 1. and 2. The first selectedcontent element and the options.
        SelectContents found = index_holds ? index.contents(select) : contents_of(document, select);
        if (!found.target)
            continue;
        const NodeId target = *found.target;

        // 3. and 4. The chosen option.
        std::optional<NodeId> chosen = found.last_selected;
        if (!chosen && found.first_option && drop_down(document, select))
            chosen = found.first_option;

        const bool parts_out = holds_select_parts(document, target);
        bool parts_in = false;
        if (chosen) {
            auto known = index_holds ? option_parts.find(*chosen) : option_parts.end();
            parts_in = known != option_parts.end() ? known->second : holds_select_parts(document, *chosen);
            if (index_holds)
                option_parts[*chosen] = parts_in;
        }
        auto later = last_user.find(target);
        if (later != last_user.end() && later->second > i && !parts_out && !parts_in)
            continue;
        if (parts_out || parts_in) {
            index_holds = false;
            option_parts.clear();
            option_size.clear();
        }

        // 5. The selectedcontent empties.
        while (auto child = document.node(target).first_child)
            document.detach(*child);

        // 6. Copies of the chosen option's children.
        if (chosen) {
            // The size of an option is kept unless the copies go inside it.
            bool target_inside = false;
            for (NodeId up : document.ancestors(target)) {
                if (up == *chosen) {
                    target_inside = true;
                    break;
                }
            }
            auto known = option_size.find(*chosen);
            std::size_t size = 0;
            if (known != option_size.end() && !target_inside) {
                size = known->second;
            } else {
                for (NodeId child : document.children(*chosen)) {
                    for ([[maybe_unused]] NodeId node : document.descendants(child))
                        ++size;
                }
                option_size[*chosen] = size;
            }
            if (size > copy_budget)
                continue;
            copy_budget -= size;
            std::vector<NodeId> children;
            for (NodeId child : document.children(*chosen))
                children.push_back(child);
            for (NodeId child : children)
                document.insert_before(target, document.clone_subtree(child));
        }
    }
}

Document parse_with_options(std::string_view html, const ParseOptions& options)
{
    // 1. A new Document.
    Document document;

    // 2. A tree builder over it.
    TreeBuilder builder(tokenizer::Tokenizer(preprocess(html)), tree_builder::DocumentRef::borrowed(document),
        options.scripting);
    builder.log_floor = 0;
    document.nodes.reserve(std::min<std::size_t>(html.size() / 8 + 16, std::size_t(1) << 20));

    // 3. Parse to the end.
    while (builder.parse_step()) { }

    // 4. Parsing leaves no mutation records.
    document.mutations.clear();
    return document;
}

Document parse_with_url(std::string_view html, std::string_view url)
{
    Document document = parse_with_options(html, ParseOptions { .scripting = true });
    document.url = url;
    return document;
}

std::vector<NodeId> parse_fragment_with_options(
    Document& document, NodeId context, std::string_view html, const ParseOptions& options)
{
    // 1. The log's length now.
    const std::size_t log_length = document.mutations.size();

    // 2. The fragment node.
    NodeId root = document.create(NodeKind::fragment());

    // 3. The tree builder.
    TreeBuilder builder(tokenizer::Tokenizer(preprocess(html)), tree_builder::DocumentRef::borrowed(document),
        options.scripting);
    builder.fragment_root = root;
    builder.log_floor = log_length;

    // 4. A detached html element at the bottom of the stack.
    builder.push_open(document.create(NodeKind::html("html")));
    builder.context = context;

    // 5. The tokenizer state and template mode of the context element.
    using State = tokenizer::TokenizerState;
    const auto* element = document.node(context).kind.if_element();
    if (element && element->ns == Namespace::Html) {
        const std::string& name = element->tag;
        if (name == "title" || name == "textarea")
            builder.tokenizer.state = State::Rcdata;
        else if (name == "style" || name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes"
            || (name == "noscript" && options.scripting))
            builder.tokenizer.state = State::Rawtext;
        else if (name == "script")
            builder.tokenizer.state = State::ScriptData;
        else if (name == "plaintext")
            builder.tokenizer.state = State::Plaintext;
        if (name == "template")
            builder.template_modes.push_back(tree_builder::InsertionMode::InTemplate);
    }

    // 6. The insertion mode.
    builder.reset_insertion_mode();

    // 7. The form element pointer.
    for (std::optional<NodeId> at = context; at; at = document.node(*at).parent) {
        if (is_html_element(document, *at, "form")) {
            builder.form_element = *at;
            break;
        }
    }

    // 8. Parse to the end.
    while (builder.parse_step()) { }

    // 9. The new nodes, detached.
    std::vector<NodeId> nodes;
    for (NodeId child : document.children(root))
        nodes.push_back(child);
    for (NodeId child : nodes)
        document.detach(child);

    // 10. No mutation records remain.
    document.mutations.resize(log_length);
    return nodes;
}

Parser::Parser(std::string_view html)
    : builder(tokenizer::Tokenizer(preprocess(html)), tree_builder::DocumentRef::owned(Document {}), true)
{
    builder.pause_on_scripts = true;
}

void Parser::write(std::string_view text)
{
    auto& tokenizer = builder.tokenizer;
    std::string prepared = preprocess(text);
    builder.reconstruct_budget += prepared.size() / tree_builder::reconstruct_bytes_per_element;
    builder.clone_budget += prepared.size();

    // The text goes just before the read position. The bytes before it have been read
    // and are never looked at again (writes come between two steps, when no character
    // is waiting to be read again), so the text is copied over them when they are
    // enough; otherwise the unread rest moves once behind a free stretch as long as the
    // input, so that writes cost their own length and not the input's.
    if (prepared.size() > tokenizer.pos) {
        const std::size_t gap = prepared.size() + tokenizer.input.size();
        std::string moved(gap, ' ');
        moved.append(tokenizer.input, tokenizer.pos, std::string::npos);
        tokenizer.input = std::move(moved);
        tokenizer.pos = gap;
    }
    tokenizer.pos -= prepared.size();
    std::copy(prepared.begin(), prepared.end(), tokenizer.input.begin() + static_cast<std::ptrdiff_t>(tokenizer.pos));
}

} // namespace hv::web::html
