/*
 * Checks geometry(), which turns a MapRequest (places, view, picture size, extent, route,
 * selection) into a Map of ordered layers, along with the helpers cell_hash, north_south and
 * clip_polygon. request_for builds the requests, and tags reduces a Map to the variant indices of
 * its layers, so a test can state which layers appear and in what order. Lookups such as layers[3]
 * depend on that order: an absent layer shifts those behind it, and std::get throws on the wrong
 * alternative. Fixed scenes pin exact values, while a seeded random run checks only rules that do
 * not depend on the view.
 */
#include <gtest/gtest.h>

#include <random>

#include "hv/map/map.hpp"

namespace hv::map {
namespace {

TEST(Geometry, CellHashAndNorthSouth)
{
    EXPECT_EQ(cell_hash(0, 0, 7) % 6600, 1646u);
    EXPECT_EQ(cell_hash(1, 0, 7) % 6600, 3593u);
    struct Case {
        const char* name;
        bool north_south;
    };
    // Case and a trailing full stop make no difference to a street type ("SUNSET BLVD", "Oak
    // Ave."). "way" alone and "Broadway" differ, so a matching ending inside a longer word is not
    // enough.
    constexpr Case cases[] = {
        { "Oak Ave.", true }, { "Main Street", false }, { "Elm", true }, { "Broadway", false }, { "", true }, { "---", false },
        { "SUNSET BLVD", true }, { "Rue de la Paix 12 Ct", false }, { "way", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(north_south(c.name), c.north_south);
    }
}

TEST(Geometry, ClipPolygon)
{
    struct Case {
        const char* name;
        Points in, out;
    };
    // Results are compared as whole vectors, so the starting corner and the winding count too. In
    // "triangle" the edge from (7, 4) to (-3, 1) meets x = 0 at y = 1 + 3 * 3 / 10 = 1.9, which
    // rounds to 2. A shape wholly outside gives no points at all, not a degenerate outline.
    const Case cases[] = {
        { "square around", { { -5, -5 }, { 15, -5 }, { 15, 15 }, { -5, 15 } }, { { 0, 10 }, { 0, 0 }, { 10, 0 }, { 10, 10 } } },
        { "diamond", { { -4, 5 }, { 5, -4 }, { 14, 5 }, { 5, 14 } },
            { { 1, 10 }, { 0, 9 }, { 0, 1 }, { 1, 0 }, { 9, 0 }, { 10, 1 }, { 10, 9 }, { 9, 10 } } },
        { "triangle", { { -3, 1 }, { 7, 1 }, { 7, 4 } }, { { 0, 2 }, { 0, 1 }, { 7, 1 }, { 7, 4 } } },
        { "outside", { { 20, 20 }, { 30, 20 }, { 30, 30 } }, {} },
        { "empty", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clip_polygon(c.in, 10, 10), c.out);
    }
}

// Bounds are given as south, west, north, east. The extent starts equal to the view, which keeps
// the coast, placed west of the extent, out of the picture until a test sets a different extent.
// The request refers to the caller's places, so they must outlive it.
MapRequest request_for(std::span<const Place> places, Bounds view, std::uint32_t w, std::uint32_t h)
{
    MapRequest r;
    r.places = places;
    r.view = view;
    r.width = w;
    r.height = h;
    r.extent = view;
    return r;
}

std::vector<std::size_t> tags(const Map& map)
{
    std::vector<std::size_t> out;
    for (const Layer& l : map.layers)
        out.push_back(l.index());
    return out;
}

TEST(Geometry, LayersByScale)
{
    // 400 pixels over 6000 units: scale 100, a street grid with roads of width 5.
    const Map city = geometry(request_for({}, { 0, 0, 6000, 8000 }, 400, 400));
    // Index 0 (water) is absent because the coast is out of view, and 5 (route) because none was
    // asked for. Arterials, pins and labels (4, 6, 7) appear even though there are no places.
    EXPECT_EQ(tags(city), (std::vector<std::size_t> { 1, 2, 3, 4, 6, 7 }));
    EXPECT_EQ(std::get<layer::Roads>(city.layers[2]).width, 5u);
    EXPECT_EQ(std::get<layer::Arterials>(city.layers[3]).width, 6u);
    // A view whose coast reaches in gets a single sea polygon first: the coast lies
    // 4400 to 11,000 units west of the places' extent.
    MapRequest with_coast = request_for({}, { 0, -20'000, 6000, 8000 }, 400, 400);
    // Moving the extent's west edge to 0 puts the coast between -4400 and -11,000, inside a view
    // that starts at -20,000.
    with_coast.extent = { 0, 0, 6000, 8000 };
    const Map coast = geometry(with_coast);
    ASSERT_EQ(coast.layers[0].index(), 0u);
    const auto& sea = std::get<layer::Water>(coast.layers[0]).polygons;
    ASSERT_EQ(sea.size(), 1u);
    for (const PixelPoint& p : sea[0]) {
        EXPECT_GE(p.x, 0);
        // 400 itself is allowed: vertices lie on pixel borders, so the far edge equals the
        // picture's width.
        EXPECT_LE(p.x, 400);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 400);
    }
    // Scale 1: no grid, thin main streets, no street labels.
    const std::vector<Place> places { { "a", "A", "", "Main Street", 100'000, 300'000 } };
    const Map country = geometry(request_for(places, { 0, 0, 600'000, 600'000 }, 400, 400));
    EXPECT_EQ(tags(country), (std::vector<std::size_t> { 4, 6, 7 }));
    EXPECT_EQ(std::get<layer::Arterials>(country.layers[0]).width, 3u);
    for (const Label& l : std::get<layer::Labels>(country.layers[2]).labels)
        EXPECT_FALSE(l.street);
    // North equal to south behaves as a span of 1.
    const Map flat = geometry(request_for({}, { 500, 0, 500, 6000 }, 100, 100));
    // The main point is that geometry() returns at all, since scaling by a north-south span of 0
    // would divide by zero.
    EXPECT_EQ(flat.width, 100u);
}

TEST(Geometry, ArterialsPinsRouteAndLabels)
{
    const std::vector<Place> places {
        { "a", "Alpha", "", "Main Street", 3000, 3000 },
        { "b", "Beta", "", " Main Street ", 4500, 4000 },
        { "c", "Gamma", "", " \t", 2000, 2000 },
        { "d", "Delta", "", "Oak Ave", 5000, 5000 },
    };
    MapRequest r = request_for(places, { 0, 0, 6000, 8000 }, 400, 400);
    r.extent = { 0, 0, 6000, 8000 };
    r.route = std::pair { Position { 3000, 3000 }, Position { 5500, 7000 } };
    r.selected = "d";
    const Map map = geometry(r);
    const auto& arterials = std::get<layer::Arterials>(map.layers[3]).arterials;
    // Four places give two arterials: names are trimmed before they are compared, so a and b share
    // Main Street, and c's blank name gives none.
    ASSERT_EQ(arterials.size(), 2u);
    EXPECT_EQ(arterials[0].name, "Main Street");
    EXPECT_EQ(arterials[0].points[0].y, arterials[0].points[1].y); // east-west
    EXPECT_EQ(arterials[1].name, "Oak Ave");
    EXPECT_EQ(arterials[1].points[1].y, 400); // north-south, down to the bottom edge
    const auto& route = std::get<layer::Route>(map.layers[4]).points;
    // The route is an L whose corner takes its x from the origin and its y from the destination:
    // first vertical, then horizontal.
    ASSERT_EQ(route.size(), 3u);
    EXPECT_EQ(route[0].x, route[1].x);
    EXPECT_EQ(route[1].y, route[2].y);
    // The origin is place a's pin (kind 2); the destination gets a pin of its own.
    const auto& pins = std::get<layer::Pins>(map.layers[5]).pins;
    // Four places plus the destination, which matches no place and so has an empty name.
    ASSERT_EQ(pins.size(), 5u);
    EXPECT_EQ(pins[0].kind, PinKind::Origin);
    EXPECT_EQ(pins[3].kind, PinKind::Selected);
    EXPECT_EQ(pins[4].kind, PinKind::Destination);
    EXPECT_EQ(pins[4].name, "");
    // Street labels come first; the selected pin's label is placed first among pins.
    const auto& labels = std::get<layer::Labels>(map.layers[6]).labels;
    // Only a lower bound: two street labels and the selected pin's label are certain, the other
    // pins' labels are not counted here.
    ASSERT_GE(labels.size(), 3u);
    EXPECT_TRUE(labels[0].street);
    EXPECT_TRUE(labels[1].street);
    EXPECT_EQ(labels[2].text, "Delta");
    EXPECT_TRUE(labels[2].centered);
}

TEST(Geometry, ThirteenPinsLabelOnlyMarkedOnes)
{
    std::vector<Place> places;
    for (int i = 0; i < 13; ++i)
        places.push_back({ "p" + std::to_string(i), "P" + std::to_string(i), "", "", 500 + 400 * (i % 4), 500 + 500 * i });
    // Built only after the loop, because a growing vector may move its elements and leave the
    // request's span dangling. The places have no street, so all labels come from pins.
    MapRequest r = request_for(places, { 0, 0, 2000, 7000 }, 900, 300);
    r.selected = "p3";
    auto pin_labels = [](const Map& m) {
        std::vector<std::string> out;
        for (const Label& l : std::get<layer::Labels>(m.layers.back()).labels)
            out.push_back(l.text);
        return out;
    };
    // Thirteen pins are over the limit for naming them all, so only the selected one keeps its
    // label; with twelve, unmarked pins are named again.
    EXPECT_EQ(pin_labels(geometry(r)), (std::vector<std::string> { "P3" }));
    places.pop_back();
    // The span still counts 13 elements after pop_back, so it has to be set again.
    r.places = places;
    EXPECT_GT(pin_labels(geometry(r)).size(), 1u);
}

// A view far larger than any picture shows leaves out the layers whose outline or grid
// would take millions of steps, instead of stalling.
TEST(Geometry, HugeViewsStayBounded)
{
    const std::vector<Place> places { { "a", "A", "", "Elm", 0, 0 } };
    MapRequest r = request_for(places, { -(std::int64_t(1) << 50), -(std::int64_t(1) << 50), std::int64_t(1) << 50, std::int64_t(1) << 50 }, 400, 400);
    // With this extent the coast lies well inside the view, so the missing water layer below is
    // due to the view's size and not to the coast being elsewhere.
    r.extent = { 0, 0, 10, 10 };
    const Map map = geometry(r);
    EXPECT_EQ(tags(map), (std::vector<std::size_t> { 4, 6, 7 }));
    // A tall, thin view at a street scale: the grid of blocks is left out, the rest stays.
    MapRequest tall = request_for(places, { 0, -(std::int64_t(1) << 40), 6000, std::int64_t(1) << 40 }, 400, 400);
    const Map thin = geometry(tall);
    // Labels come last, so finding them at the back shows that the layers after the grid were
    // still built.
    EXPECT_EQ(thin.layers.back().index(), 7u);
}

TEST(Geometry, RandomViewsKeepTheInvariants)
{
    // The fixed seed makes a failing round repeatable, though uniform_int_distribution may draw
    // other values with another standard library.
    std::mt19937_64 random(99);
    auto range = [&](std::int64_t a, std::int64_t b) { return std::uniform_int_distribution<std::int64_t>(a, b)(random); };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::vector<Place> places;
        for (int i = range(0, 6); i > 0; --i)
            places.push_back({ "id", "Name", "", range(0, 1) ? "Elm" : "First Street", range(-20'000, 20'000), range(-20'000, 20'000) });
        const std::int64_t south = range(-20'000, 20'000), west = range(-20'000, 20'000);
        // Spans, width and height may all be drawn as 0, so empty views and empty pictures are
        // covered too; north and east are never below south and west.
        MapRequest r = request_for(places, { south, west, south + range(0, 40'000), west + range(0, 40'000) },
            std::uint32_t(range(0, 500)), std::uint32_t(range(0, 500)));
        const Map map = geometry(r);
        std::size_t last = 0;
        for (const Layer& layer : map.layers) {
            // Indices may repeat but never fall, which keeps the drawing order from water up to
            // labels.
            EXPECT_GE(layer.index(), last);
            last = layer.index();
            auto check = [&](const std::vector<Points>& polygons) {
                for (const Points& p : polygons) {
                    // Clipping can leave fewer than three points, which enclose no area; such
                    // polygons must not reach the map.
                    EXPECT_GE(p.size(), 3u);
                    for (const PixelPoint& q : p)
                        EXPECT_TRUE(q.x >= 0 && q.y >= 0 && q.x <= std::int32_t(r.width) && q.y <= std::int32_t(r.height));
                }
            };
            if (auto* w = std::get_if<layer::Water>(&layer))
                check(w->polygons);
            if (auto* b = std::get_if<layer::Blocks>(&layer))
                check(b->polygons);
            if (auto* p = std::get_if<layer::Parks>(&layer))
                check(p->polygons);
        }
    }
}

} // namespace
} // namespace hv::map
