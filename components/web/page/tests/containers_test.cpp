/*
 * Checks the markup written for forms, groups, rows, grids and cards, and the media rules that
 * grids add, by comparing them with exact strings. Small helpers build the child elements with
 * fixed texts, and tables of named cases pass each container through emitted, whose html or rules
 * part is then compared. Since the comparison is literal, a change in attribute order, spacing or
 * default style shows up here. The last test instead sends an extremely deep tree through
 * to_document and then dismantles it without recursion.
 */
#include <gtest/gtest.h>

#include "emitted.hpp"

namespace {

using namespace page_tests;

// The id is always "t", so only the words, and above all their length, vary between cases.
PageElement text(std::string words) { return { PageElement::Text { "t", std::move(words) } }; }
// The text is always "s", whatever the id; only the id "s" with an empty style matches the markup
// in styled_s.
PageElement styled(std::string id, Style style = {}) { return { PageElement::Styled { std::move(id), "s", std::move(style) } }; }
PageElement input(std::string id) { return { PageElement::Input { std::move(id), "L", "", "" } }; }

// The markup of styled("s") with the default ink and text size, shared by the expected strings
// below so that they spell out only the container around it.
const std::string styled_s = "<div class=\"hv-styled\" id=\"s\" style=\"font-size: 13px; line-height: 17px; color: #252b36\">s</div>\n";
// Forty characters is just enough to count as prose in the grid cases, where a text of 39 does
// not.
const std::string long_text(40, 'w');

TEST(PageContainers, FormsAndGroups)
{
    // The field z must come out as a hidden input directly after the form tag, ahead of any title.
    PageAction post { "POST", "/c", { { "z", "1" } } };
    struct Case {
        const char* name;
        PageElement element;
        std::string html;
    };
    // The "compose" form gets its frame and title only when an input is its direct child; the same
    // input inside a group gives the bare form. Methods come out in lower case, so "Get" becomes
    // "get". The group case also shows that a quote in an id is escaped and that children with the
    // same id are both written.
    const Case cases[] = {
        { "framed with a title", { PageElement::Form { "compose", post, { input("to") } } },
            "<form class=\"hv-form\" id=\"compose\" action=\"/c\" method=\"post\"><input type=\"hidden\" name=\"z\" value=\"1\">"
            "<div class=\"hv-form-title\">New message</div><div class=\"hv-field\"><label class=\"hv-label\" for=\"to\">L</label>"
            "<input class=\"hv-input\" type=\"text\" id=\"to\" name=\"to\" value=\"\" placeholder=\"\"></div>\n</form>\n" },
        { "framed without a title", { PageElement::Form { "profile", { "Get", "/p", {} }, { input("n") } } },
            "<form class=\"hv-form\" id=\"profile\" action=\"/p\" method=\"get\"><div class=\"hv-field\"><label class=\"hv-label\" for=\"n\">"
            "L</label><input class=\"hv-input\" type=\"text\" id=\"n\" name=\"n\" value=\"\" placeholder=\"\"></div>\n</form>\n" },
        { "bare: only direct inputs count", { PageElement::Form { "compose", post, { { PageElement::Group { "g", { input("to") } } } } } },
            "<form class=\"hv-form-bare\" id=\"compose\" action=\"/c\" method=\"post\"><input type=\"hidden\" name=\"z\" value=\"1\">"
            "<div class=\"hv-group\" id=\"g\">\n<div class=\"hv-field\"><label class=\"hv-label\" for=\"to\">L</label><input class=\"hv-input\" "
            "type=\"text\" id=\"to\" name=\"to\" value=\"\" placeholder=\"\"></div>\n</div>\n</form>\n" },
        { "group", { PageElement::Group { "g\"", { styled("s"), styled("s") } } },
            "<div class=\"hv-group\" id=\"g&quot;\">\n" + styled_s + styled_s + "</div>\n" },
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message, which would otherwise not tell which row of the
        // table failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emitted(c.element).html, c.html);
    }
}

TEST(PageContainers, RowCells)
{
    // Reduces a row to the flex part of its cells, joined by " | ", so that the cases can ignore
    // the children's markup. It relies on every cell having a "flex: " declaration, as the search
    // does not stop at the cell's end.
    auto cells = [](const std::string& html) {
        std::string out;
        for (std::size_t at = html.find("<div class=\"hv-cell\""); at != std::string::npos; at = html.find("<div class=\"hv-cell\"", at + 1)) {
            auto start = html.find("flex: ", at);
            // Reads up to the closing quote of the style attribute, so a max-width after the flex
            // value is kept in the result.
            out += (out.empty() ? "" : " | ") + html.substr(start, html.find('"', start) - start);
        }
        return out;
    };
    // Has a width of its own, 300, and a different one in its style, 10, to show which of them
    // sizes the cell.
    PageElement::Image wide { "i", "/i.png", "", 300, 0, Style { .width = 10 }, std::nullopt };
    struct Case {
        const char* name;
        PageElement::Row row;
        std::string cells;
    };
    // Without flex values or widths the cells share equally. Once one child has a flex value, the
    // others keep their natural size, and a flex of 0 is raised to 1. A fixed width is capped,
    // 9000 becoming 8192, while a cell without one still takes the remaining space. In a scrolling
    // row even a flex of 2 is ignored.
    const Case cases[] = {
        { "equal shares", { "r", { styled("s"), styled("s"), styled("s") } }, "flex: 1 1 0% | flex: 1 1 0% | flex: 1 1 0%" },
        { "one flex value shares by flex", { "r", { styled("s", Style { .flex = 0 }), styled("s"), styled("s") } },
            "flex: 1 1 0% | flex: 0 0 auto | flex: 0 0 auto" },
        { "justify shares by flex", { .id = "r", .children = { styled("s", Style { .flex = 3 }), styled("s") }, .style = Style { .justify = "start" } },
            "flex: 3 1 0% | flex: 0 0 auto" },
        { "fixed widths: an image's own width first", { "r", { { wide }, styled("s", Style { .width = 9000 }), styled("s") } },
            "flex: 0 0 300px; max-width: 100% | flex: 0 0 8192px; max-width: 100% | flex: 1 1 0%" },
        { "scrolling rows", { .id = "r", .children = { styled("s"), styled("s", Style { .flex = 2 }) }, .style = Style { .scroll_x = true } },
            "flex: 0 0 auto | flex: 0 0 auto" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cells(emitted({ c.row }).html), c.cells);
    }

    // The row itself.
    EXPECT_EQ(emitted({ PageElement::Row { "r", { styled("s") }, 200, "end", Style { .background = "#101010", .radius = 2, .padding = 0, .width = 50, .height = 9999, .justify = "end", .scroll_x = true } } }).html,
        "<div class=\"hv-row\" id=\"r\" style=\"display: flex; flex-wrap: nowrap; overflow-x: auto; gap: 128px; align-items: flex-end; "
        "justify-content: flex-end; background-color: #101010; border-radius: 2px; width: 50px; max-width: 100%; height: 8192px\">\n"
        "<div class=\"hv-cell\" style=\"flex: 0 0 auto\">" + styled_s + "</div>\n</div>\n");
    // Alignment names are case-sensitive: "End" falls back to flex-start, while "end" above gives
    // flex-end. These rows do not scroll, so they wrap, and a row without children still writes
    // its opening and closing tags.
    for (auto [align, css] : { std::pair { "stretch", "stretch" }, { "center", "center" }, { "start", "flex-start" }, { "End", "flex-start" } }) {
        std::string html = emitted({ PageElement::Row { "r", {}, 4, align, Style { .padding = 5, .justify = "space-between" } } }).html;
        EXPECT_EQ(html, std::string("<div class=\"hv-row\" id=\"r\" style=\"display: flex; flex-wrap: wrap; gap: 4px; align-items: ") + css
                + "; justify-content: space-between; padding: 5px\">\n</div>\n");
    }
}

TEST(PageContainers, GridsAndTheirResponsiveRules)
{
    // A row of a long text and an image: two children, one of them prose, which is enough for a
    // grid holding it to write its responsive rules.
    PageElement prose_row { PageElement::Row { "r", { text(long_text), { PageElement::Image { "i", "/i.png", "", 0, 0, std::nullopt, std::nullopt } } } } };
    // Takes the gap before the children, unlike the Grid type itself, so that the long child lists
    // come last in the cases.
    auto grid = [](std::string id, std::uint32_t columns, std::uint32_t gap, std::vector<PageElement> children, Style style = {}) {
        return PageElement { PageElement::Grid { std::move(id), columns, std::move(children), gap, std::move(style) } };
    };
    struct Case {
        const char* name;
        PageElement element;
        std::string rules;
    };
    // The wider limit is written first because below 343px both queries match and the later rule
    // must win. The gap moves the limit: one column starts at 331px with gap 0 and at 343px with
    // gap 12. In escaped ids the space after the hex digits ends the escape; without it the c of
    // "2col" would be read as another digit. The two short texts hold 39 and 1 characters, so
    // lengths are not added up. A text or input directly in the grid does not count, but an input
    // deep inside a card does.
    const Case cases[] = {
        { "three columns", grid("tiles", 3, 12, { prose_row, styled("s") }),
            "@media (max-width: 505px) { #tiles { grid-template-columns: repeat(2, minmax(0, 1fr)); } }\n"
            "@media (max-width: 343px) { #tiles { grid-template-columns: repeat(1, minmax(0, 1fr)); } }\n" },
        { "four columns skip the first candidate", grid("tiles", 4, 12, { prose_row }),
            "@media (max-width: 505px) { #tiles { grid-template-columns: repeat(2, minmax(0, 1fr)); } }\n"
            "@media (max-width: 343px) { #tiles { grid-template-columns: repeat(1, minmax(0, 1fr)); } }\n" },
        { "two columns, gap 0", grid("g", 2, 0, { prose_row }),
            "@media (max-width: 331px) { #g { grid-template-columns: repeat(1, minmax(0, 1fr)); } }\n" },
        { "a leading digit is escaped", grid("2col", 2, 0, { prose_row }),
            "@media (max-width: 331px) { #\\32 col { grid-template-columns: repeat(1, minmax(0, 1fr)); } }\n" },
        { "a digit after a leading dash is escaped", grid("-1x", 2, 0, { prose_row }),
            "@media (max-width: 331px) { #-\\31 x { grid-template-columns: repeat(1, minmax(0, 1fr)); } }\n" },
        { "a line feed is a hex escape", grid("a\nb", 2, 0, { prose_row }),
            "@media (max-width: 331px) { #a\\a b { grid-template-columns: repeat(1, minmax(0, 1fr)); } }\n" },
        { "an empty id writes no rule", grid("", 2, 0, { prose_row }), "" },
        { "tall thumbnails", grid("g", 2, 0, { { PageElement::Thumbnail { "t", "x", Style { .height = 60 }, std::nullopt } } }),
            "@media (max-width: 331px) { #g { grid-template-columns: repeat(1, minmax(0, 1fr)); } }\n" },
        { "short thumbnails", grid("g", 2, 0, { { PageElement::Thumbnail { "t", "x", Style { .height = 59 }, std::nullopt } } }), "" },
        { "a container needs two children", grid("g", 2, 0, { { PageElement::Group { "g", { text(long_text) } } } }), "" },
        { "short text is not prose", grid("g", 2, 0, { { PageElement::Group { "g", { text(std::string(39, 'w')), text("\u00e9") } } } }), "" },
        { "prose deep inside", grid("g", 2, 0, { { PageElement::Card { "c", { styled("s"), { PageElement::Group { "g", { { PageElement::Group { "h", { input("i") } } } } } } } } } }),
            "@media (max-width: 331px) { #g { grid-template-columns: repeat(1, minmax(0, 1fr)); } }\n" },
        { "one column", grid("g", 0, 0, { prose_row }), "" },
        { "no qualifying child", grid("g", 3, 0, { text(long_text), input("x") }), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emitted(c.element).rules, c.rules);
    }

    // All three values are over their limits: 40 columns become 12, a gap of 300 becomes 128px and
    // padding of 100 becomes 64px. The width of 30 is kept, with max-width added after it.
    EXPECT_EQ(emitted(grid("g", 40, 300, { styled("s") }, Style { .border = "#000000", .padding = 100, .width = 30 })).html,
        "<div class=\"hv-grid\" id=\"g\" style=\"display: grid; grid-template-columns: repeat(12, minmax(0, 1fr)); gap: 128px; "
        "padding: 64px; border: 1px solid #000000; width: 30px; max-width: 100%\">\n" + styled_s + "</div>\n");
    // Zero columns are raised to one, so the template stays valid CSS.
    EXPECT_NE(emitted(grid("g", 0, 0, {})).html.find("repeat(1, minmax(0, 1fr))"), std::string::npos);
}

TEST(PageContainers, Cards)
{
    // The look of a card with an empty style, from the id to the closing quote. It fits the div,
    // the link and the button alike, since the id and style sit on the card itself and not on a
    // form around it.
    const std::string plain_style = " id=\"c\" style=\"padding: 14px; background-color: #ffffff; border-radius: 10px\"";
    struct Case {
        const char* name;
        PageElement::Card card;
        std::string html;
    };
    // A plain link can carry only a GET without fields; fields or a POST need a form with a submit
    // button, even when the POST has no fields. The last case shows that zero radius and padding
    // replace the defaults instead of counting as unset.
    const Case cases[] = {
        { "without action", { "c", { styled("s") }, {}, std::nullopt }, "<div class=\"hv-card\"" + plain_style + ">\n" + styled_s + "</div>\n" },
        { "GET without fields is a link", { "c", { styled("s") }, {}, PageAction { "get", "/x", {} } },
            "<a class=\"hv-card hv-target-block\" href=\"/x\"" + plain_style + ">\n" + styled_s + "</a>\n" },
        { "GET with fields is a form", { "c", {}, {}, PageAction { "GET", "/x", { { "a", "b" } } } },
            "<form class=\"hv-action hv-action-block\" action=\"/x\" method=\"get\"><input type=\"hidden\" name=\"a\" value=\"b\">"
            "<button type=\"submit\" class=\"hv-card hv-target-block\"" + plain_style + ">\n</button></form>\n" },
        { "POST with its own look", { "c", {}, Style { .background = "#0000ff", .border = "#00ff00", .radius = 0, .padding = 0, .width = 100, .height = 9000 }, PageAction { "POST", "/y", {} } },
            "<form class=\"hv-action hv-action-block\" action=\"/y\" method=\"post\"><button type=\"submit\" class=\"hv-card hv-target-block\" "
            "id=\"c\" style=\"padding: 0px; background-color: #0000ff; border: 1px solid #00ff00; border-radius: 0px; width: 100px; "
            "max-width: 100%; height: 8192px; box-sizing: border-box\">\n</button></form>\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emitted({ c.card }).html, c.html);
    }
}

TEST(PageContainers, DeepNestingIsWrittenWithoutRecursion)
{
    // Nested cards, each holding a group with a text; destroyed level by level below
    // so the test itself stays off the native stack too.
    constexpr int depth = 100000;
    // The tree is one card with 99,999 grids nested inside it, and each grid also holds a long
    // text and an empty group.
    Page page { .title = "Deep" };
    page.elements.push_back({ PageElement::Card { "c", {}, {}, std::nullopt } });
    // Points at the list that receives the next level. The card must stay where it is, so nothing
    // may be added to page.elements while the tree grows.
    std::vector<PageElement>* children = &std::get<PageElement::Card>(page.elements.back().value).children;
    for (int level = 1; level < depth; ++level) {
        children->push_back({ PageElement::Grid { "g", 2, { text(long_text) }, 0, {} } });
        // Steps into the new grid before the group is added, so the group becomes a sibling of the
        // text. The list just left is not changed again, which keeps the pointer valid.
        children = &std::get<PageElement::Grid>(children->back().value).children;
        children->push_back({ PageElement::Group { "h", {} } });
    }
    std::string document = to_document(page);
    EXPECT_NE(document.find("<div class=\"hv-card\""), std::string::npos);
    // The last four closing tags belong to the outermost grid, the card and the two page wrappers,
    // so the writer must have come all the way back up.
    EXPECT_TRUE(document.ends_with("</div>\n</div>\n</div>\n</div>\n</body>\n</html>\n"));

    // Take the tree apart from the bottom up.
    std::vector<std::vector<PageElement>> levels;
    // Leaves page.elements empty, so the destructor of page has no deep tree to follow.
    std::vector<PageElement> rest = std::move(page.elements);
    // Each pass handles one level, starting with the card, and gathers all children of that level
    // for the next pass.
    while (!rest.empty()) {
        std::vector<PageElement> next;
        for (auto& element : rest) {
            std::visit(
                [&](auto& e) {
                    if constexpr (requires { e.children; })
                        for (auto& child : e.children)
                            next.push_back(std::move(child));
                },
                element.value);
        }
        // The children have been moved out by now, so destroying these elements goes no deeper
        // than one level. Clearing before the move would destroy the whole tree recursively.
        rest.clear();
        rest = std::move(next);
    }
}

} // namespace
