// The remembered measuring passes against the plain recursion: random valid pages of
// every kind, style, scroll offset and width lay out to the same scene either way.
#include <gtest/gtest.h>

#include <random>

#include "pages.hpp"

namespace {

using namespace hv::browser::page_scene;
using namespace hv::browser::page_scene::testing;

// Builds random pages from a seeded generator, so one build repeats the same pages on each run.
// The way in is sample: it clears the id lists, lets element and children build the tree and fill
// those lists, then hands out field values, pictures and scroll offsets to the collected ids. All
// draws share one generator, so adding or removing one changes everything that comes after it.
class RandomPages {
public:
    explicit RandomPages(std::uint64_t seed) : m_random(seed) { }

    // Gives 0 to n - 1; n must not be 0.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(m_random() % n); }
    // True about once in the given number of draws: a larger argument makes it rarer, and
    // chance(2) is an even choice.
    bool chance(std::uint32_t in) { return below(in) == 0; }

    std::string id()
    {
        // Now and then an id repeats, which moves base ids on by 16.
        return chance(10) ? "same" : "e" + std::to_string(m_count++);
    }

    // Joins one to four pool entries with spaces. The empty entry makes empty texts and doubled
    // spaces possible. The 10 has to match the size of the pool.
    std::string words()
    {
        static const char* pool[] = { "a", "word", "longer words here", "Supercalifragilistic", "émigré façade", "日本語のテキスト",
                                      "two\nlines", "", "مرحبا بالعالم", "tab\there" };
        std::string out = pool[below(10)];
        for (std::uint32_t i = below(4); i > 0; --i)
            out += std::string(" ") + pool[below(10)];
        return out;
    }

    // Half the draws give no colour, and two of the four entries are not valid colours, so about a
    // quarter give one that can be used.
    std::optional<std::string> colour()
    {
        static const char* pool[] = { "#336699", "#ff000080", "blue", "#123" };
        return chance(2) ? std::nullopt : std::optional<std::string>(pool[below(4)]);
    }

    // Each field is set by a draw of its own, so styles range from empty to full. Horizontal
    // scrolling is given to rows only; for other kinds the test of row comes first and no number
    // is drawn for it.
    Style style(bool row)
    {
        static const char* aligns[] = { "end", "right", "center", "left", "start" };
        static const char* justifies[] = { "start", "center", "end", "space-between" };
        static const char* weights[] = { "bold", "medium", "regular" };
        Style s;
        // Sizes run from 6 to 96.
        if (chance(3)) s.size = 6 + below(91);
        if (chance(3)) s.weight = weights[below(3)];
        s.color = colour();
        s.background = colour();
        s.border = colour();
        if (chance(3)) s.radius = below(120);
        if (chance(3)) s.padding = below(65);
        if (chance(3)) s.align = aligns[below(5)];
        if (chance(4)) s.width = below(700);
        if (chance(4)) s.height = below(300);
        if (chance(4)) s.flex = below(65);
        // The outer draw decides whether the field is set at all and the inner one its value, so
        // an explicit false occurs as well as an unset field.
        if (chance(5)) s.one_line = chance(2);
        if (chance(6)) s.mono = true;
        if (chance(6)) s.italic = true;
        if (chance(4)) s.justify = justifies[below(4)];
        if (row && chance(4)) s.scroll_x = true;
        if (chance(8)) s.lang = "zh-TW";
        return s;
    }

    std::optional<PageAction> action()
    {
        if (chance(2))
            return std::nullopt;
        return PageAction { chance(2) ? "GET" : "post", "/a", {} };
    }

    // Makes zero to four children one level down, so empty containers occur too.
    std::vector<PageElement> children(int depth)
    {
        std::vector<PageElement> out;
        for (std::uint32_t i = below(5); i > 0; --i)
            out.push_back(element(depth + 1));
        return out;
    }

