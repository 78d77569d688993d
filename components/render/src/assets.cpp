/*
 * Turns the program's built-in JPEG and PNG images into straight-alpha RGBA frames, looked up by
 * name and fitted to the size a node is drawn at. A request enters at `FrameCache::lookup`, which
 * on a miss calls `assets::decode`: that rewrites the name to its canonical form, finds its
 * position in the name table and decodes the stored bytes into the process-wide slot of that
 * position. Small pictures are then resampled through a second process-wide cache, and the result
 * is kept in the renderer's own map. Frames are shared and constant once published, so the caches
 * can hand out the same one many times.
 */
#include "hv/render/assets.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <mutex>

#include <jpeglib.h>
#include <png.h>

#include "hv/base/assert.hpp"
#include "hv/scene/resample.hpp"
#include "shared_cache.hpp"

namespace hv::render {

namespace assets::data {
// Generated at build time from scripts/gen_images.py.
std::span<const std::uint8_t> stored_bytes(std::string_view name);
} // namespace assets::data

namespace {

constexpr std::array<std::string_view, 5> wallpaper_looks = {"macos", "windows", "ubuntu", "ios", "android"};
constexpr std::array<std::string_view, 5> icon_looks = {"macos", "windows", "ubuntu", "ios", "android"};

// Each of the five looks gets all 22 of these, so one more name here adds five table entries, each
// of which needs a stored image.
constexpr std::array<std::string_view, 22> common_apps = {
    "files",    "browser", "terminal", "docs",     "mail",       "calendar", "chat",  "settings",
    "camera",   "photos",  "phone",    "store",    "launcher",   "trash",    "notes", "contacts",
    "clock",    "calculator", "music", "maps",     "weather",    "code"};

// The applications each look adds after the common ones, in table order.
std::span<const std::string_view> extra_apps(std::string_view look)
{
    // The lists are static because the returned span points into them after the call has ended.
    static constexpr std::array<std::string_view, 8> macos = {"preview", "pixelmator", "imovie", "vuvozoz",
                                                              "spreadsheet", "excel", "database", "kicad"};
    static constexpr std::array<std::string_view, 6> windows = {"paint", "clipchamp", "vuvozoz", "spreadsheet",
                                                                "database", "kicad"};
    static constexpr std::array<std::string_view, 7> ubuntu = {"gimp", "kdenlive", "pinta", "vuvozoz",
                                                               "spreadsheet", "database", "kicad"};
    static constexpr std::array<std::string_view, 2> ios = {"spreadsheet", "imovie"};
    static constexpr std::array<std::string_view, 3> android = {"sketchbook", "videoeditor", "spreadsheet"};
    if (look == "macos")
        return macos;
    if (look == "windows")
        return windows;
    if (look == "ubuntu")
        return ubuntu;
    if (look == "ios")
        return ios;
    // Any look not matched above gets this list too, so a look newly added to `icon_looks` needs
    // its own branch.
    return android;
}

// Symbols follow the 141 named assets in the name table, at positions 141 to 315. `decode`
// searches linearly, so the alphabetical order here is not something lookups depend on.
constexpr std::array<std::string_view, 175> symbols = {
    "accessibility", "airplane", "apps", "archive", "arrow-left", "arrow-right", "arrow-up", "at", "backspace",
    "backward", "battery", "battery-vertical", "bell", "bluetooth", "bold", "book", "branch", "brush", "bucket",
    "calendar", "camera", "cast", "cellular", "chat", "check", "chevron-down", "chevron-left", "chevron-right",
    "chevron-up", "clock", "close", "cloud", "code", "comment", "commit", "compass", "compose", "contrast",
    "control-center", "copy", "crop", "desktop", "dial", "display", "dnd", "document", "download", "drive", "drop",
    "edit", "eject", "emoji", "eraser", "eye", "eye-off", "eyedropper", "file", "film", "filters", "flag",
    "flashlight", "flip-h", "flip-v", "folder", "fork", "forward", "fruit", "gear", "globe", "grid", "grid-view",
    "hand", "hash", "headphones", "heart", "heart-fill", "highlighter", "home", "hotspot", "image", "inbox", "info",
    "issue-closed", "issue-open", "italic", "keyboard", "lasso", "layers", "leaf", "library", "line-tool", "link",
    "list-view", "location", "lock", "magic", "marker", "menu", "merge", "mic", "minus", "moon", "more",
    "more-vertical", "move", "music", "new-tab", "night-light", "palette", "paperclip", "paste", "pause", "pencil",
    "person", "pin", "play", "plus", "power", "pull-request", "queue", "radio", "redo", "reload", "rename",
    "repeat", "repeat-one", "reply", "resize", "rotate-ccw", "rotate-cw", "rotate-lock", "ruler", "scissors",
    "screenshot", "search", "select-ellipse", "select-rect", "send", "shapes", "share", "shield", "shuffle",
    "sidebar", "signal", "skip-next", "skip-previous", "sliders", "sort", "split", "stamp", "star", "star-filled",
    "star-outline", "sun", "tabs", "tag", "terminal", "text-tool", "thermometer", "thread", "thumb-up",
    "thumb-up-fill", "trash", "ubuntu", "undo", "volume", "volume-mute", "wallet", "wand", "wifi", "wifi-fill",
    "windows", "x-circle", "zoom-in", "zoom-out"};

// The canonical asset names in a fixed order; a name's position is also its slot number in
// `assets::decode`. The views point into the strings of `owned`, so that vector must not change
// once they are made, and a copied table would still point into the one it was copied from.
struct NameTable {
    std::vector<std::string> owned;
    std::vector<std::string_view> views;

