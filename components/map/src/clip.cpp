/*
 * Two helpers for the map's geometry: one tells from a street's name which way the street runs,
 * the other cuts a polygon down to the picture. The cut works on a closed ring held in 64 bits,
 * and each of its four passes starts from the ring the last one left. Both use nothing but their
 * arguments, so the same input gives the same result.
 */
#include <algorithm>
#include <array>

#include "hv/map/map.hpp"

namespace hv::map {

// True means north-south. "Main St." skips the full stop, finds "st" and gives false. "Broadway"
// is no known word and its bytes sum to 825, an odd number, so it gives false too; an empty name
// sums to 0 and gives true.
bool north_south(std::string_view name)
{
    // 1. The last word: the last run of ASCII letters and digits, lower-cased.
    auto is_word = [](unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::size_t end = name.size();
    while (end > 0 && !is_word(static_cast<unsigned char>(name[end - 1])))
        --end;
    std::size_t start = end;
    while (start > 0 && is_word(static_cast<unsigned char>(name[start - 1])))
        --start;
    std::string word(name.substr(start, end - start));
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');

    // 2. and 3. The known words.
    static constexpr std::array<std::string_view, 9> north_south_words { "avenue", "ave", "boulevard", "blvd", "highway",
        "hwy", "parkway", "pkwy", "way" };
    static constexpr std::array<std::string_view, 13> east_west_words { "street", "st", "road", "rd", "drive", "dr", "lane",
        "ln", "place", "pl", "court", "ct", "row" };
    if (std::find(north_south_words.begin(), north_south_words.end(), word) != north_south_words.end())
        return true;
    if (std::find(east_west_words.begin(), east_west_words.end(), word) != east_west_words.end())
        return false;

    // 4. Otherwise by the parity of the sum of the name's bytes.
    std::uint64_t sum = 0;
    for (unsigned char c : name)
        sum += c;
    return sum % 2 == 0;
}

Points clip_polygon(std::span<const PixelPoint> points, std::int32_t width, std::int32_t height)
{
    struct P {
        std::int64_t x, y;
    };
    std::vector<P> current;
    current.reserve(points.size());
    for (const PixelPoint& p : points)
        current.push_back({ p.x, p.y });

    // One pass against the bound a = c of one axis, keeping the side `inside` says.
    auto pass = [&](bool on_x, std::int64_t c, auto inside) {
        std::vector<P> out;
        if (current.empty())
            return;
        // Where the edge meets the bound. It is called only when the two ends lie on different
        // sides, so the divisor cannot be zero. From (-10, 0) to (30, 20) against x = 0 it gives 0
        // + 10 * 20 / 40 = 5, the point (0, 5).
        auto crossing = [&](const P& prev, const P& cur) {
            const std::int64_t ap = on_x ? prev.x : prev.y, ac = on_x ? cur.x : cur.y;
            const std::int64_t op = on_x ? prev.y : prev.x, oc = on_x ? cur.y : cur.x;
            const std::int64_t o = op + std::int64_t((__int128(c - ap) * (oc - op)) / (ac - ap));
            return on_x ? P { c, o } : P { o, c };
        };
        // Starting from the last point brings in the edge that closes the ring.
        P prev = current.back();
        for (const P& cur : current) {
            const bool prev_in = inside(on_x ? prev.x : prev.y), cur_in = inside(on_x ? cur.x : cur.y);
            if (prev_in && cur_in) {
                out.push_back(cur);
            } else if (!prev_in && cur_in) {
                out.push_back(crossing(prev, cur));
                out.push_back(cur);
            } else if (prev_in && !cur_in) {
                out.push_back(crossing(prev, cur));
            }
            prev = cur;
        }
        current = std::move(out);
    };
    pass(true, 0, [](std::int64_t a) { return a >= 0; });
    pass(true, width, [&](std::int64_t a) { return a <= width; });
    pass(false, 0, [](std::int64_t a) { return a >= 0; });
    pass(false, height, [&](std::int64_t a) { return a <= height; });

    // Back to 32 bits, without repeated consecutive points or a last point repeating the first.
    Points result;
    for (const P& p : current) {
        const PixelPoint q { std::int32_t(p.x), std::int32_t(p.y) };
        // A point on a bound counts as inside, so an edge arriving there from outside adds it
        // twice: as the crossing and as itself.
        if (result.empty() || !(result.back() == q))
            result.push_back(q);
    }
    if (result.size() >= 2 && result.back() == result.front())
        result.pop_back();
    return result;
}

} // namespace hv::map
