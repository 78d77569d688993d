// The page layout's small helpers: colour texts, text primitives and first labels.
#include "hv/browser/page_scene/helpers.hpp"

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "hv/base/ascii.hpp"

namespace hv::browser::page_scene {

using protocol::PageElement;

// Small stateless conversions used while a page is laid out. Colour texts become scene colours or
// nothing. Text attributes travel as one integer: text_flags packs bold, italic and language, and
// ui_text unpacks them to choose and fill a text primitive. label_of searches an element tree for
// the first text that can name it.
std::optional<scene::Color> parse_color(std::string_view text)
{
    // 1. "#" and six or eight hexadecimal digits.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    // All digits are checked before any is converted, so `pair` below can use ascii::hex_value
    // without a failure path.
    for (char c : text.substr(1)) {
        if (!ascii::is_hex_digit(c))
            return std::nullopt;
    }

    // 2. The pairs: red, green, blue, then alpha when given.
    auto pair = [&](std::size_t at) {
        // For "#2270cd", pair(1) reads "22" and gives 2 * 16 + 2 = 34.
        return static_cast<std::uint8_t>(ascii::hex_value(text[at]) * 16 + ascii::hex_value(text[at + 1]));
    };
    return scene::Color { pair(1), pair(3), pair(5), text.size() == 9 ? pair(7) : std::uint8_t(255) };
}

std::uint32_t text_flags(bool bold, bool italic, text::Lang lang)
{
    // The language number is shifted up by text_lang_shift, and ui_text reads eight bits back from
    // there.
    return (bold ? text_bold : 0) | (italic ? text_italic : 0) | (static_cast<std::uint32_t>(lang) << text_lang_shift);
}

scene::Primitive ui_text(std::optional<text::Typeface> typeface, std::string text, std::uint16_t size, scene::Color color,
                         std::uint32_t flags)
{
    std::uint32_t number = (flags >> text_lang_shift) & 0xFF;
    // A number above Lang::ko becomes Lang::none instead of being cast to a language.
    text::Lang lang = number <= static_cast<std::uint32_t>(text::Lang::ko) ? static_cast<text::Lang>(number) : text::Lang::none;
    scene::UiText run { std::move(text), color, size, (flags & text_italic) != 0, lang, typeface };
    // Bold is expressed by the primitive's type, while italic is a field of the run itself.
    if (flags & text_bold)
        return { scene::UiTextBold { std::move(run) } };
    return { std::move(run) };
}

std::string label_of(const protocol::Elements& elements)
{
    // Depth first in document order, on an explicit stack of list positions.
    struct Frame {
        const std::vector<PageElement>* list;
        std::size_t next;
    };
    std::vector<Frame> stack { { &elements, 0 } };
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.list->size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before any push below, because push_back may reallocate the stack
        // and leave `frame` dangling. `element` lies in the page's own list and stays valid.
        const PageElement& element = (*frame.list)[frame.next++];
        const std::vector<PageElement>* children = nullptr;
        std::string_view found = std::visit(
            [&](const auto& e) -> std::string_view {
                using Kind = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<Kind, PageElement::Heading> || std::is_same_v<Kind, PageElement::Text>
                              || std::is_same_v<Kind, PageElement::Link> || std::is_same_v<Kind, PageElement::Button>
                              || std::is_same_v<Kind, PageElement::Styled> || std::is_same_v<Kind, PageElement::Badge>)
                    return e.text;
                else if constexpr (std::is_same_v<Kind, PageElement::Thumbnail> || std::is_same_v<Kind, PageElement::Icon>)
                    return e.label;
                else if constexpr (std::is_same_v<Kind, PageElement::Form> || std::is_same_v<Kind, PageElement::Group>
                                   || std::is_same_v<Kind, PageElement::Row> || std::is_same_v<Kind, PageElement::Grid>
                                   || std::is_same_v<Kind, PageElement::Card>)
                    children = &e.children;
                // Containers also end here: they give no text themselves and report their list
                // through `children`.
                return {};
            },
            element.value);
        // An empty text or label does not end the search, so a blank heading is passed over for
        // the next element.
        if (!found.empty())
            return std::string(found);
        if (children)
            stack.push_back({ children, 0 });
    }
    return {};
}

} // namespace hv::browser::page_scene
