// The entry points of the HTML parser: whole documents (`parse_with_options`,
// `parse_with_url`), fragments for an element's markup (`parse_fragment_with_options`)
// and the incremental parser of a scripted page (`Parser`), which stops after each
// script element so its caller can run it and write text back in. No parse fails and
// none records mutations in the document's log.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/web/dom/document.hpp"
#include "hv/web/html/tree_builder.hpp"

namespace hv::web::html {

struct ParseOptions {
    // The scripting flag (noscript content is raw text when set).
    bool scripting = true;
};

// A new Document for the text; its mutation log is empty.
dom::Document parse_with_options(std::string_view html, const ParseOptions& options);
// The same with scripting on, and the document's url set.
dom::Document parse_with_url(std::string_view html, std::string_view url);

// Parses the text as the children of `context` (a node of `document`) would be, and
// returns the new top-level nodes in tree order, each detached. The document's
// mutation log is left as it was.
std::vector<dom::NodeId> parse_fragment_with_options(
    dom::Document& document, dom::NodeId context, std::string_view html, const ParseOptions& options);

// Copies the children of each select's chosen option into its first selectedcontent
// element, for every select under `root` (the Document node for a whole document).
void update_selectedcontent(dom::Document& document, dom::NodeId root);

// The parser of a scripted page: owns its Document, scripting on, pausing at scripts.
//   Parser parser(html);
//   while (auto script = parser.builder.parse_step()) { run it; parser.write(output); }
class Parser {
public:
    explicit Parser(std::string_view html);

    // Inserts the text, preprocessed, at the read position: it is parsed next.
    void write(std::string_view text);
    std::optional<dom::NodeId> parse_step() { return builder.parse_step(); }
    dom::Document& document() { return builder.document(); }

    tree_builder::TreeBuilder builder;
};

} // namespace hv::web::html
