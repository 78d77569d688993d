// The table insertion modes (in table, in table text, in caption, in column group, in
// table body, in row, in cell) and the in template mode.
#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/web/html/tree_builder.hpp"
#include "tok.hpp"

namespace hv::web::html::tree_builder {

bool TreeBuilder::has_template_on_stack() const { return open_count_of("template") > 0; }

// A fragment parse keeps its context element in `context` and not on the stack, so a template
// given as context has to be asked for separately.
bool TreeBuilder::parsing_template_contents() const
{
    return has_template_on_stack() || (context && is_html(*context, "template"));
}

// Pops until a table, template or html element is current and leaves that one open. With html,
// body, table, tbody, tr open, tr and tbody go and table becomes current, ready to take a caption,
// colgroup or section.
void TreeBuilder::clear_stack_to_table_context()
{
    HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
    while (!open_elements.empty()) {
        std::string_view name = html_name(open_elements.back());
        if (name == "table" || name == "template" || name == "html")
            return;
        pop_open();
    }
}

// Stops at a section, which stays open: with table, tbody, tr open, just tr goes. Callers that
// want the section closed as well pop once more afterwards.
void TreeBuilder::clear_stack_to_table_body_context()
{
    HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
    while (!open_elements.empty()) {
        std::string_view name = html_name(open_elements.back());
        if (name == "tbody" || name == "tfoot" || name == "thead" || name == "template" || name == "html")
            return;
        pop_open();
    }
}

// Stops at the open tr. Template is a stop here too, so a cell can be inserted directly into a
// template's contents without a row around it.
void TreeBuilder::clear_stack_to_table_row_context()
{
    HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
    while (!open_elements.empty()) {
        std::string_view name = html_name(open_elements.back());
        if (name == "tr" || name == "template" || name == "html")
            return;
        pop_open();
    }
}

// Needs an open td or th: the loop has no other stop, and without a cell it would empty the stack.
void TreeBuilder::close_cell()
{
    generate_implied_end_tags();
    while (!open_elements.empty()) {
        std::string_view name = html_name(open_elements.back());
        // Decided before the pop, because afterwards back() is a different element and the cell
        // itself has to go too.
        bool cell = name == "td" || name == "th";
        pop_open();
        if (cell)
            break;
    }
    // Drops the formatting entries made since the marker pushed when the cell opened, so that a b
    // left open in one cell is not reconstructed in the next.
    clear_afe_to_marker();
    mode = InsertionMode::InRow;
}

// A returned token is to be handled again under the mode now set; nullopt means it is used up. The
// table body and row modes fall back to here as well, so `mode` on entry need not be InTable.
std::optional<Tok> TreeBuilder::in_table(Tok&& token)
{
    HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
    switch (token.kind) {
    case TokenKind::Characters: {
        std::string_view current = html_name(open_elements.back());
        // Text directly inside table structure is collected first, since its place depends on all
        // of it. With another element current it goes straight to the in body rules below.
        if (current == "table" || current == "tbody" || current == "tfoot" || current == "thead" || current == "tr"
            || current == "template") {
            pending_table_text.clear();
            table_text_nonspace = false;
            // Remembered because the text may have come up in a table body or row, and that mode
            // has to resume once the text is flushed.
            original_mode = mode;
            mode = InsertionMode::InTableText;
            return std::move(token);
        }
        break;
    }
    case TokenKind::Comment:
        insert_comment(std::move(token.text));
        return std::nullopt;
    case TokenKind::Doctype:
        return std::nullopt;
    case TokenKind::StartTag: {
        const std::string& name = token.tag.name;
        if (name == "caption") {
            clear_stack_to_table_context();
            // Matched by clear_afe_to_marker when the caption closes, which keeps formatting
            // opened in the caption from leaking into the table.
            push_marker();
            insert_html_element(token.tag);
            mode = InsertionMode::InCaption;
            return std::nullopt;
        }
        if (name == "colgroup") {
            clear_stack_to_table_context();
            insert_html_element(token.tag);
            mode = InsertionMode::InColumnGroup;
            return std::nullopt;
        }
        if (name == "col") {
            clear_stack_to_table_context();
            // A col without a colgroup gets one made for it; the token then goes round again and
            // is inserted by the column group mode.
            insert_html_element_named("colgroup");
            mode = InsertionMode::InColumnGroup;
            return std::move(token);
        }
        if (name == "tbody" || name == "tfoot" || name == "thead") {
            clear_stack_to_table_context();
            insert_html_element(token.tag);
            mode = InsertionMode::InTableBody;
            return std::nullopt;
        }
        if (name == "td" || name == "th" || name == "tr") {
            clear_stack_to_table_context();
            // Missing levels are filled in one per round. For a td directly in a table, tbody is
            // made here, the table body mode makes the tr, and the row mode inserts the td itself.
            insert_html_element_named("tbody");
            mode = InsertionMode::InTableBody;
            return std::move(token);
        }
        if (name == "table") {
            if (!has_in_table_scope("table"))
                return std::nullopt;
            // A table start tag directly inside a table ends the open one, and the token is then
            // handled again where that table stood, so the two become siblings instead of nesting.
            pop_until("table");
            reset_insertion_mode();
            return std::move(token);
        }
        if (name == "style" || name == "script" || name == "template")
            return in_head(std::move(token));
        // A hidden input stays where it is in the table. Other inputs fall through to the foster
        // parenting below and land outside it.
        if (name == "input" && has_hidden_type(token.tag)) {
            insert_html_element(token.tag);
            pop_open();
            return std::nullopt;
        }
        if (name == "form") {
            // Template contents neither consult nor set the form pointer, so a form there is
            // accepted even while another is open outside.
            const bool in_template = parsing_template_contents();
            if (form_element && !in_template)
                return std::nullopt;
            NodeId form = insert_html_element(token.tag);
            if (!in_template)
                form_element = form;
            // The form is closed at once and stays empty in the tree; later controls can be tied
            // to it just through `form_element`.
            pop_open();
            return std::nullopt;
        }
        break;
    }
    case TokenKind::EndTag: {
        const std::string& name = token.tag.name;
        if (name == "table") {
            if (!has_in_table_scope("table"))
                return std::nullopt;
            pop_until("table");
            reset_insertion_mode();
            return std::nullopt;
        }
        // Dropped here so that these stray end tags do not reach the in body rules, where they
        // could act on elements outside the table.
        if (name_in(token, { "body", "caption", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr" }))
            return std::nullopt;
        if (name == "template")
            return in_head(std::move(token));
        break;
    }
    case TokenKind::Eof:
        return in_body(std::move(token));
    }

    // Anything else: the in body rules, with foster parenting.
    foster_parenting = true;
    // The flag covers this one call, so the result is held until it is off again. For a b start
    // tag in a table, the element is placed before the table and not in it.
    auto result = in_body(std::move(token));
    foster_parenting = false;
    return result;
}

void TreeBuilder::flush_table_text()
{
    // The member is emptied before anything is inserted; clear() is needed because a moved-from
    // string has no guaranteed contents.
    std::string text = std::move(pending_table_text);
    pending_table_text.clear();
    // Without a character of class Other the text stays inside the table at the current node, in
    // one piece.
    if (!table_text_nonspace) {
        if (!text.empty())
            insert_text(text);
        return;
    }
    // One such character sends the whole text out, spaces included: for " a" both the space run
    // and the "a" run are foster parented, in order. The text is cut again because the in body
    // rules expect runs of one class.
    for_each_run(text, [&](std::string_view run, CharClass cls) {
        foster_parenting = true;
        in_body(make_characters(run, cls));
        foster_parenting = false;
        return true;
    });
}

// Handles the mode passed as `current`, while changes go to `mode`. Most branches that close
// something implied return the token, so a single tag can close several levels, one per round.
std::optional<Tok> TreeBuilder::table_modes(InsertionMode current, Tok&& token)
{
    switch (current) {
    case InsertionMode::InTableText:
        if (is_characters(token)) {
            // U+0000 is dropped without counting as non-space, so it does not push whitespace out
            // of the table.
            if (token.char_class == CharClass::Null)
                return std::nullopt;
            if (token.char_class == CharClass::Other)
                table_text_nonspace = true;
            // parse_step sends text in runs of one class, so " a" arrives as two tokens; neither
            // can be placed until the run of character tokens is over.
            pending_table_text += token.text;
            return std::nullopt;
        }
        // The first token of another kind ends the text. Flushing comes before that token is
        // handled again, or the text would land after whatever the token inserts.
        flush_table_text();
        mode = original_mode;
        return std::move(token);

    case InsertionMode::InCaption: {
        // Pops through the caption itself. Both uses test for a caption in table scope first,
        // without which the loop would empty the stack.
        auto close_caption = [&] {
            generate_implied_end_tags();
            while (!open_elements.empty()) {
                bool caption = is_html(open_elements.back(), "caption");
                pop_open();
                if (caption)
                    break;
            }
            clear_afe_to_marker();
            mode = InsertionMode::InTable;
        };
        if (is_end(token, "caption")) {
            if (has_in_table_scope("caption"))
                close_caption();
            return std::nullopt;
        }
        // The caption's end tag may be left out: a tr start tag closes the caption here, then goes
        // to the table mode, which makes a tbody for it.
        if (is_end(token, "table")
            || is_start_in(token, { "caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr" })) {
            if (!has_in_table_scope("caption"))
                return std::nullopt;
            close_caption();
            return std::move(token);
        }
        if (is_end_in(token, { "body", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr" }))
            return std::nullopt;
        return in_body(std::move(token));
    }

    case InsertionMode::InColumnGroup:
        if (insert_space_or_comment(token))
            return std::nullopt;
        if (is_start(token, "html"))
            return in_body(std::move(token));
        if (is_start(token, "col")) {
            insert_html_element(token.tag);
            pop_open();
            return std::nullopt;
        }
        if (is_end(token, "colgroup")) {
            // The current node need not be a colgroup: in_template can set this mode with the
            // template itself current, and then the end tag is ignored.
            if (is_html(open_elements.back(), "colgroup")) {
                pop_open();
                mode = InsertionMode::InTable;
            }
            return std::nullopt;
        }
        if (is_end(token, "col"))
            return std::nullopt;
        if (is_start(token, "template") || is_end(token, "template"))
            return in_head(std::move(token));
        if (token.kind == TokenKind::Eof)
            return in_body(std::move(token));
        HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
        // In a template with no colgroup open there is nothing to close, so the token is dropped.
        // Otherwise the colgroup ends by implication and the token goes to the table mode.
        if (!is_html(open_elements.back(), "colgroup"))
            return std::nullopt;
        pop_open();
        mode = InsertionMode::InTable;
        return std::move(token);

    case InsertionMode::InTableBody:
        if (is_start(token, "tr")) {
            clear_stack_to_table_body_context();
            insert_html_element(std::move(token.tag));
            mode = InsertionMode::InRow;
            return std::nullopt;
        }
        if (is_start_in(token, { "th", "td" })) {
            clear_stack_to_table_body_context();
            insert_html_element_named("tr");
            mode = InsertionMode::InRow;
            return std::move(token);
        }
        if (is_end_in(token, { "tbody", "tfoot", "thead" })) {
            // The end tag has to name a section that is open: a thead end tag inside a tbody is
            // ignored.
            if (!has_in_table_scope(token.tag.name))
                return std::nullopt;
            clear_stack_to_table_body_context();
            // The clearing above left the section current, so this one pop closes it.
            pop_open();
            mode = InsertionMode::InTable;
            return std::nullopt;
        }
        if (is_start_in(token, { "caption", "col", "colgroup", "tbody", "tfoot", "thead" }) || is_end(token, "table")) {
            // With no section in scope, as can happen in template contents, there is nothing to
            // close and the token is dropped.
            if (!has_in_table_scope("tbody") && !has_in_table_scope("thead") && !has_in_table_scope("tfoot"))
                return std::nullopt;
            clear_stack_to_table_body_context();
            pop_open();
            mode = InsertionMode::InTable;
            return std::move(token);
        }
        if (is_end_in(token, { "body", "caption", "col", "colgroup", "html", "td", "th", "tr" }))
            return std::nullopt;
        return in_table(std::move(token));

    case InsertionMode::InRow:
        if (is_start_in(token, { "th", "td" })) {
            clear_stack_to_table_row_context();
            insert_html_element(std::move(token.tag));
            mode = InsertionMode::InCell;
            push_marker();
            return std::nullopt;
        }
        if (is_end(token, "tr")) {
            if (!has_in_table_scope("tr"))
                return std::nullopt;
            clear_stack_to_table_row_context();
            pop_open();
            mode = InsertionMode::InTableBody;
            return std::nullopt;
        }
        // A new tr ends the open one. If a cell is still open, the cell mode closes it first, then
        // this branch closes the row, and the table body mode inserts the new tr.
        if (is_start_in(token, { "caption", "col", "colgroup", "tbody", "tfoot", "thead", "tr" }) || is_end(token, "table")) {
            if (!has_in_table_scope("tr"))
                return std::nullopt;
            clear_stack_to_table_row_context();
            pop_open();
            mode = InsertionMode::InTableBody;
            return std::move(token);
        }
        if (is_end_in(token, { "tbody", "tfoot", "thead" })) {
            // Two tests for two needs: the section must be open for its end tag to mean something,
            // and a tr must be open for the row to be closed before it.
            if (!has_in_table_scope(token.tag.name) || !has_in_table_scope("tr"))
                return std::nullopt;
            clear_stack_to_table_row_context();
            pop_open();
            mode = InsertionMode::InTableBody;
            return std::move(token);
        }
        if (is_end_in(token, { "body", "caption", "col", "colgroup", "html", "td", "th" }))
            return std::nullopt;
        return in_table(std::move(token));

    case InsertionMode::InCell:
        if (is_end_in(token, { "td", "th" })) {
            const std::string name = token.tag.name;
            // The name has to match an open cell, so a th end tag does not close a td.
            if (!has_in_table_scope(name))
                return std::nullopt;
            generate_implied_end_tags();
            pop_until(name);
            clear_afe_to_marker();
            mode = InsertionMode::InRow;
            return std::nullopt;
        }
        if (is_start_in(token, { "caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr" })) {
            if (!has_in_table_scope("td") && !has_in_table_scope("th"))
                return std::nullopt;
            close_cell();
            return std::move(token);
        }
        if (is_end_in(token, { "body", "caption", "col", "colgroup", "html" }))
            return std::nullopt;
        // An end tag from further out closes the cell and is tried again. A table end tag in a
        // cell thus ends the cell here, then the row, then the section, and finally the table in
        // in_table.
        if (is_end_in(token, { "table", "tbody", "tfoot", "thead", "tr" })) {
            if (!has_in_table_scope(token.tag.name))
                return std::nullopt;
            close_cell();
            return std::move(token);
        }
        return in_body(std::move(token));

    default:
        return std::nullopt;
    }
}

std::optional<Tok> TreeBuilder::in_template(Tok&& token)
{
    // Replaces the top entry instead of adding one, so that leaving a template still takes off a
    // single entry.
    auto replace_mode = [&](InsertionMode next) {
        if (!template_modes.empty())
            template_modes.pop_back();
        template_modes.push_back(next);
        mode = next;
    };
    switch (token.kind) {
    case TokenKind::Characters:
    case TokenKind::Comment:
    case TokenKind::Doctype:
        return in_body(std::move(token));
    case TokenKind::StartTag: {
        const std::string& name = token.tag.name;
        if (name_in(token, { "base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template", "title" }))
            return in_head(std::move(token));
        // The first telling start tag decides what the template holds. A td selects the row mode,
        // and on its second round the td goes straight under the template, with no tbody or tr
        // made.
        if (name_in(token, { "caption", "colgroup", "tbody", "tfoot", "thead" }))
            replace_mode(InsertionMode::InTable);
        else if (name == "col")
            replace_mode(InsertionMode::InColumnGroup);
        else if (name == "tr")
            replace_mode(InsertionMode::InTableBody);
        else if (name == "td" || name == "th")
            replace_mode(InsertionMode::InRow);
        else
            replace_mode(InsertionMode::InBody);
        return std::move(token);
    }
    case TokenKind::EndTag:
        if (token.tag.name == "template")
            return in_head(std::move(token));
        return std::nullopt;
    case TokenKind::Eof:
        // No open template is left, as when a template was just the context of a fragment parse,
        // so the parse ends here.
        if (!has_template_on_stack()) {
            done = true;
            return std::nullopt;
        }
        pop_until("template");
        clear_afe_to_marker();
        // The closed template's mode goes before the reset, so that the reset sees the entry of
        // the template around it, if there is one.
        if (!template_modes.empty())
            template_modes.pop_back();
        reset_insertion_mode();
        // The end of input is handled again after each unclosed template; nested ones close one
        // per round, innermost first.
        return std::move(token);
    }
    return std::nullopt;
}

} // namespace hv::web::html::tree_builder
