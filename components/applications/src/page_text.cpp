#include "hv/applications/page_text.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "hv/base/utf8.hpp"
#include "hv/protocol/page.hpp"

namespace hv::applications {

namespace page_text {

namespace {

constexpr std::array<std::string_view, 4> text_keys = { "title", "text", "label", "value" };

bool blank(std::string_view text) { return utf8::trim_white_space(text).empty(); }

bool is_text_member(const json::Member& member)
{
    return member.value.is_string() && std::ranges::find(text_keys, member.key) != text_keys.end();
}

} // namespace

void walk(const json::Value& value, std::vector<std::string>& texts)
{
    // Values still to visit, the next one last: children are pushed in reverse so that
    // they come off in order.
    std::vector<const json::Value*> pending { &value };
    while (!pending.empty()) {
        const auto* at = pending.back();
        pending.pop_back();
        if (const auto* array = at->if_array()) {
            for (auto it = array->rbegin(); it != array->rend(); ++it)
                pending.push_back(&*it);
            continue;
        }
        const auto* object = at->if_object();
        if (!object)
            continue;

        // 1. The object's own texts, in the fixed order.
        for (auto key : text_keys) {
            const auto* member = object->find(key);
            if (!member || !member->is_string())
                continue;
            const auto& text = member->as_string();
            if (!blank(text) && (texts.empty() || texts.back() != text))
                texts.push_back(text);
        }

        // 2. Its other members, in key order.
        auto first = pending.size();
        for (const auto& member : *object) {
            if (!is_text_member(member))
                pending.push_back(&member.value);
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    }
}

std::string of(const protocol::Page& page)
{
    std::vector<std::string> texts;
    walk(protocol::elements_to_value(page.elements), texts);
    return fmt::format("{}", fmt::join(texts, "\n"));
}

} // namespace page_text

} // namespace hv::applications