    // Wallpapers take positions 0 to 4, then each look's icons follow, common ones first: macos
    // has 22 + 8 = 30 and fills 5 to 34, so windows starts at 35.
    NameTable()
    {
        owned.reserve(assets::asset_count);
        for (auto look : wallpaper_looks)
            owned.push_back("wallpaper/" + std::string(look));
        for (auto look : icon_looks) {
            for (auto app : common_apps)
                owned.push_back("icon/" + std::string(look) + "/" + std::string(app));
            for (auto app : extra_apps(look))
                owned.push_back("icon/" + std::string(look) + "/" + std::string(app));
        }
        // 5 wallpapers + 5 * 22 common icons + 26 extra icons (8 + 6 + 7 + 2 + 3) = 141. Changing
        // any list above means changing `named_count` with it.
        HV_ASSERT(owned.size() == assets::named_count, "named asset table has 141 names");
        for (auto s : symbols)
            owned.push_back("symbol/" + std::string(s));
        views.assign(owned.begin(), owned.end());
    }
};

const NameTable& name_table()
{
    static const NameTable table;
    return table;
}

// --- JPEG ------------------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: libjpeg only knows the address of `mgr`, and `jpeg_fail` casts
    // it back to the whole struct to reach `jump`.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which would end the process. It must not return, as the
// library relies on that, so it jumps back into `decode_jpeg_into`.
void jpeg_fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings (level -1) mark corrupt data, such as a stream that ends early, which the
// library would otherwise fill in with grey: they fail the decoding like errors do.
// Trace messages (levels 0 and up) are ignored.
void jpeg_message(j_common_ptr info, int level)
{
    if (level < 0)
        jpeg_fail(info);
}

// Decodes into `out`; false on any decoding error. No object with a destructor lives in
// this frame between setjmp and a possible longjmp.
bool decode_jpeg_into(std::span<const std::uint8_t> bytes, Frame& out)
{
    // Zeroed so that the destroy call after a jump also works when creating the decompressor is
    // what failed.
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    // The overrides have to follow `jpeg_std_error`, which fills the whole manager with the
    // default handlers.
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_message;
    // Set before the first library call that can fail. An error in any later call resumes here
    // with a non-zero value; `out` may then be partly filled, and the caller drops it.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if (!grey && info.num_components != 3) {  // CMYK and other layouts are not images we hold
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    const std::size_t w = info.output_width, h = info.output_height, c = info.output_components;
    out.width = info.output_width;
    out.height = info.output_height;
    out.pixels.assign(w * h * 4, 255);
    std::uint8_t* row = out.pixels.data();  // decode each row into the tail of its RGBA row, then spread it
    while (info.output_scanline < info.output_height) {
        // Computed before the read, because `jpeg_read_scanlines` advances `output_scanline`.
        std::uint8_t* dst = out.pixels.data() + std::size_t(info.output_scanline) * w * 4;
        // Decoding in place needs no extra row buffer. With w = 100 and c = 3 the samples start at
        // byte 100 of the 400-byte row: pixel x is read from 100 + 3x and written to 4x, so going
        // left to right the writes never reach samples still unread.
        row = dst + w * 4 - w * c;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* s = row + x * c;
            const std::uint8_t r = s[0], g = c == 1 ? s[0] : s[1], b = c == 1 ? s[0] : s[2];
            dst[x * 4] = r;
            dst[x * 4 + 1] = g;
            dst[x * 4 + 2] = b;
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// --- PNG -------------------------------------------------------------------------------

struct PngSource {
    std::span<const std::uint8_t> bytes;
    // Bytes consumed so far; never more than `bytes.size()`, so the subtraction in
    // `png_read_memory` cannot wrap.
    std::size_t at = 0;
};

// libpng's read callback: it has to deliver exactly `length` bytes or not return, so a short
// source ends the decoding through `png_error`.
void png_read_memory(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->bytes.size() - src->at)
        png_error(png, "truncated");
    std::copy_n(src->bytes.data() + src->at, length, out);
    src->at += length;
}

// Drops the message and jumps to the point set in `decode_png_into`; libpng requires that an error
// handler does not return.
[[noreturn]] void png_fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings are ignored and decoding goes on, unlike in the JPEG path, where they fail it.
void png_quiet(png_structp, png_const_charp) {}

// Decodes the first image into `buffer` (the decoder's output rows, packed) with its
// size and output colour type; false on any error. Objects with destructors live in the
// caller, never between setjmp and png_error's longjmp.
bool decode_png_into(PngSource& src, std::vector<std::uint8_t>& buffer, png_uint_32& width, png_uint_32& height,
                     int& colour_type, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, png_read_memory);
    png_read_info(png, info);
    png_set_expand(png);    // palettes, low bit depths and transparency chunks to 8-bit channels
    png_set_strip_16(png);  // 16-bit samples to 8 bits
    // Has to be requested before `png_read_update_info`; `png_read_image` then runs all the passes
    // of an interlaced image itself.
    png_set_interlace_handling(png);
    // From here on the colour type and row size describe the converted output, not the file: a
    // palette image, for instance, reports RGB or RGBA.
    png_read_update_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    colour_type = png_get_color_type(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    // The zero test comes first because the next one divides by `width`. At most 4 bytes a pixel
    // and 67,108,864 pixels (8192 x 8192) pass, which bounds the buffer to 256 MiB. Raising a
    // libpng error reuses the cleanup above.
    if (width == 0 || height == 0 || stride / width > 4 || std::uint64_t(width) * height > (1u << 26))
        png_error(png, "image too large");
    buffer.resize(stride * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = buffer.data() + std::size_t(y) * stride;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::optional<Frame> decode_png(std::span<const std::uint8_t> bytes)
{
    PngSource src{bytes};
    std::vector<std::uint8_t> buffer;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    int colour_type = 0;
    if (!decode_png_into(src, buffer, width, height, colour_type, rows))
        return std::nullopt;
    Frame frame;
    frame.width = width;
    frame.height = height;
    const std::size_t count = std::size_t(width) * height;
    frame.pixels.resize(count * 4);
    std::uint8_t* d = frame.pixels.data();
    const std::uint8_t* s = buffer.data();
    // After the expansion these four layouts remain, with 1, 2, 3 or 4 bytes a pixel. Grey is
    // copied to all three colours, so grey 200 with alpha 128 becomes (200, 200, 200, 128);
    // layouts without alpha become opaque.
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
        for (std::size_t i = 0; i < count; ++i, d += 4)
            d[0] = d[1] = d[2] = s[i], d[3] = 255;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        for (std::size_t i = 0; i < count; ++i, d += 4)
            d[0] = d[1] = d[2] = s[i * 2], d[3] = s[i * 2 + 1];
        break;
    case PNG_COLOR_TYPE_RGB:
        for (std::size_t i = 0; i < count; ++i, d += 4)
            d[0] = s[i * 3], d[1] = s[i * 3 + 1], d[2] = s[i * 3 + 2], d[3] = 255;
        break;
    case PNG_COLOR_TYPE_RGBA:
        std::copy_n(s, count * 4, d);
        break;
    default:
        return std::nullopt;
    }
    return frame;
}

// One slot of the process-wide decoded table: filled once, on first request.
struct Slot {
    std::once_flag once;
    // Written only inside the `call_once` on `once`, and read only after that call returns, so it
    // needs no lock.
    SharedFrame frame;
};

} // namespace

// Each output pixel is a weighted average of the source pixels its row and column entries cover, a
// source pixel's weight being the product of the two. Colours are weighted by alpha as well, so
// invisible pixels do not tint the edges. Both frames must be non-empty.
Frame resample_frame(const Frame& frame, std::uint32_t width, std::uint32_t height)
{
    HV_ASSERT(frame.width > 0 && frame.height > 0 && width > 0 && height > 0, "resampling needs non-empty sizes");
    const auto columns = scene::resample_icon(frame.width, width);
    const auto rows = scene::resample_icon(frame.height, height);
    Frame out;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * height * 4);
    const std::size_t stride = std::size_t(frame.width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto& row = rows[y];
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto& col = columns[x];
            // `W` sums the weights, `A` weight times alpha, and `R`, `G`, `B` weight times alpha
            // times colour. Opaque red and a fully transparent black pixel at weight 1 each give W
            // = 2, A = 255, R = 65,025: red stays 255 and alpha becomes 128, where a plain average
            // would darken red to 128.
            std::uint64_t W = 0, A = 0, R = 0, G = 0, B = 0;
            for (std::size_t j = 0; j < row.weights.size(); ++j) {
                const std::uint8_t* line = frame.pixels.data() + (row.first + j) * stride;
                for (std::size_t i = 0; i < col.weights.size(); ++i) {
                    const std::uint8_t* p = line + (col.first + i) * 4;
                    const std::uint64_t w = row.weights[j] * col.weights[i];
                    const std::uint64_t wa = w * p[3];
                    W += w;
                    A += wa;
                    R += wa * p[0];
                    G += wa * p[1];
                    B += wa * p[2];
                }
            }
            std::uint8_t* d = out.pixels.data() + (std::size_t(y) * width + x) * 4;
            // Nothing visible was covered, so there is no colour to average, and the divisions
            // below would be by zero.
            if (A == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            // Adding half the divisor rounds to the nearest value. Dividing by `A` also takes the
            // alpha weighting out again, so the result is straight alpha.
            d[0] = std::uint8_t((R + A / 2) / A);
            d[1] = std::uint8_t((G + A / 2) / A);
            d[2] = std::uint8_t((B + A / 2) / A);
            d[3] = std::uint8_t((A + W / 2) / W);
        }
    }
    return out;
}

namespace assets {

std::span<const std::string_view> names()
{
    return name_table().views;
}

// Only icon names are rewritten: "icon/calc" becomes "icon/macos/calculator" and
// "icon/common/editor" becomes "icon/macos/docs". "icon" alone or with more than two parts after
// it gives none. Other names come back unchanged, and whether the name exists is left for `decode`
// to find out.
std::optional<std::string> normalize(std::string_view name)
{
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        pieces.push_back(name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (pieces.front() != "icon")
        return std::string(name);
    std::string_view look, app;
    if (pieces.size() == 2) {
        look = "macos";
        app = pieces[1];
    } else if (pieces.size() == 3) {
        look = pieces[1] == "common" ? std::string_view("macos") : pieces[1];
        app = pieces[2];
    } else {
        return std::nullopt;
    }
    static constexpr std::pair<std::string_view, std::string_view> aliases[] = {
        {"calc", "calculator"}, {"editor", "docs"},   {"clocks", "clock"},
        {"notepad", "notes"},   {"messages", "chat"}, {"addressbook", "contacts"}};
    // The loop runs on after a match, so an alias whose target is itself listed later would be
    // replaced twice; none of the present ones is.
    for (const auto& [from, to] : aliases)
        if (app == from)
            app = to;
    return "icon/" + std::string(look) + "/" + std::string(app);
}

std::span<const std::uint8_t> stored_bytes(std::string_view name)
{
    return data::stored_bytes(name);
}

// Takes the name exactly as stored, without normalising it, and decodes afresh on each call;
// `decode` is the cached way in.
std::optional<Frame> decode_bytes(std::string_view name)
{
    const auto bytes = stored_bytes(name);
    if (bytes.empty())
        return std::nullopt;
    return decode_encoded(bytes);
}

// Data starting with the JPEG marker bytes FF D8 FF goes to libjpeg. Everything else, however
// short, goes to libpng, which rejects what lacks the PNG signature.
std::optional<Frame> decode_encoded(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        Frame frame;
        if (!decode_jpeg_into(bytes, frame))
            return std::nullopt;
        return frame;
    }
    return decode_png(bytes);
}

SharedFrame decode(std::string_view name)
{
    const auto wanted = normalize(name);
    if (!wanted)
        return nullptr;
    const auto all = names();
    std::size_t index = 0;
    while (index < all.size() && all[index] != *wanted)
        ++index;
    if (index == all.size())
        return nullptr;
    // Indexed by table position, so `asset_count` must cover all 316 names. The slots are never
    // emptied: a decoded picture stays in memory until the process ends.
    static std::array<Slot, asset_count> cache;  // created on first use, thread-safely
    Slot& slot = cache[index];
    // Threads asking for the same picture at once wait here while one decodes it; requests for
    // other pictures are not held up. An embedded image that fails to decode is a build fault,
    // hence the assertion instead of a null result.
    std::call_once(slot.once, [&] {
        auto frame = decode_bytes(all[index]);
        HV_ASSERT(frame.has_value(), "embedded image validated by asset test");
        slot.frame = std::make_shared<const Frame>(std::move(*frame));
    });
    return slot.frame;
}

} // namespace assets

namespace {

// `frame`, the decoded image of the key's name, resampled to the key's size, shared by
// every renderer in the process.
SharedFrame shared_resampled_frame(const std::tuple<std::string, std::uint32_t, std::uint32_t>& key, const Frame& frame)
{
    static SharedCache<std::tuple<std::string, std::uint32_t, std::uint32_t>, Frame> resampled(
        FrameCache::max_entries, FrameCache::max_bytes);
    // A hit returns without looking at `frame`, so the key's name must always stand for that same
    // picture.
    if (auto kept = resampled.find(key))
        return kept;
    // Renderers that miss together may each do this work; the pixels are equal either way, as they
    // depend only on the picture and the size.
    auto built = std::make_shared<const Frame>(resample_frame(frame, std::get<1>(key), std::get<2>(key)));
    return resampled.keep(key, built, built->pixels.size());
}

} // namespace

SharedFrame FrameCache::lookup(std::string_view name, std::uint32_t width, std::uint32_t height)
{
    // The name is used as given, so "icon/calc" and "icon/macos/calculator" take separate entries
    // although they share one decoded picture.
    const auto key = std::make_tuple(std::string(name), width, height);
    if (auto hit = m_entries.find(key); hit != m_entries.end())
        return hit->second;
    SharedFrame frame = assets::decode(name);
    // An unknown name is not remembered, so each request for it searches the name table again.
    if (!frame)
        return nullptr;
    // Only sources up to 256 x 256 are resampled, and only to at most 262,144 pixels: 512 x 512
    // qualifies, 513 x 512 does not. In all other cases the decoded frame is returned at its own
    // size, so callers must go by the frame's width and height, not the ones they asked for.
    if (frame->width <= 256 && frame->height <= 256 && width != 0 && height != 0 &&
        std::uint64_t(width) * height <= 262'144)
        frame = shared_resampled_frame(key, *frame);
    // Summed afresh on each miss over the entries already held. Wallpapers are left out of the
    // byte budget but still count as entries; the new frame is not included, so the total can pass
    // the budget by one frame until the next miss.
    std::uint64_t bytes = 0;
    for (const auto& [k, f] : m_entries)
        if (!std::get<0>(k).starts_with("wallpaper/"))
            bytes += f->pixels.size();
    if (m_entries.size() >= max_entries || bytes > max_bytes)
        m_entries.clear();
    m_entries.insert_or_assign(key, frame);
    return frame;
}

} // namespace hv::render
