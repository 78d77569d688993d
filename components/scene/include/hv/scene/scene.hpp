// Scene: the retained drawing of one screen. A flat list of nodes plus records of the
// windows, the keyboard focus, the text buffers and the scroll areas on that screen.
// Producers (the desktop, applications, the web engine's painter) append to it; the
// environment stamps it, hit-tests it and writes it as JSON; the renderer validates it
// and paints its nodes in paint order. Every query breaks ties by list order, so its
// answer is a pure function of the scene.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/scene/geometry.hpp"
#include "hv/scene/node.hpp"
#include "hv/text/typeface.hpp"

namespace hv::scene {

// One window on the screen.
struct SceneWindow {
    std::uint64_t id = 0;
    std::string title;
    std::string app;                       // application id of the content
    Rect bounds;                           // outer frame
    Rect content;                          // content area
    std::uint32_t z = 0;                   // stacking position
    bool focused = false;
    bool minimized = false;
    bool maximized = false;
    std::string document;                  // document shown, empty when none
    std::vector<std::string> tabs;         // tab titles
    std::uint64_t active_tab = 0;
    std::vector<std::uint64_t> occluded_by; // windows covering part of this one
    std::optional<Rect> exposed;           // the part that stays visible
};
HV_JSON_DECLARE(SceneWindow);

// The text caret of the focused control.
struct Caret {
    Rect bounds;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::uint32_t offset = 0; // position in the whole text
};
HV_JSON_DECLARE(Caret);

// Where typed keys go.
struct Keyboard {
    std::string route; // such as "page" or "none"
    std::optional<std::uint64_t> window;
    std::optional<std::string> target;
    bool text_entry = false;
};
HV_JSON_DECLARE(Keyboard);

// The keyboard focus of the screen.
struct Focus {
    std::optional<std::uint64_t> window;
    std::optional<std::uint64_t> node;
    std::optional<std::string> interaction;
    std::string role;  // empty when none
    std::string label; // empty when none
    std::optional<std::string> value;
    std::optional<Caret> caret;
    Keyboard keyboard;
};
HV_JSON_DECLARE(Focus);

inline constexpr std::size_t buffer_max_lines = 4096;
inline constexpr std::size_t buffer_max_bytes = 262'144; // each kept line's length plus 1

// A text on the screen whose whole content is kept for agents (terminal output and the like).
struct TextBuffer {
    std::string handle;
    std::optional<std::uint64_t> window;
    std::string kind;
    std::vector<std::string> lines; // oldest first
    std::uint32_t first_visible = 0;
    std::uint32_t visible = 0;
    bool truncated = false;         // older lines were dropped

    // The buffer cut to its newest lines: at most 4096 of them, and at most 262,144
    // bytes counting each line's length plus one. `truncated` is set exactly when
    // something was cut. A newest line too long on its own is kept, cut to the byte
    // limit at a character boundary, rather than losing the whole buffer.
    static TextBuffer bound(TextBuffer buffer);
};
HV_JSON_DECLARE(TextBuffer);

// A scrollable region.
struct ScrollArea {
    std::string target; // control id that scroll input goes to
    std::optional<std::uint64_t> window;
    Rect bounds;        // scene coordinates
    std::int32_t offset = 0;
    std::uint32_t extent = 0;
    std::optional<std::string> title;
    std::uint32_t title_height = 0;
    bool horizontal = false;
};
HV_JSON_DECLARE(ScrollArea);

inline constexpr std::uint64_t max_scene_pixels = 16'777'216;
inline constexpr std::uint64_t max_path_coordinate = 16'777'216;

// Why a scene may not be rasterised. `RevisionMismatch` is the renderer's; validation
// never gives it.
struct SceneError {
    enum class Kind : std::uint8_t {
        PathOutOfRange,
        DimensionsOutOfRange,
        RevisionMismatch,
        DuplicateNode,
        ImageLengthMismatch,
        PathWorkExceeded,
    };
    Kind kind = Kind::DimensionsOutOfRange;
    std::uint64_t node = 0; // the repeated id, for DuplicateNode; the path's node, for PathWorkExceeded

    // The display text, such as "duplicate node id 7".
    std::string display() const;

    friend bool operator==(const SceneError&, const SceneError&) = default;
};

struct Scene {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t revision = 0; // the producer's number, carried unchanged
    Color background;
    text::Typeface typeface = text::Typeface::deja_vu; // of text nodes that name none
    std::vector<Node> nodes;
    std::vector<SceneWindow> windows;
    std::optional<Focus> focus;
    std::vector<TextBuffer> buffers;
    std::vector<ScrollArea> scrolls;
    std::uint64_t digest = 0; // content stamp; 0 until stamped

    // The node under the point: among the nodes with an interaction, not disabled,
    // that cover it, the one with the greatest z, the later one on a tie. None outside
    // the screen or when no node qualifies.
    const Node* hit_test(std::int32_t x, std::int32_t y) const;

    // Every node in paint order: ascending z, equal z in list order.
    std::vector<const Node*> ordered_nodes() const;

    // The scroll areas holding the point, only those of `window` when one is given,
    // smallest area first and the later in the list first among equal areas.
    std::vector<const ScrollArea*> scrolls_at(std::optional<std::uint64_t> window, std::int32_t x, std::int32_t y) const;

    // Whether the scene may be rasterised: the size first, then each node in list
    // order (its id, then its primitive's limits: a path's coordinates, then the work of
    // painting it into its visible part of the frame). The first broken rule is returned.
    std::expected<void, SceneError> validate() const;

    // Sets every node's revision to the stamp of its content and the scene's digest to
    // the stamp of the whole scene; both are odd, never 0. Equal contents get equal
    // stamps; stamping again without a change changes nothing.
    void stamp();
};
HV_JSON_DECLARE(Scene);

// The window id that a control id of the form "window:<id>:..." names; absent for
// any other text.
std::optional<std::uint64_t> window_of(std::string_view target);

// The scene's compact JSON text, for the Python caller. Cannot fail.
std::string to_json(const Scene& scene);

} // namespace hv::scene
