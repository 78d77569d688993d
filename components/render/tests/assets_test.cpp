/*
 * Checks the stored images that are looked up by name, then the code that scales and caches them.
 * The early tests list the names, read each image's stored bytes with a small header parser
 * written here, and compare the result with a table of expected formats and sizes, so the decoder
 * is not its own judge. Later ones decode through the shared path, where equal handles prove that
 * a frame was not made twice. The last groups scale hand-made frames with known answers and drive
 * the frame cache past its limits. Expected counts are written as plain numbers, so adding or
 * removing an image means changing them here too.
 */
#include "hv/render/assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

namespace hv::render {
namespace {

// Reads four bytes, highest first, so 00 00 01 00 gives 256. Each byte is widened before its
// shift, because a plain byte would be promoted to signed int and a top byte of 0x80 or more would
// not fit after a shift by 24. The caller must have checked that four bytes are there.
std::uint32_t be32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// What an image's header says about it.
struct Header {
    std::string format;  // "png" or "jpeg-baseline"
    std::uint32_t width = 0, height = 0;
    int colour = -1;      // PNG colour type, or JPEG component count
    int depth = 0;        // bits a sample
    int interlace = -1;   // PNG only
};

// Tries PNG first, then JPEG. Input that is neither comes back as a default Header with an empty
// format, which matches no expected entry and so fails the caller's comparison.
Header read_header(std::span<const std::uint8_t> b)
{
    Header h;
    static constexpr std::uint8_t png_sig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The 33 bytes are the 8-byte signature plus the whole first chunk: 4 of length, 4 of type, 13
    // of data and 4 of checksum. The size test must come first, since the later conditions and
    // reads index up to byte 28.
    if (b.size() >= 33 && std::equal(std::begin(png_sig), std::end(png_sig), b.begin()) &&
        std::string(b.begin() + 12, b.begin() + 16) == "IHDR") {
        h.format = "png";
        h.width = be32(&b[16]);
        h.height = be32(&b[20]);
        h.depth = b[24];
        h.colour = b[25];
        h.interlace = b[28];
        return h;
    }
    // JPEG: walk the marker segments up to the frame header.
    for (std::size_t at = 2; b.size() >= 4 && at + 4 <= b.size();) {
        // Every segment starts with 0xFF. Anything else means the walk has lost its place, so it
        // stops with the format still empty.
        if (b[at] != 0xFF)
            break;
        const std::uint8_t marker = b[at + 1];
        const std::size_t length = std::size_t(b[at + 2]) << 8 | b[at + 3];
        // Markers C0 to CF open a frame header, except C4, C8 and CC, which carry other things;
        // reading a size out of a Huffman table segment (C4) would give nonsense. Only C0 is
        // baseline, so a progressive file (C2) is reported as "jpeg-other" and fails the format
        // check.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            h.format = marker == 0xC0 ? "jpeg-baseline" : "jpeg-other";
            h.depth = b[at + 4];
            h.height = std::uint32_t(b[at + 5]) << 8 | b[at + 6];
            h.width = std::uint32_t(b[at + 7]) << 8 | b[at + 8];
            h.colour = b[at + 9];
            return h;
        }
        // The stored length counts its own two bytes but not the two of the marker. A segment at 2
        // with length 16 therefore puts the next marker at 20.
        at += 2 + length;
    }
    return h;
}

struct Expected {
    std::string format;
    std::uint32_t width, height;
    int colour;
};

// What each name must hold, from its kind alone.
Expected expected_for(std::string_view name)
{
    if (name == "wallpaper/macos" || name == "wallpaper/windows")
        return {"jpeg-baseline", 1586, 992, 3};
    if (name == "wallpaper/ubuntu")
        return {"jpeg-baseline", 1600, 900, 3};
    if (name == "wallpaper/ios" || name == "wallpaper/android")
        return {"jpeg-baseline", 853, 1844, 3};
    // Must be tested before the general icon prefix, which would match these names too and expect
    // 128 instead of 256.
    if (name.starts_with("icon/ubuntu/"))
        return {"png", 256, 256, 6};
    if (name.starts_with("icon/"))
        return {"png", 128, 128, 6};
    // PNG colour type 4 is grey with alpha, while the icons' type 6 is full colour with alpha.
    if (name.starts_with("symbol/"))
        return {"png", 96, 96, 4};
    // Records a failure without stopping, so a new kind of name is reported here and again by the
    // comparisons against the empty result.
    ADD_FAILURE() << "unexpected name " << name;
    return {};
}

TEST(Assets, NameSpaceHasTheListedNamesInSearchOrder)
{
    const auto names = assets::names();
    ASSERT_EQ(names.size(), 316u);
    // A set drops repeats, so an equal size proves that no name is listed twice.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 316u);
    EXPECT_EQ(names[0], "wallpaper/macos");
    EXPECT_EQ(names[4], "wallpaper/android");
    EXPECT_EQ(names[5], "icon/macos/files");
    EXPECT_EQ(names[140], "icon/android/spreadsheet");
    EXPECT_EQ(names[141], "symbol/accessibility");
    EXPECT_EQ(names[315], "symbol/zoom-out");
    // The counts add up to 136. After the five wallpapers the icons fill positions 5 to 140, which
    // is why the symbols start at 141 and number 175.
    static constexpr std::pair<std::string_view, std::size_t> per_look[] = {
        {"icon/macos/", 30}, {"icon/windows/", 28}, {"icon/ubuntu/", 29}, {"icon/ios/", 24}, {"icon/android/", 25}};
    for (const auto& [prefix, count] : per_look) {
        SCOPED_TRACE(std::string(prefix));
        EXPECT_EQ(std::count_if(names.begin(), names.end(), [&](auto n) { return n.starts_with(prefix); }),
                  std::ptrdiff_t(count));
        for (auto app : {"files", "browser", "code", "weather", "calculator", "launcher"})
            EXPECT_TRUE(std::find(names.begin(), names.end(), std::string(prefix) + app) != names.end()) << app;
    }
    for (std::size_t i = 141; i < names.size(); ++i)
        EXPECT_TRUE(names[i].starts_with("symbol/")) << names[i];
}

TEST(Assets, EveryNameHoldsAnImageOfItsStatedFormatAndSize)
{
    for (auto name : assets::names()) {
        SCOPED_TRACE(std::string(name));
        const auto bytes = assets::stored_bytes(name);
        // An assertion rather than an expectation: it ends the test at the first name without
        // bytes.
        ASSERT_FALSE(bytes.empty());
        const Expected want = expected_for(name);
        const Header got = read_header(bytes);
        EXPECT_EQ(got.format, want.format);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.colour, want.colour);
        EXPECT_EQ(got.depth, 8);
        if (got.format == "png") {
            EXPECT_EQ(got.interlace, 0);
        }
        const auto frame = assets::decode_bytes(name);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->width, want.width);
        EXPECT_EQ(frame->height, want.height);
        // Decoded frames have four bytes a pixel whatever the stored colour type, so a 96 by 96
        // grey symbol gives 36,864 bytes. Widening the first factor keeps the product out of
        // 32-bit arithmetic.
        EXPECT_EQ(frame->pixels.size(), std::size_t(want.width) * want.height * 4);
    }
}

