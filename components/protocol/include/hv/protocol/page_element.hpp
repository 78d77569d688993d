// PageElement: one element of a native page, a tagged union of 17 kinds. A page holds
// an ordered element list, and forms and containers (form, group, row, grid, card) own
// child lists of their own, so a page's elements form a tree; copies are deep.
//
// JSON: an object whose member "kind" names the kind (in any position on input, first
// on output) beside the kind's fields, or an array of the tag followed by the fields in
// declaration order. Optional members that are absent are left out when written. An
// element nested in another element's content may give its kind by index (0 to 16).
// Reading checks shapes and value ranges only; page limits are Page::validate's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/protocol/page_action.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/protocol/style.hpp"

namespace hv::protocol {

struct PageElement;

// The kinds' records. They are named through PageElement (PageElement::Heading, ...);
// they stand outside it so that their defaults hold while the union is being declared.
namespace page_elements {

// Text kinds.
struct Heading {
    std::string id;
    std::string text;
    std::uint8_t level = 0; // 1 to 6 on a valid page
};
struct Text {
    std::string id;
    std::string text;
};

// Elements a page is acted on through.
struct Link {
    std::string id;
    std::string text;
    std::string url;
    std::optional<Style> style;
};
struct Button {
    std::string id;
    std::string text;
    PageAction action;
    std::optional<Style> style;
};
struct Input {
    std::string id;
    std::string label;
    std::string value;
    std::string placeholder; // "" when not given
};
struct Form {
    std::string id;
    PageAction action;
    std::vector<PageElement> children;
};

// Containers and styled text.
struct Group {
    std::string id;
    std::vector<PageElement> children;
};
struct Row {
    std::string id;
    std::vector<PageElement> children;
    std::uint32_t gap = 0;
    std::string align; // "center", "end", "stretch"; anything else is the near edge
    Style style;
};
struct Grid {
    std::string id;
    std::uint32_t columns = 0;
    std::vector<PageElement> children;
    std::uint32_t gap = 0;
    Style style;
};
struct Card {
    std::string id;
    std::vector<PageElement> children;
    Style style;
    std::optional<PageAction> action;
};
struct Styled {
    std::string id;
    std::string text;
    Style style;
};

// Media and decoration.
struct Image {
    std::string id; // also the key under which the browser keeps the loaded picture
    std::string source;
    std::string alt;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<Style> style;
    std::optional<PageAction> action;
};
struct Thumbnail {
    std::string id;
    std::string label; // its accessible name
    Style style;
    std::optional<PageAction> action;
};
struct Badge {
    std::string id;
    std::string text;
    Style style;
};
struct Divider {
    std::string id;
    Style style;
};
struct Icon {
    std::string id;
    std::string name;  // one of the icon names
    std::string label; // its accessible name
    Style style;
    std::optional<PageAction> action;
};
struct Spacer {
    std::string id;
    std::uint32_t height = 0;
};

HV_JSON_DECLARE_VARIANT(Heading);
HV_JSON_DECLARE_VARIANT(Text);
HV_JSON_DECLARE_VARIANT(Link);
HV_JSON_DECLARE_VARIANT(Button);
HV_JSON_DECLARE_VARIANT(Input);
HV_JSON_DECLARE_VARIANT(Form);
HV_JSON_DECLARE_VARIANT(Group);
HV_JSON_DECLARE_VARIANT(Image);
HV_JSON_DECLARE_VARIANT(Row);
HV_JSON_DECLARE_VARIANT(Grid);
HV_JSON_DECLARE_VARIANT(Card);
HV_JSON_DECLARE_VARIANT(Styled);
HV_JSON_DECLARE_VARIANT(Thumbnail);
HV_JSON_DECLARE_VARIANT(Badge);
HV_JSON_DECLARE_VARIANT(Divider);
HV_JSON_DECLARE_VARIANT(Icon);
HV_JSON_DECLARE_VARIANT(Spacer);

} // namespace page_elements

struct PageElement {
    using Heading = page_elements::Heading;
    using Text = page_elements::Text;
    using Link = page_elements::Link;
    using Button = page_elements::Button;
    using Input = page_elements::Input;
    using Form = page_elements::Form;
    using Group = page_elements::Group;
    using Row = page_elements::Row;
    using Grid = page_elements::Grid;
    using Card = page_elements::Card;
    using Styled = page_elements::Styled;
    using Image = page_elements::Image;
    using Thumbnail = page_elements::Thumbnail;
    using Badge = page_elements::Badge;
    using Divider = page_elements::Divider;
    using Icon = page_elements::Icon;
    using Spacer = page_elements::Spacer;

    // The kinds in their declared order; the index is the kind's position in it.
    std::variant<Heading, Text, Link, Button, Input, Form, Group, Image, Row, Grid, Card, Styled, Thumbnail,
        Badge, Divider, Icon, Spacer>
        value;
};
HV_JSON_DECLARE(PageElement);

// An element list: a page's elements or a container's children, in display order.
using Elements = std::vector<PageElement>;

// Reads an element list from a generic JSON value, which it takes over. The entries
// must name their kinds by tag text (their children may also use indices). Fails with
// a "serialization" SimError on the first entry that does not read; nothing partial.
Result<Elements> elements_from_value(json::Value value);

// The JSON array of the list's element objects, each with its members in name order.
json::Value elements_to_value(const Elements& elements);

// Writes the member `name` ("elements", "children") with the list into the object
// being written, in compact text; a writer whose sink is a Digest makes the
// fingerprint of the same bytes. Cannot fail.
void write_elements_member(json::Writer& writer, std::string_view name, const Elements& elements);

} // namespace hv::protocol
