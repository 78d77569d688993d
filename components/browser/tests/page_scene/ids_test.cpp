#include <gtest/gtest.h>

#include "page_scene/ids.hpp"
#include "pages.hpp"

namespace {

using namespace hv::browser::page_scene;
using namespace hv::browser::page_scene::testing;

TEST(PageSceneIds, BaseIds)
{
    Fixture f;
    f.layout.place(text("", "one"), 0, 0, 300);
    f.layout.place(text("", "two"), 0, 50, 300);
    f.layout.place(text("", "three"), 0, 100, 300);
    ASSERT_EQ(f.nodes().size(), 3u);
    EXPECT_EQ(f.nodes()[0].id, 0x29ce484222320u);
    EXPECT_EQ(f.nodes()[1].id, 0x29ce484222320u + 16);
    EXPECT_EQ(f.nodes()[2].id, 0x29ce484222320u + 32);
    EXPECT_EQ(f.layout.base_ids_taken(), 3u);

    // An element's later nodes follow its base id; nodes of no element count from 2^52.
    f.layout.place(input("name", "Name"), 0, 150, 300);
    f.layout.place(divider("rule"), 0, 250, 300);
    const auto& nodes = f.nodes();
    EXPECT_EQ(nodes[4].id, nodes[3].id + 1);
    EXPECT_EQ(nodes[5].id, nodes[3].id + 2);
    EXPECT_EQ(nodes[3].id, ids::hashed("name"));
    EXPECT_EQ(nodes[6].id, first_anonymous);
    EXPECT_EQ(f.layout.next_id(), first_anonymous + 1);
}

TEST(PageSceneIds, MeasuringTakesNoBaseIdButMovesTheCounter)
{
    // A card with an anonymous box, a badge (base id and an anonymous label) and a
    // divider: three anonymous nodes when drawn, and the card's own measuring pass
    // over its children moves the counter on by two more before it draws.
    const PageElement c = card("c", { badge("b", "New"), divider("d"), text("t", "words") });

    Fixture drawn;
    const std::uint32_t height = drawn.layout.place(c, 0, 0, 400);
    std::size_t anonymous = 0;
    for (const auto& node : drawn.nodes())
        anonymous += node.id >= first_anonymous;
    ASSERT_EQ(anonymous, 3u);
    const std::uint64_t moved = drawn.layout.next_id() - first_anonymous;
    ASSERT_EQ(moved, 5u);

    // Measuring draws nothing and takes no base id, but moves the counter on as far.
    Fixture measured;
    measured.layout.set_measuring(true);
    EXPECT_EQ(measured.layout.place(c, 0, 0, 400), height);
    EXPECT_TRUE(measured.nodes().empty());
    EXPECT_EQ(measured.layout.base_ids_taken(), 0u);
    EXPECT_EQ(measured.layout.next_id(), first_anonymous + moved);

    // A repeated pass, remembered, moves it on again by as much.
    measured.layout.place(c, 0, 0, 400);
    EXPECT_EQ(measured.layout.next_id(), first_anonymous + 2 * moved);
}

TEST(PageSceneIds, ZeroIsNeverABaseId)
{
    // The frame's own ids 1 and 2 would be the second and third nodes of an element
    // based at 0, so 0 is reserved and such an element moves on to 16.
    auto used = ids::reserved();
    EXPECT_EQ(ids::claim(0, used), 16u);
    EXPECT_EQ(ids::claim(ids::mask, used), ids::mask); // the largest base id stays
    EXPECT_EQ(ids::claim(ids::mask, used), 32u);                      // and the next one wraps past 0 and 16
}

} // namespace