TEST(Assets, OnlyTheListedPairsShareBytes)
{
    // Compares addresses, not contents: two names pass only when they point at the same stored
    // bytes.
    const auto same = [](std::string_view a, std::string_view b) {
        return assets::stored_bytes(a).data() == assets::stored_bytes(b).data();
    };
    EXPECT_TRUE(same("icon/macos/code", "icon/windows/code"));
    EXPECT_TRUE(same("icon/ubuntu/phone", "icon/ubuntu/contacts"));
    // Here contents are compared. 316 names less one for each of the two pairs above leaves 314,
    // so a third pair of equal images would bring the count to 313 even if each had its own copy.
    std::set<std::string> distinct;
    for (auto name : assets::names()) {
        const auto b = assets::stored_bytes(name);
        distinct.emplace(b.begin(), b.end());
    }
    EXPECT_EQ(distinct.size(), 314u);
}

TEST(Assets, IconNamesAreNormalised)
{
    struct Case {
        std::string_view asked;
        std::optional<std::string_view> same_as;  // none: nothing is found
    };
    // A name without a look, or with "common", resolves to the macos icon, and other words for an
    // app lead to its listed name. Extra parts, a trailing slash, an unknown look or an unknown
    // app find nothing. The word "calc" works for an icon but not for a symbol.
    static const Case cases[] = {
        {"icon/files", "icon/macos/files"},
        {"icon/common/files", "icon/macos/files"},
        {"icon/macos/files", "icon/macos/files"},
        {"icon/windows/calc", "icon/windows/calculator"},
        {"icon/ios/addressbook", "icon/ios/contacts"},
        {"icon/editor", "icon/macos/docs"},
        {"icon/android/clocks", "icon/android/clock"},
        {"icon/ubuntu/notepad", "icon/ubuntu/notes"},
        {"icon/windows/messages", "icon/windows/chat"},
        {"symbol/at", "symbol/at"},
        {"icon", std::nullopt},
        {"icon/macos/files/x", std::nullopt},
        {"icon/beos/files", std::nullopt},
        {"icon/macos/nothing", std::nullopt},
        {"wallpaper/macos/", std::nullopt},
        {"symbol/calc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.asked));
        const SharedFrame got = assets::decode(c.asked);
        if (!c.same_as) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got, assets::decode(*c.same_as));  // one shared frame a name
    }
}

