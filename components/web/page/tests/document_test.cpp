/*
 * Checks whole documents: the skeleton around the content, the choice between app bar, title and
 * themed layout, the handling of title headings and pinned elements, and the style sheet. Pages
 * are built in place and passed to to_document, which returns one complete text, or to to_html,
 * which returns the sheet and the document apart. Most layout cases compare only the body, cut out
 * by body_of, because the head is covered by a full comparison in the first test. The expected
 * sheet is written out by hand, so a change to a base rule must be repeated here.
 */
#include "hv/web/page/page_html.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using hv::protocol::Page;
using hv::protocol::PageElement;
using hv::protocol::PageTheme;
using hv::protocol::Style;
using namespace hv::web::page;

// The 38 base rules of a page without theme.
const std::string default_sheet =
    "html { background-color: #f8fafd; }\n"
    "body { margin: 0; font-family: 'DejaVu Sans', sans-serif; font-size: 13px; line-height: 17px; color: #252b36; }\n"
    ".hv-app-bar { height: 63px; line-height: 63px; padding-left: 62px; background-color: #ffffff; border-bottom: 1px solid #e1e5eb; font-size: 20px; font-weight: bold; color: #252b36; overflow-x: hidden; overflow-y: hidden; white-space: nowrap; }\n"
    ".hv-page { padding: 16px; }\n"
    ".hv-page-app { padding: 24px; }\n"
    ".hv-content { margin: 0 auto; }\n"
    ".hv-pin-top { position: sticky; top: 0; z-index: 10; }\n"
    ".hv-pin-bottom { position: fixed; bottom: 0; left: 0; right: 0; z-index: 10; }\n"
    ".hv-title { font-size: 20px; line-height: 28px; height: 28px; overflow-x: hidden; overflow-y: hidden; font-weight: bold; margin: 0 0 12px 0; }\n"
    ".hv-heading { font-weight: bold; line-height: 30px; height: 30px; overflow-x: hidden; overflow-y: hidden; margin: 0 0 8px 0; }\n"
    ".hv-text { margin: 0 0 21px 0; }\n"
    ".hv-line { margin: 0; }\n"
    ".hv-link { display: inline-block; max-width: 100%; box-sizing: border-box; text-decoration-line: none; vertical-align: top; cursor: pointer; }\n"
    ".hv-button { display: inline-block; max-width: 100%; box-sizing: border-box; font-family: 'DejaVu Sans', sans-serif; font-weight: bold; border: 0; white-space: nowrap; overflow-x: hidden; overflow-y: hidden; text-overflow: ellipsis; vertical-align: top; text-align: center; cursor: pointer; appearance: none; }\n"
    ".hv-action { display: block; margin: 0; }\n"
    ".hv-field { margin: 0 0 13px 0; }\n"
    ".hv-label { display: block; font-size: 11px; line-height: 18px; height: 21px; color: #6f7885; }\n"
    ".hv-input { display: block; width: 100%; box-sizing: border-box; height: 36px; padding: 0 10px; font-family: 'DejaVu Sans', sans-serif; font-size: 13px; line-height: 34px; color: #252b36; background-color: #fdfeff; border: 1px solid #cfd7e2; border-radius: 5px; appearance: none; outline-style: none; }\n"
    ".hv-textarea { height: 82px; padding: 9px 10px; line-height: 17px; }\n"
    ".hv-form { display: block; margin: 0; padding: 16px 16px 12px 16px; background-color: #ffffff; border: 1px solid #e1e5eb; border-radius: 10px; }\n"
    ".hv-form-title { font-size: 14px; font-weight: bold; line-height: 24px; height: 24px; margin: 0 0 8px 0; overflow-x: hidden; overflow-y: hidden; }\n"
    ".hv-form-bare { display: block; margin: 0; }\n"
    ".hv-image { display: inline-block; max-width: 100%; vertical-align: top; }\n"
    ".hv-target { display: inline-block; padding: 0; margin: 0; border: 0; background-color: transparent; color: inherit; font-family: 'DejaVu Sans', sans-serif; text-decoration-line: none; cursor: pointer; }\n"
    ".hv-target-block { display: block; width: 100%; text-align: left; }\n"
    ".hv-action-block { display: block; margin: 0; }\n"
    ".hv-row { box-sizing: border-box; }\n"
    ".hv-cell { min-width: 0; }\n"
    ".hv-grid { box-sizing: border-box; }\n"
    ".hv-card { display: block; box-sizing: border-box; margin: 0 0 12px 0; color: inherit; font-family: 'DejaVu Sans', sans-serif; font-size: 13px; line-height: 17px; text-decoration-line: none; text-align: left; }\n"
    ".hv-card > :last-child { margin-bottom: 0; }\n"
    ".hv-styled { margin: 0 0 6px 0; }\n"
    ".hv-thumb { box-sizing: border-box; padding: 0 8px; font-weight: bold; text-align: center; white-space: nowrap; overflow-x: hidden; overflow-y: hidden; text-overflow: ellipsis; }\n"
    ".hv-badge { display: inline-block; box-sizing: border-box; font-weight: bold; white-space: nowrap; vertical-align: top; text-align: center; }\n"
    ".hv-divider { display: block; border: 0; margin: 8px 0 8px 0; }\n"
    ".hv-icon { display: inline-block; box-sizing: border-box; text-align: center; vertical-align: top; overflow-x: hidden; overflow-y: hidden; }\n"
    ".hv-glyph { display: inline-block; font-size: 8px; overflow-x: hidden; overflow-y: hidden; white-space: nowrap; vertical-align: top; }\n"
    ".hv-spacer { display: block; }\n";

