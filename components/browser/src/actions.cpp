// Actions on the active tab's page: clicks, keys, a native element's action, filling,
// typing, submitting and scrolling. Native pages are interpreted here; HTML documents
// will report their own outcomes, and scripted ones take the actions as events.
#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/browser/page_search.hpp"
#include "hv/browser/page_walk.hpp"
#include "hv/network/form_urlencoded.hpp"
#include "loading.hpp"

namespace hv::browser {

using loading::failure;

using protocol::ErrorCode;
using protocol::HttpRequest;
using protocol::PageAction;
using protocol::PageElement;
using protocol::SimError;

namespace {

// FIXME(documents): the seam where HTML documents take the actions: unscripted ones
// report an outcome to carry out, scripted ones run the action as events in a script
// turn. No entry holds a document yet.
std::unexpected<SimError> no_documents() { return failure(ErrorCode::invalid, std::string(documents_unavailable)); }

// The ids of the inputs among `elements`, in document order.
std::vector<std::string> input_ids(const protocol::Elements& elements)
{
    std::vector<std::string> ids;
    walk(elements, [&](const PageElement& element) {
        if (auto* input = std::get_if<PageElement::Input>(&element.value))
            ids.push_back(input->id);
    });
    return ids;
}

// Removes the last character of `value`: one well-formed UTF-8 sequence, or one byte of
// a text that ends ill-formed.
void remove_last_character(std::string& value)
{
    for (std::size_t length = 1; length <= std::min<std::size_t>(4, value.size()); ++length) {
        if (utf8::well_formed_length(value, value.size() - length) == length) {
            value.resize(value.size() - length);
            return;
        }
    }
    if (!value.empty())
        value.pop_back();
}

} // namespace

protocol::Result<void> BrowserState::click(const std::string& id, const Fetch& fetch)
{
    // 1. Something must be on show.
    if (!current_entry())
        return failure(ErrorCode::not_found, "element " + id);
    if (document())
        return no_documents();

    // 2. The first element of the id, acted on by its kind. A copy: the load that may
    //    follow replaces the page it stands in.
    const PageElement* found = find(page()->elements, id);
    if (!found)
        return failure(ErrorCode::not_found, "element " + id);
    PageElement element = *found;
    auto act = [&](std::optional<PageAction>& action) -> protocol::Result<void> {
        if (!action)
            return failure(ErrorCode::invalid, "element is not interactive");
        return perform(std::move(*action), id, fetch);
    };
    return std::visit(
        [&]<typename Kind>(Kind& kind) -> protocol::Result<void> {
            if constexpr (std::is_same_v<Kind, PageElement::Link>) {
                // A link's address is resolved against the page, never read as
                // address-bar text (which would take "page2?x=1" for a search).
                return navigate_url(kind.url, fetch);
            } else if constexpr (std::is_same_v<Kind, PageElement::Button> || std::is_same_v<Kind, PageElement::Form>) {
                return perform(std::move(kind.action), id, fetch);
            } else if constexpr (std::is_same_v<Kind, PageElement::Input>) {
                active_tab().focused = id;
                return {};
            } else if constexpr (std::is_same_v<Kind, PageElement::Image> || std::is_same_v<Kind, PageElement::Card>
                || std::is_same_v<Kind, PageElement::Thumbnail> || std::is_same_v<Kind, PageElement::Icon>) {
                return act(kind.action);
            } else {
                return failure(ErrorCode::invalid, "element is not interactive");
            }
        },
        element.value);
}

protocol::Result<void> BrowserState::key(std::string_view key, const Fetch& fetch)
{
    if (document())
        return no_documents();
    Tab& tab = active_tab();
    const protocol::Page* shown = page();

    // 1. Tab moves the focus to the next input, round to the first.
    if (key == "Tab") {
        std::vector<std::string> ids = shown ? input_ids(shown->elements) : std::vector<std::string>();
        if (ids.empty())
            return {};
        std::size_t next = 0;
        if (tab.focused) {
            if (auto at = std::ranges::find(ids, *tab.focused); at != ids.end())
                next = (static_cast<std::size_t>(at - ids.begin()) + 1) % ids.size();
        }
        tab.focused = ids[next];
        return {};
    }