TEST(Assets, SymbolsCarryTheirShapeInAlphaOnly)
{
    const SharedFrame at = assets::decode("symbol/at");
    ASSERT_NE(at, nullptr);
    ASSERT_EQ(at->width, 96u);
    ASSERT_EQ(at->height, 96u);
    std::set<std::uint8_t> alphas;
    // Steps a pixel at a time. Equal red, green and blue mean the colour is grey, and finding both
    // 0 and 255 among the alphas shows that the picture has empty and solid parts.
    for (std::size_t i = 0; i < at->pixels.size(); i += 4) {
        EXPECT_EQ(at->pixels[i], at->pixels[i + 1]);
        EXPECT_EQ(at->pixels[i], at->pixels[i + 2]);
        alphas.insert(at->pixels[i + 3]);
    }
    EXPECT_TRUE(alphas.contains(0));
    EXPECT_TRUE(alphas.contains(255));
}

TEST(Assets, WallpapersAreOpaque)
{
    const SharedFrame ios = assets::decode("wallpaper/ios");
    ASSERT_NE(ios, nullptr);
    EXPECT_EQ(ios->width, 853u);
    EXPECT_EQ(ios->height, 1844u);
    // Starts at the first alpha byte. JPEG stores no alpha, so the decoder has to fill in 255. The
    // assertion stops at the first bad pixel instead of reporting up to 1,572,932 of them.
    for (std::size_t i = 3; i < ios->pixels.size(); i += 4)
        ASSERT_EQ(ios->pixels[i], 255) << i;
}

TEST(Assets, BrokenDataDoesNotDecode)
{
    const auto png = assets::stored_bytes("icon/ios/mail");
    const auto jpeg = assets::stored_bytes("wallpaper/ubuntu");
    const std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3};
    // Forty bytes of the PNG still hold its complete 33-byte header, so that case shows that a
    // good header alone is not enough. The spans only point at their bytes, so garbage has to
    // outlive this array.
    const std::span<const std::uint8_t> cases[] = {
        png.first(png.size() / 2), png.first(40), jpeg.first(jpeg.size() / 2), jpeg.first(3), garbage, {}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size());
        EXPECT_FALSE(assets::decode_encoded(c).has_value());
    }
    EXPECT_FALSE(assets::decode_bytes("icon/macos/nothing").has_value());
}

TEST(Assets, ConcurrentFirstUsersShareOneFrame)
{
    // Sized before the threads start, so each one writes its own element and nothing needs a lock.
    // The joins must come before the first read. No other test here passes this icon to decode,
    // which leaves the first decoding to these threads.
    std::vector<SharedFrame> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = assets::decode("icon/android/maps"); });
    for (auto& t : threads)
        t.join();
    ASSERT_NE(got[0], nullptr);
    for (const auto& f : got)
        EXPECT_EQ(f, got[0]);
}

// Builds a frame row by row from the top. The callable gets x and y and must return the pixel's
// four bytes, alpha last.
Frame make_frame(std::uint32_t w, std::uint32_t h, auto pixel)
{
    Frame f;
    f.width = w;
    f.height = h;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::array<std::uint8_t, 4> p = pixel(x, y);
            f.pixels.insert(f.pixels.end(), p.begin(), p.end());
        }
    return f;
}

TEST(Resample, QuarterSizeAveragesBlocksOfFour)
{
    const Frame src = make_frame(96, 96, [](std::uint32_t x, std::uint32_t y) {
        return std::array<std::uint8_t, 4>{std::uint8_t(x * 7 + y), std::uint8_t(x ^ y), std::uint8_t(200 - y), 255};
    });
    const Frame out = resample_frame(src, 24, 24);
    ASSERT_EQ(out.pixels.size(), 24u * 24 * 4);
    for (std::uint32_t y = 0; y < 24; ++y)
        for (std::uint32_t x = 0; x < 24; ++x)
            for (int c = 0; c < 4; ++c) {
                // The source is opaque, so weighting by alpha changes nothing and a plain rounded
                // mean must come out. For the first pixel's third channel the rows hold 200, 199,
                // 198 and 197, four times each: the sum is 3176, and (3176 + 8) / 16 gives 199.
                std::uint32_t sum = 0;
                for (std::uint32_t j = 0; j < 4; ++j)
                    for (std::uint32_t i = 0; i < 4; ++i)
                        sum += src.pixels[((y * 4 + j) * 96 + x * 4 + i) * 4 + c];
                ASSERT_EQ(out.pixels[(y * 24 + x) * 4 + c], (sum + 8) / 16) << x << "," << y << " channel " << c;
            }
}

