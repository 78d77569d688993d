/*
 * Checks the outline of a service's JSON state and reads single members from it. shape() works on
 * the whole value; the readers then look up one member by name. They differ in how they treat a
 * missing or mistyped member: text() and strings() give an empty result, variant() falls back to a
 * default, and number() reports an error.
 */
#include "hv/service_common/seed.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "hv/base/assert.hpp"
#include "hv/base/decimal.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/read_json.hpp"
#include "white_space.hpp"

namespace hv::service_common {

namespace {

protocol::SimError invalid(std::string message) { return protocol::SimError::make(protocol::ErrorCode::invalid, std::move(message)); }

} // namespace

protocol::Result<json::Value> shape(json::Value seed, Words objects, Words arrays)
{
    // 1. Null is an empty object; anything else must be one.
    if (seed.is_null())
        return json::Value(json::Object {});
    if (!seed.is_object())
        return std::unexpected(invalid("service state must be an object"));

    // 2. The listed members, when present, of their types: objects first, then arrays.
    for (auto name : objects) {
        // An absent member passes, but one present as null is not an object and is refused. The
        // first mismatch ends the check.
        if (auto* value = seed.find(name); value && !value->is_object())
            return std::unexpected(invalid(fmt::format("{} must be an object", name)));
    }
    for (auto name : arrays) {
        if (auto* value = seed.find(name); value && !value->is_array())
            return std::unexpected(invalid(fmt::format("{} must be an array", name)));
    }
    // The value is returned unchanged: absent members are not filled in, so readers must still
    // expect them to be missing.
    return seed;
}

protocol::Result<protocol::PageTheme> theme(const json::Value& seed)
{
    const auto* value = seed.find("theme");
    // Only an absent theme gives the default; one that is present has to be read successfully.
    if (!value)
        return protocol::PageTheme {};
    return protocol::read_json_value<protocol::PageTheme>(*value);
}

std::string text(const json::Value& value, std::string_view name)
{
    const auto* found = value.find(name);
    // A member of another type is treated like a missing one.
    if (const auto* text = found ? found->if_string() : nullptr)
        return *text;
    return {};
}

protocol::Result<std::uint64_t> number(const json::Value& value, std::string_view name)
{
    const auto* found = value.find(name);
    // Numbers of any other kind are not strings either, so they fall through to the error at the
    // end.
    if (found && found->kind() == json::Value::Kind::Unsigned)
        return found->as_unsigned();
    if (const auto* text = found ? found->if_string() : nullptr) {
        // Decimal text counts as a number, so "42" gives 42. This lets values from a form, which
        // are all strings, be read the same way.
        if (auto parsed = parse_decimal(*text))
            return *parsed;
    }
    return std::unexpected(invalid(fmt::format("missing or invalid {}", name)));
}

std::vector<std::string> strings(const json::Value& value, std::string_view name)
{
    std::vector<std::string> out;
    const auto* found = value.find(name);
    if (!found)
        return out;
    // A string is a comma-separated list whose pieces are trimmed and dropped when empty: "a,
    // b,,c" gives a, b and c.
    if (const auto* text = found->if_string()) {
        std::string_view rest = *text;
        while (true) {
            // At the last piece comma is npos and substr takes all that remains; the piece is
            // stored before the loop ends.
            auto comma = rest.find(',');
            auto piece = trim_white_space(rest.substr(0, comma));
            if (!piece.empty())
                out.emplace_back(piece);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    } else if (const auto* array = found->if_array()) {
        // Array elements are neither trimmed nor dropped when empty; those that are not strings
        // are skipped.
        for (const auto& element : *array) {
            if (const auto* text = element.if_string())
                out.push_back(*text);
        }
    }
    return out;
}

protocol::Result<std::string> variant(const json::Value& value, std::string_view name, Words allowed)
{
    // front() on an empty list would be undefined behaviour.
    HV_ASSERT(!allowed.empty(), "a variant needs at least one allowed word");
    const auto* found = value.find(name);
    const auto* word = found ? found->if_string() : nullptr;
    // The first allowed word is the default for a missing, mistyped or empty member, so the order
    // of the list matters.
    if (!word || word->empty())
        return std::string(allowed.front());
    for (auto candidate : allowed) {
        if (candidate == *word)
            return *word;
    }
    return std::unexpected(invalid(fmt::format("unknown {} {}; expected one of {}", name, *word, fmt::join(allowed, ", "))));
}

} // namespace hv::service_common
