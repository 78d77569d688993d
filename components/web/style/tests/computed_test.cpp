/*
 * Checks the computed style as a data structure: its initial values, what a child inherits, and
 * the per-longhand copy functions of the `LONGHANDS` table. The copy tests fill a source and a
 * target with different values, copy a single row and look for changes both where they belong and
 * where they do not. Later tests cover list-valued properties, whose lists may differ in length,
 * and the container that holds one style per node.
 */
#include "hv/web/style/computed.hpp"

#include <memory>

#include <gtest/gtest.h>

#include "hv/web/style/style_set.hpp"
#include "hv/web/values/longhands.hpp"

namespace hv::web::style {
namespace {

using values::LONGHANDS;
using values::longhand_id;

// The name must be a known longhand, because the lookup result is dereferenced unchecked.
const values::Longhand& row(std::string_view name) { return LONGHANDS[*longhand_id(name)]; }

TEST(ComputedStyle, InitialValues)
{
    ComputedStyle s = ComputedStyle::initial();
    // Several scales meet in this test. Lengths count 1/64 px (1024 is 16px), percentages
    // hundredths (5000 is 50%), flex factors and iteration counts thousandths (1000 is 1), and
    // opacity runs from 0 to 255. Serializing turns them back, so 1000 and 255 both print as "1".
    EXPECT_EQ(s.font.size, 1024);
    EXPECT_EQ(s.font_size_keyword, 3);
    EXPECT_EQ(s.margin_top, LengthPercentage::of_length(0));
    EXPECT_EQ(s.top, std::nullopt);
    EXPECT_EQ(s.max_width.kind, Sizing::Kind::None);
    EXPECT_EQ(s.border_top.color, (Color { 0, 0, 0, 255 }));
    EXPECT_EQ(s.background_color, (Color { 0, 0, 0, 0 }));
    EXPECT_EQ(s.flex_shrink, 1000);
    EXPECT_EQ(s.opacity, 255);
    EXPECT_EQ(s.tab_size, 8);
    EXPECT_EQ(s.transform_origin.first, LengthPercentage::of_percentage(5000));
    EXPECT_EQ(s.grid_auto_rows.size(), 1u);
    EXPECT_EQ(s.quotes.size(), 2u);
    EXPECT_EQ(s.quotes[0].first, "\u201C");
    EXPECT_EQ(s.animation_list.iteration_counts, (std::vector<std::optional<std::int32_t>> { 1000 }));
    EXPECT_EQ(s.serialize("border-top-style"), "none");
    EXPECT_EQ(s.serialize("width"), "auto");
    EXPECT_EQ(s.serialize("flex-shrink"), "1");
    EXPECT_EQ(s.serialize("opacity"), "1");
    EXPECT_EQ(s.serialize("z-index"), "auto");
    EXPECT_EQ(keyword_text(Display::InlineFlex), "inline-flex");
}

TEST(ComputedStyle, InheritFrom)
{
    ComputedStyle parent = ComputedStyle::initial();
    parent.color = Color { 1, 2, 3, 255 };
    parent.margin_top = LengthPercentage::of_length(64);
    parent.border_spacing = { 5, 6 };
    // The initial style has two quote pairs, so an empty list in the child can only have come from
    // the parent.
    parent.quotes.clear();
    parent.font.size = 2048;
    parent.font.lang = text::Lang::ja;
    parent.text_decoration.underline = true;
    parent.custom_properties["--a"] = {};
    parent.visibility = Visibility::Hidden;
    // Block differs from the initial inline, which lets the last check tell a reset from a copy.
    // Margin and text decoration are set for the same reason.
    parent.display = Display::Block;
    ComputedStyle child = ComputedStyle::inherit_from(parent);
    EXPECT_EQ(child.color, parent.color);
    EXPECT_EQ(child.border_spacing, parent.border_spacing);
    EXPECT_TRUE(child.quotes.empty());
    EXPECT_EQ(child.font, parent.font);
    EXPECT_EQ(child.visibility, Visibility::Hidden);
    // Custom properties inherit, unlike the margin, decoration and display checked next.
    EXPECT_EQ(child.custom_properties.size(), 1u);
    EXPECT_EQ(child.margin_top, LengthPercentage::of_length(0));
    EXPECT_FALSE(child.text_decoration.underline);
    EXPECT_EQ(child.display, Display::Inline);
}

TEST(ComputedStyle, Copies)
{
    ComputedStyle source = ComputedStyle::initial();
    source.font.family = "monospace";
    source.font.typeface = text::Typeface::mono;
    source.font.size = 4096;
    source.text_shadow.push_back(TextShadow { 1, 2, 3, Color { 9, 9, 9, 255 } });
    ComputedStyle target = ComputedStyle::initial();
    target.font.size = 512;
    // One longhand may own several fields: font-family carries the family name and the typeface
    // chosen for it together.
    row("font-family").copy(target, source);
    EXPECT_EQ(target.font.family, "monospace");
    EXPECT_EQ(target.font.typeface, text::Typeface::mono);
    EXPECT_EQ(target.font.size, 512); // the family copy leaves the size alone

    row("text-shadow").copy(target, source);
    // Changing the source after the copy shows that the target holds its own list.
    source.text_shadow[0].blur = 100;
    EXPECT_EQ(target.text_shadow[0].blur, 3); // an independent copy

    ComputedStyle before = target;
    // Source and target agree on this property but differ in font size and shadow blur, so a row
    // that copied too much would show up here.
    row("list-style-image").copy(target, source);
    EXPECT_EQ(target, before);

    // Every row copies exactly its own longhand: copying from an identical style changes nothing.
    for (const values::Longhand& r : LONGHANDS) {
        // Starts from a fresh copy for each row, so a failure names the row that caused it and
        // does not carry over to the next.
        ComputedStyle t = before;
        r.copy(t, before);
        EXPECT_EQ(t, before) << r.name;
    }
}

TEST(ComputedStyle, BackgroundLayerCopiesRepeatCyclically)
{
    // Builds one layer per number and puts that number in both the repeat and the image URL, so a
    // check can tell which list each field came from.
    auto layers = [](std::initializer_list<std::uint8_t> repeats) {
        std::vector<BackgroundLayer> out;
        for (auto r : repeats) {
            BackgroundLayer layer;
            layer.repeat = r;
            layer.image.value = BackgroundImage::Url { "u" + std::to_string(r) };
            out.push_back(layer);
        }
        return out;
    };
    ComputedStyle parent = ComputedStyle::initial();
    parent.background_layers = layers({ 1, 2 });
    ComputedStyle element = ComputedStyle::initial();
    element.background_layers = layers({ 3, 3, 3 });

    // The target keeps its three layers and the source's two values wrap around: 1, 2, then 1
    // again. The images stay the target's own.
    row("background-repeat").copy(element, parent);
    ASSERT_EQ(element.background_layers.size(), 3u);
    EXPECT_EQ(element.background_layers[0].repeat, 1);
    EXPECT_EQ(element.background_layers[1].repeat, 2);
    EXPECT_EQ(element.background_layers[2].repeat, 1);
    EXPECT_EQ(element.background_layers[2].image, (BackgroundImage { BackgroundImage::Url { "u3" } }));

    // background-image decides the layer count.
    row("background-image").copy(element, parent);
    // The target shrinks from three layers to the source's two. The assertion also guards the
    // indexing below it.
    ASSERT_EQ(element.background_layers.size(), 2u);
    EXPECT_EQ(element.background_layers[1].image, (BackgroundImage { BackgroundImage::Url { "u2" } }));

    // A source without layers: the image copy drops them all; the others reset their member.
    ComputedStyle initial = ComputedStyle::initial();
    // Sets a size other than the default, so that the reset to Auto can be seen.
    element.background_layers[0].size.kind = BackgroundSize::Kind::Cover;
    row("background-size").copy(element, initial);
    ASSERT_EQ(element.background_layers.size(), 2u);
    EXPECT_EQ(element.background_layers[0].size.kind, BackgroundSize::Kind::Auto);
    row("background-image").copy(element, initial);
    EXPECT_TRUE(element.background_layers.empty());

    // A target without layers gets the source's count of default layers.
    row("background-origin").copy(element, parent);
    EXPECT_EQ(element.background_layers.size(), 2u);
    // The new layers carry only the copied property; their images stay at the default and do not
    // come from the source.
    EXPECT_EQ(element.background_layers[0].image, BackgroundImage {});
}

TEST(ComputedStyle, TransitionAndAnimationItems)
{
    TransitionList t;
    // "none" yields no item but still holds its place in the list. Color therefore keeps index 2
    // and wraps to the first duration, 100; counting only the kept items would give 200.
    t.properties = { "opacity", "none", "color" };
    t.durations = { 100, 200 };
    auto items = t.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].property, "opacity");
    EXPECT_EQ(items[0].duration, 100);
    EXPECT_EQ(items[1].property, "color");
    EXPECT_EQ(items[1].duration, 100); // index 2 mod 2
    EXPECT_TRUE(AnimationList::default_list().items().empty());
    AnimationList a;
    a.names = { "spin" };
    a.play_states = { false };
    auto anims = a.items();
    ASSERT_EQ(anims.size(), 1u);
    EXPECT_FALSE(anims[0].running);
    // Longhand lists that were not filled in supply their default, here one iteration stored as
    // 1000.
    EXPECT_EQ(anims[0].iteration_count, 1000);
}

} // namespace
} // namespace hv::web::style