    PageElement element(int depth)
    {
        static const char* aligns[] = { "", "end", "center", "stretch" };
        // Recursion ends here: at m_depth only leaves are made, and above it one element in three
        // is a leaf anyway. Cases 0 to 11 are the leaves and 12 to 16 the containers, so a new
        // kind means changing the matching below() call as well as the cases.
        const bool leaf = depth >= m_depth || chance(3);
        switch (leaf ? below(12) : 12 + below(5)) {
        case 0: return heading(id(), words(), static_cast<std::uint8_t>(1 + below(6)));
        case 1: return text(id(), words());
        case 2: return hyperlink(id(), words(), chance(2) ? std::optional<Style>(style(false)) : std::nullopt);
        case 3: return button(id(), chance(3) ? "Submit" : words(), chance(2) ? std::optional<Style>(style(false)) : std::nullopt);
        case 4: {
            // Both this id and the label "Message" lead to the taller input, which random ids and
            // words would hardly ever reach.
            std::string input_id = chance(4) ? "reply-body" : id();
            m_inputs.push_back(input_id);
            return input(input_id, chance(5) ? "Message" : words(), words());
        }
        case 5: {
            std::string image_id = id();
            // Only about half the images are listed to get a picture; the rest are laid out as not
            // loaded.
            if (chance(2))
                m_images.push_back(image_id);
            // Each side is a product that is 0 in at least a third of the draws, so sizes left to
            // the asset are common.
            return image(image_id, below(3) * below(400), below(3) * below(400), chance(2) ? std::optional<Style>(style(false)) : std::nullopt,
                         action());
        }
        case 6: return styled(id(), words(), style(false));
        case 7: return thumbnail(id(), words(), style(false), action());
        case 8: return badge(id(), chance(4) ? "" : words(), style(false));
        case 9: return divider(id(), style(false));
        case 10: return icon(id(), "star", style(false));
        case 11: return spacer(id(), below(100));
        case 12: return group(id(), children(depth));
        case 13: return form(chance(3) ? "compose" : id(), children(depth));
        case 14: {
            std::string row_id = id();
            m_rows.push_back(row_id);
            return row(row_id, children(depth), style(true), below(20), aligns[below(4)]);
        }
        case 15: return grid(id(), below(5), children(depth), style(false), below(20));
        default: return card(id(), children(depth), style(false), action());
        }
    }

    // Holds the arguments of one layout, so that both runs read the same input. The tests below
    // fill it by position, so the order of the fields matters.
    struct Sample {
        Page page;
        Fields fields;
        Images images;
        RowOffsets offsets;
        std::uint32_t width;
        std::uint32_t height;
        std::int32_t scroll;
    };

    Sample sample(int depth)
    {
        static const char* titles[] = { "Mail", "Calendar", "Documents", "Chat", "Page" };
        // The depth has to be set, and the lists cleared, before the first element is built.
        // m_count runs on, so the numbered ids do not repeat from one sample to the next.
        m_depth = depth;
        m_inputs.clear();
        m_images.clear();
        m_rows.clear();
        Sample s;
        s.page.title = titles[below(5)];
        if (chance(3))
            s.page.theme = hv::protocol::PageTheme { .accent = colour(), .surface = colour(), .ink = colour(),
                                                     .content_width = chance(2) ? std::optional<std::uint32_t>(below(900)) : std::nullopt };
        for (std::uint32_t i = 1 + below(5); i > 0; --i) {
            PageElement e = element(0);
            // A pinned text, and likewise the heading below, takes the place of the element just
            // built. Ids collected from the replaced one stay in the lists, so fields, images and
            // offsets can name elements that are not on the page.
            if (chance(6)) {
                Style pinned = style(false);
                pinned.pin = chance(2) ? "top" : "bottom";
                e = styled(id(), words(), pinned);
            }
            if (chance(6))
                e = heading(id(), s.page.title);
            s.page.elements.push_back(std::move(e));
        }
        for (const auto& input_id : m_inputs)
            if (chance(2))
                s.fields[input_id] = words();
        for (const auto& image_id : m_images) {
            const std::uint32_t w = 1 + below(60), h = 1 + below(60);
            // An id can be listed twice, as "same" repeats, and then the later picture replaces
            // the earlier. The buffer has four bytes for each pixel.
            s.images.insert_or_assign(image_id, hv::Shared<hv::protocol::ImageAsset>({ w, h, hv::Bytes(std::size_t(w) * h * 4, 7) }));
        }
        for (const auto& row_id : m_rows)
            if (chance(2))
                s.offsets[row_id] = static_cast<std::int32_t>(below(900)) - 100;
        s.width = 1 + below(2000);
        s.height = 1 + below(1200);
        s.scroll = static_cast<std::int32_t>(below(600)) - 50;
        return s;
    }

private:
    std::mt19937_64 m_random;
    std::uint32_t m_count = 0;
    int m_depth = 3;
    std::vector<std::string> m_inputs, m_images, m_rows;
};

// Turns the scene into JSON, so that one string comparison covers everything written there.
// Between two calls for the same sample only memo differs.
std::string laid_out(const RandomPages::Sample& s, MeasureMemo memo)
{
    return hv::scene::to_json(layout_scrolled(s.page, s.fields, s.images, s.width, s.height, s.scroll, s.offsets, memo));
}

TEST(PageSceneMemo, RandomPagesEqualThePlainRecursion)
{
    RandomPages pages(20240611);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        // The depth limit cycles through 1 to 4. The generator carries on from page to page, so a
        // failing index can be reached again only by running the ones before it.
        const auto sample = pages.sample(1 + i % 4);
        const std::string remembered = laid_out(sample, MeasureMemo::on);
        ASSERT_EQ(remembered, laid_out(sample, MeasureMemo::off));
        ASSERT_FALSE(remembered.empty());
    }
}

