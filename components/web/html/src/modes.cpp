// The insertion modes outside the body and the tables: the DOCTYPE and the document
// mode, html, head and head content, raw text and RCDATA elements, after body and the
// frameset modes, and the reset of the insertion mode.
#include <algorithm>
#include <array>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/web/html/tree_builder.hpp"
#include "tok.hpp"

namespace hv::web::html::tree_builder {

using dom::Namespace;
using dom::NodeKind;
using dom::QuirksMode;

namespace {

// Public identifier prefixes that put a document in quirks mode (lower case).
constexpr std::array<std::string_view, 55> quirks_prefixes = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};

// True as soon as one prefix fits. Comparison is byte for byte, so the caller has to pass text
// already in lower case to match the lower-case prefixes; an empty text matches none of the lists
// used here.
bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes)
{
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix))
            return true;
    }
    return false;
}

// The checks run in a fixed order and the first hit wins: full quirks first, then limited quirks,
// then none. The identifiers are folded to lower case before comparing, while the name is compared
// as it stands in the token.
QuirksMode quirks_of(const tokenizer::Doctype& doctype)
{
    // A missing public identifier can be read as an empty one, because an empty string equals none
    // of the exact identifiers and starts with none of the prefixes.
    std::string public_id = ascii::to_lower(doctype.public_id.value_or(""));
    // The system identifier stays optional, since steps 5 and 7 depend on whether it is present at
    // all. An empty but present one counts as present.
    std::optional<std::string> system_id;
    if (doctype.system_id)
        system_id = ascii::to_lower(*doctype.system_id);

    // 1. A forced, missing or other name.
    if (doctype.force_quirks || !doctype.name || *doctype.name != "html")
        return QuirksMode::Quirks;

    // 2. Three exact public identifiers.
    if (public_id == "-//w3o//dtd w3 html strict 3.0//en//" || public_id == "-/w3c/dtd html 4.0 transitional/en"
        || public_id == "html")
        return QuirksMode::Quirks;

    // 3. The one system identifier.
    if (system_id == "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")
        return QuirksMode::Quirks;

    // 4. The public identifier prefixes.
    for (std::string_view prefix : quirks_prefixes) {
        // Each prefix stops before the language part, so any language matches. For example
        // "-//W3C//DTD HTML 3.2 Final//EN" is folded to lower case and then starts with
        // "-//w3c//dtd html 3.2 final//", which gives quirks mode.
        if (public_id.starts_with(prefix))
            return QuirksMode::Quirks;
    }

    // 5. HTML 4.01 frameset and transitional without a system identifier.
    const std::initializer_list<std::string_view> html401
        = { "-//w3c//dtd html 4.01 frameset//", "-//w3c//dtd html 4.01 transitional//" };
    // The same public identifier leads to two results: "-//W3C//DTD HTML 4.01 Transitional//EN"
    // alone gives Quirks here, but with a system identifier it passes this test and reaches step
    // 7, which gives LimitedQuirks.
    if (!system_id && starts_with_any(public_id, html401))
        return QuirksMode::Quirks;

    // 6. XHTML 1.0 frameset and transitional.
    if (starts_with_any(public_id, { "-//w3c//dtd xhtml 1.0 frameset//", "-//w3c//dtd xhtml 1.0 transitional//" }))
        return QuirksMode::LimitedQuirks;

    // 7. HTML 4.01 frameset and transitional with a system identifier.
    if (system_id && starts_with_any(public_id, html401))
        return QuirksMode::LimitedQuirks;

    // 8. Otherwise no quirks.
    return QuirksMode::NoQuirks;
}

} // namespace