namespace hv::web::style {
namespace {

TEST(StyleSet, EntriesAndReports)
{
    StyleSet set;
    auto a = std::make_shared<const ComputedStyle>();
    auto b = std::make_shared<const ComputedStyle>();
    // `set` returns the style it replaces, or null for a new entry, and grows the list to reach
    // the index: node 5 needs six slots.
    EXPECT_EQ(set.set(5, a), nullptr);
    EXPECT_EQ(set.styles.size(), 6u);
    // The two styles have equal contents, so this compares pointers, not values.
    EXPECT_EQ(set.set(5, b), a);
    set.before[5] = a;
    set.set_placeholder(5, a);
    // Clearing a node drops its pseudo-element styles too, but the list keeps its length so other
    // indexes stay valid.
    set.clear(5);
    EXPECT_EQ(set.styles[5], nullptr);
    EXPECT_TRUE(set.before.empty());
    EXPECT_TRUE(set.placeholder.empty());
    set.clear(1000); // past the end: nothing happens
    EXPECT_EQ(set.styles.size(), 6u);
    set.record_unsupported(Unsupported { UnsupportedKind::Feature, "x", "y" });
    set.record_unsupported(Unsupported { UnsupportedKind::Feature, "x", "y" });
    // Repeated reports are merged only when all fields agree; a different last text makes a second
    // entry.
    set.record_unsupported(Unsupported { UnsupportedKind::Feature, "x", "z" });
    EXPECT_EQ(set.unsupported.size(), 2u);
}

} // namespace
} // namespace hv::web::style
