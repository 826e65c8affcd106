// The size a picture file declares in its header, read before any decoder sees the file, and
// the largest picture the viewer shows. The decoders of PNG, JPEG and GIF in Wine's imaging
// component decode the whole picture as soon as the file is opened, before its frame can be
// asked for its size: a small file that declares a huge picture would cost seconds and
// gigabytes, or fail as if it were no picture at all. So the viewer reads the sizes these three
// formats declare first and refuses what is too large without decoding anything. Portable: no
// Windows headers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// The largest picture shown: GDI coordinates stay within 16 bits, and the pixels (4 bytes
// each) within 256 MB.
constexpr int kMaxPictureSide = 32767;
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

// Whether a picture of this size lies within kMaxPictureSide and kMaxPicturePixels (any
// 32-bit sizes, without overflow).
bool FitsTheViewer(std::uint32_t width, std::uint32_t height);

// Reads `count` bytes at `offset` of the file into `into`; false when the file ends before
// them or cannot be read.
using ReadAt = std::function<bool(std::uint64_t offset, unsigned char* into, std::size_t count)>;

// True when the file is a PNG, JPEG or GIF whose header declares a picture that does not fit
// the viewer (for a GIF: its screen or any of its frames). False for pictures that fit, for
// other formats and for headers that break off: the decoder judges those.
bool DeclaresTooLargePicture(const ReadAt& read);
