/*
 * Feeds decode_image and pixels_valid with pictures built in memory and checks the size, the
 * pixels or the exact error text. Good input comes from JSON strings or from write_png and
 * write_jpeg; bad input is made by editing those bytes, or by taking a PNG apart with png_chunks
 * and putting it together again with png_file. Table-driven tests turn a result into one string
 * with outcome, and compare pixels separately where these matter. The same budget of 1024 x 1024
 * pixels, four bytes each, is tested for RGBA bodies, PNG and JPEG.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/browser/image.hpp"
#include "image_files.hpp"

namespace {

using namespace hv::browser;
using namespace hv::browser::testing;
using hv::Bytes;
using hv::protocol::ImageAsset;

// Folds success and failure into one string, so a table needs one expected column. A failure gives
// "code: message" and a success gives "WxH", for example "2x2". The pixels are not part of it, so
// a test that cares about them has to compare rgba as well.
std::string outcome(const hv::protocol::Result<ImageAsset>& result)
{
    if (!result)
        return result.error().code + ": " + result.error().message;
    return std::to_string(result->width) + "x" + std::to_string(result->height);
}

// Takes a std::string so that a table entry or a generated JSON text can be passed as it is;
// to_bytes makes the body from it.
std::string decode_text(std::string_view media_type, const std::string& body)
{
    return outcome(decode_image(media_type, hv::to_bytes(body)));
}

// Builds the inside of a JSON array: zeros(3) gives "0,0,0" and zeros(0) gives nothing. The comma
// goes before each value but the first, because JSON refuses a trailing one.
std::string zeros(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += i ? ",0" : "0";
    return out;
}

constexpr const char* rgba = "application/vnd.halvane.rgba+json";

TEST(ImageDecoding, RgbaBody)
{
    // Blanks around the object are allowed, unlike the trailing "x" in the table below.
    auto one = decode_image(rgba, hv::to_bytes(R"( {"width":1,"height":1,"rgba":[1,2,3,4]} )"));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (ImageAsset { 1, 1, { 1, 2, 3, 4 } }));
    // Members may come in another order, and an unknown member is skipped together with its nested
    // value.
    EXPECT_EQ(outcome(decode_image(rgba, hv::to_bytes(R"({"rgba":[1,2,3,4],"x":{"y":[]},"height":1,"width":1})"))), "1x1");
    // An array is read by position: width, height, then the pixel values.
    EXPECT_EQ(outcome(decode_image(rgba, hv::to_bytes(R"([1,1,[1,2,3,4]])"))), "1x1");

    struct Case {
        const char* name;
        std::string body;
        const char* result;
    };
    const std::string oversized = "invalid: invalid or oversized RGBA image";
    // The columns count from 1 and point at the last character read. In the body without rgba the
    // closing brace is character 22, and in the one with 256 the last digit is character 39. Size
    // errors come after parsing and so carry no position. 1,048,577 x 1 is one pixel above the
    // budget of 1,048,576, which shows that the product of the sides is limited.
    const Case cases[] = {
        { "three values", R"({"width":1,"height":1,"rgba":[1,2,3]})", "invalid: invalid or oversized RGBA image" },
        { "five values", R"({"width":1,"height":1,"rgba":[1,2,3,4,5]})", "invalid: invalid or oversized RGBA image" },
        { "width 0", R"({"width":0,"height":1,"rgba":[]})", "invalid: invalid or oversized RGBA image" },
        { "height 0", R"({"width":5,"height":0,"rgba":[]})", "invalid: invalid or oversized RGBA image" },
        { "1,048,577 x 1", R"({"width":1048577,"height":1,"rgba":[]})", "invalid: invalid or oversized RGBA image" },
        { "sides whose product overflows", R"({"width":4294967295,"height":4294967295,"rgba":[]})",
            "invalid: invalid or oversized RGBA image" },
        { "trailing text", R"({"width":1,"height":1,"rgba":[1,2,3,4]} x)",
            "serialization: trailing characters at line 1 column 41" },
        { "missing rgba", R"({"width":1,"height":1})", "serialization: missing field `rgba` at line 1 column 22" },
        { "a byte of 256", R"({"width":1,"height":1,"rgba":[1,2,3,256]})",
            "serialization: invalid value: integer `256`, expected u8 at line 1 column 39" },
        { "a string", R"({"width":1,"height":1,"rgba":"AQIDBA=="})",
            "serialization: invalid type: string \"AQIDBA==\", expected a sequence at line 1 column 39" },
        { "repeated member", R"({"width":1,"width":1,"height":1,"rgba":[1,2,3,4]})",
            "serialization: duplicate field `width` at line 1 column 18" },
        { "a width over 32 bits", R"({"width":4294967296,"height":1,"rgba":[]})",
            "serialization: invalid value: integer `4294967296`, expected u32 at line 1 column 19" },
        { "not JSON", "\x89PNG", "serialization: expected value at line 1 column 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_text(rgba, c.body), c.result);
    }

    // 1024 x 1024 is the largest square the budget takes.
    const std::string full = R"({"width":1024,"height":1024,"rgba":[)" + zeros(1024 * 1024 * 4) + "]}";
    EXPECT_EQ(decode_text(rgba, full), "1024x1024");
    // The list has exactly 1025 * 1024 * 4 = 4,198,400 values, so its length fits the sides and
    // the budget alone is the reason for the refusal.
    const std::string over = R"({"width":1025,"height":1024,"rgba":[)" + zeros(1025 * 1024 * 4) + "]}";
    EXPECT_EQ(decode_text(rgba, over), oversized);
}

TEST(ImageDecoding, OtherMediaTypes)
{
    // Media types are matched exactly: capitals and a trailing semicolon are enough to be refused.
    // The body is empty, yet the error names the type, so the type is judged before the content.
    for (const char* type : { "image/gif", "image/webp", "image/svg+xml", "IMAGE/PNG", "", "image/png;" }) {
        SCOPED_TRACE(type);
        EXPECT_EQ(decode_text(type, ""), std::string("image_format: unsupported image media type ") + type);
    }
}

TEST(ImageDecoding, PixelCheck)
{
    EXPECT_TRUE(pixels_valid(ImageAsset { 1, 1, Bytes(4) }));
    EXPECT_TRUE(pixels_valid(ImageAsset { 1024, 1024, Bytes(4'194'304) }));
    // A 4 x 4 picture needs exactly 4 * 4 * 4 = 64 bytes. One less and one more both fail, so the
    // length is compared for equality and not as a minimum.
    EXPECT_FALSE(pixels_valid(ImageAsset { 4, 4, Bytes(63) }));
    EXPECT_FALSE(pixels_valid(ImageAsset { 4, 4, Bytes(65) }));
    // With a side of 0 the expected length is 0 too, which the empty pixels match. The sides
    // therefore need a check of their own.
    EXPECT_FALSE(pixels_valid(ImageAsset { 0, 4, {} }));
    EXPECT_FALSE(pixels_valid(ImageAsset { 4, 0, {} }));
    // The byte count fits the sides here, which leaves the pixel budget as the reason to refuse.
    EXPECT_FALSE(pixels_valid(ImageAsset { 1025, 1024, Bytes(1025 * 1024 * 4) }));
    // 2^32 - 1 squared, times four, wraps to a small number in 64 bits.
    EXPECT_FALSE(pixels_valid(ImageAsset { 0x80000000u, 0x80000000u, Bytes() }));
}

// ---- PNG ------------------------------------------------------------------------------

Bytes png_bytes(std::uint32_t width, std::uint32_t height)
{
    PngPicture picture { width, height, 8, PNG_COLOR_TYPE_RGB };
    picture.rows.resize(std::size_t(width) * height * 3);
    // Each byte follows from its index, so a test can work out a sample without keeping the
    // picture. Byte 100 is 700 modulo 256, which is 188.
    for (std::size_t i = 0; i < picture.rows.size(); ++i)
        picture.rows[i] = static_cast<std::uint8_t>(i * 7);
    return write_png(picture);
}

TEST(ImageDecoding, PngColourTypes)
{
    struct Case {
        const char* name;
        PngPicture picture;
        Bytes pixels;
    };
    // Indices of two bits are packed from the high end: 00, 01 and 10 pick red, green and blue,
    // and the last two bits are padding.
    PngPicture palette { 3, 1, 2, PNG_COLOR_TYPE_PALETTE, { 0b00011000 } };
    palette.palette = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
    // One entry covers index 0 only. The indices without an entry stay opaque, hence the alpha
    // values 128, 255, 255 in the expected pixels.
    palette.transparency = { 128 };
    PngPicture keyed_grey { 2, 1, 8, PNG_COLOR_TYPE_GRAY, { 7, 8 } };
    // The last field of png_color_16 is the grey value. Pixels equal to 7 become fully transparent
    // but keep their colour, while the 8 next to them stays opaque.
    keyed_grey.transparent_colour = png_color_16 { 0, 0, 0, 0, 7 };
    PngPicture interlaced { 3, 3, 8, PNG_COLOR_TYPE_GRAY, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } };
    interlaced.interlaced = true;
    // Each format must come out as 8-bit RGBA. Small grey depths are spread over the full range: a
    // 1-bit 1 becomes 255, and the 2-bit values 1 and 2 become 85 and 170. The 16-bit samples here
    // end as their high byte, so 0x1234 gives 0x12. Formats without transparency get alpha 255.
    // The interlaced picture must come back in plain row order.
    const Case cases[] = {
        { "grey", { 2, 1, 8, PNG_COLOR_TYPE_GRAY, { 0, 200 } }, { 0, 0, 0, 255, 200, 200, 200, 255 } },
        { "grey with alpha", { 2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, { 10, 200, 250, 0 } },
            { 10, 10, 10, 200, 250, 250, 250, 0 } },
        { "1-bit grey", { 8, 1, 1, PNG_COLOR_TYPE_GRAY, { 0b10110000 } },
            { 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                0, 0, 0, 255, 0, 0, 0, 255 } },
        { "2-bit grey", { 2, 1, 2, PNG_COLOR_TYPE_GRAY, { 0b01100000 } }, { 85, 85, 85, 255, 170, 170, 170, 255 } },
        { "16-bit RGB", { 1, 1, 16, PNG_COLOR_TYPE_RGB, { 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00 } }, { 0x12, 0xAB, 0xFF, 255 } },
        { "16-bit grey with alpha", { 1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, { 0x80, 0xFF, 0x40, 0x01 } }, { 0x80, 0x80, 0x80, 0x40 } },
        { "RGBA", { 1, 1, 8, PNG_COLOR_TYPE_RGBA, { 1, 2, 3, 4 } }, { 1, 2, 3, 4 } },
        { "palette with transparency", palette, { 255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255 } },
        { "grey with a transparent value", keyed_grey, { 7, 7, 7, 0, 8, 8, 8, 255 } },
        { "interlaced", interlaced,
            { 1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 5, 5, 5, 255, 6, 6, 6, 255, 7, 7, 7, 255, 8, 8, 8, 255,
                9, 9, 9, 255 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decode_image("image/png", write_png(c.picture));
        // The assertion has to come before the result is dereferenced below; on failure it prints
        // the decoder's message.
        ASSERT_TRUE(image) << image.error().message;
        EXPECT_EQ(image->width, c.picture.width);
        EXPECT_EQ(image->height, c.picture.height);
        EXPECT_EQ(image->rgba, c.pixels);
    }
}

TEST(ImageDecoding, PngBudget)
{
    auto full = decode_image("image/png", png_bytes(1024, 1024));
    ASSERT_TRUE(full);
    EXPECT_EQ(outcome(full), "1024x1024");
    // The source has three bytes a pixel and the result four. The green of pixel 1000 in the first
    // row moves from offset 3001 to 4001, and its value is 3001 * 7 modulo 256 = 15. A mix-up of
    // the two strides would show here.
    EXPECT_EQ(full->rgba[4 * 1000 + 1], static_cast<std::uint8_t>((3 * 1000 + 1) * 7));
    EXPECT_EQ(full->rgba[4 * 1000 + 3], 255);
    EXPECT_EQ(outcome(decode_image("image/png", png_bytes(2048, 1024))), "image_format: undecodable PNG");
    // The budget limits pixels and not the length of a side, so a single row of 1,048,576 pixels
    // is accepted.
    EXPECT_EQ(outcome(decode_image("image/png", png_bytes(1048576, 1))), "1048576x1");

    // Headers that claim more than the budget, in front of a few bytes of pixels.
    auto chunks = png_chunks(png_bytes(1, 1));
    // The sides include products that do not fit in 32 bits: 1048576 x 1048576 is 2^40 and would
    // be 0 there. 0x7FFFFFFF is the largest side the PNG format permits, and 0 is a side it
    // forbids.
    for (auto [width, height] : { std::pair { 2048u, 1024u }, { 1048577u, 1u }, { 1u, 1048577u },
             { 1048576u, 1048576u }, { 0x7FFFFFFFu, 0x7FFFFFFFu }, { 0u, 1u } }) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        auto hostile = chunks;
        // Chunk 0 is the IHDR. png_file computes its CRC again, so the changed sizes are refused
        // for what they claim and not for a bad checksum.
        hostile[0].data = ihdr_with_size(hostile[0].data, width, height);
        EXPECT_EQ(outcome(decode_image("image/png", png_file(hostile))), "image_format: undecodable PNG");
    }
}

TEST(ImageDecoding, BrokenPngs)
{
    const Bytes good = png_bytes(4, 4);
    ASSERT_TRUE(decode_image("image/png", good));
    auto chunks = png_chunks(good);
    // The edits below go by position: one inserts after chunk 0, another swaps chunks 0 and 1, and
    // the checksum loop leaves out the last chunk.
    ASSERT_EQ(chunks.front().type, "IHDR");
    ASSERT_EQ(chunks.back().type, "IEND");

    // Cut anywhere before the end of the pixel data.
    std::size_t pixels_end = good.size() - 12; // the IEND chunk follows them
    // IEND has no data and takes 12 bytes: length, type and CRC of four each. The loop stops short
    // of a file that lacks just this chunk, so nothing is asserted about that case.
    for (std::size_t length = 0; length < pixels_end; ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(decode_image("image/png", Bytes(good.begin(), good.begin() + length)));
    }

    // A wrong checksum in any chunk read, the ancillary ones included.
    auto with_text = chunks;
    // The explicit length of 10 is needed because the text holds a NUL between keyword and value:
    // 7 + 1 + 2 bytes. Without it the string would end at "Comment".
    with_text.insert(with_text.begin() + 1, PngChunk { "tEXt", hv::to_bytes(std::string("Comment\0hi", 10)) });
    Bytes texted = png_file(with_text);
    // The undamaged file must decode first; otherwise the failures below could come from the added
    // chunk and not from the flipped bit.
    ASSERT_TRUE(decode_image("image/png", texted));
    // Here at walks over the chunks, starting behind the 8-byte signature. Eight bytes of length
    // and type plus the data lead to the CRC, whose last byte is at + 3. The IHDR has 13 bytes of
    // data, so its CRC starts at 29, byte 32 is changed and the next chunk begins at 33. The bound
    // leaves out IEND.
    for (std::size_t chunk = 0, at = 8; chunk + 1 < with_text.size(); ++chunk) {
        SCOPED_TRACE(with_text[chunk].type);
        at += 8 + with_text[chunk].data.size();
        Bytes broken = texted;
        broken[at + 3] ^= 1;
        EXPECT_EQ(outcome(decode_image("image/png", broken)), "image_format: undecodable PNG");
        at += 4;
    }

    // Other damage: the signature, a critical chunk out of place, a palette picture
    // without a palette, garbage.
    Bytes bad_signature = good;
    bad_signature[1] = 'Q';
    auto idat_first = chunks;
    std::swap(idat_first[0], idat_first[1]);
    PngPicture no_palette { 1, 1, 8, PNG_COLOR_TYPE_PALETTE, { 0 } };
    // libpng's encoder refuses a palette picture that has no palette. One is supplied for writing,
    // and its PLTE chunk is taken out afterwards.
    no_palette.palette = { { 1, 2, 3 } };
    auto unpaletted = png_chunks(write_png(no_palette));
    std::erase_if(unpaletted, [](const PngChunk& chunk) { return chunk.type == "PLTE"; });
    for (const Bytes& body : { bad_signature, png_file(idat_first), png_file(unpaletted), hv::to_bytes("not a png") })
        EXPECT_EQ(outcome(decode_image("image/png", body)), "image_format: undecodable PNG");
}

TEST(ImageDecoding, PngAncillaryChunksAreSkipped)
{
    auto chunks = png_chunks(png_bytes(2, 2));
    // Puts a chunk filled with the letter a right behind the IHDR of a copy, so the calls do not
    // affect each other. The CRC is correct, but the content is no proper zTXt or iCCP data; the
    // picture must decode regardless.
    auto with_chunk = [&](const char* type, std::size_t size) {
        auto copy = chunks;
        copy.insert(copy.begin() + 1, PngChunk { type, Bytes(size, 'a') });
        return png_file(copy);
    };
    // Known and unknown ancillary chunks are read past, whatever their size, and kept
    // nowhere: a chunk larger than the budget does not stop the picture.
    for (const char* type : { "tEXt", "zTXt", "iCCP", "prVt" }) {
        SCOPED_TRACE(type);
        EXPECT_EQ(outcome(decode_image("image/png", with_chunk(type, 1'000'000))), "2x2");
        // One byte more than the 4,194,304 bytes of pixels that the budget allows.
        EXPECT_EQ(outcome(decode_image("image/png", with_chunk(type, 4'194'305))), "2x2");
    }

    // A length field far beyond the file.
    Bytes claimed = png_file(chunks);
    // Signature, then length, type and CRC, then 13 bytes of data: 8 + 12 + 13 = 33, where the
    // chunk after the IHDR begins.
    std::size_t after_ihdr = 8 + 12 + chunks[0].data.size();
    claimed.insert(claimed.begin() + after_ihdr, { 0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 0, 0, 0, 0 });
    EXPECT_EQ(outcome(decode_image("image/png", claimed)), "image_format: undecodable PNG");
}

// ---- JPEG -----------------------------------------------------------------------------

Bytes jpeg_bytes(std::uint32_t width, std::uint32_t height, J_COLOR_SPACE space, std::size_t components,
    std::initializer_list<std::uint8_t> pixel, bool progressive = false)
{
    Bytes samples;
    samples.reserve(std::size_t(width) * height * components);
    // Repeats one pixel over the whole picture. `pixel` must hold `components` values, or the rows
    // would not have the length write_jpeg expects. A flat picture has no detail to lose, which
    // lets the tests ask for exact values of grey, black and white.
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        samples.insert(samples.end(), pixel);
    return write_jpeg(width, height, space, samples, progressive);
}

// The offset of the first start-of-frame segment's precision byte.
std::size_t frame_header(const Bytes& jpeg)
{
    // The search starts behind the two-byte start marker. 0xC0 marks a baseline frame and 0xC2 a
    // progressive one. The marker and the segment length take two bytes each, so the precision
    // byte is at i + 4, followed by the height and the width.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            return i + 4;
    }
    // ADD_FAILURE records the failure without leaving the function, so a value must still be
    // returned.
    ADD_FAILURE() << "no frame header";
    return 0;
}

TEST(ImageDecoding, JpegPixelFormats)
{
    struct Case {
        const char* name;
        Bytes file;
        std::array<std::uint8_t, 4> pixel;
    };
    // The CMYK rows show the conversion: each colour is its sample times the fourth one, divided
    // by 255. For 255, 0, 128 with 128 that gives 128, 0 and 64. A fourth sample of 0 therefore
    // gives black whatever the others are.
    const Case cases[] = {
        { "grey", jpeg_bytes(16, 16, JCS_GRAYSCALE, 1, { 77 }), { 77, 77, 77, 255 } },
        { "RGB", jpeg_bytes(16, 16, JCS_RGB, 3, { 0, 0, 0 }), { 0, 0, 0, 255 } },
        { "white RGB", jpeg_bytes(16, 16, JCS_RGB, 3, { 255, 255, 255 }), { 255, 255, 255, 255 } },
        { "progressive grey", jpeg_bytes(16, 16, JCS_GRAYSCALE, 1, { 200 }, true), { 200, 200, 200, 255 } },
        { "CMYK", jpeg_bytes(16, 16, JCS_CMYK, 4, { 255, 0, 128, 128 }), { 128, 0, 64, 255 } },
        { "CMYK without ink", jpeg_bytes(16, 16, JCS_CMYK, 4, { 255, 255, 255, 0 }), { 0, 0, 0, 255 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decode_image("image/jpeg", c.file);
        ASSERT_TRUE(image) << image.error().message;
        ASSERT_EQ(outcome(image), "16x16");
        for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
            // The extra parentheses keep the commas of the braced list from splitting the macro's
            // arguments. ASSERT stops at the first wrong pixel, so a bad picture does not print up
            // to 256 failures.
            ASSERT_EQ((std::array { image->rgba[i], image->rgba[i + 1], image->rgba[i + 2], image->rgba[i + 3] }), c.pixel)
                << "pixel " << i / 4;
        }
    }
    // A colour picture keeps its colours (within the loss of the format).
    auto red = decode_image("image/jpg", jpeg_bytes(8, 8, JCS_RGB, 3, { 250, 10, 20 }));
    // The red picture was decoded under the name image/jpg, which must work like image/jpeg.
    ASSERT_TRUE(red);
    EXPECT_NEAR(red->rgba[0], 250, 3);
    EXPECT_NEAR(red->rgba[1], 10, 3);
    EXPECT_NEAR(red->rgba[2], 20, 3);
}

TEST(ImageDecoding, JpegBudgetAndDamage)
{
    // 1000 x 1000 is 1,000,000 pixels and below the limit of 1,048,576; 1500 x 800 is 1,200,000
    // and above it, although neither side is extreme.
    EXPECT_EQ(outcome(decode_image("image/jpeg", jpeg_bytes(1000, 1000, JCS_GRAYSCALE, 1, { 9 }))), "1000x1000");
    EXPECT_EQ(outcome(decode_image("image/jpeg", jpeg_bytes(1500, 800, JCS_GRAYSCALE, 1, { 9 }))),
        "image_format: undecodable JPEG");

    const Bytes good = jpeg_bytes(16, 16, JCS_RGB, 3, { 1, 2, 3 });
    std::size_t frame = frame_header(good);

    // A header that claims 65535 x 65535 in front of 16 x 16 pixels.
    Bytes huge = good;
    // Behind the precision byte come two bytes of height and two of width. Filling them with 0xFF
    // makes both sides 65535, while the compressed data stays as it was.
    huge[frame + 1] = huge[frame + 2] = huge[frame + 3] = huge[frame + 4] = 0xFF;
    // Samples of 12 bits, which this libjpeg does not read.
    Bytes twelve_bits = good;
    twelve_bits[frame] = 12;
    // A PNG labelled as a JPEG: the body is not sniffed.
    for (const Bytes& body : { huge, twelve_bits, png_bytes(2, 2), hv::to_bytes("not a jpeg"), Bytes() })
        EXPECT_EQ(outcome(decode_image("image/jpeg", body)), "image_format: undecodable JPEG");

    // Cut anywhere: the library would fill the rest in grey.
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        // Losing just the last byte must fail too, and length 0 tests the empty body. libjpeg
        // reports an early end as a warning and not as an error, so a decoder has to turn that
        // warning into a failure itself.
        EXPECT_FALSE(decode_image("image/jpeg", Bytes(good.begin(), good.begin() + length)));
    }
}

} // namespace
