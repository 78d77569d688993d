// The styling result of one document: one shared, frozen ComputedStyle per styled node,
// the pseudo-element styles, the @font-face and @keyframes rules collected from the sheets
// and the log of unsupported constructs. A restyle replaces entries, never a shared style.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hv/web/css/stylesheet.hpp"
#include "hv/web/dom/node.hpp"
#include "hv/web/style/computed.hpp"
#include "hv/web/unsupported.hpp"

namespace hv::web::style {

using SharedStyle = std::shared_ptr<const ComputedStyle>;

// One accepted @font-face rule.
struct FontFace {
    std::string family;
    std::vector<std::string> sources; // a URL text, or "local:" and a family name
    std::vector<css::Declaration> declarations;
    std::uint16_t weight_min = 400;
    std::uint16_t weight_max = 400;
    std::uint8_t style = 0; // 0 normal, 1 italic, 2 oblique
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

struct StyleSet {
    std::vector<SharedStyle> styles; // by node id; null for an unstyled node
    std::vector<FontFace> font_faces;
    std::vector<Unsupported> unsupported; // each distinct report once
    std::map<dom::NodeId, SharedStyle> before, after, marker, placeholder;
    std::map<std::string, std::vector<css::Keyframe>> keyframes;
    std::set<dom::NodeId> quirks_tables;
    std::int32_t viewport_width = 0;
    std::int32_t viewport_height = 0;
    std::uint16_t scale = 100;
    bool flag = true;
    std::int32_t root_font_size = 0;

    // Stores the node's style, growing the list as needed; returns the style it replaced.
    SharedStyle set(dom::NodeId node, SharedStyle style);
    void set_placeholder(dom::NodeId node, SharedStyle style);
    // Appends the report unless one with the same kind, name and detail is already kept.
    void record_unsupported(Unsupported report);
    // Drops the node's style and its pseudo-element styles; a node past the list is left alone.
    void clear(dom::NodeId node);
};

} // namespace hv::web::style
