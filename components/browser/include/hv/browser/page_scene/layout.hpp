// Layout: the native page layout, which places a page's element tree straight into a
// scene with roles, labels and interaction ids. One Layout serves one layout call; the
// page frame (frame.hpp) makes it, and `place` lays out one element of any kind at a
// position and width, recursing into children, and returns the height it takes.
//
// Node ids: an element's own node takes its base id, the FNV-1a hash of its `id` masked
// to bits 4 to 50, moved on by 16 while taken; its second and third nodes take base + 1
// and base + 2. Nodes of no element take the counter that starts at 2^52.
//
// Containers measure their children by placing them with the measuring flag set, which
// draws nothing and takes no base id but moves the counter on as drawing would. Within
// one Layout every measuring pass is remembered by element, width and stretch: a repeat
// gives the same height and moves the counter on by as much as the pass did, so a
// deeply nested page costs one pass per element and width instead of a number that
// doubles with every level, and its scene equals the one the plain recursion makes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "hv/base/shared.hpp"
#include "hv/protocol/image_asset.hpp"
#include "hv/protocol/page_element.hpp"
#include "hv/scene/scene.hpp"
#include "hv/text/typeface.hpp"

namespace hv::browser::page_scene {

// The current text of a page's inputs, by input id.
using Fields = std::map<std::string, std::string>;
// The decoded pictures of a page, by the id of their image element.
using Images = std::map<std::string, Shared<protocol::ImageAsset>>;
// The horizontal offsets of scrolling rows, by row id.
using RowOffsets = std::map<std::string, std::int32_t>;

// Positions inside the layout are 64-bit and become 32-bit scene coordinates (clamped)
// only when a node is made, so far-off content never wraps around.
using Coord = std::int64_t;

// The page colours every kind draws with.
struct Palette {
    scene::Color accent;
    scene::Color ink;
    scene::Color muted;
    scene::Color line;
    scene::Color surface;
};

// How a page looks: its colours, its scene background, the typeface text is measured
// in (`face`) and the one written into drawn text (`typeface`, none for the scene's),
// and the page language.
struct Look {
    Palette palette;
    scene::Color background;
    text::Typeface face = text::Typeface::deja_vu;
    std::optional<text::Typeface> typeface;
    text::Lang lang = text::Lang::none;
};

// Whether measuring passes are remembered. `off` runs every pass again (the plain
// recursion, exponential in the nesting depth): only for checking the remembered one.
enum class MeasureMemo : bool { off, on };

// Element lists deeper than this are not laid out (their containers stand empty). A
// page that validates never nests deeper, so this only bounds pages built in code.
inline constexpr int max_list_depth = 64;

class Layout {
public:
    // A layout drawing into a scene of `width` x `height` with the given look. The maps
    // are borrowed and must outlive the layout.
    Layout(std::uint32_t width, std::uint32_t height, const Look& look, const Fields& fields, const Images& images,
           const RowOffsets& scroll_x, MeasureMemo memo = MeasureMemo::on);

    // Lays out one element with its top-left corner at (x, y) in `width` pixels and
    // returns the height the caller advances by, the gap below the element included.
    // `stretch` asks rows, grids, cards and thumbnails to fill a cell `cell_height` high.
    std::uint32_t place(const protocol::PageElement& element, Coord x, Coord y, std::uint32_t width, bool stretch = false,
                        std::uint32_t cell_height = 0);

    // The flexible row: the elements side by side (wrapped onto lines when their
    // minimum widths do not fit), with the row's gap, cross-axis `align` and style.
    // Returns the row's height.
    std::uint32_t row(std::span<const protocol::PageElement> children, std::uint32_t gap, std::string_view align, Coord x,
                      Coord y, std::uint32_t width, const protocol::Style& style, bool stretch, std::uint32_t cell_height);

    // The narrowest width the element lays out in without breaking inside a word, and
    // the width it takes on one line when nothing constrains it.
    std::uint32_t min_width(const protocol::PageElement& element);
    std::uint32_t content_width(const protocol::PageElement& element);

    // ---- emitting: each adds nothing while measuring ----

    // One node with the scene's clip, the identity transform, full opacity and z equal
    // to its position in the node list.
    void node(std::uint64_t id, const scene::Rect& bounds, scene::Primitive primitive,
              std::optional<scene::Semantic> semantic = std::nullopt, std::optional<std::string> interaction = std::nullopt);
    // An anonymous rounded box (its id from the counter, which moves on while measuring too).
    void decor(const scene::Rect& bounds, scene::Color fill, std::uint32_t radius, std::optional<scene::Color> border);
    // A row's background and border from its style, when it has either.
    void row_decor(Coord x, Coord y, std::uint32_t width, std::uint32_t height, const protocol::Style& style);
    // One node of unwrapped UI text in the layout's typeface and language.
    void text(std::uint64_t id, const scene::Rect& bounds, std::string text, std::uint16_t size, scene::Color color,
              bool bold);

    // ---- state ----

    bool measuring() const { return m_measuring; }
    void set_measuring(bool measuring) { m_measuring = measuring; }
    // The next anonymous id; take_id hands it out and moves the counter on.
    std::uint64_t next_id() const { return m_next_id; }
    std::uint64_t take_id() { return m_next_id++; }
    // How many base ids have been handed out.
    std::size_t base_ids_taken() const { return m_used_ids.size() - 1; } // less the reserved 0
    const Look& look() const { return m_look; }
    scene::Scene& scene() { return m_scene; }
    scene::Scene take_scene() { return std::move(m_scene); }