TEST(Resample, TransparencyDoesNotDarkenColour)
{
    // Left half red and opaque, right half transparent black; bottom row all transparent.
    const Frame src = make_frame(4, 4, [](std::uint32_t x, std::uint32_t y) {
        if (y >= 2 || x >= 2)
            return std::array<std::uint8_t, 4>{0, 0, 0, 0};
        return std::array<std::uint8_t, 4>{200, 100, 50, 255};
    });
    const Frame out = resample_frame(src, 1, 2);
    // The upper output pixel covers eight source pixels, four of them opaque: alpha is 1020 / 8 =
    // 127.5, rounded to 128. Its colour stays 200, 100, 50 because transparent pixels carry no
    // weight; a plain mean would halve it. The lower pixel has no weight at all and must come out
    // as zeros.
    const std::vector<std::uint8_t> want = {200, 100, 50, 128, 0, 0, 0, 0};
    EXPECT_EQ(out.pixels, want);
}

TEST(FrameCache, ResamplesSmallImagesAndKeepsLargeOnes)
{
    FrameCache cache;
    const SharedFrame icon = cache.lookup("icon/files", 32, 40);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32u);
    EXPECT_EQ(icon->height, 40u);
    EXPECT_EQ(cache.lookup("icon/files", 32, 40), icon);  // a hit
    const SharedFrame wall = cache.lookup("wallpaper/ubuntu", 800, 450);
    EXPECT_EQ(wall, assets::decode("wallpaper/ubuntu"));  // never copied
    // A size with a zero side cannot be scaled to, so the decoded frame itself comes back.
    const SharedFrame zero = cache.lookup("symbol/star", 0, 10);
    EXPECT_EQ(zero, assets::decode("symbol/star"));
    const SharedFrame huge = cache.lookup("symbol/star", 600, 600);  // over 262,144 pixels
    EXPECT_EQ(huge, assets::decode("symbol/star"));
    EXPECT_EQ(cache.lookup("symbol/none", 10, 10), nullptr);
    // The four entries are the icon, the wallpaper and the two star sizes. Frames handed back
    // unscaled take an entry as well, while the repeated icon lookup adds none.
    EXPECT_EQ(cache.size(), 4u);  // the unknown name is not cached
}

TEST(FrameCache, RenderersShareResampledFrames)
{
    FrameCache first, second;
    const SharedFrame icon = first.lookup("icon/files", 33, 41);
    ASSERT_NE(icon, nullptr);
    // The same frame comes back from a cache that never saw this size, so scaled frames are shared
    // beyond a single cache, yet each cache still keeps its own entry for it.
    EXPECT_EQ(second.lookup("icon/files", 33, 41), icon);
    EXPECT_EQ(second.size(), 1u);
}

TEST(FrameCache, EmptiesWholeWhenFull)
{
    FrameCache cache;
    // Each width is a new key. Together these frames take only 131,584 bytes, so the limit on
    // entries is what empties the cache. The 257th key clears it and is then stored, leaving one.
    for (std::uint32_t i = 1; i <= 256; ++i)
        ASSERT_NE(cache.lookup("symbol/plus", i, 1), nullptr);
    EXPECT_EQ(cache.size(), 256u);
    ASSERT_NE(cache.lookup("symbol/plus", 1, 2), nullptr);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(FrameCache, EmptiesWholeWhenOverTheByteBudget)
{
    FrameCache cache;
    // 256 x 256 frames of 262,144 bytes each: 32 of them fill the budget of 8,388,608
    // exactly, which still admits a 33rd; the miss after that empties the cache.
    const auto names = assets::names();
    // Different names at one size give 33 separate keys, far below the 256 entries of the other
    // limit, so only the byte budget can act here.
    for (std::size_t i = 0; i < 33; ++i)
        ASSERT_NE(cache.lookup(names[assets::named_count + i], 256, 256), nullptr);
    EXPECT_EQ(cache.size(), 33u);
    // Wallpapers do not count toward the budget.
    ASSERT_NE(cache.lookup("wallpaper/macos", 10, 10), nullptr);
    // The wallpaper lookup is itself the miss that finds the budget exceeded: the 33 frames go and
    // its own entry is the one left.
    EXPECT_EQ(cache.size(), 1u);
}

} // namespace
} // namespace hv::render
