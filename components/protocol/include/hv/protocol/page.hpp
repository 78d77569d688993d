// Page: the native page document of a world, a titled, ordered tree of page elements
// with an optional theme and language. Services answer with it (HttpResponse::page),
// the browser reads it back from the answer's body and checks it with validate()
// before laying it out, and change detection fingerprints its compact JSON text.
// Reading never checks the page limits; validate() never reads JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/protocol/page_element.hpp"
#include "hv/protocol/page_theme.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {

struct Page {
    std::uint32_t version = 1; // only 1 passes validate()
    std::string title;
    Elements elements;
    std::optional<PageTheme> theme;
    std::optional<std::string> lang; // free text, never checked

    // Element lists may stand at most this deep (the page's own list is at depth 0).
    static constexpr int max_nesting = 64;
    // Arrays and objects a valid page can nest in its JSON text: the page object, its
    // element list, two levels per nesting level, and an element's action with its
    // fields. Reading a page from text allows this much below where the page starts
    // (the document limit of 127 would cut valid pages off at about 62 levels), so every
    // page that validates reads back, on its own or as a field of a larger record.
    static constexpr int max_text_depth = 3 + 2 * max_nesting + 2;

    // Reads one JSON document holding a page; only JSON white space may surround it.
    // Fails with a "serialization" SimError carrying the line and column.
    static Result<Page> from_json(std::string_view text);
    static Result<Page> from_json(std::span<const std::uint8_t> bytes);

    // Reads a page from a generic JSON value, which it takes over.
    static Result<Page> from_value(json::Value value);

    // Checks the page against its limits, depth first in document order, and returns
    // the first failure as a SimError with the code "invalid". Changes nothing.
    Result<void> validate() const;
};
HV_JSON_DECLARE(Page);

} // namespace hv::protocol
