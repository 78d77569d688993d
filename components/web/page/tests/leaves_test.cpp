/*
 * Pins the exact HTML the element writer produces for text, links, buttons, inputs, images,
 * thumbnails, badges and icons. A test lists named cases, each an element with its full expected
 * markup, and check sends them one by one through emitted(), which builds a fresh Emitter on the
 * default theme, so no case depends on an earlier one. The whole string is compared, so attribute
 * order, declaration order and the trailing newline are part of what is kept. The responsive rules
 * are not looked at here.
 */
#include <gtest/gtest.h>

#include "emitted.hpp"

namespace {

using namespace page_tests;

// One row of a table. The rows below fill the members by position, so a change of their order must
// be made in the tables as well.
struct Case {
    const char* name;
    PageElement element;
    std::string html;
};

// Uses EXPECT_EQ rather than ASSERT_EQ, so a failing row does not keep the later rows from
// running.
void check(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        // A mismatch is reported at the same source line for every row, so this trace is what
        // tells which case failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emitted(c.element).html, c.html);
    }
}

// Numbers out of range are moved to the nearest limit instead of being refused: heading levels 0
// and 9 become h1 and h6, a spacer of 90000 becomes 8192px, and divider heights 0 and 500 become
// 1px and 64px. A colour that is not in hex form, such as "blue", gives way to the default border
// colour.
TEST(PageLeaves, TextKinds)
{
    // The two styled rows mark both ends: font size 200 is cut to 96 and 1 is raised to 6. The
    // line heights fit 1.3 times the font size rounded up, so 96 gives 124.8 and then 125px, and 6
    // gives 7.8 and then 8px. Padding and radius stop at 64, and at 0 they write no declaration.
    // box-sizing stands twice because width and height each bring their own and repeats are not
    // merged.
    check({
        { "text", { PageElement::Text { "a", "x<y" } }, "<p class=\"hv-text\" id=\"a\">x&lt;y</p>\n" },
        { "heading level 0", { PageElement::Heading { "h", "T", 0 } }, "<h1 class=\"hv-heading\" id=\"h\" style=\"font-size: 18px\">T</h1>\n" },
        { "heading level 9", { PageElement::Heading { "h", "T", 9 } }, "<h6 class=\"hv-heading\" id=\"h\" style=\"font-size: 15px\">T</h6>\n" },
        { "spacer", { PageElement::Spacer { "s", 90000 } }, "<div class=\"hv-spacer\" id=\"s\" style=\"height: 8192px\"></div>\n" },
        { "divider without height", { PageElement::Divider { "d", {} } },
            "<hr class=\"hv-divider\" id=\"d\" style=\"height: 1px; background-color: #e1e5eb\">\n" },
        { "divider of height 0", { PageElement::Divider { "d", Style { .color = "#123456", .height = 0 } } },
            "<hr class=\"hv-divider\" id=\"d\" style=\"height: 1px; background-color: #123456\">\n" },
        { "divider of height 500", { PageElement::Divider { "d", Style { .color = "blue", .height = 500 } } },
            "<hr class=\"hv-divider\" id=\"d\" style=\"height: 64px; background-color: #e1e5eb\">\n" },
        { "styled with every option",
            { PageElement::Styled { "s", "Hi", Style { .size = 200, .weight = "medium", .color = "#111111", .background = "#222222", .border = "#333333", .radius = 99, .padding = 70, .align = "end", .width = 10, .height = 20, .one_line = true, .mono = true, .italic = true, .lang = "fr" } } },
            "<div class=\"hv-styled\" id=\"s\" lang=\"fr\" style=\"font-size: 96px; line-height: 125px; font-weight: bold; font-style: italic; "
            "font-family: 'DejaVu Sans Mono', monospace; white-space: nowrap; overflow-x: hidden; overflow-y: hidden; text-overflow: ellipsis; "
            "color: #111111; padding: 64px; background-color: #222222; border: 1px solid #333333; border-radius: 64px; width: 10px; "
            "max-width: 100%; box-sizing: border-box; height: 20px; box-sizing: border-box; text-align: right\">Hi</div>\n" },
        { "styled plain", { PageElement::Styled { "s", "", Style { .size = 1, .radius = 0, .padding = 0 } } },
            "<div class=\"hv-styled\" id=\"s\" style=\"font-size: 6px; line-height: 8px; color: #252b36\"></div>\n" },
    });
}