    // 2. Every other key needs a focused input.
    if (!tab.focused)
        return failure(ErrorCode::invalid, "no focused input");

    // 3. Enter submits the focused input's form.
    if (key == "Enter") {
        const PageAction* action = shown ? parent_form(shown->elements, *tab.focused) : nullptr;
        if (!action)
            return failure(ErrorCode::invalid, "input has no form");
        std::string focused = *tab.focused;
        return perform(*action, focused, fetch);
    }

    // 4. Backspace takes one character off the focused value; a focus without a value
    //    has nothing to take.
    if (key == "Backspace") {
        if (auto field = tab.fields.find(*tab.focused); field != tab.fields.end())
            remove_last_character(field->second);
        return {};
    }

    // 5. Nothing else is a key of native pages.
    return failure(ErrorCode::invalid, "unsupported browser key " + std::string(key));
}

protocol::Result<void> BrowserState::perform(PageAction action, std::string_view id, const Fetch& fetch)
{
    const Tab& tab = active_tab();

    // 1. The action's own fields; a value "$name" stands for the tab's value of the
    //    input "name" (kept as written when there is none). Only these are references.
    std::map<std::string, std::string> fields = std::move(action.fields);
    for (auto& [name, value] : fields) {
        if (!value.starts_with('$'))
            continue;
        if (auto input = tab.fields.find(value.substr(1)); input != tab.fields.end())
            value = input->second;
    }

    // 2. The values of the inputs of the form that holds the element (or is it), as typed.
    if (const protocol::Page* shown = page()) {
        if (const protocol::Elements* scope = find_form_scope(shown->elements, id)) {
            for (const std::string& input : input_ids(*scope)) {
                if (auto value = tab.fields.find(input); value != tab.fields.end())
                    fields.insert_or_assign(input, value->second);
            }
        }
    }

    // 3. The target, against the page on show.
    network::Url url = HV_TRY(resolve(action.url));

    // 4. The fields in name order, as a GET's query or a form body.
    std::vector<network::FormPair> pairs(fields.begin(), fields.end());
    std::string method = ascii::to_upper(action.method);
    HttpRequest request;
    request.method = method;
    if (method == "GET") {
        if (!pairs.empty()) {
            std::string encoded = network::form_serialize(pairs);
            url.query = url.query && !url.query->empty() ? *url.query + "&" + encoded : encoded;
        }
        request.url = url.href();
    } else {
        request.url = url.href();
        request.headers.emplace("content-type", "application/x-www-form-urlencoded");
        request.body = to_bytes(network::form_serialize(pairs));
    }

    // 5. Loaded as a new entry.
    return request_with(std::move(request), fetch, LoadOptions {});
}

// Filling and typing on native pages and empty tabs need no fetch function.
// FIXME(documents): on a scripted document they become focus, value, click and typing
// events run through a script turn, whose navigations then go out through `fetch`.

protocol::Result<void> BrowserState::fill_with(const std::string& id, std::string value, const Fetch& /* fetch */)
{
    return fill(id, std::move(value));
}

protocol::Result<void> BrowserState::text_with(std::string_view typed, const Fetch& /* fetch */)
{
    return text(typed);
}

protocol::Result<void> BrowserState::submit(const std::string& id, const Fetch& fetch)
{
    if (!current_entry())
        return failure(ErrorCode::not_found, "form");
    if (document())
        return no_documents();

    // Only a form's own id submits a native form.
    const PageElement* found = find(page()->elements, id);
    const auto* form = found ? std::get_if<PageElement::Form>(&found->value) : nullptr;
    if (!form)
        return failure(ErrorCode::not_found, "form");
    PageAction action = form->action;
    return perform(std::move(action), id, fetch);
}

bool BrowserState::scroll_pane_with(std::string_view target, std::int32_t offset, bool horizontal, const Fetch& /* fetch */)
{
    // FIXME(documents): a scripted page takes the offset as a scroll event.
    return scroll_pane(target, offset, horizontal);
}

} // namespace hv::browser
