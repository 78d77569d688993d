/*
 * Gives page elements their JSON form. Each kind has its own member list, and the tagged union
 * picks the list by the text under "kind" and keeps the result in PageElement::value. Containers
 * hold further elements in children, so reading and writing recurse through the same union. The
 * functions at the end read, build or stream a whole element list. Rules such as unique ids or a
 * heading level of 1 to 6 are checked separately by Page::validate.
 */
#include "hv/protocol/page_element.hpp"

#include "hv/json/record.hpp"
#include "hv/protocol/read_json.hpp"
#include "hv/protocol/page_action.hpp"
#include "hv/protocol/style.hpp"

namespace hv::protocol {

namespace page_elements {

using E = PageElement;

// The style of a link, button or image is optional and omitted when unset. The other styled kinds
// always hold a Style, hence or_default there, and validation likewise tests for presence only in
// the first group. A field missing from its list here would not reach the JSON.
HV_JSON_VARIANT(E::Heading, "PageElement::Heading",
    field("id", &E::Heading::id),
    field("text", &E::Heading::text),
    field("level", &E::Heading::level))

HV_JSON_VARIANT(E::Text, "PageElement::Text",
    field("id", &E::Text::id),
    field("text", &E::Text::text))

HV_JSON_VARIANT(E::Link, "PageElement::Link",
    field("id", &E::Link::id),
    field("text", &E::Link::text),
    field("url", &E::Link::url),
    field("style", &E::Link::style).omit_if_absent())

HV_JSON_VARIANT(E::Button, "PageElement::Button",
    field("id", &E::Button::id),
    field("text", &E::Button::text),
    field("action", &E::Button::action),
    field("style", &E::Button::style).omit_if_absent())

HV_JSON_VARIANT(E::Input, "PageElement::Input",
    field("id", &E::Input::id),
    field("label", &E::Input::label),
    field("value", &E::Input::value),
    field("placeholder", &E::Input::placeholder).or_default())

HV_JSON_VARIANT(E::Form, "PageElement::Form",
    field("id", &E::Form::id),
    field("action", &E::Form::action),
    field("children", &E::Form::children))

HV_JSON_VARIANT(E::Group, "PageElement::Group",
    field("id", &E::Group::id),
    field("children", &E::Group::children))

HV_JSON_VARIANT(E::Image, "PageElement::Image",
    field("id", &E::Image::id),
    field("source", &E::Image::source),
    field("alt", &E::Image::alt),
    field("width", &E::Image::width),
    field("height", &E::Image::height),
    field("style", &E::Image::style).omit_if_absent(),
    field("action", &E::Image::action).omit_if_absent())

HV_JSON_VARIANT(E::Row, "PageElement::Row",
    field("id", &E::Row::id),
    field("children", &E::Row::children),
    field("gap", &E::Row::gap).or_default(),
    field("align", &E::Row::align).or_default(),
    field("style", &E::Row::style).or_default())

HV_JSON_VARIANT(E::Grid, "PageElement::Grid",
    field("id", &E::Grid::id),
    field("columns", &E::Grid::columns),
    field("children", &E::Grid::children),
    field("gap", &E::Grid::gap).or_default(),
    field("style", &E::Grid::style).or_default())

HV_JSON_VARIANT(E::Card, "PageElement::Card",
    field("id", &E::Card::id),
    field("children", &E::Card::children),
    field("style", &E::Card::style).or_default(),
    field("action", &E::Card::action).omit_if_absent())

HV_JSON_VARIANT(E::Styled, "PageElement::Styled",
    field("id", &E::Styled::id),
    field("text", &E::Styled::text),
    field("style", &E::Styled::style).or_default())

HV_JSON_VARIANT(E::Thumbnail, "PageElement::Thumbnail",
    field("id", &E::Thumbnail::id),
    field("label", &E::Thumbnail::label),
    field("style", &E::Thumbnail::style).or_default(),
    field("action", &E::Thumbnail::action).omit_if_absent())

HV_JSON_VARIANT(E::Badge, "PageElement::Badge",
    field("id", &E::Badge::id),
    field("text", &E::Badge::text),
    field("style", &E::Badge::style).or_default())

HV_JSON_VARIANT(E::Divider, "PageElement::Divider",
    field("id", &E::Divider::id),
    field("style", &E::Divider::style).or_default())

HV_JSON_VARIANT(E::Icon, "PageElement::Icon",
    field("id", &E::Icon::id),
    field("name", &E::Icon::name),
    field("label", &E::Icon::label),
    field("style", &E::Icon::style).or_default(),
    field("action", &E::Icon::action).omit_if_absent())

HV_JSON_VARIANT(E::Spacer, "PageElement::Spacer",
    field("id", &E::Spacer::id),
    field("height", &E::Spacer::height).or_default())

} // namespace page_elements

using E = PageElement;

// Documents store these texts, so they must stay stable: {"kind": "spacer", "id": "s1"} selects
// E::Spacer and leaves its height at the default. A new kind needs a member list above, an
// alternative here and a branch in ElementWalk::check, whose last static_assert otherwise stops
// the build.
HV_JSON_TAGGED_UNION(PageElement, "PageElement", "kind", &PageElement::value,
    alternative<E::Heading>("heading"),
    alternative<E::Text>("text"),
    alternative<E::Link>("link"),
    alternative<E::Button>("button"),
    alternative<E::Input>("input"),
    alternative<E::Form>("form"),
    alternative<E::Group>("group"),
    alternative<E::Image>("image"),
    alternative<E::Row>("row"),
    alternative<E::Grid>("grid"),
    alternative<E::Card>("card"),
    alternative<E::Styled>("styled"),
    alternative<E::Thumbnail>("thumbnail"),
    alternative<E::Badge>("badge"),
    alternative<E::Divider>("divider"),
    alternative<E::Icon>("icon"),
    alternative<E::Spacer>("spacer"))

Result<Elements> elements_from_value(json::Value value)
{
    // The value is already parsed, so a failure here is about its shape, not about JSON syntax,
    // and comes back as the error of the Result.
    return read_json_value<Elements>(value);
}

// Builds a value tree in memory; write_elements_member sends the same list straight to a writer
// instead.
json::Value elements_to_value(const Elements& elements)
{
    return json::to_value(elements);
}

// Adds one member to an object that the caller has already opened and must close afterwards.
void write_elements_member(json::Writer& writer, std::string_view name, const Elements& elements)
{
    // The key has to come first, since the codec writes only the value that belongs to it.
    writer.key(name);
    json::Codec<Elements>::write(writer, elements);
}

} // namespace hv::protocol
