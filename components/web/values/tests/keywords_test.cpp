/*
 * Checks that keyword properties accept many spellings, reduce them to a smaller set of stored
 * values and write those back as text. Most cases are rows of property, input and expected text,
 * where a null text means the declaration must be refused. The remaining tests look at the style
 * directly: one property that is parsed but never stored, and the texts of an untouched style.
 */
#include "hv/web/values/keywords.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

using testing::TextCase;

TEST(ValueKeywords, Aliases)
{
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "display", "Inline-Block", "inline-block" },
             { "display", "-webkit-box", "flex" },
             { "display", "-WEBKIT-inline-box", "inline-flex" },
             { "display", "\xC4\xB0nline", nullptr },
             { "position", "-webkit-sticky", "sticky" },
             { "float", "inline-end", "right" },
             { "clear", "inline-start", "left" },
             { "overflow-x", "overlay", "auto" },
             { "overflow-y", "clip", "clip" },
             { "cursor", "hand", "pointer" },
             { "cursor", "zoom-in", "default" },
             { "cursor", "se-resize", "nwse-resize" },
             { "list-style-type", "lower-latin", "lower-alpha" },
             { "list-style-type", "upper-latin", "upper-alpha" },
             { "list-style-type", "'-'", "disc" },
             { "list-style-type", "hebrew", "decimal" },
             { "list-style-type", "lower-armenian", nullptr },
             { "pointer-events", "visibleFill", "auto" },
             { "user-select", "contain", "text" },
             { "appearance", "button", "auto" },
             { "-webkit-box-orient", "block-axis", "vertical" },
             { "box-orient", "inline-axis", "horizontal" },
             { "scrollbar-width", "thin", "thin" },
             { "object-fit", "scale-down", "scale-down" },
             { "visibility", "collapse", "collapse" },
             { "direction", "rtl", "rtl" },
             { "table-layout", "fixed", "fixed" },
             { "border-collapse", "collapse", "collapse" },
             { "caption-side", "bottom", "bottom" },
             { "empty-cells", "hide", "hide" },
             { "box-sizing", "border-box", "border-box" },
             { "flex-direction", "column-reverse", "column-reverse" },
             { "flex-wrap", "wrap-reverse", "wrap-reverse" },
             { "list-style-position", "inside", "inside" },
             { "position", "static fixed", nullptr },
             { "position", "1px", nullptr },
         })
        testing::expect_text(c);
}

TEST(ValueKeywords, Alignment)
{
    // Normal is stored differently for each property: stretch for align-items, auto for
    // align-self, flex-start for justify-content, and unchanged for align-content. For
    // justify-items it works the other way, with stretch written as normal. Safe and unsafe are
    // read and then forgotten, but one of them may appear only once and needs a position after it.
    // Legacy needs a side too, so legacy left gives start. Self-start is kept on align-items but
    // becomes start on align-self.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "align-items", "normal", "stretch" },
             { "justify-items", "normal", "normal" },
             { "justify-items", "stretch", "normal" },
             { "align-self", "normal", "auto" },
             { "justify-content", "normal", "flex-start" },
             { "align-content", "baseline", "start" },
             { "align-content", "normal", "normal" },
             { "align-items", "safe", nullptr },
             { "justify-items", "legacy", nullptr },
             { "justify-items", "safe legacy", nullptr },
             { "justify-items", "legacy left", "start" },
             { "align-items", "last baseline", "baseline" },
             { "align-items", "first baseline", "baseline" },
             { "align-items", "last center", "center" },
             { "justify-self", "right", "end" },
             { "align-items", "self-start", "self-start" },
             { "align-self", "self-start", "start" },
             { "justify-content", "unsafe space-evenly", "space-evenly" },
             { "justify-content", "first center", nullptr },
             { "align-content", "safe safe center", nullptr },
         })
        testing::expect_text(c);
}