// The hv-line wrapper carries alignment and bottom margin, while the look of the text goes on the
// anchor itself. The & is escaped in both the href and the label; the double quotes in the href
// become entities too, or they would end the attribute early.
TEST(PageLeaves, Links)
{
    // A link is boxed because a background is given, not because it is valid: "red" writes no
    // background-color, yet the link gets the hv-boxed class, 8px padding, a 6px radius and a
    // bottom margin of 6px instead of 9px. An explicit radius of 0 replaces the 6px default and
    // leaves the declaration out.
    check({
        { "without style", { PageElement::Link { "l", "Go & see", "/a?b=1&c=\"2\"", std::nullopt } },
            "<div class=\"hv-line\" style=\"margin-bottom: 9px\"><a class=\"hv-link\" href=\"/a?b=1&amp;c=&quot;2&quot;\" id=\"l\" "
            "style=\"font-size: 13px; line-height: 17px; color: #2270cd\">Go &amp; see</a></div>\n" },
        { "boxed by any background", { PageElement::Link { "l", "x", "/", Style { .background = "red" } } },
            "<div class=\"hv-line\" style=\"margin-bottom: 6px\"><a class=\"hv-link hv-boxed\" href=\"/\" id=\"l\" "
            "style=\"font-size: 13px; line-height: 17px; color: #2270cd; padding: 8px; border-radius: 6px\">x</a></div>\n" },
        { "boxed with colours and sizes",
            { PageElement::Link { "l", "x", "/", Style { .color = "#010101", .background = "#020202", .border = "#030303", .radius = 0, .padding = 3, .align = "center", .width = 9000, .height = 30, .lang = "de" } } },
            "<div class=\"hv-line\" style=\"text-align: center; margin-bottom: 6px\"><a class=\"hv-link hv-boxed\" href=\"/\" id=\"l\" lang=\"de\" "
            "style=\"font-size: 13px; line-height: 17px; color: #010101; padding: 3px; background-color: #020202; border: 1px solid #030303; "
            "width: 8192px; height: 30px\">x</a></div>\n" },
    });
}

// A button is wrapped in a form of its own, which holds the action's method in lower case, however
// it was spelled. Only the exact text "Submit" is replaced by a label found from the id:
// compose-submit gives "Send", settings-submit finds nothing better and stays "Submit", and a
// lower-case "submit" is kept as the page wrote it.
TEST(PageLeaves, Buttons)
{
    // The arguments are given b first but expected a first, so the row also pins that hidden
    // inputs come out in name order. The quote in the value of a checks that values are escaped.
    PageAction post { "POST", "/send", { { "b", "2" }, { "a", "1\"" } } };
    // Unlike a boxed link, a styled button writes a radius of 0 as 0px. Its padding of 10 is the
    // horizontal one and comes with 6px above and below; the default pair is 9px and 14px. The
    // invalid background "bad" falls back to the accent colour. Size 18 gives 23.4 and then 24px,
    // which shows that line heights round up and not to the nearest pixel.
    check({
        { "Submit takes the label of the id's purpose", { PageElement::Button { "compose-submit", "Submit", post, std::nullopt } },
            "<form class=\"hv-line hv-action\" action=\"/send\" method=\"post\" style=\"margin-bottom: 12px\">"
            "<input type=\"hidden\" name=\"a\" value=\"1&quot;\"><input type=\"hidden\" name=\"b\" value=\"2\">"
            "<button type=\"submit\" class=\"hv-button\" id=\"compose-submit\" style=\"font-size: 12px; line-height: 16px; padding: 9px 14px; "
            "color: #ffffff; background-color: #2270cd; border-radius: 6px\">Send</button></form>\n" },
        { "an unknown purpose stays Submit", { PageElement::Button { "settings-submit", "Submit", { "GET", "/s", {} }, std::nullopt } },
            "<form class=\"hv-line hv-action\" action=\"/s\" method=\"get\" style=\"margin-bottom: 12px\">"
            "<button type=\"submit\" class=\"hv-button\" id=\"settings-submit\" style=\"font-size: 12px; line-height: 16px; padding: 9px 14px; "
            "color: #ffffff; background-color: #2270cd; border-radius: 6px\">Submit</button></form>\n" },
        { "other texts are kept", { PageElement::Button { "compose-submit", "submit", { "Get", "/s", {} }, std::nullopt } },
            "<form class=\"hv-line hv-action\" action=\"/s\" method=\"get\" style=\"margin-bottom: 12px\">"
            "<button type=\"submit\" class=\"hv-button\" id=\"compose-submit\" style=\"font-size: 12px; line-height: 16px; padding: 9px 14px; "
            "color: #ffffff; background-color: #2270cd; border-radius: 6px\">submit</button></form>\n" },
        { "styled",
            { PageElement::Button { "b", "Go", { "post", "/", {} }, Style { .size = 18, .weight = "regular", .color = "#000000", .background = "bad", .border = "#111111", .radius = 0, .padding = 10, .align = "right", .width = 100, .height = 40, .mono = true, .italic = true, .lang = "en" } } },
            "<form class=\"hv-line hv-action\" action=\"/\" method=\"post\" style=\"text-align: right; margin-bottom: 12px\">"
            "<button type=\"submit\" class=\"hv-button\" id=\"b\" lang=\"en\" style=\"font-size: 18px; line-height: 24px; font-weight: normal; "
            "font-style: italic; font-family: 'DejaVu Sans Mono', monospace; padding: 6px 10px; color: #000000; background-color: #2270cd; "
            "border: 1px solid #111111; border-radius: 0px; width: 100px; height: 40px\">Go</button></form>\n" },
    });
}