// The level is always 2, which is why headings that stay in the flow appear as h2 in the expected
// bodies.
PageElement heading(std::string id, std::string text) { return { PageElement::Heading { id, text, 2 } }; }
PageElement text(std::string id, std::string words) { return { PageElement::Text { id, words } }; }
// The id also serves as the text, so the expected markup shows at once which element landed where.
PageElement pinned_text(std::string id, std::string pin)
{
    return { PageElement::Styled { .id = id, .text = id, .style = Style { .pin = pin } } };
}

// The body of a document: what lies between "<body>\n" and "</body>".
std::string body_of(const std::string& document)
{
    // The 7 is the length of "<body>" and its line feed. Both tags must be present, as neither
    // search result is checked.
    auto start = document.find("<body>\n") + 7;
    return document.substr(start, document.find("</body>") - start);
}

TEST(PageDocument, NotesWithoutThemeOrElements)
{
    // "Notes" is not one of the app titles and the page has no theme, so it gets the plain wrapper
    // and an h1. Without a language the html tag has no attribute at all.
    EXPECT_EQ(to_document(Page { .title = "Notes" }),
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Notes</title>\n<style>\n" + default_sheet
            + "</style>\n</head>\n<body>\n<div class=\"hv-page\">\n<div class=\"hv-content\">\n<h1 class=\"hv-title\">Notes</h1>\n"
              "</div>\n</div>\n</body>\n</html>\n");
    // The same page in two parts: the rules come back separately, and the document must then not
    // contain a style element.
    auto parts = to_html(Page { .title = "Notes" });
    EXPECT_EQ(parts.sheet, default_sheet);
    EXPECT_EQ(parts.document.find("<style>"), std::string::npos);
}