    // A rectangle of scene coordinates: the position clamped into 32 bits, the sizes
    // saturated.
    static scene::Rect rect(Coord x, Coord y, std::uint64_t width, std::uint64_t height);

private:
    struct MemoKey {
        const protocol::PageElement* element;
        std::uint32_t width;
        std::uint32_t cell_height; // 0 unless stretching
        bool stretch;
        friend bool operator==(const MemoKey&, const MemoKey&) = default;
    };
    struct MemoKeyHash {
        std::size_t operator()(const MemoKey& key) const;
    };
    struct Measured {
        std::uint32_t height;
        std::uint64_t ids; // anonymous ids the pass took
    };

    // Lists one level further down while a container lays out its children.
    class Deeper {
    public:
        explicit Deeper(Layout& layout) : m_layout(layout) { ++m_layout.m_depth; }
        ~Deeper() { --m_layout.m_depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;

    private:
        Layout& m_layout;
    };

    std::uint64_t take_base_id(std::string_view id);
    std::uint32_t place_kind(const protocol::PageElement& element, Coord x, Coord y, std::uint32_t width, bool stretch,
                             std::uint32_t cell_height);
    // Places the element with the measuring flag set (at 0, 0) and restores the flag.
    std::uint32_t measure(const protocol::PageElement& element, std::uint32_t width, bool stretch = false,
                          std::uint32_t cell_height = 0);
    // The children of a container at the current depth: none past the depth bound.
    std::span<const protocol::PageElement> children_here(const std::vector<protocol::PageElement>& children) const;

    // Lookup-only tables keyed by element address: they are never iterated, so no hash
    // order can reach a scene or an id.
    using WidthMemo = std::unordered_map<const protocol::PageElement*, std::uint32_t>; // lookups only
    // The measures of an element whose list stands `depth` deep, remembered by element.
    std::uint32_t min_width_at(const protocol::PageElement& element, int depth);
    std::uint32_t content_width_at(const protocol::PageElement& element, int depth);
    template <typename Compute>
    std::uint32_t remembered(WidthMemo& memo, const protocol::PageElement& element, Compute compute);
    std::uint32_t narrowest(const protocol::PageElement& element, int depth);
    std::uint32_t widest(const protocol::PageElement& element, int depth);
    bool prose_at(const protocol::PageElement& element, int depth);
    std::span<const protocol::PageElement> children_at(const protocol::PageElement& element, int depth) const;

    // The kinds (leaves.cpp, containers.cpp). `base` is the element's base id.
    std::uint32_t heading(const protocol::PageElement::Heading& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t text_kind(const protocol::PageElement::Text& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t link(const protocol::PageElement::Link& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t button(const protocol::PageElement::Button& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t input(const protocol::PageElement::Input& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t image(const protocol::PageElement::Image& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t styled(const protocol::PageElement::Styled& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t thumbnail(const protocol::PageElement::Thumbnail& e, std::uint64_t base, Coord x, Coord y,
                            std::uint32_t width, bool stretch, std::uint32_t cell_height);
    std::uint32_t badge(const protocol::PageElement::Badge& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t divider(const protocol::PageElement::Divider& e, Coord x, Coord y, std::uint32_t width);
    std::uint32_t icon(const protocol::PageElement::Icon& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t form(const protocol::PageElement::Form& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width);
    std::uint32_t stack(std::span<const protocol::PageElement> children, Coord x, Coord y, std::uint32_t width);
    std::uint32_t wrapped_row(std::span<const protocol::PageElement> children, std::span<const std::uint32_t> minimums,
                              std::uint32_t gap, std::string_view align, Coord x, Coord y, std::uint32_t width,
                              const protocol::Style& style, bool stretch, std::uint32_t cell_height);
    std::uint32_t scrolling_row(const protocol::PageElement::Row& e, Coord x, Coord y, std::uint32_t width, bool stretch,
                                std::uint32_t cell_height);
    std::uint32_t grid(const protocol::PageElement::Grid& e, Coord x, Coord y, std::uint32_t width, bool stretch,
                       std::uint32_t cell_height);
    std::uint32_t card(const protocol::PageElement::Card& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width,
                       bool stretch, std::uint32_t cell_height);

    // A text primitive under the face rule: terminal text when `mono`, else UI text.
    scene::Primitive text_primitive(std::string text, std::uint16_t size, scene::Color color, bool bold, bool italic,
                                    text::Lang lang, bool mono) const;

    scene::Scene m_scene;
    Look m_look;
    const Fields& m_fields;
    const Images& m_images;
    const RowOffsets& m_scroll_x;
    MeasureMemo m_memo;
    std::unordered_set<std::uint64_t> m_used_ids; // membership tests only, never iterated
    std::uint64_t m_next_id = std::uint64_t(1) << 52;
    bool m_measuring = false;
    int m_depth = 0; // depth of the element list being laid out

    // Measuring passes, looked up by key only (never iterated).
    std::unordered_map<MemoKey, Measured, MemoKeyHash> m_measured; // lookups only
    WidthMemo m_min_widths;
    WidthMemo m_content_widths;
    std::unordered_map<const protocol::PageElement*, bool> m_prose; // lookups only, never iterated
};

} // namespace hv::browser::page_scene
