// The page skeleton of every HTML answer: a Document holds a title, the language, a
// style for the root element, a class for the body, style sheets and the nodes of the
// head and the body, and renders them as one complete page. HtmlResponse::make and
// page() turn the page text into the service's answer.
//
//   html::Document document("Inbox");
//   document = std::move(document).lang("en").stylesheet(css).body_class("skin-plain");
//   document.body.push_back(html::el("h1").text("Inbox"));
//   return html::page(document);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/protocol/http.hpp"
#include "hv/service_common/html.hpp"

namespace hv::service_common::html {

class Document {
public:
    explicit Document(std::string title) : title(std::move(title)) { }

    // The lang and style attributes of the html element and the class of the body; a
    // second call replaces the first text.
    Document lang(std::string_view language) &&;
    Document root_style(std::string_view style) &&;
    Document body_class(std::string_view class_name) &&;
    // Appends a style sheet; all sheets go into one style element, a line feed apart.
    Document stylesheet(std::string_view css) &&;

    // "<!DOCTYPE html>", a line feed, the html element and a line feed. The head holds
    // <meta charset="utf-8">, the title, the style element when there are style sheets,
    // and the extra head nodes; the body holds the body nodes. The document is left as
    // it was, so it renders the same text every time.
    std::string render() const;

    std::string title;
    std::vector<Html> head; // written at the end of the head
    std::vector<Html> body;

private:
    std::optional<std::string> m_lang;
    std::optional<std::string> m_root_style;
    std::optional<std::string> m_body_class;
    std::vector<std::string> m_stylesheets;
};

struct HtmlResponse {
    // Status 200, the one header "content-type" with "text/html; charset=utf-8", and the
    // page's bytes as the body.
    static protocol::HttpResponse make(std::string page);
};

// The rendered document as the service's answer; never an error.
protocol::Result<protocol::HttpResponse> page(const Document& document);

} // namespace hv::service_common::html
