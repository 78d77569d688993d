/*
 * Looks up elements by id, and the forms around them, in a tree of page elements. Each search is a
 * full `walk` whose callback keeps the first match, so with duplicate ids the earliest in walk
 * order wins. Results point into the caller's elements and are null when nothing matches.
 */
#include "hv/browser/page_search.hpp"

#include <variant>

#include "hv/browser/page_walk.hpp"

namespace hv::browser {

namespace {

const std::string& id_of(const protocol::PageElement& element)
{
    return std::visit([](const auto& kind) -> const std::string& { return kind.id; }, element.value);
}

// The first form, in walk order, that `matches`; the walk reaches an outer form before
// anything inside it.
template <typename Matches>
const protocol::PageElement::Form* first_form(const protocol::Elements& elements, Matches&& matches)
{
    const protocol::PageElement::Form* found = nullptr;
    walk(elements, [&](const protocol::PageElement& element) {
        // The callback cannot stop the walk, so later visits do nothing; without this a later form
        // would replace the first.
        if (found)
            return;
        if (auto* form = std::get_if<protocol::PageElement::Form>(&element.value); form && matches(*form))
            found = form;
    });
    return found;
}

} // namespace

const protocol::PageElement* find(const protocol::Elements& elements, std::string_view id)
{
    const protocol::PageElement* found = nullptr;
    walk(elements, [&](const protocol::PageElement& element) {
        if (!found && id_of(element) == id)
            found = &element;
    });
    return found;
}

const protocol::Elements* find_form_scope(const protocol::Elements& elements, std::string_view id)
{
    // The id may name the form itself or anything inside it; with nested forms the outermost one
    // wins.
    auto* form = first_form(elements, [&](const protocol::PageElement::Form& f) { return f.id == id || find(f.children, id); });
    return form ? &form->children : nullptr;
}

const protocol::PageAction* parent_form(const protocol::Elements& elements, std::string_view id)
{
    // Unlike `find_form_scope`, a form's own id does not count as inside it: for a form that no
    // other form holds, the result is null.
    auto* form = first_form(elements, [&](const protocol::PageElement::Form& f) { return find(f.children, id) != nullptr; });
    return form ? &form->action : nullptr;
}

} // namespace hv::browser
