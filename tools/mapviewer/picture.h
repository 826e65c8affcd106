// A picture file decoded by the Windows Imaging Component (WIC) into a 32-bit top-down DIB
// section, ready to be drawn with BitBlt at one screen pixel per picture pixel. WIC reads PNG,
// JPEG, BMP, GIF and TIFF (of a file with several frames, the first); the viewer has no image
// code of its own beyond reading the size a header declares (declared_size.h).
#pragma once
#include <windows.h>

#include "tools/mapviewer/declared_size.h"

enum class LoadResult {
    kOk,
    kMissing,     // no file or folder of that name
    kUnreadable,  // there, but it cannot be opened (no access, locked by another program)
    kNotPicture,  // not a picture WIC can decode, or it breaks off while decoding
    kTooLarge,    // larger than the viewer shows (declared_size.h), or no memory for it
    kNoImaging,   // WIC itself is not available
};

struct Picture {
    HBITMAP bitmap = nullptr;  // owned; 32 bits per pixel, top row first, alpha already applied
    int width = 0;
    int height = 0;
};

// Decodes the file into *picture (left empty unless kOk). COM must be initialised on the
// calling thread.
LoadResult LoadPicture(const wchar_t* path, Picture* picture);
void ReleasePicture(Picture* picture);
