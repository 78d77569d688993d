/*
 * Shorthands for common HTML elements and for addresses with a query string. The element builders
 * start from el(), which checks and lowers the tag, then chain attributes in the order they will
 * be written. Values and captions are stored as given; escaping waits until the tree is written.
 */
#include "hv/service_common/elements.hpp"

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/network/form_urlencoded.hpp"

namespace hv::service_common::html {

Html el(std::string_view tag)
{
    // A bad name panics here, before any tree is built. Lowering matters too, because the writer
    // compares tags exactly: el("BR") becomes a void br.
    HV_ASSERT(is_plain_name(tag), "an HTML tag must be ASCII letters, digits, '-', '_' or ':'");
    return Element { ascii::to_lower(tag), {}, {} };
}

// An empty class name adds no attribute, since class_ ignores it.
Html div(std::string_view class_name) { return el("div").class_(class_name); }

Html span(std::string_view class_name) { return el("span").class_(class_name); }

Html text_input(std::string_view id, std::string_view name, std::string_view value)
{
    return el("input").attr("id", std::string(id)).attr("type", "text").attr("name", std::string(name)).attr("value", std::string(value));
}

Html hidden(std::string_view name, std::string_view value)
{
    return el("input").attr("type", "hidden").attr("name", std::string(name)).attr("value", std::string(value));
}

Html form(std::string_view id, std::string action, std::string_view method)
{
    return el("form").attr("id", std::string(id)).attr("action", std::move(action)).attr("method", ascii::to_lower(method));
}

Html link(std::string_view id, std::string target, std::string caption)
{
    return el("a").attr("id", std::string(id)).attr("href", std::move(target)).child(Text { std::move(caption) });
}

Html label(std::string_view control_id, std::string_view caption)
{
    return el("label").attr("for", std::string(control_id)).text(caption);
}

Html button(std::string_view id, std::string caption)
{
    return el("button").attr("id", std::string(id)).attr("type", "submit").child(Text { std::move(caption) });
}

std::string href(std::string_view path, std::span<const QueryPair> pairs)
{
    std::string out(path);
    if (pairs.empty())
        return out;
    // A path that already has a query is continued with '&': "/list?page=2" plus sort=new gives
    // "/list?page=2&sort=new".
    out.push_back(path.find('?') == std::string_view::npos ? '?' : '&');
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            out.push_back('&');
        // Only names and values are encoded, so an '&' inside a value cannot split the pair. The
        // path is copied unchanged.
        network::append_form_bytes(out, pairs[i].first);
        out.push_back('=');
        network::append_form_bytes(out, pairs[i].second);
    }
    return out;
}

std::string href(std::string_view path, std::initializer_list<QueryPair> pairs)
{
    return href(path, std::span<const QueryPair>(pairs.begin(), pairs.size()));
}

} // namespace hv::service_common::html
