// The viewer's look at a picture file's header before the imaging component opens it (see
// declared_size.h for why).
#pragma once
#include <windows.h>

// True when the file declares a picture larger than the viewer shows. False when it fits, when
// its format is one whose header is not read here, and when the file cannot be opened or read
// here: the imaging component then judges it and says why.
bool FileDeclaresTooLargePicture(const wchar_t* path);
