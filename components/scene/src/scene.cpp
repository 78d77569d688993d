/*
 * Describes the JSON form of the scene and its windows, focus, text buffers and scroll areas, and
 * puts scene errors into words. The Scene record ties the others together, and to_json writes the
 * whole tree from it. Fields marked for omission appear only when they carry something, which
 * keeps plain scenes short. Scene::stamp sends the same kinds of records through their JSON codecs
 * to compute the digest, so the layout here affects more than the exported text.
 */
#include "hv/scene/scene.hpp"

#include "hv/json/record.hpp"
#include "hv/scene/path_work.hpp"

namespace hv::scene {

namespace {

// Conditions for omit_if: true drops the field. Dropping loses nothing only while the value tested
// is also the one a reader assumes for a missing field.
bool is_false(const bool& flag) { return !flag; }
bool is_zero_u32(const std::uint32_t& n) { return n == 0; }
// A digest of 0 is treated as not set and left out of the text.
bool is_zero_u64(const std::uint64_t& n) { return n == 0; }
// A scene in this typeface does not name it; changing the default here would change the meaning of
// texts already written without the field.
bool is_default_typeface(const text::Typeface& t) { return t == text::Typeface::deja_vu; }

} // namespace

// Windows are part of the stream Scene::stamp hashes, so a change to the names, order or omission
// of these fields gives unchanged scenes a new digest.
HV_JSON_RECORD(SceneWindow, "SceneWindow",
    field("id", &SceneWindow::id),
    field("title", &SceneWindow::title),
    field("app", &SceneWindow::app),
    field("bounds", &SceneWindow::bounds),
    field("content", &SceneWindow::content),
    field("z", &SceneWindow::z),
    field("focused", &SceneWindow::focused),
    field("minimized", &SceneWindow::minimized),
    field("maximized", &SceneWindow::maximized),
    field("document", &SceneWindow::document).or_default().omit_if_empty(),
    field("tabs", &SceneWindow::tabs).or_default().omit_if_empty(),
    field("active_tab", &SceneWindow::active_tab),
    field("occluded_by", &SceneWindow::occluded_by).or_default().omit_if_empty(),
    field("exposed", &SceneWindow::exposed).omit_if_absent())

HV_JSON_RECORD(Caret, "Caret",
    field("bounds", &Caret::bounds),
    field("line", &Caret::line),
    field("column", &Caret::column),
    field("offset", &Caret::offset))

HV_JSON_RECORD(Keyboard, "Keyboard",
    field("route", &Keyboard::route),
    field("window", &Keyboard::window).omit_if_absent(),
    field("target", &Keyboard::target).omit_if_absent(),
    field("text_entry", &Keyboard::text_entry))

HV_JSON_RECORD(Focus, "Focus",
    field("window", &Focus::window).omit_if_absent(),
    field("node", &Focus::node).omit_if_absent(),
    field("interaction", &Focus::interaction).omit_if_absent(),
    field("role", &Focus::role).or_default().omit_if_empty(),
    field("label", &Focus::label).or_default().omit_if_empty(),
    field("value", &Focus::value).omit_if_absent(),
    field("caret", &Focus::caret).omit_if_absent(),
    field("keyboard", &Focus::keyboard))

HV_JSON_RECORD(TextBuffer, "TextBuffer",
    field("handle", &TextBuffer::handle),
    field("window", &TextBuffer::window).omit_if_absent(),
    field("kind", &TextBuffer::kind),
    field("lines", &TextBuffer::lines),
    field("first_visible", &TextBuffer::first_visible),
    field("visible", &TextBuffer::visible),
    field("truncated", &TextBuffer::truncated))

HV_JSON_RECORD(ScrollArea, "ScrollArea",
    field("target", &ScrollArea::target),
    field("window", &ScrollArea::window).omit_if_absent(),
    field("bounds", &ScrollArea::bounds),
    field("offset", &ScrollArea::offset),
    field("extent", &ScrollArea::extent),
    field("title", &ScrollArea::title).omit_if_absent(),
    field("title_height", &ScrollArea::title_height).or_default().omit_if(is_zero_u32),
    field("horizontal", &ScrollArea::horizontal).or_default().omit_if(is_false))

HV_JSON_RECORD(Scene, "Scene",
    field("width", &Scene::width),
    field("height", &Scene::height),
    field("revision", &Scene::revision),
    field("background", &Scene::background),
    field("typeface", &Scene::typeface).or_default().omit_if(is_default_typeface),
    field("nodes", &Scene::nodes),
    field("windows", &Scene::windows).or_default().omit_if_empty(),
    field("focus", &Scene::focus).omit_if_absent(),
    field("buffers", &Scene::buffers).or_default().omit_if_empty(),
    field("scrolls", &Scene::scrolls).or_default().omit_if_empty(),
    field("digest", &Scene::digest).or_default().omit_if(is_zero_u64))

std::string SceneError::display() const
{
    // Each case returns, and there is no default label, so compilers that warn about unhandled
    // enumerators can point out a new kind that lacks a message.
    switch (kind) {
    case Kind::PathOutOfRange: return "path coordinates exceed fixed-point raster range";
    case Kind::DimensionsOutOfRange: return "scene dimensions exceed raster bounds";
    case Kind::RevisionMismatch: return "scene revision mismatch";
    // Scene::validate fills in the node id for this kind and for PathWorkExceeded; the messages
    // for the other kinds therefore do not mention a node.
    case Kind::DuplicateNode: return "duplicate node id " + std::to_string(node);
    case Kind::ImageLengthMismatch: return "image byte length mismatch";
    case Kind::PathWorkExceeded:
        // The number printed is the limit that Scene::validate compares against, not the work
        // computed for this node.
        return "path of node " + std::to_string(node) + " is too complex to paint: its points times the pixels they reach exceed "
            + std::to_string(max_path_work);
    }
    // Reached only when kind holds a value that none of the cases above names.
    HV_UNREACHABLE("unknown scene error kind");
}

// Writes the revisions and the digest as they stand. The scene is const here, so after a change
// Scene::stamp has to run first if the text is to carry current stamps.
std::string to_json(const Scene& scene) { return json::to_text(scene); }

} // namespace hv::scene