// Covers how title, theme and elements decide the body; each case lists the complete body, so an
// unexpected extra element fails it as well.
TEST(PageDocument, AppPagesThemesTitlesAndLanguage)
{
    struct Case {
        const char* name;
        Page page;
        std::string body;
    };
    // An empty PageTheme still counts as a theme: "Mail" loses its app bar and no h1 is written.
    // In the heading case the first heading equal to the title gives its id to the h1. "Other"
    // disappears with it because it has the same id, while "t2" stays although its text equals the
    // title. Pinned elements keep their order within their group, so t1 comes before t2 even with
    // others between them, and a pin of "left" or an empty one leaves the element out altogether.
    const Case cases[] = {
        { "an app page: app bar, no h1", Page { .title = "Mail" },
            "<div class=\"hv-app-bar\">Mail</div>\n<div class=\"hv-page hv-page-app\">\n<div class=\"hv-content\">\n</div>\n</div>\n" },
        { "a themed page is never an app page and writes no h1", Page { .title = "Mail", .theme = PageTheme {} },
            "<div class=\"hv-page\">\n<div class=\"hv-content\">\n</div>\n</div>\n" },
        { "the content width", Page { .title = "T", .theme = PageTheme { .content_width = 720 } },
            "<div class=\"hv-page\">\n<div class=\"hv-content\" style=\"max-width: 720px\">\n</div>\n</div>\n" },
        { "escaped titles", Page { .title = "A<B&C" },
            "<div class=\"hv-page\">\n<div class=\"hv-content\">\n<h1 class=\"hv-title\">A&lt;B&amp;C</h1>\n</div>\n</div>\n" },
        { "the title heading lends its id and leaves the flow",
            Page { .title = "Inbox", .elements = { text("a", "x"), heading("title", "Inbox"), heading("title", "Other"), heading("t2", "Inbox") } },
            "<div class=\"hv-page\">\n<div class=\"hv-content\">\n<h1 class=\"hv-title\" id=\"title\">Inbox</h1>\n"
            "<p class=\"hv-text\" id=\"a\">x</p>\n<h2 class=\"hv-heading\" id=\"t2\" style=\"font-size: 15px\">Inbox</h2>\n</div>\n</div>\n" },
        { "an empty title heading id is still written",
            Page { .title = "Inbox", .elements = { heading("", "Inbox") } },
            "<div class=\"hv-page\">\n<div class=\"hv-content\">\n<h1 class=\"hv-title\" id=\"\">Inbox</h1>\n</div>\n</div>\n" },
        { "app pages drop the title heading too",
            Page { .title = "Chat", .elements = { heading("h", "Chat"), text("a", "x") } },
            "<div class=\"hv-app-bar\">Chat</div>\n<div class=\"hv-page hv-page-app\">\n<div class=\"hv-content\">\n"
            "<p class=\"hv-text\" id=\"a\">x</p>\n</div>\n</div>\n" },
        { "themed pages keep it",
            Page { .title = "Inbox", .elements = { heading("h", "Inbox") }, .theme = PageTheme {} },
            "<div class=\"hv-page\">\n<div class=\"hv-content\">\n<h2 class=\"hv-heading\" id=\"h\" style=\"font-size: 15px\">Inbox</h2>\n</div>\n</div>\n" },
        { "pins: top before the page, bottom after it, others nowhere",
            Page { .title = "P", .elements = { pinned_text("b1", "bottom"), pinned_text("t1", "top"), text("a", "x"), pinned_text("l", "left"),
                                                 pinned_text("t2", "top"), pinned_text("e", "") },
                .theme = PageTheme {} },
            "<div class=\"hv-pin-top\">\n"
            "<div class=\"hv-styled\" id=\"t1\" style=\"font-size: 13px; line-height: 17px; color: #252b36\">t1</div>\n"
            "<div class=\"hv-styled\" id=\"t2\" style=\"font-size: 13px; line-height: 17px; color: #252b36\">t2</div>\n</div>\n"
            "<div class=\"hv-page\">\n<div class=\"hv-content\">\n<p class=\"hv-text\" id=\"a\">x</p>\n</div>\n</div>\n"
            "<div class=\"hv-pin-bottom\">\n"
            "<div class=\"hv-styled\" id=\"b1\" style=\"font-size: 13px; line-height: 17px; color: #252b36\">b1</div>\n</div>\n" },
    };
    for (const auto& c : cases) {
        // Names the case in a failure, since all of them report from the same comparison.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_of(to_document(c.page)), c.body);
    }

    // The language attribute, escaped; the style goes before the skeleton's own </head>.
    std::string document = to_document(Page { .title = "</head>", .lang = "en\"x" });
    // The title is itself "</head>", so it has to be escaped for the style element to end up after
    // the title and not inside it. Only the start is compared, up to the first rule of the sheet.
    EXPECT_TRUE(document.starts_with("<!DOCTYPE html>\n<html lang=\"en&quot;x\">\n<head>\n<meta charset=\"utf-8\">\n"
                                     "<title>&lt;/head&gt;</title>\n<style>\nhtml {"));
}

// Follows theme values into the rules that use them, looking for single rules and not comparing
// the whole sheet.
TEST(PageDocument, ThemedSheet)
{
    // Sets no accent, which no base rule uses. The theme has no border colour here; the expected
    // #2f2f2f is mixed from surface and ink: (17 * 86 + 238 * 14) / 100 = 47, or 2f in hex.
    Page page { .title = "T", .theme = PageTheme { .background = "#000000", .surface = "#111111", .ink = "#eeeeee", .muted = "#999999", .font = "Inter" } };
    std::string sheet = to_html(page).sheet;
    // The entries ending in a line feed close a complete rule. The font entry shows Inter placed
    // before the default family, and the last entry shows that the app bar rule is written for
    // themed pages too, with its fixed colours.
    for (const char* rule : {
             "html { background-color: #000000; }\n",
             "body { margin: 0; font-family: Inter, 'DejaVu Sans', sans-serif; font-size: 13px; line-height: 17px; color: #eeeeee; }\n",
             ".hv-label { display: block; font-size: 11px; line-height: 18px; height: 21px; color: #999999; }\n",
             ".hv-form { display: block; margin: 0; padding: 16px 16px 12px 16px; background-color: #111111; border: 1px solid #2f2f2f; border-radius: 10px; }\n",
             // The app bar keeps its own colours.
             "border-bottom: 1px solid #e1e5eb; font-size: 20px; font-weight: bold; color: #252b36;",
         }) {
        // Prints the missing rule on failure, as the loop variable would not show up in the
        // message otherwise.
        EXPECT_NE(sheet.find(rule), std::string::npos) << rule;
    }
}

} // namespace
