// The in body insertion mode: start tags, end tags, the adoption agency algorithm for
// misnested formatting elements and the any-other-end-tag rule.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/web/html/tree_builder.hpp"
#include "name_table.hpp"
#include "tok.hpp"

namespace hv::web::html::tree_builder {

using dom::Namespace;

namespace {

// The rows of the in body start and end tag rules, found by name once per tag.
enum class StartRule : std::uint8_t {
    // Ordinary is the fallback for names without a row. Noscript needs a further test of the
    // scripting flag before it is treated as raw text.
    Ordinary, Html, Head, Body, Frameset, Block, Heading, Pre, Form, Item, Plaintext, Button, A, Formatting, Nobr,
    Applet, Table, Void, Input, Param, Hr, Image, Textarea, Xmp, Iframe, Noembed, Noscript, Select, Option, Rb, Rp,
    Foreign, Ignored,
};

// Other is the fallback and leads to any_other_end_tag. The grouping differs from that of
// StartRule: button, pre, listing and select have start rules of their own but end like any block.
enum class EndRule : std::uint8_t { Other, Template, Body, Html, Block, Form, P, Li, DdDt, Heading, Formatting, Applet, Br };

StartRule start_rule(std::string_view name)
{
    using R = StartRule;
    // A function-local static, so the table is built on the first call and reused for later tags.
    static const NameTable<R> table {
        { R::Html, { "html" } },
        { R::Head, { "base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template", "title" } },
        { R::Body, { "body" } },
        { R::Frameset, { "frameset" } },
        { R::Block,
            { "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl", "fieldset",
                "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p", "search", "section",
                "summary", "ul" } },
        { R::Heading, { "h1", "h2", "h3", "h4", "h5", "h6" } },
        { R::Pre, { "pre", "listing" } },
        { R::Form, { "form" } },
        { R::Item, { "li", "dd", "dt" } },
        { R::Plaintext, { "plaintext" } },
        { R::Button, { "button" } },
        { R::A, { "a" } },
        { R::Formatting, { "b", "big", "code", "em", "font", "i", "s", "small", "strike", "strong", "tt", "u" } },
        { R::Nobr, { "nobr" } },
        { R::Applet, { "applet", "marquee", "object" } },
        { R::Table, { "table" } },
        { R::Void, { "area", "br", "embed", "img", "keygen", "wbr" } },
        { R::Input, { "input" } },
        { R::Param, { "param", "source", "track" } },
        { R::Hr, { "hr" } },
        { R::Image, { "image" } },
        { R::Textarea, { "textarea" } },
        { R::Xmp, { "xmp" } },
        { R::Iframe, { "iframe" } },
        { R::Noembed, { "noembed" } },
        { R::Noscript, { "noscript" } },
        { R::Select, { "select" } },
        { R::Option, { "option", "optgroup" } },
        { R::Rb, { "rb", "rtc" } },
        { R::Rp, { "rp", "rt" } },
        { R::Foreign, { "math", "svg" } },
        { R::Ignored, { "caption", "col", "colgroup", "frame", "head", "tbody", "td", "tfoot", "th", "thead", "tr" } },
    };
    // Unknown and custom element names end up here as well, and are inserted in the same way as
    // span.
    return table.find(name, R::Ordinary);
}

EndRule end_rule(std::string_view name)
{
    using R = EndRule;
    static const NameTable<R> table {
        { R::Template, { "template" } },
        { R::Body, { "body" } },
        { R::Html, { "html" } },
        { R::Block,
            { "address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir", "div", "dl",
                "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu", "nav", "ol",
                "pre", "search", "section", "select", "summary", "ul" } },
        { R::Form, { "form" } },
        { R::P, { "p" } },
        { R::Li, { "li" } },
        { R::DdDt, { "dd", "dt" } },
        { R::Heading, { "h1", "h2", "h3", "h4", "h5", "h6" } },
        { R::Formatting, { "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u" } },
        { R::Applet, { "applet", "marquee", "object" } },
        { R::Br, { "br" } },
    };
    return table.find(name, R::Other);
}

} // namespace

// Copies onto an element the attributes it lacks, for a repeated html or body tag. Existing values
// win: if the element has lang=en and the tag brings lang=fr and class=x, just class is added.
void TreeBuilder::add_missing_attrs(NodeId element, const std::vector<dom::Attribute>& attrs)
{
    // The element's names are looked up in a set, so tags with many attributes on both
    // sides cost linear time.
    dom::Document& document = doc.get();
    const auto* kind = document.node(element).kind.if_element();
    if (!kind || attrs.empty())
        return;
    // The views point into the element's own attributes, so the missing ones are gathered in a
    // separate list first and the element is changed after the last lookup.
    std::set<std::string_view> present;
    for (const auto& attribute : kind->attrs)
        present.insert(attribute.name);
    std::vector<dom::Attribute> missing;
    for (const auto& attribute : attrs) {
        // insert reports false for a name already in the set. Since new names are added as they
        // are met, a name repeated within attrs is taken once, with its first value.
        if (present.insert(attribute.name).second)
            missing.push_back(attribute);
    }
    document.append_new_attrs(element, missing);
}

// Sorts tokens by kind for this mode. A returned token is one that dispatch must route again;
// nullopt means it is finished with.
std::optional<Tok> TreeBuilder::in_body(Tok&& token)
{
    switch (token.kind) {
    case TokenKind::Doctype:
        return std::nullopt;
    case TokenKind::Comment:
        insert_comment(std::move(token.text));
        return std::nullopt;
    case TokenKind::Characters:
        if (token.char_class == CharClass::Null)
            return std::nullopt;
        // Formatting elements that were closed by their surroundings are reopened before the text
        // goes in. With b opened in one paragraph and not ended, text in the next paragraph is
        // therefore bold too.
        reconstruct_afe();
        insert_text(token.text);
        // Whitespace leaves the flag alone, so a frameset tag can still replace a body that has
        // held nothing but blanks.
        if (token.char_class == CharClass::Other)
            frameset_ok = false;
        return std::nullopt;
    case TokenKind::StartTag:
        return in_body_start(std::move(token));
    case TokenKind::EndTag:
        return in_body_end(std::move(token));
    case TokenKind::Eof:
        // With a template still open, the end of input belongs to the template rules, so done is
        // not set here.
        if (!template_modes.empty())
            return in_template(std::move(token));
        done = true;
        return std::nullopt;
    }
    return std::nullopt;
}

// Applies the row that start_rule found. Most rows follow one order: close what the new element
// may not sit in, reopen formatting elements, insert, then set flags or the mode. Reopening before
// the closing step would put the formatting elements inside the element about to be closed.
std::optional<Tok> TreeBuilder::in_body_start(Tok&& token)
{
    dom::Document& document = doc.get();
    Tag& tag = token.tag;
    // This refers to the string inside token, so it must not be read after tag or token has been
    // moved from. The branches that move the tag return without using name again.
    const std::string& name = tag.name;
    auto close_p_in_button_scope = [&] {
        if (has_in_button_scope())
            close_p();
    };

    const StartRule rule = start_rule(name);
    if (rule == StartRule::Html) {
        // Inside a template the tag is dropped, so template contents cannot alter the root
        // element.
        if (has_template_on_stack())
            return std::nullopt;
        HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
        add_missing_attrs(open_elements.front(), tag.attrs);
        return std::nullopt;
    }
    if (rule == StartRule::Head)
        return in_head(std::move(token));
    if (rule == StartRule::Body) {
        // The body element, when there is one, is the second stack entry, just above html. When
        // parsing a fragment that entry may be absent or something else, and then the tag is
        // ignored.
        if (open_elements.size() < 2 || !is_html(open_elements[1], "body") || has_template_on_stack())
            return std::nullopt;
        frameset_ok = false;
        add_missing_attrs(open_elements[1], tag.attrs);
        return std::nullopt;
    }
    if (rule == StartRule::Frameset) {
        // A frameset replaces the body as long as nothing has cleared frameset_ok. Content such as
        // visible text, a table or an image clears it, and from then on the tag is ignored.
        if (open_elements.size() < 2 || !is_html(open_elements[1], "body") || !frameset_ok)
            return std::nullopt;
        // The body is detached while it can still be found at index 1. Truncating to length 1 then
        // leaves just the root open, and the frameset becomes its child.
        document.detach(open_elements[1]);
        truncate_open(1);
        insert_html_element(tag);
        mode = InsertionMode::InFrameset;
        return std::nullopt;
    }
    if (rule == StartRule::Block) {
        close_p_in_button_scope();
        insert_html_element(std::move(tag));
        return std::nullopt;
    }
    if (rule == StartRule::Heading) {
        close_p_in_button_scope();
        // Just the current node is checked. An h2 directly after an open h1 closes it and becomes
        // its sibling, but with a b open inside the h1 the h2 is nested.
        if (is_heading(html_name(open_elements.back())))
            pop_open();
        insert_html_element(std::move(tag));
        return std::nullopt;
    }
    if (rule == StartRule::Pre) {
        close_p_in_button_scope();
        insert_html_element(tag);
        // A newline straight after the tag is not part of the content. The flag outlives this call
        // because that newline arrives with a later token.
        skip_next_newline = true;
        frameset_ok = false;
        return std::nullopt;
    }
    if (rule == StartRule::Form) {
        const bool in_template = parsing_template_contents();
        // form_element remembers the open form, so a nested form tag is ignored. Inside a template
        // the pointer is neither consulted nor set.
        if (form_element && !in_template)
            return std::nullopt;
        close_p_in_button_scope();
        NodeId form = insert_html_element(tag);
        if (!in_template)
            form_element = form;
        return std::nullopt;
    }
    if (rule == StartRule::Item) {
        frameset_ok = false;
        // Walks down from the current node for an open item that the new one ends. An li ends an
        // li; dd and dt end each other, so a dd after an open dt gives match the value dt.
        for (std::size_t i = open_elements.size(); i-- > 0;) {
            // Entries that are neither special nor an item are passed over quickly.
            if (!open_is_special(i) && !open_is_item(i))
                continue;
            NodeId node = open_elements[i];
            std::string_view node_name = html_name(node);
            std::string_view match;
            if (name == "li" && node_name == "li")
                match = "li";
            else if (name != "li" && (node_name == "dd" || node_name == "dt"))
                match = node_name;
            if (!match.empty()) {
                // match may be a view of the name obtained from the node, so it is copied before
                // the calls that pop the stack.
                std::string kept(match);
                generate_implied_end_tags(kept);
                pop_until(kept);
                break;
            }
            // A special element is a barrier, unless is_html_in exempts it. This keeps an li in a
            // nested ul from closing the li that contains that ul.
            if (special(node) && !is_html_in(node))
                break;
        }
        close_p_in_button_scope();
        insert_html_element(std::move(tag));
        return std::nullopt;
    }
    if (rule == StartRule::Plaintext) {
        close_p_in_button_scope();
        insert_html_element(tag);
        // The standard's PLAINTEXT state has no way out, so the rest of the input becomes text.
        tokenizer.state = tokenizer::TokenizerState::Plaintext;
        return std::nullopt;
    }
    if (rule == StartRule::Button) {
        // Buttons do not nest: an open one is closed first, with whatever is still open inside it.
        if (has_in_scope("button")) {
            generate_implied_end_tags();
            pop_until("button");
        }
        reconstruct_afe();
        insert_html_element(tag);
        frameset_ok = false;
        return std::nullopt;
    }
    if (rule == StartRule::A) {
        // An a that is still active since the last marker is ended first, because links do not
        // nest. The marker keeps a link outside an object, for example, from being touched by one
        // inside it.
        for (std::size_t i = active_formatting.size(); i-- > 0;) {
            if (active_formatting[i].marker)
                break;
            if (active_formatting[i].tag.name == "a") {
                // The node is saved because adoption_agency can erase or move entries, after which
                // index i would no longer fit. That call can also return early with the element
                // still listed or open, so both removals follow.
                NodeId earlier = active_formatting[i].node;
                adoption_agency("a");
                remove_from_afe(earlier);
                for (std::size_t j = open_elements.size(); j-- > 0;) {
                    if (open_elements[j] == earlier) {
                        remove_open_at(j);
                        break;
                    }
                }
                break;
            }
        }
        reconstruct_afe();
        NodeId node = insert_html_element(tag);
        push_afe(node, tag);
        return std::nullopt;
    }
    if (rule == StartRule::Formatting) {
        // Reopening comes before the insertion so that the new element lands inside the formatting
        // elements already active. The entry pushed afterwards lets it be reopened later in turn.
        reconstruct_afe();
        NodeId node = insert_html_element(tag);
        push_afe(node, tag);
        return std::nullopt;
    }
    if (rule == StartRule::Nobr) {
        reconstruct_afe();
        if (has_in_scope("nobr")) {
            adoption_agency("nobr");
            // The agency may have closed other formatting elements along with the old nobr, so
            // they are reopened a second time before the new one goes in.
            reconstruct_afe();
        }
        NodeId node = insert_html_element(tag);
        push_afe(node, tag);
        return std::nullopt;
    }
    if (rule == StartRule::Applet) {
        reconstruct_afe();
        insert_html_element(tag);
        // Searches of the active list stop at a marker, so formatting from outside is not reopened
        // or ended within this element. The matching end tag clears the list back to it.
        push_marker();
        frameset_ok = false;
        return std::nullopt;
    }
    if (rule == StartRule::Table) {
        // In quirks mode a table may stay inside an open paragraph; in the other modes it closes
        // the paragraph first.
        if (document.quirks != dom::QuirksMode::Quirks)
            close_p_in_button_scope();
        insert_html_element(tag);
        frameset_ok = false;
        mode = InsertionMode::InTable;
        return std::nullopt;
    }
    if (rule == StartRule::Void) {
        reconstruct_afe();
        insert_html_element(std::move(tag));
        // A void element has no contents, so it leaves the stack as soon as it has been inserted.
        pop_open();
        frameset_ok = false;
        return std::nullopt;
    }
    if (rule == StartRule::Input) {
        if (context && is_html(*context, "select"))
            return std::nullopt;
        // An input cannot sit in a select, so an open one is closed. When the fragment's context
        // is itself a select, there is nothing to close and the tag was dropped above.
        if (has_in_scope("select"))
            pop_until("select");
        reconstruct_afe();
        insert_html_element(tag);
        pop_open();
        // A hidden input shows nothing, so it does not stop a later frameset from replacing the
        // body.
        if (!has_hidden_type(tag))
            frameset_ok = false;
        return std::nullopt;
    }
    if (rule == StartRule::Param) {
        insert_html_element(tag);
        pop_open();
        return std::nullopt;
    }
    if (rule == StartRule::Hr) {
        close_p_in_button_scope();
        // Inside a select, a rule separates groups, so an open option or optgroup is closed before
        // it.
        if (has_in_scope("select"))
            generate_implied_end_tags();
        insert_html_element(tag);
        pop_open();
        frameset_ok = false;
        return std::nullopt;
    }
    if (rule == StartRule::Image) {
        // The renamed token goes back to dispatch and is handled as img by the Void row on its
        // next round.
        tag.name = "img";
        return std::move(token);
    }
    if (rule == StartRule::Textarea) {
        insert_html_element(tag);
        skip_next_newline = true;
        tokenizer.state = tokenizer::TokenizerState::Rcdata;
        // The mode is saved before it is overwritten, so that parsing can return to it when the
        // text ends.
        original_mode = mode;
        frameset_ok = false;
        mode = InsertionMode::Text;
        return std::nullopt;
    }
    if (rule == StartRule::Xmp) {
        close_p_in_button_scope();
        reconstruct_afe();
        frameset_ok = false;
        parse_rawtext(tag);
        return std::nullopt;
    }
    if (rule == StartRule::Iframe) {
        frameset_ok = false;
        parse_rawtext(tag);
        return std::nullopt;
    }
    // With scripting off, noscript matches no row here and falls through to the ordinary insertion
    // at the end, so its contents are parsed as markup.
    if (rule == StartRule::Noembed || (rule == StartRule::Noscript && scripting)) {
        parse_rawtext(tag);
        return std::nullopt;
    }
    if (rule == StartRule::Select) {
        if (context && is_html(*context, "select"))
            return std::nullopt;
        // A select tag inside an open select acts as its end tag: the open one is closed and no
        // new one is made.
        if (has_in_scope("select")) {
            pop_until("select");
            return std::nullopt;
        }
        reconstruct_afe();
        insert_html_element(tag);
        frameset_ok = false;
        return std::nullopt;
    }
    if (rule == StartRule::Option) {
        // An option passes optgroup as the exception, so the group stays open around it, while an
        // optgroup also ends the group before it. Outside a select, just an option that is the
        // current node is closed.
        if (has_in_scope("select"))
            generate_implied_end_tags(name == "option" ? "optgroup" : "");
        else if (is_html(open_elements.back(), "option"))
            pop_open();
        reconstruct_afe();
        insert_html_element(tag);
        return std::nullopt;
    }
    if (rule == StartRule::Rb) {
        if (has_in_scope("ruby"))
            generate_implied_end_tags();
        insert_html_element(tag);
        return std::nullopt;
    }
    if (rule == StartRule::Rp) {
        // rtc is excepted because rt and rp may stand inside it, whereas rb and rtc close it.
        if (has_in_scope("ruby"))
            generate_implied_end_tags("rtc");
        insert_html_element(tag);
        return std::nullopt;
    }
    if (rule == StartRule::Foreign) {
        reconstruct_afe();
        // The tag names math and svg need no case adjustment, so just the attributes are adjusted.
        // Tags inside the new element then go through foreign.
        Namespace ns = name == "math" ? Namespace::MathMl : Namespace::Svg;
        if (ns == Namespace::MathMl)
            adjust_mathml_attrs(tag.attrs);
        else
            adjust_svg_attrs(tag.attrs);
        insert_foreign_element(tag, ns);
        if (tag.self_closing)
            pop_open();
        return std::nullopt;
    }
    // These tags have meaning in the table, head or frameset modes; here the tag is dropped and
    // its contents are parsed where they stand.
    if (rule == StartRule::Ignored)
        return std::nullopt;

    // An ordinary element.
    reconstruct_afe();
    insert_html_element(std::move(tag));
    return std::nullopt;
}

// Applies the row that end_rule found. The scope test comes first in most rows, so that a stray
// end tag changes nothing and pop_until has an element to stop at.
std::optional<Tok> TreeBuilder::in_body_end(Tok&& token)
{
    const std::string& name = token.tag.name;
    const EndRule rule = end_rule(name);
    if (rule == EndRule::Template)
        return in_head(std::move(token));
    if (rule == EndRule::Body) {
        if (has_in_scope("body"))
            mode = InsertionMode::AfterBody;
        return std::nullopt;
    }
    if (rule == EndRule::Html) {
        if (!has_in_scope("body"))
            return std::nullopt;
        mode = InsertionMode::AfterBody;
        // The mode is changed before the token is handed back, so its next round runs under the
        // AfterBody rules.
        return std::move(token);
    }
    if (rule == EndRule::Block) {
        if (!has_in_scope(name))
            return std::nullopt;
        generate_implied_end_tags();
        pop_until(name);
        return std::nullopt;
    }
    if (rule == EndRule::Form) {
        if (!parsing_template_contents()) {
            // The pointer is copied and then cleared even if the form turns out not to be in
            // scope, so a later form tag is accepted again.
            std::optional<NodeId> node = form_element;
            form_element.reset();
            if (!node || !has_node_in_scope(*node))
                return std::nullopt;
            generate_implied_end_tags();
            // The form is taken out of the stack by position instead of popping down to it. With a
            // div still open inside the form, the div stays open and goes on receiving content.
            for (std::size_t i = open_elements.size(); i-- > 0;) {
                if (open_elements[i] == *node) {
                    remove_open_at(i);
                    break;
                }
            }
            return std::nullopt;
        }
        // Inside a template there is no form pointer to rely on, so the form is found by name and
        // popped like a block.
        if (!has_in_scope("form"))
            return std::nullopt;
        generate_implied_end_tags();
        pop_until("form");
        return std::nullopt;
    }
    if (rule == EndRule::P) {
        // An end tag without an open paragraph still produces an empty p element, which close_p
        // then closes.
        if (!has_in_button_scope())
            insert_html_element_named("p");
        close_p();
        return std::nullopt;
    }
    if (rule == EndRule::Li) {
        if (!has_in_list_scope())
            return std::nullopt;
        // li is excepted so that the item itself is left for pop_until to remove.
        generate_implied_end_tags("li");
        pop_until("li");
        return std::nullopt;
    }
    if (rule == EndRule::DdDt) {
        if (!has_in_scope(name))
            return std::nullopt;
        generate_implied_end_tags(name);
        pop_until(name);
        return std::nullopt;
    }
    if (rule == EndRule::Heading) {
        // The levels need not agree: an h2 end tag closes an open h1.
        if (!has_in_scope_by(is_heading))
            return std::nullopt;
        generate_implied_end_tags();
        pop_until_any();
        return std::nullopt;
    }
    if (rule == EndRule::Formatting) {
        adoption_agency(name);
        return std::nullopt;
    }
    if (rule == EndRule::Applet) {
        if (!has_in_scope(name))
            return std::nullopt;
        generate_implied_end_tags();
        pop_until(name);
        clear_afe_to_marker();
        return std::nullopt;
    }
    if (rule == EndRule::Br) {
        // The end tag is handled as a fresh br start tag, so any attributes it carried are
        // dropped.
        Tok start = make_start("br");
        return in_body_start(std::move(start));
    }
    any_other_end_tag(name);
    return std::nullopt;
}

// Repairs misnested formatting such as b, i, p, text and then the end tag of b. There the p moves
// into a copy of i beside the old b, and a new b inside p takes over the text. The DOM, the stack
// and the active formatting list are changed together and must agree after each round.
void TreeBuilder::adoption_agency(std::string_view subject_view)
{
    dom::Document& document = doc.get();
    const std::string subject(subject_view);

    // 1. A current node of the subject's name that is not a formatting element is popped.
    if (!open_elements.empty()) {
        NodeId current = open_elements.back();
        // With no list entry there is nothing to move or reopen, so a plain pop is enough.
        if (is_html(current, subject) && !afe_index_of(current)) {
            pop_open();
            return;
        }
    }

    // 2. The outer loop, at most 8 times.
    for (int outer = 0; outer < 8; ++outer) {
        // 2.1 The formatting element: the last entry of the name after the last marker.
        std::optional<std::size_t> formatting_index;
        // The search runs anew in each outer round, because the round before put a new element of
        // this name in the list. In the b, i, p example the second round finds that element with
        // nothing special above it and closes it.
        for (std::size_t i = active_formatting.size(); i-- > 0;) {
            if (active_formatting[i].marker)
                break;
            if (active_formatting[i].tag.name == subject) {
                formatting_index = i;
                break;
            }
        }
        if (!formatting_index) {
            any_other_end_tag(subject);
            return;
        }
        NodeId formatting = active_formatting[*formatting_index].node;

        // 2.2 Not open: drop its entry.
        std::optional<std::size_t> stack_index;
        for (std::size_t i = open_elements.size(); i-- > 0;) {
            if (open_elements[i] == formatting) {
                stack_index = i;
                break;
            }
        }
        // The element was closed earlier, so its entry is erased to stop it from being reopened.
        if (!stack_index) {
            afe_erase(*formatting_index);
            return;
        }

        // 2.3 Not in scope: nothing.
        if (!has_node_in_scope(formatting))
            return;

        // 2.4 The furthest block: the first special element above it.
        std::optional<std::size_t> furthest_index;
        for (std::size_t i = *stack_index + 1; i < open_elements.size(); ++i) {
            if (special(open_elements[i])) {
                furthest_index = i;
                break;
            }
        }
        // With no special element above it, nothing needs moving: the formatting element and
        // everything above it are popped. Inner elements keep their list entries and can be
        // reopened later.
        if (!furthest_index) {
            truncate_open(*stack_index);
            afe_erase(*formatting_index);
            return;
        }
        NodeId furthest_block = open_elements[*furthest_index];

        // 2.5 The common ancestor and the bookmark.
        NodeId common_ancestor = open_elements[*stack_index - 1];
        // The bookmark is the list index where the new entry will go. It starts at the old entry's
        // place and must be corrected whenever an entry before it is erased.
        std::size_t bookmark = *formatting_index;

        // 2.6 The inner loop.
        NodeId node = furthest_block;
        NodeId last_node = furthest_block;
        std::size_t node_index = *furthest_index;
        for (int inner = 1;; ++inner) {
            // 1. Node moves one entry down the stack.
            --node_index;
            node = open_elements[node_index];

            // 2. Reaching the formatting element ends the loop.
            if (node == formatting)
                break;

            // 3. From the fourth round, formatting elements lose their entries.
            std::optional<std::size_t> node_afe = afe_index_of(node);
            if (inner > 3 && node_afe) {
                afe_erase(*node_afe);
                // Erasing an earlier entry shifts the later ones down by one: with the bookmark at
                // 4 and entry 1 erased, it becomes 3.
                if (*node_afe < bookmark)
                    --bookmark;
                node_afe.reset();
            }

            // 4. Not a formatting element: off the stack.
            if (!node_afe) {
                // The entry above slides into this index, and the decrement at the top of the next
                // round then reaches the entry below, so none is skipped or visited twice.
                remove_open_at(node_index);
                continue;
            }

            // 5. A new element for node's entry takes its places.
            NodeId replacement = create_element(clone_tag(active_formatting[*node_afe].tag), Namespace::Html);
            // The list entry and the stack slot both get the replacement. If one kept the old
            // node, afe_index_of would no longer connect them.
            afe_set_node(*node_afe, replacement);
            replace_open_at(node_index, replacement);
            node = replacement;

            // 6. The bookmark follows the furthest block's first replacement.
            if (last_node == furthest_block)
                bookmark = *node_afe + 1;

            // 7. Last node goes into node.
            document.insert_before(node, last_node);

            // 8. Node is the new last node.
            last_node = node;
        }

        // 2.7 Last node goes to the appropriate place for the common ancestor.
        {
            InsertionLocation place = insertion_location(common_ancestor);
            // Checks whether the target lies in last_node's own subtree. Inserting there would
            // make a cycle in the tree, so in that case last_node is left detached.
            bool inside = place.parent == last_node;
            for (NodeId ancestor : document.ancestors(place.parent)) {
                if (inside)
                    break;
                inside = ancestor == last_node;
            }
            document.detach(last_node);
            if (!inside)
                insert_node_at(place, last_node);
        }

        // 2.8 A new formatting element takes the furthest block's children.
        std::size_t formatting_now = *afe_index_of(formatting);
        // The tag can be moved out because this entry is erased below. Its index was looked up
        // again since the inner loop may have erased entries before it; the entry itself is still
        // there, as that loop stops at the formatting element.
        Tag formatting_tag = std::move(active_formatting[formatting_now].tag);
        const std::uint64_t fingerprint = active_formatting[formatting_now].fingerprint;
        NodeId fresh = create_element(clone_tag(formatting_tag), Namespace::Html);
        // Moving the first child makes the next one first, so the loop ends when the block is
        // empty and the order is kept.
        while (auto child = document.node(furthest_block).first_child)
            document.insert_before(fresh, *child);
        document.insert_before(furthest_block, fresh);

        // 2.9 Its entry replaces the formatting element's, at the bookmark.
        afe_erase(formatting_now);
        // In the b, i, p example the list is b, i and the bookmark is 2. Erasing b at index 0
        // lowers it to 1, so the new b goes after i.
        if (formatting_now < bookmark)
            --bookmark;
        bookmark = std::min(bookmark, active_formatting.size());
        afe_insert(bookmark, Afe { false, std::move(formatting_tag), fresh, fingerprint });

        // 2.10 On the stack, it goes just above the furthest block.
        for (std::size_t i = open_elements.size(); i-- > 0;) {
            if (open_elements[i] == formatting) {
                remove_open_at(i);
                break;
            }
        }
        for (std::size_t i = open_elements.size(); i-- > 0;) {
            if (open_elements[i] == furthest_block) {
                // The fresh element lies inside the furthest block in the DOM, so it must be
                // directly above it on the stack. In the example the stack ends as html, body, i,
                // p, b.
                insert_open_at(i + 1, fresh);
                break;
            }
        }
    }
}

} // namespace hv::web::html::tree_builder
