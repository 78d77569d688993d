// The tree construction dispatcher and the rules for tokens in foreign content (SVG
// and MathML), with the standard's name adjustments for foreign elements.
#include <algorithm>
#include <array>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/web/html/tree_builder.hpp"
#include "tok.hpp"

namespace hv::web::html::tree_builder {

using dom::Namespace;

namespace {

// Adjusted names; the name they adjust is their ASCII lower-case form.
constexpr std::array<std::string_view, 37> svg_tags = {
    "altGlyph", "altGlyphDef", "altGlyphItem", "animateColor", "animateMotion", "animateTransform", "clipPath",
    "feBlend", "feColorMatrix", "feComponentTransfer", "feComposite", "feConvolveMatrix", "feDiffuseLighting",
    "feDisplacementMap", "feDistantLight", "feDropShadow", "feFlood", "feFuncA", "feFuncB", "feFuncG", "feFuncR",
    "feGaussianBlur", "feImage", "feMerge", "feMergeNode", "feMorphology", "feOffset", "fePointLight",
    "feSpecularLighting", "feSpotLight", "feTile", "feTurbulence", "foreignObject", "glyphRef", "linearGradient",
    "radialGradient", "textPath",
};

// Unlike svg_tags, this table is applied to the attributes of the svg start tag itself as well as
// to those of tags inside SVG content. glyphRef stands in both tables because it names an element
// and an attribute.
constexpr std::array<std::string_view, 58> svg_attributes = {
    "attributeName", "attributeType", "baseFrequency", "baseProfile", "calcMode", "clipPathUnits",
    "diffuseConstant", "edgeMode", "filterUnits", "glyphRef", "gradientTransform", "gradientUnits",
    "kernelMatrix", "kernelUnitLength", "keyPoints", "keySplines", "keyTimes", "lengthAdjust",
    "limitingConeAngle", "markerHeight", "markerUnits", "markerWidth", "maskContentUnits", "maskUnits",
    "numOctaves", "pathLength", "patternContentUnits", "patternTransform", "patternUnits", "pointsAtX",
    "pointsAtY", "pointsAtZ", "preserveAlpha", "preserveAspectRatio", "primitiveUnits", "refX", "refY",
    "repeatCount", "repeatDur", "requiredExtensions", "requiredFeatures", "specularConstant",
    "specularExponent", "spreadMethod", "startOffset", "stdDeviation", "stitchTiles", "surfaceScale",
    "systemLanguage", "tableValues", "targetX", "targetY", "textLength", "viewBox", "viewTarget",
    "xChannelSelector", "yChannelSelector", "zoomAndPan",
};

// Searches the table in order for the mixed-case spelling of name; nullopt tells the caller to
// keep the name it has. The returned view points at a string literal, so it stays valid when the
// caller overwrites the name it searched for. For example viewbox gives viewBox, while viewBox
// itself gives nullopt because it is not in lower case.
template <std::size_t N>
std::optional<std::string_view> adjusted(std::string_view name, const std::array<std::string_view, N>& table)
{
    for (std::string_view entry : table) {
        if (entry.size() == name.size() && ascii::equal_ignoring_case(entry, name)) {
            // Only the exact lower-case form is adjusted.
            if (ascii::to_lower(entry) == name)
                return entry;
        }
    }
    return std::nullopt;
}

// Tells whether a start tag met in foreign content ends that content. If so, foreign pops back to
// HTML and gives the tag to the current insertion mode instead of making a foreign element of it.
bool breakout(const Tag& tag)
{
    static constexpr std::array<std::string_view, 44> names = {
        "b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed",
        "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr",
        "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u",
        "ul", "var",
    };
    if (std::ranges::find(names, tag.name) != names.end())
        return true;
    // SVG has a font element too, so the name alone does not decide. A font tag with a size
    // attribute breaks out; one with nothing but an id stays foreign.
    if (tag.name != "font")
        return false;
    for (const auto& attribute : tag.attrs) {
        if (attribute.name == "color" || attribute.name == "face" || attribute.name == "size")
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string_view> svg_tag_adjust(std::string_view name) { return adjusted(name, svg_tags); }

// Renames in place, so the order and the values of the attributes are kept. Names without a table
// entry are left as they are.
void adjust_svg_attrs(std::vector<dom::Attribute>& attrs)
{
    for (auto& attribute : attrs) {
        if (auto name = adjusted(attribute.name, svg_attributes))
            attribute.name = *name;
    }
}

void adjust_mathml_attrs(std::vector<dom::Attribute>& attrs)
{
    for (auto& attribute : attrs) {
        if (attribute.name == "definitionurl")
            attribute.name = "definitionURL";
    }
}

// False for a node that is not an element and for an element of the same name in another
// namespace, so an HTML annotation-xml does not match.
bool TreeBuilder::is_mathml(NodeId node, std::string_view name) const
{
    const auto* element = doc.get().node(node).kind.if_element();
    return element && element->ns == Namespace::MathMl && element->tag == name;
}

// Runs one token to completion. step and foreign return nullopt once it is consumed, or hand a
// token back to be routed afresh, since the mode and the stack may have changed by then. An html
// end tag in the body, for example, sets the mode to AfterBody and comes round again. A rule that
// hands back the same token without changing any state would loop forever.
void TreeBuilder::dispatch(Tok&& token)
{
    for (;;) {
        Tok& current = token;

        // 1. An empty stack or the end of input: the insertion mode.
        bool to_mode = open_elements.empty() || current.kind == TokenKind::Eof;

        // 2. to 5. HTML content and integration points: the insertion mode.
        if (!to_mode) {
            // The dereference relies on the empty-stack test above, which has already set to_mode
            // when nothing is open.
            NodeId adjusted_node = *adjusted_current_node();
            if (!is_foreign_element(adjusted_node)) {
                to_mode = true;
            } else if (is_mathml_text_integration_point(adjusted_node)
                && ((is_start(current) && current.tag.name != "mglyph" && current.tag.name != "malignmark")
                    || is_characters(current))) {
                // mglyph and malignmark start tags are excepted, so they become MathML elements
                // even inside a text integration point.
                to_mode = true;
            } else if (is_start(current, "svg") && is_mathml(adjusted_node, "annotation-xml")) {
                to_mode = true;
            } else if ((is_start(current) || is_characters(current)) && is_html_integration_point(adjusted_node)) {
                to_mode = true;
            }
        }

        // 6. and 7. The rules; a token handed back starts over.
        std::optional<Tok> again = to_mode ? step(mode, std::move(current)) : foreign(std::move(current));
        if (!again)
            return;
        token = std::move(*again);
    }
}

std::optional<Tok> TreeBuilder::foreign(Tok&& token)
{
    switch (token.kind) {
    case TokenKind::Characters:
        // Each NUL becomes U+FFFD, which takes three bytes in UTF-8, so a run of two gives six
        // bytes. in_body drops such a run instead. frameset_ok is left unchanged here.
        if (token.char_class == CharClass::Null) {
            std::string replaced;
            replaced.reserve(token.text.size() * 3);
            for (std::size_t i = 0; i < token.text.size(); ++i)
                replaced += "\xEF\xBF\xBD";
            insert_text(replaced);
            return std::nullopt;
        }
        // Unlike in_body, this does not call reconstruct_afe first, so text in foreign content
        // does not reopen formatting elements.
        insert_text(token.text);
        if (token.char_class == CharClass::Other)
            frameset_ok = false;
        return std::nullopt;
    case TokenKind::Comment:
        insert_comment(std::move(token.text));
        return std::nullopt;
    case TokenKind::Doctype:
        return std::nullopt;
    case TokenKind::StartTag: {
        // The test comes before the name adjustments, so a breakout tag reaches the HTML rules
        // with its name and attributes untouched.
        if (breakout(token.tag)) {
            pop_foreign_to_html();
            return step(mode, std::move(token));
        }

        // 1. The namespace and adjustments of the adjusted current node.
        NodeId adjusted_node = *adjusted_current_node();
        const auto* element = doc.get().node(adjusted_node).kind.if_element();
        HV_ASSERT(element != nullptr, "foreign content without an element");
        // The new element takes the namespace of its surroundings, not one derived from its own
        // name. Inside SVG, lineargradient is renamed linearGradient before it is inserted; inside
        // MathML just the attributes are adjusted.
        Namespace ns = element->ns;
        if (ns == Namespace::MathMl) {
            adjust_mathml_attrs(token.tag.attrs);
        } else if (ns == Namespace::Svg) {
            if (auto name = svg_tag_adjust(token.tag.name))
                token.tag.name = *name;
            adjust_svg_attrs(token.tag.attrs);
        }

        // 2. and 3. Insert it; a self-closing tag is popped at once.
        insert_foreign_element(token.tag, ns);
        if (token.tag.self_closing)
            pop_open();
        return std::nullopt;
    }
    case TokenKind::EndTag: {
        // These two end tags leave foreign content because the in body rules act on them even
        // without a matching element: br is treated as a start tag, and p gets an empty paragraph.
        if (token.tag.name == "br" || token.tag.name == "p") {
            pop_foreign_to_html();
            return step(mode, std::move(token));
        }
        HV_ASSERT(!open_elements.empty(), "stack of open elements is empty");
        if (token.tag.name == "script") {
            const auto* current = doc.get().node(open_elements.back()).kind.if_element();
            if (current && current->ns == Namespace::Svg && current->tag == "script") {
                pop_open();
                return std::nullopt;
            }
        }

        // The standard's walk down the stack.
        std::optional<std::size_t> matched;
        // False passes the tag to the insertion mode. Otherwise matched, if set, is the stack
        // index of the element to close, and truncating to that length removes it with everything
        // above it: index 3 in a stack of 6 leaves entries 0 to 2.
        if (!foreign_end_walk(token.tag.name, matched))
            return step(mode, std::move(token));
        if (matched)
            truncate_open(*matched);
        return std::nullopt;
    }
    // dispatch already routes the end of input to the insertion mode, so this case does the same
    // for a direct call.
    case TokenKind::Eof:
        return step(mode, std::move(token));
    }
    return std::nullopt;
}

} // namespace hv::web::html::tree_builder