TEST(PageSceneMemo, NestedRowsEqualThePlainRecursion)
{
    // Rows within rows, wrapping, stretching and scrolling at every level.
    for (const char* align : { "", "stretch" }) {
        for (bool scrolls : { false, true }) {
            SCOPED_TRACE(std::string(align) + (scrolls ? " scrolling" : ""));
            PageElement inner = card("leaf", { text("t", "the innermost words of all") });
            // Builds from the inside out: r10 holds the card and r1 is the outermost row, each
            // with a badge before the nested part and a thumbnail after it.
            for (int i = 10; i > 0; --i) {
                Style style;
                // With scrolling on, r9, r6 and r3 scroll, which leaves plain rows between them.
                style.scroll_x = scrolls && i % 3 == 0;
                inner = row("r" + std::to_string(i), { badge("b" + std::to_string(i), "badge"), std::move(inner), thumbnail("th" + std::to_string(i), "x") },
                            style, 6, align);
            }
            Page page;
            page.title = "Deep";
            page.elements.push_back(std::move(inner));
            RandomPages::Sample sample { page, {}, {}, {}, 900, 700, 0 };
            EXPECT_EQ(laid_out(sample, MeasureMemo::on), laid_out(sample, MeasureMemo::off));
        }
    }
}

TEST(PageSceneMemo, StretchedPassesKeepTheirCellHeight)
{
    // The inner row is measured at its own height and then stretched to the tall
    // thumbnail's: its short thumbnail gains room for a caption (and an id) only in
    // the second pass, which must not take the first one's answer.
    Style short_box;
    short_box.height = 5;
    PageElement inner = row("inner", { thumbnail("short", "caption", short_box) }, {}, 0, "stretch");
    PageElement outer = row("outer", { std::move(inner), thumbnail("tall", "", sized(50, 200)) }, {}, 0, "stretch");
    Page page;
    page.title = "Stretch";
    // The card measures its children before it draws, so remembered answers exist by the time the
    // rows are drawn. The text after the row would show a wrong height or id count in its own
    // node.
    page.elements.push_back(card("c", { std::move(outer), text("after", "words") }));
    RandomPages::Sample sample { page, {}, {}, {}, 600, 400, 0 };
    const std::string remembered = laid_out(sample, MeasureMemo::on);
    EXPECT_EQ(remembered, laid_out(sample, MeasureMemo::off));
    // Equality alone would also hold if both runs lost the caption, so this makes sure that the
    // second pass really drew it.
    EXPECT_NE(remembered.find("caption"), std::string::npos);
}

} // namespace
