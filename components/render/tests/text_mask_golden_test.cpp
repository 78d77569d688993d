// Small text frames compared with stored pictures: terminal text, UI and terminal text
// with colour emoji, and lines in several typefaces. Set HV_UPDATE_GOLDEN=1 to write the
// pictures anew after an intended change, and look at them before keeping them.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "hv/render/renderer.hpp"

namespace hv::render {
namespace {

bool write_png(const std::string& path, const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool read_png(const std::string& path, std::vector<std::uint8_t>& rgba, std::uint32_t& width, std::uint32_t& height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    width = image.width;
    height = image.height;
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

// Renders the scene whole and compares the frame with the stored picture `name`.
void expect_golden(const scene::Scene& s, const std::string& name)
{
    const std::string golden_path = std::string(HV_RENDER_GOLDEN_DIR) + "/" + name;
    Renderer renderer;
    renderer.render_full(s);

    if (const char* update = std::getenv("HV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(write_png(golden_path, renderer.frame(), s.width, s.height));
        GTEST_SKIP() << "wrote " << golden_path;
    }
    std::vector<std::uint8_t> golden;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(read_png(golden_path, golden, width, height)) << golden_path;
    EXPECT_EQ(width, s.width);
    EXPECT_EQ(height, s.height);
    EXPECT_TRUE(golden == renderer.frame()) << "the frame differs from " << golden_path;
}

// A picture that is missing fails the comparison; it is never taken as a pass or a skip.
void expect_missing_golden()
{
    scene::Scene s;
    s.width = 4;
    s.height = 4;
    expect_golden(s, "no_such_picture.png");
}

TEST(TextMaskGolden, MissingPictureFails)
{
    if (std::getenv("HV_UPDATE_GOLDEN") != nullptr)
        GTEST_SKIP() << "pictures are being written";
    EXPECT_FATAL_FAILURE(expect_missing_golden(), "no_such_picture.png");
}

TEST(TextMaskGolden, TerminalFrame)
{
    scene::Scene s;
    s.width = 200;
    s.height = 80;
    s.background = { 24, 26, 33, 255 };
    scene::Node prompt;
    prompt.id = 1;
    prompt.bounds = { 4, 2, 192, 76 };
    prompt.primitive.value = scene::Text { "$ ls ~/src|grep '=0'\nx_1 = a - b; {O0} [#@%]\n\u05E9\u05DC\u05D5\u05DD \u4E2D\u6587 caf\u00E9", { 220, 220, 200, 255 }, 14 };
    s.nodes.push_back(prompt);
    scene::Node caret;
    caret.id = 2;
    caret.bounds = { 4, 56, 192, 18 };
    caret.primitive.value = scene::Text { "                    \u2588", { 90, 200, 120, 255 }, 14 };
    caret.opacity = 200;
    s.nodes.push_back(caret);
    expect_golden(s, "text_mask_terminal.png");
}

TEST(TextMaskGolden, ColourEmojiFrame)
{
    scene::Scene s;
    s.width = 96;
    s.height = 44;
    s.background = { 250, 250, 246, 255 };
    scene::Node ui;
    ui.id = 1;
    ui.bounds = { 2, 2, 92, 20 };
    ui.primitive.value = scene::UiText { "Hi \U0001F600 ok", { 30, 30, 40, 255 }, 14 };
    s.nodes.push_back(ui);
    scene::Node terminal;
    terminal.id = 2;
    terminal.bounds = { 2, 24, 92, 18 };
    terminal.primitive.value = scene::Text { "$ \U0001F44D\U0001F1EF\U0001F1F5!", { 20, 90, 40, 255 }, 14 };
    s.nodes.push_back(terminal);
    expect_golden(s, "text_mask_emoji.png");
}

// One line in each of three typefaces, weights and slants, each drawn with its own font.
TEST(TextMaskGolden, TypefaceLines)
{
    scene::Scene s;
    s.width = 240;
    s.height = 84;
    s.background = { 250, 248, 240, 255 };
    const scene::Color ink { 30, 30, 40, 255 };
    scene::Node inter;
    inter.id = 1;
    inter.bounds = { 6, 4, 228, 24 };
    inter.primitive.value = scene::UiText { "Inter: Quick fox, 0.5 g", ink, 18, false, {}, text::Typeface::inter };
    scene::Node tinos;
    tinos.id = 2;
    tinos.bounds = { 6, 30, 228, 24 };
    tinos.primitive.value
        = scene::UiText { "Tinos italic: Quick fox", ink, 18, true, {}, text::Typeface::tinos };
    scene::Node jetbrains;
    jetbrains.id = 3;
    jetbrains.bounds = { 6, 56, 228, 24 };
    jetbrains.primitive.value = scene::UiTextBold { { "JetBrains: {a=1}", { 150, 40, 30, 255 }, 18, false, {},
        text::Typeface::jetbrains_mono } };
    s.nodes = { inter, tinos, jetbrains };
    expect_golden(s, "text_mask_typefaces.png");
}

} // namespace
} // namespace hv::render
