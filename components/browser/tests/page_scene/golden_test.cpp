// Three small pages laid out and painted by the renderer, compared with stored
// pictures: a form page, a mail page with its application chrome, and a themed grid of
// cards. Set HV_UPDATE_GOLDEN=1 to write the pictures anew after an intended change,
// and look at them before keeping them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "hv/browser/image.hpp"
#include "hv/render/renderer.hpp"
#include "../image_files.hpp"
#include "pages.hpp"

namespace {

using namespace hv::browser::page_scene;
using namespace hv::browser::page_scene::testing;

// No theme is set, so the plain title line is drawn, and the heading with the same words is left
// out as a repeat.
Page form_page()
{
    Page page;
    page.title = "Newsletter";
    Style muted;
    muted.color = "#6f7885";
    muted.size = 12;
    page.elements = {
        heading("h", "Newsletter"),
        text("intro", "Once a week, the best of what was written here, straight to your inbox."),
        form("subscribe", { input("name", "Name", "Ada Lovelace"), input("email", "Email", "ada@example.test"),
                            button("subscribe-submit", "Submit") }),
        styled("note", "You can leave at any time.", muted),
    };
    return page;
}

// The first heading repeats the title and is not drawn in the column; the compose form goes to the
// side pane. Changing either changes what the picture covers.
Page mail_page()
{
    Page page;
    page.title = "Mail";
    Style unread;
    unread.weight = "bold";
    page.elements = {
        heading("title", "Mail"),
        heading("today", "Today", 2),
        row("m1", { styled("from1", "Grace Hopper", unread), styled("subject1", "Compiler notes for Friday") }, {}, 12),
        row("m2", { styled("from2", "Alan Turing"), styled("subject2", "Re: the imitation game") }, {}, 12),
        divider("d"),
        heading("older", "Last week", 2),
        text("t", "Nothing else arrived."),
        form("compose", { input("to", "To"), input("compose-body", "Message", "Write here"), button("send-submit", "Submit") }),
    };
    return page;
}

// At 640 the room is 608, so the content width of 600 takes effect. Three columns with gaps of 12
// give cells of 192, and a card needs 160 + 28 = 188, so the three columns just fit.
Page cards_page()
{
    Page page;
    page.title = "Gallery";
    page.theme = hv::protocol::PageTheme { .accent = "#b04a2f", .background = "#f4efe8", .surface = "#fffdf9",
                                           .ink = "#2b2420", .content_width = 600, .font = "Inter" };
    std::vector<PageElement> cards;
    const char* names[] = { "Harbour", "Orchard", "Quarry", "Lantern", "Meadow", "Cinder" };
    for (int i = 0; i < 6; ++i) {
        // The index goes into the ids, which keeps them unique across the six cards.
        const std::string n = std::to_string(i);
        Style thumb = sized(160, 70);
        Style small;
        small.size = 11;
        small.color = "#7a6a60";
        cards.push_back(card("c" + n, { thumbnail("t" + n, names[i], thumb), styled("s" + n, "Photo set " + n, small),
                                        row("r" + n, { badge("b" + n, i % 2 ? "New" : "Shared"), icon("i" + n, "star") }, {}, 6, "center") },
                             {}, PageAction { "GET", "/set/" + n, {} }));
    }
    page.elements = { heading("h", "Gallery"), grid("g", 3, std::move(cards), {}, 12) };
    return page;
}

hv::Bytes read_file(const std::string& path)
{
    // A file that cannot be opened reads as empty bytes with no error here; expect_golden has to
    // notice it when decoding.
    std::ifstream in(path, std::ios::binary);
    return hv::Bytes(std::istreambuf_iterator<char>(in), {});
}

// The fatal checks and the skip return from this helper only, so it should stay the last step of a
// test.
void expect_golden(const Page& page, std::uint32_t width, std::uint32_t height, const std::string& name)
{
    const auto scene = layout_page(page, {}, width, height, 0);
    // An invalid scene stops the test before anything is painted or written.
    ASSERT_TRUE(scene.validate());
    hv::render::Renderer renderer;
    renderer.render_full(scene);
    const std::string path = std::string(HV_PAGE_SCENE_GOLDEN_DIR) + "/" + name;

    // Exactly the value 1 switches to writing; anything else, such as true, still compares.
    if (const char* update = std::getenv("HV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        hv::browser::testing::PngPicture picture;
        picture.width = width;
        picture.height = height;
        picture.rows.assign(renderer.frame().begin(), renderer.frame().end());
        hv::Bytes file = hv::browser::testing::write_png(picture);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        // A run that writes is reported as skipped, not passed, because nothing was compared.
        GTEST_SKIP() << "wrote " << path;
    }
    auto golden = hv::browser::decode_image("image/png", read_file(path));
    ASSERT_TRUE(golden) << path;
    EXPECT_EQ(golden->width, width);
    EXPECT_EQ(golden->height, height);
    // The match is exact, byte for byte, with no tolerance. Comparing to a bool keeps the failure
    // message to the path instead of printing pixel data.
    EXPECT_TRUE(golden->rgba == renderer.frame()) << "the frame differs from " << path;
}

// The sizes are part of the stored pictures: changing one means writing that picture anew.
TEST(PageSceneGolden, FormPage) { expect_golden(form_page(), 480, 400, "form_page.png"); }

TEST(PageSceneGolden, MailPageWithChrome) { expect_golden(mail_page(), 960, 420, "mail_page.png"); }

TEST(PageSceneGolden, GridOfCards) { expect_golden(cards_page(), 640, 560, "cards_page.png"); }

} // namespace