TEST(ValueKeywords, DisplayPairs)
{
    // Two keywords are reduced to the single one that stands for the pair: inline with flow-root
    // is inline-block, while block with flow-root is flow-root. Flow adds nothing to the other
    // word. List-item wins over its partner, so the inline in inline list-item is lost. None
    // cannot be paired, two inner kinds such as flex grid conflict, and a third word is refused.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "display", "inline flow", "inline" },
             { "display", "block flow", "block" },
             { "display", "table flow", "table" },
             { "display", "flex flow", "flex" },
             { "display", "inline flow-root", "inline-block" },
             { "display", "block flow-root", "flow-root" },
             { "display", "inline flex", "inline-flex" },
             { "display", "block grid", "grid" },
             { "display", "inline table", "inline-table" },
             { "display", "inline list-item", "list-item" },
             { "display", "grid list-item", "list-item" },
             { "display", "block   \t flex", "flex" },
             { "display", "none flex", nullptr },
             { "display", "flex grid", nullptr },
             { "display", "inline flex extra", nullptr },
             { "display", "block 1px", nullptr },
             { "display", "block red", nullptr },
             { "display", "contents", "contents" },
         })
        testing::expect_text(c);
}

TEST(ValueKeywords, CursorUrls)
{
    // The image addresses are checked for form and then discarded; only the final keyword is
    // stored. That keyword is required and must follow a comma, so a lone url() is refused. A
    // hotspot is exactly two numbers or absent, which is why 3 5 7 fails.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "cursor", "url(a.cur), url(b.png) 4 12, pointer", "pointer" },
             { "cursor", "url(x.cur)", nullptr },
             { "cursor", "url(x.cur) pointer", nullptr },
             { "cursor", "url(x.cur) 3 5, auto", "auto" },
             { "cursor", "url(x.cur) 3 5 7, auto", nullptr },
             { "cursor", "url(x.cur),", nullptr },
         })
        testing::expect_text(c);
}

TEST(ValueKeywords, ListStyleImageHasNoComputedField)
{
    style::ComputedStyle parent = style::ComputedStyle::initial();
    style::ComputedStyle st = style::ComputedStyle::initial();
    // Three of the four declarations are accepted: none, the url and the gradient. The 1px is
    // refused and not counted.
    EXPECT_EQ(testing::apply_declarations(st, "list-style-image: none; list-style-image: url(a.png); "
                                              "list-style-image: linear-gradient(red, blue); list-style-image: 1px", parent),
        3);
    // Both styles began as the initial one, so equality shows that the accepted declarations
    // changed no field.
    EXPECT_EQ(st, parent);
    EXPECT_EQ(st.serialize("list-style-image"), "none"); // whatever was declared
}

TEST(ValueKeywords, InitialTexts)
{
    style::ComputedStyle st = style::ComputedStyle::initial();
    struct Initial {
        const char* property;
        const char* text;
    };
    for (const Initial& c : std::initializer_list<Initial> { { "display", "inline" }, { "justify-items", "normal" },
             { "align-items", "stretch" }, { "justify-content", "flex-start" }, { "align-self", "auto" }, { "cursor", "auto" },
             { "list-style-type", "disc" }, { "float", "none" }, { "overflow-x", "visible" } }) {
        SCOPED_TRACE(c.property);
        // The expected text is wrapped in an optional, so a property that yields no text fails the
        // comparison without being dereferenced.
        EXPECT_EQ(st.serialize(c.property), std::optional<std::string>(c.text));
    }
    // Walks the display values by number up to and including None, comparing the serializer with
    // the keyword table. A value added after None would not be visited, so the bound has to move
    // with the enum.
    for (int d = 0; d <= static_cast<int>(style::Display::None); ++d)
        EXPECT_EQ(serialize::display(static_cast<style::Display>(d)), style::keyword_text(static_cast<style::Display>(d)));
}

} // namespace
} // namespace hv::web::values