// Called from the Initial mode. The document mode is set from the token even when no node is
// added, so the two results are independent of each other.
void TreeBuilder::doctype_steps(const tokenizer::Doctype& doctype)
{
    dom::Document& document = doc.get();

    // 1. The DocType node, unless the Document already has a DocType or element child.
    bool blocked = false;
    // Node 0 is the document itself. Comments that came before the DOCTYPE are also its children,
    // but they do not block the new node.
    for (NodeId child : document.children(0)) {
        const auto& kind = document.node(child).kind;
        if (kind.is<NodeKind::DocType>() || kind.is<NodeKind::Element>()) {
            blocked = true;
            break;
        }
    }
    // The node stores missing parts as empty strings, which loses the difference between missing
    // and empty. That is why the document mode is worked out from the token and not from this
    // node.
    if (!blocked) {
        NodeId node = document.create(NodeKind::doctype(
            doctype.name.value_or(""), doctype.public_id.value_or(""), doctype.system_id.value_or("")));
        document.insert_before(0, node);
    }

    // 2. and 3. The document mode.
    document.quirks = quirks_of(doctype);
}

// Handles the tokens that the after head and frameset modes treat alike. True means the token is
// used up and the caller must return; false leaves it untouched for the caller's own tests. A
// DOCTYPE also gives true although nothing is inserted, which is how it gets ignored.
bool TreeBuilder::insert_space_or_comment(Tok& token)
{
    if (is_whitespace(token)) {
        insert_text(token.text);
        return true;
    }
    if (token.kind == TokenKind::Comment) {
        insert_comment(std::move(token.text));
        return true;
    }
    return token.kind == TokenKind::Doctype;
}

// The tokenizer has to switch state before it reads the next character, or markup inside the
// element would come out as tags. Text mode then collects the content until the end tag.
void TreeBuilder::parse_rcdata(const Tag& tag)
{
    insert_html_element(tag);
    tokenizer.state = tokenizer::TokenizerState::Rcdata;
    // Saved before mode is overwritten, since Text mode goes back to this value. It holds the mode
    // in force at the moment, not always InHead: a title met after the head returns to AfterHead.
    original_mode = mode;
    mode = InsertionMode::Text;
}

void TreeBuilder::parse_rawtext(const Tag& tag)
{
    insert_html_element(tag);
    tokenizer.state = tokenizer::TokenizerState::Rawtext;
    original_mode = mode;
    mode = InsertionMode::Text;
}

// Returns nothing when the token is used up, or the token itself when it must be processed again
// under the new mode. Other modes borrow this method for single tokens, so it must not assume that
// mode is InHead. In step they pass only tokens that are consumed above the closing steps at the
// end, which would otherwise pop an element that is not the head.
std::optional<Tok> TreeBuilder::in_head(Tok&& token)
{
    using tokenizer::TokenizerState;
    switch (token.kind) {
    case TokenKind::Doctype:
        return std::nullopt;
    case TokenKind::Comment:
        insert_comment(std::move(token.text));
        return std::nullopt;
    case TokenKind::Characters:
        // The class covers the whole run, so a run is either kept in the head or sent on entirely;
        // nothing is split here.
        if (token.char_class == CharClass::Whitespace) {
            insert_text(token.text);
            return std::nullopt;
        }
        break;
    case TokenKind::StartTag: {
        const std::string& name = token.tag.name;
        if (name == "html")
            return in_body(std::move(token));
        if (name == "base" || name == "basefont" || name == "bgsound" || name == "link" || name == "meta") {
            // These elements have no content. Popping at once keeps the following tokens from
            // becoming their children.
            insert_html_element(token.tag);
            pop_open();
            return std::nullopt;
        }
        if (name == "title") {
            parse_rcdata(token.tag);
            return std::nullopt;
        }
        if (name == "noscript") {
            // With scripting on, the content is kept as plain text up to the end tag. With
            // scripting off it is parsed as markup, under a mode that lets only a few elements in.
            if (scripting) {
                parse_rawtext(token.tag);
            } else {
                insert_html_element(token.tag);
                mode = InsertionMode::InHeadNoscript;
            }
            return std::nullopt;
        }
        if (name == "noframes" || name == "style") {
            parse_rawtext(token.tag);
            return std::nullopt;
        }
        if (name == "script") {
            // Follows the same pattern as parse_rawtext but with the script state of the
            // tokenizer, whose rules for finding the end tag differ from those for raw text.
            insert_html_element(token.tag);
            tokenizer.state = TokenizerState::ScriptData;
            original_mode = mode;
            mode = InsertionMode::Text;
            return std::nullopt;
        }
        if (name == "template") {
            // The marker shields formatting elements outside the template from its content. The
            // marker and the entry in template_modes are both taken away again by the template end
            // tag, so the two pushes and the two removals must stay in step.
            push_marker();
            frameset_ok = false;
            mode = InsertionMode::InTemplate;
            template_modes.push_back(InsertionMode::InTemplate);
            insert_html_element(token.tag);
            return std::nullopt;
        }
        if (name == "head")
            return std::nullopt;
        break;
    }
    case TokenKind::EndTag: {
        const std::string& name = token.tag.name;
        if (name == "head") {
            pop_open();
            mode = InsertionMode::AfterHead;
            return std::nullopt;
        }
        if (name == "template") {
            // Without an open template the end tag is dropped; going on would pop the stack while
            // searching for an element that is not there.
            if (!has_template_on_stack())
                return std::nullopt;
            generate_implied_end_tags_thoroughly();
            pop_until("template");
            clear_afe_to_marker();
            // This comes before the reset because reset_insertion_mode reads the last entry. With
            // two nested templates, closing the inner one leaves the outer one's mode at the back,
            // and that mode is then chosen.
            if (!template_modes.empty())
                template_modes.pop_back();
            reset_insertion_mode();
            return std::nullopt;
        }
        // These three end tags act like content and close the head. An end tag "br" goes on to
        // AfterHead, which opens a body and passes it to InBody; other end tags are dropped.
        if (name != "body" && name != "html" && name != "br")
            return std::nullopt;
        break;
    }
    case TokenKind::Eof:
        break;
    }

    // Anything else: the head closes and the token is reprocessed.
    pop_open();
    mode = InsertionMode::AfterHead;
    return std::move(token);
}

