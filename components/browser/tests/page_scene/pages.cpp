/*
 * Supplies ready-made page elements, styles and a layout for the page layout tests, and searches
 * the scenes that result. Each element builder moves its arguments into one alternative of the
 * PageElement variant and gives fixed values to what a test does not choose, such as "/to" or "an
 * icon". Container builders take finished children by value, so a test writes a page as nested
 * calls. Fixture holds the layout and its maps, while find_node, node_named and text_of read the
 * drawn nodes.
 */
#include "pages.hpp"

#include <utility>
#include <variant>

namespace hv::browser::page_scene::testing {

PageElement heading(std::string id, std::string text, std::uint8_t level)
{
    return { PageElement::Heading { std::move(id), std::move(text), level } };
}
PageElement text(std::string id, std::string words) { return { PageElement::Text { std::move(id), std::move(words) } }; }
// Links share the relative target "/to", so tests tell them apart by id, words or style.
PageElement hyperlink(std::string id, std::string words, std::optional<Style> style)
{
    return { PageElement::Link { std::move(id), std::move(words), "/to", std::move(style) } };
}
PageElement button(std::string id, std::string words, std::optional<Style> style)
{
    return { PageElement::Button { std::move(id), std::move(words), { "POST", "/b", {} }, std::move(style) } };
}
PageElement input(std::string id, std::string label, std::string placeholder)
{
    return { PageElement::Input { std::move(id), std::move(label), "", std::move(placeholder) } };
}
PageElement image(std::string id, std::uint32_t width, std::uint32_t height, std::optional<Style> style,
                  std::optional<PageAction> action)
{
    return { PageElement::Image { std::move(id), "/i.png", "a picture", width, height, std::move(style), std::move(action) } };
}
PageElement styled(std::string id, std::string words, Style style)
{
    return { PageElement::Styled { std::move(id), std::move(words), std::move(style) } };
}
PageElement thumbnail(std::string id, std::string label, Style style, std::optional<PageAction> action)
{
    return { PageElement::Thumbnail { std::move(id), std::move(label), std::move(style), std::move(action) } };
}
PageElement badge(std::string id, std::string label, Style style)
{
    return { PageElement::Badge { std::move(id), std::move(label), std::move(style) } };
}
PageElement divider(std::string id, Style style) { return { PageElement::Divider { std::move(id), std::move(style) } }; }
PageElement icon(std::string id, std::string name, Style style)
{
    return { PageElement::Icon { std::move(id), std::move(name), "an icon", std::move(style), std::nullopt } };
}
PageElement spacer(std::string id, std::uint32_t height) { return { PageElement::Spacer { std::move(id), height } }; }
PageElement group(std::string id, std::vector<PageElement> children)
{
    return { PageElement::Group { std::move(id), std::move(children) } };
}
PageElement form(std::string id, std::vector<PageElement> children)
{
    return { PageElement::Form { std::move(id), { "POST", "/f", {} }, std::move(children) } };
}
// gap and align come last here so that they can have defaults, but Row takes them before the
// style. The initialiser is positional and has to follow Row's own member order.
PageElement row(std::string id, std::vector<PageElement> children, Style style, std::uint32_t gap, std::string align)
{
    return { PageElement::Row { std::move(id), std::move(children), gap, std::move(align), std::move(style) } };
}
PageElement grid(std::string id, std::uint32_t columns, std::vector<PageElement> children, Style style, std::uint32_t gap)
{
    return { PageElement::Grid { std::move(id), columns, std::move(children), gap, std::move(style) } };
}
PageElement card(std::string id, std::vector<PageElement> children, Style style, std::optional<PageAction> action)
{
    return { PageElement::Card { std::move(id), std::move(children), std::move(style), std::move(action) } };
}

Style sized(std::uint32_t width, std::uint32_t height)
{
    Style style;
    style.width = width;
    style.height = height;
    return style;
}

namespace {
Look plain_look()
{
    Page page;
    page.title = "Page";
    return look_of(page);
}
} // namespace

// The struct declares the three maps before layout, so they exist when layout's constructor
// receives them and are destroyed after it. Declaring layout first would break that.
Fixture::Fixture(std::uint32_t width, std::uint32_t height, MeasureMemo memo)
    : layout(width, height, plain_look(), fields, images, offsets, memo)
{
}

void Fixture::add_image(const std::string& id, std::uint32_t width, std::uint32_t height)
{
    // Four bytes per pixel, all 0x80, so a 2 by 3 picture holds 24 bytes. Widening the width first
    // keeps the product out of 32-bit arithmetic.
    protocol::ImageAsset asset { width, height, Bytes(std::size_t(width) * height * 4, 0x80) };
    // A second call with the same id replaces the earlier picture.
    images.insert_or_assign(id, Shared<protocol::ImageAsset>(std::move(asset)));
}

// The result points into scene.nodes, so it must not outlive the scene or a change to that vector.
const scene::Node* find_node(const scene::Scene& scene, std::uint64_t id)
{
    for (const auto& node : scene.nodes) {
        if (node.id == id)
            return &node;
    }
    return nullptr;
}

const scene::Node* node_named(const scene::Scene& scene, const std::string& name)
{
    for (const auto& node : scene.nodes) {
        // Not every node has semantic data, so its presence is tested before the label is read.
        if (node.interaction == name || (node.semantic && node.semantic->label == name))
            return &node;
    }
    return nullptr;
}

std::string text_of(const scene::Node& node)
{
    return std::visit(
        [](const auto& p) -> std::string {
            // The check runs at compile time for each alternative, so one without a text member
            // never has to compile p.text.
            if constexpr (requires { p.text; })
                return p.text;
            else
                return {};
        },
        node.primitive.value);
}

} // namespace hv::browser::page_scene::testing
