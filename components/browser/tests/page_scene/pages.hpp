// Page fixtures of the page layout tests: element builders, a layout over empty maps,
// and lookups of the nodes a layout drew.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hv/browser/page_scene/frame.hpp"
#include "hv/browser/page_scene/layout.hpp"
#include "hv/protocol/page.hpp"

namespace hv::browser::page_scene::testing {

using protocol::Page;
using protocol::PageAction;
using protocol::PageElement;
using protocol::Style;

inline constexpr std::uint64_t first_anonymous = std::uint64_t(1) << 52;

PageElement heading(std::string id, std::string text, std::uint8_t level = 1);
PageElement text(std::string id, std::string words);
PageElement hyperlink(std::string id, std::string words, std::optional<Style> style = std::nullopt);
PageElement button(std::string id, std::string words, std::optional<Style> style = std::nullopt);
PageElement input(std::string id, std::string label, std::string placeholder = "");
PageElement image(std::string id, std::uint32_t width, std::uint32_t height, std::optional<Style> style = std::nullopt,
                  std::optional<PageAction> action = std::nullopt);
PageElement styled(std::string id, std::string words, Style style = {});
PageElement thumbnail(std::string id, std::string label, Style style = {}, std::optional<PageAction> action = std::nullopt);
PageElement badge(std::string id, std::string label, Style style = {});
PageElement divider(std::string id, Style style = {});
PageElement icon(std::string id, std::string name, Style style = {});
PageElement spacer(std::string id, std::uint32_t height);
PageElement group(std::string id, std::vector<PageElement> children);
PageElement form(std::string id, std::vector<PageElement> children);
PageElement row(std::string id, std::vector<PageElement> children, Style style = {}, std::uint32_t gap = 0,
                std::string align = "");
PageElement grid(std::string id, std::uint32_t columns, std::vector<PageElement> children, Style style = {},
                 std::uint32_t gap = 0);
PageElement card(std::string id, std::vector<PageElement> children, Style style = {},
                 std::optional<PageAction> action = std::nullopt);

// A style with only a width and a height.
Style sized(std::uint32_t width, std::uint32_t height);

// A layout of an unthemed page titled "Page" in a scene of the given size, over maps
// the fixture owns.
struct Fixture {
    explicit Fixture(std::uint32_t width = 800, std::uint32_t height = 600, MeasureMemo memo = MeasureMemo::on);

    Fields fields;
    Images images;
    RowOffsets offsets;
    Layout layout;

    // A picture of one colour for an image id.
    void add_image(const std::string& id, std::uint32_t width, std::uint32_t height);
    const std::vector<scene::Node>& nodes() { return layout.scene().nodes; }
};

// The node with the id, or nullptr.
const scene::Node* find_node(const scene::Scene& scene, std::uint64_t id);
// The first node whose interaction or semantic label is `name`, or nullptr.
const scene::Node* node_named(const scene::Scene& scene, const std::string& name);
// The text of a text primitive (empty for other kinds).
std::string text_of(const scene::Node& node);

} // namespace hv::browser::page_scene::testing
