// The document level of the page conversion: skeleton, app bar, pinned regions, title
// heading and the style element.
#include "emitter.hpp"

namespace hv::web::page {

namespace {

// The pin of a top-level element: absent when its kind has no style or its style none.
const std::optional<std::string>* pin_of(const PageElement& element)
{
    const Style* style = style_of(element);
    return style && style->pin ? &style->pin : nullptr;
}

void pinned_region(Emitter& emitter, const protocol::Page& page, std::string_view pin, std::string_view open)
{
    bool opened = false;
    for (const auto& element : page.elements) {
        const auto* value = pin_of(element);
        if (!value || **value != pin)
            continue;
        if (!opened)
            emitter.out() += open;
        opened = true;
        emitter.element(element);
    }
    if (opened)
        emitter.out() += "</div>\n";
}

} // namespace

HtmlParts to_html(const protocol::Page& page)
{
    // 1. Theme, base rules and the app look.
    Emitter emitter(resolve_theme(page));
    std::string sheet = base_sheet(emitter.theme());
    bool app = is_app_page(page);
    std::string title = esc_text(page.title);
    std::string& out = emitter.out();

    // 2. The skeleton up to the body.
    out += "<!DOCTYPE html>\n<html";
    if (page.lang)
        out += " lang=\"" + esc_attr(*page.lang) + "\"";
    out += ">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title + "</title>\n</head>\n<body>\n";

    // 3. The app bar.
    if (app)
        out += "<div class=\"hv-app-bar\">" + title + "</div>\n";

    // 4. Elements pinned to the top.
    pinned_region(emitter, page, "top", "<div class=\"hv-pin-top\">\n");

    // 5. and 6. The page and its content column.
    out += app ? "<div class=\"hv-page hv-page-app\">\n" : "<div class=\"hv-page\">\n";
    Decls column;
    if (auto width = emitter.theme().content_width)
        column.push("max-width", px(*width));
    out += "<div class=\"hv-content\"" + column.attr() + ">\n";

    // 7. Pages without theme show their title; a top-level heading repeating it gives
    //    the title its id and leaves the flow.
    std::optional<std::string_view> title_id;
    if (!page.theme) {
        for (const auto& element : page.elements) {
            const auto* heading = std::get_if<PageElement::Heading>(&element.value);
            if (heading && heading->text == page.title) {
                title_id = heading->id;
                break;
            }
        }
        if (!app) {
            out += "<h1 class=\"hv-title\"";
            if (title_id)
                out += " id=\"" + esc_attr(*title_id) + "\"";
            out += ">" + title + "</h1>\n";
        }
    }

    // 8. The element flow: everything not pinned, less the title heading.
    for (const auto& element : page.elements) {
        if (pin_of(element))
            continue;
        const auto* heading = std::get_if<PageElement::Heading>(&element.value);
        if (title_id && heading && heading->id == *title_id)
            continue;
        emitter.element(element);
    }

    // 9. Close content and page.
    out += "</div>\n</div>\n";

    // 10. Elements pinned to the bottom.
    pinned_region(emitter, page, "bottom", "<div class=\"hv-pin-bottom\">\n");

    // 11. and 12. The end, and the sheet with the grids' rules after the base rules.
    out += "</body>\n</html>\n";
    return { std::move(out), sheet + emitter.responsive() };
}

std::string to_document(const protocol::Page& page)
{
    auto [document, sheet] = to_html(page);
    constexpr std::string_view head_end = "</head>";
    std::size_t at = document.find(head_end);
    document.replace(at, head_end.size(), "<style>\n" + sheet + "</style>\n</head>");
    return document;
}

} // namespace hv::web::page
