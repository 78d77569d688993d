// Cost of laying out native pages into scenes: a typical service page of a few hundred
// elements (a header row, a form, rows and a grid of cards with images, badges and
// thumbnails, a scrolling strip), and a page of rows nested 64 levels deep, the deepest
// a page may be. Each iteration is one whole layout call at 1280 x 800.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/browser/page_scene/frame.hpp"
#include "hv/protocol/page.hpp"

namespace {

using namespace hv::browser::page_scene;
using hv::protocol::Page;
using hv::protocol::PageAction;
using hv::protocol::PageElement;
using hv::protocol::Style;

// The double braces pick the alternative of the element's variant and fill it in place, so one
// expression gives a ready PageElement.
PageElement text(std::string id, std::string words) { return { PageElement::Text { std::move(id), std::move(words) } }; }
PageElement styled(std::string id, std::string words, Style style = {})
{
    return { PageElement::Styled { std::move(id), std::move(words), std::move(style) } };
}
PageElement badge(std::string id, std::string label) { return { PageElement::Badge { std::move(id), std::move(label), {} } }; }
// Children come by value and are moved into the row, so a caller holding a large list should hand
// it over with std::move, as the header row and the strip do.
PageElement row(std::string id, std::vector<PageElement> children, Style style = {}, std::string align = "")
{
    return { PageElement::Row { std::move(id), std::move(children), 8, std::move(align), std::move(style) } };
}

// Besides returning the page, this fills images, so the caller must pass the same map on to the
// layout call.
Page service_page(Images& images)
{
    Page page;
    page.title = "Market";
    Style bold;
    bold.weight = "bold";
    bold.size = 15;
    std::vector<PageElement> header;
    for (int i = 0; i < 6; ++i)
        header.push_back({ PageElement::Link { "nav" + std::to_string(i), "Section " + std::to_string(i), "/s", std::nullopt } });
    page.elements.push_back(row("header", std::move(header)));
    page.elements.push_back({ PageElement::Heading { "h", "Today's picks", 1 } });
    page.elements.push_back({ PageElement::Form { "search", { "GET", "/search", {} },
                                                  { { PageElement::Input { "q", "Search", "", "What are you looking for?" } },
                                                    { PageElement::Button { "search-submit", "Submit", { "GET", "/search", {} }, std::nullopt } } } } });

    // A grid of 48 product cards: picture, name, price, badges and a buy button.
    std::vector<PageElement> cards;
    for (int i = 0; i < 48; ++i) {
        const std::string n = std::to_string(i);
        // The asset is stored under the id of the Image element, img0 to img47, not under its
        // /p/0.png source. Each is 64 x 48 at 4 bytes a pixel, 12288 bytes all set to 200.
        images.insert_or_assign("img" + n, hv::Shared<hv::protocol::ImageAsset>({ 64, 48, hv::Bytes(64 * 48 * 4, 200) }));
        Style picture;
        picture.radius = 6;
        // One card adds 8 elements: itself, the image, the name, the row, that row's three
        // children and the button, so 48 cards add 384. The tag reads New when i is a multiple of
        // 3 (16 cards) and Sale on the other 32.
        cards.push_back({ PageElement::Card {
            "card" + n,
            { { PageElement::Image { "img" + n, "/p/" + n + ".png", "Product " + n, 0, 0, picture, std::nullopt } },
              styled("name" + n, "Product number " + n + " with a longer name", bold),
              row("meta" + n, { badge("price" + n, "$" + n + ".99"), badge("tag" + n, i % 3 ? "Sale" : "New"), text("stock" + n, "In stock") }, {}, "center"),
              { PageElement::Button { "buy" + n, "Add to cart", { "POST", "/cart", {} }, std::nullopt } } },
            {},
            PageAction { "GET", "/p/" + n, {} } } });
    }
    page.elements.push_back({ PageElement::Grid { "products", 4, std::move(cards), 12, {} } });

    // A scrolling strip of 40 thumbnails and a footer of text rows.
    std::vector<PageElement> strip;
    // The thumbnails ask for 40 x 120 = 4800 pixels of width against a 1280 pixel page, which is
    // why the row that takes them is set to scroll sideways.
    for (int i = 0; i < 40; ++i) {
        Style size;
        size.width = 120;
        size.height = 90;
        strip.push_back({ PageElement::Thumbnail { "th" + std::to_string(i), "Recent " + std::to_string(i), size, std::nullopt } });
    }
    Style scrolling;
    scrolling.scroll_x = true;
    page.elements.push_back(row("recent", std::move(strip), scrolling));
    // The counter goes into the id of each row and of both its texts, which keeps the ids on the
    // page distinct.
    for (int i = 0; i < 12; ++i)
        page.elements.push_back(row("foot" + std::to_string(i), { text("fa" + std::to_string(i), "Help and contact"),
                                                                  text("fb" + std::to_string(i), "Returns within thirty days of delivery") }));
    return page;
}

// Rows nested 64 levels, each holding a badge, the next row and a text.
Page deep_page()
{
    PageElement inner = text("leaf", "the innermost words");
    // The page is built from the inside out: the first pass wraps the leaf in r64 and the last
    // makes r1, the outermost row. Each level adds a row, a badge and a text, so the page holds 1
    // + 64 x 3 = 193 elements.
    for (int i = 64; i > 0; --i) {
        const std::string n = std::to_string(i);
        // The new row is complete before it is assigned, so inner can be moved from and
        // overwritten in one statement. Odd levels ask for stretch and even ones pass an empty
        // alignment, which mixes the two through the depth.
        inner = row("r" + n, { badge("b" + n, "level " + n), std::move(inner), text("t" + n, "beside") }, {}, i % 2 ? "stretch" : "");
    }
    Page page;
    page.title = "Deep";
    page.elements.push_back(std::move(inner));
    return page;
}

std::size_t element_count(const std::vector<PageElement>& elements)
{
    std::size_t count = 0;
    for (const auto& element : elements) {
        ++count;
        std::visit([&](const auto& e) {
            // Decided at compile time for each alternative: one with a member called children is
            // descended into, the rest count as a single element. An alternative that held nested
            // elements under another name would also count as one.
            if constexpr (requires { e.children; })
                count += element_count(e.children);
        }, element.value);
    }
    return count;
}

// Shared body of both benchmarks. The page is checked once before timing, so a page that breaks
// the rules is reported as an error and gives no figure.
void run(benchmark::State& state, const Page& page, const Images& images)
{
    if (auto valid = page.validate(); !valid) {
        state.SkipWithError(valid.error().message.c_str());
        return;
    }
    std::size_t nodes = 0;
    for (auto _ : state) {
        // The scene is created and destroyed inside the loop, so freeing its nodes is part of the
        // measured time.
        auto scene = layout_page_with_images(page, {}, images, 1280, 800, 0);
        nodes = scene.nodes.size();
        benchmark::DoNotOptimize(scene);
    }
    // Counted after the loop, so the recursive walk adds nothing to the timing.
    state.counters["elements"] = static_cast<double>(element_count(page.elements));
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_ServicePage(benchmark::State& state)
{
    Images images;
    const Page page = service_page(images);
    run(state, page, images);
}
BENCHMARK(BM_ServicePage)->Unit(benchmark::kMillisecond);

// The temporary page and the empty image map live until run returns, so passing them by reference
// holds for the whole measurement.
void BM_Nested64Rows(benchmark::State& state) { run(state, deep_page(), {}); }
BENCHMARK(BM_Nested64Rows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
