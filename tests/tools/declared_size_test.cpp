// The map viewer's look at the sizes that picture headers declare: which files it refuses as
// too large before any decoder sees them, and which it leaves to the decoder, for headers built
// here byte by byte.
#include "tools/mapviewer/declared_size.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Big16(unsigned v) {
    return {char(v >> 8), char(v & 255)};
}
std::string Little16(unsigned v) {
    return {char(v & 255), char(v >> 8)};
}
std::string Big32(std::uint32_t v) {
    return Big16(v >> 16) + Big16(v & 0xFFFF);
}

// Signature and IHDR; the chunk's remaining fields and CRC are not read.
std::string Png(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IHDR" + Big32(width) + Big32(height) +
           std::string("\x08\x02\0\0\0", 5);
}

std::string Segment(unsigned marker, const std::string& body) {
    return std::string("\xFF") + char(marker) + Big16(2 + body.size()) + body;
}
std::string Frame(unsigned marker, unsigned width, unsigned height) {
    return Segment(marker, std::string("\x08", 1) + Big16(height) + Big16(width) +
                               std::string("\x01\x01\x11\x00", 4));
}
const std::string kSoi("\xFF\xD8", 2);

// Header and logical screen with a global table of two colours.
std::string Gif(unsigned width, unsigned height) {
    return std::string("GIF89a") + Little16(width) + Little16(height) + std::string("\x80\0\0", 3) +
           std::string(6, '\0');
}
// An image descriptor, optionally with a local table of four colours, and one pixel's data.
std::string GifImage(unsigned width, unsigned height, bool localTable = false) {
    return std::string("\x2C") + std::string(4, '\0') + Little16(width) + Little16(height) +
           (localTable ? std::string("\x81") + std::string(12, '\0') : std::string(1, '\0')) +
           std::string("\x02\x02\x44\x01\x00", 5);
}
const std::string kGifComment("\x21\xFE\x05Karte\x00", 9);

bool TooLarge(const std::string& file) {
    return DeclaresTooLargePicture(
        [&file](std::uint64_t offset, unsigned char* into, std::size_t count) {
            if (offset > file.size() || count > file.size() - offset)
                return false;
            std::memcpy(into, file.data() + offset, count);
            return true;
        });
}

TEST(DeclaredSize, RefusesWhatDoesNotFitAndLeavesTheRestToTheDecoder) {
    struct Case {
        const char* what;
        std::string file;
        bool tooLarge;
    };
    const Case cases[] = {
        {"PNG 1 x 1", Png(1, 1), false},
        {"PNG 32767 x 2048: the longest side", Png(32767, 2048), false},
        {"PNG 8192 x 8192: the most pixels", Png(8192, 8192), false},
        {"PNG 8192 x 8193", Png(8192, 8193), true},
        {"PNG 32768 x 1", Png(32768, 1), true},
        {"PNG 1 x 32768", Png(1, 32768), true},
        {"PNG 65536 x 65536: 2^32 pixels", Png(65536, 65536), true},
        {"PNG 4294967295 x 4294967295", Png(0xFFFFFFFF, 0xFFFFFFFF), true},
        {"PNG 0 x 0", Png(0, 0), false},
        {"PNG whose first chunk is not IHDR",
         std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IDAT" + Big32(40000) + Big32(40000),
         false},
        {"PNG that breaks off in its size", Png(40000, 40000).substr(0, 20), false},
        {"JPEG 640 x 480", kSoi + Frame(0xC0, 640, 480), false},
        {"JPEG 30000 x 30000", kSoi + Frame(0xC0, 30000, 30000), true},
        {"JPEG 40000 x 1", kSoi + Frame(0xC0, 40000, 1), true},
        {"JPEG progressive 30000 x 30000", kSoi + Frame(0xC2, 30000, 30000), true},
        {"JPEG after segments and fill bytes",
         kSoi + Segment(0xE0, std::string(300, 'x')) + Segment(0xFE, "Karte") + "\xFF\xFF" +
             Segment(0xDB, std::string(64, '\1')) + Frame(0xC0, 30000, 30000),
         true},
        {"JPEG: tables (C4) and arithmetic conditions (CC) are no frame",
         kSoi + Segment(0xC4, std::string(5, '\x7F')) + Segment(0xCC, std::string(5, '\x7F')) +
             Frame(0xC1, 100, 100),
         false},
        {"JPEG with scan data before any frame",
         kSoi + Segment(0xDA, "x") + Frame(0xC0, 30000, 30000), false},
        {"JPEG that breaks off before its frame", kSoi + Segment(0xE0, "x") + "\xFF", false},
        {"JPEG with a length below 2", kSoi + std::string("\xFF\xE0\0\1", 4), false},
        {"JPEG whose height comes later (0)", kSoi + Frame(0xC0, 30000, 0), false},
        {"GIF 1 x 1", Gif(1, 1) + kGifComment + GifImage(1, 1) + ";", false},
        {"GIF screen 65535 x 65535", Gif(65535, 65535) + GifImage(1, 1) + ";", true},
        {"GIF screen 8192 x 8193", Gif(8192, 8193) + GifImage(1, 1) + ";", true},
        {"GIF whose second frame is 40000 x 40000, after a comment and a local table",
         Gif(1, 1) + GifImage(1, 1, true) + kGifComment + GifImage(40000, 40000) + ";", true},
        {"GIF whose frame after the trailer is not read",
         Gif(1, 1) + GifImage(1, 1) + ";" + GifImage(40000, 40000), false},
        {"GIF that breaks off in a frame", Gif(1, 1) + GifImage(1, 1).substr(0, 7), false},
        {"BMP 40000 x 40000: the decoder reads its size itself",
         "BM" + std::string(12, '\0') + std::string("\x28\0\0\0\x40\x9C\0\0\x40\x9C\0\0", 12),
         false},
        {"text", "Dies ist kein Bild.", false},
        {"an empty file", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TooLarge(c.file), c.tooLarge) << c.what;
}

}  // namespace
