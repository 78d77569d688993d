/*
 * Collects the parts of an HTML page, renders them to text and wraps that text in an HTTP
 * response. The setters consume the document they are called on and hand it back, so calls chain
 * on a temporary. render() only reads the stored parts, so a document can be rendered again or
 * extended in between. page() joins the two halves: it renders, then passes the text to
 * HtmlResponse::make.
 */
#include "hv/service_common/document.hpp"

#include "hv/service_common/elements.hpp"

namespace hv::service_common::html {

// A later call replaces the earlier value. An empty string still counts as set, so lang("")
// renders a bare lang attribute, while no call renders none.
Document Document::lang(std::string_view language) &&
{
    m_lang = std::string(language);
    return std::move(*this);
}

Document Document::root_style(std::string_view style) &&
{
    m_root_style = std::string(style);
    return std::move(*this);
}

Document Document::body_class(std::string_view class_name) &&
{
    m_body_class = std::string(class_name);
    return std::move(*this);
}

Document Document::stylesheet(std::string_view css) &&
{
    // Unlike the other setters this one adds: sheets keep their call order.
    m_stylesheets.emplace_back(css);
    return std::move(*this);
}

std::string Document::render() const
{
    // 1. The root element, lang before style.
    Html root = el("html");
    if (m_lang)
        root = std::move(root).attr("lang", *m_lang);
    if (m_root_style)
        root = std::move(root).attr("style", *m_root_style);

    // 2. The head: character set, title, the style sheets joined by line feeds, then
    //    copies of the extra head nodes.
    Html head_element = el("head").child(el("meta").attr("charset", "utf-8")).child(el("title").text(title));
    if (!m_stylesheets.empty()) {
        // n sheets need n - 1 line feeds, and the check above keeps this from wrapping at zero.
        // Sheets of 3 and 4 bytes reserve 8.
        std::size_t size = m_stylesheets.size() - 1;
        for (const auto& sheet : m_stylesheets)
            size += sheet.size();
        std::string joined;
        joined.reserve(size);
        for (std::size_t i = 0; i < m_stylesheets.size(); ++i) {
            if (i > 0)
                joined.push_back('\n');
            joined.append(m_stylesheets[i]);
        }
        head_element = std::move(head_element).child(el("style").child(Raw { std::move(joined) }));
    }
    // child() consumes its argument, so the stored nodes are cloned and stay whole for the next
    // render.
    for (const auto& node : head)
        head_element = std::move(head_element).child(node.clone());

    // 3. The body, with its class, and copies of the body nodes.
    Html body_element = el("body");
    // class_ ignores an empty name, so body_class("") leaves a plain body tag.
    if (m_body_class)
        body_element = std::move(body_element).class_(*m_body_class);
    for (const auto& node : body)
        body_element = std::move(body_element).child(node.clone());

    // 4. Doctype, the tree, and a closing line feed.
    root = std::move(root).child(std::move(head_element)).child(std::move(body_element));
    std::string out = "<!DOCTYPE html>\n";
    root.write(out);
    out.push_back('\n');
    return out;
}

protocol::HttpResponse HtmlResponse::make(std::string page)
{
    return protocol::HttpResponse {
        .status = 200,
        .headers = { { "content-type", "text/html; charset=utf-8" } },
        .body = to_bytes(page),
    };
}

protocol::Result<protocol::HttpResponse> page(const Document& document) { return HtmlResponse::make(document.render()); }

} // namespace hv::service_common::html