// Handles one token under the given mode. A returned token must be fed in again under the mode now
// set, and the cases here change mode before they return it, so it moves on. A document holding
// just "Hi" passes through Initial (quirks), BeforeHtml (adds html), BeforeHead (adds head),
// InHead (closes head) and AfterHead (adds body) before InBody receives it.
std::optional<Tok> TreeBuilder::step(InsertionMode current, Tok&& token)
{
    dom::Document& document = doc.get();
    switch (current) {
    case InsertionMode::Initial:
        if (is_whitespace(token))
            return std::nullopt;
        if (token.kind == TokenKind::Comment) {
            // No element is open yet, so the comment is placed directly under the document, node
            // 0.
            insert_comment(std::move(token.text), NodeId(0));
            return std::nullopt;
        }
        if (token.kind == TokenKind::Doctype) {
            doctype_steps(*token.doctype);
            mode = InsertionMode::BeforeHtml;
            return std::nullopt;
        }
        // Any other token means that there was no DOCTYPE, which by itself selects quirks mode.
        document.quirks = QuirksMode::Quirks;
        mode = InsertionMode::BeforeHtml;
        return std::move(token);

    case InsertionMode::BeforeHtml:
        if (token.kind == TokenKind::Doctype || is_whitespace(token))
            return std::nullopt;
        if (token.kind == TokenKind::Comment) {
            insert_comment(std::move(token.text), NodeId(0));
            return std::nullopt;
        }
        if (is_start(token, "html")) {
            NodeId html = create_element(token.tag, Namespace::Html);
            // The root has no open element to go into, so it is placed under node 0 and pushed by
            // hand as the bottom of the stack.
            insert_node_at({ 0, std::nullopt }, html);
            push_open(html);
            mode = InsertionMode::BeforeHead;
            return std::nullopt;
        }
        if (is_end(token) && !name_in(token, { "head", "body", "html", "br" }))
            return std::nullopt;
        {
            // The implied root is built without a tag and therefore carries no attributes. The
            // token is kept for the next mode.
            NodeId html = document.create(NodeKind::html("html"));
            insert_node_at({ 0, std::nullopt }, html);
            push_open(html);
        }
        mode = InsertionMode::BeforeHead;
        return std::move(token);

    case InsertionMode::BeforeHead:
        if (token.kind == TokenKind::Doctype || is_whitespace(token))
            return std::nullopt;
        if (token.kind == TokenKind::Comment) {
            insert_comment(std::move(token.text));
            return std::nullopt;
        }
        if (is_start(token, "html"))
            return in_body(std::move(token));
        if (is_start(token, "head")) {
            // Remembered after the head is closed: AfterHead reopens it for late head content, and
            // reset_insertion_mode uses it to tell whether the head has already been seen.
            head_element = insert_html_element(token.tag);
            mode = InsertionMode::InHead;
            return std::nullopt;
        }
        if (is_end(token) && !name_in(token, { "head", "body", "html", "br" }))
            return std::nullopt;
        head_element = insert_html_element_named("head");
        mode = InsertionMode::InHead;
        return std::move(token);

    case InsertionMode::InHead:
        return in_head(std::move(token));

    case InsertionMode::InHeadNoscript:
        if (token.kind == TokenKind::Doctype)
            return std::nullopt;
        if (is_start(token, "html"))
            return in_body(std::move(token));
        if (is_end(token, "noscript")) {
            pop_open();
            mode = InsertionMode::InHead;
            return std::nullopt;
        }
        // in_head uses up all of these without closing anything. For noframes and style it saves
        // InHeadNoscript as the mode to return to, so parsing resumes inside the noscript element.
        if (is_whitespace(token) || token.kind == TokenKind::Comment
            || is_start_in(token, { "basefont", "bgsound", "link", "meta", "noframes", "style" }))
            return in_head(std::move(token));
        if (is_start_in(token, { "head", "noscript" }) || (is_end(token) && token.tag.name != "br"))
            return std::nullopt;
        // Anything else ends the noscript early. A "p" start tag closes it here, then closes the
        // head in InHead, and finally lands in a body.
        pop_open();
        mode = InsertionMode::InHead;
        return std::move(token);

    case InsertionMode::AfterHead:
        if (insert_space_or_comment(token))
            return std::nullopt;
        if (is_start(token, "html"))
            return in_body(std::move(token));
        if (is_start(token, "body")) {
            insert_html_element(token.tag);
            // A written body tag clears the flag, while the implied body further down sets it. The
            // flag tells whether a frameset may still take the place of the body.
            frameset_ok = false;
            mode = InsertionMode::InBody;
            return std::nullopt;
        }
        if (is_start(token, "frameset")) {
            insert_html_element(token.tag);
            mode = InsertionMode::InFrameset;
            return std::nullopt;
        }
        if (is_start_in(token,
                { "base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template", "title" })) {
            // The head was popped on the way into this mode, but late head content still belongs
            // in it, so it is pushed back for the length of one call.
            HV_ASSERT(head_element.has_value(), "head pointer set after head");
            NodeId head = *head_element;
            push_open(head);
            auto result = in_head(std::move(token));
            // A plain pop would be wrong, because in_head may have left a new element on top. For
            // a title the stack is html, head, title, and only the head is taken out, leaving
            // html, title. The search starts at the top, where the head is near.
            for (std::size_t i = open_elements.size(); i-- > 0;) {
                if (open_elements[i] == head) {
                    remove_open_at(i);
                    break;
                }
            }
            return result;
        }
        if (is_end(token, "template"))
            return in_head(std::move(token));
        if (is_start(token, "head") || (is_end(token) && !name_in(token, { "body", "html", "br" })))
            return std::nullopt;
        insert_html_element_named("body");
        frameset_ok = true;
        mode = InsertionMode::InBody;
        return std::move(token);

    case InsertionMode::InBody:
        return in_body(std::move(token));

    case InsertionMode::Text:
        if (is_characters(token)) {
            insert_text(token.text);
            return std::nullopt;
        }
        // The element was never closed. It is popped and the end of input goes to the saved mode,
        // which still has its own closing work to do.
        if (token.kind == TokenKind::Eof) {
            if (!open_elements.empty())
                pop_open();
            mode = original_mode;
            return std::move(token);
        }
        if (is_end(token)) {
            if (!open_elements.empty()) {
                // The id is kept before the pop, since the element's name is checked afterwards.
                // Only a script closed by an end tag becomes pending; one cut off by the end of
                // input does not.
                NodeId popped = open_elements.back();
                pop_open();
                if (pause_on_scripts && is_html(popped, "script"))
                    pending_script = popped;
            }
            mode = original_mode;
        }
        return std::nullopt;

    case InsertionMode::AfterBody:
        if (is_whitespace(token) || is_start(token, "html"))
            return in_body(std::move(token));
        if (token.kind == TokenKind::Comment) {
            HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
            // The front of the stack is the root element, so the comment follows the body instead
            // of landing inside it. After the html end tag, comments go under the document
            // instead.
            insert_comment(std::move(token.text), open_elements.front());
            return std::nullopt;
        }
        if (token.kind == TokenKind::Doctype)
            return std::nullopt;
        if (is_end(token, "html")) {
            // A fragment parse has a context element and ignores this end tag, staying in the
            // current mode.
            if (!context)
                mode = InsertionMode::AfterAfterBody;
            return std::nullopt;
        }
        if (token.kind == TokenKind::Eof) {
            done = true;
            return std::nullopt;
        }
        // Content after the body end tag is put back into the body, as if the tag had come later.
        mode = InsertionMode::InBody;
        return std::move(token);

    case InsertionMode::InFrameset:
        if (insert_space_or_comment(token))
            return std::nullopt;
        if (is_start(token, "html"))
            return in_body(std::move(token));
        if (is_start(token, "frameset")) {
            insert_html_element(token.tag);
            return std::nullopt;
        }
        if (is_start(token, "frame")) {
            insert_html_element(token.tag);
            pop_open();
            return std::nullopt;
        }
        if (is_start(token, "noframes"))
            return in_head(std::move(token));
        if (is_end(token, "frameset")) {
            HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
            // Only the root is left, so there is no frameset to close. Returning here also keeps
            // the stack from becoming empty, which the call to back() after the pop relies on.
            if (open_elements.size() == 1)
                return std::nullopt;
            pop_open();
            // With html, frameset, frameset on the stack, the first end tag uncovers another
            // frameset and the mode stays; the second uncovers html and moves on to AfterFrameset.
            if (!context && !is_html(open_elements.back(), "frameset"))
                mode = InsertionMode::AfterFrameset;
            return std::nullopt;
        }
        // Tokens not matched above are dropped, unlike after the body, where stray content reopens
        // InBody.
        if (token.kind == TokenKind::Eof)
            done = true;
        return std::nullopt;

    case InsertionMode::AfterFrameset:
        if (insert_space_or_comment(token))
            return std::nullopt;
        if (is_start(token, "html"))
            return in_body(std::move(token));
        if (is_end(token, "html")) {
            mode = InsertionMode::AfterAfterFrameset;
            return std::nullopt;
        }
        if (is_start(token, "noframes"))
            return in_head(std::move(token));
        if (token.kind == TokenKind::Eof)
            done = true;
        return std::nullopt;

    case InsertionMode::AfterAfterBody:
        if (token.kind == TokenKind::Comment) {
            insert_comment(std::move(token.text), NodeId(0));
            return std::nullopt;
        }
        if (token.kind == TokenKind::Doctype || is_whitespace(token) || is_start(token, "html"))
            return in_body(std::move(token));
        if (token.kind == TokenKind::Eof) {
            done = true;
            return std::nullopt;
        }
        mode = InsertionMode::InBody;
        return std::move(token);

    case InsertionMode::AfterAfterFrameset:
        if (token.kind == TokenKind::Comment) {
            insert_comment(std::move(token.text), NodeId(0));
            return std::nullopt;
        }
        if (token.kind == TokenKind::Doctype || is_whitespace(token) || is_start(token, "html"))
            return in_body(std::move(token));
        if (is_start(token, "noframes"))
            return in_head(std::move(token));
        if (token.kind == TokenKind::Eof)
            done = true;
        return std::nullopt;

    case InsertionMode::InTable:
        return in_table(std::move(token));
    case InsertionMode::InTemplate:
        return in_template(std::move(token));
    // The remaining table modes share one handler, which receives the mode as an argument to tell
    // them apart.
    case InsertionMode::InTableText:
    case InsertionMode::InCaption:
    case InsertionMode::InColumnGroup:
    case InsertionMode::InTableBody:
    case InsertionMode::InRow:
    case InsertionMode::InCell:
        return table_modes(current, std::move(token));
    }
    return std::nullopt;
}

