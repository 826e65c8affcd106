// Loads a picture through WIC, after a look at the size the file's header declares: a decoder for
// the file, its first frame, a format converter to 32-bit BGRA with straight alpha, and CopyPixels
// straight into the bits of a DIB section. Transparent pixels are then laid over white, so BitBlt
// shows what an image viewer shows. Every WIC failure becomes one of the LoadResult reasons;
// nothing here shows a message.
#include "tools/mapviewer/picture.h"

#include <wincodec.h>

#include <cstdint>

#include "tools/mapviewer/header_check.h"

namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComRef {
  public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (pointer_)
            pointer_->Release();
    }
    T** Out() { return &pointer_; }
    T* operator->() const { return pointer_; }
    T* Get() const { return pointer_; }

  private:
    T* pointer_ = nullptr;
};

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH ||
           error == ERROR_INVALID_DRIVE || error == ERROR_BAD_PATHNAME;
}

// Why the file could not be read as a picture, from the system error of the attempt: missing,
// closed to this program, or else `otherwise`.
LoadResult ReadFailure(DWORD error, LoadResult otherwise) {
    if (IsMissing(error))
        return LoadResult::kMissing;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
        error == ERROR_LOCK_VIOLATION)
        return LoadResult::kUnreadable;
    return otherwise;
}

// Lays every pixel over white: c' = c * a + 255 * (1 - a), with a from 0 to 255.
void OverWhite(std::uint8_t* bits, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i, bits += 4) {
        unsigned alpha = bits[3];
        if (alpha == 255)
            continue;
        for (int k = 0; k < 3; ++k)
            bits[k] =
                static_cast<std::uint8_t>((bits[k] * alpha + 255 * (255 - alpha) + 127) / 255);
        bits[3] = 255;
    }
}

HBITMAP CreateTopDownDib(int width, int height, void** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: the first row in memory is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

LoadResult LoadPicture(const wchar_t* path, Picture* picture) {
    *picture = Picture();
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ReadFailure(GetLastError(), LoadResult::kUnreadable);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return LoadResult::kNotPicture;

    ComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))))
        return LoadResult::kNoImaging;

    // Before the decoder opens the file: some decode the whole picture right then.
    if (FileDeclaresTooLargePicture(path))
        return LoadResult::kTooLarge;

    ComRef<IWICBitmapDecoder> decoder;
    HRESULT result = factory->CreateDecoderFromFilename(
        path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, decoder.Out());
    if (FAILED(result)) {
        // A read that breaks off (a Win32 error too) means a broken picture, not a closed file.
        if (HRESULT_FACILITY(result) == FACILITY_WIN32)
            return ReadFailure(HRESULT_CODE(result), LoadResult::kNotPicture);
        return LoadResult::kNotPicture;
    }

    ComRef<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)) ||
        width == 0 || height == 0)
        return LoadResult::kNotPicture;
    if (!FitsTheViewer(width, height))
        return LoadResult::kTooLarge;

    ComRef<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return LoadResult::kNotPicture;

    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(static_cast<int>(width), static_cast<int>(height), &bits);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return LoadResult::kTooLarge;
    }
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return LoadResult::kNotPicture;
    }
    OverWhite(static_cast<std::uint8_t*>(bits), static_cast<std::size_t>(width) * height);

    picture->bitmap = bitmap;
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    return LoadResult::kOk;
}

void ReleasePicture(Picture* picture) {
    if (picture->bitmap)
        DeleteObject(picture->bitmap);
    *picture = Picture();
}
