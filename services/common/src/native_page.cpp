/*
 * Builds the elements of a native page and wraps them in an HTTP response. form() ties inputs to
 * the action that submits them, links() picks web addresses out of free text, and link() and
 * heading() fill in single elements. A caller gathers the results and passes them to page(). Ids
 * of inputs, buttons and found links are derived from an id or prefix the caller gives, so two
 * forms with the same id would share input ids.
 */
#include "hv/service_common/native_page.hpp"

#include <string>

#include "hv/network/url.hpp"
#include "hv/protocol/page.hpp"
#include "white_space.hpp"

namespace hv::service_common {

using protocol::PageElement;

protocol::Result<protocol::HttpResponse> page(std::string_view title, protocol::Elements elements)
{
    return protocol::HttpResponse::page(protocol::Page {
        .version = 1,
        .title = std::string(title),
        .elements = std::move(elements),
        .theme = std::nullopt,
        .lang = std::nullopt,
    });
}

PageElement form(std::string_view id, std::string_view action, std::span<const FormField> fields)
{
    // 1. The action names each field's input by id.
    protocol::PageAction post { .method = "POST", .url = std::string(action), .fields = {} };
    std::string prefix = std::string(id) + "-";
    // The value is '$' and the id of the input built below. For form "login" and field "user" the
    // action maps "user" to "$login-user", so both places must build the id the same way.
    for (const auto& field : fields)
        post.fields.insert_or_assign(std::string(field.name), "$" + prefix + std::string(field.name));

    // 2. One input per field, then the button.
    protocol::Elements children;
    children.reserve(fields.size() + 1);
    for (const auto& field : fields) {
        children.push_back(PageElement { PageElement::Input {
            .id = prefix + std::string(field.name),
            .label = std::string(field.label),
            .value = std::string(field.value),
            .placeholder = {},
        } });
    }
    // The button gets a copy of the action, because the form takes the original by move
    // afterwards.
    children.push_back(PageElement { PageElement::Button {
        .id = prefix + "submit",
        .text = "Submit",
        .action = post,
        .style = std::nullopt,
    } });
    return PageElement { PageElement::Form { .id = std::string(id), .action = std::move(post), .children = std::move(children) } };
}

protocol::Elements links(std::string_view prefix, std::string_view text)
{
    protocol::Elements out;
    auto words = split_white_space(text);
    // number counts words, not links, so ids can skip: an address that is the third word gets
    // "-link-2" even if it is the only link.
    for (std::size_t number = 0; number < words.size(); ++number) {
        // 1. Trailing punctuation is not part of an address.
        auto word = words[number];
        // Repeats until another character is last, so "x.)," becomes "x". A word made only of
        // these characters ends up empty and is skipped.
        while (!word.empty() && std::string_view(",.);]").find(word.back()) != std::string_view::npos)
            word.remove_suffix(1);
        if (word.empty())
            continue;

        // 2. Only web addresses become links, shown and followed as written.
        auto url = network::parse_url(word);
        // Ordinary words fail to parse, and addresses of other schemes, such as mailto, are
        // dropped here.
        if (!url || (url->scheme != "http" && url->scheme != "https"))
            continue;
        out.push_back(link(std::string(prefix) + "-link-" + std::to_string(number), word, word));
    }
    return out;
}

PageElement link(std::string_view id, std::string_view caption, std::string_view url)
{
    return PageElement { PageElement::Link {
        .id = std::string(id),
        .text = std::string(caption),
        .url = std::string(url),
        .style = std::nullopt,
    } };
}

PageElement heading(std::string_view id, std::string_view text)
{
    return PageElement { PageElement::Heading { .id = std::string(id), .text = std::string(text), .level = 1 } };
}

} // namespace hv::service_common