// Walks the stack from the innermost element outwards and takes the mode from the first HTML
// element that decides one. It is needed after elements were popped in bulk, when the earlier mode
// no longer fits the stack.
void TreeBuilder::reset_insertion_mode()
{
    // Tags that decide a mode; entries of other tags (and foreign ones) are passed over
    // by their kept tag id.
    static const std::array<bool, 256> deciding = [] {
        // Built once, on the first call. A name tested in the chain below must also be listed
        // here, or its entries are skipped everywhere but at the bottom. The ids of the listed
        // names must be below 256.
        std::array<bool, 256> ids {};
        for (std::string_view name : { "td", "th", "tr", "tbody", "thead", "tfoot", "caption", "colgroup", "table",
                 "template", "head", "body", "frameset", "html" })
            ids[id_of(name)] = true;
        return ids;
    }();
    for (std::size_t i = open_elements.size(); i-- > 0;) {
        // 1. The node; at the bottom of a fragment parse, the context element. Entries
        //    above the bottom that cannot decide are skipped in one search.
        if (i > 0) {
            // The bound i + 1 keeps entry i itself in the search. With html, body, table, tbody,
            // tr, b the walk starts at index 5 and jumps to tr at 4, giving InRow. When nothing is
            // found, 0 makes the bottom entry the next one judged.
            auto next = next_open_with_id(i + 1, deciding);
            i = next.value_or(0);
        }
        const bool last = i == 0;
        // The bottom of the stack in a fragment parse is just a root for the result, so the
        // context element speaks in its place: a "tr" context gives InRow.
        NodeId node = last && context ? *context : open_elements[i];

        // 2. HTML elements decide.
        std::string_view name = html_name(node);
        if (name.empty())
            continue;
        // A cell that is only the context is not on the stack and cannot be closed, so it decides
        // nothing and the result is InBody. The head is treated the same way below.
        if (name == "td" || name == "th") {
            if (!last) {
                mode = InsertionMode::InCell;
                return;
            }
        } else if (name == "tr") {
            mode = InsertionMode::InRow;
            return;
        } else if (name == "tbody" || name == "thead" || name == "tfoot") {
            mode = InsertionMode::InTableBody;
            return;
        } else if (name == "caption") {
            mode = InsertionMode::InCaption;
            return;
        } else if (name == "colgroup") {
            mode = InsertionMode::InColumnGroup;
            return;
        } else if (name == "table") {
            mode = InsertionMode::InTable;
            return;
        } else if (name == "template") {
            // The template's content may have switched modes since it was opened, so the innermost
            // recorded mode is used.
            mode = template_modes.empty() ? InsertionMode::InTemplate : template_modes.back();
            return;
        } else if (name == "head") {
            if (!last) {
                mode = InsertionMode::InHead;
                return;
            }
        } else if (name == "body") {
            mode = InsertionMode::InBody;
            return;
        } else if (name == "frameset") {
            mode = InsertionMode::InFrameset;
            return;
        } else if (name == "html") {
            // After a late template closes with just html left, head_element is set and parsing
            // resumes in AfterHead. Without a head so far, one can still be opened.
            mode = head_element ? InsertionMode::AfterHead : InsertionMode::BeforeHead;
            return;
        }
        if (last)
            break;
    }

    // 3. No decision: in body.
    mode = InsertionMode::InBody;
}

} // namespace hv::web::html::tree_builder
