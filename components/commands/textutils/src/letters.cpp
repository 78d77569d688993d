#include "hv/commands/textutils/letters.hpp"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"

namespace hv::commands::textutils {

namespace {

// The root locale's case map, opened once: no language's special rules apply.
const UCaseMap* root_case_map()
{
    static const UCaseMap* map = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", 0, &status);
        HV_ASSERT(U_SUCCESS(status) && opened != nullptr, "ICU case map unavailable");
        return opened;
    }();
    return map;
}

} // namespace

namespace {

// The text mapped with the root locale's full mapping of one direction.
std::string map_case(std::string_view text, bool upper)
{
    // 1. ASCII text maps byte by byte.
    if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return upper ? ascii::to_upper(text) : ascii::to_lower(text);

    // 2. Anything else through ICU; a mapping may grow the text, so retry at the size asked for.
    std::string out(text.size() + text.size() / 2 + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        auto convert = upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
        int32_t length = convert(root_case_map(), out.data(), static_cast<int32_t>(out.size()), text.data(),
            static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        HV_ASSERT(U_SUCCESS(status), "case mapping failed");
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    HV_UNREACHABLE("case mapping did not fit the size it asked for");
}

} // namespace

std::string upper_case(std::string_view text) { return map_case(text, true); }

std::string lower_case(std::string_view text) { return map_case(text, false); }

bool is_alphanumeric(char32_t c)
{
    if (c < 0xAA)
        return ascii::is_alnum(static_cast<char>(c)) && c < 0x80;
    auto category = u_charType(static_cast<UChar32>(c));
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || category == U_DECIMAL_DIGIT_NUMBER
        || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

} // namespace hv::commands::textutils