// A field becomes a text area through its id or its label: mail-body does so by id, and the id m
// by the label "Message". A text area holds its value as escaped content, a one-line field in the
// value attribute. The id also serves as the submitted name and as the target of the label.
TEST(PageLeaves, InputsAndImages)
{
    // The image's own width and height become attributes without a limit, and 0 leaves the
    // attribute out; sizes from the style go into CSS and are cut to 8192px. Without a style the
    // CSS width is the image's own 640px. A GET action wraps the image in a link, while a POST
    // action wraps it in a form whose submit button surrounds the image.
    check({
        { "one-line field", { PageElement::Input { "to", "To", "a\"b", "<name>" } },
            "<div class=\"hv-field\"><label class=\"hv-label\" for=\"to\">To</label><input class=\"hv-input\" type=\"text\" id=\"to\" "
            "name=\"to\" value=\"a&quot;b\" placeholder=\"&lt;name&gt;\"></div>\n" },
        { "text area by id", { PageElement::Input { "mail-body", "Text", "a<b", "" } },
            "<div class=\"hv-field\"><label class=\"hv-label\" for=\"mail-body\">Text</label><textarea class=\"hv-input hv-textarea\" "
            "id=\"mail-body\" name=\"mail-body\" placeholder=\"\">a&lt;b</textarea></div>\n" },
        { "text area by label", { PageElement::Input { "m", "Message", "", "" } },
            "<div class=\"hv-field\"><label class=\"hv-label\" for=\"m\">Message</label><textarea class=\"hv-input hv-textarea\" "
            "id=\"m\" name=\"m\" placeholder=\"\"></textarea></div>\n" },
        { "image without style", { PageElement::Image { "i", "/p.png", "P", 640, 0, std::nullopt, std::nullopt } },
            "<div class=\"hv-line\" style=\"margin-bottom: 12px\"><img class=\"hv-image\" src=\"/p.png\" alt=\"P\" width=\"640\" id=\"i\" "
            "style=\"width: 640px\"></div>\n" },
        { "image clamped in CSS only", { PageElement::Image { "i", "/p.png", "", 640, 480, Style { .border = "#000000", .radius = 100, .width = 20000, .height = 9000 }, std::nullopt } },
            "<div class=\"hv-line\" style=\"margin-bottom: 12px\"><img class=\"hv-image\" src=\"/p.png\" alt=\"\" width=\"640\" height=\"480\" "
            "id=\"i\" style=\"width: 8192px; height: 8192px; border: 1px solid #000000; border-radius: 64px\"></div>\n" },
        { "image with a GET action", { PageElement::Image { "i", "/p.png", "", 0, 0, std::nullopt, PageAction { "GET", "/big", {} } } },
            "<div class=\"hv-line\" style=\"margin-bottom: 12px\"><a class=\"hv-target\" href=\"/big\"><img class=\"hv-image\" src=\"/p.png\" "
            "alt=\"\" id=\"i\"></a></div>\n" },
        { "image with a POST action", { PageElement::Image { "i", "/p.png", "", 0, 0, std::nullopt, PageAction { "POST", "/like", { { "k", "v" } } } } },
            "<div class=\"hv-line\" style=\"margin-bottom: 12px\"><form class=\"hv-action\" action=\"/like\" method=\"post\">"
            "<input type=\"hidden\" name=\"k\" value=\"v\"><button type=\"submit\" class=\"hv-target\"><img class=\"hv-image\" "
            "src=\"/p.png\" alt=\"\" id=\"i\"></button></form></div>\n" },
    });
}

