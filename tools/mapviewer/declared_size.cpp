// Reads the declared sizes from the headers of PNG (the IHDR chunk that must come first), JPEG
// (the first start-of-frame segment) and GIF (the logical screen and every image descriptor).
// Only sizes are read; everything else (colours, compressed data) is skipped or left to the
// decoder.
#include "tools/mapviewer/declared_size.h"

#include <cstring>

namespace {

std::uint32_t BigEndian16(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}
std::uint32_t LittleEndian16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Signature, length of IHDR, "IHDR", width, height: all four bytes big-endian.
bool PngTooLarge(const unsigned char* head) {
    return std::memcmp(head + 12, "IHDR", 4) == 0 &&
           !FitsTheViewer(BigEndian32(head + 16), BigEndian32(head + 20));
}

// Start-of-frame markers C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic coding conditions).
bool IsStartOfFrame(unsigned marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length: TEM, RST0 to RST7, SOI.
bool StandsAlone(unsigned marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Walks the segments after SOI up to the first frame header: marker, two bytes of length
// (counting themselves), then for a frame: precision, height, width.
bool JpegTooLarge(const ReadAt& read) {
    std::uint64_t at = 2;
    unsigned char bytes[7];
    for (;;) {
        if (!read(at, bytes, 1) || bytes[0] != 0xFF)
            return false;
        unsigned marker = 0xFF;
        while (marker == 0xFF) {  // a marker may be preceded by any number of fill bytes
            if (!read(++at, bytes, 1))
                return false;
            marker = bytes[0];
        }
        ++at;
        if (StandsAlone(marker))
            continue;
        if (marker == 0xD9 || marker == 0xDA)  // end of image, or scan data before a frame
            return false;
        if (!read(at, bytes, IsStartOfFrame(marker) ? 7 : 2))
            return false;
        std::uint32_t length = BigEndian16(bytes);
        if (length < 2)
            return false;
        if (IsStartOfFrame(marker))
            return !FitsTheViewer(BigEndian16(bytes + 5), BigEndian16(bytes + 3));
        at += length;
    }
}

// Skips the data sub-blocks (a length byte, then that many bytes) up to the empty one.
bool SkipSubBlocks(const ReadAt& read, std::uint64_t* at) {
    unsigned char length = 0;
    do {
        if (!read(*at, &length, 1))
            return false;
        *at += 1 + length;
    } while (length != 0);
    return true;
}

// After the 13 bytes of header and logical screen: the global colour table, then blocks up to
// the trailer: extensions (0x21, a label, sub-blocks) and images (0x2C, left, top, width,
// height, flags, a local colour table, the code size, sub-blocks).
bool GifTooLarge(const ReadAt& read, const unsigned char* head) {
    if (!FitsTheViewer(LittleEndian16(head + 6), LittleEndian16(head + 8)))
        return true;
    auto colourTable = [](unsigned flags) { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u; };
    std::uint64_t at = 13 + colourTable(head[10]);
    unsigned char block[10];
    for (;;) {
        if (!read(at, block, 1))
            return false;
        if (block[0] == 0x21) {
            at += 2;
        } else if (block[0] == 0x2C) {
            if (!read(at, block, 10))
                return false;
            if (!FitsTheViewer(LittleEndian16(block + 5), LittleEndian16(block + 7)))
                return true;
            at += 10 + colourTable(block[9]) + 1;
        } else {
            return false;  // the trailer, or something the decoder judges
        }
        if (!SkipSubBlocks(read, &at))
            return false;
    }
}

}  // namespace

bool FitsTheViewer(std::uint32_t width, std::uint32_t height) {
    return width <= static_cast<std::uint32_t>(kMaxPictureSide) &&
           height <= static_cast<std::uint32_t>(kMaxPictureSide) &&
           static_cast<long long>(width) * height <= kMaxPicturePixels;
}

bool DeclaresTooLargePicture(const ReadAt& read) {
    unsigned char head[24];
    if (read(0, head, 24) && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PngTooLarge(head);
    if (read(0, head, 2) && head[0] == 0xFF && head[1] == 0xD8)
        return JpegTooLarge(read);
    if (read(0, head, 13) &&
        (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return GifTooLarge(read, head);
    return false;
}