// A thumbnail without a background takes a tint that depends on its label. Its line height equals
// its box height, 120px by default, which centres one line of text vertically. By the 1.3 rule
// size 96 would need a 125px line, more than the box has, and the text is left out while
// aria-label still holds it.
TEST(PageLeaves, ThumbnailsBadgesAndIcons)
{
    // A badge's padding also counts vertically: size 20 gives a 26px line, plus 2 × 12 makes 50px,
    // and the radius is half of that. Giving a badge a colour makes its background transparent
    // even when the colour is invalid. An empty badge is hidden but keeps its space. An icon's
    // padding is added on both sides, 16 + 2 × 4 = 24px, but a given width of 30 wins over that
    // sum, and the glyph inside keeps its 16px.
    check({
        { "thumbnail: empty label takes tint 5", { PageElement::Thumbnail { "t", "", {}, std::nullopt } },
            "<div class=\"hv-line\" style=\"margin-bottom: 12px\"><div class=\"hv-thumb\" role=\"img\" aria-label=\"\" id=\"t\" "
            "style=\"height: 120px; line-height: 120px; background-color: #e4d8ce; border-radius: 8px; font-size: 12px; color: #252b36\">"
            "</div></div>\n" },
        { "thumbnail: abc takes tint 3, a size too big for its height hides the text",
            { PageElement::Thumbnail { "t", "abc", Style { .size = 96, .align = "center", .lang = "it" }, PageAction { "GET", "/a", {} } } },
            "<div class=\"hv-line\" style=\"margin-bottom: 12px\"><a class=\"hv-target hv-target-block\" href=\"/a\"><div class=\"hv-thumb\" "
            "role=\"img\" aria-label=\"abc\" id=\"t\" lang=\"it\" style=\"height: 120px; line-height: 120px; background-color: #d6d1e3; "
            "border-radius: 8px; font-size: 96px; color: #252b36\"></div></a></div>\n" },
        { "thumbnail with its own look",
            { PageElement::Thumbnail { "t", "A<", Style { .color = "#010101", .background = "#020202", .border = "#030303", .radius = 3, .width = 50, .height = 40 }, std::nullopt } },
            "<div class=\"hv-line\" style=\"margin-bottom: 12px\"><div class=\"hv-thumb\" role=\"img\" aria-label=\"A&lt;\" id=\"t\" "
            "style=\"height: 40px; line-height: 40px; width: 50px; max-width: 100%; background-color: #020202; border: 1px solid #030303; "
            "border-radius: 3px; font-size: 12px; color: #010101\">A&lt;</div></div>\n" },
        { "badge: empty text hides, size 10 gives height 20 and radius 10", { PageElement::Badge { "b", "", {} } },
            "<div class=\"hv-line\" style=\"margin-bottom: 6px\"><span class=\"hv-badge\" id=\"b\" style=\"font-size: 10px; height: 20px; "
            "line-height: 20px; padding: 0 9px; background-color: #2270cd; color: #ffffff; border-radius: 10px; visibility: hidden\">"
            "</span></div>\n" },
        { "badge with a text colour is see-through", { PageElement::Badge { "b", "3", Style { .size = 20, .color = "nope", .padding = 12, .width = 40 } } },
            "<div class=\"hv-line\" style=\"margin-bottom: 6px\"><span class=\"hv-badge\" id=\"b\" style=\"font-size: 20px; height: 50px; "
            "line-height: 50px; padding: 0 12px; width: 40px; box-sizing: border-box; background-color: transparent; color: #ffffff; "
            "border-radius: 25px\">3</span></div>\n" },
        { "icon with defaults", { PageElement::Icon { "i", "star", "Star", {}, std::nullopt } },
            "<div class=\"hv-line\" style=\"margin-bottom: 6px\"><span class=\"hv-icon\" role=\"img\" aria-label=\"Star\" title=\"Star\" "
            "id=\"i\" style=\"width: 20px; height: 20px; line-height: 20px; color: #252b36; border-radius: 10px\"><span class=\"hv-glyph\" "
            "data-symbol=\"star\" style=\"width: 20px; height: 20px; line-height: 20px\">star</span></span></div>\n" },
        { "icon with padding, colours and an action",
            { PageElement::Icon { "i", "x", "Close", Style { .size = 16, .background = "#eeeeee", .radius = 100, .padding = 4, .width = 30 }, PageAction { "DELETE", "/x", {} } } },
            "<div class=\"hv-line\" style=\"margin-bottom: 6px\"><form class=\"hv-action\" action=\"/x\" method=\"delete\"><button "
            "type=\"submit\" class=\"hv-target\"><span class=\"hv-icon\" role=\"img\" aria-label=\"Close\" title=\"Close\" id=\"i\" "
            "style=\"width: 30px; height: 24px; line-height: 24px; color: #252b36; background-color: #eeeeee; border-radius: 64px\">"
            "<span class=\"hv-glyph\" data-symbol=\"x\" style=\"width: 16px; height: 16px; line-height: 16px\">x</span></span>"
            "</button></form></div>\n" },
    });
}

} // namespace
